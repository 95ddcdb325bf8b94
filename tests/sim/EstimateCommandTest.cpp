// nocturna-sim estimate: the bots' estimate of a level drawn in a file of
// its own, run on the built program. It plays the games autoplay plays (one
// code path): the same figures for a level of the table, other figures
// for the same level retuned in the file, a warning off the campaign's band.

#include "PlayTestKit.h"

using namespace playkit;

namespace {

// Level `level` of the game's table, as its own file, with `from` replaced by `to`.
std::string levelFile(const Folder& f, int level, const std::string& from = "", const std::string& to = "") {
    std::ifstream in(kLevels);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "level " + std::to_string(level)) inside = true;
        if (inside) text += line + "\n";
        if (inside && line.rfind("end", 0) == 0) break;
    }
    if (!from.empty()) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return f.write("level-" + std::to_string(level) + ".txt", text);
}

} // namespace

TEST(EstimateCommand, PlaysTheGamesAutoplayPlaysOnTheFilesOwnRecord) {
    Folder f;
    const SimResult est = f.sim("estimate " + quoted(levelFile(f, 14)) + " --games 40 --seed 3 --jobs 2");
    ASSERT_EQ(est.code, 0) << est.err;
    const Json::Value e = parseJson(est.out);
    const SimResult ap = f.sim("autoplay --level 14 --games 40 --seed 3 --jobs 2 --policy both");
    ASSERT_EQ(ap.code, 0) << ap.err;
    const Json::Value a = parseJson(ap.out)["levels"];
    ASSERT_EQ(a.size(), 2u);
    const Json::Value& greedy = a[0]["policy"].asString() == "greedy" ? a[0] : a[1];
    const Json::Value& random = a[0]["policy"].asString() == "greedy" ? a[1] : a[0];
    EXPECT_EQ(e["level"].asInt(), 14);
    EXPECT_EQ(e["games"].asInt(), 40);
    EXPECT_DOUBLE_EQ(e["winRate"].asDouble(), greedy["winRate"].asDouble());
    EXPECT_NEAR(e["medianScoreOverTarget"].asDouble(), greedy["scoreToTarget"]["median"].asDouble(), 1e-3);
    EXPECT_NEAR(e["meanMovesUsed"].asDouble(), greedy["meanMovesUsed"].asDouble(), 1e-2);
    EXPECT_DOUBLE_EQ(e["random"]["winRate"].asDouble(), random["winRate"].asDouble());
    // The star split: four fractions of the games, the wins' share
    // being the win rate.
    ASSERT_EQ(e["stars"].size(), 4u);
    double sum = 0;
    for (const auto& s : e["stars"]) sum += s.asDouble();
    EXPECT_NEAR(sum, 1, 1e-9);
    EXPECT_NEAR(1 - e["stars"][0].asDouble(), e["winRate"].asDouble(), 1e-9);
    EXPECT_GE(e["seconds"].asDouble(), 0);
    EXPECT_FALSE(e.isMember("warning")) << est.out;

    // The same level with a tenth of its target: easier, and off the band.
    const SimResult easy = f.sim("estimate " + quoted(levelFile(f, 14, "target: 5000", "target: 500")) +
                                 " --games 40 --seed 3 --jobs 2");
    ASSERT_EQ(easy.code, 0) << easy.err;
    const Json::Value x = parseJson(easy.out);
    EXPECT_GT(x["winRate"].asDouble(), e["winRate"].asDouble());
    EXPECT_GT(x["medianScoreOverTarget"].asDouble(), 4);
    EXPECT_NE(x["warning"].asString().find("above the campaign's band"), std::string::npos) << easy.out;
}

TEST(EstimateCommand, BadFilesAndArgumentsAreOneLineAndExitTwo) {
    Folder f;
    const std::string good = levelFile(f, 14);
    const std::string two = f.write("two.txt", [&] {
        std::ifstream a(levelFile(f, 14)), b(levelFile(f, 15));
        std::stringstream s;
        s << a.rdbuf() << b.rdbuf();
        return s.str();
    }());
    struct Case {
        std::string args, message;
    } cases[] = {
        {"estimate", "LEVEL_FILE is required"},
        {"estimate /nonexistent/level.txt", "cannot be read"},
        {"estimate " + quoted(levelFile(f, 14, "colours: 6", "colours: 9")), "colours"},
        {"estimate " + quoted(two), "holds 2 levels; it must hold one"},
        {"estimate " + quoted(good) + " --games 0", "bad --games \"0\""},
        {"estimate " + quoted(good) + " --seed x", "bad --seed \"x\""},
        {"estimate " + quoted(good) + " extra", "unexpected argument \"extra\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const SimResult r = f.sim(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}
