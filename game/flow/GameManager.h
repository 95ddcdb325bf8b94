#pragma once
// The global game state: which scene runs, the world and level being
// played, the level session (LevelSession: score, limiter, end state), and
// the pre-level booster choices. Also the three operations that change lives.
// Created on first use, never destroyed; main thread only.

#include "game/leveldata/LevelSession.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Label;
class Node;
class Scene;
struct Size;
} // namespace engine
class PopUp;

enum SceneTypes : int {
    SceneLoading = 15,
    SceneWorldMap = 2,
    SceneGame = 3,
};

// What the end-of-level bookkeeping reads from the board: the mission
// counters at the level's end and their totals at its start.
struct MatchCounters {
    int websTotal = 0, websLeft = 0;
    int iceTotal = 0, iceLeft = 0;
    std::array<int, 3> potionsTotal{};  // the level's three potion amounts
    std::array<int, 3> potionsLeft{};
};

// The level screen's side of the bookkeeping. The level-play layer fills
// these in when it registers (GameManager::setGameLayer); until then each
// one does nothing (and the popups fall back to plain scene switches).
struct LevelScreenHooks {
    std::function<void()> showGameWin;         // the win presentation
    std::function<void()> loserGiveUp;         // the loss presentation
    std::function<void()> showGameLosePopUp;   // the lose popup at once (time bomb)
    std::function<void(int)> updateScoreLabel;
    std::function<void(int)> updateMovesLabel;
    std::function<void(bool)> setBoardLocked;
    std::function<MatchCounters()> matchCounters;
    std::function<void()> callBackToWorldMap;  // the end popups' close buttons
    std::function<void()> openLevelPopUp;      // Retry / Next Level over the level
    std::function<void()> watchReplay;         // Watch: the level just played, again
    // The lose popup's mission icons (potions, enemies, orders): the three
    // picture and label x positions, their y and the font size.
    std::function<void(PopUp* popup, int mission, const std::array<float, 3>& pictureX,
                       const std::array<float, 3>& labelX, float y, float fontSize)>
        getLevelStatistic;
};

// What a finished level tells the online services. Each does nothing until
// the web service and the leaderboards install theirs.
struct ProgressReports {
    std::function<void(int level, int score)> updateHighscore;
    std::function<void(int level, int score)> updatePlayerLevel;
    std::function<void(int level)> deleteLeaderboardFromLevel;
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
    // The level being played (or last played): its score, limiter and end
    // state. newGame() starts a fresh one.
    LevelSession& session() { return session_; }
    const LevelSession& session() const { return session_; }
    int score() const { return session_.score; }
    int movesLeft() const { return session_.movesLeft; }
    bool levelOver() const { return session_.levelOver; }   // the end phase has begun; no more moves
    bool levelLost() const { return session_.levelLost; }   // the level ended on the lose path
    bool bonusShown() const { return session_.bonusShown; } // the end-of-level bonus message was shown
    float lastWinStars = 0;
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
    // Lives changed some other way than giveLife() (a friend's gift taken
    // from the inbox): the world map shows them at once, also when they
    // were already at the cap and its clock stands at "MAX".
    void livesChanged();
    // Called by giveLife() and livesChanged() while the world map runs (its
    // lives label).
    void setLivesChangedHandler(std::function<void()> handler) { livesChanged_ = std::move(handler); }

    // ---- progress questions
    // Consecutive unlocked entries from level 1, at most 121 (121: level
    // 120 completed).
    int getLastUnlockedLevel() const;
    // Best score of a normal level or a secret level id; 0 for others.
    int getLevelHighScore(int level) const;
    int getLevelHighScore() const { return getLevelHighScore(currentLevel); }

    // ================================================= scene flow
    static constexpr double kSceneFadeSeconds = 0.8;
    // A scene id's scene, built fresh for each switch; null when it cannot
    // be built. The application installs them at start.
    using SceneBuilder = std::function<std::shared_ptr<engine::Scene>()>;
    void setSceneBuilder(SceneTypes id, SceneBuilder builder);
    // Switches scenes with a 0.8 s fade through (0, 10, 30); an unknown id
    // is logged and ignored; a scene that cannot be built leaves the ids
    // as they were.
    void runSceneWithID(SceneTypes id);
    void loadWorldMap() { runSceneWithID(SceneWorldMap); }

