// The level session: its start, the limiter, the end check, the bonus and
// the win test, the continue offer, and the hand-over to GameManager.

#include "game/level/GameLayer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "game/board/Board.h"
#include "game/board/BoardHelper.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/GeneralCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/ExtraLimiterPopUp.h"
#include "game/level/LevelUi.h"
#include "game/level/Splash.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr const char* kTimerKey = "levelTimer";
constexpr const char* kLifeKey = "takeLife";

// The atlases the play screen draws from. The loading scene loads them at
// start; a level opened directly (tools, tests) loads what is missing.
constexpr const char* kAtlases[] = {"BoardOrbs.plist",    "BoardHud.plist",     "BoardRollingSphere.plist",
                                    "PopUps1.plist",      "HalloweenSale.plist", "BigBoosters1.plist",
                                    "BigBoosters2.plist", "Characters1.plist",  "Characters2.plist",
                                    "MapHud.plist"};

void loadAtlases() {
    auto& frames = SpriteFrameCache::getInstance();
    for (const char* atlas : kAtlases) {
        if (!frames.isAtlasLoaded(atlas)) frames.addSpriteFramesWithFile(atlas);
    }
}

} // namespace

// ------------------------------------------------------------ construction

GameLayer::GameLayer() = default;

GameLayer::~GameLayer() {
    endReplayMode();
    if (warningPlaying_) AudioEngine::getInstance().stopEffect(int(warningSound_));
    if (bonusHurried_ && Director::exists()) Director::getInstance().setSpeed(1);
    if (board_) {
        board_->cleanup();
        if (BoardHelper::currentBoard() == board_.get()) BoardHelper::setCurrentBoard(nullptr);
    }
}

std::shared_ptr<GameLayer> GameLayer::create() {
    auto layer = std::make_shared<GameLayer>();
    layer->startSession();
    if (!layer->board_) return nullptr;
    return layer;
}

