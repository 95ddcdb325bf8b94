// Checks the level table file against the rules of the game: every level once,
// values within the game's ranges, the fixed rows unchanged, missions that can be
// played, boards that pieces can fill, and tutorial boards that fit their script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/leveldata/LevelTable.h"
#include "levels/TutorialScript.h"

namespace levels {
namespace {

using Record = LevelTable::Record;
// Taken from the game's own class, so the index arithmetic below follows the reader that loads the
// file: cells run from kBoardStart up to but not including kBoardEnd.
constexpr int kBoardStart = LevelTable::kBoardStart;
constexpr int kBoardEnd = LevelTable::kRecordSize;

// Layout code of cell (x, y): x = column 0-8 from the left, y = row 0-8 from the top.
int cellCode(const Record& r, int x, int y) { return r[kBoardStart + 9 * y + x]; }

// NOCTURNA_TEST_DATA is <source>/tests/data; the table lives in <source>/assets/levels.
const std::string kTablePath =
    (std::filesystem::path(NOCTURNA_TEST_DATA).parent_path().parent_path() / "assets" / "levels" / "levels.txt")
        .string();

// Cell codes of the layout.
enum Code : int {
    // The checks rely on the order of these values: codes 16 to 18 are walls that have no name
    // here, and Frog, Spider and Penguin are consecutive, as their lives are in the header.
    Hole = 0, Plain = 1, Web1 = 2, Web2 = 3, Cocoon = 4, PotionCell = 5, Fire = 6, Crystal = 7, Bat = 8,
    Ice = 9, IceWeb1 = 10, IceWeb2 = 11, Frog = 12, Spider = 13, Penguin = 14, Wall1 = 15, Wall5 = 19, Bomb = 20,
};

bool isWall(int c) { return c >= Wall1 && c <= Wall5; }
bool isEnemy(int c) { return c == Frog || c == Spider || c == Penguin; }
bool isWeb(int c) { return c == Web1 || c == Web2 || c == Cocoon || c == IceWeb1 || c == IceWeb2; }
// Cells that stop falling pieces and new pieces below them.
bool isBlocker(int c) { return c == Cocoon || c == Ice || c == IceWeb1 || c == IceWeb2 || isWall(c); }
// Cells that start with a piece of a colour the tutorial may set.
bool isColouredAtStart(int c) { return c == Plain || c == Web1 || c == Web2 || c == Fire || c == Crystal || c == Bomb; }
// Cells whose piece the player can swipe at level start.
bool isSwappable(int c) { return isColouredAtStart(c); }

// The full set of numbers the table must hold: 1 to 120 and 10001 to 10020, 140 in all.
std::vector<int> allLevelNumbers() {
    std::vector<int> n;
    for (int i = 1; i <= 120; ++i) n.push_back(i);
    for (int i = 10001; i <= 10020; ++i) n.push_back(i);
    return n;
}

std::string name(int level) { return "level " + std::to_string(level); }

// Loads the table once for the whole suite and shares it read-only between the tests, which reach
// it through table(), find() and forEachRecord(). The suite owns the object: it is created before
// the first test and deleted after the last, so a record pointer from find() stays valid
// throughout a test body.
class LevelTableTest : public ::testing::Test {
protected:
    // The game's own reader, so the file is checked exactly as the game will load it.
    static void SetUpTestSuite() { table_ = new LevelTable(LevelTable::load(kTablePath)); }
    static void TearDownTestSuite() {
        delete table_;
        table_ = nullptr;
    }
    static const LevelTable& table() { return *table_; }
    // Null means the level has no record, so callers must check before they read.
    static const Record* find(int level) {
        auto it = table_->records.find(level);
        return it == table_->records.end() ? nullptr : &it->second;
    }
    // Runs `check` on every record that exists (a missing one is reported elsewhere).
    template <typename F>
    static void forEachRecord(F check) {
        for (const auto& [level, rec] : table_->records) {
            SCOPED_TRACE(name(level));
            check(level, rec);
        }
    }

private:
    static inline LevelTable* table_ = nullptr;
};

TEST_F(LevelTableTest, FileLoadsWithoutErrorsOrWarnings) {
    // A record with an error (a level given twice among them) is left out by
    // the reader and would play on the default record.
    EXPECT_TRUE(table().readable) << kTablePath;
    for (const std::string& e : table().errors) ADD_FAILURE() << e;
    for (const std::string& w : table().warnings) ADD_FAILURE() << w;
}

TEST_F(LevelTableTest, EveryLevelIsPresent) {
    std::set<int> levels;
    for (const auto& entry : table().records) levels.insert(entry.first);
    // erase returns 1 for a number that was present and removes it, so one pass finds the missing
    // levels and leaves behind the ones that do not belong.
    for (int n : allLevelNumbers()) EXPECT_EQ(levels.erase(n), 1u) << name(n) << " has no record";
    for (int n : levels) ADD_FAILURE() << name(n) << " is not a level of the game";
}

TEST_F(LevelTableTest, HeaderValuesAreInRange) {
    forEachRecord([](int, const Record& r) {
        EXPECT_GE(r[0], 1) << "limit";
        EXPECT_LE(r[0], 250) << "limit";
        EXPECT_GE(r[1], 60) << "target";
        EXPECT_LE(r[1], 100000) << "target";
        EXPECT_GE(r[2], 1) << "mission";
        EXPECT_LE(r[2], 6) << "mission";
        EXPECT_TRUE(r[3] == 0 || r[3] == 1) << "limiter kind";
        EXPECT_GE(r[4], 4) << "colours";
        EXPECT_LE(r[4], 6) << "colours";
        for (int i = 5; i <= 7; ++i) EXPECT_GE(r[i], 0) << "enemy life at index " << i;
        // -9 is accepted beside the counts 0 to 10; where potions are added up later, negative
        // values count as none.
        for (int i = 8; i <= 10; ++i) EXPECT_TRUE(r[i] == -9 || (r[i] >= 0 && r[i] <= 10)) << "potions at index " << i;
        EXPECT_GE(r[11], 1) << "potion spacing";
        // Only the upper end is bounded, as rows without bombs hold zero or a negative chance.
        EXPECT_LE(r[12], 100) << "bomb chance";
        EXPECT_LE(r[13], r[14]) << "bomb countdown range";
        for (int o = 0; o < 3; ++o) {
            // The three order slots are stored by field, not by slot: the second order has its
            // quantity at 16, its kind at 19 and its colour at 22.
            const int q = r[15 + o], kind = r[18 + o], colour = r[21 + o];
            SCOPED_TRACE("order " + std::to_string(o + 1));
            // Zero and below count as an empty slot, but of these only -1 passes. The kind and
            // colour of an empty slot are not checked.
            if (q <= 0) {
                EXPECT_EQ(q, -1) << "an empty order slot holds -1";
                continue;
            }
            EXPECT_EQ(r[2], 6) << "orders belong to order levels";
            EXPECT_TRUE(kind == 1 || kind == 2 || kind == 3 || kind == 7) << "order kind " << kind;
            if (kind == 1) {
                EXPECT_GE(colour, 1);
                EXPECT_LE(colour, r[4]) << "the ordered colour must be one the level draws";
            }
        }
    });
}

TEST_F(LevelTableTest, LayoutsUseOnlyKnownCellCodes) {
    forEachRecord([](int, const Record& r) {
        for (int i = kBoardStart; i < kBoardEnd; ++i) {
            EXPECT_GE(r[i], 0) << "cell " << i - kBoardStart;
            EXPECT_LE(r[i], 20) << "cell " << i - kBoardStart;
        }
    });
}

// The rows of the table that the rest of the game is built around. A value of
// `kAny` is one the row leaves open.
constexpr int kAny = -1000;
// One level with its expected 27 header values. The position in the array is the header index, and
// the layout is not covered here.
struct FixedRow {
    int level;
    std::array<int, 27> header;
};
// kAny marks fields that may change freely. Level 114, for example, fixes the bomb countdown at 12
// to 18 but leaves the colour of its second order, which is of kind 7, open.
const std::vector<FixedRow> kFixedRows = {
    // limit target mission kind colours | lives f s p | potions | spacing | bombs | order q | order kind | order colour | reserved
    {1, {10, 150, 1, 0, 6, 10, 10, 20, -9, -9, -9, 15, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {2, {15, 300, 1, 0, 6, 10, 10, 20, -9, -9, -9, 15, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {3, {20, 700, 1, 0, 6, 10, 10, 20, -9, -9, -9, 15, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {6, {20, 700, 2, 0, 6, 10, 10, 20, -9, -9, -9, 15, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {12, {60, 20000, 1, 1, 4, 10, 10, 20, -9, -9, -9, 15, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {14, {25, 5000, 3, 0, 6, kAny, kAny, kAny, 1, 1, 0, 15, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {15, {35, 4500, 4, 0, 6, kAny, 3, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {91, {40, 25000, 5, 0, 5, kAny, kAny, 22, kAny, kAny, kAny, kAny, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {106, {25, 60, 6, 0, 6, 0, 0, 10, kAny, kAny, kAny, kAny, kAny, kAny, kAny, 20, 30, 20, 1, 1, 1, 2, 4, 1, -1, -1, -1}},
    {109, {45, 12000, 3, 0, 5, kAny, kAny, kAny, 5, 5, -9, 35, 5, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {114, {37, 8000, 6, 0, 5, kAny, kAny, kAny, kAny, kAny, kAny, kAny, -1, 12, 18, 25, 1, 60, 1, 7, 1, 3, kAny, 4, -1, -1, -1}},
    {10001, {20, 17000, 3, 0, 6, kAny, kAny, kAny, 1, 1, 1, 20, kAny, kAny, kAny, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {10020, {35, 25000, 6, 0, 5, kAny, kAny, kAny, kAny, kAny, kAny, kAny, 5, 10, 10, 5, 3, -1, 2, 3, -1, kAny, kAny, -1, 1, 1, 1}},
};

TEST_F(LevelTableTest, FixedRowsKeepTheirHeaderValues) {
    for (const FixedRow& row : kFixedRows) {
        SCOPED_TRACE(name(row.level));
        const Record* r = find(row.level);
        ASSERT_NE(r, nullptr);
        for (int i = 0; i < 27; ++i)
            if (row.header[i] != kAny) {
                EXPECT_EQ((*r)[i], row.header[i]) << "header index " << i;
            }
    }
    // "Bombs off" on the rows that say so.
    for (int level : {1, 2, 3, 6, 12}) {
        const Record* r = find(level);
        ASSERT_NE(r, nullptr);
        // The table above leaves index 12 open for these rows, since both 0 and negative values
        // pass for no bombs; only the sign is checked.
        EXPECT_LE((*r)[12], 0) << name(level) << " has no bombs";
    }
}

// These boards must stay cell for cell as drawn, which is stricter than the general layout rules
// the other tests apply.
TEST_F(LevelTableTest, DrawnLayoutsAreKept) {
    const std::map<int, std::array<int, 81>> drawn = {
        {1, {0, 0, 1, 1, 1, 1, 1, 0, 0,  0, 1, 1, 1, 1, 1, 1, 1, 0,  1, 1, 1, 1, 1, 1, 1, 1, 1,
             1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1,
             1, 1, 1, 1, 1, 1, 1, 1, 1,  0, 1, 1, 1, 1, 1, 1, 1, 0,  0, 0, 1, 1, 1, 1, 1, 0, 0}},
        {14, {1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 0, 1, 2, 0, 2, 1, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1,
              2, 1, 1, 1, 2, 1, 1, 1, 2,  2, 2, 1, 2, 2, 2, 1, 2, 2,  2, 2, 2, 2, 2, 2, 2, 2, 2,
              4, 4, 4, 4, 4, 4, 4, 4, 4,  4, 7, 4, 4, 6, 4, 4, 7, 4,  4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {109, {9, 9, 9, 9, 1, 9, 9, 9, 9,  9, 1, 9, 1, 1, 1, 9, 1, 9,  9, 1, 1, 1, 1, 1, 1, 1, 9,
               1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 9, 1, 1, 1, 1,
               1, 1, 1, 1, 9, 1, 1, 1, 1,  9, 9, 9, 9, 9, 9, 9, 9, 9,  0, 20, 0, 1, 0, 1, 0, 20, 0}},
    };
    for (const auto& [level, cells] : drawn) {
        SCOPED_TRACE(name(level));
        const Record* r = find(level);
        ASSERT_NE(r, nullptr);
        for (int i = 0; i < 81; ++i) EXPECT_EQ((*r)[kBoardStart + i], cells[i]) << "cell (" << i % 9 << ", " << i / 9 << ")";
    }
}

TEST_F(LevelTableTest, MissionsHaveWhatTheyNeed) {
    forEachRecord([](int, const Record& r) {
        // Comparisons add 0 or 1, so these are plain counts over the 81 cells. Enemies are a set
        // because only the kinds present matter, not how many there are.
        int webs = 0, ice = 0, potionCells = 0, bombs = 0;
        std::set<int> enemies;
        for (int i = kBoardStart; i < kBoardEnd; ++i) {
            webs += isWeb(r[i]);
            ice += r[i] == Ice;
            potionCells += r[i] == PotionCell;
            bombs += r[i] == Bomb;
            if (isEnemy(r[i])) enemies.insert(r[i]);
        }
        // Negative counts are raised to zero before adding, so 5, 5 and -9 as on level 109 make 10
        // and not 1.
        const int potions = std::max(0, r[8]) + std::max(0, r[9]) + std::max(0, r[10]);
        int orders = 0;
        for (int o = 0; o < 3; ++o) orders += r[15 + o] > 0;

        switch (r[2]) {
            case 2: EXPECT_GT(webs, 0) << "a web level needs webs on the board"; break;
            case 3: EXPECT_GT(potions, 0) << "a potion level needs potions"; break;
            case 4: EXPECT_FALSE(enemies.empty()) << "an enemy level needs enemies on the board"; break;
            case 5: EXPECT_GT(ice, 0) << "an ice level needs ice on the board"; break;
            case 6: EXPECT_GT(orders, 0) << "an order level needs an order"; break;
            default: break;
        }
        if (r[2] != 3) {
            EXPECT_EQ(potions, 0) << "potions only enter on potion levels";
        }
        // On other missions the potion count has to be 0, so this also rules out potion cells
        // there.
        EXPECT_LE(potionCells, potions) << "every potion cell takes one of the level's potions";
        // The life index follows from the code: Frog 12 reads index 5, Spider 13 index 6 and
        // Penguin 14 index 7.
        for (int e : enemies) EXPECT_GT(r[5 + e - Frog], 0) << "an enemy on the board needs a life (code " << e << ")";
        // Bombs can come from the chance at index 12 or from the layout itself; either one makes
        // the countdown matter.
        if (r[12] > 0 || bombs > 0) {
            EXPECT_GE(r[13], 1) << "bombs need a countdown of a move or more";
        }
    });
}

// Which cells can ever receive a piece? New pieces enter a column from the top
// and fall through holes; a blocker (ice, cocoon, wall) stops them, and the
// cells below it are filled by pieces sliding diagonally from the neighbouring
// columns. A blocker breaks once a piece next to it can be destroyed, so the
// search peels blockers from the reachable area until nothing changes.
std::vector<bool> reachableCells(const Record& r, const std::vector<bool>& blocked) {
    // Finds the cells that get pieces while the given blockers stand. The peeling is done by
    // unreachableCells, which calls this again with fewer blockers.
    std::vector<bool> reach(81, false);
    auto at = [](int x, int y) { return 9 * y + x; };
    // Cells only turn from false to true, so the loop ends. Each one depends on rows above it,
    // which the top-down scan has already settled, and the last pass just confirms that nothing
    // changed.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const int i = at(x, y);
                if (reach[i] || cellCode(r, x, y) == Hole || blocked[i]) continue;
                bool ok = true;
                for (int yy = 0; yy <= y && ok; ++yy) ok = !blocked[at(x, yy)];
                if (!ok) {  // falls from the nearest real cell above, through holes
                    // Some blocker stands higher in this column, but the cell can still be fed by
                    // a real cell between the two. If the nearest real cell is the blocker itself,
                    // it does not count as reached and this way is closed.
                    int yy = y - 1;
                    while (yy >= 0 && cellCode(r, x, yy) == Hole) --yy;
                    ok = yy >= 0 && reach[at(x, yy)];
                }
                // The last way in is a slide from the row directly above, one column to the side;
                // the edge columns have one such neighbour.
                if (!ok && y > 0)
                    ok = (x > 0 && reach[at(x - 1, y - 1)]) || (x < 8 && reach[at(x + 1, y - 1)]);
                if (ok) reach[i] = changed = true;
            }
    }
    return reach;
}

// Works in rounds: fill what can be filled, break the blockers next to a filled cell, and fill
// again. Each round but the last removes a blocker, so the loop ends, and what is still empty then
// can never get a piece.
std::vector<std::string> unreachableCells(const Record& r) {
    std::vector<bool> blocked(81);
    for (int i = 0; i < 81; ++i) blocked[i] = isBlocker(r[kBoardStart + i]);
    for (;;) {
        const std::vector<bool> reach = reachableCells(r, blocked);
        bool peeled = false;
        for (int i = 0; i < 81; ++i) {
            if (!blocked[i]) continue;
            const int x = i % 9, y = i / 9;
            // Only the four side neighbours count, not the diagonals. reach is the state at the
            // start of the round, so a blocker broken now helps others from the next round on.
            const bool touched = (x > 0 && reach[i - 1]) || (x < 8 && reach[i + 1]) || (y > 0 && reach[i - 9]) ||
                                 (y < 8 && reach[i + 9]);
            if (touched) blocked[i] = false, peeled = true;
        }
        if (!peeled) {
            std::vector<std::string> out;
            // A blocker that never broke is not reached either, so it is listed along with the
            // cells it seals. The list runs row by row from the top.
            for (int j = 0; j < 81; ++j)
                if (!reach[j] && r[kBoardStart + j] != Hole)
                    out.push_back("(" + std::to_string(j % 9) + ", " + std::to_string(j / 9) + ")");
            return out;
        }
    }
}

TEST_F(LevelTableTest, PiecesCanReachEveryCell) {
    forEachRecord([](int, const Record& r) {
        for (const std::string& cell : unreachableCells(r))
            ADD_FAILURE() << "no falling piece can reach " << cell << ", and no match can open the way";
    });
}

TEST_F(LevelTableTest, EveryCellLiesOnALineOfThree) {
    // A cell that no straight line of three cells passes through can never be
    // part of a run: its piece, its web or its ice could only be cleared by luck.
    forEachRecord([](int, const Record& r) {
        // The bounds come first, so cells off the board are answered without indexing the record.
        auto real = [&](int x, int y) { return x >= 0 && x < 9 && y >= 0 && y < 9 && cellCode(r, x, y) != Hole; };
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                if (!real(x, y)) continue;
                bool line = false;
                // s shifts the start of the run, so the three runs through the cell are tried in
                // both directions: for x = 4 they are columns 2 to 4, 3 to 5 and 4 to 6.
                for (int s = -2; s <= 0 && !line; ++s)
                    line = (real(x + s, y) && real(x + s + 1, y) && real(x + s + 2, y)) ||
                           (real(x, y + s) && real(x, y + s + 1) && real(x, y + s + 2));
                EXPECT_TRUE(line) << "cell (" << x << ", " << y << ") is cut off from every run";
            }
    });
}

TEST(LevelReachability, FindsOnlyCellsThatStaySealed) {
    struct Edit {
        int x, y, code;
    };
    struct Case {
        const char* what;
        std::vector<Edit> edits;
        // Must be in the order unreachableCells lists them, as the vectors are compared element by
        // element.
        std::vector<std::string> sealed;
    };
    // In the ice case the first round leaves one free cell empty, (4, 5), which has ice above it
    // and on both upper diagonals. The ice breaks from row 3 and the second round fills the cell.
    // In the last case the wall at (8, 7) has holes above and to the left, and (8, 8) could only
    // be fed past the wall or from the hole at (7, 7), so both stay sealed.
    const std::vector<Case> cases = {
        {"holes never seal a cell: pieces fall through them", {{4, 2, Hole}, {4, 3, Hole}, {4, 4, Hole}}, {}},
        {"the shadow under a wide ice block fills once the ice breaks",
         {{3, 4, Ice}, {4, 4, Ice}, {5, 4, Ice}}, {}},
        {"a full row of cocoons peels from the top down", {{0, 6, Cocoon}, {1, 6, Cocoon}, {2, 6, Cocoon},
          {3, 6, Cocoon}, {4, 6, Cocoon}, {5, 6, Cocoon}, {6, 6, Cocoon}, {7, 6, Cocoon}, {8, 6, Cocoon}}, {}},
        {"a wall that only holes touch never breaks, and the cell under it never refills",
         {{8, 6, Hole}, {7, 7, Hole}, {7, 8, Hole}, {8, 7, Wall5}}, {"(8, 7)", "(8, 8)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record r{};
        for (int i = kBoardStart; i < kBoardEnd; ++i) r[i] = Plain;
        for (const Edit& e : c.edits) r[kBoardStart + 9 * e.y + e.x] = e.code;
        EXPECT_EQ(unreachableCells(r), c.sealed);
    }
}

// --- Tutorial levels -------------------------------------------------------

const ColourTable* colourTable(int level) {
    for (const ColourTable& t : tutorialColourTables())
        if (t.level == level) return &t;
    return nullptr;
}

TEST_F(LevelTableTest, TutorialColourTablesFitTheirLayouts) {
    for (const ColourTable& t : tutorialColourTables()) {
        SCOPED_TRACE(name(t.level));
        const Record* r = find(t.level);
        ASSERT_NE(r, nullptr);
        const int colours = (*r)[4];
        for (int i = 0; i < 81; ++i) {
            // Both arrays use the same order, row by row from the top left, so one index serves
            // them.
            const int code = (*r)[kBoardStart + i], colour = t.colours[i];
            SCOPED_TRACE("cell (" + std::to_string(i % 9) + ", " + std::to_string(i / 9) + ")");
            // The starting colours are laid on every coloured piece, so the
            // table and the layout must agree on which cells have a colour.
            EXPECT_FALSE(isWall(code)) << "walls would take a colour from the tutorial table";
            // 0 means no colour. Checking both directions catches a table and a layout that have
            // shifted against each other.
            if (colour == 0) {
                EXPECT_FALSE(isColouredAtStart(code)) << "a coloured piece would get no colour";
            } else {
                EXPECT_TRUE(isColouredAtStart(code)) << "the table colours a cell that has no coloured piece";
            }
            EXPECT_LE(colour, colours) << "the table uses a colour the level never draws";
        }
    }
}

TEST_F(LevelTableTest, TutorialPagesFindTheirCells) {
    for (const TutorialPage& page : tutorialPages()) {
        SCOPED_TRACE(name(page.level) + " step " + std::to_string(page.step));
        const Record* r = find(page.level);
        ASSERT_NE(r, nullptr);
        const ColourTable* table = colourTable(page.level);
        ASSERT_NE(table, nullptr);
        auto code = [&](Cell c) { return cellCode(*r, c.x, c.y); };
        for (Cell c : page.examples) {
            EXPECT_NE(code(c), Hole) << "example (" << c.x << ", " << c.y << ")";
            // Only pages shown on the start board with a swap need movable pieces; for later pages
            // the layout does not tell where the pieces are by then.
            if (page.onStartBoard && page.swap) {
                EXPECT_TRUE(isSwappable(code(c))) << "example (" << c.x << ", " << c.y << ") must be swipeable";
            }
        }
        for (Cell c : page.highlight) EXPECT_NE(code(c), Hole) << "lit cell (" << c.x << ", " << c.y << ")";
        for (const ColourCheck& check : page.checks) {
            const Cell c = check.cell;
            SCOPED_TRACE("checked cell (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
            EXPECT_NE(code(c), Hole);
            if (!page.onStartBoard) {
                // Reached after moves: the cell must be able to hold the piece then.
                EXPECT_FALSE(isBlocker(code(c)) || isEnemy(code(c)));
                continue;
            }
            // 7 stands for a piece without colour, so it is checked against the cell's code, not
            // the colour table.
            if (check.colour == 7) {
                EXPECT_FALSE(isColouredAtStart(code(c))) << "the page expects a colourless piece here";
            } else {
                EXPECT_EQ(table->colours[9 * c.y + c.x], check.colour) << "starting colour";
            }
        }
    }
}

TEST_F(LevelTableTest, TutorialLevelsHoldTheTaughtPieces) {
    // Returns a reference in either case, so a missing level is reported and the remaining blocks
    // still run. The empty record is static because the reference outlives the call; its cells are
    // all zero, which is Hole.
    auto rec = [&](int level) -> const Record& {
        const Record* r = find(level);
        if (!r) {
            static const Record empty{};
            ADD_FAILURE() << name(level) << " is missing";
            return empty;
        }
        return *r;
    };
    {
        SCOPED_TRACE("level 5: the fire and the crystal ball of the first combination");
        const Record& r = rec(5);
        // A set accepts the two pieces in either order; two of a kind collapse to one element and
        // fail.
        std::set<int> pair = {cellCode(r, 4, 3), cellCode(r, 4, 4)};
        EXPECT_EQ(pair, (std::set<int>{Fire, Crystal}));
    }
    {
        SCOPED_TRACE("level 6: the second page lights every web left after the first match");
        const Record& r = rec(6);
        // The webs on the board must equal the cells lit on step 2 plus the three the first match
        // clears, so both a forgotten web and a lit cell without one are caught.
        std::set<std::pair<int, int>> webs, expected;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                if (isWeb(cellCode(r, x, y))) webs.insert({x, y});
        for (const TutorialPage& p : tutorialPages())
            if (p.level == 6 && p.step == 2)
                for (Cell c : p.highlight) expected.insert({c.x, c.y});
        for (int x = 4; x <= 6; ++x) expected.insert({x, 3});  // cleared by the taught match
        EXPECT_EQ(webs, expected);
        for (int x = 4; x <= 6; ++x) EXPECT_EQ(cellCode(r, x, 3), Web1) << "one match clears it";
    }
    {
        SCOPED_TRACE("level 8: the magic book is placed on (5, 5)");
        EXPECT_EQ(cellCode(rec(8), 5, 5), Plain);
    }
    {
        SCOPED_TRACE("level 9: the magic wand selects the whole top row");
        // The whole row must start with coloured pieces, so a hole, ice or an enemy in it fails.
        for (int x = 0; x < 9; ++x) EXPECT_TRUE(isColouredAtStart(cellCode(rec(9), x, 0))) << "x = " << x;
    }
    {
        SCOPED_TRACE("level 10: the bat lands on (7, 1) and finds three webs");
        const Record& r = rec(10);
        EXPECT_EQ(cellCode(r, 7, 1), Plain);
        int webs = 0;
        for (int i = kBoardStart; i < kBoardEnd; ++i) webs += isWeb(r[i]);
        EXPECT_GE(webs, 3);
        EXPECT_EQ(r[2], 2) << "the bat is taught on a web level";
    }
    {
        SCOPED_TRACE("level 15: spiders at the lit cells");
        const Record& r = rec(15);
        EXPECT_EQ(cellCode(r, 4, 4), Spider);
        EXPECT_EQ(cellCode(r, 0, 0), Spider);
        EXPECT_EQ(cellCode(r, 8, 0), Spider);
    }
    {
        SCOPED_TRACE("level 26: the frog next to the taught match");
        EXPECT_EQ(cellCode(rec(26), 4, 4), Frog);
        // Index 2 holds the mission, and 4 is the one that needs enemies on the board.
        EXPECT_EQ(rec(26)[2], 4);
    }
}

}  // namespace
}  // namespace levels
