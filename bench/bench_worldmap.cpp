// The world map drawn offscreen at 768 x 1024 with the generated art and a
// finished game (every level button, secret level, star and ornament shown):
//   - building the map scene, with the pictures already loaded (warm) and
//     from an empty picture cache (cold);
//   - the frame time while a finger pans the map up and down at the
//     smallest zoom and at a middle one (mean and 99th percentile).

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/leveldata/LevelDesign.h"
#include "game/progress/SaveGame.h"
#include "game/ui/PanZoomLayer.h"
#include "game/ui/WorldMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

const char* kAtlases[] = {"MapHud.plist",       "PopUps1.plist",       "Help.plist",          "BoardOrbs.plist",
                          "BoardHud.plist",     "BigBoosters1.plist",  "BigBoosters2.plist",  "RequestPopUp.plist",
                          "SelectWorldPopUp.plist", "HalloweenSale.plist", "BoardRollingSphere.plist",
                          "MapOrnaments1.plist"};

struct Sandbox {
    std::string data;
    bool drawing = false;

    explicit Sandbox(int world) {
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-bench-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        data = made ? made : "/tmp";
        DataDir::setOverride(data);
        SettingsStore::reopenShared();
        SaveGame::GetInstance()->reload();
        GameManager::GetInstance()->reset();
        Director::reset();
        Random::seed(99);
        AudioEngine::getInstance().useNullBackend();
        BackendConfig config;
        config.width = 768;
        config.height = 1024;
        config.offscreen = true;
        config.waitForDrawing = true; // each frame measured is a frame drawn
        std::string error;
        auto backend = createSdlBackend(config, error);
        drawing = backend != nullptr;
        Director::getInstance().setBackend(drawing ? std::move(backend) : createHeadlessBackend(config));
        Director::getInstance().setDesignResolutionSize(768, 1024);
        const std::string res = std::string(NOCTURNA_RESOURCE_DIR);
        Resources::setSearchPaths({res + "/ipad", res});
        setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);
        loadAtlases();
        // A finished game: everything on the map shows.
        SaveGame* save = SaveGame::GetInstance();
        for (int i = 0; i < SaveRecord::kLevels; ++i) {
            save->setStars(i, 1 + i % 3);
            save->setLevelUnlocked(i + 1, true);
        }
        for (int s = 0; s < SaveRecord::kSecretLevels; ++s) {
            save->setStarsSecret(s, 3);
            save->setSecretLevelUnlocked(s, true);
        }
        save->setValueLives(3);
        GameManager* gm = GameManager::GetInstance();
        gm->currentWorld = world;
        gm->currentScene = SceneWorldMap;
    }
    ~Sandbox() {
        Director::reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        DataDir::clearOverride();
    }
    static void loadAtlases() {
        for (const char* a : kAtlases) SpriteFrameCache::getInstance().addSpriteFramesWithFile(a);
    }
};

WorldMap* showMap() {
    auto scene = WorldMap::sceneForCurrentWorld();
    Director::getInstance().replaceScene(scene);
    return dynamic_cast<WorldMap*>(GameManager::GetInstance()->getWorldMapLayer());
}

void report(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    if (frames.empty()) return;
    double sum = 0;
    for (double f : frames) sum += f;
    state.counters["mean_ms"] = sum / double(frames.size());
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
}

} // namespace

// Building the scene of a world whose pictures are loaded already.
static void BM_BuildWorldMapWarm(benchmark::State& state) {
    Sandbox box(static_cast<int>(state.range(0)));
    showMap();
    Director::getInstance().drawScene(); // every picture uploaded once
    for (auto _ : state) {
        auto scene = WorldMap::sceneForCurrentWorld();
        benchmark::DoNotOptimize(scene.get());
    }
    state.counters["drawn"] = box.drawing ? 1 : 0;
}
BENCHMARK(BM_BuildWorldMapWarm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Building it from an empty picture cache, up to its first frame on screen.
static void BM_BuildWorldMapCold(benchmark::State& state) {
    Sandbox box(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Director::getInstance().replaceScene(Scene::create());
        TextureCache::getInstance().removeAll();
        SpriteFrameCache::getInstance().removeAll();
        Sandbox::loadAtlases();
        state.ResumeTiming();
        showMap();
        Director::getInstance().drawScene();
    }
    state.counters["drawn"] = box.drawing ? 1 : 0;
}
BENCHMARK(BM_BuildWorldMapCold)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);

// A finger pans the map up and down; each iteration is one frame.
static void BM_PanFrame(benchmark::State& state) {
    Sandbox box(1);
    WorldMap* map = showMap();
    PanZoomLayer* c = map->getContainer();
    const float zoom = static_cast<float>(state.range(0)) / 100.0f;
    c->setScale(std::max(c->getMinScale(), zoom));
    c->setPosition(c->clampToBounds({0, 0}));
    auto& director = Director::getInstance();
    auto& touches = director.getTouchDispatcher();
    for (int i = 0; i < 30; ++i) {
        director.stepFrame();
        director.drawScene();
    }
    std::vector<double> frames;
    Vec2 finger{384, 300};
    float step = 12;
    touches.touchBegan(0, finger);
    for (auto _ : state) {
        // Back and forth between the map's ends.
        const float h = c->getContentSize().height * c->getScaleY();
        if (c->getPositionY() < 1024 - h + 40) step = -12;
        if (c->getPositionY() > -40) step = 12;
        finger.y += -step;
        if (finger.y < 100 || finger.y > 924) {
            touches.touchEnded(0, finger);
            finger.y = step > 0 ? 900 : 124;
            touches.touchBegan(0, finger);
        }
        touches.touchMoved(0, finger);
        const auto t0 = std::chrono::steady_clock::now();
        director.stepFrame();
        director.drawScene();
        const auto t1 = std::chrono::steady_clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    touches.touchEnded(0, finger);
    report(state, frames);
    state.counters["drawn"] = box.drawing ? 1 : 0;
}
BENCHMARK(BM_PanFrame)->Arg(0)->Arg(80)->Iterations(900)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
