#pragma once
// The director runs the show: the running scene and scene changes (with a
// fade), the game clock, input and drawing through a backend, and the screen
// geometry. The visible size follows the design resolution with a fixed
// width (the visible width is the design width, the visible height follows
// the frame's aspect) as long as the frame is at least as tall as the
// design; a wider frame (a landscape window) shows the whole design size,
// centred between bars. A scene keeps the size it was laid out for: when
// the window is resized, the running scene is fitted into the new frame
// (centred, bars where it does not fill it) until a new scene replaces it,
// and the resize handler may rebuild it for the new size.

#include "engine/backend/Backend.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class FrameRecord;

class Director : public InputSink {
public:
    static Director& getInstance();
    static bool exists();
    // Forget every scene, callback and listener and start a fresh clock
    // (tests and tools start each run this way).
    static void reset();

    Scheduler& getScheduler() { return *scheduler_; }
    TouchDispatcher& getTouchDispatcher() { return touch_; }

    // ------------------------------------------------------------ scenes
    void runWithScene(ScenePtr scene);
    void replaceScene(ScenePtr scene);
    // Fades to `color` over half the duration, swaps, fades back in.
    void replaceScene(ScenePtr scene, double fadeSeconds, Color3B color = Color3B::black());
    Scene* getRunningScene() const { return running_.get(); }
    ScenePtr getRunningScenePtr() const { return running_; }
    bool isInTransition() const { return transition_.active; }
    // Opacity (0..255) of the fade overlay now.
    uint8_t transitionOverlayOpacity() const;

