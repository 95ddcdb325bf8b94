// Matching passes: which special piece a run earns and where it goes, the
// destruction of a run's pieces and floors, the search for a possible move
// and the recolouring.

#include "BoardTestKit.h"

using kit::BoardTest;
using kit::put;
using kit::quietRows;

namespace {

// One token to set into a cell; x counts columns from the left and y counts rows from the top,
// both from 0.
struct Placed {
    int x, y;
    const char* token;
};

// The cells are laid over kit::movableRows, which suits tests that count only what one pass
// destroys. Tests that must have no possible move besides their own pieces start from quietRows
// instead.
std::vector<std::string> rowsWith(const std::vector<Placed>& cells, int base = 4) {
    auto rows = kit::movableRows(base);
    for (const Placed& p : cells) put(rows, p.x, p.y, p.token);
    return rows;
}

} // namespace

class MatchingTest : public BoardTest {};

// The first pass of a swap, stopped before the refill.
TEST_F(MatchingTest, SpecialPiecesMadeBySwapsGoWhereTheSwapWas) {
    // The swap starts at (x, y) and goes one cell along d. Up means a smaller y, so (2, 5) with
    // kUp ends at (2, 4). The last four fields are the cell, kind and colour of the special piece
    // expected from it.
    struct Case {
        const char* what;
        std::vector<Placed> cells;
        int x, y;
        engine::Vec2 d;
        int atX, atY, kind, colour;
    };
    // The cells leave a gap that the swapped piece fills. In the first case the 1s at x = 0, 1 and
    // 3 of row 4 are joined by the one from (2, 5), which makes the run x = 0 to 3 with the
    // special at the gap, x = 2. Colour 7 is OrbColor::None: a magic book has no colour, while a
    // fire or a crystal ball keeps that of its run.
    const Case cases[] = {
        {"four in a row: the source column",
         {{0, 4, "1"}, {1, 4, "1"}, {3, 4, "1"}, {2, 5, "1"}}, 2, 5, kUp, 2, 4, OrbType::MagicFire, 1},
        {"four in a column: the source row",
         {{4, 0, "1"}, {4, 1, "1"}, {4, 3, "1"}, {5, 2, "1"}}, 5, 2, kLeft, 4, 2, OrbType::MagicFire, 1},
        {"five in a row: the swap's target column",
         {{0, 4, "1"}, {1, 4, "1"}, {3, 4, "1"}, {4, 4, "1"}, {2, 5, "1"}}, 2, 5, kUp, 2, 4, OrbType::MagicBook, 7},
        {"five in a column: the swap's row",
         {{1, 0, "1"}, {1, 1, "1"}, {1, 3, "1"}, {1, 4, "1"}, {2, 2, "1"}}, 2, 2, kLeft, 1, 2, OrbType::MagicBook, 7},
        {"five in a column swapped from column 0: the run's top",
         {{1, 0, "1"}, {1, 1, "1"}, {1, 3, "1"}, {1, 4, "1"}, {0, 2, "1"}}, 0, 2, kRight, 1, 0, OrbType::MagicBook, 7},
        {"an L: the corner",
         {{2, 2, "1"}, {2, 3, "1"}, {3, 4, "1"}, {4, 4, "1"}, {1, 4, "1"}}, 1, 4, kRight, 2, 4, OrbType::CrystalBall, 1},
        {"a T: the crossing",
         {{1, 4, "1"}, {3, 4, "1"}, {2, 5, "1"}, {2, 6, "1"}, {2, 3, "1"}}, 2, 3, kDown, 2, 4, OrbType::CrystalBall, 1},
        // The row's fire goes to the swap's cell, then the column run
        // through it turns it into a crystal ball.
        {"four in a row crossed by three: the crossing",
         {{1, 2, "1"}, {2, 2, "1"}, {4, 2, "1"}, {3, 0, "1"}, {3, 1, "1"}, {3, 3, "1"}}, 3, 3, kUp, 3, 2,
         OrbType::CrystalBall, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = kit::movableRows();
        for (const Placed& p : c.cells) put(rows, p.x, p.y, p.token);
        Board& b = make(1, rows);
        // A run that was there before the swap could earn a special of its own, and the case would
        // no longer show where the swap puts it.
        ASSERT_EQ(kit::cellsInRuns(b), 0) << "the test board has a run before the swap";
        // After a refill the cells could hold other pieces, so the checks by coordinate and the
        // count of specials need the board as the first pass left it.
        b.stopBeforeRefill = true;
        ASSERT_TRUE(swap(c.x, c.y, c.d));
        ASSERT_TRUE(settle());
        // Shows that the pass really got as far as the refill; a swap that was undone would settle
        // as well.
        ASSERT_TRUE(b.stoppedBeforeRefill);
        const Orb& made = b.orbAt(c.atX, c.atY);
        EXPECT_EQ(made.type, c.kind);
        // The special stands on a cell of the run that earned it, so it has to be left out when
        // the rest of the run is marked, or it would go in the same pass.
        EXPECT_FALSE(made.markedToDelete);
        EXPECT_EQ(made.color, c.colour);
        // Counts over the whole board, because a second special could turn up away from the
        // expected cell. In the crossed four this also shows that the fire became the crystal ball
        // and did not stay beside it.
        int specials = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) specials += b.orbAt(x, y).isSpecialOrb();
        EXPECT_EQ(specials, 1);
    }
}

