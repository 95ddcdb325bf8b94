// The play screen's replays: recording the level as it is played, and
// playing a recorded one back (GameLayer.h, "replays").

#include "game/level/GameLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Version.h"
#include "game/board/Board.h"
#include "game/bridge/CorvelLog.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelUi.h"
#include "game/level/ReplayStore.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "game/ui/Notice.h"

using namespace engine;
using namespace levelui;

namespace {

// Game time after the screen starts at which a replay skips a tutorial's
// pages (as the simulator does): the player's actions play on the
// tutorial's board.
constexpr double kTutorialSkipSeconds = 0.6;
// An entry is due at the first frame at or past its time (times are kept
// to 0.1 ms; a frame is 16.7 ms).
constexpr double kDueSlack = 1e-3;
// The replay's touches: their own id, and a drag past the 30 points a swipe needs.
constexpr int kReplayTouch = 9;
constexpr float kReplayDrag = 40;

Scheduler& gameClock() { return Director::getInstance().getScheduler(); }

} // namespace

void GameLayer::watch(std::shared_ptr<const Replay> replay) {
    if (!replay) return;
    GameManager* gm = GameManager::GetInstance();
    nextReplay_ = std::move(replay);
    gm->currentLevel = nextReplay_->level;
    gm->runSceneWithID(SceneGame);
    nextReplay_.reset();
}

// At the session's start, before anything draws from the random source.
void GameLayer::beginReplay() {
    GameManager* gm = GameManager::GetInstance();
    playing_ = nextReplay_;
    nextReplay_.reset();
    if (playing_) {
        replayModeOn_ = true;
        const Replay& r = *playing_;
        const bool retuned = LevelDesign::recordOf(r.level) != r.record;
        Random::resume({r.seed, r.draws});
        savedPreLevelChoice_ = {gm->magicBookSelected, gm->fireCrystalSelected, gm->batSelected};
        gm->magicBookSelected = r.book;
        gm->fireCrystalSelected = r.fireCrystal;
        gm->batSelected = r.bat;
        LevelDesign::playRecord(r.level, r.record);
        std::string says;
        if (r.version != kVersion) says = "This replay was made with version " + r.version + "; it may play differently.";
        if (retuned) says += std::string(says.empty() ? "" : "\n") + "The level has changed since: it plays as it was then.";
        if (!says.empty()) {
            CorvelLog::uLog("[GameLayer] replay of level %i: %s", r.level, says.c_str());
            callWithDelay(0.8, [says] { Notice::show(says); });
        }
        return;
    }
    recording_ = Replay{};
    recordingDone_ = false;
    Replay& r = recording_;
    r.version = kVersion;
    r.level = gm->currentLevel;
    const Random::Position at = Random::position();
    r.seed = at.seed;
    r.draws = at.draws;
    r.book = gm->magicBookSelected;
    r.fireCrystal = gm->fireCrystalSelected;
    r.bat = gm->batSelected;
    r.record = LevelDesign::recordOf(r.level);
    // Target and limit as in force (the remote configuration may retune them).
    r.record[1] = LevelDesign::getTargetScore(r.level);
    r.record[0] = r.record[3] == 1 ? LevelDesign::getTime(r.level) : LevelDesign::getMaxMoves(r.level);
}

void GameLayer::noteEntry(Replay::Entry e) {
    if (playing_ || recordingDone_ || recording_.level == 0) return;
    if (recording_.entries.size() >= Replay::kMaxEntries) return;
    e.t = std::max(0.0, gameClock().now() - replayOrigin_);
    recording_.entries.push_back(std::move(e));
}

void GameLayer::noteAction(const PlayerAction& action) {
    Replay::Entry e;
    e.action = action;
    noteEntry(std::move(e));
}

