#include "LevelSession.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/board/Board.h"
#include "game/bridge/DesktopBridge.h"
#include "game/bridge/JavaBridge.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/level/GameLayer.h"
#include "game/leveldata/Tutorial.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/SessionRules.h"
#include "game/progress/SaveGame.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace sim {

namespace {

using engine::Vec2;

// Game time one step may take before the session gives up on the board.
// The end-of-level bonus of a board rich in special pieces can chain for
// many minutes of game time and is let run to its end, up to an hour; on
// some four-colour boards it never ends (every piece it sets off makes new
// ones), and those sessions are given up.
constexpr double kStepCap = 3600;
// Game time the board takes to slide in; the first step comes after it.
constexpr double kEntranceSeconds = 0.6;
// How far a drag goes: past the screen's 30-point threshold.
constexpr float kDrag = 40;
// A fixed calendar for the life clock, so nothing depends on the day.
constexpr int64_t kWallClock = 1772892000;
constexpr int kBarBoosters = 99;

// The saved game of this process: a folder of its own under the temporary
// folder, removed when the process that made it ends. Forked workers make
// their own.
class SaveFolder {
public:
    ~SaveFolder() { remove(); }
    void use() {
        if (owner_ != ::getpid()) {
            owner_ = ::getpid();
            // In memory where the system has a place for it: every session
            // flushes the saved game several times, and a synced file on
            // disk costs more than the session's moves.
            std::error_code ec;
            const std::string name = "nocturna-sim-play-" + std::to_string(owner_);
            path_ = std::filesystem::path("/dev/shm") / name;
            if (!std::filesystem::create_directories(path_, ec)) {
                path_ = std::filesystem::temp_directory_path(ec) / name;
                std::filesystem::create_directories(path_, ec);
            }
        }
        engine::DataDir::setOverride(path_.string());
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }
    void remove() {
        if (owner_ != ::getpid() || path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
        owner_ = -1;
    }

private:
    pid_t owner_ = -1;
    std::filesystem::path path_;
};

SaveFolder& saveFolder() {
    static SaveFolder folder;
    return folder;
}

engine::Scheduler& clock() { return engine::Director::getInstance().getScheduler(); }

void freshSave(std::array<bool, 3> pre) {
    saveFolder().use();
    engine::WallClock::set(kWallClock);
    engine::WallClock::setUtcOffsetOverride(0);
    engine::SettingsStore::reopenShared();
    SaveGame* save = SaveGame::GetInstance();
    save->reload();
    save->setValueLives(5);
    save->setValueExtraMovesPack(0);
    save->setValueExtraSecondsPack(0);
    save->setValueBroomPack(kBarBoosters);
    save->setValueFreeMovePack(kBarBoosters);
    save->setValueMagicWandPack(kBarBoosters);
    save->setValueWizardSpellPack(kBarBoosters);
    save->setValueMagicBookPack(pre[0] ? 1 : 0);
    save->setValueFirePlusCrystalPack(pre[1] ? 1 : 0);
    save->setValueBatPack(pre[2] ? 1 : 0);
    // No write of its own: the level's start writes the saved game a moment
    // later, with these values in it.
}

int barCount(const SaveRecord& r, Step::Kind kind) {
    switch (kind) {
    case Step::Broom: return r.broomPack;
    case Step::Wizard: return r.wizardSpellPack;
    case Step::Wand: return r.magicWandPack;
    default: return 0;
    }
}

// The desktop stand-in without the log and the analytics file (a line
// appended to a file for every level start and score; nothing answers
// them and nobody reads the sim's).
class QuietJava : public JavaBackend {
public:
    JavaValue call(const JavaCall& c) override {
        static const char* const kUnheard[] = {"logCrashLytics", "uniqueUsersRatingPopUpEvent",
                                               "uniqueUsersAcceptedPopUpEvent", "numberOfStarsEvent",
                                               "flurryEvent", "levelDesignEvent", "levelEvent", "levelScore"};
        for (const char* m : kUnheard)
            if (std::strcmp(c.method, m) == 0) return {};
        return desktop_.call(c);
    }

private:
    DesktopBridge desktop_;
};

} // namespace

void quietGameLog(bool verbose) {
    if (verbose) {
        engine::setLogSink(nullptr);
        return;
    }
    JavaBridge::setBackend(std::make_shared<QuietJava>());
}

void removeSessionFiles() { saveFolder().remove(); }

LevelSession::LevelSession() = default;

LevelSession::~LevelSession() {
    // The hooks hold this session: the game manager lets go of them first.
    GameManager::GetInstance()->setGameLayer(nullptr);
    layer_.reset();
    engine::Director::reset();
}

bool LevelSession::start(const SessionOptions& options, std::string& error) {
    options_ = options;
    won_ = lost_ = stuck_ = endPhaseSeen_ = false;
    endPhaseStart_ = handOver_ = 0;
    steps_ = refused_ = ticks_ = movesPlayed_ = 0;
    layer_.reset();

    engine::Director::reset();
    GameManager* gm = GameManager::GetInstance();
    gm->reset();
    const bool all = options.preLevelBoosters;
    const std::array<bool, 3> pre = options.preLevelChoice.value_or(std::array<bool, 3>{all, all, all});
    freshSave(pre);
    setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);
    // Leaving the level goes to a plain scene.
    gm->setSceneBuilder(SceneWorldMap, [] { return engine::Scene::create(); });
    gm->magicBookSelected = pre[0];
    gm->fireCrystalSelected = pre[1];
    gm->batSelected = pre[2];

