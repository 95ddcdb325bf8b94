// Obstacles over whole moves: a wall loses one layer per pass, a potion
// is collected from the lowest real cell of its column, and time bombs
// count down once per move (a new one from the next move on), warn, and
// end the level at 0 after their explosion.

#include "EffectsTestKit.h"

using fx::EffectsTest;
using fx::Event;
using kit::put;
using kit::quietRows;

class ObstaclesTest : public EffectsTest {
protected:
    // A move that makes a run in the bottom row (3 3 _ 3 with (3, 8) moved
    // left) and nothing near the top of the board.
    void playMove() {
        ASSERT_TRUE(swap(3, 8, kLeft));
        ASSERT_TRUE(settle());
    }
};

TEST_F(ObstaclesTest, AWallLosesOneLayerPerPass) {
    struct Case {
        const char* wall;
        int expectType;
        bool removed;
    };
    // Runs of 1s on both sides of the wall at (4, 4), in the same pass.
    for (Case c : {Case{"X3", OrbType::Wall2, false}, Case{"X1", OrbType::Normal, true}}) {
        SCOPED_TRACE(c.wall);
        auto rows = quietRows();
        put(rows, 4, 4, c.wall);
        for (int x : {1, 2, 3, 5, 6, 7}) put(rows, x, 4, "1");
        Board& b = make(1, rows);
        b.matchLoop();
        const Orb& w = b.orbAt(4, 4);
        EXPECT_EQ(w.type, c.expectType);
        EXPECT_EQ(w.markedToDelete, c.removed);
        if (c.removed) {
            EXPECT_EQ(w.color, OrbColor::None);
        }
        EXPECT_EQ(scoredAt(4, 4), -1); // walls score nothing
    }
}

TEST_F(ObstaclesTest, APotionIsCollectedFromTheLowestRealCellOfItsColumn) {
    auto rows = quietRows();
    put(rows, 2, 8, "0");
    put(rows, 2, 7, "P1"); // bottom of its column: below it only a hole
    put(rows, 5, 6, "P0"); // two real cells above the bottom
    put(rows, 5, 8, "0");
    Board& b = make(14, rows, "\"potionsLeft\": [3, 3, 0]");
    b.matchLoop();
    EXPECT_TRUE(b.orbAt(2, 7).markedToDelete);
    EXPECT_EQ(b.orbAt(2, 7).type, OrbType::Normal);
    EXPECT_EQ(scoredAt(2, 7, 1000), 0);
    EXPECT_EQ(count(Event::Sound, "PotionDrop.mp3"), 1);
    EXPECT_EQ(b.potionsLeft[1], 2);
    EXPECT_EQ(b.potionsLeft[0], 3);
    EXPECT_EQ(b.orbAt(5, 6).type, OrbType::Potion);
}

TEST_F(ObstaclesTest, ABombArmedDuringAMoveCountsFromTheNextOne) {
    auto rows = kit::movableRows();
    put(rows, 6, 0, "b1:5");
    put(rows, 8, 0, "b2:5");
    Board& b = make(1, rows, "\"movesLeft\": 9");
    b.orbAt(8, 0).bombArmed = false; // dropped in during the last move
    playMove();
    EXPECT_EQ(b.orbAt(6, 0).bombCountdown, 4);
    EXPECT_EQ(b.orbAt(8, 0).bombCountdown, 5);
    EXPECT_TRUE(b.orbAt(8, 0).bombArmed);
    EXPECT_EQ(count(Event::Sound, "TimeBombWarning.mp3"), 0);
}

TEST_F(ObstaclesTest, BombsWarnFromThreeAndEndTheLevelAtZero) {
    struct Case {
        int countdown;
        bool warns, explodes;
    };
    for (Case c : {Case{5, false, false}, Case{4, true, false}, Case{1, true, true}}) {
        SCOPED_TRACE(c.countdown);
        auto rows = kit::movableRows();
        put(rows, 6, 0, "b1:" + std::to_string(c.countdown));
        Board& b = make(1, rows, "\"movesLeft\": 9");
        playMove();
        EXPECT_EQ(count(Event::Sound, "TimeBombWarning.mp3") > 0, c.warns);
        EXPECT_EQ(host.levelLost(), c.explodes);
        if (!c.explodes) continue;
        const Event* boom = find(Event::BombExplosion);
        ASSERT_NE(boom, nullptr);
        EXPECT_EQ(std::make_pair(boom->x, boom->y), std::make_pair(6, 0));
        EXPECT_TRUE(host.levelOver());
        EXPECT_TRUE(b.locked);
        EXPECT_NEAR(timeOf(Event::Sound, "TimeBombExplosion.mp3"), boom->t, 1e-6);
        runAll();
        EXPECT_NEAR(timeOf(Event::Sound, "LevelFailed.mp3"), boom->t + 3.0, 1e-6);
        EXPECT_EQ(host.bombLevelsLost, 1);
        EXPECT_EQ(host.bonusSteps, 0); // no end-of-level bonus on a bomb
    }
}

TEST_F(ObstaclesTest, ABombReachingZeroInTheEndPhaseChangesNothing) {
    auto rows = kit::movableRows();
    put(rows, 6, 0, "b1:1");
    Board& b = make(1, rows, "\"movesLeft\": 9");
    playMove();
    ASSERT_TRUE(host.levelLost());
    // A second bomb would find the end phase begun: no second explosion.
    SpecialCombos::timeBombExplosion(b, 6, 0);
    runAll();
    EXPECT_EQ(count(Event::BombExplosion), 1);
    EXPECT_EQ(host.bombLevelsLost, 1);
}
