#include "game/start/GameApp.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Motion.h"
#include "engine/core/Resources.h"
#include "engine/graphics/TextureCache.h"
#include "game/board/SpecialCombos.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/GeneralCaller.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/GameLayer.h"
#include "game/leveldata/LevelDesign.h"
#include "game/online/DataSource.h"
#include "game/online/OnlineServices.h"
#include "game/ui/SocialScreens.h"
#include "game/online/WebService.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"
#include "game/progress/SystemTime.h"
#include "game/start/Loading.h"
#include "game/start/NativeWiring.h"
#include "game/ui/DailyGift.h"
#include "game/ui/WorldMap.h"

#include "engine/platform/Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#ifndef NOCTURNA_RESOURCE_DIR
#define NOCTURNA_RESOURCE_DIR "resources"
#endif
// The installed resources, relative to the installed program's folder.
#ifndef NOCTURNA_INSTALLED_RESOURCES
#define NOCTURNA_INSTALLED_RESOURCES "../share/nocturna"
#endif

namespace {

constexpr int kFullAtNine = 32399;     // the last second before 09:00
constexpr int kFullAtNinePm = 75599;   // the last second before 21:00
constexpr int kNightDelay = 43200;
constexpr double kRelayoutDelay = 0.25; // seconds after the last resize

} // namespace

GameApp& GameApp::getInstance() {
    static GameApp app;
    return app;
}

namespace {

// The installed copy beside the program, when there is one.
std::string installedResources() {
    const std::string folder = engine::executableFolder();
    if (folder.empty()) return std::string();
    const std::filesystem::path p = std::filesystem::path(folder) / NOCTURNA_INSTALLED_RESOURCES;
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) return std::string();
    return p.lexically_normal().string();
}

} // namespace

std::string GameApp::resourceRoot() {
    const char* env = std::getenv("NOCTURNA_RESOURCES");
    if (env && *env) return env;
    if (std::string installed = installedResources(); !installed.empty()) return installed;
    return NOCTURNA_RESOURCE_DIR;
}

std::string GameApp::resourceRootOrigin() {
    const char* env = std::getenv("NOCTURNA_RESOURCES");
    if (env && *env) return "the folder NOCTURNA_RESOURCES names";
    if (!installedResources().empty()) return "the folder installed with the program";
    const std::filesystem::path beside =
        std::filesystem::path(engine::executableFolder()) / NOCTURNA_INSTALLED_RESOURCES;
    return "the build's folder, as " + beside.lexically_normal().string() +
           " does not exist; NOCTURNA_RESOURCES may name another";
}

std::vector<std::string> GameApp::searchPathsFor(const ResolutionClass& rc, const std::string& root) {
    std::string base = root.empty() ? "." : root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return {base + "/" + rc.folder, base};
}

void GameApp::installScenes() {
    GameManager* gm = GameManager::GetInstance();
    gm->setSceneBuilder(SceneWorldMap, [] { return WorldMap::sceneForCurrentWorld(); });
    gm->setSceneBuilder(SceneGame, [] { return createSceneGame(); });
}

bool GameApp::applicationDidFinishLaunching(const Options& options) {
    options_ = options;
    auto& director = engine::Director::getInstance();

    // Resolution class, search paths, content scale, design resolution.
    engine::Size frame = director.getFrameSize();
    resolution_ = chooseResolutionClassForWindow(static_cast<int>(frame.width), static_cast<int>(frame.height));
    const std::string root = options.resourceDir.empty() ? resourceRoot() : options.resourceDir;
    engine::Resources::setSearchPaths(searchPathsFor(resolution_, root));
    // Pictures are drawn for each class's design size, so one pixel is one point.
    director.setContentScaleFactor(1);
    director.setDesignResolutionSize(static_cast<float>(resolution_.designWidth),
                                     static_cast<float>(resolution_.designHeight));
    CorvelLog::uLog("[GameApp] frame %dx%d: class %d (%s), design %dx%d", static_cast<int>(frame.width),
                    static_cast<int>(frame.height), resolution_.device, resolution_.folder, resolution_.designWidth,
                    resolution_.designHeight);

    // The levels are the game: a table without any (missing, unreadable,
    // empty) stops the start here, said in the log and to the caller.
    const LevelTable& table = LevelDesign::table();
    if (table.records.empty()) {
        startFailure_ = "no level to play: " + (table.errors.empty() ? std::string("the level table is empty")
                                                                      : table.errors.front());
        CorvelLog::uLog("[GameApp] cannot start: %s", startFailure_.c_str());
        return false;
    }
    startFailure_.clear();

    // The remote configuration (stored values, then its download) and the sound switches.
    if (options.onlineServices) {
        LevelDesign::useRemoteConfiguration();
        OnlineServices::install();
        SocialScreens::install();
        DataSource::GetInstance();
        DailyGift::installOnMap();
    }
    SoundManager::GetInstance();
    // The player's "Reduce motion" choice holds from the first scene on.
    engine::Motion::setReduced(SaveGame::GetInstance()->getReduceMotion());

    // One frame every 1/60 s.
    director.setAnimationInterval(1.0 / 60.0);

    // The visible size for every screen's layout.
    engine::Size visible = director.getVisibleSize();
    setScreenGlobals(resolution_, static_cast<int>(visible.width), static_cast<int>(visible.height));

    // Nothing pending from the last session.
    GeneralCaller::cancelNotifications();

    // The saved game's update for a new version.
    runNewVersionUpdate();

    // Calls from the Android side arrive on its threads; the frame hands them
    // over (posting wakes the resting loop).
    director.addFrameStartHook([] { MainThreadQueue::shared().drainForFrame(); });

    director.setResizeHandler([](engine::Size v) {
        GameApp::getInstance().windowResized(static_cast<int>(v.width), static_cast<int>(v.height));
    });
    // A scene on screen holds the pixels of its own pictures only: those of
    // the scene before are freed (and decode again if it comes back).
    director.setSceneShownHook([](uint64_t firstEpoch) {
        const int freed = engine::TextureCache::getInstance().unloadUnusedSince(firstEpoch);
        if (freed > 0) CorvelLog::uLog("[GameApp] freed the pixels of %d pictures the new scene does not show", freed);
    });

    director.setLifecycleHandlers([] { GameApp::getInstance().applicationDidEnterBackground(); },
                                  [] { GameApp::getInstance().applicationWillEnterForeground(); });

    // The loading scene, at once.
    GameManager* gm = GameManager::GetInstance();
    LevelDesign::setCurrentLevelSource([] { return GameManager::GetInstance()->currentLevel; });
    installScenes();
    // What the Android side's calls reach.
    NativeWiring::install();
    // The board's special effects, enemies and boosters.
    SpecialCombos::install();
    gm->previousScene = SceneLoading;
    gm->currentScene = SceneLoading;
    director.runWithScene(Loading::scene(options.startLevel));

    // The device report and the resend of failed calls.
    if (options.onlineServices) {
        ProgressReports reports;
        reports.updateHighscore = [](int level, int score) { WebService::updateHighscore(level, score); };
        reports.updatePlayerLevel = [](int level, int score) { WebService::updatePlayerLevel(level, score); };
        gm->setProgressReports(std::move(reports));
        OnlineServices::sendReports();
    }
    return true;
}

