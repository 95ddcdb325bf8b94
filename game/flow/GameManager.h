#pragma once
// The global game state: which scene runs, the world and level being
// played, the level session's score, moves and end-phase flags, and the
// pre-level booster choices. Also the three operations that change lives.
// Created on first use, never destroyed; main thread only.

#include <cstdint>
#include <functional>

enum SceneTypes : int {
    SceneLoading = 15,
    SceneWorldMap = 2,
    SceneGame = 3,
};

class GameManager {
public:
    static GameManager* GetInstance();

    // Back to the state of a fresh launch (a second profile, tests).
    void reset();

    // ---- scenes
    SceneTypes currentScene = SceneLoading;
    SceneTypes previousScene = SceneLoading;
    bool inLoading() const { return currentScene == SceneLoading; }
    bool inWorldMap() const { return currentScene == SceneWorldMap; }
    bool inGameLayer() const { return currentScene == SceneGame; }

    // ---- what is being played
    int currentWorld = 1;
    int currentLevel = 1; // 1-120, or 10001-10020 for secret levels

    // ---- the level session
    int score = 0;
    int movesLeft = 0;
    float lastWinStars = 0;
    bool levelOver = false;   // the end phase has begun; no more moves
    bool levelLost = false;   // the level ended on the lose path
    bool bonusShown = false;  // the end-of-level bonus message was shown
    bool unlockAnimationPending = false;
    bool worldCompletedPending = false;
    bool firstWinPrize = false;
    bool newHighScore = false;

    // ---- pre-level booster choices
    bool magicBookSelected = false;
    bool fireCrystalSelected = false;
    bool batSelected = false;
    bool batTutorialPending = false;

    // ---- the wizard-spell gift after repeated losses
    int lastLostLevel = -1;
    int consecutiveLosses = 0;

    // ---- the social-network player whose requests are handled
    int64_t socialPlayerId = 0;

    // ---- lives
    // One more life, flushed; the world map's lives label is refreshed.
    void giveLife();
    // A level begins: credits owed lives, then takes one (a full stock
    // starts a new regeneration period now). Nothing at 0 lives.
    void reduceLifes();
    // A level was lost: credits owed lives; at 4 lives the period restarts.
    void resetLastLifeTime();
    // Called by giveLife() while the world map runs (its lives label).
    void setLivesChangedHandler(std::function<void()> handler) { livesChanged_ = std::move(handler); }

    // ---- progress questions
    // Consecutive unlocked entries from level 1, at most 121 (121: level
    // 120 completed).
    int getLastUnlockedLevel() const;
    // Best score of a normal level or a secret level id; 0 for others.
    int getLevelHighScore(int level) const;
    int getLevelHighScore() const { return getLevelHighScore(currentLevel); }

private:
    GameManager() = default;
    std::function<void()> livesChanged_;
};
