// The cascade: falls through holes, blockers and slides, the passes'
// multiplier, sounds and praise, new pieces with hourglasses, potions and
// bombs, orders, potions reaching the bottom, the end of a move.

#include "BoardTestKit.h"

#include "game/board/BoardHelper.h"

#include <fstream>
#include <unistd.h> // getpid: CTest runs the cases side by side

using kit::BoardTest;
using kit::put;

namespace {

// One cell to overwrite in a test board: column, row from the top, and the kit's token. The tokens
// are string literals, so the bare pointer stays valid.
struct Placed {
    int x, y;
    const char* token;
};

// Starts from the kit's movable rows and writes the listed cells over them, so a test spells out
// only the cells it is about.
std::vector<std::string> rowsWith(const std::vector<Placed>& cells, int base = 4) {
    auto rows = kit::movableRows(base);
    for (const Placed& p : cells) put(rows, p.x, p.y, p.token);
    return rows;
}

// Keeps the order in which the host recorded the events. The text must match exactly, and an event
// that never happened gives an empty list.
std::vector<double> timesOf(const RecordingBoardHost& host, const std::string& text) {
    std::vector<double> out;
    for (const auto& e : host.events)
        if (e.text == text) out.push_back(e.t);
    return out;
}

} // namespace

class CascadeTest : public BoardTest {};

TEST_F(CascadeTest, APieceFallsThroughAHoleOneStepPerCellPassed) {
    // The run in row 7 is destroyed. The cell above its middle is a hole, so column 4 has to be
    // refilled from row 5.
    Board& b = make(1, rowsWith({{3, 7, "1"}, {4, 7, "1"}, {5, 7, "1"}, {4, 6, "0"}}));
    // Read before the destruction, because the fall moves these pieces to other cells.
    int falling = b.orbAt(4, 5).color, above = b.orbAt(4, 4).color;
    ASSERT_TRUE(b.destroyAllMatchedCandies());
    // Recording begins right before the fall, so the landing times below can be read as the length
    // of the fall.
    host.startRecording();
    b.dropAndCreateNewCandies();
    EXPECT_EQ(b.orbAt(4, 7).color, falling);
    EXPECT_EQ(b.orbAt(4, 5).color, above);
    EXPECT_EQ(b.orbAt(4, 6).type, OrbType::Hole);
    // Counted in cells, not seconds: the piece from (4, 5) passes row 6 and stops in row 7, while
    // the other falls are one cell.
    EXPECT_EQ(b.dropDuration, 2);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_FALSE(b.orbAt(x, y).markedToDelete) << x << "," << y;
    // Landings after one step (the neighbouring columns) and two (through
    // the hole); the next pass when the longest fall has landed.
    clock().fastForwardFor(0.3);
    // One cell takes about 0.18 s, so a fall of two ends near 0.36 s. At 0.3 s the next pass must
    // not have begun; at 0.4 s it has raised the multiplier.
    EXPECT_FLOAT_EQ(b.comboMultiplier, 1.0f);
    clock().fastForwardFor(0.1);
    EXPECT_FLOAT_EQ(b.comboMultiplier, 2.0f);
    auto lands = timesOf(host, "OrbLand.mp3");
    // Whole columns land, yet there is one sound for each landing time, not one for each piece.
    ASSERT_EQ(lands.size(), 2u);
    EXPECT_NEAR(lands[0], 0.18, 0.03);
    EXPECT_NEAR(lands[1], 0.36, 0.03);
}

TEST_F(CascadeTest, BlockersStopFallsAndTheCellBelowIsFilledFromTheUpperLeft) {
    // Column 4 loses row 6, so its rows 4 and 5 move down by one. The frozen piece in row 3 stays
    // put, which leaves (4, 4) open with nothing able to fall straight into it.
    Board& b = make(1, rowsWith({{3, 6, "1"}, {4, 6, "1"}, {5, 6, "1"}, {4, 3, "I2"}}));
    // Column 3 falls by one before the slide: its piece from row 2 slides.
    int upperLeft = b.orbAt(3, 2).color, upperRight = b.orbAt(5, 2).color;
    ASSERT_TRUE(b.destroyAllMatchedCandies());
    b.dropAndCreateNewCandies();
    EXPECT_TRUE(b.orbAt(4, 3).frozen);
    EXPECT_EQ(b.orbAt(4, 3).color, 2);
    // By now (3, 3) holds the piece from (3, 2), and that one slides in diagonally.
    EXPECT_EQ(b.orbAt(4, 4).color, upperLeft);
    // The right neighbour column only fell by one and kept its piece: the left side is taken first
    // when both could give one.
    EXPECT_EQ(b.orbAt(5, 3).color, upperRight);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_FALSE(b.orbAt(x, y).markedToDelete) << x << "," << y;
}

