// One level session on its values alone, with no scene: the end of a move,
// the clock, the bonus, the win test, the continue offer and the loss.

#include "game/leveldata/LevelSession.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Phase = LevelSession::Phase;
using EndOfMove = LevelSession::EndOfMove;

constexpr int kTarget = 1000;

LevelSession started(int mission, bool timeLevel) {
    LevelSession s;
    LevelSession::Level level;
    level.number = 7;
    level.mission = mission;
    level.target = kTarget;
    level.maxMoves = timeLevel ? -1 : 20;
    level.seconds = timeLevel ? 60 : -1;
    s.start(level);
    return s;
}

// The board's counters with the mission's own ones done or not.
BoardCounters board(int mission, bool done) {
    BoardCounters b;
    const int left = done ? 0 : 3;
    b.websLeft = b.iceLeft = b.enemiesLeft = 5; // what other missions leave is no matter
    b.potionsLeft = {5, 5, 5};
    b.orderQuantity = {5, 5, 5};
    switch (mission) {
    case 2: b.websLeft = left; break;
    case 3: b.potionsLeft = {0, left, 0}; break;
    case 4: b.enemiesLeft = left; break;
    case 5: b.iceLeft = left; break;
    case 6: b.orderQuantity = {0, left, -1}; break; // an empty slot counts as done
    default: break;
    }
    return b;
}

const char* name(EndOfMove e) {
    switch (e) {
    case EndOfMove::Continue: return "continue";
    case EndOfMove::LevelEnds: return "level ends";
    case EndOfMove::Ignored: return "ignored";
    }
    return "?";
}

} // namespace

// Every mission on both limiters: whether the limiter is spent, whether the
// mission's counters are done, whether the target is met, and a session
// already lost, against what the end of a move decides.
TEST(LevelSessionTest, EndOfMoveByLimiterMissionAndEndState) {
    enum Limiter { Left, Spent };
    enum State { Playing, Lost };
    struct Case {
        int mission;
        bool timeLevel;
        Limiter limiter;
        bool countersDone;
        bool targetMet;
        State state;
        EndOfMove expected;
    };
    const EndOfMove C = EndOfMove::Continue, E = EndOfMove::LevelEnds, I = EndOfMove::Ignored;
    const std::vector<Case> cases = {
        // A score level plays every move, or all its time, target or not.
        {1, false, Left, true, true, Playing, C},
        {1, false, Spent, true, false, Playing, E},
        {1, true, Left, true, true, Playing, C},
        {1, true, Spent, true, false, Playing, E},
        // Webs, potions, ice: done and target met ends a moves level at
        // once; a time level always plays out its clock.
        {2, false, Left, true, true, Playing, E},
        {2, false, Left, true, false, Playing, C},
        {2, false, Left, false, true, Playing, C},
        {2, false, Spent, false, false, Playing, E},
        {2, true, Left, true, true, Playing, C},
        {2, true, Spent, true, true, Playing, E},
        {3, false, Left, true, true, Playing, E},
        {3, false, Left, false, true, Playing, C},
        {3, true, Left, true, true, Playing, C},
        {5, false, Left, true, true, Playing, E},
        {5, false, Left, true, false, Playing, C},
        {5, true, Left, true, true, Playing, C},
        // Enemies and orders: done and target met ends the level on either
        // limiter.
        {4, false, Left, true, true, Playing, E},
        {4, false, Left, true, false, Playing, C},
        {4, false, Left, false, true, Playing, C},
        {4, true, Left, true, true, Playing, E},
        {4, false, Spent, false, false, Playing, E},
        {6, false, Left, true, true, Playing, E},
        {6, false, Left, false, true, Playing, C},
        {6, true, Left, true, true, Playing, E},
        {6, true, Spent, false, false, Playing, E},
        // A session that ended on the lose path decides nothing.
        {1, false, Spent, true, true, Lost, I},
        {2, false, Left, true, true, Lost, I},
        {6, true, Spent, true, true, Lost, I},
    };
    for (const Case& c : cases) {
        LevelSession s = started(c.mission, c.timeLevel);
        s.score = c.targetMet ? kTarget : kTarget - 1;
        if (c.limiter == Spent) {
            if (c.timeLevel) s.timeOver = true;
            else s.movesLeft = 0;
        }
        if (c.state == Lost) s.endAsLoss();
        const EndOfMove got = s.endOfMove(board(c.mission, c.countersDone));
        EXPECT_EQ(got, c.expected) << "mission " << c.mission << (c.timeLevel ? " time" : " moves")
                                   << (c.limiter == Spent ? " spent" : " left")
                                   << (c.countersDone ? " done" : " not done")
                                   << (c.targetMet ? " target met" : " below target")
                                   << (c.state == Lost ? " lost" : "") << ": got " << name(got);
    }
}

