// The desktop window: F12's screenshots (named by date and time, in the data
// folder), F11 and Alt+Enter, the window's place kept for next time, and
// losing the focus or being minimised counted as going away. Real SDL
// windows (offscreen) with events pushed as the window system would.

#include "engine/backend/DesktopWindow.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/settings/SettingsStore.h"
#include "TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Converts calendar values to the offsets std::tm uses: years count from 1900 and months from 0,
// so 2027 and 1 are stored as 127 and 0. Weekday, day of the year and the daylight flag stay zero,
// as nothing normalises the result.
std::tm at(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

// SDL copies the event into its queue, so the local may go out of scope. Nothing reacts until a
// later frame polls, which is why callers run frames() before checking. No key release follows.
void pushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Queues only the notification: the window itself is neither minimised nor refocused.
void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

} // namespace

TEST(DesktopWindow, ScreenshotsAreNamedByDateAndTimeAndNeverOverwrite) {
    TempFolder data;
    // One-digit month, day and time values make the expected name prove the zero padding.
    const std::tm t = at(2027, 1, 5, 4, 7, 9);
    const std::string first = desktop::screenshotPath(data.path(), t);
    EXPECT_EQ(first, data.path() + "/screenshots/nocturna-2027-01-05-04-07-09.png");
    // An ofstream creates no folders, so without this the file below would silently not be written
    // and the name would still be free.
    fs::create_directories(data.path() + "/screenshots");
    std::ofstream(first) << "x";
    EXPECT_EQ(desktop::screenshotPath(data.path(), t), data.path() + "/screenshots/nocturna-2027-01-05-04-07-09-2.png");
}

TEST(DesktopWindow, TheWindowsPlaceIsKeptAndANonsenseOneIsIgnored) {
    SettingsStore store;
    BackendConfig config;
    config.width = 720;
    config.height = 1280;
    EXPECT_FALSE(desktop::loadWindowPlace(store, config)); // nothing kept yet
    EXPECT_FALSE(config.placeKnown);
    // The height set next is usable, so this shows that one bad side rejects the whole place and
    // leaves the width at 720.
    store.setInt(desktop::kWindowWidth, 50); // too small to be a window
    store.setInt(desktop::kWindowHeight, 900);
    EXPECT_FALSE(desktop::loadWindowPlace(store, config));
    EXPECT_EQ(config.width, 720);
    store.setInt(desktop::kWindowWidth, 600);
    store.setInt(desktop::kWindowX, 40);
    store.setInt(desktop::kWindowY, 30);
    store.setBool(desktop::kWindowFullScreen, true);
    ASSERT_TRUE(desktop::loadWindowPlace(store, config));
    EXPECT_EQ(config.width, 600);
    EXPECT_EQ(config.height, 900);
    EXPECT_TRUE(config.placeKnown);
    EXPECT_EQ(config.x, 40);
    EXPECT_EQ(config.y, 30);
    EXPECT_TRUE(config.fullScreen);
}

// Gives each test a fresh director with a 300 by 400 window and a running scene. The director is a
// singleton and test handlers capture locals by reference, so it is reset on both sides of a test.
class DesktopWindowKeys : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        BackendConfig config;
        config.width = 300;
        config.height = 400;
        std::string error;
        auto backend = createSdlBackend(config, error);
        ASSERT_TRUE(backend) << error;
        Director::getInstance().setBackend(std::move(backend));
        auto scene = Scene::create();
        scene->addChild(LayerColor::create({200, 40, 90, 255}));
        Director::getInstance().runWithScene(scene);
    }
    void TearDown() override { Director::reset(); }
    static void frames(int n) { Director::getInstance().mainLoop(n); }
};

TEST_F(DesktopWindowKeys, F12SavesTheFrameOnScreenInTheDataFolder) {
    TempFolder data;
    std::string saved;
    auto& director = Director::getInstance();
    director.setScreenshotHandler([&] {
        saved = desktop::saveScreenshot(*director.getBackend(), data.path(), at(2027, 1, 5, 4, 7, 9));
    });
    // Frames without the key must not call the handler.
    frames(2);
    EXPECT_TRUE(saved.empty());
    pushKey(SDLK_F12);
    frames(2);
    ASSERT_FALSE(saved.empty());
    std::ifstream in(saved, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG signature starts with a non-letter byte, so the letters are read from the second byte
    // on.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // Signature, header chunk and end chunk take 45 bytes together, so a file over 100 holds more
    // than an empty frame of a PNG.
    EXPECT_GT(fs::file_size(saved), 100u);
}

TEST_F(DesktopWindowKeys, F11AndAltEnterSwitchFullScreenAndThePlaceBeforeIsKept) {
    Backend& b = *Director::getInstance().getBackend();
    frames(1);
    ASSERT_FALSE(b.isFullScreen());
    pushKey(SDLK_F11);
    frames(1);
    ASSERT_TRUE(b.isFullScreen());
    // Kept for next time: full screen, over the window's own size.
    SettingsStore store;
    ASSERT_TRUE(desktop::storeWindowPlace(store, b));
    EXPECT_TRUE(store.getBool(desktop::kWindowFullScreen));
    EXPECT_EQ(store.getInt(desktop::kWindowWidth), 300);
    EXPECT_EQ(store.getInt(desktop::kWindowHeight), 400);
    // Leaving with the other shortcut shows that both switch the same state.
    pushKey(SDLK_RETURN, KMOD_LALT);
    frames(1);
    EXPECT_FALSE(b.isFullScreen());
    // Enter alone is the game's key, not the window's.
    pushKey(SDLK_RETURN);
    frames(1);
    EXPECT_FALSE(b.isFullScreen());
}

TEST_F(DesktopWindowKeys, LosingTheFocusOrBeingMinimisedGoesAwayOnce) {
    int away = 0, back = 0;
    Director::getInstance().setLifecycleHandlers([&] { ++away; }, [&] { ++back; });
    frames(1);
    // The numbers are running totals after each event. Focus and minimising count separately: the
    // first restore changes nothing because the focus is still lost, while the last one brings the
    // game back because the focus never left.
    struct Step {
        Uint8 event;
        int away, back;
    } steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, 1, 0},
        {SDL_WINDOWEVENT_MINIMIZED, 1, 0},   // still away: told once
        {SDL_WINDOWEVENT_RESTORED, 1, 0},    // restored, but without the focus
        {SDL_WINDOWEVENT_FOCUS_GAINED, 1, 1},
        {SDL_WINDOWEVENT_MINIMIZED, 2, 1},
        {SDL_WINDOWEVENT_RESTORED, 2, 2},
    };
    for (const Step& s : steps) {
        pushWindow(s.event);
        // One frame per event, so that each step's totals are checked before the next event
        // arrives.
        frames(1);
        // The cast prints the event as a number, since a Uint8 would be streamed as a character.
        EXPECT_EQ(away, s.away) << int(s.event);
        EXPECT_EQ(back, s.back) << int(s.event);
    }
}