TEST_F(CascadeTest, NothingIsCreatedBelowABlockerWithNoWayInFromTheSide) {
    // Walls across a whole row: the cells below them stay empty.
    auto rows = rowsWith({{3, 7, "1"}, {4, 7, "1"}, {5, 7, "1"}});
    // The whole row is replaced, since a single gap would let pieces slide in diagonally from a
    // neighbouring column.
    rows[5] = "X2 X2 X2 X2 X2 X2 X2 X2 X2";
    Board& b = make(1, rows);
    ASSERT_TRUE(b.destroyAllMatchedCandies());
    b.dropAndCreateNewCandies();
    // Row 6 fell into row 7; row 6 has nothing above it to take.
    for (int x = 3; x <= 5; ++x) {
        EXPECT_FALSE(b.orbAt(x, 7).markedToDelete);
        // The delete mark doubles as the sign of an empty cell, so here it must survive the
        // refill.
        EXPECT_TRUE(b.orbAt(x, 6).markedToDelete);
    }
}

TEST_F(CascadeTest, EachPassRaisesTheMultiplierOfPlainPiecesAndTheComboSound) {
    struct Case {
        float multiplier; // during the pass
        int eachPiece;
        const char* sound;
    };
    // A plain piece is worth 5 times the multiplier: 2 gives 10 and 12 gives 60. The sound follows
    // the multiplier up to 8 and stays at Combo8 beyond it.
    const Case cases[] = {
        {2, 10, "Combo2.mp3"}, {5, 25, "Combo5.mp3"}, {7, 35, "Combo7.mp3"},
        {8, 40, "Combo8.mp3"}, {12, 60, "Combo8.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        // Two runs in the pass: the combo sound still plays once.
        Board& b = make(1, rowsWith({{2, 4, "1"}, {3, 4, "1"}, {4, 4, "1"}, {6, 1, "2"}, {6, 2, "2"}, {6, 3, "2"}}));
        // The loop raises the multiplier by one before it scores, so the board starts one below
        // the value wanted.
        b.comboMultiplier = c.multiplier - 1;
        // Without this the refill could form random new runs, and the score and sounds would no
        // longer be predictable.
        b.stopBeforeRefill = true;
        b.matchLoop();
        EXPECT_EQ(host.score(), 6 * c.eachPiece);
        EXPECT_EQ(host.sounds(), std::vector<std::string>{c.sound});
        // The pieces of both runs add up here; showComboMessages later picks its praise from this
        // count.
        EXPECT_EQ(b.orbsCount, 6);
    }
}

TEST_F(CascadeTest, LargeMovesArePraised) {
    struct Case {
        int pieces;
        bool bonusShown;
        const char* message;
    };
    // Both ends of each range are tried: praise starts at 13 and changes at 19, 25 and 31. With
    // the bonus already shown, even 40 pieces bring no message.
    const Case cases[] = {
        {12, false, nullptr},    {13, false, "Magical!"}, {18, false, "Magical!"}, {19, false, "Superb!"},
        {24, false, "Superb!"},  {25, false, "Splendid!"}, {30, false, "Splendid!"}, {31, false, "Glorious!"},
        {80, false, "Glorious!"}, {40, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        Board& b = make(1, kit::movableRows());
        host.values.bonusShown = c.bonusShown;
        b.orbsCount = c.pieces;
        b.showComboMessages();
        // The count is cleared even when nothing is shown, otherwise one move's pieces would add
        // to the next move's praise.
        EXPECT_EQ(b.orbsCount, 0);
        if (!c.message) {
            EXPECT_TRUE(host.messages().empty());
        } else {
            EXPECT_EQ(host.messages(), std::vector<std::string>{c.message});
            EXPECT_EQ(host.events.back().size, 50);
        }
    }
}

TEST_F(CascadeTest, HourglassOddsDropWithEveryHourglass) {
    // Time level, 4 colours, no bombs: each new piece draws its colour,
    // then r mod (counter + 10) == 1 gives it an hourglass and counter += 2.
    Board& b = make(12, kit::movableRows(2));
    // Every cell is emptied, so that createNewOrbs has to fill all 81 and the draws can be
    // followed from the first one.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            b.orbAt(x, y).markedToDelete = true;
            b.orbAt(x, y).color = OrbColor::None;
        }
    // The same seed is set twice: once for the board, once to replay its draws here and compare.
    engine::Random::seed(77);
    b.createNewOrbs();
    engine::Random::seed(77);
    int counter = 0, hourglasses = 0;
    // The replay must visit the cells in the board's own order, bottom row first and left to
    // right, with two draws per cell. One draw more or less would shift all the results after it.
    for (int y = 8; y >= 0; --y)
        for (int x = 0; x < 9; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            int colour = static_cast<int>(engine::Random::next() % 4) + 1;
            // The chance is 1 in 10 at first, 1 in 12 after one hourglass and 1 in 14 after two.
            bool glass = engine::Random::next() % static_cast<uint32_t>(counter + 10) == 1;
            if (glass) counter += 2, ++hourglasses;
            EXPECT_EQ(b.orbAt(x, y).color, colour);
            EXPECT_EQ(b.orbAt(x, y).isTimeBooster, glass);
        }
    // Guards against a seed that yields no hourglass, with which the falling odds would go
    // untested.
    EXPECT_GT(hourglasses, 0);
    EXPECT_EQ(b.timeBoosterCounter, counter);
}

TEST_F(CascadeTest, AnHourglassAddsFiveSecondsWhileTheClockRuns) {
    struct Case {
        bool levelOver, timeOver;
        float after;
    };
    // 30 seconds become 35 only while neither the level nor the time is over.
    for (const Case& c : {Case{false, false, 35}, Case{true, false, 30}, Case{false, true, 30}}) {
        Board& b = make(12, rowsWith({{2, 4, "h1"}, {3, 4, "1"}, {4, 4, "1"}}, 2), "\"secondsLeft\": 30");
        host.values.levelOver = c.levelOver;
        host.values.timeOver = c.timeOver;
        b.destroyAllMatchedCandies();
        EXPECT_FLOAT_EQ(host.secondsLeft(), c.after);
        // The hourglass is used up in all three cases, also when it adds no time.
        EXPECT_FALSE(b.orbAt(2, 4).isTimeBooster);
    }
}

TEST_F(CascadeTest, PotionsEnterAfterTheSpacing) {
    // Level 14: potions 1, 1, 0 and a spacing of 15.
    struct Case {
        int destroyed, created;
        const char* toCreate;
        bool potion;
        int destroyedAfter;
    };
    // A potion needs 15 pieces destroyed, more than 15 created and a kind still to create; each
    // failing case misses just one of these. The spacing is subtracted rather than the count
    // cleared, so 31 leaves 16.
    const Case cases[] = {
        {15, 16, "[1, 1, 0]", true, 0},  {31, 16, "[1, 1, 0]", true, 16}, {14, 16, "[1, 1, 0]", false, 14},
        {15, 15, "[1, 1, 0]", false, 15}, {15, 16, "[0, 0, 0]", false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.destroyed) + "/" + std::to_string(c.created) + " " + c.toCreate);
        Board& b = make(14, kit::movableRows(),
                        "\"destroyedSincePotion\": " + std::to_string(c.destroyed) + ", \"createdSincePotion\": " +
                            std::to_string(c.created) + ", \"potionsToCreate\": " + c.toCreate);
        // A single empty cell in the top row means exactly one new piece, which is either the
        // potion or not.
        b.orbAt(4, 0).markedToDelete = true;
        b.createNewOrbs();
        const Orb& o = b.orbAt(4, 0);
        EXPECT_EQ(o.type == OrbType::Potion, c.potion);
        EXPECT_EQ(b.destroyedSincePotion, c.destroyedAfter);
        if (c.potion) {
            EXPECT_EQ(o.color, OrbColor::None);
            EXPECT_TRUE(o.potionKind == 0 || o.potionKind == 1);
            // The kind is drawn among those in stock, so either may come; its stock goes from 1 to
            // 0.
            EXPECT_EQ(b.potionsToCreate[static_cast<size_t>(o.potionKind)], 0);
            EXPECT_EQ(b.createdSincePotion, 0);
        } else {
            // Any other new piece counts towards the next potion, while a potion starts this count
            // again at 0.
            EXPECT_EQ(b.createdSincePotion, c.created + 1);
        }
    }
}