// On a time level the combinations push the moves counter below -1; only
// the clock ends the level.
TEST(LevelSessionTest, MovesBelowZeroDoNotEndATimeLevel) {
    LevelSession s = started(1, true);
    s.reduceMoves();
    s.reduceMoves();
    EXPECT_EQ(s.movesLeft, -3);
    EXPECT_EQ(s.endOfMove(board(1, true)), EndOfMove::Continue);
}

// A 60-second level shows 59 down to 00 and runs out on the tick after;
// later ticks do nothing, and the end phase stops the display.
TEST(LevelSessionTest, TheClockRunsOutOnTheTickAfterZero) {
    LevelSession s = started(1, true);
    for (int shown = 59; shown >= 0; --shown) {
        ASSERT_EQ(s.tick(), LevelSession::Tick::Shown) << shown;
        EXPECT_EQ(s.secondsLeft, float(shown));
    }
    EXPECT_FALSE(s.timeOver);
    EXPECT_EQ(s.tick(), LevelSession::Tick::TimeOver);
    EXPECT_TRUE(s.timeOver);
    EXPECT_EQ(s.tick(), LevelSession::Tick::Ignored);

    LevelSession over = started(1, true);
    over.beginEndPhase();
    EXPECT_EQ(over.tick(), LevelSession::Tick::TimeOver) << "the end phase shows no more seconds";
    LevelSession lost = started(1, true);
    lost.endAsLoss();
    EXPECT_EQ(lost.tick(), LevelSession::Tick::Ignored);
}

TEST(LevelSessionTest, HourglassSecondsOnlyWhileTheClockRuns) {
    LevelSession s = started(1, true);
    EXPECT_TRUE(s.addHourglassSeconds(5));
    EXPECT_EQ(s.secondsLeft, 65.0f);
    s.timeOver = true;
    EXPECT_FALSE(s.addHourglassSeconds(5));
    LevelSession bonus = started(1, true);
    bonus.beginEndPhase();
    EXPECT_FALSE(bonus.addHourglassSeconds(5));
    EXPECT_EQ(bonus.secondsLeft, 60.0f);
}

// The end phase's bonus: its message once, the leftover limiter turned
// into pieces, then the win test.
TEST(LevelSessionTest, TheBonusThenTheWinTest) {
    LevelSession s = started(2, false);
    s.movesLeft = 8;
    s.score = kTarget;
    ASSERT_EQ(s.endOfMove(board(2, true)), EndOfMove::LevelEnds);
    ASSERT_TRUE(s.beginEndPhase());
    EXPECT_EQ(s.phase(), Phase::Bonus);
    EXPECT_TRUE(s.inBonus());
    EXPECT_TRUE(s.takeBonusMessage());
    EXPECT_FALSE(s.takeBonusMessage()) << "once per end phase";
    EXPECT_EQ(s.leftoverLimiter(), 8);
    s.spendLeftoverLimiter();
    EXPECT_EQ(s.movesLeft, 0);
    EXPECT_EQ(s.leftoverLimiter(), 0);

    EXPECT_EQ(s.decide(board(2, true)), LevelSession::Decision::Won);
    EXPECT_EQ(s.phase(), Phase::Won);
    EXPECT_FALSE(s.inBonus());
    EXPECT_FALSE(s.canContinue());
    EXPECT_EQ(s.decide(board(2, true)), LevelSession::Decision::Ignored) << "decided once";

    LevelSession time = started(1, true);
    time.secondsLeft = 12;
    EXPECT_EQ(time.leftoverLimiter(), 12);
    time.spendLeftoverLimiter();
    EXPECT_EQ(time.secondsLeft, 0.0f);
}

