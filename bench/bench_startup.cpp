// Start-up: from nothing to the first drawn frame of the loading scene,
// offscreen (the player should see the loading scene at once), and the
// loading scene's five steps after it (the preloading, one step a frame).
//
// Each iteration starts cold: a fresh director and SDL renderer, empty
// picture and atlas caches, a freshly loaded saved game.

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/GameManager.h"
#include "game/progress/SaveGame.h"
#include "game/start/GameApp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string tempData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-bench-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    return made ? made : "";
}

// Everything a launch of the process would find empty.
bool coldState() {
    engine::Director::reset();
    engine::TextureCache::getInstance().removeAll();
    engine::SpriteFrameCache::getInstance().removeAll();
    engine::SettingsStore::reopenShared();
    SaveGame::GetInstance()->reload();
    GameManager::GetInstance()->reset();
    engine::BackendConfig config;
    config.width = 720;
    config.height = 1280;
    std::string error;
    auto backend = engine::createSdlBackend(config, error);
    if (!backend) return false;
    engine::Director::getInstance().setBackend(std::move(backend));
    return true;
}

void launch() {
    GameApp::getInstance().applicationDidFinishLaunching();
    auto& d = engine::Director::getInstance();
    d.stepFrame();
    d.drawScene();
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool ok = coldState();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("no SDL video (set SDL_VIDEODRIVER=offscreen)");
            break;
        }
        launch();
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_LoadingStepsAfterTheFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool ok = coldState();
        if (ok) launch();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("no SDL video (set SDL_VIDEODRIVER=offscreen)");
            break;
        }
        auto& d = engine::Director::getInstance();
        while (GameManager::GetInstance()->inLoading()) {
            d.stepFrame();
            d.drawScene();
        }
    }
}
BENCHMARK(BM_LoadingStepsAfterTheFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string data = tempData();
    engine::DataDir::setOverride(data);
    engine::AudioEngine::getInstance().useNullBackend();
    // The log stays quiet: it is not what is measured.
    engine::setLogSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::Director::reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}
