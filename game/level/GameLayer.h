#pragma once
// The play screen: one level session from the scene's creation to the hand
// over to the win or lose popup. It builds the board and the displays, turns
// touches into swap requests, runs the limiter (moves, or the 1 s clock on
// time levels), shows score, stars and mission progress, decides at the end
// of every move whether the level goes on, runs the end-of-level bonus and
// the win test, offers a continue, and presents the result.
//
// The board reaches it through BoardHost. The session's values and rules
// (score, limiter, end state, the one end-of-move check) are the
// LevelSession that GameManager keeps; the layer asks it and shows what it
// says. GameManager hands the level's end back here (showGameWin,
// loserGiveUp, showGameLosePopUp).
//
// The layer is split by theme over several files: GameLayer.cpp (session
// start, limiter, end of the level), GameLayerHud.cpp (displays, banner,
// messages), GameLayerInput.cpp (touches, back key, quit popup),
// GameLayerBoosters.cpp (booster bar), GameLayerTutorial.cpp (the
// tutorial's pages, hand, skip button and input) and GameLayerEnd.cpp
// (result presentation and prizes).

#include "engine/core/Layer.h"
#include "engine/input/GameKey.h"
#include "game/board/Replay.h"
#include "game/level/GameBoardHost.h"
#include "game/leveldata/LevelSession.h"
#include "game/leveldata/Tutorial.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Scene;
class Sprite;
class Label;
class Menu;
class MenuItemToggle;
class ProgressBar;
struct TouchListener;
} // namespace engine

class Board;
class Orb;
class PopUp;
class Settings;

// What the displays and the mission statistic read from the board: the
// counters now and their totals at the level's start.
struct MissionView {
    MissionCounters now;
    int websTotal = 0, iceTotal = 0, enemiesTotal = 0;
    std::array<int, 3> enemyKindLeft{};   // frogs, spiders, penguins
    std::array<int, 3> enemyKindTotal{};
    std::array<int, 3> potionsTotal{};    // the level's potion amounts
    std::array<int, 3> orderInitial{{-1, -1, -1}};
    std::array<int, 3> orderType{};
    std::array<int, 3> orderColor{};
};

class GameLayer : public engine::Layer, public GameBoardHost {
public:
    // Tags other code relies on.
    static constexpr int kTagWinPopUp = 38889;
    static constexpr int kTagLosePopUp = 38890;
    static constexpr int kTagLevelPopUp = 3887;
    static constexpr int kTagDelayedCall = 41297;
    static constexpr int kTagBoosterCountBase = 20; // + booster index
    static constexpr int kTagTopHud = 7001;
    static constexpr int kTagBottomHud = 7002;
    static constexpr int kTagMissionBanner = 7003;
    static constexpr int kTagFloatingMessage = 7004;
    static constexpr int kTagBoosterDescription = 7005;
    static constexpr int kTagQuitPopUp = 7006;
    static constexpr int kTagMissionBannerText = 1, kTagMissionBannerWizard = 2; // inside the banner
    static constexpr int kTagExtraLimiterPopUp = 7007;
    static constexpr int kTagLevelCompletedBanner = 7008;
    static constexpr int kTagUnlockBoosterPopUp = 7009;
    static constexpr int kTagSettings = 7010;
    static constexpr int kTagBackground = 7011;

    // Booster bar indices.
    enum BoosterIndex { kWizardSpell = 0, kMagicWand = 1, kFreeMove = 2, kBroom = 3 };

    // Builds the session for GameManager's current level.
    static std::shared_ptr<GameLayer> create();
    // Whether the sessions built from now on draw the board's pieces (on by
    // default). The simulator's bots play without them: the rules, the
    // random draws and the timing are the same either way, only faster.
    static void setBoardPictures(bool on) { boardPictures_ = on; }
    GameLayer();
    ~GameLayer() override;

    void onEnter() override;
    void onExit() override;

    Board* getBoard() const { return board_.get(); }
    // The level session being played is GameManager's (GameBoardHost::session).
    // The board's mission counters now (none before the board exists).
    BoardCounters boardCounters() const;
    // The session's values with the board's counters, and their totals.
    MissionCounters counters() const;
    MissionView missionView() const;

