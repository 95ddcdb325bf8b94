#pragma once
// What a platform backend provides: a renderer, a frame of some pixel size,
// input events, presenting a frame, a screenshot, and real time. The
// director is the only user. Two exist: headless (no window, draws nothing)
// and SDL (a window, or offscreen with SDL's offscreen/dummy video drivers).

#include "engine/core/Types.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {

class Renderer;
struct GameKey;

// Events the backend reports, in pixels of the frame (y down).
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void onTouchBegan(int id, Vec2 pixel) = 0;
    virtual void onTouchMoved(int id, Vec2 pixel) = 0;
    virtual void onTouchEnded(int id, Vec2 pixel) = 0;
    virtual void onBackKey() = 0;
    virtual void onQuitRequested() = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;
    virtual void onMouseWheel(Vec2 pixel, float amount) { (void)pixel; (void)amount; }
    // The window's drawable area changed size (pixels).
    virtual void onFrameResized(Size pixels) { (void)pixels; }
    // The window system lost what the window showed (uncovered, shown
    // again): the picture has to be presented anew.
    virtual void onFrameExposed() {}
    // A key or gamepad button the game plays with (engine/input/GameKey.h).
    virtual void onKey(const GameKey& press) { (void)press; }
    // The player asked for a picture of the screen (F12); the frame shown
    // is kept by the backend (Backend::keepNextFrame).
    virtual void onScreenshotKey() {}
};

struct BackendConfig {
    int width = 768, height = 1024;  // frame size in pixels
    std::string title = "Nocturna";
    bool offscreen = false;          // SDL: render without showing a window
    bool keepLastFrame = false;      // SDL: copy each frame so a screenshot can be saved
    // SDL: the real-time clock is a stand-in that only sleeping advances
    // (at once, without waiting): a test runs seconds of the real-time loop
    // in no time, and the same every run.
    bool steppedClock = false;
    // SDL: each present waits until the device has drawn the frame. A GL
    // driver otherwise queues the work (offscreen, a present never makes it
    // draw), and a benchmark of frames would leave the drawing out.
    bool waitForDrawing = false;
    // Where the window was last time (WindowPlace); not known: centred.
    bool placeKnown = false;
    int x = 0, y = 0;
    bool fullScreen = false;
};

// A window's place on the desktop, to open it there again next time.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0; // the window (not full screen) in screen coordinates
    bool fullScreen = false;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool isHeadless() const = 0;
    virtual Renderer& renderer() = 0;
    virtual Size frameSize() const = 0;
    virtual void pollEvents(InputSink& sink) = 0;
    virtual void present() = 0;
    // Writes the last drawn frame as PNG. False when there is no picture.
    virtual bool saveScreenshot(const std::string& pngPath) = 0;
    // Monotonic seconds, for the real-time loop.
    virtual double seconds() const = 0;
    virtual void sleepSeconds(double s) = 0;
    // Sleeps up to `s` seconds, less when input arrives (it stays queued
    // for pollEvents) or wake() is called.
    virtual void waitForInput(double s) { sleepSeconds(s); }
    // Ends the waitForInput under way at once, or else the next one if it
    // comes before the next pollEvents. Safe from any thread. (A backend
    // whose waits never sleep needs to do nothing.)
    virtual void wake() {}

    // The window: full screen on or off (F11 and Alt+Enter), its place for
    // next time. A backend without a window answers false.
    virtual bool toggleFullScreen() { return false; }
    virtual bool isFullScreen() const { return false; }
    virtual bool windowPlace(WindowPlace& place) const {
        (void)place;
        return false;
    }
    // The next frame presented is kept for saveScreenshot, as with
    // BackendConfig::keepLastFrame, once.
    virtual void keepNextFrame() {}

    // Textures of this backend's renderer, from a picture file or from RGBA
    // pixels; null when the file cannot be decoded. A backend that draws
    // nothing makes none (makesTextures() false, both answer null): its
    // callers keep size-only textures instead.
    virtual bool makesTextures() const { return false; }
    virtual TexturePtr loadTexture(const std::string& path, const std::string& name) {
        (void)path;
        (void)name;
        return nullptr;
    }
    virtual TexturePtr createTexture(const Image& pixels, const std::string& name) {
        (void)pixels;
        (void)name;
        return nullptr;
    }
};

std::unique_ptr<Backend> createHeadlessBackend(const BackendConfig& config);
// Null when SDL's video cannot start; `error` says why.
std::unique_ptr<Backend> createSdlBackend(const BackendConfig& config, std::string& error);

} // namespace engine