// Not won: the continue offer. "Yes" gives the pack's moves or seconds and
// the bonus message can come again; declining hands the loss over once.
TEST(LevelSessionTest, TheContinueOfferAndTheLoss) {
    LevelSession s = started(4, false);
    s.movesLeft = 0;
    s.score = kTarget;
    ASSERT_TRUE(s.beginEndPhase());
    s.takeBonusMessage();
    EXPECT_EQ(s.decide(board(4, false)), LevelSession::Decision::NotWon);
    EXPECT_EQ(s.phase(), Phase::Deciding);
    ASSERT_TRUE(s.canContinue());
    s.grantMoves(5);
    s.continuePlaying();
    EXPECT_EQ(s.phase(), Phase::Playing);
    EXPECT_EQ(s.movesLeft, 5);
    EXPECT_FALSE(s.levelOver);
    EXPECT_TRUE(s.takeBonusMessage());

    LevelSession time = started(1, true);
    time.timeOver = true;
    time.beginEndPhase();
    time.decide(board(1, true));
    time.grantSeconds(15);
    EXPECT_FALSE(time.timeOver);
    EXPECT_EQ(time.secondsLeft, 15.0f);

    LevelSession lose = started(4, false);
    lose.beginEndPhase();
    lose.decide(board(4, false));
    EXPECT_TRUE(lose.handOverLoss());
    EXPECT_FALSE(lose.handOverLoss()) << "the loss is handed over once";
    EXPECT_FALSE(lose.canContinue());
    EXPECT_EQ(lose.phase(), Phase::Lost);
    lose.endAsLoss();
    EXPECT_TRUE(lose.levelLost);
    EXPECT_FALSE(lose.beginEndPhase()) << "no bonus after the loss";
    EXPECT_EQ(lose.decide(board(4, true)), LevelSession::Decision::Ignored);
}

TEST(LevelSessionTest, StartClearsTheLastSession) {
    LevelSession s = started(1, false);
    s.score = 5000;
    s.movesLeft = 0;
    s.beginEndPhase();
    s.takeBonusMessage();
    s.decide(board(1, true));
    s = started(1, false);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.movesLeft, 20);
    EXPECT_EQ(s.secondsLeft, -1.0f);
    EXPECT_EQ(s.phase(), Phase::Playing);
    EXPECT_FALSE(s.levelOver || s.levelLost || s.bonusShown || s.bonusRunning || s.handedOver || s.won);
    EXPECT_TRUE(s.noMoveMadeYet());
    s.reduceMoves();
    EXPECT_FALSE(s.noMoveMadeYet());
    LevelSession time = started(1, true);
    EXPECT_TRUE(time.noMoveMadeYet());
    time.tick();
    EXPECT_FALSE(time.noMoveMadeYet());
}

// A long bonus cannot wrap the score round.
TEST(LevelSessionTest, TheScoreStopsAtTheLargestNumber) {
    LevelSession s = started(1, false);
    s.score = std::numeric_limits<int>::max() - 10;
    s.addScore(1000);
    EXPECT_EQ(s.score, std::numeric_limits<int>::max());
    s.score = 1499;
    EXPECT_EQ(s.stars(), 1);
    s.addScore(1);
    EXPECT_EQ(s.stars(), 2);
}
