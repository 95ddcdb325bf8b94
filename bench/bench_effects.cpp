// The board's heaviest moves on the fast-forward clock, from the swap until
// the board takes input again: two magic books (the black hole), two
// crystal balls (the rolling sphere), and the enemies' turn of a board with
// nine enemies. Headless, with every picture and animation the game makes.

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/board/SpecialCombos.h"
#include "game/flow/GameManager.h"
#include "game/leveldata/LevelDesign.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Kept at file scope because each host gets only a raw pointer to the scene; this shared pointer
// keeps it alive through every iteration of a benchmark, until the next startGame puts a new one
// in its place.
std::shared_ptr<engine::Scene> scene;

// Builds the game from nothing, so that a benchmark doesn't inherit what an earlier one in the
// same process left behind. Both runSwap and the enemies' turn call it once, ahead of their timed
// loops.
void startGame() {
    engine::setLogSink([](const std::string&) {});
    engine::Director::reset();
    engine::Director& d = engine::Director::getInstance();
    d.setBackend(engine::createHeadlessBackend({}));
    d.setFrameSize({768, 1024});
    d.setDesignResolutionSize(768, 1024);
    d.setContentScaleFactor(1);
    engine::AudioEngine::getInstance().useNullBackend();
    const std::string res = NOCTURNA_RESOURCE_DIR;
    engine::Resources::setSearchPaths({res + "/ipad", res});
    // The atlases are named without a folder, so the search paths have to be set first. One that
    // can't be found is passed over, and the run goes on without its frames.
    for (const char* atlas : {"BoardOrbs.plist", "Characters1.plist", "Characters2.plist", "BoardRollingSphere.plist"})
        if (engine::Resources::exists(atlas)) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
    LevelDesign::resetTable();
    GameManager::GetInstance()->reset();
    SpecialCombos::install();
    scene = engine::Scene::create();
    d.runWithScene(scene);
}

// A board of three colours with no run and no move, `special` cells
// replaced (row by row, column by column: {x, y, cell JSON}).
std::string snapshot(int level, const std::vector<std::tuple<int, int, std::string>>& special,
                     const std::string& session = "") {
    std::string s = "{\"level\": " + std::to_string(level) + ", \"seed\": 7, \"rows\": [";
    for (int y = 0; y < 9; ++y) {
        s += y ? ", [" : "[";
        for (int x = 0; x < 9; ++x) {
            // Gives 4, 5 or 6. Row 0 reads 4 5 6 4 5 6 and row 1 reads 6 4 5 6 4 5: a step right
            // adds 1 and a step down adds 2, modulo 3, so two neighbours never match.
            std::string cell = std::to_string((x + 2 * y) % 3 + 4);
            for (const auto& [sx, sy, json] : special)
                if (sx == x && sy == y) cell = json;
            s += (x ? ", " : "") + cell;
        }
        s += "]";
    }
    s += "]";
    // The session text is passed as bare members, and the braces are added here. With an empty
    // text the key is left out altogether.
    if (!session.empty()) s += ", \"session\": {" + session + "}";
    return s + "}";
}

// Plays until the board unlocks; the game seconds it took.
double playOut(Board& board, const RecordingBoardHost& host) {
    engine::Scheduler& clock = engine::Director::getInstance().getScheduler();
    const double start = clock.now();
    // Ends on an unlocked board, a finished level, a clock with no finite work left, or 120 game
    // seconds. The limit is tested before each jump, so the last jump may carry the result past
    // it. A board that isn't locked on entry gives 0.
    while (board.locked && !host.levelOver() && clock.hasFiniteWork() && clock.now() - start < 120)
        clock.fastForward();
    return clock.now() - start;
}

// Times one swap and all that follows it. Each iteration builds a new board from the same
// snapshot, and both the building and the freeing happen while the timing is paused.
void runSwap(benchmark::State& state, const std::string& json) {
    startGame();
    BoardSnapshot snap;
    std::string error;
    if (!BoardSnapshot::parse(json, snap, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double gameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Seeded again in every iteration, so that each plays on from the same random numbers and
        // the iterations can be compared.
        engine::Random::seed(snap.seed);
        LevelDesign::setCurrentLevel(snap.level);
        RecordingBoardHost host;
        host.screen = scene.get();
        auto board = Board::createFromSnapshot(host, snap);
        state.ResumeTiming();
        // Swaps the piece at (4, 4) with its right neighbour at (5, 4), the two cells that both
        // callers fill with special pieces.
        board->switchOrb({1, 0}, 4, 4);
        gameSeconds = playOut(*board, host);
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    // Game time, not wall time, and taken from the last iteration only.
    state.counters["game_s"] = gameSeconds;
}

void BM_BlackHoleMove(benchmark::State& state) {
    runSwap(state, snapshot(1, {{4, 4, "{\"type\": 7}"}, {5, 4, "{\"type\": 7}"}}, "\"movesLeft\": 9"));
}
BENCHMARK(BM_BlackHoleMove)->Unit(benchmark::kMillisecond);

void BM_RollingSphereMove(benchmark::State& state) {
    runSwap(state, snapshot(1, {{4, 4, "{\"type\": 3, \"color\": 1}"}, {5, 4, "{\"type\": 3, \"color\": 2}"}},
                            "\"movesLeft\": 9"));
}
BENCHMARK(BM_RollingSphereMove)->Unit(benchmark::kMillisecond);

void BM_EnemiesTurnNineEnemies(benchmark::State& state) {
    startGame();
    // The nine stand where columns and rows 1, 4 and 7 cross, so none touches another: i = 5 gives
    // x = 1 + 3 * 2 = 7 and y = 1 + 3 * 1 = 4. The kind follows i % 3, as the column does, so each
    // column holds a single kind.
    std::vector<std::tuple<int, int, std::string>> enemies;
    const char* kinds[3] = {"14", "15", "16"};
    for (int i = 0; i < 9; ++i)
        enemies.emplace_back(1 + 3 * (i % 3), 1 + 3 * (i / 3), std::string("{\"type\": ") + kinds[i % 3] +
                                                                  ", \"life\": 9}");
    BoardSnapshot snap;
    std::string error;
    if (!BoardSnapshot::parse(snapshot(15, enemies, "\"spiderCounter\": 3"), snap, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double gameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Random::seed(snap.seed);
        LevelDesign::setCurrentLevel(snap.level);
        RecordingBoardHost host;
        host.screen = scene.get();
        auto board = Board::createFromSnapshot(host, snap);
        // No swap comes before this turn, so the lock that playOut waits on is set by hand.
        board->locked = true;
        board->reached = MoveStep::FirstPass; // the move's enemies' turn still to come
        state.ResumeTiming();
        board->enemiesTurn();
        gameSeconds = playOut(*board, host);
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["game_s"] = gameSeconds;
}
BENCHMARK(BM_EnemiesTurnNineEnemies)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
