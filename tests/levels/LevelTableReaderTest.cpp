// The validator's reader must refuse every malformed record, or a broken level
// table could pass the checks with records silently missing or half read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/LevelTable.h"

namespace levels {
namespace {

// A complete header for level 12 with only the limit line open to change and "reserved" left out.
// Its first line, "level 12" with the newline, is nine characters, which the cases that replace it
// cut off with substr(9).
std::string header(const std::string& limit = "limit: 60 seconds") {
    return "level 12\n" + limit +
           "\ntarget: 20000   # one star\nmission: 1\ncolours: 4\nenemy-life: 10 10 20\n"
           "potions: -9 -9 -9\npotion-spacing: 15\nbombs: -1 0 0\norder-quantity: -1 -1 -1\n"
           "order-kind: -1 -1 -1\norder-colour: -1 -1 -1\n";
}

// The top row counts 0 to 8, the rows between hold 1 and the ninth holds 20, so a reader that
// swaps x and y or turns the board upside down gives different codes. With eight rows the row of
// 20s is missing.
std::string layout(int rows = 9) {
    std::string s = "layout:\n";
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 9; ++x) s += std::to_string(y == 0 ? x : (y == 8 ? 20 : 1)) + (x < 8 ? " " : "\n");
    }
    return s;
}

TEST(LevelTableReader, ReadsARecordIntoTheGamesIndices) {
    const Table t = parseTable("# a comment\n\n" + header() + "reserved: 1 1 1\n" + layout() + "end\n");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    ASSERT_EQ(t.records.count(12), 1u);
    const Record& r = t.records.at(12);
    EXPECT_EQ(r[0], 60);
    EXPECT_EQ(r[1], 20000);
    EXPECT_EQ(r[3], 1) << "seconds make a time level";
    EXPECT_EQ(r[4], 4);
    EXPECT_EQ(r[7], 20);
    EXPECT_EQ(r[12], -1);
    EXPECT_EQ(r[24], 1);
    EXPECT_EQ(cellCode(r, 5, 0), 5) << "the first layout row is the top row, left to right";
    EXPECT_EQ(r[kBoardStart + 5], 5);
    EXPECT_EQ(cellCode(r, 3, 8), 20);
}

TEST(LevelTableReader, ReservedDefaultsToEmptyAndMovesMakeAMovesLevel) {
    // The header has no reserved line, so indices 24 to 26 must come from the defaults and not
    // from the zeros that fill a new record.
    const Table t = parseTable(header("limit: 25 moves") + layout() + "end\n");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    const Record& r = t.records.at(12);
    EXPECT_EQ(r[0], 25);
    EXPECT_EQ(r[3], 0);
    EXPECT_EQ(r[24], -1);
    EXPECT_EQ(r[25], -1);
    EXPECT_EQ(r[26], -1);
}

TEST(LevelTableReader, RefusesMalformedRecords) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Works on its own copy of the text. The line must be present as written, newline included: if
    // find fails, erase throws out_of_range and the test stops instead of checking an unchanged
    // record.
    auto without = [](std::string s, const std::string& line) { return s.erase(s.find(line), line.size()); };
    const std::vector<Case> cases = {
        {"a missing key", without(header(), "colours: 4\n") + layout() + "end\n"},
        {"an unknown key", header() + "sparkles: 3\n" + layout() + "end\n"},
        {"a key given twice", header() + "mission: 2\n" + layout() + "end\n"},
        {"too few values", without(header(), "bombs: -1 0 0\n") + "bombs: 5 10\n" + layout() + "end\n"},
        {"a word for a number", without(header(), "target: 20000   # one star\n") + "target: lots\n" + layout() + "end\n"},
        {"a limit without a unit", header("limit: 60") + layout() + "end\n"},
        {"a limit in hours", header("limit: 2 hours") + layout() + "end\n"},
        {"eight layout rows", header() + layout(8) + "end\n"},
        {"ten layout rows", header() + layout(9) + "1 1 1 1 1 1 1 1 1\nend\n"},
        {"a short layout row", header() + layout(8) + "1 1 1 1\nend\n"},
        {"no layout", header() + "end\n"},
        {"no end", header() + layout()},
        {"a misspelt record start", "levels 12\n" + header().substr(9) + layout() + "end\n"},
        {"a level number that is not a number", "level twelve\n" + header().substr(9) + layout() + "end\n"},
    };
    // Each text is built from a valid record with one defect put in, so both checks speak about
    // that defect: something must be reported, and level 12 must be missing from the records.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Table t = parseTable(c.text);
        EXPECT_FALSE(t.errors.empty());
        EXPECT_EQ(t.records.count(12), 0u) << "a malformed record must not be kept";
    }
}

TEST(LevelTableReader, KeepsDuplicatesVisible) {
    const std::string rec = header() + layout() + "end\n";
    // A repeat is not an error to this reader, so a caller that wants each level once has to look
    // at the order list.
    const Table t = parseTable(rec + rec);
    EXPECT_TRUE(t.errors.empty());
    EXPECT_EQ(t.order, (std::vector<int>{12, 12}));
}

TEST(LevelTableReader, MissingFileIsAnError) {
    const Table t = readTable("/nonexistent/levels.txt");
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_TRUE(t.records.empty());
}

}  // namespace
}  // namespace levels
