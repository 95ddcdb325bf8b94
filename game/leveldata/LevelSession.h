#pragma once
// One play of one level, on plain values: the score, the limiter (moves, or
// the seconds of a time level), the end-of-level bonus's own state and the
// end state, with the rules that change them. It holds no node and plays
// no sound; the play screen (GameLayer) shows what it says and the board
// reads and changes it through its host.
//
// The game keeps one, in GameManager, for the level being played: newGame()
// starts it. The board's mission counters stay with the board (its rules
// lower them as pieces go, and the bots' look-ahead copies carry them); the
// session is handed them where it decides.
//
// The end state, from the flags below:
//   Playing    the player moves (the limiter is not spent, or not yet seen)
//   Bonus      the level ended (mission complete or limiter spent): the
//              end-of-level bonus turns what is left into special pieces
//   Deciding   the bonus is over and the win test ran; not won, the
//              continue offer stands
//   Won        handed over as a win
//   Lost       handed over as a loss, or the level ended on the lose path

#include "game/leveldata/SessionRules.h"

class LevelSession {
public:
    // What the session needs of its level, fixed while it runs.
    struct Level {
        int number = 1;
        int mission = 1;  // 1 score, 2 webs, 3 potions, 4 enemies, 5 ice, 6 orders
        int target = 0;   // the effective target score
        int maxMoves = 0; // -1 on a time level
        int seconds = 0;  // 0 or less on a moves level
    };

    enum class Phase { Playing, Bonus, Deciding, Won, Lost };

    // ------------------------------------------------------------ values
    // Plain values, as the rest of the game has always read them; the
    // operations below hold the rules that change them.
    int score = 0;
    int movesLeft = 0;       // -1 (or lower) on a time level
    float secondsLeft = -1;  // -1 on a moves level
    bool timeOver = false;   // the clock ran out and the end check was asked for
    bool levelOver = false;  // the end phase: the bonus or the decision runs, no more moves
    bool levelLost = false;  // ended on the lose path: no end check, bonus or decision runs
    bool bonusShown = false; // the bonus message was shown in this end phase
    bool bonusRunning = false; // the end-of-level bonus runs (end phase to win test)
    bool handedOver = false;   // handed to the end of the level (a win, a loss or a quit)
    bool won = false;

    // A new session of `level`: score 0, its moves and seconds, every flag
    // clear.
    void start(const Level& level);
    const Level& level() const { return level_; }
    // A host that follows a board it did not start (the simulator's) names
    // the level the board plays; the values stay as they are.
    void setLevel(const Level& level) { level_ = level; }
    bool isTimeLevel() const { return level_.seconds > 0; }
    Phase phase() const;

    // ----------------------------------------------------------- scoring
    // Points from the board (already doubled in the end phase). The score
    // stays at the largest number a long bonus can reach.
    void addScore(int points);
    // A move that made a run, or a combination: one move fewer.
    void reduceMoves() { movesLeft -= 1; }
    // Nothing spent yet: moves (or seconds) are still the level's own.
    bool noMoveMadeYet() const;
    // The stars of the score now (100 %, 150 %, 200 % of the target).
    int stars() const { return SessionRules::starsFor(score, level_.target); }
    bool isTargetMet() const { return score >= level_.target; }

    // --------------------------------------------------------- the clock
    enum class Tick {
        Shown,    // one second fewer: show it
        TimeOver, // the clock ran out now: stop it and ask for the end check
        Ignored,  // the clock ran out before, or the level ended
    };
    // One tick of a time level's clock, every second. A 60-second level
    // shows 59 down to 00 and runs out on the tick after 00.
    Tick tick();
    // An hourglass piece went: `seconds` more, unless the end phase began
    // or the time is over (then false and nothing changes).
    bool addHourglassSeconds(int seconds);

    // -------------------------------------------------- the move's end
    enum class EndOfMove {
        Continue,  // the player moves again
        LevelEnds, // mission complete or limiter spent: the end phase begins
        Ignored,   // the level ended on the lose path: nothing to decide
    };
    // The end check at the end of every move (and when the clock runs out
    // between moves), on this session's values and the board's counters.
    EndOfMove endOfMove(const BoardCounters& board) const;
    MissionCounters counters(const BoardCounters& board) const;

    // ------------------------------------------------ the end phase
    // The end phase and its bonus begin. False (and nothing changes) once
    // the level ended on the lose path.
    bool beginEndPhase();
    // A bonus step may run: the end phase, its bonus, and not lost.
    bool inBonus() const { return levelOver && bonusRunning && !levelLost; }
    // The bonus message is shown once per end phase: true the first time.
    bool takeBonusMessage();
    // What the bonus turns into special pieces: the moves left on a moves
    // level, the whole seconds left on a time level (0 when none).
    int leftoverLimiter() const;
    // The leftover moves or seconds were turned into pieces (or dropped).
    void spendLeftoverLimiter();

    // ------------------------------------------------- the win test
    bool isWon(const BoardCounters& board) const { return SessionRules::isWon(counters(board)); }
    enum class Decision { Won, NotWon, Ignored };
    // The bonus is over: the win test. Won hands the session over as a
    // win; not won leaves it in the end phase for the continue offer.
    // Ignored when the level was lost or handed over already.
    Decision decide(const BoardCounters& board);

    // ------------------------------------------------ the continue offer
    // The offer can be taken: the end phase of a level not yet handed over.
    bool canContinue() const { return levelOver && !levelLost && !handedOver; }
    // "Yes": the pack's 5 moves, or its 15 seconds with the clock running
    // again.
    void grantMoves(int moves) { movesLeft = moves; }
    void grantSeconds(float seconds);
    // The player moves again: the end phase and the bonus message clear.
    void continuePlaying();

    // ---------------------------------------------------------- the loss
    // The level goes to the loss (the offer declined, a time bomb): false
    // when it was lost or handed over already.
    bool handOverLoss();
    // The lose popup opens, or the player quits: the level ended on the
    // lose path.
    void endAsLoss();

private:
    Level level_;
};