TEST_F(CascadeTest, PotionsAtTheBottomAreCollected) {
    // The bottom of column 6 is a hole: its lowest real cell counts.
    Board& b = make(14, rowsWith({{4, 8, "P0"}, {6, 7, "P1"}, {6, 8, "0"}, {2, 7, "P0"}}));
    // Stops the cascade after the collection, so the emptied cells can still be seen and no refill
    // adds to the score.
    b.stopBeforeRefill = true;
    b.matchLoop();
    EXPECT_EQ(b.potionsLeft[0], 0);
    EXPECT_EQ(b.potionsLeft[1], 0);
    EXPECT_EQ(b.orbAt(2, 7).type, OrbType::Potion) << "not at the bottom yet";
    EXPECT_TRUE(b.orbAt(4, 8).markedToDelete);
    EXPECT_TRUE(b.orbAt(6, 7).markedToDelete);
    // Each collected potion is worth 1000 points.
    EXPECT_EQ(host.score(), 2000);
    EXPECT_EQ(countOf("PotionDrop.mp3"), 2);
    clock().fastForwardFor(0.2);
    EXPECT_TRUE(b.stoppedBeforeRefill) << "a collected potion counts as a pass that destroyed something";
}

TEST_F(CascadeTest, OrdersCountTheirPieces) {
    // Level 106: 20 of colour 2, 30 of colour 4, 20 of colour 1.
    Board& b = make(106, rowsWith({{2, 4, "2"}, {3, 4, "2"}, {4, 4, "2"}}, 4));
    // Checks the level table first, so that a changed level shows up here and not as a wrong count
    // below.
    ASSERT_EQ(b.orderQuantity, (std::array<int, 3>{20, 30, 20}));
    b.destroyAllMatchedCandies();
    // Three pieces of colour 2 lower the first order from 20 to 17; the orders for other colours
    // stay.
    EXPECT_EQ(b.orderQuantity, (std::array<int, 3>{17, 30, 20}));
}

