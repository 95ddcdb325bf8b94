// The game loop at rest, in this process, in a window on an X server of its
// own (Xvfb), with a still scene and the game's online hooks in place: the
// HTTP client's and the main-thread queue's. Each benchmark runs the real
// loop for a stretch of wall time (5 s; 1 s when NOCTURNA_BENCH_FRAMES asks
// for a brief run) and reports:
//   rests_s    times per second the loop went to sleep; each ends with a
//              wake-up of the process
//   cpu_ms_s   CPU of the whole process per second (all its threads)
// `woken`: the hooks hear from their producers (a post, an answer wakes the
// loop); `polling`: the queue's hook polls, as every hook did before they
// could be woken (the rest is cut to Director::kHookPollSeconds).

#include "Xvfb.h"

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/online/GameHttpClient.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

double cpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

double stretchSeconds() {
    const char* brief = std::getenv("NOCTURNA_BENCH_FRAMES");
    return brief && *brief ? 1.0 : 5.0;
}

void BM_IdleLoop(benchmark::State& state, engine::Director::HookWaking waking) {
    Xvfb& x = Xvfb::get();
    if (x.display().empty()) {
        state.SkipWithError(x.error().c_str());
        return;
    }
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    using engine::Director;
    Director::reset();
    Director& d = Director::getInstance();
    engine::BackendConfig config;
    config.width = 360;
    config.height = 640;
    std::string error;
    auto backend = engine::createSdlBackend(config, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    d.setBackend(std::move(backend));
    d.setDesignResolutionSize(360, 640);
    d.setAnimationInterval(1.0 / 60.0);
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({30, 20, 50, 255}));
    d.runWithScene(scene);
    GameHttpClient::getInstance(); // its hook, woken by answers
    d.addFrameStartHook([] { MainThreadQueue::shared().drainForFrame(); }, waking);
    d.mainLoop(6); // the first pictures (and the driver's start) are not idle
    const double stretch = stretchSeconds();
    for (auto _ : state) {
        static const char key = 0;
        d.getScheduler().scheduleOnce([](float) { Director::getInstance().end(); }, &key, stretch, "stretch.end");
        const int64_t rests = d.rests();
        const double cpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        d.mainLoop();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["rests_s"] = static_cast<double>(d.rests() - rests) / wall;
        state.counters["cpu_ms_s"] = (cpuSeconds() - cpu) * 1000.0 / wall;
    }
    GameHttpClient::destroyInstance();
    Director::reset();
    d.setBackend(nullptr);
}

BENCHMARK_CAPTURE(BM_IdleLoop, woken, engine::Director::HookWaking::OnWakeUp)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleLoop, polling, engine::Director::HookWaking::Polls)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
