/*
 * Moves the window's place between the settings store and BackendConfig, and files screenshots.
 * loadWindowPlace reads back the keys storeWindowPlace writes, so the two must change together.
 * saveScreenshot takes a free name from screenshotPath, makes the folder, then has the backend
 * write.
 */
#include "engine/backend/DesktopWindow.h"

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

#include <cstdio>
#include <filesystem>

namespace engine::desktop {

bool loadWindowPlace(const SettingsStore& store, BackendConfig& config) {
    const int w = store.getInt(kWindowWidth, 0), h = store.getInt(kWindowHeight, 0);
    // A size never stored reads as 0 and is refused here too, before config is touched; 99 x 600
    // fails, 100 x 100 passes.
    if (w < 100 || h < 100 || w > 16384 || h > 16384) return false;
    config.width = w;
    config.height = h;
    config.placeKnown = true;
    config.x = store.getInt(kWindowX, 0);
    config.y = store.getInt(kWindowY, 0);
    config.fullScreen = store.getBool(kWindowFullScreen, false);
    return true;
}

bool storeWindowPlace(SettingsStore& store, const Backend& backend) {
    WindowPlace p;
    // Without a window nothing is written, so the place kept earlier survives.
    if (!backend.windowPlace(p)) return false;
    store.setInt(kWindowX, p.x);
    store.setInt(kWindowY, p.y);
    store.setInt(kWindowWidth, p.width);
    store.setInt(kWindowHeight, p.height);
    store.setBool(kWindowFullScreen, p.fullScreen);
    return true;
}

std::string screenshotPath(const std::string& dataDir, const std::tm& t) {
    char stamp[64];
    // std::tm counts years from 1900 and months from 0: 125 and 2 print as 2025-03.
    std::snprintf(stamp, sizeof stamp, "nocturna-%04d-%02d-%02d-%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const std::filesystem::path folder = std::filesystem::path(dataDir) / "screenshots";
    std::filesystem::path file = folder / (std::string(stamp) + ".png");
    std::error_code ec;
    // With ec, a failed lookup ends the search instead of throwing.
    for (int n = 2; std::filesystem::exists(file, ec) && n < 1000; ++n)
        file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    return file.string();
}

std::string saveScreenshot(Backend& backend, const std::string& dataDir, const std::tm& t) {
    const std::string path = screenshotPath(dataDir, t);
    std::error_code ec;
    // ec goes unchecked: a folder that could not be made surfaces as the failed write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!backend.saveScreenshot(path)) {
        log("screenshot: cannot write %s", path.c_str());
        return std::string();
    }
    return path;
}

} // namespace engine::desktop