TEST_F(MatchingTest, ACrossMakesACrystalBallAtItsCrossing) {
    // Ready-made: a pass with no swap, as in a cascade.
    Board& b = make(1, rowsWith({{1, 4, "1"}, {2, 4, "1"}, {3, 4, "1"}, {2, 3, "1"}, {2, 5, "1"}}));
    // Calling the pass directly skips the swap and its timing; the result is true when the pass
    // found a run.
    EXPECT_TRUE(b.destroyAllMatchedCandies());
    // Row 4 holds x = 1 to 3 and column 2 holds y = 3 to 5, so (2, 4) is the one cell that both
    // lines share.
    EXPECT_EQ(b.orbAt(2, 4).type, OrbType::CrystalBall);
    EXPECT_EQ(b.orbAt(2, 4).color, 1);
    // The four arms go while the crossing stays as the new piece. Only the first pair names its
    // type; the braces after it are deduced from that one.
    for (auto [x, y] : {std::pair{1, 4}, {3, 4}, {2, 3}, {2, 5}}) EXPECT_TRUE(b.orbAt(x, y).markedToDelete);
}

// With no swap to point at a cell, the place depends on the run alone: leftmost in a row, topmost
// in a column.
TEST_F(MatchingTest, CascadeSpecialsGoToTheRunsFirstCell) {
    struct Case {
        const char* what;
        std::vector<Placed> cells;
        int atX, atY, kind;
    };
    // The four in row 4 starts at x = 2 and gets its fire there. The swap test has fours too, but
    // theirs lands on the cell that the swap filled.
    const Case cases[] = {
        {"four in a row: leftmost", {{2, 4, "1"}, {3, 4, "1"}, {4, 4, "1"}, {5, 4, "1"}}, 2, 4, OrbType::MagicFire},
        {"four in a column: topmost", {{6, 3, "2"}, {6, 4, "2"}, {6, 5, "2"}, {6, 6, "2"}}, 6, 3, OrbType::MagicFire},
        {"five in a row: leftmost",
         {{1, 6, "1"}, {2, 6, "1"}, {3, 6, "1"}, {4, 6, "1"}, {5, 6, "1"}}, 1, 6, OrbType::MagicBook},
        {"an L with its corner top-left",
         {{1, 2, "1"}, {2, 2, "1"}, {3, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}}, 1, 2, OrbType::CrystalBall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board& b = make(1, rowsWith(c.cells));
        EXPECT_TRUE(b.destroyAllMatchedCandies());
        EXPECT_EQ(b.orbAt(c.atX, c.atY).type, c.kind);
        // The first cell is part of the destroyed run, so an unmarked piece there is the newly
        // made one.
        EXPECT_FALSE(b.orbAt(c.atX, c.atY).markedToDelete);
    }
}

// The end-of-level bonus spends the specials it finds and makes; its
// cascades make none, or the bonus could chain on for ever.
TEST_F(MatchingTest, TheEndPhaseMakesNoSpecialPieces) {
    // A four, a five and an L: outside the end phase each of these shapes earns a special, as the
    // cascade test above shows.
    const std::vector<Placed> runs[] = {
        {{2, 4, "1"}, {3, 4, "1"}, {4, 4, "1"}, {5, 4, "1"}},
        {{1, 6, "1"}, {2, 6, "1"}, {3, 6, "1"}, {4, 6, "1"}, {5, 6, "1"}},
        {{1, 2, "1"}, {2, 2, "1"}, {3, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}},
    };
    for (const auto& cells : runs) {
        SCOPED_TRACE(cells.size());
        Board& b = make(1, rowsWith(cells));
        // Set after make, so the board is built as in normal play and only the pass sees the level
        // as over.
        host.values.levelOver = true;
        EXPECT_TRUE(b.destroyAllMatchedCandies());
        for (const Placed& p : cells) {
            // Every cell of the run goes, including the first one, which would otherwise have been
            // kept for the special.
            EXPECT_TRUE(b.orbAt(p.x, p.y).markedToDelete) << p.x << "," << p.y;
            EXPECT_FALSE(b.orbAt(p.x, p.y).isSpecialOrb()) << p.x << "," << p.y;
        }
        // The host is shared by all the rounds of this loop, so the flag is put back before the
        // next board is made.
        host.values.levelOver = false;
    }
}

TEST_F(MatchingTest, AFourNextToAnExistingSpecialMakesNoSecondOne) {
    // A straight four whose first cell holds a fire already: no new fire.
    Board& b = make(1, rowsWith({{2, 4, "F1"}, {3, 4, "1"}, {4, 4, "1"}, {5, 4, "1"}}));
    b.destroyAllMatchedCandies();
    int fires = 0;
    // A fire that is marked is on its way out and does not count, so a fire found here could only
    // be a new one.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            fires += b.orbAt(x, y).type == OrbType::MagicFire && !b.orbAt(x, y).markedToDelete;
    EXPECT_EQ(fires, 0) << "the old fire was destroyed by the run and none was made";
    // The old fire is worth 200 and the three plain pieces 5 each, 215 in all.
    EXPECT_EQ(host.score(), 200 + 3 * 5);
}

TEST_F(MatchingTest, RunsScoreAndClearTheirFloors) {
    // websLeft and iceLeft are what the board's counters must show after the pass, not how many
    // were removed.
    struct Case {
        const char* what;
        std::vector<Placed> cells;
        int score;
        int websLeft, iceLeft;
    };
    // A plain piece scores 5. The ice case gives 10 + 12 = 22, so the frozen piece scores 12 in
    // place of its 5, while a web adds its 20 on top of the full 15. A fire or a bomb scores 200
    // or 50 in place of the 5.
    const Case cases[] = {
        {"three plain pieces", {{2, 4, "1"}, {3, 4, "1"}, {4, 4, "1"}}, 15, 0, 0},
        {"a frozen piece in the run: 12 for its ice", {{2, 4, "1"}, {3, 4, "I1"}, {4, 4, "1"}}, 10 + 12, 0, 0},
        {"a one-layer web: 20 and the web is gone", {{2, 4, "1"}, {3, 4, "W1"}, {4, 4, "1"}}, 15 + 20, 0, 0},
        {"a two-layer web keeps a layer", {{2, 4, "1"}, {3, 4, "V1"}, {4, 4, "1"}}, 15 + 20, 1, 0},
        {"a cocoon next to the run becomes a web over an empty cell",
         {{2, 4, "1"}, {3, 4, "1"}, {4, 4, "1"}, {3, 3, "K"}}, 15 + 20, 1, 0},
        {"a magic fire in the run", {{2, 4, "1"}, {3, 4, "F1"}, {4, 4, "1"}}, 10 + 200, 0, 0},
        {"a time bomb in the run", {{2, 4, "1"}, {3, 4, "b1:5"}, {4, 4, "1"}}, 10 + 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board& b = make(1, rowsWith(c.cells));
        EXPECT_TRUE(b.destroyAllMatchedCandies());
        EXPECT_EQ(host.score(), c.score);
        // The counter goes by cells and not by layers: a two-layer web that loses one layer still
        // counts as 1, and so does the web left by a broken cocoon.
        EXPECT_EQ(b.websLeft, c.websLeft);
        EXPECT_EQ(b.iceLeft, c.iceLeft);
        // All the cases put their run at x = 2 to 4 of row 4, so one loop serves them all.
        for (int x = 2; x <= 4; ++x) {
            EXPECT_TRUE(b.orbAt(x, 4).markedToDelete) << x;
            // Matters for the ice case: the piece loses its ice and is destroyed in the same pass,
            // not in two steps.
            EXPECT_FALSE(b.orbAt(x, 4).frozen) << x;
        }
    }
}

// Lines of three are found at every edge and corner and in the pass's last
// cell, never across the end of a row, and every line of the pass goes.
TEST_F(MatchingTest, LinesAreFoundAtTheEdgesAndNeverAcrossARowsEnd) {
    // The flag runs is both the expected result of the pass and the expected mark on each placed
    // cell.
    struct Case {
        const char* what;
        std::vector<Placed> cells;
        bool runs;
    };
    // The case across two rows uses (7, 2), (8, 2) and (0, 3). Counted row by row these are cells
    // 25, 26 and 27, so a search that ignored the row's end would take them for a line of three.
    const Case cases[] = {
        {"across in the top left corner", {{0, 0, "1"}, {1, 0, "1"}, {2, 0, "1"}}, true},
        {"down the left edge", {{0, 0, "2"}, {0, 1, "2"}, {0, 2, "2"}}, true},
        {"across at the right edge", {{6, 3, "1"}, {7, 3, "1"}, {8, 3, "1"}}, true},
        {"down into the bottom right corner", {{8, 6, "1"}, {8, 7, "1"}, {8, 8, "1"}}, true},
        {"a first line and one ending in the last cell",
         {{0, 0, "1"}, {1, 0, "1"}, {2, 0, "1"}, {6, 8, "2"}, {7, 8, "2"}, {8, 8, "2"}}, true},
        {"from the end of one row to the start of the next", {{7, 2, "1"}, {8, 2, "1"}, {0, 3, "1"}}, false},
        {"two in the last column's foot", {{8, 7, "1"}, {8, 8, "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board& b = make(1, rowsWith(c.cells));
        EXPECT_EQ(b.destroyAllMatchedCandies(), c.runs);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                // Looks the cell up among the placed ones, so that the check below covers all 81
                // cells and also catches a background piece marked by mistake.
                const bool placed = std::any_of(c.cells.begin(), c.cells.end(),
                                                [x, y](const Placed& p) { return p.x == x && p.y == y; });
                // A placed cell is marked only if the case has a run; any other cell must stay
                // unmarked in both kinds of case.
                EXPECT_EQ(b.orbAt(x, y).markedToDelete, placed && c.runs) << x << "," << y;
            }
    }
}

// The cocoon at (3, 3) lies right above the run's middle piece and is not part of the run; being
// next to it is enough to break it.
TEST_F(MatchingTest, CocoonBrokenByANeighbourIsAnEmptyTwoLayerWeb) {
    Board& b = make(1, rowsWith({{2, 4, "1"}, {3, 4, "1"}, {4, 4, "1"}, {3, 3, "K"}}));
    b.destroyAllMatchedCandies();
    const Orb& cocoon = b.orbAt(3, 3);
    // The web stays on the floor with both its layers, so later runs through this cell still have
    // to clear it.
    EXPECT_EQ(cocoon.webState, WebState::TwoLayers);
    EXPECT_EQ(cocoon.type, OrbType::Normal);
    // The cell is left as a plain piece without colour, marked as destroyed.
    EXPECT_TRUE(cocoon.markedToDelete);
    EXPECT_EQ(cocoon.color, OrbColor::None);
}

TEST_F(MatchingTest, NeighboursOfARunAreHitOncePerPass) {
    // A three-layer wall between two runs loses one layer; two frogs next
    // to a run take one damage each; a frog with one life is defeated.
    Board& b = make(1, rowsWith({{1, 4, "1"}, {2, 4, "1"}, {3, 4, "1"}, {4, 4, "X3"}, {5, 4, "2"}, {6, 4, "2"},
                                 {7, 4, "2"}, {2, 3, "f5"}, {3, 5, "f5"}, {1, 5, "s1"}}));
    // Two frogs and the spider; the wall is not an enemy.
    ASSERT_EQ(b.enemiesLeft, 3);
    b.destroyAllMatchedCandies();
    // A hit from each of the two runs would have left a single layer.
    EXPECT_EQ(b.orbAt(4, 4).type, OrbType::Wall2);
    EXPECT_EQ(b.orbAt(2, 3).life, 4);
    EXPECT_EQ(b.orbAt(3, 5).life, 4);
    EXPECT_EQ(b.enemiesLeft, 2);
    EXPECT_EQ(b.spidersLeft, 0);
    EXPECT_TRUE(b.orbAt(1, 5).markedToDelete);
    // Six plain pieces give 30 and the defeated spider 1000. The frogs that were only hurt and the
    // wall add nothing.
    EXPECT_EQ(host.score(), 6 * 5 + 1000);
}

TEST_F(MatchingTest, OneWallLayerLeftMeansTheWallGoes) {
    Board& b = make(1, rowsWith({{1, 4, "1"}, {2, 4, "1"}, {3, 4, "1"}, {4, 4, "X1"}}));
    b.destroyAllMatchedCandies();
    // The last layer does not leave a hole: the cell turns into an ordinary piece already marked
    // as destroyed.
    EXPECT_EQ(b.orbAt(4, 4).type, OrbType::Normal);
    EXPECT_TRUE(b.orbAt(4, 4).markedToDelete);
    EXPECT_EQ(host.score(), 15) << "walls score nothing";
}

TEST_F(MatchingTest, PossibleMovesAreFoundByTheirPatterns) {
    struct Case {
        const char* what;
        std::vector<Placed> cells;
        bool found;
        // For a line, the first two cells are the pieces already in place and the third is the one
        // to move. For a swap of two pieces the third is -1, -1.
        Board::Move hint;
    };
    // In the first gap case the piece at (5, 3) moves left between (4, 2) and (4, 4). Ice holds a
    // piece in its cell but leaves its colour in play, so a frozen piece may wait in the line, yet
    // it can neither be the one moved in nor make room for another.
    const Case cases[] = {
        {"a quiet board has none", {}, false, {}},
        {"a gap in a column, filled from the right", {{4, 2, "1"}, {4, 4, "1"}, {5, 3, "1"}}, true, {4, 2, 4, 4, 5, 3}},
        {"a gap in a row, filled from below", {{2, 4, "1"}, {4, 4, "1"}, {3, 5, "1"}}, true, {2, 4, 4, 4, 3, 5}},
        {"a pair in a column, the third beside its end", {{4, 2, "1"}, {4, 3, "1"}, {5, 4, "1"}}, true, {4, 2, 4, 3, 5, 4}},
        {"a pair in a row, the third along the line", {{2, 4, "1"}, {3, 4, "1"}, {5, 4, "1"}}, true, {2, 4, 3, 4, 5, 4}},
        {"a frozen piece counts in the line", {{2, 4, "I1"}, {3, 4, "1"}, {5, 4, "1"}}, true, {2, 4, 3, 4, 5, 4}},
        {"a frozen piece cannot be swapped out", {{2, 4, "1"}, {3, 4, "1"}, {4, 4, "I2"}, {5, 4, "1"}}, false, {}},
        {"nor moved in as the third", {{2, 4, "1"}, {3, 4, "1"}, {5, 4, "I1"}}, false, {}},
        {"a magic book and a piece", {{4, 4, "B"}}, true, {4, 4, 4, 3, -1, -1}},
        {"a book in row 1 with only the piece above it",
         {{4, 1, "B"}, {3, 1, "0"}, {5, 1, "I2"}, {4, 2, "K"}}, true, {4, 1, 4, 0, -1, -1}},
        {"a book boxed in by holes and ice",
         {{4, 4, "B"}, {4, 3, "0"}, {4, 5, "I2"}, {3, 4, "X2"}, {5, 4, "K"}}, false, {}},
        {"two special pieces side by side", {{3, 6, "F1"}, {4, 6, "C2"}}, true, {3, 6, 4, 6, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The background has no move of its own, as the first case checks, so a move that is found
        // comes from the placed cells.
        auto rows = quietRows();
        for (const Placed& p : c.cells) put(rows, p.x, p.y, p.token);
        Board& b = make(1, rows);
        Board::Move m;
        EXPECT_EQ(b.findPossibleMove(m), c.found);
        if (!c.found) continue;
        // Compared as lists of six numbers, so that a failure prints both moves in full.
        EXPECT_EQ(std::vector<int>({m.x1, m.y1, m.x2, m.y2, m.x3, m.y3}),
                  std::vector<int>({c.hint.x1, c.hint.y1, c.hint.x2, c.hint.y2, c.hint.x3, c.hint.y3}));
        // The hint shows 5 s later.
        EXPECT_TRUE(b.checkPossibleMoves(false));
        EXPECT_TRUE(b.hintPending());
        // Takes back the pending hint before its 5 s are over.
        b.unhintAllOrbs();
        EXPECT_FALSE(b.hintPending());
    }
}

// The quiet board gets one of each piece that the recolouring must leave alone: a hole, a frozen
// piece, a wall, a bat and a fire.
TEST_F(MatchingTest, RecolouringGivesPlainPiecesAMoveAndLeavesTheRest) {
    auto rows = quietRows();
    put(rows, 0, 0, "0");
    put(rows, 1, 1, "I4");
    put(rows, 2, 2, "X3");
    put(rows, 3, 3, "T");
    put(rows, 4, 4, "F2");
    Board& b = make(1, rows);
    // The search runs here as in the middle of a move, when the board is locked.
    b.locked = true;
    // False tells that no move was found as the board stood, although the recolouring has made one
    // by the time the call returns.
    EXPECT_FALSE(b.checkPossibleMoves());
    Board::Move m;
    EXPECT_TRUE(b.findPossibleMove(m));
    EXPECT_EQ(b.orbAt(0, 0).type, OrbType::Hole);
    EXPECT_EQ(b.orbAt(1, 1).color, 4);
    EXPECT_TRUE(b.orbAt(1, 1).frozen);
    EXPECT_EQ(b.orbAt(2, 2).type, OrbType::Wall3);
    EXPECT_EQ(b.orbAt(3, 3).type, OrbType::Bat);
    // A special keeps its colour; only plain pieces that are not frozen may change.
    EXPECT_EQ(b.orbAt(4, 4).color, 2);
    EXPECT_EQ(host.messages(), std::vector<std::string>{"Magic Shuffle!"});
    EXPECT_EQ(host.events.back().size, 50);
    // Its match loop follows 1.5 s later and ends the move.
    clock().fastForwardFor(1.4);
    EXPECT_FLOAT_EQ(b.comboMultiplier, 1.0f);
    // This brings the clock to 1.6 s, just past the match loop at 1.5 s. The multiplier going from
    // 1 to 2 is the sign that the loop has run.
    clock().fastForwardFor(0.2);
    EXPECT_FLOAT_EQ(b.comboMultiplier, 2.0f);
    EXPECT_TRUE(settle());
}

TEST_F(MatchingTest, RecolouringGivesUpOnABoardThatCanNeverMove) {
    // Walls everywhere but two plain cells: no colouring makes a move.
    std::vector<std::string> rows(9, "X5 X5 X5 X5 X5 X5 X5 X5 X5");
    // The two plain cells sit in opposite corners, and a line needs three pieces of one colour, so
    // no choice of colours can help.
    put(rows, 0, 0, "1");
    put(rows, 8, 8, "2");
    Board& b = make(1, rows, "\"movesLeft\": 4");
    b.locked = true;
    // The result is the same false as after a successful recolouring; recolourGaveUp is what tells
    // the two apart.
    EXPECT_FALSE(b.checkPossibleMoves());
    EXPECT_TRUE(b.recolourGaveUp);
    // The shuffle is announced only when it has worked.
    EXPECT_TRUE(host.messages().empty());
    // The move ends with the board handed back.
    b.endMove();
    // A board without moves must still be unlocked, or the game would wait for a move that does
    // not end.
    EXPECT_FALSE(b.locked);
}
