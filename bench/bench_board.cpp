// How fast the board's rules run: the move search and one matching pass on
// a full board, a whole move from swap to unlock on level 1 with its
// pictures and actions on the headless backend, and building each level's
// board. A bot playing 10,000 moves a second on one core needs a move
// under 100 us.

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/RecordingBoardHost.h"
#include "game/board/SpecialCombos.h"
#include "game/board/ValueBoardHost.h"
#include "game/leveldata/LevelDesign.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

// Cuts this file's path at the last "/bench/", so a checkout under another folder of that name
// still works: /a/bench/game/bench/bench_board.cpp gives /a/bench/game/assets/levels/levels.txt.
// The build must pass a path with a folder in front of bench.
std::string sourceLevels() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/assets/levels/levels.txt";
}

// Sets up the global director, so one Game at a time. Benchmarks declare it before their board:
// locals go in reverse order, and the board must not outlive the host it was created with.
struct Game {
    std::shared_ptr<engine::Scene> scene;
    RecordingBoardHost host;

    Game() {
        // An empty sink drops the log, so that printing doesn't count in the times.
        engine::setLogSink([](const std::string&) {});
        engine::Director::reset();
        auto& d = engine::Director::getInstance();
        d.setBackend(engine::createHeadlessBackend({}));
        d.setFrameSize({768, 1024});
        d.setDesignResolutionSize(768, 1024);
        d.setContentScaleFactor(1);
        engine::AudioEngine::getInstance().useNullBackend();
        std::string res = NOCTURNA_RESOURCE_DIR;
        engine::Resources::setSearchPaths({res + "/ipad", res});
        for (const char* atlas : {"BoardOrbs.plist", "Characters1.plist", "Characters2.plist"})
            if (engine::Resources::exists(atlas)) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
        if (!engine::Resources::exists("levels.txt")) LevelDesign::loadTable(sourceLevels());
        scene = engine::Scene::create();
        d.runWithScene(scene);
        // A plain pointer: the scene member keeps the screen alive for as long as the host.
        host.screen = scene.get();
    }
    ~Game() { engine::Director::reset(); }

    // Seeds the random stream before the board is created, so a level and seed give a repeatable
    // start. The huge moves and time keep the session from running out while a benchmark plays on
    // one board.
    std::shared_ptr<Board> build(int level, uint64_t seed, bool pictures = true) {
        engine::Random::seed(seed);
        LevelDesign::setCurrentLevel(level);
        host.setSessionValues(0, 1000000000, 1e9f);
        Board::Options options;
        options.pictures = pictures;
        return Board::create(host, options);
    }
};

// The first swap (right or down) that lines up three: brute force is
// enough on a board this size.
bool findSwap(Board& b, int& x, int& y, engine::Vec2& d) {
    // Counts the cell itself and its neighbours of the same colour each way: two more on the left
    // make h = 3. Cells without a colour are turned away first, or they would match each other.
    auto runAt = [&b](int cx, int cy) {
        int c = b.orbAt(cx, cy).color;
        if (c == OrbColor::None) return false;
        int h = 1, v = 1;
        for (int i = cx - 1; i >= 0 && b.orbAt(i, cy).color == c; --i) ++h;
        for (int i = cx + 1; i < 9 && b.orbAt(i, cy).color == c; ++i) ++h;
        for (int i = cy - 1; i >= 0 && b.orbAt(cx, i).color == c; --i) ++v;
        for (int i = cy + 1; i < 9 && b.orbAt(cx, i).color == c; ++i) ++v;
        return h >= 3 || v >= 3;
    };
    // Looking only right and down from each cell meets every pair of neighbours once.
    for (int cy = 0; cy < 9; ++cy)
        for (int cx = 0; cx < 9; ++cx)
            for (engine::Vec2 dir : {engine::Vec2(1, 0), engine::Vec2(0, 1)}) {
                int tx = cx + static_cast<int>(dir.x), ty = cy + static_cast<int>(dir.y);
                if (!Board::onBoard(tx, ty)) continue;
                Orb& a = b.orbAt(cx, cy);
                Orb& t = b.orbAt(tx, ty);
                if (!a.canBeMoved() || !t.canBeMoved() || t.type == OrbType::Hole) continue;
                // A magic book plays its combination with any piece.
                if ((a.type == OrbType::MagicBook && t.canMatchWithMagicBook()) ||
                    (t.type == OrbType::MagicBook && a.canMatchWithMagicBook())) {
                    x = cx, y = cy, d = dir;
                    return true;
                }
                if (a.color == OrbColor::None || t.color == OrbColor::None) continue;
                // Only the colours are exchanged, in place, and put back before the result is
                // used, so the board is unchanged on return. A new run must contain one of the two
                // cells, so checking those is enough.
                std::swap(a.color, t.color);
                bool run = runAt(cx, cy) || runAt(tx, ty);
                std::swap(a.color, t.color);
                if (run) {
                    x = cx, y = cy, d = dir;
                    return true;
                }
            }
    return false;
}

void BM_CheckPossibleMoves(benchmark::State& state) {
    Game game;
    auto board = game.build(1, 7);
    for (auto _ : state) benchmark::DoNotOptimize(board->checkPossibleMoves(false));
}
BENCHMARK(BM_CheckPossibleMoves);

