// The layer check (scripts/check-layers) on copies of our own engine/ and
// game/ with docs/layers.md: the copy as it is passes, and each include
// that breaks the order, planted into the copy, fails the check with its
// file and line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// NOCTURNA_TEST_DATA is <source>/tests/data.
const fs::path kSource = fs::path(NOCTURNA_TEST_DATA).parent_path().parent_path();

// The status stays -1 when the pipe cannot be opened or the shell does not exit by itself. No test
// expects that value, so such a run fails them instead of looking like a pass.
struct CheckRun {
    int status = -1;
    std::string output;
};

// Gives each test its own throwaway copy of the tree under the temporary directory, so a test can
// plant lines and rewrite the script or the order without touching the source tree. The helpers
// work on root, so they need SetUp to have run.
class LayerCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nocturna-layers-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer. The assertion leaves SetUp on failure, before root is set and before anything is
        // copied.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        for (const char* dir : {"engine", "game"})
            fs::copy(kSource / dir, root / dir, fs::copy_options::recursive);
        fs::create_directories(root / "docs");
        fs::create_directories(root / "scripts");
        fs::copy_file(kSource / "docs" / "layers.md", root / "docs" / "layers.md");
        fs::copy_file(kSource / "scripts" / "check-layers", root / "scripts" / "check-layers");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    CheckRun check() const {
        CheckRun r;
        // The script is handed to sh, so the copy needs no execute permission, and the single
        // quotes keep a path with spaces in one argument. Joining stderr to stdout lets the tests
        // search the messages whichever stream they are written to.
        const std::string cmd = "sh '" + (root / "scripts" / "check-layers").string() + "' --root '" +
                                root.string() + "' 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, got);
        // Closing before the output is read to its end would cut the messages short, so pclose
        // comes last. It returns a wait status, not an exit code: WEXITSTATUS unpacks a normal
        // exit, and a death by signal becomes -1.
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    // Appends a line to a file of the copy (made if missing); its line number.
    int append(const std::string& file, const std::string& line) const {
        const fs::path path = root / file;
        fs::create_directories(path.parent_path());
        // The existing lines are counted first, since the new line lands after them: a file of 40
        // complete lines returns 41, and a file that does not exist yet counts 0 and returns 1.
        // The inner block closes the reader before the file is opened for appending.
        int lines = 0;
        {
            std::ifstream in(path);
            std::string l;
            while (std::getline(in, l)) ++lines;
        }
        std::ofstream(path, std::ios::app) << line << "\n";
        return lines + 1;
    }

    // Puts one "FILE INCLUDED" pair into the copy's allowance.
    void allow(const std::string& file, const std::string& included) const {
        const fs::path script = root / "scripts" / "check-layers";
        std::ifstream in(script);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The leading newline ties the match to the start of a line. The insertion point is just
        // behind the opening quote's line break, so the new pair becomes the first line of the
        // block and earlier entries stay.
        const std::string start = "\nallowance='\n";
        const size_t at = text.find(start);
        ASSERT_NE(at, std::string::npos) << "the allowance block of check-layers";
        text.insert(at + start.size(), file + " " + included + "\n");
        std::ofstream(script, std::ios::trunc) << text;
    }

    fs::path root;
};

TEST_F(LayerCheck, OurTreeKeepsTheOrder) {
    const CheckRun r = check();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("keep the order"), std::string::npos) << r.output;
}

TEST_F(LayerCheck, EachIncludeThatBreaksTheOrderIsReportedWithItsFileAndLine) {
    struct Case {
        const char* file;
        const char* include;
        const char* says;
    };
    const Case cases[] = {
        // Upward, between layers of game/.
        {"game/progress/SaveGame.h", "#include \"game/flow/GameManager.h\"",
         "game/progress/ includes game/flow/GameManager.h: game/flow/ is above game/progress/"},
        {"game/flow/GameManagerScenes.cpp", "#include \"game/ui/PopUp.h\"", "game/ui/ is above game/flow/"},
        {"game/ui/WorldMap.cpp", "#include \"game/level/GameLayer.h\"", "game/level/ is above game/ui/"},
        {"game/leveldata/LevelDesign.cpp", "#include \"game/board/Board.h\"", "game/board/ is above game/leveldata/"},
        {"game/bridge/CppCaller.cpp", "  #  include \"game/progress/SaveGame.h\"", "game/progress/ is above game/bridge/"},
        // The engine includes nothing of the game.
        {"engine/core/Node.cpp", "#include \"game/bridge/CorvelLog.h\"", "game/bridge/ is above engine/"},
        // Downward, but outside the board's own list.
        {"game/board/Orb.cpp", "#include \"game/bridge/CorvelLog.h\"",
         "game/board/ may include only engine/ game/leveldata/"},
        // A closed folder.
        {"engine/graphics/TextureCache.cpp", "#include \"engine/backend/sdl/SdlBackend.h\"",
         "engine/backend/sdl/ is closed"},
        // A folder the order does not know.
        {"game/level/Splash.cpp", "#include \"game/nowhere/Thing.h\"", "whose folder is not in the order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh copy for each case: with the includes of earlier cases still in place, the
        // status would be 1 whatever the current line did. The copy the framework made before the
        // first case is dropped here unused.
        TearDown();
        SetUp();
        const int line = append(c.file, c.include);
        const CheckRun r = check();
        EXPECT_EQ(r.status, 1) << r.output;
        const std::string where = std::string(c.file) + ":" + std::to_string(line) + ": ";
        EXPECT_NE(r.output.find(where), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST_F(LayerCheck, AFileInAFolderOutsideTheOrderIsRefused) {
    // The planted header holds no include at all, so the failure can only come from the folder it
    // lies in.
    append("game/extra/Helper.h", "#pragma once");
    const CheckRun r = check();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("game/extra/Helper.h: its folder is not in the order"), std::string::npos) << r.output;
}

TEST_F(LayerCheck, TheAllowanceCoversItsIncludesOnlyAndOnlyShrinks) {
    // An allowed include passes; the same include elsewhere does not.
    allow("game/progress/SaveGame.cpp", "game/flow/GameManager.h");
    append("game/progress/SaveGame.cpp", "#include \"game/flow/GameManager.h\"");
    CheckRun r = check();
    EXPECT_EQ(r.status, 0) << r.output;

    // The allowed include from above is still in the tree, so this failure shows that an entry is
    // tied to its file as well as to the header.
    const int line = append("game/progress/ItemsManager.cpp", "#include \"game/flow/GameManager.h\"");
    r = check();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("game/progress/ItemsManager.cpp:" + std::to_string(line) + ": "), std::string::npos)
        << r.output;

    // An entry whose include has gone fails until it is deleted.
    TearDown();
    SetUp();
    allow("game/progress/SaveGame.cpp", "game/flow/GameManager.h");
    r = check();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("game/progress/SaveGame.cpp for game/flow/GameManager.h matches no include"),
              std::string::npos)
        << r.output;
}

TEST_F(LayerCheck, AnOrderThatCannotBeReadIsAnError) {
    // Status 2 keeps an unreadable order apart from status 1, which the tests above expect for a
    // broken one. Two ways are tried: a file without a table, then no file at all.
    std::ofstream(root / "docs" / "layers.md", std::ios::trunc) << "# Layers\n\nNo table here.\n";
    CheckRun r = check();
    EXPECT_EQ(r.status, 2) << r.output;
    fs::remove(root / "docs" / "layers.md");
    r = check();
    EXPECT_EQ(r.status, 2) << r.output;
}

} // namespace