TEST_F(CascadeTest, OrdersOfAKindCountThatKind) {
    // Level 114: 25 of colour 3, one magic book, 60 of colour 4.
    Board& b = make(114, rowsWith({{4, 4, "B"}}));
    b.orbAt(4, 4).inCombo = true; // a book is destroyed only in a combination
    EXPECT_TRUE(b.markToDelete(4, 4));
    EXPECT_EQ(b.orderQuantity, (std::array<int, 3>{25, 0, 60}));
    EXPECT_EQ(host.score(), 500);
}

TEST_F(CascadeTest, OnePieceCanCountForTwoOrders) {
    std::string path = testing::TempDir() + "/orders-levels-" + std::to_string(getpid()) + ".txt";
    {
        // The inner block closes the stream, so the file is completely written before loadTable
        // reads it.
        std::ofstream out(path);
        // The first two orders ask for the same kind and colour with different quantities, 5 and
        // 7; the third slot is unused at -1.
        out << "level 50\nlimit: 20 moves\ntarget: 100\nmission: 6\ncolours: 6\nenemy-life: 1 1 1\n"
               "potions: -9 -9 -9\npotion-spacing: 15\nbombs: -1 0 0\norder-quantity: 5 7 -1\n"
               "order-kind: 1 1 -1\norder-colour: 2 2 -1\nlayout:\n";
        for (int y = 0; y < 9; ++y) out << "1 1 1 1 1 1 1 1 1\n";
        out << "end\n";
    }
    ASSERT_TRUE(LevelDesign::loadTable(path));
    Board& b = make(50, rowsWith({{2, 4, "2"}, {3, 4, "2"}, {4, 4, "2"}}));
    b.destroyAllMatchedCandies();
    // The three pieces are taken off both orders, 5 to 2 and 7 to 4, and the unused slot is not
    // counted down.
    EXPECT_EQ(b.orderQuantity, (std::array<int, 3>{2, 4, -1}));
}

TEST_F(CascadeTest, TimeBombsCountDownOncePerMove) {
    Board& b = make(1, rowsWith({{1, 1, "b1:5"}, {3, 3, "u2:5"}, {5, 5, "b1:3"}}));
    // Sets the stage of the move by hand, so the countdown can be called without playing a move.
    b.reached = MoveStep::FirstPass;
    b.decreaseBombsCountdown();
    b.decreaseBombsCountdown(); // the same move: nothing more
    EXPECT_EQ(b.orbAt(1, 1).bombCountdown, 4);
    EXPECT_EQ(b.orbAt(3, 3).bombCountdown, 5) << "dropped in this move: armed, not counted";
    EXPECT_TRUE(b.orbAt(3, 3).bombArmed);
    EXPECT_EQ(b.orbAt(5, 5).bombCountdown, 2);
    // One warning for the whole call, with 4, 5 and 2 now left on the three bombs.
    EXPECT_EQ(countOf("TimeBombWarning.mp3"), 1);
    EXPECT_FALSE(host.levelOver());
}