void GameLayer::finishReplay(Replay::Outcome outcome) {
    if (playing_ || recordingDone_ || recording_.level == 0) return;
    recordingDone_ = true;
    GameManager* gm = GameManager::GetInstance();
    recording_.outcome = outcome;
    recording_.score = gm->score();
    lastReplay_ = std::make_shared<Replay>(recording_);
    if (!keepReplays_) return;
    std::string error;
    lastReplayFile_ = ReplayStore::save(*lastReplay_, outcome == Replay::Outcome::Won && gm->newHighScore, error);
    if (lastReplayFile_.empty()) CorvelLog::uLog("[GameLayer] the replay was not kept: %s", error.c_str());
}

// ------------------------------------------------------------ playing back

void GameLayer::showReplayBadge() {
    if (auto old = getChildByTag(kTagReplayBadge)) old->removeFromParent();
    const std::string caption = replayOver_ ? "Replay over - tap to leave" : "Replay " + std::to_string(replaySpeed_) + "x";
    auto label = text(caption, kMagicFont, 52);
    label->setAnchorPoint({0.5f, 0.5f});
    // Between the top displays and the board, clear of both.
    label->setPosition(W() * 0.5f, H() * 0.845f);
    addChild(label, 30, kTagReplayBadge);
}

void GameLayer::cycleReplaySpeed() {
    if (!playing_) return;
    replaySpeed_ = replaySpeed_ == 1 ? 2 : replaySpeed_ == 2 ? 4 : 1;
    Director::getInstance().setSpeed(replaySpeed_);
    showReplayBadge();
}

void GameLayer::replayFrame() {
    if (!playing_ || replayOver_ || !board_ || !isRunning()) return;
    const double now = gameClock().now() - replayOrigin_;
    if (Tutorial::showTutorial() && tutorialShown_) {
        // The pages go first; the actions play on after them, as in the simulator.
        if (now + kDueSlack < kTutorialSkipSeconds) return;
        skipTutorialInGame();
    }
    const auto& entries = playing_->entries;
    bool played = false;
    while (playIndex_ < entries.size()) {
        const Replay::Entry& e = entries[playIndex_];
        if (e.kind == Replay::Entry::Continue || e.t > now + kDueSlack) break;
        if (!replayEntry(e)) break;
        ++playIndex_;
        played = true;
    }
    // What was just played runs first (its frames decide whether the level ends).
    if (played) return;
    // Every action played and the board waits for the next: the player left
    // here (or the level played differently from the recording).
    GameManager* gm = GameManager::GetInstance();
    if (playIndex_ == entries.size() && !board_->locked && !gm->levelOver() && !popUpOpen_ &&
        !Tutorial::showTutorial() && now + kDueSlack >= (entries.empty() ? 0 : entries.back().t))
        replayEnded(playing_->outcome == Replay::Outcome::Left ? "left" : "its actions ran out");
}

// The entry goes in as the player's own input did: touches on the board
// through the touch dispatcher (the replay's own listener lets them pass),
// the booster bar's buttons by their handlers.
bool GameLayer::replayEntry(const Replay::Entry& e) {
    GameManager* gm = GameManager::GetInstance();
    if (!board_ || board_->locked || gm->levelOver() || popUpOpen_) return false;
    if (e.kind == Replay::Entry::FreeMove) {
        useFreeMove();
        return true;
    }
    TouchDispatcher& touch = Director::getInstance().getTouchDispatcher();
    const PlayerAction& a = e.action;
    auto at = [this](int x, int y) { return board_->cellScreenPosition(x, y); };
    auto tapCell = [&](int x, int y) {
        touch.touchBegan(kReplayTouch, at(x, y));
        touch.touchEnded(kReplayTouch, at(x, y));
    };
    injecting_ = true;
    switch (a.kind) {
    case PlayerAction::Swap: {
        // Rows count downward on the board, upward on the screen.
        const Vec2 from = at(a.x, a.y), to = from + Vec2{a.dx * kReplayDrag, -a.dy * kReplayDrag};
        touch.touchBegan(kReplayTouch, from);
        touch.touchMoved(kReplayTouch, to);
        touch.touchEnded(kReplayTouch, to);
        break;
    }
    case PlayerAction::Broom:
        useBroom();
        if (!broomMode_) break;
        tapCell(a.x, a.y);
        if (broomMode_) useBroom(); // the cell did not take it: put it down
        break;
    case PlayerAction::Wizard: useWizardSpell(); break;
    case PlayerAction::Wand:
        useMagicWand();
        if (!magicWandMode_ || a.cells.empty()) break;
        touch.touchBegan(kReplayTouch, at(int(a.cells[0].x), int(a.cells[0].y)));
        for (size_t i = 1; i < a.cells.size(); ++i) touch.touchMoved(kReplayTouch, at(int(a.cells[i].x), int(a.cells[i].y)));
        touch.touchEnded(kReplayTouch, at(int(a.cells.back().x), int(a.cells.back().y)));
        if (magicWandMode_) useMagicWand();
        break;
    case PlayerAction::Bat: tapCell(a.x, a.y); break;
    }
    injecting_ = false;
    return true;
}