    if (options.draws > 0) engine::Random::resume({options.seed, options.draws});
    else engine::Random::seed(options.seed);
    gm->currentLevel = options.level;
    gm->currentScene = SceneGame;
    LevelDesign::setCurrentLevel(options.level);
    GameLayer::setBoardPictures(options.boardPictures);
    GameLayer::setKeepReplays(false);
    auto scene = createSceneGame();
    GameLayer::setBoardPictures(true);
    if (!scene) {
        error = "level " + std::to_string(options.level) + " cannot be opened";
        return false;
    }
    engine::Director::getInstance().runWithScene(scene);
    for (auto& child : scene->getChildren())
        if (auto l = std::dynamic_pointer_cast<GameLayer>(child)) layer_ = l;
    if (!layer_ || !layer_->getBoard()) {
        error = "level " + std::to_string(options.level) + " has no play screen";
        return false;
    }

    // The session hears the hand-over of the level's end: the screen's own
    // hooks run as before.
    LevelScreenHooks hooks = gm->levelScreen();
    auto win = hooks.showGameWin;
    hooks.showGameWin = [this, win] {
        won_ = true;
        handOver_ = clock().now();
        if (win) win();
    };
    auto giveUp = hooks.loserGiveUp;
    hooks.loserGiveUp = [this, giveUp] {
        lost_ = true;
        handOver_ = clock().now();
        if (giveUp) giveUp();
    };
    auto bomb = hooks.showGameLosePopUp;
    hooks.showGameLosePopUp = [this, bomb] {
        lost_ = true;
        handOver_ = clock().now();
        if (bomb) bomb();
    };
    gm->setGameLayer(layer_, std::move(hooks));

    timeLevel_ = layer_->isTimeLevel();
    lastSeconds_ = layer_->secondsLeft();
    movesLeftAtEnd_ = timeLevel_ ? LevelDesign::getTime() : gm->movesLeft();
    clock().fastForwardFor(kEntranceSeconds);
    // A tutorial level starts on its script's fixed colours; the bots play
    // on as a player who skips the lesson.
    if (Tutorial::showTutorial()) layer_->skipTutorialInGame();
    observe();
    // A board that never settles shows as a session given up.
    settle();
    return true;
}

Board& LevelSession::board() const { return *layer_->getBoard(); }

bool LevelSession::ready() const {
    if (over() || !layer_) return false;
    const GameManager* gm = GameManager::GetInstance();
    return !board().locked && !gm->levelOver() && !layer_->isPopUpOpen();
}

// What the end phase began with, and the ticks of the level clock (an
// hourglass adds seconds; only the clock's own steps of one are counted).
void LevelSession::observe() {
    const GameManager* gm = GameManager::GetInstance();
    if (!endPhaseSeen_) {
        if (gm->levelOver()) {
            endPhaseSeen_ = true;
            endPhaseStart_ = clock().now();
        } else {
            movesLeftAtEnd_ = timeLevel_ ? static_cast<int>(std::lround(layer_->secondsLeft())) : gm->movesLeft();
        }
    }
    if (timeLevel_) {
        const float now = layer_->secondsLeft();
        if (now < lastSeconds_ && !endPhaseSeen_) ticks_ += static_cast<int>(std::lround(lastSeconds_ - now));
        lastSeconds_ = now;
    }
}

// Runs the clock until the board takes a step or the level is handed over.
bool LevelSession::settle() {
    const double start = clock().now();
    while (!over() && !ready()) {
        if (clock().now() - start > kStepCap || !clock().fastForward()) {
            giveUp();
            return false;
        }
        observe();
    }
    return true;
}

void LevelSession::giveUp() { stuck_ = true; }

void LevelSession::waitUntil(double time) {
    const double now = clock().now();
    if (time > now + engine::Scheduler::kEpsilon) wait(time - now);
    else settle();
}

