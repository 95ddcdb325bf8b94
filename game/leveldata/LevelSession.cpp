/*
 * Holds the rules that move one play of a level from its first move to a win or a loss. A finished
 * move or a spent clock leads to endOfMove(), then beginEndPhase(), the bonus, and decide(). When
 * not won, the session either continues with a new limiter or is handed over as a loss. The flags
 * carry this state, and phase() derives the phase from them.
 */
#include "game/leveldata/LevelSession.h"

#include <algorithm>
#include <limits>

void LevelSession::start(const Level& level) {
    *this = LevelSession();
    level_ = level;
    movesLeft = level.maxMoves;
    secondsLeft = static_cast<float>(level.seconds);
}

LevelSession::Phase LevelSession::phase() const {
    // handedOver is set by wins as well as losses, so it means a loss only while won is clear.
    if (levelLost || (handedOver && !won)) return Phase::Lost;
    if (won) return Phase::Won;
    if (bonusRunning) return Phase::Bonus;
    if (levelOver) return Phase::Deciding;
    return Phase::Playing;
}

void LevelSession::addScore(int points) {
    // The sum is formed in long long so that it cannot overflow before it is clamped to the int
    // range.
    score = static_cast<int>(std::clamp<long long>(static_cast<long long>(score) + points,
                                                   std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool LevelSession::noMoveMadeYet() const {
    if (isTimeLevel()) return secondsLeft == static_cast<float>(level_.seconds);
    return movesLeft == level_.maxMoves;
}

LevelSession::Tick LevelSession::tick() {
    secondsLeft -= 1;
    if (secondsLeft >= 0 && !levelOver) return Tick::Shown;
    // Reports the end once; later ticks are ignored until grantSeconds() clears timeOver.
    if (timeOver || levelLost) return Tick::Ignored;
    timeOver = true;
    return Tick::TimeOver;
}

bool LevelSession::addHourglassSeconds(int seconds) {
    if (levelOver || timeOver) return false;
    secondsLeft += static_cast<float>(seconds);
    return true;
}

MissionCounters LevelSession::counters(const BoardCounters& board) const {
    MissionCounters c;
    // Fills only the board's part of the counters; the session's own values follow.
    static_cast<BoardCounters&>(c) = board;
    c.mission = level_.mission;
    c.timeLevel = isTimeLevel();
    c.score = score;
    c.target = level_.target;
    c.movesLeft = movesLeft;
    c.timeOver = timeOver;
    return c;
}

LevelSession::EndOfMove LevelSession::endOfMove(const BoardCounters& board) const {
    if (levelLost) return EndOfMove::Ignored;
    return SessionRules::endCheck(counters(board)) == EndCheck::MissionComplete ? EndOfMove::LevelEnds
                                                                                : EndOfMove::Continue;
}

bool LevelSession::beginEndPhase() {
    if (levelLost) return false;
    levelOver = true;
    bonusRunning = true;
    return true;
}

bool LevelSession::takeBonusMessage() {
    if (bonusShown) return false;
    bonusShown = true;
    return true;
}

int LevelSession::leftoverLimiter() const {
    // The cast drops a fraction of a second: 3.5 gives 3.
    if (isTimeLevel()) return secondsLeft > 0 ? static_cast<int>(secondsLeft) : 0;
    return std::max(0, movesLeft);
}

void LevelSession::spendLeftoverLimiter() {
    if (isTimeLevel()) secondsLeft = 0;
    else movesLeft = 0;
}

LevelSession::Decision LevelSession::decide(const BoardCounters& board) {
    if (levelLost || handedOver) return Decision::Ignored;
    levelOver = true;
    bonusRunning = false;
    if (!isWon(board)) return Decision::NotWon;
    won = true;
    // Set only on a win, so after NotWon canContinue() still holds.
    handedOver = true;
    return Decision::Won;
}

void LevelSession::grantSeconds(float seconds) {
    // Replaces the remaining time rather than adding to it, since the clock stands below zero
    // after running out.
    secondsLeft = seconds;
    timeOver = false;
}

void LevelSession::continuePlaying() {
    levelOver = false;
    bonusShown = false;
}

bool LevelSession::handOverLoss() {
    if (levelLost || handedOver) return false;
    handedOver = true;
    return true;
}

// Has no guard, so it can also follow handOverLoss(), which leaves levelLost clear.
void LevelSession::endAsLoss() {
    levelOver = true;
    levelLost = true;
    handedOver = true;
}