void GameLayer::replayLimiterOut() {
    GameManager* gm = GameManager::GetInstance();
    const auto& entries = playing_->entries;
    if (playIndex_ < entries.size() && entries[playIndex_].kind == Replay::Entry::Continue && session().canContinue()) {
        ++playIndex_;
        if (isTimeLevel()) {
            session().grantSeconds(15);
            updateTimeLabel(session().secondsLeft);
        } else {
            session().grantMoves(5);
            updateMovesLabel(gm->movesLeft());
        }
        gm->continuePlaying();
        unlockBoard();
        if (isTimeLevel()) startTimer();
        return;
    }
    session().handOverLoss();
    replayEnded("lost");
}

void GameLayer::replayEnded(const std::string& how) {
    if (replayOver_) return;
    replayOver_ = true;
    lockBoard();
    stopTimer();
    stopWarningLoop();
    CorvelLog::uLog("[GameLayer] replay of level %i over: %s, score %i", playing_->level, how.c_str(),
                    GameManager::GetInstance()->score());
    Director::getInstance().setSpeed(1);
    showReplayBadge();
}

void GameLayer::endReplayMode() {
    if (!replayModeOn_) return;
    replayModeOn_ = false;
    GameManager* gm = GameManager::GetInstance();
    gm->magicBookSelected = savedPreLevelChoice_[0];
    gm->fireCrystalSelected = savedPreLevelChoice_[1];
    gm->batSelected = savedPreLevelChoice_[2];
    LevelDesign::endPlayRecord();
    if (Director::exists()) {
        Director::getInstance().setSpeed(1);
        Director::getInstance().getScheduler().holdFrames(this, false);
    }
}

void GameLayer::startPlayback() {
    Director& director = Director::getInstance();
    // Every frame is run one by one (no jumps over frames at rest), so each
    // entry plays at the frame it was played at.
    director.getScheduler().holdFrames(this, true);
    std::weak_ptr<Node> weak = ptr();
    director.addFrameStartHook([weak] {
        if (auto p = weak.lock()) static_cast<GameLayer*>(p.get())->replayFrame();
    });
    // The player's touches change the speed (or leave once it is over) and
    // reach nothing else: not the board, the booster bar or the settings.
    TouchListener touch;
    touch.priority = -100000;
    touch.swallow = true;
    touch.onBegan = [weak](const Touch&) {
        auto p = weak.lock();
        if (!p) return false;
        auto* self = static_cast<GameLayer*>(p.get());
        if (self->injecting_) return false; // the replay's own touches go on to the board
        if (self->isReplayOver()) self->leaveReplay();
        else self->cycleReplaySpeed();
        return true;
    };
    director.getTouchDispatcher().addListener(this, std::move(touch));
    showReplayBadge();
}

void GameLayer::leaveReplay() {
    if (!playing_ || leavingToMap_) return;
    leavingToMap_ = true;
    replayOver_ = true;
    endReplayMode();
    GameManager::GetInstance()->runSceneWithID(SceneWorldMap);
}

void GameLayer::preLevelBoostersUsed(const std::array<bool, 3>& placed) {
    // A replay's pre-level boosters cost the player nothing.
    if (!playing_) spendPreLevelBoosters(placed, *this);
}
