// The desktop game: a window through SDL2 (offscreen when there is no
// display), or `--headless` to run the real game code without drawing.

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kUsage =
    "Usage: nocturna [options]\n"
    "  --headless          run without a window (nothing is drawn)\n"
    "  --frames N          run N frames, then exit\n"
    "  --screenshot FILE   after the last frame, save it as a PNG (implies a\n"
    "                      drawing backend; offscreen when there is no display)\n"
    "  --size WxH          window size in pixels (default 720x1280 scaled to the screen)\n"
    "  --help              show this help\n";

struct Options {
    bool headless = false;
    long frames = 0;
    std::string screenshot;
    int width = 720, height = 1280;
    bool sizeGiven = false;
};

bool parseLong(const char* s, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < 0) return false;
    out = v;
    return true;
}

// Returns -1 to go on, or an exit code.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "nocturna: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return 2;
            if (!parseLong(v, o.frames) || o.frames == 0) {
                std::fprintf(stderr, "nocturna: --frames wants a positive whole number, not '%s'\n", v);
                return 2;
            }
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return 2;
            if (!*v) {
                std::fprintf(stderr, "nocturna: --screenshot wants a file name\n");
                return 2;
            }
            o.screenshot = v;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v) return 2;
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 100 || h < 100 || w > 8192 || h > 8192) {
                std::fprintf(stderr, "nocturna: --size wants WxH in pixels (100..8192), not '%s'\n", v);
                return 2;
            }
            o.width = w;
            o.height = h;
            o.sizeGiven = true;
        } else {
            std::fprintf(stderr, "nocturna: unknown option '%s' (try --help)\n", a.c_str());
            return 2;
        }
    }
    if (o.headless && !o.screenshot.empty()) {
        std::fprintf(stderr, "nocturna: --screenshot needs drawing; leave out --headless\n");
        return 2;
    }
    return -1;
}

// A placeholder scene until the game's own scenes exist: a night-sky
// gradient with a moon that bobs.
engine::ScenePtr placeholderScene() {
    using namespace engine;
    auto scene = Scene::create();
    Size v = Director::getInstance().getVisibleSize();
    auto sky = LayerGradient::create({20, 10, 40, 255}, {60, 30, 90, 255});
    sky->setContentSize(v);
    scene->addChild(sky);
    auto moon = LayerColor::create({250, 200, 90, 255}, v.width * 0.2f, v.width * 0.2f);
    moon->setAnchorPoint({0.5f, 0.5f});
    moon->setPosition(v.width * 0.5f, v.height * 0.6f);
    moon->runAction(RepeatForever::create(Sequence::of(EaseSineInOut::create(MoveBy::create(1.0, {0, 40})),
                                                      EaseSineInOut::create(MoveBy::create(1.0, {0, -40})))));
    scene->addChild(moon);
    return scene;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    int code = parse(argc, argv, o);
    if (code >= 0) return code;

    engine::Random::seedFromOS();
    auto& director = engine::Director::getInstance();
    engine::BackendConfig config;
    config.width = o.width;
    config.height = o.height;
    config.keepLastFrame = !o.screenshot.empty();
    if (o.headless) {
        director.setBackend(engine::createHeadlessBackend(config));
    } else {
        std::string error;
        auto backend = engine::createSdlBackend(config, error);
        if (!backend) {
            std::fprintf(stderr, "nocturna: cannot open a window (%s); try --headless\n", error.c_str());
            return 1;
        }
        director.setBackend(std::move(backend));
    }
    director.setDesignResolutionSize(768, 1024);
    director.setAnimationInterval(1.0 / 60.0);
    director.runWithScene(placeholderScene());
    director.mainLoop(o.frames);
    if (!o.screenshot.empty()) {
        if (!director.getBackend()->saveScreenshot(o.screenshot)) {
            std::fprintf(stderr, "nocturna: could not write the screenshot %s\n", o.screenshot.c_str());
            return 1;
        }
    }
    return 0;
}
