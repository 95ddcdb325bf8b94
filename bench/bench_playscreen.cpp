// The play screen drawn offscreen at 768 x 1024 while a big cascade runs:
// a wizard spell clears the board colour by colour, every piece scores and
// bursts into particles, the board refills and cascades, then the next
// spell starts. Reports the frame time (mean and 99th percentile) and the
// resident memory of the process during the level.

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/board/Board.h"
#include "game/board/BoosterAction.h"
#include "game/board/SpecialCombos.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/level/GameLayer.h"
#include "game/leveldata/LevelDesign.h"
#include "game/progress/SaveGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Finds the line that starts with "VmRSS:" and reads the number after those six characters; strtol
// skips the padding and stops at the unit, so "VmRSS:   123456 kB" gives 123456. Returns -1 when
// the file or the line isn't there, as on systems without /proc.
long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

std::string tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a
    // zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "/tmp";
}

} // namespace

// Each iteration is one frame of a level that keeps running, not a fresh start. The frame times
// are gathered by hand next to the library's own timing, because a percentile needs every single
// sample.
static void BM_PlayScreenCascadeFrame(benchmark::State& state) {
    const std::string data = tempFolder();
    // The override comes before the settings are reopened and the save reloaded, so that both work
    // in the temporary folder and not on a real player's progress.
    DataDir::setOverride(data);
    SettingsStore::reopenShared();
    SaveGame::GetInstance()->reload();
    GameManager::GetInstance()->reset();
    Director::reset();
    Random::seed(1234);
    AudioEngine::getInstance().useNullBackend();
    // The game's own special effects, combinations and boosters.
    SpecialCombos::install();
    BackendConfig config;
    config.width = 768;
    config.height = 1024;
    config.offscreen = true;
    config.waitForDrawing = true; // each frame measured is a frame drawn
    std::string error;
    auto backend = createSdlBackend(config, error);
    // Noted before the move below, which leaves the pointer empty; the renderer's statistics and
    // the report still need to know. Without SDL video the run goes on headless and reports
    // "drawn" as 0.
    const bool drawing = backend != nullptr;
    Director::getInstance().setBackend(drawing ? std::move(backend) : createHeadlessBackend(config));
    Director::getInstance().setDesignResolutionSize(768, 1024);
    const std::string res = std::string(NOCTURNA_RESOURCE_DIR);
    Resources::setSearchPaths({res + "/ipad", res});
    setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);
    SaveGame::GetInstance()->setValueLives(5);

    // What the drawing backend itself holds (the GL driver), before the level.
    const long backendKb = residentKb();
    GameManager* gm = GameManager::GetInstance();
    // The level is set in both the game manager and the level design before the scene is built.
    gm->currentLevel = 3;
    gm->currentScene = SceneGame;
    LevelDesign::setCurrentLevel(3);
    auto scene = createSceneGame();
    if (!scene) {
        state.SkipWithError("the level screen could not be built");
        return;
    }
    Director::getInstance().runWithScene(scene);
    // A plain pointer into the scene's children, valid for as long as the scene holds the layer.
    GameLayer* layer = nullptr;
    for (auto& child : scene->getChildren())
        if (auto* l = dynamic_cast<GameLayer*>(child.get())) layer = l;
    auto& clock = Director::getInstance().getScheduler();
    // Lets the opening 1.5 seconds pass and takes the banner away, so that neither counts among
    // the measured frames.
    clock.runFor(1.5);
    layer->removeMissionBanner();

    std::vector<double> frames;
    long peakKb = residentKb();
    Renderer* renderer = drawing ? &Director::getInstance().getBackend()->renderer() : nullptr;
    // Starts the counts from zero, so that the averages below cover the measured frames alone.
    if (renderer) renderer->resetStats();
    for (auto _ : state) {
        Board* board = layer->getBoard();
        // A new spell is cast only once the board is unlocked, that is, after the last cascade has
        // settled. The moves are topped up each time so that they don't run out during the run.
        // The cast itself stands before t0 and isn't part of the frame's sample.
        if (board && !board->locked && !gm->levelOver()) {
            gm->session().movesLeft = 10;
            BoosterAction::GetInstance()->wizardSpellBooster(*board);
        }
        const auto t0 = std::chrono::steady_clock::now();
        Director::getInstance().stepFrame();
        Director::getInstance().drawScene();
        const auto t1 = std::chrono::steady_clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // Reading /proc takes time, so it's done on every 64th frame and after t1: 18 times in
        // 1200 frames.
        if (frames.size() % 64 == 0) peakKb = std::max(peakKb, residentKb());
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        double sum = 0;
        for (double f : frames) sum += f;
        state.counters["mean_ms"] = sum / double(frames.size());
        // With 1200 sorted samples the index is 1200 * 99 / 100 = 1188, which leaves 11 slower
        // frames above it.
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    }
    // Measured once more here, since memory may have grown after the last sampled frame (1152 of
    // 1200).
    state.counters["rss_MB"] = double(std::max(peakKb, residentKb())) / 1024.0;
    state.counters["rss_backend_MB"] = double(backendKb) / 1024.0;
    state.counters["rss_level_MB"] = double(std::max(peakKb, residentKb()) - backendKb) / 1024.0;
    state.counters["drawn"] = drawing ? 1 : 0;
    if (renderer && !frames.empty()) {
        // What one frame asks of the renderer, on average.
        const auto& st = renderer->stats();
        const double n = double(frames.size());
        state.counters["quads"] = double(st.quads) / n;
        state.counters["culled"] = double(st.culled) / n;
        state.counters["calls"] = double(st.calls) / n;
        // Pixels per frame as a multiple of the screen's area: 1,572,864 pixels would give 2.0,
        // the whole screen painted twice over.
        state.counters["screens"] = st.pixels / n / (768.0 * 1024.0);
    }
    std::printf("play screen: %zu frames, resident %.1f MB (VmRSS)%s\n", frames.size(),
                double(residentKb()) / 1024.0, drawing ? "" : ", headless (no SDL video)");
    Director::reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    DataDir::clearOverride();
}
// A fixed count, so that every run covers the same number of frames and its percentiles can be
// compared with another's.
BENCHMARK(BM_PlayScreenCascadeFrame)->Iterations(1200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
