// The level table: the designed rows, the default record, loading one
// record at a time, effective values, secret levels, worlds, and the
// errors of a hand-written level file.

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/leveldata/LevelDesign.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// The table the game itself uses, two directories above the test data. The values pinned below are
// its values, so changing one of those levels in levels.txt means changing its row here too.
std::string repoLevels() { return std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt"; }
std::string errorFixture() { return std::string(NOCTURNA_TEST_DATA) + "/level-table-errors.txt"; }

// LevelDesign keeps its table, current level and effective source between tests, so each test
// starts from a fresh load with level 1 current and no retuning.
class LevelDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([](const std::string&) {});
        LevelDesign::setEffectiveSource(nullptr);
        // A fatal failure here skips the test body, so no test compares its rows against the
        // default record when the table did not load.
        ASSERT_TRUE(LevelDesign::loadTable(repoLevels()));
        LevelDesign::setCurrentLevel(1);
    }
    // The effective source is cleared here as well as in SetUp because the plain TEST cases
    // further down do not use this fixture and would otherwise inherit it.
    void TearDown() override {
        LevelDesign::setEffectiveSource(nullptr);
        engine::setLogSink(nullptr);
    }
};

using Header = std::array<int, 27>;

// Copies slots 0 to 26, everything before the board. The record must be at least that long; the 81
// cells that follow are compared separately.
Header header(const LevelDesign::Record& r) {
    Header h{};
    std::copy(r.begin(), r.begin() + 27, h.begin());
    return h;
}

} // namespace