// The search alone, on a board that has no move at all (every cell looked at).
void BM_FindPossibleMoveNone(benchmark::State& state) {
    Game game;
    auto board = game.build(3, 7, false);
    // Row 0 reads 4 5 6 4 5 6 and row 1 reads 6 4 5 6 4 5, so equal colours lie on diagonals and a
    // swap lines up two at most: swapping (0,0) and (1,0) brings a 4 next to the 4 at (1,1), but
    // (1,2) is 6.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) board->orbAt(x, y).color = (x + 2 * y) % 3 + 4;
    Board::Move m;
    for (auto _ : state) benchmark::DoNotOptimize(board->findPossibleMove(m));
}
BENCHMARK(BM_FindPossibleMoveNone);

void BM_MatchingPass(benchmark::State& state) {
    Game game;
    auto board = game.build(1, 7);
    // The clock isn't advanced between passes, so this times the call itself and not what it may
    // leave for later frames.
    for (auto _ : state) benchmark::DoNotOptimize(board->destroyAllMatchedCandies());
}
BENCHMARK(BM_MatchingPass);

// Swap, first pass, cascade, end of move, unlock, on the fast-forward clock.
void BM_WholeMoveLevel1(benchmark::State& state) {
    Game game;
    auto board = game.build(1, 7);
    // Must be fetched after Game is made, since its constructor resets the director.
    engine::Scheduler& clock = engine::Director::getInstance().getScheduler();
    std::vector<double> micros;
    for (auto _ : state) {
        int x = 0, y = 0;
        engine::Vec2 d;
        state.PauseTiming();
        // Searches the board as the last move left it, so the moves form one long game. The search
        // and the clearing of the recorded events, which would otherwise pile up, stay off the
        // clock.
        bool found = findSwap(*board, x, y, d);
        game.host.events.clear();
        state.ResumeTiming();
        if (!found) {
            state.SkipWithError("no swap on the board");
            break;
        }
        auto start = std::chrono::steady_clock::now();
        // The swap only starts the move; the loop then drives the clock until the board unlocks.
        // It also stops when no finite work is left, so a move that hangs is reported below
        // instead of looping for good.
        board->switchOrb(d, x, y);
        while (board->locked && clock.hasFiniteWork()) clock.fastForward();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (board->locked) {
            state.SkipWithError("the move never ended");
            break;
        }
    }
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        // The benchmark's own figure is a mean, which a few long cascades can pull up, hence the
        // sorted samples. With 10 of them the median is index 5 and p90 index 9, the largest; the
        // index stays in range even for one.
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    }
}
BENCHMARK(BM_WholeMoveLevel1)->Unit(benchmark::kMicrosecond);

// The same move on the board's values alone: a look-ahead copy on its own
// clock and random stream, from the swap to the stable board (enemies'
// turn and bombs included), with the game's effects. Level 1 and two
// levels with enemies, potions and webs.
void BM_WholeMoveOnState(benchmark::State& state) {
    Game game;
    SpecialCombos::install();
    auto board = game.build(static_cast<int>(state.range(0)), 7);
    // Listed once: moves are played on the copy and never on this board, so the list holds for
    // every iteration.
    const auto swaps = board->legalSwaps();
    if (swaps.empty()) {
        state.SkipWithError("no swap on the board");
        return;
    }
    // Declared before the copy so that it outlives it. The loop assigns a fresh value to this same
    // object, so the copy's host stays at one address.
    ValueBoardHost host;
    auto copy = board->copyForLookAhead(host, 1);
    std::vector<double> micros;
    uint64_t seed = 1;
    size_t next = 0;
    for (auto _ : state) {
        // Goes round the list: with 20 swaps the 21st iteration plays the first again, but under a
        // new seed.
        const Board::SwapMove& m = swaps[next++ % swaps.size()];
        auto start = std::chrono::steady_clock::now();
        host = ValueBoardHost{};
        host.setSessionValues(0, 30, -1);
        // Puts the copy back to the starting board before each move. This is inside the timed
        // part, as a bot trying out swaps pays for it too.
        copy->copyValuesFrom(*board, ++seed);
        copy->switchOrb({float(m.dx), float(m.dy)}, m.x, m.y);
        const bool rested = copy->settle();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!rested || copy->locked) {
            state.SkipWithError("the move never ended");
            break;
        }
    }
    // All benchmarks share one process, so the effects are cleared for those that follow, also
    // after a failed move.
    BoardEffects::install(nullptr);
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    }
}
BENCHMARK(BM_WholeMoveOnState)->Arg(1)->Arg(26)->Arg(48)->Unit(benchmark::kMicrosecond);

void BM_BuildBoard(benchmark::State& state) {
    Game game;
    int level = static_cast<int>(state.range(0));
    uint64_t seed = 1;
    // The returned board is dropped at the end of the statement, so letting go of it is timed as
    // well. A new seed each time spreads the figure over many boards.
    for (auto _ : state) benchmark::DoNotOptimize(game.build(level, seed++));
}

// Registers 140 benchmarks under one name, told apart by the level in their argument. The short
// minimum time keeps the whole set near 3 seconds of measuring (140 × 0.02 = 2.8) where builds are
// quick.
void registerLevels() {
    std::vector<int> levels;
    for (int l = 1; l <= 120; ++l) levels.push_back(l);
    for (int l = 10001; l <= 10020; ++l) levels.push_back(l);
    for (int level : levels)
        benchmark::RegisterBenchmark("BM_BuildBoard", BM_BuildBoard)
            ->Arg(level)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.02);
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the run, which only sees what is registered by then; that is why main is
    // written out here.
    registerLevels();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
