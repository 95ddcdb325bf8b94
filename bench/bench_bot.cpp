// The playing bots of nocturna-sim on one core: whole games of the real
// play screen, headless on the fast-forward clock, and the greedy bot's
// look-ahead alone. items_per_second is moves played (or, for the
// look-ahead, candidate moves played out) per second.
//
// The simulator's sources are compiled in as they stand (benchmark programs
// link the game and the engine only).

#include "tools/sim/Autoplay.cpp"
#include "tools/sim/Bot.cpp"
#include "tools/sim/LookAhead.cpp"
#include "tools/sim/LevelSession.cpp"
#include "tools/sim/Runtime.cpp"
#include "tools/sim/Workers.cpp"

#include "game/board/RecordingBoardHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The headless game, once for the program.
bool runtimeStarted() {
    static const bool started = [] {
        sim::Args args({});
        sim::Runtime runtime;
        std::string error;
        if (!sim::startRuntime(args, runtime, error)) {
            std::fprintf(stderr, "bench_bot: %s\n", error.c_str());
            return false;
        }
        sim::quietGameLog(false);
        return true;
    }();
    return started;
}

void playGames(benchmark::State& state, sim::Policy policy) {
    if (!runtimeStarted()) {
        state.SkipWithError("the game could not start");
        return;
    }
    const int level = static_cast<int>(state.range(0));
    if (!LevelDesign::hasRecord(level)) {
        state.SkipWithError("no such level in the table");
        return;
    }
    sim::AutoplayOptions options;
    options.seed = 1;
    long long moves = 0, games = 0, wins = 0;
    for (auto _ : state) {
        const sim::GameRecord r = sim::playGame(level, policy, static_cast<int>(games), options);
        moves += r.botMoves;
        wins += r.result.won;
        ++games;
    }
    state.SetItemsProcessed(moves);
    state.counters["moves/game"] = benchmark::Counter(double(moves) / double(std::max(1LL, games)));
    state.counters["wins"] = benchmark::Counter(double(wins) / double(std::max(1LL, games)));
}

void BM_GreedyBotGame(benchmark::State& state) { playGames(state, sim::Policy::Greedy); }
void BM_RandomBotGame(benchmark::State& state) { playGames(state, sim::Policy::Random); }

// Levels of each mission: score, webs, potions, ice, frogs, orders, and a
// time level.
#define NOCTURNA_BOT_LEVELS Arg(1)->Arg(6)->Arg(14)->Arg(21)->Arg(26)->Arg(106)->Arg(17)
// The process's time: the saved game's writer thread counts too.
BENCHMARK(BM_GreedyBotGame)->NOCTURNA_BOT_LEVELS->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomBotGame)->NOCTURNA_BOT_LEVELS->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The greedy bot's decision alone: every legal swap of a level's first
// board played out on look-ahead copies of the board.
void BM_GreedyLookahead(benchmark::State& state) {
    if (!runtimeStarted()) {
        state.SkipWithError("the game could not start");
        return;
    }
    const int level = static_cast<int>(state.range(0));
    engine::Director::reset();
    engine::Random::seed(3);
    LevelDesign::setCurrentLevel(level);
    RecordingBoardHost host;
    host.setSessionValues(0, LevelDesign::getMaxMoves(), float(LevelDesign::getTime()));
    Board::Options o;
    o.pictures = false;
    auto board = Board::create(host, o);
    const auto moves = sim::legalMoves(*board);
    sim::LookAhead lookAhead;
    long long candidates = 0;
    uint64_t seed = 0;
    for (auto _ : state) {
        double best = -1e18;
        for (const auto& m : moves)
            best = std::max(best, sim::Bot::value(lookAhead.play(*board, m, ++seed), *board, 0, 1000));
        benchmark::DoNotOptimize(best);
        candidates += static_cast<long long>(moves.size());
    }
    state.SetItemsProcessed(candidates);
    state.counters["candidates"] = benchmark::Counter(double(moves.size()));
    board.reset();
    engine::Director::reset();
}
BENCHMARK(BM_GreedyLookahead)->Arg(1)->Arg(14)->Arg(26)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
