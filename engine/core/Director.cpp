#include "engine/core/Director.h"

#include "engine/core/Log.h"
#include "engine/render/FrameRecord.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace engine {

namespace {
Director* instance = nullptr;

// What a wake-up from another thread reaches, without the director: the
// flag the loop looks at before it rests, and the backend whose rest it
// ends. The flag is raised before the backend is nudged, and the loop
// clears it before it rests, so a wake-up either shows in the flag or
// ends the rest that follows (the backend keeps the nudge until then).
struct WakeLine {
    std::atomic<bool> due{false};
    std::mutex mutex;
    Backend* backend = nullptr; // under the mutex
};
constinit WakeLine wakeLine;
} // namespace

std::shared_ptr<Scene> Scene::create() { return std::make_shared<Scene>(); }
Scene::Scene() {
    if (Director::exists()) setContentSize(Director::getInstance().getVisibleSize());
}

Director::Director() : scheduler_(std::make_unique<Scheduler>()), record_(std::make_unique<FrameRecord>()) {}
Director::~Director() = default;

Director& Director::getInstance() {
    if (!instance) instance = new Director(); // lives for the process
    return *instance;
}

bool Director::exists() { return instance != nullptr; }

void Director::reset() {
    Director& d = getInstance();
    if (d.running_) {
        ScenePtr old = std::move(d.running_);
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    d.transition_ = Transition{};
    d.touch_.clear();
    d.scheduler_ = std::make_unique<Scheduler>();
    d.paused_ = false;
    d.ended_ = false;
    d.speed_ = 1;
    d.frameHooks_.clear();
    d.pollingHooks_ = 0;
    d.hooksOwed_ = false; // (a wake-up still due is kept: one frame too many at most)
    d.turnLast_ = -1;
    d.turnOwed_ = 0;
    d.resize_ = nullptr;
    d.barsOwner_.reset();
    d.barsBackdrop_.reset();
    d.sceneShownHook_ = nullptr;
    d.sceneEpoch_ = 0;
    d.shown_ = false;
    d.inputArrived_ = false;
    d.cacheLength_ = 0;
    d.lastShared_ = 0;
    d.shownRecord_.reset();
    d.frameCache_ = true;
    d.partialFrames_ = true;
    d.wholeFrameNext_ = false;
}

// ------------------------------------------------------------------ scenes

void Director::runWithScene(ScenePtr scene) { replaceScene(std::move(scene)); }

void Director::replaceScene(ScenePtr scene) {
    if (!scene) return;
    ScenePtr old = std::move(running_);
    running_ = std::move(scene);
    if (old && old->isRunning()) old->onExit();
    if (old) old->cleanup();
    layout_ = getVisibleSize(); // a new scene is laid out for the frame as it is now
    if (!running_->isRunning()) running_->onEnter();
    sceneEpoch_ = Texture::drawEpoch() + 1; // the next frame drawn is its first
}

void Director::replaceScene(ScenePtr scene, double fadeSeconds, Color3B color) {
    if (!scene) return;
    if (fadeSeconds <= 0 || !running_) {
        replaceScene(std::move(scene));
        return;
    }
    if (transition_.active) {
        // A second change during a fade: it takes the place of the first.
        transition_.next = std::move(scene);
        return;
    }
    transition_ = {true, std::move(scene), scheduler_->now(), fadeSeconds, color, false};
    touch_.setEnabled(false);
    static const char key = 0; // target for the director's own callbacks
    scheduler_->scheduleOnce([this](float) { swapToPending(); }, &key, fadeSeconds / 2, "fade.swap");
    scheduler_->scheduleOnce(
        [this](float) {
            if (!transition_.swapped) swapToPending();
            transition_ = Transition{};
            touch_.setEnabled(true);
        },
        &key, fadeSeconds, "fade.end");
}

void Director::swapToPending() {
    if (!transition_.active || transition_.swapped) return;
    transition_.swapped = true;
    ScenePtr next = std::move(transition_.next);
    replaceScene(std::move(next));
}

uint8_t Director::transitionOverlayOpacity() const {
    if (!transition_.active || transition_.duration <= 0) return 0;
    double half = transition_.duration / 2;
    double t = scheduler_->now() - transition_.start;
    double a = t < half ? t / half : 1.0 - (t - half) / half;
    return static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
}

// ---------------------------------------------------------------- geometry

void Director::setFrameSize(Size pixels) {
    if (pixels.width > 0 && pixels.height > 0) frame_ = pixels;
    layout_ = getVisibleSize();
}

void Director::resizeFrame(Size pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return;
    if (pixels.width == frame_.width && pixels.height == frame_.height) return;
    const Size before = getVisibleSize();
    frame_ = pixels;
    // The next picture is a whole new one at the new size: nothing of the
    // frame shown before (its kept bottom, its boxes) is of any use now.
    wholeFrameNext_ = true;
    shown_ = false;
    cacheLength_ = 0;
    lastShared_ = 0;
    const Size visible = getVisibleSize();
    if (std::fabs(visible.width - before.width) < 0.5f && std::fabs(visible.height - before.height) < 0.5f) return;
    if (resize_) resize_(visible);
    else layout_ = visible; // nobody to rebuild anything: the scene takes the new size as it is
}

Size Director::fitWindowSize(Size requested, Size usable, float titleBar) {
    if (requested.width <= 0 || requested.height <= 0) return requested;
    const float roomH = usable.height - titleBar;
    if (usable.width <= 0 || roomH <= 0) return requested;
    const float scale = std::min({1.0f, usable.width / requested.width, roomH / requested.height});
    if (scale >= 1.0f) return requested;
    return {std::max(1.0f, std::floor(requested.width * scale)), std::max(1.0f, std::floor(requested.height * scale))};
}

void Director::setDesignResolutionSize(float width, float height) {
    if (width > 0 && height > 0) design_ = {width, height};
    layout_ = getVisibleSize();
}

float Director::getFrameScale() const {
    return std::min(frame_.width / layout_.width, frame_.height / layout_.height);
}

Size Director::getVisibleSize() const {
    // A frame wider than the design shows the design whole, between bars.
    if (frame_.height * design_.width < frame_.width * design_.height) return design_;
    // Fixed width: all of the design width shows, the height follows.
    return {design_.width, frame_.height * design_.width / frame_.width};
}

Rect Director::getViewportPixels() const {
    const float s = getFrameScale();
    const float w = layout_.width * s, h = layout_.height * s;
    return {(frame_.width - w) / 2, (frame_.height - h) / 2, w, h};
}

Affine Director::worldToPixels() const {
    const float s = getFrameScale();
    const Rect port = getViewportPixels();
    Affine m;
    m.a = s;
    m.d = -s;
    m.tx = port.origin.x;
    m.ty = port.origin.y + port.size.height;
    return m;
}

Vec2 Director::pixelToWorld(Vec2 pixel) const { return worldToPixels().inverse().apply(pixel); }

// ------------------------------------------------------------------- clock

void Director::stepFrame() { stepFrames(1); }

void Director::addFrameStartHook(std::function<void()> hook, HookWaking waking) {
    if (!hook) return;
    frameHooks_.push_back(std::move(hook));
    if (waking == HookWaking::Polls) ++pollingHooks_;
}

void Director::wakeUp() {
    wakeLine.due.store(true);
    std::lock_guard<std::mutex> lock(wakeLine.mutex);
    if (wakeLine.backend) wakeLine.backend->wake();
}

void Director::stepFrames(int64_t frames) {
    hooksOwed_ = false;
    for (auto& hook : frameHooks_) hook();
    if (!paused_) scheduler_->advanceFrames(frames);
}

bool Director::isAnimating() const { return transition_.active || scheduler_->isAnimating(); }

void Director::setBackend(std::unique_ptr<Backend> backend) {
    {
        // Wake-ups reach the new backend from now on, and never the old
        // one once it is gone.
        std::lock_guard<std::mutex> lock(wakeLine.mutex);
        wakeLine.backend = backend.get();
    }
    backend_ = std::move(backend);
    shown_ = false; // a new screen shows nothing of ours yet
    cacheLength_ = 0;
    lastShared_ = 0;
    shownRecord_.reset();
    turnLast_ = -1; // the new backend has a clock of its own
    turnOwed_ = 0;
    if (backend_) setFrameSize(backend_->frameSize());
}

void Director::recordScene() {
    FrameRecord& r = *record_;
    r.setViewTransform(worldToPixels());
    r.begin(frame_);
    r.clear(clearColor_);
    // Between bars, nothing of the scene may spill onto them.
    const Rect port = getViewportPixels();
    const bool letterboxed = port.size.width < frame_.width - 0.5f || port.size.height < frame_.height - 0.5f;
    // The whole frame in world points (bars included).
    const float s = getFrameScale();
    const float top = (port.origin.y + port.size.height) / s;
    const Rect whole(-port.origin.x / s, top - frame_.height / s, frame_.width / s, frame_.height / s);
    Node* backdrop = letterboxed ? barsBackdrop() : nullptr;
    if (backdrop) drawBarsBackdrop(r, *backdrop, whole);
    if (letterboxed) r.pushClip(Rect(0, 0, layout_.width, layout_.height));
    if (running_) running_->visit(r, Affine::identity(), 255, Color3B::white());
    if (letterboxed) r.popClip();
    if (uint8_t a = transitionOverlayOpacity()) {
        // A fade covers the bars too when they show the scene's backdrop.
        const Rect v = backdrop ? whole : Rect(0, 0, layout_.width, layout_.height);
        Vec2 q[4] = {{v.minX(), v.minY()}, {v.maxX(), v.minY()}, {v.maxX(), v.maxY()}, {v.minX(), v.maxY()}};
        Color4B c(transition_.color, a);
        Color4B cs[4] = {c, c, c, c};
        if (letterboxed && !backdrop) r.pushClip(Rect(0, 0, layout_.width, layout_.height));
        r.fillQuad(q, cs);
        if (letterboxed && !backdrop) r.popClip();
    }
}

Node* Director::barsBackdrop() const {
    if (!barsBackdrop_ || !running_) return nullptr;
    const NodePtr owner = barsOwner_.lock();
    for (Node* n = owner.get(); n; n = n->getParent())
        if (n == running_.get()) return barsBackdrop_.get();
    return nullptr;
}

void Director::drawBarsBackdrop(FrameRecord& r, Node& backdrop, const Rect& whole) {
    // Scaled to cover the frame, centred on it.
    const Size cs = backdrop.getContentSize();
    if (cs.width > 0 && cs.height > 0) {
        const float k = std::max(whole.size.width / cs.width, whole.size.height / cs.height);
        Affine m;
        m.a = m.d = k;
        m.tx = whole.origin.x + whole.size.width / 2;
        m.ty = whole.origin.y + whole.size.height / 2;
        backdrop.visit(r, m, 255, Color3B::white());
    }
    Vec2 q[4] = {{whole.minX(), whole.minY()}, {whole.maxX(), whole.minY()}, {whole.maxX(), whole.maxY()}, {whole.minX(), whole.maxY()}};
    const Color4B veil(0, 0, 0, barsVeil_);
    const Color4B cs4[4] = {veil, veil, veil, veil};
    r.fillQuad(q, cs4);
}

void Director::drawRecord() {
    const FrameRecord& rec = *record_;
    Renderer& out = backend_->renderer();
    const size_t n = rec.size();
    // Where this frame starts to differ from the one on screen.
    const size_t same = shownRecord_ ? rec.sharedPrefix(*shownRecord_) : 0;
    const bool whole = wholeFrameNext_;
    wholeFrameNext_ = false;
    // The target still holds the frame on screen: only the box where the two
    // differ (what this frame draws there, and what the last one drew) is
    // drawn anew, with everything that lies in it.
    if (partialFrames_ && !whole && same > 0 && out.keepsShownFrame()) {
        const PixelBox changed = rec.changedBox(*shownRecord_);
        // (An empty box: the picture is the same, shown again for input.)
        if (changed.area() <= kPartialAtMostScreens * frame_.width * frame_.height) {
            rec.touchPictures(n);
            out.limitTo(changed);
            rec.replay(out);
            lastShared_ = same;
            return;
        }
    }
    // The kept bottom of the frame is still what this frame draws first:
    // only the rest is drawn over it.
    if (frameCache_ && cacheLength_ > 0 && cacheLength_ < n && rec.signatureOf(cacheLength_) == cacheSignature_ && out.drawCache()) {
        rec.touchPictures(cacheLength_);
        rec.replay(out, cacheLength_);
        return;
    }
    cacheLength_ = 0;
    // When the frame starts to differ at the same place two frames running,
    // and what lies below it covers most of the frame, that part is kept
    // (drawn once into the cache).
    const bool settled = same > 0 && same < n && same == lastShared_;
    lastShared_ = same;
    if (frameCache_ && settled && rec.pixelsOf(same) >= kCacheWorthScreens * frame_.width * frame_.height && out.beginCache()) {
        rec.replay(out, 0, same);
        out.endCache();
        if (out.drawCache()) {
            cacheLength_ = same;
            cacheSignature_ = rec.signatureOf(same);
            rec.replay(out, same);
            return;
        }
    }
    rec.replay(out);
}

void Director::presentRecord() {
    Texture::beginDrawEpoch();
    drawRecord();
    // This frame's record becomes the one on screen.
    if (!shownRecord_) shownRecord_ = std::make_unique<FrameRecord>();
    std::swap(record_, shownRecord_);
    backend_->present();
    shownSignature_ = shownRecord_->signature();
    shown_ = true;
    inputArrived_ = false;
    ++presented_;
    if (presentHook_) presentHook_(presented_);
    if (screenshotPending_) {
        screenshotPending_ = false;
        if (screenshotHandler_) screenshotHandler_();
    }
}

void Director::reportSceneShown() {
    if (sceneEpoch_ != 0 && !transition_.active && Texture::drawEpoch() >= sceneEpoch_) {
        const uint64_t first = sceneEpoch_;
        sceneEpoch_ = 0;
        if (sceneShownHook_) sceneShownHook_(first);
    }
}

void Director::drawScene() {
    if (!backend_ || backend_->renderer().isNull()) return;
    recordScene();
    presentRecord();
    reportSceneShown();
}

bool Director::drawSceneIfChanged() {
    if (!backend_ || backend_->renderer().isNull()) return false;
    recordScene();
    const bool changed = !shown_ || inputArrived_ || record_->signature() != shownSignature_;
    if (changed) presentRecord();
    reportSceneShown();
    return changed;
}

void Director::mainLoop(int64_t maxFrames) {
    if (!backend_) {
        engine::log("Director: no backend, nothing to run");
        return;
    }
    const double dt = scheduler_->frameInterval();
    double last = backend_->seconds();
    double acc = 0;
    double restedFor = 0; // wall seconds the loop chose to sleep last
    int64_t frames = 0;
    while (!ended_ && (maxFrames <= 0 || frames < maxFrames)) {
        backend_->pollEvents(*this);
        if (ended_) break;
        if (backend_->isHeadless()) {
            stepFrame();
            ++frames;
            if (headlessRealtime_) {
                last += dt;
                const double wait = last - backend_->seconds();
                if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                else if (wait < -0.25) last = backend_->seconds(); // fell behind: do not race to catch up
            }
            continue;
        }
        if (lockstep_) {
            stepFrame();
            ++frames;
            if (maxFrames <= 0 || frames < maxFrames) drawScene();
            continue;
        }
        double now = backend_->seconds();
        // Never try to catch up more than a quarter of a second, beyond
        // the time the loop chose to rest.
        acc += std::min(now - last, 0.25 + restedFor) * speed_;
        last = now;
        restedFor = 0;
        int steps = 0;
        while (acc >= dt - Scheduler::kEpsilon && steps < 8 * speed_) {
            int64_t n = 1;
            if (!isAnimating()) {
                // Nothing moves: jump to the next timer at once (as
                // fast-forward does), over the frames in which nothing runs.
                const auto owed = static_cast<int64_t>(std::floor((acc + Scheduler::kEpsilon) / dt));
                const double next = scheduler_->timeToNextEvent();
                const int64_t toNext = std::isfinite(next)
                                           ? std::max<int64_t>(1, static_cast<int64_t>(std::ceil((next - Scheduler::kEpsilon) / dt)))
                                           : owed;
                n = std::clamp<int64_t>(toNext, 1, std::max<int64_t>(1, owed));
                if (maxFrames > 0) n = std::min(n, maxFrames - frames);
            }
            stepFrames(n);
            acc -= static_cast<double>(n) * dt;
            ++steps;
            frames += n;
            if (maxFrames > 0 && frames >= maxFrames) break;
        }
        // The first picture shows at once, without waiting for a frame's time.
        if (presented_ == 0) {
            drawScene();
        } else if (steps > 0 || !shown_) {
            drawSceneIfChanged();
        }
        if (maxFrames > 0 && frames >= maxFrames) break;
        if (ended_) break; // (ended during the frame: no rest before the end)
        // Input is shown with the next frame (at most one a frame's time,
        // however fast the mouse reports), and so is what a wake-up brought
        // (the next frame's hooks take it).
        if (wakeLine.due.exchange(false)) hooksOwed_ = true;
        if (isAnimating() || inputArrived_ || hooksOwed_) {
            const double wait = (dt - acc) / speed_;
            if (wait > 0.001) backend_->sleepSeconds(wait);
            continue;
        }
        // At rest: sleep until the frame of the next timer, input, or a
        // wake-up.
        const double next = scheduler_->timeToNextEvent();
        double gameWait = std::isfinite(next)
                              ? static_cast<double>(std::max<int64_t>(1, static_cast<int64_t>(std::ceil((next - Scheduler::kEpsilon) / dt)))) * dt
                              : 3600.0;
        if (maxFrames > 0) gameWait = std::min(gameWait, static_cast<double>(maxFrames - frames) * dt);
        double wait = (gameWait - acc) / speed_;
        wait = std::min(wait, pollingHooks_ > 0 ? kHookPollSeconds : kLongestRest);
        if (wait > 0.001) {
            backend_->waitForInput(wait);
            restedFor = wait;
            ++rests_;
            if (wakeLine.due.load()) ++wakeUps_;
        }
    }
    // The last frame drawn is the one a screenshot shows.
    if (!backend_->isHeadless()) {
        if (lockstep_) {
            drawScene();
        } else {
            drawSceneIfChanged();
        }
    }
}

// A turn of the loop for a host that calls it once a display frame. The
// host's callback paces the turns, so there is no rest here; a turn in
// which nothing moves jumps over the frames owed to the next timer.
bool Director::runLoopTurn() {
    if (!backend_ || ended_) return false;
    backend_->pollEvents(*this);
    if (ended_) return false;
    const double dt = scheduler_->frameInterval();
    const double now = backend_->seconds();
    if (turnLast_ < 0) turnLast_ = now - dt;
    // A host that stopped calling (a hidden browser tab) is not caught up
    // on beyond a quarter of a second.
    turnOwed_ += std::min(now - turnLast_, 0.25) * speed_;
    turnLast_ = now;
    if (wakeLine.due.exchange(false)) hooksOwed_ = true;
    int steps = 0;
    while (turnOwed_ >= dt - Scheduler::kEpsilon && steps < 8 * speed_) {
        int64_t n = 1;
        if (!isAnimating()) {
            const auto owed = static_cast<int64_t>(std::floor((turnOwed_ + Scheduler::kEpsilon) / dt));
            const double next = scheduler_->timeToNextEvent();
            const int64_t toNext = std::isfinite(next)
                                       ? std::max<int64_t>(1, static_cast<int64_t>(std::ceil((next - Scheduler::kEpsilon) / dt)))
                                       : owed;
            n = std::clamp<int64_t>(toNext, 1, std::max<int64_t>(1, owed));
        }
        stepFrames(n);
        turnOwed_ -= static_cast<double>(n) * dt;
        ++steps;
    }
    if (presented_ == 0) {
        drawScene();
    } else if (steps > 0 || !shown_) {
        drawSceneIfChanged();
    }
    return !ended_;
}

void Director::setLifecycleHandlers(std::function<void()> background, std::function<void()> foreground) {
    onBackground_ = std::move(background);
    onForeground_ = std::move(foreground);
}

// ------------------------------------------------------------------- input

// Input shows a fresh picture at once, even one that looks the same.
void Director::onTouchBegan(int id, Vec2 pixel) {
    inputArrived_ = true;
    touch_.touchBegan(id, pixelToWorld(pixel));
}
void Director::onTouchMoved(int id, Vec2 pixel) {
    inputArrived_ = true;
    touch_.touchMoved(id, pixelToWorld(pixel));
}
void Director::onTouchEnded(int id, Vec2 pixel) {
    inputArrived_ = true;
    touch_.touchEnded(id, pixelToWorld(pixel));
}
void Director::onBackKey() {
    inputArrived_ = true;
    if (!transition_.active) touch_.backKey();
}
void Director::onKey(const GameKey& press) {
    inputArrived_ = true;
    if (!transition_.active) touch_.key(press);
}
void Director::onScreenshotKey() {
    inputArrived_ = true;
    wholeFrameNext_ = true;
    screenshotPending_ = true;
}
void Director::onEnterBackground() {
    if (onBackground_) onBackground_();
}
void Director::onEnterForeground() {
    inputArrived_ = true;
    if (onForeground_) onForeground_();
}
void Director::onMouseWheel(Vec2 pixel, float amount) {
    inputArrived_ = true;
    if (wheel_) wheel_(pixelToWorld(pixel), amount);
}

} // namespace engine