    // ------------------------------------------------------- BoardHost
    engine::Node* levelScreen() override { return this; }
    float sizeM() const override;
    void addScore(int points) override;
    void reduceMoves() override;
    void addHourglassSeconds(int seconds) override;
    void pauseLevel() override;
    void resumeLevel() override;
    void playSound(const std::string& name) override;
    void showMessage(const std::string& text, int size) override;
    void updateWebsLabel() override;
    void updateIceLabel() override;
    void updateEnemiesLabel() override;
    void updatePotionsLabel(int kind, int left) override;
    void updateOrdersLabel(int order, int left) override;
    bool orderIconPosition(int order, engine::Vec2& at) const override;
    bool wizardTutorialSeen() const override;
    bool freeMoveActive() const override { return freeMoveMode_; }
    void endFreeMove() override { updateUpFreeMoveState(); }
    void boosterStarted() override;
    void timeBombExplosionClean() override;
    void checkGameSituation(Board& board) override;
    void bonusStep(Board& board) override;
    void closeTutorialStep() override { closeTutorialInGame(); }
    void preLevelBoostersUsed(const std::array<bool, 3>& placed) override;
    void tutorialCheckStep() override { tutorialStepCompleted(); }

    // ----------------------------------------------------- session
    void timerUpdate(float dt);
    void updateScoreLabel(int score);
    void updateMovesLabel(int moves);
    void updateTimeLabel(float seconds);
    void updateMissionLabel();
    void showPlusTimeAnimate();

    // The end check at the end of a move (or when the time runs out).
    void checkGameSituation();
    // Enters the end phase and runs the first bonus step.
    void missionComplete();
    // The win test; won -> GameManager::gameWin, else the continue offer.
    void gameEnd();
    void openExtraLimiterPopUp();
    void useExtraMoves();
    void useExtraSeconds();
    // "Yes" on the continue offer: one pack for 5 moves or 15 seconds.
    void consumeExtraMovesPack();
    void consumeExtraSecondsPack();
    void consumeStoredItem();
    // "End Game" on the continue offer.
    void closeStorageItemsPopUp();
    // A time bomb reached zero: the level is lost at once.
    void timeBombExplode();
    void loserGiveUp();

    void setSecondsLeft(float s);
    bool isTimeLevel() const;
    bool isLifeTaken() const { return lifeTaken_; }
    bool isTimerRunning() const { return timerRunning_; }

    // --------------------------------------------- input and displays
    bool onTouchBegan(engine::Vec2 point);
    // The end-of-level bonus is shown kBonusHurry times faster from now on
    // (the game clock runs as before, so its result is the same).
    void hurryBonus();
    static constexpr int kBonusHurry = 4;
    bool isBonusHurried() const { return bonusHurried_; }
    void onTouchMoved(engine::Vec2 point);
    void onTouchEnded(engine::Vec2 point);
    // The piece under a screen point, or null (outside, a hole, an emptied cell).
    Orb* getTouchedOrb(engine::Vec2 point) const;
    void setInitialOrb(engine::Vec2 point, Orb* orb);
    void swipeOrb(engine::Vec2 direction);
    // Touching a bat sets it free (no swap needed).
    void releaseBat(int x, int y);
    // No move yet: moves (or seconds) left are still the level's own.
    bool noMoveMadeYet() const;
    // The swap direction of a drag, (0, 0) while it is shorter than 30 points.
    static engine::Vec2 swipeDirection(engine::Vec2 start, engine::Vec2 now);

    void createBackground();
    void createHudOnTop();
    void createHudOnBottom();
    void buildHudMission();
    void buildHudOrderMission();
    void createMissionHudEnemies();
    void showMissionBanner();
    // Wraps a text of several lines as narrowly as its line count allows.
    static void balanceLines(engine::Label& label);
    void removeMissionBanner();
    void playPopUpOut();
    void boardMovementToEnter();
    void playAudio();
    void showSettings();

    bool onBackKey();
    // The home button of the settings strip and the back key: the quit
    // procedure, or during the end-of-level bonus of a level already won,
    // the bonus cut short with the win kept.
    void leaveLevel();
    // The end-of-level bonus is running (from the end phase's start to the
    // win test).
    bool isBonusRunning() const;
    // Cuts the bonus short when the level is already won: the board stops
    // where it is and the win test runs on the score reached. False (and
    // nothing happens) outside the bonus or before the win is earned.
    bool skipBonus();
    Settings* getSettings() const { return settings_.get(); }
    bool isHelpShown() const { return helpShown_; }
    void processQuitGame();
    void showPopUpQuitGame();
    void giveUpQuitGame();
    void closeQuitGamePopUp();
    void lockBoard();
    void unlockBoard();