void LevelSession::wait(double seconds) {
    if (over()) return;
    const double end = clock().now() + seconds;
    while (!over() && clock().now() + engine::Scheduler::kEpsilon < end) {
        const double next = clock().timeToNextEvent();
        if (!std::isfinite(next) || clock().now() + next > end + engine::Scheduler::kEpsilon) {
            clock().fastForwardFor(end - clock().now());
            observe();
            break;
        }
        clock().fastForward();
        observe();
    }
    settle();
}

bool LevelSession::touchSwap(int x, int y, Vec2 direction) {
    auto& touch = engine::Director::getInstance().getTouchDispatcher();
    const Vec2 at = board().cellScreenPosition(x, y);
    // Rows count downward on the board, upward on the screen.
    const Vec2 to = at + Vec2{direction.x * kDrag, -direction.y * kDrag};
    touch.touchBegan(0, at);
    touch.touchMoved(0, to);
    touch.touchEnded(0, to);
    return board().locked;
}

bool LevelSession::playBooster(const Step& step) {
    auto& touch = engine::Director::getInstance().getTouchDispatcher();
    const SaveRecord& record = SaveGame::GetInstance()->record();
    const int before = barCount(record, step.kind);
    switch (step.kind) {
    case Step::Broom: {
        layer_->useBroom();
        if (!layer_->isBroomMode()) return false;
        const Vec2 at = board().cellScreenPosition(step.x, step.y);
        touch.touchBegan(0, at);
        touch.touchEnded(0, at);
        // A cell the broom cannot take leaves it armed: put it down again.
        if (layer_->isBroomMode()) {
            layer_->useBroom();
            return false;
        }
        break;
    }
    case Step::Wizard: layer_->useWizardSpell(); break;
    case Step::Wand: {
        layer_->useMagicWand();
        if (!layer_->isMagicWandMode()) return false;
        Vec2 at = board().cellScreenPosition(static_cast<int>(step.cells[0].x), static_cast<int>(step.cells[0].y));
        touch.touchBegan(0, at);
        for (size_t i = 1; i < step.cells.size(); ++i) {
            at = board().cellScreenPosition(static_cast<int>(step.cells[i].x), static_cast<int>(step.cells[i].y));
            touch.touchMoved(0, at);
        }
        touch.touchEnded(0, at);
        if (layer_->isMagicWandMode()) {
            layer_->useMagicWand();
            return false;
        }
        break;
    }
    case Step::Bat: {
        if (board().orbAt(step.x, step.y).type != OrbType::Bat) return false;
        const Vec2 at = board().cellScreenPosition(step.x, step.y);
        touch.touchBegan(0, at);
        touch.touchEnded(0, at);
        return board().locked;
    }
    case Step::Swap: return false;
    }
    return barCount(SaveGame::GetInstance()->record(), step.kind) < before || board().locked;
}

bool LevelSession::play(const Step& step) {
    ++steps_;
    if (timeLevel_ && !over()) wait(options_.thinkSeconds);
    if (!ready()) {
        ++refused_;
        return false;
    }
    bool taken = false;
    if (step.kind == Step::Swap) {
        // A swap that starts on a bat: the touch releases the bat, as on
        // the play screen.
        taken = touchSwap(step.x, step.y, {static_cast<float>(step.dx), static_cast<float>(step.dy)});
    } else {
        taken = playBooster(step);
    }
    if (!taken) {
        ++refused_;
        return false;
    }
    if (step.kind == Step::Swap) ++movesPlayed_;
    settle();
    return true;
}

bool LevelSession::play(const PlayStep& step) {
    if (!step.wait) return play(step.step);
    ++steps_;
    if (over()) {
        ++refused_;
        return false;
    }
    if (timeLevel_) wait(options_.thinkSeconds);
    return true;
}

SessionResult LevelSession::result() const {
    SessionResult r;
    r.level = options_.level;
    r.seed = options_.seed;
    r.won = won_;
    r.lost = lost_;
    r.finished = won_ || lost_;
    r.stuck = stuck_;
    r.timeLevel = timeLevel_;
    const GameManager* gm = GameManager::GetInstance();
    r.score = gm->score();
    r.target = LevelDesign::getTargetScore(options_.level);
    r.stars = won_ ? SessionRules::starsFor(r.score, r.target) : 0;
    r.limit = timeLevel_ ? LevelDesign::getTime(options_.level) : LevelDesign::getMaxMoves(options_.level);
    r.movesLeft = std::max(0, movesLeftAtEnd_);
    if (timeLevel_) {
        r.secondsUsed = ticks_;
        r.movesUsed = movesPlayed_;
    } else {
        r.movesUsed = r.limit - movesLeftAtEnd_;
    }
    r.steps = steps_;
    r.refused = refused_;
    if (endPhaseSeen_) r.endPhaseSeconds = (over() && handOver_ >= endPhaseStart_ ? handOver_ : clock().now()) - endPhaseStart_;
    return r;
}

} // namespace sim
