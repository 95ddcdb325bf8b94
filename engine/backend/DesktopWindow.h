#pragma once
// The desktop window's memory and the player's screenshots: where the
// window was (its place, its size, full screen) is kept in the settings
// store and opened there again; F12's pictures go to the data folder's
// "screenshots/", named by the date and time they were taken.

#include "engine/backend/Backend.h"

#include <ctime>
#include <string>

namespace engine {

class SettingsStore;

namespace desktop {

// The keys of the window's place in the settings store.
inline constexpr const char* kWindowX = "windowX";
inline constexpr const char* kWindowY = "windowY";
inline constexpr const char* kWindowWidth = "windowWidth";
inline constexpr const char* kWindowHeight = "windowHeight";
inline constexpr const char* kWindowFullScreen = "windowFullScreen";

// The last place into `config` (size, place, full screen) when one was
// kept; false (config as it was) when none was, or it is not sane.
bool loadWindowPlace(const SettingsStore& store, BackendConfig& config);
// The window's place now (the place before full screen while full screen).
bool storeWindowPlace(SettingsStore& store, const Backend& backend);

// "<dataDir>/screenshots/nocturna-YYYY-MM-DD-HH-MM-SS.png" for the local
// time `t` ("-2", "-3"... before ".png" when that name is taken).
std::string screenshotPath(const std::string& dataDir, const std::tm& t);
// Saves the frame the backend kept into a new file there; the file's path,
// or "" when it could not be written.
std::string saveScreenshot(Backend& backend, const std::string& dataDir, const std::tm& t);

} // namespace desktop
} // namespace engine
