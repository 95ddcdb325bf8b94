// The level editor, driven with the mouse's own input path by a script:
// painting cells with a brush, undo, a header value's +, Save (a file the
// level table's reader and nocturna-sim read) and Play (the real play
// screen on the level being edited).

#include "game/leveldata/LevelTable.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LevelEditor, PaintsUndoesRetunesSavesAndPlaysTheLevel) {
    TempFolder dir("nocturna-editor");
    const std::string saved = dir.file("level-14.txt");
    std::ofstream(dir.file("edit.txt")) << "press 215\n"                 // the brush: a wall of one layer
                                           "press 100\n"                 // on (0, 0)
                                           "press 101\n"                 // and (1, 0)
                                           "press 400\n"                 // undone
                                           "press 220\n"                 // a time bomb
                                           "press 108\n"                 // on (8, 0)
                                           "press 301\n"                 // the limit + 1
                                           "press 403\n"                 // Save
                                           "wait-file " + saved + "\n"
                                           "press 402\n"                 // Play
                                           "wait 7001\n"                 // the play screen's top displays
                                           "quit\n";
    const int code = run("NOCTURNA_DATA_DIR='" + dir.file("data") + "' '" NOCTURNA_GAME_BIN
                         "' --headless --frames 100000 --edit 14 --save '" + saved + "' --script '" +
                         dir.file("edit.txt") + "' >'" + dir.file("out") + "' 2>'" + dir.file("err") + "'");
    ASSERT_EQ(code, 0) << slurp(dir.file("err"));
    EXPECT_NE(slurp(dir.file("err")).find("line 11 done: wait 7001"), std::string::npos) << slurp(dir.file("err"));
    const LevelTable table = LevelTable::parse(slurp(saved), "level-14.txt");
    ASSERT_TRUE(table.errors.empty()) << table.errors.front();
    ASSERT_EQ(table.records.count(14), 1u);
    LevelTable::Record want = LevelTable::load(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt")
                                  .records.at(14);
    want[0] += 1;
    want[LevelTable::kBoardStart + 0] = 15;
    want[LevelTable::kBoardStart + 8] = 20;
    EXPECT_EQ(table.records.at(14), want);
    // nocturna-sim reads it.
    EXPECT_EQ(run("'" NOCTURNA_SIM_BIN "' estimate '" + saved + "' --games 4 --jobs 1 >'" + dir.file("est") + "' 2>&1"), 0)
        << slurp(dir.file("est"));
    EXPECT_NE(slurp(dir.file("est")).find("\"winRate\""), std::string::npos) << slurp(dir.file("est"));
}

// The same editor with the keyboard alone (the window's keys through the
// script's key steps): the arrows move over the grid, a number or Tab picks
// the brush, Enter paints, Ctrl+Z and Ctrl+Y undo and redo.
TEST(LevelEditor, TheKeyboardAlonePaintsUndoesAndRedoes) {
    TempFolder dir("nocturna-editor-keys");
    const std::string saved = dir.file("level-14.txt");
    std::ofstream(dir.file("edit.txt")) << "wait 100\n"   // the editor is up
                                           "key right\n"  // the cursor on (1, 0)
                                           "key 3\n"      // the palette's third brush: a web
                                           "key enter\n"  // painted
                                           "key down\n"   // (1, 1)
                                           "key tab\n"    // the next brush: a web of two layers
                                           "key enter\n"  // painted
                                           "key undo\n"   // both undone
                                           "key undo\n"
                                           "key redo\n"   // the first done again
                                           "press 403\n"  // Save
                                           "wait-file " + saved + "\n"
                                           "quit\n";
    const int code = run("NOCTURNA_DATA_DIR='" + dir.file("data") + "' '" NOCTURNA_GAME_BIN
                         "' --headless --frames 100000 --edit 14 --save '" + saved + "' --script '" +
                         dir.file("edit.txt") + "' >'" + dir.file("out") + "' 2>'" + dir.file("err") + "'");
    ASSERT_EQ(code, 0) << slurp(dir.file("err"));
    const LevelTable table = LevelTable::parse(slurp(saved), "level-14.txt");
    ASSERT_TRUE(table.errors.empty()) << table.errors.front();
    ASSERT_EQ(table.records.count(14), 1u);
    LevelTable::Record want = LevelTable::load(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt")
                                  .records.at(14);
    want[LevelTable::kBoardStart + 1] = 2;
    EXPECT_EQ(table.records.at(14), want);
}

} // namespace
