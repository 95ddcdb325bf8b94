// Drawing cost of a busy screen: 500 sprites and 10 particle systems of 50
// particles, offscreen at 768 × 1024 through the SDL backend. Reports the
// time per frame (the goal is under 4 ms).

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/render/Image.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

using namespace engine;

namespace {

// The folder of the run's picture, removed when the program ends.
struct PictureFolder {
    std::string path;
    ~PictureFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// A 76 × 76 round piece, soft at the edge, made for this run.
std::string makePicture() {
    static PictureFolder folder;
    std::string& dir = folder.path;
    if (!dir.empty()) return dir;
    std::string tmpl = (std::filesystem::temp_directory_path() / "nocturna-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return "";
    dir = tmpl;
    Image img(76, 76);
    for (int y = 0; y < 76; ++y)
        for (int x = 0; x < 76; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 37.5f, static_cast<float>(y) - 37.5f) / 38.0f;
            uint8_t* p = img.at(x, y);
            p[0] = 230, p[1] = static_cast<uint8_t>(120 + 100 * (1 - d)), p[2] = 40;
            p[3] = d < 0.9f ? 255 : d < 1 ? static_cast<uint8_t>((1 - d) * 2550) : 0;
        }
    savePng(dir + "/Piece.png", img);
    return dir;
}

bool setUp(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Director::reset();
    BackendConfig c;
    c.width = 768;
    c.height = 1024;
    c.offscreen = true;
    c.waitForDrawing = true; // each frame measured is a frame drawn
    std::string error;
    auto backend = createSdlBackend(c, error);
    if (!backend) {
        state.SkipWithError(("no SDL video: " + error).c_str());
        return false;
    }
    Director& d = Director::getInstance();
    d.setBackend(std::move(backend));
    d.setDesignResolutionSize(768, 1024);
    d.setContentScaleFactor(1);
    Resources::setSearchPaths({makePicture()});
    return true;
}

void BM_DrawSpritesAndParticles(benchmark::State& state) {
    if (!setUp(state)) return;
    Director& d = Director::getInstance();
    auto scene = Scene::create();
    d.runWithScene(scene);
    for (int i = 0; i < 500; ++i) {
        auto s = Sprite::create("Piece.png");
        s->setPosition(static_cast<float>(40 + (i % 20) * 36), static_cast<float>(40 + (i / 20) * 38));
        s->setRotation(static_cast<float>(i * 7 % 360));
        s->setOpacity(static_cast<uint8_t>(150 + i % 100));
        scene->addChild(s);
    }
    for (int i = 0; i < 10; ++i) {
        auto p = ParticleSystem::createSun();
        p->setTotalParticles(50);
        p->setEmissionRate(50);
        p->setLife(1);
        p->setLifeVar(0);
        p->setPosition(static_cast<float>(80 + (i % 5) * 150), static_cast<float>(300 + (i / 5) * 400));
        scene->addChild(p);
    }
    auto& clock = d.getScheduler();
    for (int i = 0; i < 90; ++i) { // fill the particle systems
        clock.tick();
        d.drawScene();
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        clock.tick();
        d.drawScene();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = state.iterations() ? ms / static_cast<double>(state.iterations()) : 0;
    // Printed in the results table; the goal is under 4.
    state.counters["ms_per_frame"] = perFrame;
    Director::reset();
}
BENCHMARK(BM_DrawSpritesAndParticles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