std::shared_ptr<Scene> createSceneGame() {
    auto scene = Scene::create();
    auto layer = GameLayer::create();
    if (!layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

void GameLayer::onEnter() {
    Layer::onEnter();
    // The screen's clock starts now (its timers wait until it runs): the
    // replay's times count from here.
    if (replayOrigin_ < 0) {
        replayOrigin_ = Director::getInstance().getScheduler().now();
        if (playing_) startPlayback();
    }
}

void GameLayer::hurryBonus() {
    if (bonusHurried_) return;
    bonusHurried_ = true;
    Director::getInstance().setSpeed(kBonusHurry);
}

void GameLayer::endHurry() {
    if (!bonusHurried_) return;
    bonusHurried_ = false;
    Director::getInstance().setSpeed(1);
}

void GameLayer::onExit() {
    endReplayMode();
    stopWarningLoop();
    endHurry();
    // A lesson left half-way does not follow the player to the next level
    // (unless the next play screen is already there and has its own).
    if (tutorialShown_ && GameManager::GetInstance()->getGameLayer() == this) {
        Tutorial::setShowTutorial(false);
        Tutorial::resetStep();
    }
    Layer::onExit();
}

bool GameLayer::isTimeLevel() const { return session().isTimeLevel(); }

float GameLayer::sizeM() const { return ::sizeM; }

// The session starts in a fixed order: back key and registration, session
// state, the analytics of the level start, background, board and displays,
// the mission banner, the board's entrance and music; a life is taken one
// second in.
void GameLayer::startSession() {
    // The level's start (and the pre-level boosters it spends) is written
    // once, when the screen is built.
    SaveGame::Batch batch;
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;
    LevelDesign::setCurrentLevel(level);
    beginReplay();
    setContentSize({float(screenW), float(screenH)});
    loadAtlases();

    // The back key, and the layer registers itself with the game manager.
    std::weak_ptr<Node> weak = ptr();
    auto alive = [weak]() -> GameLayer* {
        auto p = weak.lock();
        return p ? static_cast<GameLayer*>(p.get()) : nullptr;
    };
    Director::getInstance().getTouchDispatcher().addBackKeyHandler(this, [alive] {
        GameLayer* self = alive();
        return self ? self->onBackKey() : false;
    });
    Director::getInstance().getTouchDispatcher().addKeyHandler(this, [alive](const engine::GameKey& k) {
        GameLayer* self = alive();
        return self ? self->onKey(k) : false;
    });
    LevelScreenHooks hooks;
    hooks.showGameWin = [alive] { if (GameLayer* s = alive()) s->showGameWin(); };
    hooks.loserGiveUp = [alive] { if (GameLayer* s = alive()) s->loserGiveUp(); };
    hooks.showGameLosePopUp = [alive] {
        if (GameLayer* s = alive()) {
            s->takeLife();
            s->showGameLosePopUp();
        }
    };
    hooks.updateScoreLabel = [alive](int v) { if (GameLayer* s = alive()) s->updateScoreLabel(v); };
    hooks.updateMovesLabel = [alive](int v) { if (GameLayer* s = alive()) s->updateMovesLabel(v); };
    hooks.setBoardLocked = [alive](bool on) {
        GameLayer* s = alive();
        if (s && s->board_) s->board_->locked = on;
    };
    hooks.matchCounters = [alive] {
        MatchCounters m;
        GameLayer* s = alive();
        if (!s) return m;
        const MissionView v = s->missionView();
        m.websTotal = v.websTotal;
        m.websLeft = v.now.websLeft;
        m.iceTotal = v.iceTotal;
        m.iceLeft = v.now.iceLeft;
        m.potionsTotal = v.potionsTotal;
        m.potionsLeft = v.now.potionsLeft;
        return m;
    };
    hooks.callBackToWorldMap = [alive] { if (GameLayer* s = alive()) s->callBackToWorldMap(); };
    hooks.openLevelPopUp = [alive] { if (GameLayer* s = alive()) s->openLevelPopUp(); };
    hooks.watchReplay = [alive] {
        if (GameLayer* s = alive(); s && s->lastReplay()) GameLayer::watch(s->lastReplay());
    };
    hooks.getLevelStatistic = [alive](PopUp* popup, int mission, const std::array<float, 3>& pictureX,
                                      const std::array<float, 3>& labelX, float y, float fontSize) {
        if (GameLayer* s = alive()) s->getLevelStatistic(popup, mission, pictureX, labelX, y, fontSize);
    };
    gm->setGameLayer(ptr(), std::move(hooks));

    // The screen's own session state (the session's values start with
    // newGame below).
    timerRunning_ = warningPlaying_ = false;
    starReached_ = {};
    scoreLabelAnimating_ = false;
    lifeTaken_ = false;
    Tutorial::resetStep();
    tutorialShown_ = Tutorial::haveTutorial();
    Tutorial::setShowTutorial(tutorialShown_);
    building_ = true;

    // The level start, for the analytics service.
    SaveGame* save = SaveGame::GetInstance();
    if (playing_) {
        // A replay is no level started.
    } else if (level > SaveGame::kSecretLevelBase) {
        const int n = level - SaveGame::kSecretLevelBase;
        if (!save->getSpecialUniqueLevelStarted(n - 1)) {
            GeneralCaller::levelEvent("LevelUnique", "SpecialLevelStartedUnique", n);
            save->setSpecialUniqueLevelStarted(n - 1, true);
        }
        GeneralCaller::levelEvent("LevelTotal", "SpecialLevelStartedTotal", n);
    } else {
        if (!save->getUniqueLevelStarted(level - 1)) {
            GeneralCaller::levelEvent("LevelUnique", "LevelStartedUnique", level);
            save->setUniqueLevelStarted(level - 1, true);
        }
        GeneralCaller::levelEvent("LevelTotal", "LevelStartedTotal", level);
    }
    save->flush();

    // Background, the session values, the board and the displays.
    createBackground();
    gm->newGame();
    Board::Options boardOptions;
    boardOptions.pictures = boardPictures_;
    board_ = Board::create(*this, boardOptions);
    if (!board_) {
        CorvelLog::uLog("[GameLayer] the board of level %i could not be built", level);
        return;
    }
    BoardHelper::setCurrentBoard(board_.get());
    createHudOnTop();
    createHudOnBottom();

    // Mission display, then the tutorial or the settings and the banner.
    updateMissionLabel();
    if (!tutorialShown_) {
        showMissionBanner();
        if (!playing_) showSettings();
    } else {
        createTutorial();
    }

    // Entrance, touches, music.
    boardMovementToEnter();
    TouchListener touch;
    touch.priority = -256;
    touch.swallow = false;
    touch.onBegan = [alive](const Touch& t) {
        GameLayer* s = alive();
        return s ? s->onTouchBegan(t.location) : false;
    };
    touch.onMoved = [alive](const Touch& t) { if (GameLayer* s = alive()) s->onTouchMoved(t.location); };
    touch.onEnded = [alive](const Touch& t) { if (GameLayer* s = alive()) s->onTouchEnded(t.location); };
    touch.onCancelled = [alive](const Touch& t) { if (GameLayer* s = alive()) s->onTouchEnded(t.location); };
    touchListener_ = Director::getInstance().getTouchDispatcher().addListener(this, std::move(touch));
    playAudio();
    building_ = false;

    // One second in, the level costs a life (a win gives it back).
    scheduleOnce([this](float) { takeLife(); }, 1.0, kLifeKey);
}

void GameLayer::takeLife() {
    if (lifeTaken_ || playing_) return;
    lifeTaken_ = true;
    unschedule(kLifeKey);
    GameManager::GetInstance()->reduceLifes();
}

// ------------------------------------------------------------ board access


BoardCounters GameLayer::boardCounters() const { return board_ ? countersOf(*board_) : BoardCounters(); }

MissionCounters GameLayer::counters() const { return session().counters(boardCounters()); }

MissionView GameLayer::missionView() const {
    MissionView v;
    v.now = counters();
    v.potionsTotal = LevelDesign::getLevelQuantityPotions();
    if (!board_) return v;
    const Board& b = *board_;
    v.websTotal = b.websTotal;
    v.iceTotal = b.iceTotal;
    v.enemiesTotal = b.enemiesTotal;
    v.enemyKindLeft = {b.frogsLeft, b.spidersLeft, b.penguinsLeft};
    v.enemyKindTotal = {b.frogsTotal, b.spidersTotal, b.penguinsTotal};
    v.potionsTotal = b.potionQuantities;
    v.orderInitial = b.orderQuantityInitial;
    v.orderType = b.orderType;
    v.orderColor = b.orderColor;
    return v;
}

void GameLayer::lockBoard() {
    if (board_) board_->locked = true;
}

void GameLayer::unlockBoard() {
    if (board_) board_->unlockBoard();
}

// ------------------------------------------------------------ BoardHost

void GameLayer::addScore(int points) { manager()->addScore(points); }

void GameLayer::reduceMoves() { manager()->reduceMoves(); }

void GameLayer::playSound(const std::string& name) { SoundManager::playEffect(name); }

bool GameLayer::wizardTutorialSeen() const { return SaveGame::GetInstance()->getShowWizardTutorial(); }

void GameLayer::pauseLevel() {
    if (isTimeLevel()) pause();
}

void GameLayer::resumeLevel() {
    if (isTimeLevel() && !popUpOpen_) resume();
}

// ------------------------------------------------------------- the limiter

void GameLayer::startTimer() {
    if (!session().isTimeLevel()) return;
    timerRunning_ = true;
    schedule([this](float dt) { timerUpdate(dt); }, 1.0, kTimerKey);
}

void GameLayer::stopTimer() {
    timerRunning_ = false;
    unschedule(kTimerKey);
}

void GameLayer::stopWarningLoop() {
    if (!warningPlaying_) return;
    warningPlaying_ = false;
    AudioEngine::getInstance().stopEffect(int(warningSound_));
    warningSound_ = 0;
}

// One tick of the clock: a 60-second level shows 59 down to 00 and ends on
// the tick after 00.
void GameLayer::timerUpdate(float) {
    LevelSession& s = session();
    const LevelSession::Tick tick = s.tick();
    if (tick == LevelSession::Tick::Ignored) return;
    if (tick == LevelSession::Tick::Shown) {
        updateTimeLabel(s.secondsLeft);
        if (s.secondsLeft > 9) {
            stopWarningLoop();
        } else if (!warningPlaying_ && s.secondsLeft > 0) {
            warningSound_ = unsigned(AudioEngine::getInstance().playEffect("TimeWarning.mp3", true));
            warningPlaying_ = warningSound_ != 0;
        }
        if (s.secondsLeft == 0) {
            SoundManager::playEffect("TimeWarning2.mp3");
            stopWarningLoop();
        }
        return;
    }
    stopWarningLoop();
    stopTimer();
    // A move in play runs the check when it ends.
    if (board_ && !board_->locked) checkGameSituation();
}

void GameLayer::addHourglassSeconds(int seconds) {
    if (!session().addHourglassSeconds(seconds)) return;
    updateTimeLabel(session().secondsLeft);
    showPlusTimeAnimate();
}

void GameLayer::setSecondsLeft(float s) { session().secondsLeft = s; }

bool GameLayer::isBonusRunning() const { return session().bonusRunning; }

// ---------------------------------------------------------- the level's end

void GameLayer::checkGameSituation(Board&) { checkGameSituation(); }

void GameLayer::checkGameSituation() {
    if (!GameManager::GetInstance()->inGameLayer() || !board_) return;
    switch (session().endOfMove(boardCounters())) {
    case LevelSession::EndOfMove::Ignored: return;
    case LevelSession::EndOfMove::LevelEnds: missionComplete(); return;
    case LevelSession::EndOfMove::Continue: board_->unlockBoard(); return;
    }
}

void GameLayer::missionComplete() {
    if (!GameManager::GetInstance()->inGameLayer() || session().levelLost || !board_) return;
    removePowerUpDescription();
    setBoosterMode(kMagicWand, false);
    setBoosterMode(kFreeMove, false);
    setBoosterMode(kBroom, false);
    session().beginEndPhase();
    stopTimer();
    stopWarningLoop();
    Splash::splashLoop(*this, *board_);
}

void GameLayer::bonusStep(Board& board) {
    if (!GameManager::GetInstance()->inGameLayer() || !session().inBonus()) return;
    Splash::splashLoop(*this, board);
}

bool GameLayer::skipBonus() {
    const LevelSession& s = session();
    if (!s.bonusRunning || s.handedOver || s.levelLost || !board_) return false;
    if (!s.isWon(boardCounters())) return false;
    // What is still in flight (effects, falls, bonus steps) stops here; the
    // points already scored stay.
    stopBoardGameOver();
    gameEnd();
    return true;
}

void GameLayer::gameEnd() {
    endHurry();
    GameManager* gm = GameManager::GetInstance();
    if (!gm->inGameLayer()) return;
    const LevelSession::Decision decision = session().decide(boardCounters());
    if (decision == LevelSession::Decision::Ignored) return;
    if (playing_) {
        if (decision == LevelSession::Decision::Won) replayEnded("won");
        else replayLimiterOut();
        return;
    }
    lockBoard();
    stopTimer();
    stopWarningLoop();
    AudioEngine::getInstance().pauseAllEffects();
    GeneralCaller::levelScore(gm->currentLevel, gm->score());
    if (decision == LevelSession::Decision::Won) {
        // The life, the stars and the unlocked level: one write when the
        // win has been handed over.
        SaveGame::Batch batch;
        // The win gives back the life of this level: take it first if the
        // level was won within its first second.
        takeLife();
        gm->gameWin();
        finishReplay(Replay::Outcome::Won);
    } else {
        openExtraLimiterPopUp();
    }
}

void GameLayer::openExtraLimiterPopUp() {
    if (isTimeLevel()) useExtraSeconds();
    else useExtraMoves();
}

void GameLayer::useExtraMoves() {
    if (!session().canContinue()) return;
    if (SaveGame::GetInstance()->record().extraMovesPack < 1) {
        closeStorageItemsPopUp();
        return;
    }
    auto popup = ExtraLimiterPopUp::create(*this, false);
    addChild(popup, 20, kTagExtraLimiterPopUp);
    extraLimiterPopUp_ = popup;
}

void GameLayer::useExtraSeconds() {
    if (!session().canContinue()) return;
    if (SaveGame::GetInstance()->record().extraSecondsPack < 1) {
        closeStorageItemsPopUp();
        return;
    }
    auto popup = ExtraLimiterPopUp::create(*this, true);
    addChild(popup, 20, kTagExtraLimiterPopUp);
    extraLimiterPopUp_ = popup;
}

void GameLayer::consumeStoredItem() {
    if (isTimeLevel()) consumeExtraSecondsPack();
    else consumeExtraMovesPack();
}

void GameLayer::consumeExtraMovesPack() {
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    if (!session().canContinue() || save->record().extraMovesPack < 1) return;
    save->setUpExtraMovesPack(-1);
    save->flush();
    noteEntry({Replay::Entry::Continue, 0, {}});
    session().grantMoves(5);
    updateMovesLabel(gm->movesLeft());
    if (auto p = extraLimiterPopUp_.lock()) p->closePopUp(PopUp::CloseUp);
    extraLimiterPopUp_.reset();
    gm->continuePlaying();
    unlockBoard();
}

void GameLayer::consumeExtraSecondsPack() {
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    if (!session().canContinue() || save->record().extraSecondsPack < 1) return;
    save->setUpExtraSecondsPack(-1);
    save->flush();
    noteEntry({Replay::Entry::Continue, 0, {}});
    session().grantSeconds(15);
    updateTimeLabel(session().secondsLeft);
    if (auto p = extraLimiterPopUp_.lock()) p->closePopUp(PopUp::CloseUp);
    extraLimiterPopUp_.reset();
    gm->continuePlaying();
    unlockBoard();
    startTimer();
}

void GameLayer::closeStorageItemsPopUp() {
    GameManager* gm = GameManager::GetInstance();
    if (!session().handOverLoss()) return;
    if (auto p = extraLimiterPopUp_.lock()) p->closePopUp(PopUp::CloseUp);
    extraLimiterPopUp_.reset();
    takeLife();
    finishReplay(Replay::Outcome::Lost);
    gm->gameLose();
}

// 2.5 s into a time bomb's explosion: the play screen goes down and the
// sound effects pause. The board's own timers carry the explosion on to the
// loss (GameManager::timeBombExplode), so the board is not stopped here.
void GameLayer::timeBombExplosionClean() {
    stopTimer();
    stopWarningLoop();
    setBoosterMode(kMagicWand, false);
    setBoosterMode(kFreeMove, false);
    setBoosterMode(kBroom, false);
    justClearGameLayerUI();
    AudioEngine::getInstance().pauseAllEffects();
}

void GameLayer::timeBombExplode() {
    GameManager* gm = GameManager::GetInstance();
    if (!session().handOverLoss()) return;
    stopTimer();
    if (playing_) {
        replayEnded("lost");
        return;
    }
    takeLife();
    finishReplay(Replay::Outcome::Lost);
    gm->timeBombExplode();
}

void GameLayer::loserGiveUp() {
    session().handedOver = true;
    stopTimer();
    stopWarningLoop();
    SoundManager::GetInstance()->playWithDelay("LevelFailed.mp3", 0.5f);
    clearGameLayerUI();
    callWithDelay(0.5, [this] { showGameLosePopUp(); });
}

void GameLayer::callWithDelay(double seconds, std::function<void()> fn) {
    auto node = Node::create();
    addChild(node, 0, kTagDelayedCall);
    node->runAction(Sequence::of(DelayTime::create(seconds), CallFunc::create([fn = std::move(fn)] { fn(); }),
                                 RemoveSelf::create()));
}
