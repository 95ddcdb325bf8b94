// GameManager's end-of-level bookkeeping and the progress questions.
//
// Stars and best scores only ever grow; unlocks are set, never cleared, so
// replaying a level changes nothing but what it improves.

#include "game/flow/GameManager.h"

#include "engine/audio/AudioEngine.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/SessionRules.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/SaveGame.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Normal and secret levels share one range of numbers: normal ones run from 1 to kLastLevel, and
// secret level n is kSecretBase + n. World two's secret levels follow directly after those of
// world one.
constexpr int kSecretBase = SaveGame::kSecretLevelBase;
constexpr int kLastLevel = LevelTable::kLastLevel;
constexpr int kLastWorldOneLevel = LevelTable::kLastWorldOneLevel;
constexpr int kSecretLevels = SaveRecord::kSecretLevels;
constexpr int kWorldTwoSecretBase = kSecretBase + LevelTable::kWorldOneSecretLevels;
// The saved game and the level table number the levels alike.
static_assert(kSecretBase == LevelTable::kSecretLevelBase && kSecretLevels == LevelTable::kSecretLevels);

// kSecretBase itself is no secret level; the first is kSecretBase + 1. The methods below test this
// before they form an index into the save's secret arrays.
bool isSecret(int level) { return level > kSecretBase && level <= kSecretBase + kSecretLevels; }
bool isNormal(int level) { return level >= 1 && level <= kLastLevel; }

// Hooks and reports are optional: an empty one is skipped, so the bookkeeping also runs when no
// screen has registered any.
template <class F, class... A> void call(const F& f, A... a) {
    if (f) f(a...);
}

} // namespace

// ------------------------------------------------------------- the session

void GameManager::newGame() {
    unlockAnimationPending = false;
    LevelSession::Level level;
    level.number = currentLevel;
    level.mission = LevelDesign::getLevelMission(currentLevel);
    level.target = LevelDesign::getTargetScore(currentLevel);
    level.maxMoves = LevelDesign::getMaxMoves(currentLevel);
    level.seconds = LevelDesign::getTime(currentLevel);
    // The session starts before the labels are updated, so they show the new level's score and
    // moves and not those of the last game.
    session_.start(level);
    call(hooks_.updateScoreLabel, score());
    call(hooks_.updateMovesLabel, movesLeft());
    Tutorial::resetStep();
}

void GameManager::addScore(int points) {
    session_.addScore(points);
    call(hooks_.updateScoreLabel, score());
}

void GameManager::reduceMoves() {
    session_.reduceMoves();
    call(hooks_.updateMovesLabel, movesLeft());
}

// The order matters. saveStarsAndScore sets newHighScore, which checkBoosterAndAnimations reads.
// That method must in turn run before unlockLevel, because it recognises a first win by the next
// level still being closed; unlocking first would make each win look like a replay. The flush
// comes last so that it covers all these changes.
void GameManager::gameWin() {
    giveLife();
    saveStarsAndScore();
    sendFlurryMatchStatistics();
    checkBoosterAndAnimations();
    unlockLevel();
    call(hooks_.showGameWin);
    SaveGame::GetInstance()->flush();
}

void GameManager::gameLose() {
    resetLastLifeTime();
    sendFlurryMatchStatistics();
    GeneralCaller::levelEvent("LevelTotal", "LevelFailedTotal", currentLevel);
    call(hooks_.loserGiveUp);
}

// Ends the level from outside the move and score rules: the session is marked over and the board
// locked before the pop-up shows. continuePlaying unlocks the board again.
void GameManager::timeBombExplode() {
    session_.levelOver = true;
    call(hooks_.setBoardLocked, true);
    resetLastLifeTime();
    sendFlurryMatchStatistics();
    GeneralCaller::levelEvent("LevelTotal", "LevelFailedTotal", currentLevel);
    call(hooks_.showGameLosePopUp);
}

void GameManager::continuePlaying() {
    call(hooks_.setBoardLocked, false);
    session_.continuePlaying();
    engine::AudioEngine::getInstance().resumeAllEffects();
}

// ------------------------------------------------------- the steps of a win