TEST_F(CascadeTest, ABombAtZeroLosesTheLevel) {
    // A countdown of 1 reaches 0 with this very move.
    Board& b = make(1, rowsWith({{1, 1, "b1:1"}}));
    b.reached = MoveStep::FirstPass;
    b.decreaseBombsCountdown();
    EXPECT_TRUE(host.levelOver());
    EXPECT_TRUE(host.levelLost());
    EXPECT_TRUE(b.locked);
    EXPECT_EQ(countOf("TimeBombExplosion.mp3"), 1);
}

TEST_F(CascadeTest, AWholeMoveEndsUnlockedWithTheMoveSpent) {
    // Moving (2, 5) up closes the gap in row 4 and makes a run of four.
    Board& b = make(1, rowsWith({{0, 4, "1"}, {1, 4, "1"}, {3, 4, "1"}, {2, 5, "1"}}), "\"movesLeft\": 5");
    ASSERT_TRUE(swap(2, 5, kUp));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(b.locked);
    EXPECT_FALSE(host.levelOver());
    EXPECT_EQ(host.movesLeft(), 4);
    // Only a lower bound, since the random new pieces may form further runs.
    EXPECT_GE(host.score(), 40);
    EXPECT_EQ(host.score(), host.pointsAwarded());
    EXPECT_EQ(kit::cellsInRuns(b), 0);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_FALSE(b.orbAt(x, y).markedToDelete);
    EXPECT_TRUE(b.newOrbCopies.empty());
    EXPECT_EQ(timeOf("Swipe.mp3"), 0);
    // The first pass comes about 0.25 s after the swipe. A fall of one cell adds about 0.18 s, so
    // nothing can land before 0.4 s.
    EXPECT_NEAR(timeOf("Combo1.mp3"), 0.25, 0.02);
    EXPECT_GT(timeOf("OrbLand.mp3"), 0.4);
}

TEST_F(CascadeTest, TheLastMoveEndsTheLevel) {
    Board& b = make(1, rowsWith({{0, 4, "1"}, {1, 4, "1"}, {3, 4, "1"}, {2, 5, "1"}}), "\"movesLeft\": 1");
    ASSERT_TRUE(swap(2, 5, kUp));
    ASSERT_TRUE(settle());
    EXPECT_EQ(host.movesLeft(), 0);
    EXPECT_TRUE(host.levelOver());
    // Unlike after an ordinary move, the board stays locked, so no further swap is accepted.
    EXPECT_TRUE(b.locked);
    EXPECT_EQ(host.bonusSteps, 1);
}

TEST_F(CascadeTest, TimeLevelsRunTheEndCheckOnlyOnceTheTimeIsOver) {
    for (bool timeOver : {false, true}) {
        SCOPED_TRACE(timeOver);
        // The seconds left are 20 in both rounds, so only the host's time-over flag can make the
        // difference.
        Board& b = make(12, kit::movableRows(2), "\"secondsLeft\": 20");
        host.values.timeOver = timeOver;
        // Puts the board in the state in which a move reaches its end: locked, with the passes
        // behind it.
        b.locked = true;
        b.reached = MoveStep::EndOfMove;
        b.endMove();
        EXPECT_EQ(b.locked, timeOver);
        EXPECT_EQ(host.levelOver(), timeOver);
    }
}

TEST_F(CascadeTest, HelpersActOnTheCurrentBoard) {
    Board& b = make(1, kit::movableRows());
    EXPECT_EQ(BoardHelper::currentBoard(), &b);
    EXPECT_EQ(BoardHelper::getBoardIndex(3, 5), &b.orbAt(3, 5));
    // Column 9 and row -1 lie just outside the board; they are refused instead of being used as an
    // index.
    EXPECT_FALSE(BoardHelper::markToDelete(9, 0));
    EXPECT_FALSE(BoardHelper::markToDelete(0, -1));
    BoardHelper::delayedDelete(2, 2, 0.5);
    clock().fastForwardFor(0.4);
    EXPECT_FALSE(b.orbAt(2, 2).markedToDelete);
    clock().fastForwardFor(0.2);
    EXPECT_TRUE(b.orbAt(2, 2).markedToDelete);
    EXPECT_EQ(host.score(), 5);
    // Destroying the board must also clear the helpers' pointer to it, or later calls would reach
    // a dead object.
    board.reset();
    EXPECT_EQ(BoardHelper::currentBoard(), nullptr);
    EXPECT_FALSE(BoardHelper::markToDelete(1, 1)) << "no board, nothing to destroy";
}