    // Keys and gamepad buttons (GameLayerKeys.cpp): arrows move a cursor
    // over the board, Activate picks the piece under it and a direction
    // then swaps it, numbers press the booster bar's buttons, Next and
    // Previous move the cursor over the bar. Every press becomes a touch
    // of kKeyTouchId, so the board's rules see what a finger would do.
    bool onKey(const engine::GameKey& press);
    static constexpr int kKeyTouchId = 90;
    static constexpr int kTagKeyCursor = 7090;
    bool isKeyCursorShown() const { return keyCursor_ != nullptr && keyCursorShown_; }
    int keyCursorX() const { return cursorX_; }
    int keyCursorY() const { return cursorY_; }
    // The booster bar's button the cursor is on (-1: the cursor is on the board).
    int keyBoosterFocus() const { return boosterFocus_; }

    bool isPopUpOpen() const { return popUpOpen_; }
    bool isBannerRemoved() const { return bannerRemoved_; }
    bool isOrbPicked() const { return orbPicked_; }

    // --------------------------------------------------- booster bar
    void createBoosterIcon(int index, const std::string& picture, int count);
    void useWizardSpell();
    void useMagicWand();
    void useFreeMove();
    void useBroom();
    void consumeBroom(int x, int y);
    void startMagicWandSelection(int x, int y);
    void addOrbToMagicWandSelection(Orb* orb);
    void updateUpFreeMoveState();
    void updateUpWizardSpellLabel();
    void updateUpMagicWandLabel();
    void updateUpFreeMoveLabel();
    void updateUpBroomLabel();
    void updateUpBoosterLabels();
    // The booster bar's button of `index` (null before the bar exists).
    engine::MenuItemToggle* getBoosterButton(int index) const {
        return index >= 0 && index < 4 ? boosterButtons_[size_t(index)] : nullptr;
    }
    void enablePowerUpButtons();
    void disablePowerUpButtons();
    void removePowerUpDescription();
    bool isWizardBooster() const;

    bool isBroomMode() const { return broomMode_; }
    bool isMagicWandMode() const { return magicWandMode_; }
    bool isFreeMoveMode() const { return freeMoveMode_; }
    const std::vector<Orb*>& getMagicWandSelection() const { return magicWandSelection_; }

    // ------------------------------------------------------ tutorial
    static constexpr int kTagTutorialPage = 200;
    static constexpr int kTagTutorialHand = 201;
    static constexpr int kTagSkipButton = 202;
    // At the level's start: the first page 0.3 s later, the hand, the
    // booster bar down to the taught button (or, when the board no longer
    // fits the script, no tutorial at all).
    void createTutorial();
    bool isBoosterTutorial() const;
    void openTutorialInGame();
    void closeTutorialInGame();
    void skipTutorialInGame();
    void createSkipButton();
    void removeSkipButton();
    void handAnimation();
    void removeHand();
    // The taught booster's button was pressed on the first page.
    void selectedTutorialPowerUp();
    bool isTouchedOrbFromTutorialHighlight(int x, int y) const;
    // The board's end of a move while a tutorial shows: the next page.
    void tutorialStepCompleted();
    PopUp* getTutorialPage() const;
    // The score and the moves (or time) labels of the bottom display.
    engine::Label* getScoreLabel() const { return scoreLabel_; }
    engine::Label* getLimiterLabel() const { return limiterLabel_; }
    bool isTutorialShown() const { return tutorialShown_; }

    // ------------------------------------------------ end of level
    void showGameWin();
    void showLevelCompletedBanner();
    void showUnlockedBooster();
    void giveWizardSpellGift();
    void instantiatePopUpUnlockBooster(const std::string& title, float titleSize, const std::string& picture,
                                       const std::string& message, float messageSize);
    void particlesUnlockedBooster();
    void closePopUpUnlockBooster();
    void postBoosterToFacebook();
    void postCompletedLevelToFacebook();
    void setGameWinShareButtonPressed(bool pressed);
    void setUnlockedBoosterShareButtonPressed(bool pressed);
    // A share was sent and its answer has not come back.
    bool isShareInFlight() const { return shareInFlight_; }
    void showGameWinPopUp();
    void showGameLosePopUp();
    void showRatingPopUp();
    void clearGameLayerUI();
    void justClearGameLayerUI();
    void stopBoardGameOver();
    // The mission statistic of the continue offer.
    void getLevelStatistic(PopUp* popup, engine::Vec2 position, float fontSize, bool holdsPack);
    // The mission statistic of the quit and lose popups.
    void getLevelStatistic(PopUp* popup, int missionKind, const std::array<float, 3>& pictureX,
                           const std::array<float, 3>& labelX, float y, float fontSize);
    void openLevelPopUp();
    void callBackToWorldMap();
    void backToWorldMap();
    void loadWorldMap();
    bool isGameWinPopUpOpen() const;
    bool isGameLosePopUpOpen() const;
    bool isLevelPopUpOpen() const;
    int getWonBoosterCode() const { return wonBoosterCode_; }
    static std::string getImageByColor(int kind, int color);