void GameManager::saveStarsAndScore() {
    SaveGame* save = SaveGame::GetInstance();
    const int score = this->score();
    const int stars = SessionRules::starsFor(score, LevelDesign::getTargetScore(currentLevel));
    // Holds the stars of this win, even when an earlier win earned more and the saved count stays
    // as it is.
    lastWinStars = static_cast<float>(stars);
    newHighScore = false;
    if (isSecret(currentLevel)) {
        // Save arrays count from 0, so secret level kSecretBase + 1 uses entry 0.
        const int n = currentLevel - kSecretBase - 1;
        if (stars > save->getStarsSecret(n)) save->setStarsSecret(n, stars);
        if (score > save->getHighScoresSecret(n)) {
            save->setHighScoresSecret(n, score);
            newHighScore = true;
        }
    } else if (isNormal(currentLevel)) {
        const int i = currentLevel - 1;
        if (stars > save->getStars(i)) save->setStars(i, stars);
        // Stars and score are compared separately, so a win can improve one without the other.
        // Equalling the best is no new high score: with 5000 saved, a score of 5000 leaves
        // newHighScore false.
        if (score > save->getHighScore(i)) {
            save->setHighScore(i, score);
            newHighScore = true;
        }
    }
}

void GameManager::checkBoosterAndAnimations() {
    SaveGame* save = SaveGame::GetInstance();
    const int score = this->score();
    const int L = currentLevel;
    firstWinPrize = false;
    unlockAnimationPending = false;

    if (isSecret(L)) {
        const int n = L - kSecretBase;
        // Secret levels have their own completed flags for the first-win test. Their unlock
        // entries would not do, since unlockLevel can also set those from a win in another level.
        if (!save->getSecretLevelCompleted(n - 1)) {
            firstWinPrize = true;
            unlockAnimationPending = true;
            GeneralCaller::levelEvent("LevelUnique", "SpecialLevelCompletedUnique", n);
            save->setSecretLevelCompleted(n - 1, true);
            call(reports_.updateHighscore, L, score);
        }
        if (newHighScore) {
            call(reports_.updateHighscore, L, score);
            call(reports_.deleteLeaderboardFromLevel, L);
        }
        GeneralCaller::levelEvent("LevelTotal", "SpecialLevelCompletedTotal", n);
        return;
    }
    if (!isNormal(L)) return;

    GeneralCaller::levelEvent("LevelTotal", "LevelCompletedTotal", L);
    // Entry L is written by unlockLevel after a win of level L, so it is still false here on the
    // first win.
    if (save->getLevelUnlocked(L)) { // level L + 1 is open: a replay
        if (newHighScore) {
            call(reports_.updateHighscore, L, score);
            call(reports_.deleteLeaderboardFromLevel, L);
        }
        return;
    }
    // Reached on a first win only, so replaying the last level of world one does not raise the
    // flag again.
    if (L == kLastWorldOneLevel) worldCompletedPending = true;
    firstWinPrize = true;
    unlockAnimationPending = true;
    GeneralCaller::levelEvent("LevelUnique", "LevelCompletedUnique", L);
    FacebookCaller::saveNewLevelOnFB(L + 1);
    call(reports_.updatePlayerLevel, L + 1, score);
    call(reports_.deleteLeaderboardFromLevel, L);
}

// Unlock entries count from 0, so entry k belongs to level k + 1. Winning level 5 sets entry 5,
// which isLevelOpen(6) reads.
void GameManager::unlockLevel() {
    SaveGame* save = SaveGame::GetInstance();
    const int L = currentLevel;
    if (isNormal(L)) save->setLevelUnlocked(L, true); // entry L + 1 (121: level 120 done)
    if (isSecret(L) && LevelDesign::secretLevelHaveNextLevel(L)) save->setSecretLevelUnlocked(L - kSecretBase, true);
    // The result is a secret level's number counted from 1, and a value outside the range unlocks
    // nothing. A result of 3 sets entry 2, the one isLevelOpen(kSecretBase + 3) reads.
    const int secret = LevelDesign::secretLevelUnlock(L);
    if (secret >= 1 && secret <= kSecretLevels) save->setSecretLevelUnlocked(secret - 1, true);
}

