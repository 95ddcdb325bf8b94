// Replays and the bots' estimate, headless:
//   BM_ReplayReadAndCheck  a replay of a whole level (a win of level 5)
//                          read from its file and played on the real play
//                          screen to its end, as `nocturna-sim play --replay`
//                          does (goal: under 50 ms);
//   BM_ReplayRead          the reading alone;
//   BM_Estimate200         the estimate of 200 games of each bot of a typical
//                          level (14) in worker processes on two cores, as
//                          the editor and `nocturna-sim estimate` ask it
//                          (goal: under 2 s).

#include "Estimate.h"
#include "ReplayCheck.h"
#include "TwoCores.h"

#include "game/level/ReplayStore.h"
#include "game/leveldata/LevelDesign.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const std::string kReplay = std::string(NOCTURNA_BENCH_DATA) + "/replays/level-5-won.replay";

bool runtimeStarted() {
    static const bool started = [] {
        sim::Args args({});
        sim::Runtime runtime;
        std::string error;
        if (!sim::startRuntime(args, runtime, error)) {
            std::fprintf(stderr, "bench_replay: %s\n", error.c_str());
            return false;
        }
        sim::quietGameLog(false);
        return true;
    }();
    return started;
}

void BM_ReplayRead(benchmark::State& state) {
    for (auto _ : state) {
        Replay r;
        std::string error;
        if (!ReplayStore::load(kReplay, r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(r.entries.size());
    }
}
BENCHMARK(BM_ReplayRead)->Unit(benchmark::kMicrosecond);

void BM_ReplayReadAndCheck(benchmark::State& state) {
    if (!runtimeStarted()) {
        state.SkipWithError("the game could not start");
        return;
    }
    for (auto _ : state) {
        Replay r;
        std::string error;
        sim::ReplayCheck check;
        if (!ReplayStore::load(kReplay, r, error) || !sim::checkReplay(r, true, check, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!check.matches) {
            state.SkipWithError("the replay did not end as recorded");
            return;
        }
        benchmark::DoNotOptimize(check.result.score);
    }
}
BENCHMARK(BM_ReplayReadAndCheck)->Unit(benchmark::kMillisecond);

void BM_Estimate200(benchmark::State& state) {
    if (!runtimeStarted()) {
        state.SkipWithError("the game could not start");
        return;
    }
    OnTwoCores pinned;
    sim::EstimateRequest request;
    request.level = 14;
    request.record = LevelDesign::recordOf(14);
    request.games = 200;
    request.jobs = 2;
    for (auto _ : state) {
        sim::LevelEstimate estimate;
        std::string error;
        if (!sim::estimateLevel(request, estimate, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(estimate.policies.size());
    }
}
BENCHMARK(BM_Estimate200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