    // Each scene's layer registers itself when it initialises. The manager
    // keeps weak handles and tests them before use.
    void setLoadingLayer(const std::shared_ptr<engine::Node>& layer);
    void setWorldMapLayer(const std::shared_ptr<engine::Node>& layer);
    void setGameLayer(const std::shared_ptr<engine::Node>& layer, LevelScreenHooks hooks = {});
    engine::Node* getLoadingLayer() const;
    engine::Node* getWorldMapLayer() const;
    engine::Node* getGameLayer() const;
    // The live layer of the current scene, or null.
    engine::Node* getCurrentScene() const;
    const LevelScreenHooks& levelScreen() const { return hooks_; }

    // Saves and flushes at the start of the next frame.
    void callSaveWithDelay();
    void saveWithDelay();

    // The "Please Wait" notice over the current scene. The popup framework
    // installs the builder of its picture (null: no notice is shown).
    using NoticeBuilder = std::function<std::shared_ptr<engine::Node>()>;
    static void setPleaseWaitBuilder(NoticeBuilder builder);
    void showFacebookRequestsLoading();
    void removeFacebookRequestsLoading();
    void callShowFacebookRequestsLoading();

    // Shrinks a label (keeping its proportions) until its text fits `box`
    // points; a label that fits is left as it is.
    static void fitFontInBox(engine::Label* label, const engine::Size& box);

    // ============================================= level bookkeeping
    void setProgressReports(ProgressReports reports) { reports_ = std::move(reports); }

    // A level starts: a fresh session (flags cleared, moves and seconds
    // from the level, score 0), its labels refreshed.
    void newGame();
    // The session's score and moves, and their labels.
    void addScore(int points);
    void reduceMoves();
    // A won level: the life back, stars and best score, statistics,
    // first-completion flags, unlocks, the win presentation, flush.
    void gameWin();
    // A lost level: the life clock, statistics, the loss presentation.
    void gameLose();
    // A time bomb went off: the level is lost at once.
    void timeBombExplode();
    // The player took a continue offer.
    void continuePlaying();

    // The steps of gameWin.
    void saveStarsAndScore();
    void checkBoosterAndAnimations();
    void unlockLevel();
    void sendFlurryMatchStatistics();

    // ---- progress questions
    int getTotalStars() const;
    // A normal level: completed (the next entry is unlocked); a secret
    // level n: secret level n + 1 is unlocked.
    bool isLevelUnlocked(int level) const;
    bool isLevelUnlocked() const { return isLevelUnlocked(currentLevel); }
    int getLevelStars(int level) const;
    int getLevelStars() const { return getLevelStars(currentLevel); }
    // The number shown within the level's world.
    static int getWorldLevel(int level);
    int getWorldLevel() const { return getWorldLevel(currentLevel); }
    bool isWorldUnlocked(int world) const;
    // Whether `level` may be played now (its entry is unlocked).
    bool isLevelOpen(int level) const;

    // ============================================ player synchronisation
    // The social-network login brought the level kept there (0: none).
    // With the web service on the service's copy is loaded instead.
    void syncronizePlayerLevel(const std::string& id, int levelFromSocial);
    // The level rules of that merge (levels numbered from 1).
    void setLevelForOldPlayer(int level, int levelFromSocial);
    void setLevelForAnotherPlayer(int level, int levelFromSocial);
    void setLevelForNewPlayer(int level);
    void unlockSpecialLevels(int levelFromSocial);
    void lockAllSpecialLevels();
    // The world map installs what a merged progress does to it while it
    // shows: re-read the levels (changed) or show the player's photo.
    void setProgressSyncedHandler(std::function<void(bool changed)> handler) { progressSynced_ = std::move(handler); }
    void progressSynced(bool changed);
    // Puts the merge's hooks and the login's native entry points in place
    // (done before main with the rest of the manager's hooks).
    static void installSyncHandlers();

private:
    GameManager() = default;
    std::function<void()> livesChanged_;
    std::function<void(bool)> progressSynced_;

    std::array<SceneBuilder, 3> builders_{}; // loading, world map, game
    std::weak_ptr<engine::Node> loadingLayer_, worldMapLayer_, gameLayer_;
    std::weak_ptr<engine::Node> pleaseWait_;
    LevelScreenHooks hooks_;
    ProgressReports reports_;
    LevelSession session_;
};
