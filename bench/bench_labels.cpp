// Cost of making labels: 100 TrueType labels laid out (what a popup opening
// does), headless and with the first drawing through the SDL backend.

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Returns the first of the two font files that exists, or an empty string when neither does;
// callers test for that and skip the benchmark.
std::string font() {
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"})
        if (std::filesystem::exists(f)) return f;
    return "";
}

// Numbers run on from round to round (round 3 makes 300 to 399), so a label's text isn't repeated
// in a later round and a picture kept for an earlier text can't be used again.
std::vector<LabelPtr> makeLabels(const std::string& f, int round) {
    std::vector<LabelPtr> labels;
    labels.reserve(100);
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(round * 100 + i);
        // The remainder picks one of four kinds, 25 labels of each: plain, with a shadow, two
        // lines in a box 400 wide, and outlined.
        if (i % 4 == 0) {
            labels.push_back(Label::createWithTTF("Level " + n, f, 40));
        } else if (i % 4 == 1) {
            auto l = Label::createWithTTF("Score: " + n, f, 30);
            l->enableShadow({0, 0, 0, 160}, {2, -2});
            labels.push_back(l);
        } else if (i % 4 == 2) {
            labels.push_back(Label::createWithTTF("Are you sure you want to quit?\n(You will lose a life) " + n, f, 30,
                                                  {400, 0}));
        } else {
            auto l = Label::createWithTTF(n, f, 22);
            l->enableOutline({0, 0, 0, 255}, 2);
            labels.push_back(l);
        }
        // Five columns and twenty rows. The last label, i = 99, lands at (580, 915), still inside
        // the 768 x 1024 design area.
        labels.back()->setPosition(static_cast<float>(100 + (i % 5) * 120), static_cast<float>(60 + (i / 5) * 45));
    }
    return labels;
}

void BM_CreateLabelsHeadless(benchmark::State& state) {
    const std::string f = font();
    if (f.empty()) {
        state.SkipWithError("no system font");
        return;
    }
    Director::reset();
    Director::getInstance().setBackend(createHeadlessBackend(BackendConfig{}));
    int round = 0;
    // The returned labels are dropped at the end of each pass, so the time includes freeing them.
    for (auto _ : state) benchmark::DoNotOptimize(makeLabels(f, round++));
}
BENCHMARK(BM_CreateLabelsHeadless)->Unit(benchmark::kMillisecond);

void BM_CreateAndDrawLabels(benchmark::State& state) {
    const std::string f = font();
    // Must come before the backend is created, when SDL picks its video driver. The final 0 leaves
    // a driver already chosen in the environment as it is.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    BackendConfig c;
    c.offscreen = true;
    std::string error;
    auto backend = createSdlBackend(c, error);
    if (f.empty() || !backend) {
        state.SkipWithError(f.empty() ? "no system font" : ("no SDL video: " + error).c_str());
        return;
    }
    Director::reset();
    Director& d = Director::getInstance();
    d.setBackend(std::move(backend));
    d.setDesignResolutionSize(768, 1024);
    int round = 0;
    for (auto _ : state) {
        auto scene = Scene::create();
        // The scene takes the labels over as children, which keeps them alive for the drawing
        // after the vector is gone.
        for (auto& l : makeLabels(f, round++)) scene->addChild(l);
        d.runWithScene(scene);
        d.drawScene(); // renders every label's picture once
    }
    // The Director took ownership of the SDL backend, so a headless one is put in its place once
    // the drawing is done.
    Director::reset();
    d.setBackend(createHeadlessBackend(BackendConfig{}));
}
BENCHMARK(BM_CreateAndDrawLabels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
