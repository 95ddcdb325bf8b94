#pragma once
// What the fuzz targets share: a quiet log, a scratch folder of their own,
// the headless game runtime (director, clock, audio off, the resources the
// build generated) and a way to write an input where a loader looks for it.
//
// A target aborts (so libFuzzer saves the input) only on a real fault: a
// crash, a sanitizer report, or a property of the parser that fails.

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzz {

inline void quiet() { engine::setLogSink([](const std::string&) {}); }

// A folder under $TMPDIR for this process, removed at exit.
inline const std::string& scratch() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string keep = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(keep, ec);
        });
        return pattern;
    }();
    return dir;
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Copies a generated picture into the scratch folder under `name`, so that
// inputs naming it find a real texture.
inline void providePicture(const std::string& generated, const std::string& name) {
    std::error_code ec;
    std::filesystem::copy_file(std::string(NOCTURNA_FUZZ_RESOURCES) + "/" + generated, scratch() + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "fuzz: %s/%s is missing; build the resources first\n", NOCTURNA_FUZZ_RESOURCES,
                     generated.c_str());
        std::abort();
    }
}

// The headless runtime, once per process: what the simulator starts.
inline std::shared_ptr<engine::Scene> startHeadless(bool withResources) {
    engine::Director::reset();
    engine::Director& director = engine::Director::getInstance();
    director.setBackend(engine::createHeadlessBackend(engine::BackendConfig{}));
    director.setFrameSize({768, 1024});
    director.setDesignResolutionSize(768, 1024);
    director.setContentScaleFactor(1);
    engine::AudioEngine::getInstance().useNullBackend();
    std::vector<std::string> paths{scratch()};
    if (withResources) {
        paths.push_back(std::string(NOCTURNA_FUZZ_RESOURCES) + "/ipad");
        paths.push_back(NOCTURNA_FUZZ_RESOURCES);
    }
    engine::Resources::setSearchPaths(paths);
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    return scene;
}

// Stops the run with the input saved when a property does not hold.
#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "fuzz: %s:%d: %s does not hold\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

} // namespace fuzz
