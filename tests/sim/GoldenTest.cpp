// The golden games (tests/data/golden): starting boards with the steps
// played on them, and whole recorded sessions, each compared byte for byte
// with the output committed beside it. A change in the rules, the cascade's
// timing or the random draws shows here as a diff; scripts/golden-update
// rewrites the outputs when a change is meant.

#include "PlayTestKit.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace playkit;
namespace fs = std::filesystem;

const std::string kGolden = std::string(NOCTURNA_TEST_DATA) + "/golden";

std::vector<std::string> goldenFiles(const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGolden))
        if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// The first line where two outputs part, for a readable failure.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "no difference";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(n) + ":\n  want: " + (ha ? la : "<end>") + "\n  got:  " + (hb ? lb : "<end>");
    }
}

TEST(Golden, EveryStepOnEveryStartingBoardPlaysAsRecorded) {
    const auto files = goldenFiles(".moves");
    ASSERT_FALSE(files.empty());
    Folder folder;
    for (const auto& moves : files) {
        const std::string name = moves.substr(0, moves.size() - 6);
        std::string got;
        for (const auto& step : lines(slurp(kGolden + "/" + moves))) {
            got += "## " + step + "\n";
            // Wand paths hold semicolons: quote every argument of the step.
            std::string args;
            std::istringstream words(step);
            for (std::string w; words >> w;) args += " " + playkit::quoted(w);
            const SimResult r = folder.sim("move --levels " + quoted(kLevels) + " --snapshot " +
                                           quoted(kGolden + "/" + name + "-board.json") + args);
            ASSERT_EQ(r.code, 0) << moves << ": " << step << "\n" << r.err;
            got += r.out;
        }
        const std::string want = slurp(kGolden + "/" + moves + ".out");
        EXPECT_TRUE(got == want) << moves << " differs at " << firstDifference(want, got);
    }
}

TEST(Golden, RecordedSessionsEndAsRecorded) {
    const auto files = goldenFiles(".steps");
    ASSERT_FALSE(files.empty());
    Folder folder;
    for (const auto& steps : files) {
        const std::string text = slurp(kGolden + "/" + steps);
        const std::string marker = "# replay: nocturna-sim play ";
        const auto at = text.find(marker);
        ASSERT_NE(at, std::string::npos) << steps << " has no replay line";
        std::string replay = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
        replay = replay.substr(0, replay.find(" --swaps"));
        const SimResult r = folder.sim("play --levels " + quoted(kLevels) + " " + replay + " --events --swaps " +
                                       quoted(kGolden + "/" + steps));
        ASSERT_EQ(r.code, 0) << steps << "\n" << r.err;
        const std::string want = slurp(kGolden + "/" + steps + ".out");
        EXPECT_TRUE(r.out == want) << steps << " differs at " << firstDifference(want, r.out);
    }
}

} // namespace
