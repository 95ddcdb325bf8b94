// Swaps: refusals, the undo of a swap without a run, a played swap, the
// classification of special pieces swapped together and the free move.

#include "BoardTestKit.h"

using kit::BoardTest;
using kit::put;
using kit::quietRows;

namespace {

// Three 1s in row 4 once (3, 4) moves left.
std::vector<std::string> runAfterLeftSwap() {
    // The 1s at x = 0, 1 and 3 leave a gap at x = 2, so the board has no run until the swap closes
    // it.
    auto rows = kit::movableRows();
    put(rows, 0, 4, "1");
    put(rows, 1, 4, "1");
    put(rows, 3, 4, "1");
    return rows;
}

// Remembers the combinations the swap hands over.
struct RecordingEffects : BoardEffects {
    // In the order in which they were handed over.
    std::vector<Combination> played;
    // Notes the kind and then lets the base class play it, so the move goes on as it would without
    // the recording.
    void playCombination(Board& board, Combination kind) override {
        played.push_back(kind);
        BoardEffects::playCombination(board, kind);
    }
};

} // namespace

class SwapTest : public BoardTest {};

TEST_F(SwapTest, RefusedSwapsChangeNothing) {
    // lockFirst stands for a move that is still playing when the swap is asked for.
    struct Case {
        const char* what;
        int x, y;
        engine::Vec2 d;
        const char* token; // put at the target (x + dx, y + dy), or null
        bool lockFirst;
    };
    // Two cases point off the board and the diagonal one is no step to a neighbour; the others
    // fail because of what lies on the target or because of the lock.
    const Case cases[] = {
        {"off the top", 4, 0, kUp, nullptr, false},
        {"off the right", 8, 3, kRight, nullptr, false},
        {"onto a hole", 2, 2, kRight, "0", false},
        {"a frozen target", 2, 2, kRight, "I1", false},
        {"a cocoon", 2, 2, kRight, "K", false},
        {"a wall", 2, 2, kRight, "X2", false},
        {"an enemy", 2, 2, kRight, "f3", false},
        {"while a move plays", 2, 2, kRight, nullptr, true},
        {"not a neighbour", 2, 2, {1, 1}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = quietRows();
        if (c.token) put(rows, c.x + static_cast<int>(c.d.x), c.y + static_cast<int>(c.d.y), c.token);
        Board& b = make(1, rows, "\"movesLeft\": 7");
        // Set after make, so the board itself is built unlocked.
        b.locked = c.lockFirst;
        int before = b.orbAt(c.x, c.y).color;
        EXPECT_FALSE(swap(c.x, c.y, c.d));
        EXPECT_EQ(b.orbAt(c.x, c.y).color, before);
        // A refused swap must neither take the lock nor release one that belongs to a move still
        // playing.
        EXPECT_EQ(b.locked, c.lockFirst);
        // No sound either: the player gets no sign of a swap that did not happen.
        EXPECT_TRUE(host.sounds().empty());
        EXPECT_EQ(host.movesLeft(), 7);
    }
}

TEST_F(SwapTest, EnemiesMoveOnlyDuringTheFreeMove) {
    auto rows = quietRows();
    put(rows, 3, 3, "f2");
    make(1, rows);
    // A frog can be neither the piece that is moved nor, as the test above shows, the target. The
    // free move lifts this for the same swap.
    EXPECT_FALSE(swap(3, 3, kRight));
    host.freeMove = true;
    EXPECT_TRUE(swap(3, 3, kRight));
    EXPECT_EQ(board->orbAt(4, 3).type, OrbType::Frog);
}

TEST_F(SwapTest, SwapWithoutARunIsUndoneAndCostsNothing) {
    Board& b = make(1, kit::movableRows(), "\"movesLeft\": 7");
    // Both colours are noted before the swap, to follow the exchange and its undoing.
    int a = b.orbAt(2, 2).color, c = b.orbAt(3, 2).color;
    ASSERT_TRUE(swap(2, 2, kRight));
    // The lock is taken as soon as the swap is accepted, so no second swap can start while this
    // one plays.
    EXPECT_TRUE(b.locked);
    EXPECT_EQ(b.orbAt(2, 2).color, c); // exchanged at once
    ASSERT_TRUE(settle());
    EXPECT_FALSE(b.locked);
    EXPECT_TRUE(b.lastSwapUndone);
    EXPECT_EQ(b.orbAt(2, 2).color, a);
    EXPECT_EQ(b.orbAt(3, 2).color, c);
    // A swap is paid for only when it makes a run, so an undone one needs no refund.
    EXPECT_EQ(host.movesLeft(), 7);
    EXPECT_EQ(host.score(), 0);
    // -1 stands for no recorded swap; a later pass must not place its special by an old one.
    EXPECT_EQ(b.swapX, -1);
    // Swap, 0.25 s to the first pass, 0.25 s to the unlock.
    EXPECT_NEAR(clock().now() - host.origin, 0.5, 0.02);
    // One swipe for the swap itself; exchanging the pieces back makes no sound.
    EXPECT_EQ(host.sounds(), std::vector<std::string>{"Swipe.mp3"});
}

TEST_F(SwapTest, PlayedSwapSpendsAMoveAndClearsTheRecordedSwap) {
    Board& b = make(1, runAfterLeftSwap(), "\"movesLeft\": 7");
    // Holds the board after the first pass, while the marks and the score are still those of this
    // one run.
    b.stopBeforeRefill = true;
    ASSERT_TRUE(swap(3, 4, kLeft));
    // The source column stays on record until the pass has used it.
    EXPECT_EQ(b.swapX, 3);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(b.stoppedBeforeRefill);
    EXPECT_FALSE(b.lastSwapUndone);
    EXPECT_EQ(host.movesLeft(), 6);
    EXPECT_EQ(b.swapX, -1);
    // The enemies and the bombs have not had their turn yet at the point where the board was
    // stopped.
    EXPECT_FALSE(b.enemiesPlayed());
    EXPECT_FALSE(b.bombsDecreased());
    // The piece from (3, 4) closed the gap at x = 2, so the run is x = 0 to 2.
    for (int x = 0; x < 3; ++x) {
        EXPECT_TRUE(b.orbAt(x, 4).markedToDelete) << x;
        EXPECT_EQ(b.orbAt(x, 4).color, OrbColor::None) << x;
    }
    EXPECT_EQ(host.score(), 15);
    // The sound belongs to the first pass, 0.25 s after the swap.
    EXPECT_NEAR(timeOf("Combo1.mp3"), 0.25, 0.02);
}

TEST_F(SwapTest, TimeLevelsSpendNoMove) {
    auto rows = quietRows(2);
    put(rows, 0, 4, "1");
    put(rows, 1, 4, "1");
    put(rows, 3, 4, "1");
    Board& b = make(12, rows);
    b.stopBeforeRefill = true;
    ASSERT_TRUE(swap(3, 4, kLeft));
    ASSERT_TRUE(settle());
    // Still -1: the marker for no limit must not be counted down to -2.
    EXPECT_EQ(host.movesLeft(), -1);
}

TEST_F(SwapTest, SpecialPiecesSwappedTogetherStartTheirCombination) {
    struct Case {
        const char* source;
        const char* target;
        bool combo;
        Combination kind;
        // Which of the two pieces leads the combination, and so gives it its cell and its colour.
        bool firstIsSource;
        int webs; // webs on the board
    };
    // For two fires the target leads. A book leads over a fire, a crystal ball or a plain piece
    // only as the target, so B onto F2 starts from F2. A book onto a bat needs a web on the board,
    // while a bat onto a book is played as a plain book even without one. Where combo is false,
    // kind and firstIsSource are not read.
    const Case cases[] = {
        {"F1", "F2", true, Combination::MagicFireAndMagicFire, false, 0},
        {"F1", "C2", true, Combination::MagicFireAndCrystalBall, false, 0},
        {"C1", "F2", true, Combination::MagicFireAndCrystalBall, false, 0},
        {"C1", "C2", true, Combination::CrystalBallAndCrystalBall, false, 0},
        {"B", "F2", true, Combination::MagicFireAndMagicBook, false, 0},
        {"B", "C2", true, Combination::CrystalBallAndMagicBook, false, 0},
        {"B", "B", true, Combination::MagicBookAndMagicBook, true, 0},
        {"B", "2", true, Combination::MagicBook, false, 0},
        {"B", "T", true, Combination::BatAndMagicBook, true, 1},
        {"B", "T", false, Combination::MagicBook, false, 0},
        {"F2", "B", true, Combination::MagicFireAndMagicBook, true, 0},
        {"C2", "B", true, Combination::CrystalBallAndMagicBook, true, 0},
        {"2", "B", true, Combination::MagicBook, true, 0},
        {"T", "B", true, Combination::MagicBook, true, 0},
        {"B", "P1", false, Combination::MagicBook, false, 0},
        {"P1", "B", false, Combination::MagicBook, false, 0},
        {"F1", "2", false, Combination::MagicBook, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
        // Lives for one round only, so each case starts with an empty list.
        RecordingEffects effects;
        BoardEffects::install(&effects);
        auto rows = quietRows();
        put(rows, 3, 3, c.source);
        put(rows, 4, 3, c.target);
        // Far from the swap, because only its being on the board counts.
        if (c.webs) put(rows, 7, 7, "W5");
        Board& b = make(1, rows, "\"movesLeft\": 5");
        // Read before the swap, which exchanges the two pieces.
        int sourceColour = b.orbAt(3, 3).color, targetColour = b.orbAt(4, 3).color;
        ASSERT_TRUE(swap(3, 3, kRight));
        if (c.combo) {
            EXPECT_EQ(host.movesLeft(), 4) << "a combination spends its move at once";
            EXPECT_TRUE(b.orbAt(3, 3).inCombo);
            EXPECT_TRUE(b.orbAt(4, 3).inCombo);
            engine::Vec2 first = c.firstIsSource ? engine::Vec2(3, 3) : engine::Vec2(4, 3);
            EXPECT_EQ(b.comboFirst, first);
            EXPECT_EQ(b.comboColor, c.firstIsSource ? sourceColour : targetColour);
            // A combination makes no run for the record to serve, so it is cleared at once,
            // whereas a swap with a run keeps it until the pass.
            EXPECT_EQ(b.swapX, -1);
        }
        // Just past the 0.25 s at which a swap's first pass comes, so a combination would have
        // started by now.
        clock().fastForwardFor(0.3);
        if (c.combo) {
            // Must hold before the first entry is read below.
            ASSERT_EQ(effects.played.size(), 1u);
            EXPECT_EQ(effects.played[0], c.kind);
        } else {
            EXPECT_TRUE(effects.played.empty());
        }
        // The board goes first, then the hook to the effects, and the effects themselves last, at
        // the end of the round, so nothing is left pointing at them.
        board.reset();
        BoardEffects::install(nullptr);
    }
}

TEST_F(SwapTest, FreeMoveIsNeverUndoneAndCostsNoMove) {
    Board& b = make(1, kit::movableRows(), "\"movesLeft\": 7");
    // This swap makes no run and would be undone in normal play, as the test with the same board
    // above shows.
    host.freeMove = true;
    int a = b.orbAt(2, 2).color;
    ASSERT_TRUE(swap(2, 2, kRight));
    ASSERT_TRUE(settle());
    // The host is told exactly once that the free move is over.
    EXPECT_EQ(host.freeMovesEnded, 1);
    EXPECT_EQ(host.movesLeft(), 7);
    EXPECT_EQ(b.orbAt(3, 2).color, a) << "not exchanged back";
}