// Sends one event for the score and, for web, ice and potion missions, a second for the goal. With
// a target of 1000, a score of 650 is Hard, 1500 is Ok and 2001 is Easy; exactly 2000 is still Ok.
void GameManager::sendFlurryMatchStatistics() {
    const int L = currentLevel;
    const int target = LevelDesign::getTargetScore(L);
    const int score = this->score();
    if (score < 0.7 * target)
        GeneralCaller::levelDesignEvent("LevelScoreHard", L);
    else if (score > 2.0 * target)
        GeneralCaller::levelDesignEvent("LevelScoreEasy", L);
    else
        GeneralCaller::levelDesignEvent("LevelScoreOk", L);

    const MatchCounters c = hooks_.matchCounters ? hooks_.matchCounters() : MatchCounters{};
    switch (LevelDesign::getLevelMission(L)) {
    case LevelMission::Webs: {
        // With 10 webs and 4 left, 6 are destroyed; 7 > 6 reports Hard. With 3 left it is Ok. A
        // total of 0 also gives Ok, since 0 > 0 is false.
        const int destroyed = c.websTotal - c.websLeft;
        GeneralCaller::levelDesignEvent(0.7 * c.websTotal > destroyed ? "LevelWebHard" : "LevelWebsOk", L);
        break;
    }
    case LevelMission::Ice: {
        const int destroyed = c.iceTotal - c.iceLeft;
        GeneralCaller::levelDesignEvent(0.7 * c.iceTotal > destroyed ? "LevelIceHard" : "LevelIcesOk", L);
        break;
    }
    case LevelMission::Potions: {
        const int total = c.potionsTotal[0] + c.potionsTotal[1] + c.potionsTotal[2];
        const int brought = total - (c.potionsLeft[0] + c.potionsLeft[1] + c.potionsLeft[2]);
        // A single missing potion never counts as hard. Of 3 potions with 1 left, 2 were brought:
        // 2.1 > 2 holds, but 1 > 1 does not, so it is Ok. With 2 left, both tests hold and it is
        // Hard.
        const bool hard = 0.7 * total > brought && total - brought > 1;
        GeneralCaller::levelDesignEvent(hard ? "LevelPotionsHard" : "LevelPotionsOk", L);
        break;
    }
    default: break;
    }
}

// ------------------------------------------------------ progress questions

int GameManager::getTotalStars() const {
    const SaveGame* save = SaveGame::GetInstance();
    // Summed wide and clamped: the counts come from a file.
    int64_t total = 0;
    for (int i = 0; i < SaveRecord::kLevels; ++i) total += save->getStars(i);
    for (int i = 0; i < kSecretLevels; ++i) total += save->getStarsSecret(i);
    // A negative sum becomes 0 and one too large becomes the int maximum, so the cast cannot
    // change the value.
    return static_cast<int>(std::clamp<int64_t>(total, 0, std::numeric_limits<int>::max()));
}

// Reads the entry after the level's own. For a normal level that is the one its win sets, so this
// tells whether the level has been won; isLevelOpen tells whether it can be entered.
bool GameManager::isLevelUnlocked(int level) const {
    const SaveGame* save = SaveGame::GetInstance();
    if (isSecret(level)) return save->getSecretLevelUnlocked(level - kSecretBase);
    if (isNormal(level)) return save->getLevelUnlocked(level);
    return false;
}

// Reads the level's own entry: level 6 looks at entry 5, set by winning level 5. Numbers outside
// both ranges are closed.
bool GameManager::isLevelOpen(int level) const {
    const SaveGame* save = SaveGame::GetInstance();
    if (isSecret(level)) return save->getSecretLevelUnlocked(level - kSecretBase - 1);
    if (isNormal(level)) return save->getLevelUnlocked(level - 1);
    return false;
}

int GameManager::getLevelStars(int level) const {
    const SaveGame* save = SaveGame::GetInstance();
    if (isSecret(level)) return save->getStarsSecret(level - kSecretBase - 1);
    return save->getStars(level - 1);
}

// Turns a level number into its position within its world and kind. The highest range is tested
// first, because a world two secret level also passes the kSecretBase test. kWorldTwoSecretBase +
// 1 gives 1, and so does kLastWorldOneLevel + 1.
int GameManager::getWorldLevel(int level) {
    if (level > kWorldTwoSecretBase) return level - kWorldTwoSecretBase;
    if (level > kSecretBase) return level - kSecretBase;
    if (level <= kLastWorldOneLevel) return level;
    return level - kLastWorldOneLevel;
}

bool GameManager::isWorldUnlocked(int world) const {
    if (world == 1) return true;
    // World two opens with level 106, whose entry is set by winning level 105.
    if (world == 2) return isLevelOpen(106);
    return false;
}