    // Pausing stops the clock (no actions, no schedules); drawing goes on.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Ends the main loop after this frame.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    // ---------------------------------------------------------- geometry
    // Sets the frame and lays everything out for it at once (start-up, tests).
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frame_; }
    // The window changed size: the running scene stays as laid out, fitted
    // into the new frame; the handler (when set) hears of a new visible size.
    void resizeFrame(Size pixels);
    void setResizeHandler(std::function<void(Size visible)> fn) { resize_ = std::move(fn); }
    // A window of `requested` pixels shrunk, keeping its shape, to fit
    // `usable` (the screen less its panels) with `titleBar` pixels above it;
    // a window that fits stays as asked.
    static Size fitWindowSize(Size requested, Size usable, float titleBar = 40);
    // The visible size the running scene was laid out for.
    Size getLayoutSize() const { return layout_; }
    // The frame's pixel rectangle (origin top-left) the scene is drawn in.
    Rect getViewportPixels() const;
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const;
    Size getWinSize() const { return getVisibleSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Pixels per point of the frame (for the laid-out size).
    float getFrameScale() const;
    // Resource pixels per point (2 for the largest resolution class).
    void setContentScaleFactor(float f) { contentScale_ = f > 0 ? f : 1; }
    float getContentScaleFactor() const { return contentScale_; }
    Vec2 pixelToWorld(Vec2 pixel) const;
    Affine worldToPixels() const;

    // ------------------------------------------------------------- clock
    void setAnimationInterval(double seconds) { scheduler_->setFrameInterval(seconds); }
    double getAnimationInterval() const { return scheduler_->frameInterval(); }
    // One frame of game time (no drawing, no input).
    void stepFrame();
    // How a frame-start hook learns, while the real-time loop rests, that
    // it has something to do.
    enum class HookWaking {
        // Whoever gives it work calls wakeUp(): the rest lasts until the
        // next timer, input or wake-up.
        OnWakeUp,
        // It looks for itself (a file, the state of the game): the loop
        // runs it at least every kHookPollSeconds while it rests.
        Polls,
    };
    // Work to run at the start of every real frame, before the clock ticks
    // (e.g. handing over calls that arrived from other threads). Not run by
    // the scheduler's fast-forward.
    void addFrameStartHook(std::function<void()> hook, HookWaking waking = HookWaking::OnWakeUp);
    // Ends the real-time loop's rest at once, or the next one before it
    // starts when the loop is busy, and has it run a frame (with its
    // frame-start hooks) at the next frame's time. Safe from any thread: a
    // thread that hands work to the main thread calls it after handing it
    // over, and nothing handed over before the call waits for a timer.
    static void wakeUp();

    // ----------------------------------------------------------- backend
    void setBackend(std::unique_ptr<Backend> backend);
    Backend* getBackend() const { return backend_.get(); }
    // Draws the running scene (and the fade) and presents it.
    void drawScene();
    // Draws the running scene, but presents it only when the picture differs
    // from the one on screen (or input arrived since). True when presented.
    bool drawSceneIfChanged();
    // Whether anything changes from frame to frame now: an action, a
    // per-frame update, particles, a scene's fade. While nothing does, the
    // real-time loop rests: it draws nothing and sleeps until input or the
    // next timer.
    bool isAnimating() const;
    // Keeping the still bottom of the frame: when a frame starts to differ
    // from the last one at the same place two frames running, and what lies
    // below covers most of the frame, the renderer keeps that part drawn
    // (Renderer::beginCache) and later frames draw only what lies above it.
    // On by default; the picture is the same either way.
    void setFrameCache(bool on) { frameCache_ = on; cacheLength_ = 0; }
    // Redrawing only what changed: when the renderer's target still holds
    // the frame on screen (Renderer::keepsShownFrame) and the part where the
    // new frame differs from it is small, only that part is drawn and shown.
    // On by default; the picture is the same either way.
    void setPartialFrames(bool on) { partialFrames_ = on; }
    // Times the real-time loop has slept at rest so far.
    int64_t rests() const { return rests_; }
    // Of those, the rests that a wake-up ended.
    int64_t wakeUps() const { return wakeUps_; }
    // Frames presented on screen since the process started (0 headless).
    int64_t framesPresented() const { return presented_; }
    // Called after each presented frame with the count so far (start-up
    // timing, frame statistics).
    void setPresentHook(std::function<void(int64_t)> hook) { presentHook_ = std::move(hook); }
    // Called once a new scene is on screen alone (after its fade), with the
    // draw epoch (Texture::drawEpoch) of its first frame: what was not drawn
    // since belonged to the scene before.
    void setSceneShownHook(std::function<void(uint64_t)> hook) { sceneShownHook_ = std::move(hook); }
    // Real-time loop: input, fixed 1/60 s frames, drawing; returns when
    // end() is called or the window closes, or after `maxFrames` frames of
    // game time when given (> 0). A picture is presented only when it
    // changed. While nothing is animating, the loop sleeps until input, the
    // next timer, a wake-up, or at most kLongestRest (kHookPollSeconds while
    // a frame-start hook polls), and then jumps the clock over the frames
    // slept through as fast-forward does: the game runs the same callbacks
    // at the same game times as it would frame by frame.
    void mainLoop(int64_t maxFrames = 0);
    // One turn of the real-time loop, for a host that owns the loop and
    // calls it once a display frame (the browser's frame callback): input,
    // the frames of game time owed since the last turn (over frames in
    // which nothing runs at once, as mainLoop does), and the picture when it
    // changed. False once the game has ended.
    bool runLoopTurn();
    // Lockstep: every frame of game time is drawn, however long drawing
    // takes, so a run of N frames always ends on the same picture.
    void setLockstep(bool on) { lockstep_ = on; }
    static constexpr double kHookPollSeconds = 0.1;
    static constexpr double kLongestRest = 1.0;
    // Game time per real second in the real-time loop (1 to 8): at 4, four
    // frames of game time run for each frame's time of the wall clock and
    // one picture shows them. The game itself plays the same; it is only
    // shown faster (a tap hurries the end-of-level bonus). Headless runs
    // are as fast as they can be anyway.
    void setSpeed(int framesPerFrame) { speed_ = framesPerFrame < 1 ? 1 : framesPerFrame > 8 ? 8 : framesPerFrame; }
    int speed() const { return speed_; }
    void setBackgroundColor(Color4B c) { clearColor_ = c; }
    // What fills the bars beside the design when the frame is wider (or
    // taller) than it: `backdrop` (a picture, anchored at its centre) drawn
    // so that it covers the whole frame, under a black veil of opacity
    // `veil`, while `owner` is part of the running scene. Null: plain bars
    // of the background colour.
    void setBarsBackdrop(const NodePtr& owner, NodePtr backdrop, uint8_t veil = 120) {
        barsOwner_ = owner;
        barsBackdrop_ = std::move(backdrop);
        barsVeil_ = veil;
    }
    // The bars' backdrop now (null when the bars are plain).
    Node* barsBackdrop() const;
    // Headless frames paced at the frame interval of wall time (so a
    // headless run can wait for the network); off: as fast as possible.
    void setHeadlessRealtime(bool on) { headlessRealtime_ = on; }
    // Called when the app goes to the background / comes back.
    void setLifecycleHandlers(std::function<void()> background, std::function<void()> foreground);

    // InputSink
    void onTouchBegan(int id, Vec2 pixel) override;
    void onTouchMoved(int id, Vec2 pixel) override;
    void onTouchEnded(int id, Vec2 pixel) override;
    void onBackKey() override;
    void onQuitRequested() override { end(); }
    void onFrameResized(Size pixels) override { resizeFrame(pixels); }
    void onFrameExposed() override {
        inputArrived_ = true;
        wholeFrameNext_ = true; // the window lost what it showed
    }
    void onEnterBackground() override;
    void onEnterForeground() override;
    void onMouseWheel(Vec2 pixel, float amount) override;
    void onKey(const GameKey& press) override;
    void onScreenshotKey() override;
    // Called right after the frame on screen when F12 was pressed is
    // presented (the backend keeps that frame for saveScreenshot).
    void setScreenshotHandler(std::function<void()> fn) { screenshotHandler_ = std::move(fn); }
    void setMouseWheelHandler(std::function<void(Vec2 world, float amount)> fn) { wheel_ = std::move(fn); }

private:
    Director();
    ~Director() override;
    void swapToPending();
    // Draws the running scene into the frame record (not on screen yet).
    void recordScene();
    // The bars' backdrop over the whole frame (`whole`, world points), veiled.
    void drawBarsBackdrop(FrameRecord& r, Node& backdrop, const Rect& whole);
    void presentRecord();
    void drawRecord();
    void reportSceneShown();
    // Advances the clock by `frames` frames at once (frame-start hooks once).
    void stepFrames(int64_t frames);

    std::unique_ptr<Scheduler> scheduler_;
    TouchDispatcher touch_;
    std::unique_ptr<Backend> backend_;
    ScenePtr running_;
    struct Transition {
        bool active = false;
        ScenePtr next;
        double start = 0, duration = 0;
        Color3B color;
        bool swapped = false;
    } transition_;
    Size frame_{768, 1024};
    Size design_{768, 1024};
    Size layout_{768, 1024};
    std::function<void(Size)> resize_;
    float contentScale_ = 1;
    bool paused_ = false;
    bool ended_ = false;
    bool headlessRealtime_ = false;
    bool lockstep_ = false;
    int speed_ = 1;
    Color4B clearColor_{0, 0, 0, 255};
    std::weak_ptr<Node> barsOwner_;
    NodePtr barsBackdrop_;
    uint8_t barsVeil_ = 120;
    std::function<void()> onBackground_, onForeground_;
    std::function<void()> screenshotHandler_;
    bool screenshotPending_ = false;
    std::function<void(Vec2, float)> wheel_;
    std::vector<std::function<void()>> frameHooks_;
    int pollingHooks_ = 0;      // frame-start hooks that poll (HookWaking::Polls)
    bool hooksOwed_ = false;    // a wake-up came: the next frame runs the hooks
    std::function<void(int64_t)> presentHook_;
    std::function<void(uint64_t)> sceneShownHook_;
    uint64_t sceneEpoch_ = 0; // draw epoch when the running scene came, 0 when reported
    int64_t presented_ = 0;
    std::unique_ptr<FrameRecord> record_, shownRecord_;
    // The bottom of the frame that stays the same, kept by the renderer:
    // its first cacheLength_ commands, with their signature.
    size_t cacheLength_ = 0, lastShared_ = 0;
    uint64_t cacheSignature_ = 0;
    bool frameCache_ = true;
    // Keeping the bottom pays when it covers this many frames of pixels.
    static constexpr double kCacheWorthScreens = 0.75;
    bool partialFrames_ = true;
    bool wholeFrameNext_ = false; // the next frame is drawn and shown whole
    // Redrawing a changed part pays while it is at most this much of the frame.
    static constexpr double kPartialAtMostScreens = 0.5;
    uint64_t shownSignature_ = 0; // of the picture on screen
    bool shown_ = false;          // whether shownSignature_ is known
    bool inputArrived_ = false;   // input (or the window exposed) since the last present
    int64_t rests_ = 0;
    int64_t wakeUps_ = 0;
    double turnLast_ = -1, turnOwed_ = 0; // runLoopTurn's clock
};

} // namespace engine
