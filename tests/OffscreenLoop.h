#pragma once
// The SDL backend drawing offscreen at a small size, for tests of the
// real-time loop on a real backend: on the real clock, or on the stepped
// one (seconds pass only by sleeping, and in no time).

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

#include <memory>
#include <string>

inline engine::BackendConfig offscreenLoopConfig(int size, bool steppedClock) {
    engine::BackendConfig c;
    c.width = size;
    c.height = size;
    c.offscreen = true;
    c.steppedClock = steppedClock;
    return c;
}

// Gives the director such a backend and an empty running scene; the error
// when SDL could not start, else empty.
inline std::string runOffscreenLoop(int size, bool steppedClock) {
    std::string error;
    auto backend = engine::createSdlBackend(offscreenLoopConfig(size, steppedClock), error);
    if (!backend) return error.empty() ? "the SDL backend did not start" : error;
    engine::Director& d = engine::Director::getInstance();
    d.setBackend(std::move(backend));
    d.setDesignResolutionSize(float(size), float(size));
    d.runWithScene(engine::Scene::create());
    return {};
}
