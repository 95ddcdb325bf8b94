#include "game/flow/GameApp.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "game/bridge/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/graphics/TextureCache.h"
#include "game/board/SpecialCombos.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/GeneralCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Loading.h"
#include "game/flow/SoundManager.h"
#include "game/level/GameLayer.h"
#include "game/level/LevelDesign.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"
#include "game/progress/SystemTime.h"
#include "game/ui/WorldMap.h"

#include <cstdlib>

#ifndef NOCTURNA_RESOURCE_DIR
#define NOCTURNA_RESOURCE_DIR "resources"
#endif

namespace {

constexpr int kFullAtNine = 32399;     // the last second before 09:00
constexpr int kFullAtNinePm = 75599;   // the last second before 21:00
constexpr int kNightDelay = 43200;

} // namespace

GameApp& GameApp::getInstance() {
    static GameApp app;
    return app;
}

std::string GameApp::resourceRoot() {
    const char* env = std::getenv("NOCTURNA_RESOURCES");
    if (env && *env) return env;
    return NOCTURNA_RESOURCE_DIR;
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

    // 1. Resolution class, search paths, content scale, design resolution.
    engine::Size frame = director.getFrameSize();
    resolution_ = chooseResolutionClass(static_cast<int>(frame.width), static_cast<int>(frame.height));
    const std::string root = options.resourceDir.empty() ? resourceRoot() : options.resourceDir;
    engine::Resources::setSearchPaths(searchPathsFor(resolution_, root));
    // Pictures are drawn for each class's design size, so one pixel is one point.
    director.setContentScaleFactor(1);
    director.setDesignResolutionSize(static_cast<float>(resolution_.designWidth),
                                     static_cast<float>(resolution_.designHeight));
    CorvelLog::uLog("[GameApp] frame %dx%d: class %d (%s), design %dx%d", static_cast<int>(frame.width),
                    static_cast<int>(frame.height), resolution_.device, resolution_.folder, resolution_.designWidth,
                    resolution_.designHeight);

    // 2. The sound switches (the remote configuration joins here when it exists).
    SoundManager::GetInstance();

    // 3. One frame every 1/60 s.
    director.setAnimationInterval(1.0 / 60.0);

    // 4. The visible size for every screen's layout.
    engine::Size visible = director.getVisibleSize();
    setScreenGlobals(resolution_, static_cast<int>(visible.width), static_cast<int>(visible.height));

    // 5. Nothing pending from the last session.
    GeneralCaller::cancelNotifications();

    // 6. The saved game's update for a new version.
    runNewVersionUpdate();

    // Calls from the Android side arrive on its threads; the frame hands them over.
    director.addFrameStartHook([] {
        MainThreadQueue::shared().drain(engine::Director::getInstance().getScheduler().now());
    });

    // A scene on screen holds the pixels of its own pictures only: those of
    // the scene before are freed (and decode again if it comes back).
    director.setSceneShownHook([](uint64_t firstEpoch) {
        const int freed = engine::TextureCache::getInstance().unloadUnusedSince(firstEpoch);
        if (freed > 0) CorvelLog::uLog("[GameApp] freed the pixels of %d pictures the new scene does not show", freed);
    });

    director.setLifecycleHandlers([] { GameApp::getInstance().applicationDidEnterBackground(); },
                                  [] { GameApp::getInstance().applicationWillEnterForeground(); });

    // 7. The loading scene, at once.
    GameManager* gm = GameManager::GetInstance();
    LevelDesign::setCurrentLevelSource([] { return GameManager::GetInstance()->currentLevel; });
    installScenes();
    // The board's special effects, enemies and boosters.
    SpecialCombos::install();
    gm->previousScene = SceneLoading;
    gm->currentScene = SceneLoading;
    director.runWithScene(Loading::scene(options.startLevel));
    return true;
}

void GameApp::applicationDidEnterBackground() {
    auto& director = engine::Director::getInstance();
    director.pause();
    engine::AudioEngine::getInstance().pauseAll();
    if (SaveGame::GetInstance()->getNotificationState()) scheduleNotifications();
}

void GameApp::applicationWillEnterForeground() {
    auto& director = engine::Director::getInstance();
    director.resume();
    engine::AudioEngine::getInstance().resumeAll();
    GeneralCaller::cancelNotifications();
    GeneralCaller::fetchAdvertisingId();
}

GameApp::NotificationPlan GameApp::planNotifications(int lives, int remainMinutes, int remainSeconds,
                                                     int secondOfDay, int hour, int minute) {
    NotificationPlan plan;
    if (lives > LifeClock::kMaxLives - 1) return plan;
    plan.livesNotice = true;
    const int t = (LifeClock::kMaxLives - 1 - lives) * LifeClock::kPeriodSeconds + remainMinutes * 60 + remainSeconds;
    const int s = secondOfDay;
    if (s + t > kFullAtNinePm) {
        plan.delaySeconds = kNightDelay;
    } else if (s + t > kFullAtNine) {
        plan.delaySeconds = t;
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