    // Runs `fn` after `seconds` on a short-lived child (tag 41297).
    void callWithDelay(double seconds, std::function<void()> fn);

    // ------------------------------------------ replays (GameLayerReplay.cpp)
    // Every level played is recorded (Replay) from the session's start; at
    // its end (won, lost or left) the replay is kept in the data folder
    // (ReplayStore). watch() plays one back on a fresh play screen: the
    // player's actions at their game times, at 1x, 2x or 4x (a tap changes
    // the speed, the back key ends it); the player's lives, boosters and
    // progress are not touched. A replay made on another version, or on a
    // level retuned since, plays on its own record and says so.
    static constexpr int kTagReplayBadge = 7012;
    static void watch(std::shared_ptr<const Replay> replay);
    // Whether finished levels are written to the data folder (on by
    // default; the simulator's bots keep none).
    static void setKeepReplays(bool on) { keepReplays_ = on; }
    // The replay of the level that just ended (null before its end).
    std::shared_ptr<const Replay> lastReplay() const { return lastReplay_; }
    // The file it was kept in ("" when none).
    const std::string& lastReplayFile() const { return lastReplayFile_; }
    bool isReplaying() const { return playing_ != nullptr; }
    // The replay was played to its last action and the level ended.
    bool isReplayOver() const { return replayOver_; }
    int replaySpeed() const { return replaySpeed_; }
    // The next speed of 1x, 2x, 4x (what a tap does while a replay plays).
    void cycleReplaySpeed();
    // The game time the session started at: replay times count from it.
    double replayOrigin() const { return replayOrigin_; }
    // The replay's entries played so far.
    size_t replayPlayed() const { return playIndex_; }

private:
    void beginReplay();
    void noteEntry(Replay::Entry e);
    void noteAction(const PlayerAction& action);
    void finishReplay(Replay::Outcome outcome);
    void replayFrame();
    // Plays one entry as the player did; false while the screen cannot take it yet.
    bool replayEntry(const Replay::Entry& e);
    // The limiter ran out during a replay: the continue the player took, or the end.
    void replayLimiterOut();
    void replayEnded(const std::string& text);
    void endReplayMode();
    void showReplayBadge();
    void startPlayback();
public:
    // Ends a replay being watched: back to the world map.
    void leaveReplay();
private:
    static inline bool keepReplays_ = true;
    static inline std::shared_ptr<const Replay> nextReplay_;
    Replay recording_;
    bool recordingDone_ = false;
    double replayOrigin_ = -1; // set when the screen starts running
    std::shared_ptr<const Replay> lastReplay_;
    std::string lastReplayFile_;
    std::shared_ptr<const Replay> playing_;
    size_t playIndex_ = 0;
    int replaySpeed_ = 1;
    bool replayOver_ = false;
    bool replayModeOn_ = false;
    bool injecting_ = false; // the replay's touches are going in
    std::array<bool, 3> savedPreLevelChoice_{};

    friend class Splash;

    void startSession();
    void takeLife();
    void pulseLabel(engine::Node* label, float scale);
    void refreshTargetPanel();
    void missionPanelDone(int mission);
    void lightStars(int score);
    void startTimer();
    void stopTimer();
    void stopWarningLoop();
    void setBoosterMode(int index, bool on);
    void setSettingsBlocked(bool on);
    // A touch while a tutorial shows; true when the script took it.
    bool tutorialTouch(engine::Vec2 point);
    // The tutorial ended (or was skipped): the board and the bar as usual.
    void endTutorialLook();
    Tutorial::ColourAt boardColours() const;
    void showPowerUpDescription(int index);
    void boosterButtonNormal(int index);
    bool boosterGuard(int index) const;
    int boosterCount(int index) const;
    void spendBooster(int index);
    void refreshBooster(int index);
    void unselectAll();
    void leaveWithoutPenalty();
    // The lesson's hand and Skip button shown or hidden (under a popup).
    void showLessonControls(bool shown);
    void addBoosterPrize(int level);
    void openLosePopUpNow();
    std::shared_ptr<PopUp> makeWinPopUp();
    std::shared_ptr<PopUp> makeLosePopUp();