// Slots by index: 0 to 4 are limit, target, mission, kind and colours; 5 to 7 the lives; 8 to 10
// the potions and 11 their spacing; 12 the bomb chance with its countdown range in 13 and 14; 15
// to 23 the order quantities, kinds and colours, three each; 24 to 26 reserved. Level 12 thus has
// limit 60, target 20000 and kind 1, a time level.
TEST_F(LevelDesignTest, TheDesignedRowsAreExact) {
    struct Row {
        int level;
        Header h;
    };
    // limit, target, mission, kind, colours, lives, potions, spacing,
    // bombs, order quantities, kinds, colours, reserved.
    const Row rows[] = {
        {1, {10, 150, 1, 0, 6, 10, 10, 20, -9, -9, -9, 15, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {2, {15, 300, 1, 0, 6, 10, 10, 20, -9, -9, -9, 15, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {3, {20, 700, 1, 0, 6, 10, 10, 20, -9, -9, -9, 15, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {6, {20, 700, 2, 0, 6, 10, 10, 20, -9, -9, -9, 15, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {12, {60, 20000, 1, 1, 4, 10, 10, 20, -9, -9, -9, 15, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {14, {25, 5000, 3, 0, 6, 10, 10, 20, 1, 1, 0, 15, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {106, {25, 60, 6, 0, 6, 0, 0, 10, -9, -9, -9, 15, -1, 0, 0, 20, 30, 20, 1, 1, 1, 2, 4, 1, -1, -1, -1}},
        {109, {45, 12000, 3, 0, 5, 10, 10, 20, 5, 5, -9, 35, 5, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {114, {37, 8000, 6, 0, 5, 10, 10, 20, -9, -9, -9, 15, -1, 12, 18, 25, 1, 60, 1, 7, 1, 3, -1, 4, -1, -1, -1}},
        {10001, {20, 17000, 3, 0, 6, 10, 10, 20, 1, 1, 1, 20, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {10020, {35, 25000, 6, 0, 5, 10, 10, 20, -9, -9, -9, 15, 5, 10, 10, 5, 3, -1, 2, 3, -1, -1, -1, -1, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        // recordOf gives the default record for a level without one, so this check tells a missing
        // row from a wrong one.
        ASSERT_TRUE(LevelDesign::hasRecord(r.level));
        EXPECT_EQ(header(LevelDesign::recordOf(r.level)), r.h);
    }
    // The rows given only in part.
    EXPECT_EQ(LevelDesign::recordOf(15)[2], 4);
    EXPECT_EQ(LevelDesign::recordOf(15)[6], 3);
    EXPECT_EQ(LevelDesign::recordOf(15)[0], 35);
    EXPECT_EQ(LevelDesign::recordOf(91)[7], 22);
    EXPECT_EQ(LevelDesign::recordOf(91)[2], 5);
    EXPECT_EQ(LevelDesign::recordOf(91)[4], 5);
}

// Cells are stored row by row, nine to a row, so column x of row y is slot 27 + 9 * y + x. The
// last row of level 109 starts at slot 99, and its first code 20 is slot 100.
TEST_F(LevelDesignTest, TheDesignedLayoutsAreExact) {
    struct Layout {
        int level;
        std::array<int, 81> cells;
    };
    const Layout layouts[] = {
        {1, {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1,
             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
             1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}},
        {14, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 2, 0, 2, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
              2, 1, 1, 1, 2, 1, 1, 1, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
              4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 7, 4, 4, 6, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {109, {9, 9, 9, 9, 1, 9, 9, 9, 9, 9, 1, 9, 1, 1, 1, 9, 1, 9, 9, 1, 1, 1, 1, 1, 1, 1, 9,
               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1,
               1, 1, 1, 1, 9, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 20, 0, 1, 0, 1, 0, 20, 0}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.level);
        LevelDesign::Record r = LevelDesign::recordOf(l.level);
        EXPECT_TRUE(std::equal(l.cells.begin(), l.cells.end(), r.begin() + LevelDesign::getBoardStart()));
    }
    // The end is one past the last cell: 27 + 81 = 108, so slot 107 is the last one.
    EXPECT_EQ(LevelDesign::getBoardStart(), 27);
    EXPECT_EQ(LevelDesign::getBoardEnd(), 108);
}

// The default record is 1 in every slot except the limit, target and colours. Kind 1 makes it a
// time level, which is why getTime gives the limit of 10 and getMaxMoves gives -1.
TEST_F(LevelDesignTest, LevelsWithoutARecordPlayTheDefault) {
    LevelDesign::Record expected{};
    expected.fill(1);
    expected[0] = 10;
    expected[1] = 1000;
    expected[3] = 1;
    expected[4] = 6;
    // Numbers outside both runs of levels: zero and below, the gap between normal and secret
    // levels, and 10021, just past the last secret level.
    for (int level : {0, -3, 121, 10000, 10021, 99999}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(LevelDesign::hasRecord(level));
        LevelDesign::setCurrentLevel(level);
        EXPECT_EQ(LevelDesign::getLevelDesign(), expected);
        EXPECT_EQ(LevelDesign::getLevelLimiter(), 1);
        EXPECT_EQ(LevelDesign::getTime(), 10);
        EXPECT_EQ(LevelDesign::getMaxMoves(), -1);
    }
}

// LevelDesign holds a single loaded record. A query naming another level swaps it, so nothing may
// rely on the loaded record staying the same across such calls.
TEST_F(LevelDesignTest, OneRecordIsLoadedAtATime) {
    LevelDesign::updateLevelDesign(6);
    EXPECT_EQ(LevelDesign::loadedLevel(), 6);
    LevelDesign::setCurrentLevel(6);
    EXPECT_EQ(LevelDesign::getLevelMission(), 2);
    EXPECT_EQ(LevelDesign::getLevelMission(7), LevelDesign::recordOf(7)[2]);
    EXPECT_EQ(LevelDesign::loadedLevel(), 7) << "a query about another level replaces the record";
    // Both default getters return the plain limit, 60, whatever the kind of level. getMaxMoves and
    // getTime differ: the one that does not fit the level's kind returns -1.
    EXPECT_EQ(LevelDesign::getDefaultMaxMoves(12), 60);
    EXPECT_EQ(LevelDesign::getDefaultMaxTime(12), 60);
    EXPECT_EQ(LevelDesign::getLevelLimiter(12), 1);
    EXPECT_EQ(LevelDesign::getDefaultTargetScore(12), 20000);
}

TEST_F(LevelDesignTest, CurrentLevelQueries) {
    LevelDesign::setCurrentLevel(14);
    EXPECT_EQ(LevelDesign::getMaxTypesOrbs(), 6);
    EXPECT_EQ(LevelDesign::getLevelQuantityPotions(), (LevelDesign::Triple{1, 1, 0}));
    EXPECT_EQ(LevelDesign::getPotionsCreateChance(), 15);
    EXPECT_EQ(LevelDesign::getFrogsLife(), 10);
    EXPECT_EQ(LevelDesign::getPenguinsLife(), 20);
    LevelDesign::setCurrentLevel(106);
    EXPECT_EQ(LevelDesign::getLevelOrderQuantity(), (LevelDesign::Triple{20, 30, 20}));
    EXPECT_EQ(LevelDesign::getLevelOrderType(), (LevelDesign::Triple{1, 1, 1}));
    EXPECT_EQ(LevelDesign::getLevelOrderColor(), (LevelDesign::Triple{2, 4, 1}));
    EXPECT_EQ(LevelDesign::getSpidersLife(), 0);
    int level = 14;
    // The source is asked again at every query, so changing the local variable alone switches the
    // level. It captures that variable by reference and must therefore be removed before the test
    // returns; the checks in between are EXPECT, which never leave early.
    LevelDesign::setCurrentLevelSource([&level] { return level; });
    EXPECT_EQ(LevelDesign::getLevelMission(), 3);
    level = 106;
    EXPECT_EQ(LevelDesign::getLevelMission(), 6);
    LevelDesign::setCurrentLevelSource(nullptr);
}

// A chance of -1 in slot 12 comes out as 0. The countdown is drawn from slots 13 to 14 with both
// ends included: level 10020 has 10 and 10, so it is always 10, while level 114 has 12 and 18,
// seven possible values.
TEST_F(LevelDesignTest, BombsAreOffBelowZeroAndDrawTheirCountdownInRange) {
    LevelDesign::setCurrentLevel(114);
    EXPECT_EQ(LevelDesign::getLevelBombsChance(), 0);
    LevelDesign::setCurrentLevel(10020);
    EXPECT_EQ(LevelDesign::getLevelBombsChance(), 5);
    engine::Random::seed(3);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(LevelDesign::getLevelBombsRandomTurn(), 10);
    LevelDesign::setCurrentLevel(114);
    std::set<int> seen;
    // With 400 draws over seven values, missing one is practically impossible if the draw is even,
    // so the set shows both that the ends are reached and that nothing falls outside them.
    for (int i = 0; i < 400; ++i) seen.insert(LevelDesign::getLevelBombsRandomTurn());
    EXPECT_EQ(seen, (std::set<int>{12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(LevelDesignTest, RetunedValuesArePlayedWhileTheRecordKeepsItsOwn) {
    // Effective takes the target first and the limit second, the reverse of slots 0 and 1 in the
    // record. Level 3 becomes {999, 7}; other levels pass their own values through.
    LevelDesign::setEffectiveSource([](int level, const LevelDesign::Record& r) {
        return LevelDesign::Effective{level == 3 ? 999 : r[1], level == 3 ? 7 : r[0]};
    });
    LevelDesign::setCurrentLevel(3);
    EXPECT_EQ(LevelDesign::getMaxMoves(), 7);
    // The retuned limit still follows the level's kind: level 3 counts moves, so its 7 shows in
    // getMaxMoves and there is no time. Level 12 is timed, so its limit comes back from getTime.
    EXPECT_EQ(LevelDesign::getTime(), -1);
    EXPECT_EQ(LevelDesign::getTargetScore(), 999);
    EXPECT_EQ(LevelDesign::getDefaultMaxMoves(3), 20);
    EXPECT_EQ(LevelDesign::getDefaultTargetScore(3), 700);
    EXPECT_EQ(LevelDesign::getTargetScore(2), 300);
    EXPECT_EQ(LevelDesign::getTime(12), 60);
}

TEST_F(LevelDesignTest, SecretLevels) {
    // Pairs of a finished level and the number of the secret level it opens, 0 for none. Numbers
    // 3, 8, 9, 11, 14, 17 and 18 do not appear: they are the ones needing no stars, each following
    // another secret level.
    const std::pair<int, int> unlocks[] = {{6, 1},   {15, 2},  {21, 4},   {34, 5},   {42, 6},  {54, 7},
                                           {62, 10}, {68, 12}, {86, 13},  {99, 15},  {102, 16}, {107, 19},
                                           {110, 20}, {7, 0},  {5, 0},    {111, 0},  {10006, 0}, {0, 0}};
    for (auto [level, secret] : unlocks) EXPECT_EQ(LevelDesign::secretLevelUnlock(level), secret) << level;
    const int stars[20] = {18, 45, 0, 63, 102, 126, 162, 0, 0, 186, 0, 204, 258, 0, 297, 306, 0, 0, 321, 330};
    // Secret numbers count from 1 and the array from 0, so n = 3 checks stars[2], which is 0.
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(LevelDesign::secretLevelStarsRequired(n), stars[n - 1]) << n;
    EXPECT_EQ(LevelDesign::secretLevelStarsRequired(0), 0);
    EXPECT_EQ(LevelDesign::secretLevelStarsRequired(21), 0);
    std::set<int> withNext;
    // The scan starts below 10001 and runs past 10020, so numbers that are no secret level must
    // also answer no.
    for (int level = 9990; level < 10040; ++level)
        if (LevelDesign::secretLevelHaveNextLevel(level)) withNext.insert(level);
    EXPECT_EQ(withNext, (std::set<int>{10002, 10007, 10008, 10010, 10013, 10016, 10017}));
    // The followers are exactly the secret levels that need no stars.
    for (int level : withNext) EXPECT_EQ(LevelDesign::secretLevelStarsRequired(level + 1 - 10000), 0);
    LevelDesign::setCurrentLevel(10002);
    EXPECT_TRUE(LevelDesign::secretLevelHaveNextLevel());
}

// World 2 begins at level 106 and at secret level 10019, and the shown number starts again at 1
// there: 120 shows as 120 - 105 = 15, and 10020 as 2.
TEST_F(LevelDesignTest, WorldsAndShownNumbers) {
    struct Case {
        int level, world, shown;
        const char* background;
    };
    const Case cases[] = {
        {1, 1, 1, "BackgroundWorld1.png"},       {105, 1, 105, "BackgroundWorld1.png"},
        {106, 2, 1, "BackgroundWorld2.png"},     {120, 2, 15, "BackgroundWorld2.png"},
        {10001, 1, 1, "BackgroundWorld1.png"},   {10018, 1, 18, "BackgroundWorld1.png"},
        {10019, 2, 1, "BackgroundWorld2.png"},   {10020, 2, 2, "BackgroundWorld2.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelDesign::worldOfLevel(c.level), c.world) << c.level;
        EXPECT_EQ(LevelDesign::displayNumber(c.level), c.shown) << c.level;
        // The pictures are C strings, so their text is compared; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(LevelDesign::backgroundPicture(c.level), c.background) << c.level;
    }
}

TEST(LevelTableFile, ErrorsNameFileLevelAndLineAndFallBackToTheDefault) {
    LevelTable t = LevelTable::load(errorFixture());
    ASSERT_TRUE(t.readable);
    const std::string file = errorFixture();
    struct Expect {
        int line, level;
        const char* what;
    };
    const Expect errors[] = {
        {34, 2, "unknown key \"flavour\""},
        {75, 3, "missing key \"potions\""},
        {82, 4, "enemy-life: expected 3 values, found 2"},
        {104, 5, "mission: 7 out of range"},
        {141, 6, "layout row 4: expected 9 cell codes, found 8"},
        {149, 1, "level given twice"},
        {174, 7, "limit: unit must be \"moves\" or \"seconds\""},
        {181, 7, "bombs: smallest countdown above the largest"},
    };
    // Each message must begin with file, line and level, and contain the given text anywhere
    // after. The two entries for level 7 show that reading a record goes on after its first error.
    for (const Expect& e : errors) {
        std::string prefix = file + ":" + std::to_string(e.line) + ": level " + std::to_string(e.level) + ": ";
        bool found = false;
        for (const auto& msg : t.errors) found |= msg.rfind(prefix, 0) == 0 && msg.find(e.what) != std::string::npos;
        EXPECT_TRUE(found) << prefix << e.what;
    }
    // The prefixes all differ by line, so finding each one and matching the count means there is
    // exactly one message per entry and no extra one.
    EXPECT_EQ(t.errors.size(), std::size(errors));
    // Broken and doubled levels have no record; the sound one is kept
    // whole, comments and the optional reserved line included.
    for (int level : {1, 2, 3, 4, 5, 6, 7}) EXPECT_FALSE(t.records.count(level)) << level;
    ASSERT_TRUE(t.records.count(8));
    // More potion cells than potions: kept, with a warning (level 1's
    // layout holds every code once, a potion cell among them).
    ASSERT_EQ(t.warnings.size(), 2u);
    EXPECT_NE(t.warnings[0].find("level 1: 1 potion cells but only 0 potions"), std::string::npos) << t.warnings[0];
    EXPECT_NE(t.warnings[1].find("level 8: 2 potion cells but only 1 potions"), std::string::npos) << t.warnings[1];
}

TEST(LevelTableFile, AGoodRecordReadsWhole) {
    std::string text;
    {
        std::ifstream in(errorFixture());
        std::string line;
        int n = 0;
        // The first record alone (lines 4-28).
        while (std::getline(in, line) && ++n <= 28)
            if (n >= 4) text += line + "\n";
    }
    // Parsed alone, level 1 is valid; in the whole fixture it is lost to its second copy.
    LevelTable t = LevelTable::parse(text, "first.txt");
    ASSERT_TRUE(t.errors.empty()) << t.errors[0];
    ASSERT_TRUE(t.records.count(1));
    const LevelTable::Record& r = t.records.at(1);
    EXPECT_EQ(header(r), (Header{12, 900, 2, 0, 5, 4, 5, 6, -9, -9, -9, 15, 10, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1,
                                 -1, 1, 1, 1}));
    // The layout counts its codes upward cell by cell: 0 to 8 in the first row, 17 at the end of
    // the second (slot 44), and 20, the highest code, at slot 47.
    for (int x = 0; x < 9; ++x) EXPECT_EQ(r[27 + x], x);
    EXPECT_EQ(r[27 + 9 + 8], 17);
    EXPECT_EQ(r[27 + 18 + 2], 20);
    EXPECT_EQ(r[107], 0);
}

// A failed load must leave no earlier table behind, so level 1 falls back to the default even if
// another test had loaded the real levels. Without the fixture, the log is silenced and restored
// by hand.
TEST(LevelTableFile, AMissingFileLeavesEveryLevelOnTheDefault) {
    engine::setLogSink([](const std::string&) {});
    EXPECT_FALSE(LevelDesign::loadTable(testing::TempDir() + "/no-such-levels.txt"));
    EXPECT_FALSE(LevelDesign::hasRecord(1));
    EXPECT_EQ(LevelDesign::recordOf(1), LevelDesign::defaultRecord());
    LevelDesign::resetTable(); // the next query reads "levels.txt" again
    engine::setLogSink(nullptr);
}

TEST(LevelTableFile, StructuralErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"limit: 3 moves\n", "expected \"level <number>\""},
        {"level 5\nlimit: 3 moves\n", "record not closed"},
        {"level 500\nend\n", "level number out of range"},
        {"level 5\nlimit: x moves\nend\n", "\"x\" is not a number"},
        {"level 5\ntarget 5\nend\n", "expected \"key: values\""},
        {"level 5\ntarget: 5\ntarget: 6\nend\n", "given twice"},
        {"level 5\nlayout:\n1 1 1 1 1 1 1 1 1\nend\n", "layout has 1 rows, expected 9"},
        {"level 5\nlayout:\n1 1 1 1 1 1 1 1 21\n", "cell code 21 out of range"},
        {"", "t.txt: holds no level"},
        {"# only a comment\n\n", "t.txt: holds no level"},
    };
    // These short texts can raise further errors, such as missing keys, so the expected one is
    // searched for among all of them and the count is left open. No record may survive, not even a
    // partly filled one.
    for (const Case& c : cases) {
        LevelTable t = LevelTable::parse(c.text, "t.txt");
        bool found = false;
        for (const auto& e : t.errors) found |= e.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << c.text << " -> " << (t.errors.empty() ? "(no error)" : t.errors[0]);
        EXPECT_TRUE(t.records.empty());
    }
}

// A line of nothing but a vertical tab or a form feed is a blank line,
// wherever it stands: before a record, among its keys or inside its layout.
TEST(LevelTableFile, LinesOfOtherBlanksAreBlankLines) {
    std::vector<std::string> lines;
    {
        std::ifstream in(errorFixture());
        std::string line;
        int n = 0;
        while (std::getline(in, line) && ++n <= 28)
            if (n >= 4) lines.push_back(line);
    }
    // The positions below are indexes into these lines, with 25 meaning after the last, so the
    // count has to be exact.
    ASSERT_EQ(lines.size(), 25u);
    // The record is copied out, because the parsed table is a temporary that ends with this
    // statement. If level 1 were absent, at would throw and fail the test.
    const LevelTable::Record good = LevelTable::parse([&] {
        std::string t;
        for (const auto& l : lines) t += l + "\n";
        return t;
    }(), "good.txt").records.at(1);
    const char* blanks[] = {"\v", "\f", " \v\f\t\r", "\f  # comment"};
    // Positions: before "level", after "level", among the keys, after
    // "layout:", between two layout rows, before "end", after "end".
    const size_t positions[] = {0, 1, 5, 14, 18, 23, 25};
    for (const char* blank : blanks) {
        for (size_t at : positions) {
            std::string text;
            // Runs one step past the last line so that a blank at position 25 is still added; the
            // second condition keeps that step from indexing beyond the end.
            for (size_t i = 0; i <= lines.size(); ++i) {
                if (i == at) text += std::string(blank) + "\n";
                if (i < lines.size()) text += lines[i] + "\n";
            }
            LevelTable t = LevelTable::parse(text, "t.txt");
            EXPECT_TRUE(t.errors.empty()) << "at " << at << ": " << (t.errors.empty() ? "" : t.errors[0]);
            ASSERT_TRUE(t.records.count(1)) << "at " << at;
            // Comparing the whole record catches a blank that was taken for a layout row or
            // shifted the cells, which an empty error list alone might not show.
            EXPECT_EQ(t.records.at(1), good) << "at " << at;
        }
    }
}