void GameApp::windowResized(int visibleWidth, int visibleHeight) {
    CorvelLog::uLog("[GameApp] window resized: visible %dx%d", visibleWidth, visibleHeight);
    requestVisibleSize(visibleWidth, visibleHeight);
    // A window dragged to size sends many sizes: the map is rebuilt once,
    // a moment after the last.
    static const char key = 0;
    auto& scheduler = engine::Director::getInstance().getScheduler();
    scheduler.unschedule("relayoutMap", &key);
    scheduler.scheduleOnce(
        [](float) {
            GameManager* gm = GameManager::GetInstance();
            if (gm->inWorldMap() && !engine::Director::getInstance().isInTransition())
                gm->runSceneWithID(SceneWorldMap);
        },
        &key, kRelayoutDelay, "relayoutMap");
}

void GameApp::applicationDidEnterBackground() {
    auto& director = engine::Director::getInstance();
    director.pause();
    engine::AudioEngine::getInstance().pauseAll();
    if (SaveGame::GetInstance()->getNotificationState()) scheduleNotifications();
    // The process may be stopped any time now: the saved game is on disk.
    SaveGame::GetInstance()->commit();
}

void GameApp::applicationWillEnterForeground() {
    auto& director = engine::Director::getInstance();
    director.resume();
    engine::AudioEngine::getInstance().resumeAll();
    if (options_.onlineServices) OnlineServices::refreshConfiguration();
    GeneralCaller::cancelNotifications();
    GeneralCaller::fetchAdvertisingId();
    if (options_.onlineServices) OnlineServices::sendReports();
}

GameApp::NotificationPlan GameApp::planNotifications(int lives, int remainMinutes, int remainSeconds,
                                                     int secondOfDay, int hour, int minute) {
    NotificationPlan plan;
    if (lives > LifeClock::kMaxLives - 1) return plan;
    plan.livesNotice = true;
    // In 64 bits: a damaged save can hand in any lives or countdown.
    const int64_t t = int64_t{LifeClock::kMaxLives - 1 - int64_t{lives}} * LifeClock::kPeriodSeconds +
                      int64_t{remainMinutes} * 60 + remainSeconds;
    const int64_t s = secondOfDay;
    if (s + t > kFullAtNinePm) {
        plan.delaySeconds = kNightDelay;
    } else if (s + t > kFullAtNine) {
        plan.delaySeconds = static_cast<int>(std::max<int64_t>(t, 0));
        plan.hour = hour;
        plan.minute = minute + 1;
    } else {
        plan.delaySeconds = kFullAtNine + 1 - s;
    }
    return plan;
}

void GameApp::scheduleNotifications() {
    // Building the clock credits what it owes first.
    LifeClock clock;
    const NotificationPlan plan =
        planNotifications(SaveGame::GetInstance()->getLives(), LifeClock::getRemainMinutes(),
                          LifeClock::getRemainSeconds(), SystemTime::getSecondOfDay(), SystemTime::getHour(),
                          SystemTime::getMinute());
    if (plan.livesNotice) GeneralCaller::notifications(plan.hour, plan.minute, plan.delaySeconds);
    GeneralCaller::scheduleRemindNotifications();
}

void GameApp::runNewVersionUpdate() {
    SaveGame* save = SaveGame::GetInstance();
    if (!save->getNewVersion()) return;
    // Secret levels opened by levels completed before they existed.
    for (int n = 0; n < SaveRecord::kLevels && save->getLevelUnlocked(n); ++n) {
        const int secret = LevelDesign::secretLevelUnlock(n);
        if (secret > 0) save->setSecretLevelUnlocked(secret - 1, true);
    }
    if (save->getStars(119) >= 1) save->setLevelUnlocked(120, true); // level 120 completed
    save->setNewVersion(false);
    save->flush();
    if (save->getStars(59) >= 1) {
        save->setLevelUnlocked(61, true); // level 62
        save->flush();
    }
}