    static inline bool boardPictures_ = true;
    std::shared_ptr<Board> board_;
    std::shared_ptr<engine::TouchListener> touchListener_;

    // The session's display and clock state (its values are the session's).
    bool timerRunning_ = false;
    bool warningPlaying_ = false;
    unsigned warningSound_ = 0;
    std::array<bool, 3> starReached_{};
    bool scoreLabelAnimating_ = false;
    int shownScore_ = 0;
    bool building_ = true;
    bool lifeTaken_ = false;
    bool bonusHurried_ = false;
    void endHurry();
    bool tutorialShown_ = false;
    bool extraLimiterDone_ = false;

    // Input state.
    void keyTap(engine::Vec2 world);
    engine::Vec2 keyCellPoint(int x, int y) const;
    void placeKeyCursor();
    int cursorX_ = 4, cursorY_ = 4;
    int boosterFocus_ = -1;
    bool keyTouchDown_ = false;
    bool keyCursorShown_ = false;
    engine::Node* keyCursor_ = nullptr;
    engine::Vec2 touchStart_;
    int pickedX_ = -1, pickedY_ = -1;
    bool orbPicked_ = false;
    bool popUpOpen_ = false;
    bool bannerRemoved_ = true;
    bool bannerShown_ = false;
    bool broomMode_ = false, magicWandMode_ = false, freeMoveMode_ = false;
    std::vector<Orb*> magicWandSelection_;
    bool settingsBlocked_ = false;
    bool helpShown_ = false;

    // End-of-level state.
    int wonBoosterCode_ = 0;
    bool shareInFlight_ = false;
    bool unlockPopUpDone_ = false;
    bool leavingToMap_ = false;
    bool winPopUpOpened_ = false;
    bool clearedUI_ = false;

    // Display nodes (owned by the scene graph).
    engine::Node* topHud_ = nullptr;
    engine::Node* bottomHud_ = nullptr;
    engine::Label* scoreLabel_ = nullptr;
    engine::ProgressBar* scoreBar_ = nullptr;
    engine::ProgressBar* scoreGlow_ = nullptr;
    std::array<engine::Sprite*, 3> stars_{};
    engine::Label* limiterLabel_ = nullptr;
    engine::Sprite* hourGlassIcon_ = nullptr;
    engine::Node* targetPanel_ = nullptr;
    engine::Label* targetTitle_ = nullptr;
    engine::Node* websPanel_ = nullptr;
    engine::Label* websLabel_ = nullptr;
    engine::Node* icePanel_ = nullptr;
    engine::Label* iceLabel_ = nullptr;
    std::array<engine::Node*, 3> slotPanels_{};      // potions, enemies or orders
    std::array<engine::Label*, 3> slotLabels_{};
    std::array<engine::Sprite*, 3> slotIcons_{};
    std::array<int, 3> slotKinds_{{-1, -1, -1}};     // which kind/order each slot shows
    bool slotsDone_ = false;
    engine::Menu* boosterMenu_ = nullptr;
    std::array<engine::MenuItemToggle*, 4> boosterButtons_{};
    std::array<engine::Label*, 4> boosterCounts_{};
    std::array<engine::Sprite*, 4> boosterBadges_{};
    engine::Node* settingsButton_ = nullptr; // the settings strip (settings_)
    std::shared_ptr<Settings> settings_;
    std::weak_ptr<engine::Node> floatingMessage_;
    std::weak_ptr<engine::Node> missionBanner_;
    std::weak_ptr<engine::Node> description_;
    std::weak_ptr<PopUp> quitPopUp_;
    std::weak_ptr<PopUp> extraLimiterPopUp_;
    std::weak_ptr<PopUp> unlockBoosterPopUp_;
    std::weak_ptr<PopUp> winPopUp_;
    std::weak_ptr<PopUp> losePopUp_;
    std::weak_ptr<PopUp> levelPopUp_;
    std::weak_ptr<PopUp> tutorialPage_;
    std::weak_ptr<engine::Node> tutorialHand_;
    std::weak_ptr<engine::Node> skipButton_, skipLabel_;
    bool skipPressed_ = false;
};

// The level scene: a scene holding a fresh GameLayer. Null when the layer
// cannot be built.
std::shared_ptr<engine::Scene> createSceneGame();
