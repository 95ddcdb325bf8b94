/*
 * Simulates and draws a node's particles, and ends the effect by a timer on the scheduler clock.
 * Two paths share the emitting and finished flags: draw measures the clock time since the previous
 * drawing and passes it to simulate, which cuts it into steps that emit, age and move particles,
 * while onEnter and the lifetime setters lead to lifetimeChanged, which schedules finish. Entering
 * the scene fixes the start time, so settings made earlier cost no rescheduling. Textures are
 * resolved by ensureTexture, both when set and again at drawing, since the native texture can be
 * lost with a render generation.
 */
#include "engine/graphics/ParticleSystem.h"

#include "engine/core/Motion.h"

#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr char kFinishKey[] = "particles.finish";
constexpr char kDotKey[] = "engine:particle-dot";
// Longest slice of the past simulated at once after a gap in drawing, and
// the steps it is cut into.
constexpr float kStep = 1.0f / 60.0f;
// Caps the work, not the time covered: 120 steps of 1/60 s span 2 s, and a longer span is cut into
// 120 longer steps.
constexpr int kMaxSteps = 120;

Scheduler& clock() { return Director::getInstance().getScheduler(); }

// The counter is raised before use, so the first seed is the multiplier itself and not zero, which
// xorshift could not leave. Systems get their seeds in order of construction, so the same order
// gives the same seeds on the next run.
uint64_t nextSeed() {
    static uint64_t counter = 0;
    return 0x9E3779B97F4A7C15ull * ++counter;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A soft round dot, bright in the middle: the default particle picture.
Image dotImage() {
    const int n = 32;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres, scaled so the picture's edge is at 1: x = 0 gives (0.5 -
            // 16) / 16 = -0.96875 and x = 31 gives +0.96875, which keeps the dot symmetric.
            const float dx = (static_cast<float>(x) + 0.5f - n / 2.0f) / (n / 2.0f);
            const float dy = (static_cast<float>(y) + 0.5f - n / 2.0f) / (n / 2.0f);
            const float d = std::sqrt(dx * dx + dy * dy);
            // The squared falloff fades smoothly to the rim: halfway out, 0.5 * 0.5 = 0.25, stored
            // as alpha 64. The corners lie beyond distance 1 and stay transparent.
            const float a = d >= 1 ? 0 : (1 - d) * (1 - d);
            uint8_t* p = img.at(x, y);
            // White at all alphas, so that the particle's tint alone decides the colour.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return img;
}
} // namespace

ParticleSystem::ParticleSystem() : rng_(nextSeed()) {}
ParticleSystem::~ParticleSystem() {
    // A node may outlive the Director at shutdown; asking for the clock then must be avoided.
    // Otherwise the frame hold taken in draw has to be released, because it is keyed by this
    // object.
    if (Director::exists()) clock().holdFrames(this, false);
}

ParticleSystemPtr ParticleSystem::create(int totalParticles) {
    auto p = std::make_shared<ParticleSystem>();
    p->setTotalParticles(totalParticles);
    return p;
}

ParticleSystemPtr ParticleSystem::create(ParticlePreset preset, int totalParticles) {
    auto p = std::make_shared<ParticleSystem>();
    p->applyPreset(preset);
    if (totalParticles > 0) {
        // Keep the preset's density: the rate follows the count.
        const float ratio = static_cast<float>(totalParticles) / static_cast<float>(p->total_);
        // The ratio has to be taken before this call overwrites total_. Explosion with 350
        // particles instead of 700 gives 0.5, so its rate drops from 7000 to 3500 per second and
        // the burst still fills within 0.1 s.
        p->setTotalParticles(totalParticles);
        p->emissionRate_ *= ratio;
    }
    return p;
}

// Overwrites the motion, size, colour, count and timing settings, but leaves the texture, position
// type, auto-remove flag and living particles alone. The shared resets come first because the
// cases set only what differs; without them, values from an earlier preset would leak through.
void ParticleSystem::applyPreset(ParticlePreset preset) {
    const Size win = Director::getInstance().getVisibleSize();
    gravity_ = {};
    radialAccel_ = radialAccelVar_ = tangentialAccel_ = tangentialAccelVar_ = 0;
    posVar_ = {};
    startSpin_ = startSpinVar_ = endSpin_ = endSpinVar_ = 0;
    startColorVar_ = endColorVar_ = {0, 0, 0, 0};
    endSize_ = kSizeEqualToStart;
    endSizeVar_ = 0;
    source_ = {};
    switch (preset) {
    case ParticlePreset::Explosion:
        total_ = 700;
        duration_ = 0.1f;
        angle_ = 90, angleVar_ = 360;
        speed_ = 70, speedVar_ = 40;
        life_ = 5, lifeVar_ = 2;
        startSize_ = 15, startSizeVar_ = 10;
        startColor_ = {0.7f, 0.1f, 0.2f, 1}, startColorVar_ = {0.5f, 0.5f, 0.5f, 0};
        endColor_ = {0.5f, 0.5f, 0.5f, 0}, endColorVar_ = {0.5f, 0.5f, 0.5f, 0};
        // Spreads the full count over the duration, 700 / 0.1 = 7000 per second, so the burst is
        // emitted almost at once.
        emissionRate_ = static_cast<float>(total_) / duration_;
        additive_ = false;
        break;
    case ParticlePreset::Flower:
        total_ = 250;
        duration_ = kDurationInfinity;
        speed_ = 80, speedVar_ = 10;
        radialAccel_ = -60, tangentialAccel_ = 15;
        angle_ = 90, angleVar_ = 360;
        life_ = 4, lifeVar_ = 1;
        startSize_ = 30, startSizeVar_ = 10;
        startColor_ = {0.5f, 0.5f, 0.5f, 1}, startColorVar_ = {0.5f, 0.5f, 0.5f, 0.5f};
        endColor_ = {0, 0, 0, 1};
        // Count divided by mean life holds the population near the limit: 250 / 4 = 62.5 births
        // per second, each living about 4 s.
        emissionRate_ = static_cast<float>(total_) / life_;
        additive_ = true;
        break;
    case ParticlePreset::Fire:
        total_ = 250;
        duration_ = kDurationInfinity;
        angle_ = 90, angleVar_ = 10;
        speed_ = 60, speedVar_ = 20;
        posVar_ = {40, 20};
        life_ = 3, lifeVar_ = 0.25f;
        startSize_ = 54, startSizeVar_ = 10;
        startColor_ = {0.76f, 0.25f, 0.12f, 1};
        endColor_ = {0, 0, 0, 1};
        emissionRate_ = static_cast<float>(total_) / life_;
        additive_ = true;
        break;
    case ParticlePreset::Smoke:
        total_ = 200;
        duration_ = kDurationInfinity;
        angle_ = 90, angleVar_ = 5;
        speed_ = 25, speedVar_ = 10;
        posVar_ = {20, 0};
        life_ = 4, lifeVar_ = 1;
        startSize_ = 60, startSizeVar_ = 10;
        startColor_ = {0.8f, 0.8f, 0.8f, 1}, startColorVar_ = {0.02f, 0.02f, 0.02f, 0};
        endColor_ = {0, 0, 0, 1};
        emissionRate_ = static_cast<float>(total_) / life_;
        additive_ = false;
        break;
    case ParticlePreset::Sun:
        total_ = 350;
        duration_ = kDurationInfinity;
        angle_ = 90, angleVar_ = 360;
        speed_ = 20, speedVar_ = 5;
        life_ = 1, lifeVar_ = 0.5f;
        startSize_ = 30, startSizeVar_ = 10;
        startColor_ = {0.76f, 0.25f, 0.12f, 1};
        endColor_ = {0, 0, 0, 1};
        emissionRate_ = static_cast<float>(total_) / life_;
        additive_ = true;
        break;
    case ParticlePreset::Galaxy:
        total_ = 200;
        duration_ = kDurationInfinity;
        speed_ = 60, speedVar_ = 10;
        radialAccel_ = -80, tangentialAccel_ = 80;
        angle_ = 90, angleVar_ = 360;
        life_ = 4, lifeVar_ = 1;
        startSize_ = 37, startSizeVar_ = 10;
        startColor_ = {0.12f, 0.25f, 0.76f, 1};
        endColor_ = {0, 0, 0, 1};
        emissionRate_ = static_cast<float>(total_) / life_;
        additive_ = true;
        break;
    case ParticlePreset::Snow:
        total_ = 700;
        duration_ = kDurationInfinity;
        gravity_ = {0, -1};
        speed_ = 5, speedVar_ = 1;
        radialAccelVar_ = 1, tangentialAccelVar_ = 1;
        angle_ = -90, angleVar_ = 5;
        // Half the visible width to either side of the source, so a system placed at the centre
        // covers the full width.
        posVar_ = {win.width / 2, 0};
        life_ = 45, lifeVar_ = 15;
        startSize_ = 10, startSizeVar_ = 5;
        startColor_ = {1, 1, 1, 1};
        endColor_ = {1, 1, 1, 0};
        // Here the rate, not the count, limits the density: 10 per second living about 45 s
        // settles near 450, below the 700 allowed.
        emissionRate_ = 10;
        additive_ = false;
        break;
    case ParticlePreset::Rain:
        total_ = 1000;
        duration_ = kDurationInfinity;
        gravity_ = {10, -10};
        radialAccelVar_ = 1, tangentialAccelVar_ = 1;
        speed_ = 130, speedVar_ = 30;
        angle_ = -90, angleVar_ = 5;
        posVar_ = {win.width / 2, 0};
        life_ = 4.5f, lifeVar_ = 0;
        startSize_ = 4, startSizeVar_ = 2;
        startColor_ = {0.7f, 0.8f, 1, 1};
        endColor_ = {0.7f, 0.8f, 1, 0.5f};
        emissionRate_ = 20;
        additive_ = false;
        break;
    }
    particles_.reserve(static_cast<size_t>(total_));
    // Duration and life were written directly, bypassing their setters, so a running system must
    // have its end recalculated here.
    lifetimeChanged();
}

// --------------------------------------------------------------- texture

void ParticleSystem::ensureTexture() {
    // Keeps a texture that is usable, or one already resolved in this render generation. The
    // second test stops a texture without a native object from being looked up again at each
    // drawing.
    if (texture_ && (texture_->native() || textureGeneration_ == renderGeneration())) return;
    textureGeneration_ = renderGeneration();
    if (!textureName_.empty()) {
        if (textureFromFrame_) {
            if (const SpriteFrame* f = SpriteFrameCache::getInstance().getFrame(textureName_)) {
                texture_ = f->texture;
                texRect_ = f->rect;
                // A frame without a texture falls through to the dot below.
                if (texture_) return;
            }
        } else if ((texture_ = TextureCache::getInstance().addImage(textureName_))) {
            texRect_ = Rect(0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
            return;
        }
    }
    TextureCache& cache = TextureCache::getInstance();
    // The dot is shared through the cache key, so the picture is built only when the cache has
    // none.
    texture_ = cache.getTextureForKey(kDotKey);
    if (!texture_) texture_ = cache.addImage(dotImage(), kDotKey);
    if (texture_) texRect_ = Rect(0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
}

void ParticleSystem::setTexture(const std::string& fileOrFrame) {
    // Dropping the old texture defeats the early return in ensureTexture, which would otherwise
    // keep the previous picture.
    texture_.reset();
    textureName_.clear();
    // A file wins over an atlas frame of the same name. With neither, the name stays empty and
    // ensureTexture picks the dot.
    if (Resources::exists(fileOrFrame)) {
        textureName_ = fileOrFrame;
        textureFromFrame_ = false;
    } else if (SpriteFrameCache::getInstance().hasFrame(fileOrFrame)) {
        textureName_ = fileOrFrame;
        textureFromFrame_ = true;
    } else {
        logOnce("ParticleSystem: no picture or frame named " + fileOrFrame + ", using a plain dot");
    }
    ensureTexture();
}

void ParticleSystem::setTexture(TexturePtr texture, Rect rect) {
    // A texture passed in has no name to reload it by, so a stale name must not bring back the
    // earlier picture.
    textureName_.clear();
    texture_ = std::move(texture);
    textureGeneration_ = renderGeneration();
    if (!texture_) {
        ensureTexture();
        return;
    }
    // An empty rect, the default argument, stands for the whole texture.
    if (rect.size.width <= 0 || rect.size.height <= 0)
        rect = Rect(0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
    texRect_ = rect;
}

// The size is worked out once from the current texture: a 32-wide rect at content scale 2 gives 16
// points for scale 1. Set the texture first, as a later change does not recompute it.
void ParticleSystem::setStartScale(float s) {
    ensureTexture();
    startSize_ = s * texRect_.size.width / Director::getInstance().getContentScaleFactor();
}

void ParticleSystem::setEndScale(float s) {
    ensureTexture();
    endSize_ = s * texRect_.size.width / Director::getInstance().getContentScaleFactor();
}

// -------------------------------------------------------------- settings

void ParticleSystem::setTotalParticles(int n) {
    // Lowering the limit drops the surplus from the end of the list at once; the emission rate is
    // left as it was.
    total_ = std::clamp(n, 0, 100000);
    if (particles_.size() > static_cast<size_t>(total_)) particles_.resize(static_cast<size_t>(total_));
}

void ParticleSystem::setDuration(float seconds) {
    // Negative, NaN and infinite values all become the endless marker, so the rest of the code
    // only has to test for duration_ < 0.
    duration_ = std::isfinite(seconds) && seconds >= 0 ? seconds : kDurationInfinity;
    lifetimeChanged();
}

void ParticleSystem::setLife(float s) {
    life_ = std::isfinite(s) && s > 0 ? s : 0;
    lifetimeChanged();
}

void ParticleSystem::setLifeVar(float s) {
    lifeVar_ = std::isfinite(s) && s > 0 ? s : 0;
    lifetimeChanged();
}

// Zero is a fixed point of xorshift and would yield zeros forever, so it is replaced by 1.
void ParticleSystem::setSeed(uint64_t seed) { rng_ = seed ? seed : 1; }

float ParticleSystem::getLifetime() const {
    if (duration_ < 0) return kDurationInfinity;
    return duration_ + life_ + lifeVar_;
}

// Returns a value in [0, 1). The top 24 bits are used because a float holds 24 significant bits,
// so the conversion is exact and cannot round up to 1.
float ParticleSystem::rand01() {
    // xorshift64*: fast, good enough for sparks, and ours alone.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    const uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

// ---------------------------------------------------------- the lifetime

void ParticleSystem::scheduleFinish(double delay) {
    finishScheduled_ = true;
    // A delay already in the past becomes 0. The key is what lets lifetimeChanged and resetSystem
    // cancel the timer.
    scheduleOnce([this](float) { finish(); }, std::max(0.0, delay), kFinishKey);
}

void ParticleSystem::lifetimeChanged() {
    // The end is fixed when the system starts running; settings changed
    // afterwards move it.
    if (startTime_ < 0 || finished_) return;
    if (!emitting_) return; // stopSystem already fixed the end
    if (duration_ < 0) {
        if (finishScheduled_) unschedule(kFinishKey);
        finishScheduled_ = false;
        return;
    }
    // Measured from the start, not from now: an Explosion lasts 0.1 + 5 + 2 = 7.1 s, so a change
    // made 3 s in leaves 4.1 s.
    scheduleFinish(static_cast<double>(getLifetime()) - (clock().now() - startTime_));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Only the first entry, or the first after a reset outside the scene, starts the clock.
    // Re-entering keeps the old start, and the next drawing catches up on the gap.
    if (startTime_ < 0) {
        startTime_ = clock().now();
        lastTime_ = startTime_;
        lifetimeChanged();
    }
}

void ParticleSystem::onExit() {
    Node::onExit();
    // A node that has left the scene is no longer drawn, so draw could not release its hold on
    // frames.
    clock().holdFrames(this, false);
}

void ParticleSystem::finish() {
    clock().holdFrames(this, false);
    finishScheduled_ = false;
    finished_ = true;
    emitting_ = false;
    particles_.clear();
    if (autoRemove_) {
        // The parent may own the last reference; this one keeps the object alive until the method
        // returns.
        auto keep = ptr();
        removeFromParent(true);
    }
}

void ParticleSystem::stopSystem() {
    // A repeated call must not push the end back, and a system whose duration has run out keeps
    // the timer it has.
    if (finished_ || !emitting_) return;
    emitting_ = false;
    // A particle born just now can live this long at most, so the wait is counted from now. This
    // also gives an endless system an end.
    scheduleFinish(life_ + lifeVar_);
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCounter_ = 0;
    emitting_ = true;
    finished_ = false;
    if (finishScheduled_) unschedule(kFinishKey);
    finishScheduled_ = false;
    if (isRunning()) {
        startTime_ = clock().now();
        lastTime_ = startTime_;
        lifetimeChanged();
    } else {
        // Marks the system as not started, so the next onEnter sets the start time and the timer.
        startTime_ = -1;
    }
}

// ------------------------------------------------------------ simulation

void ParticleSystem::simulate(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative spans.
    if (!(seconds > 0) || finished_) return;
    const float maxLife = life_ + lifeVar_;
    // Older history than the longest life leaves nothing behind; skip it.
    if (seconds > maxLife + kStep) {
        // With Fire, whose longest life is 3.25 s, a 10 s gap skips 6.75 s and simulates the last
        // 3.25 s. The skipped part still counts towards elapsed_, so a finite duration can run out
        // inside it.
        const float skipped = seconds - maxLife;
        elapsed_ += skipped;
        if (duration_ >= 0 && elapsed_ >= duration_) emitting_ = false;
        particles_.clear();
        seconds = maxLife;
    }
    // The small subtraction keeps rounding from adding a step when the span is a whole number of
    // steps. Fire's 3.25 s would need 195; the cap makes it 120 steps of about 0.027 s.
    int steps = static_cast<int>(std::ceil(seconds / kStep - 1e-4f));
    steps = std::clamp(steps, 1, kMaxSteps);
    const float dt = seconds / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) step(dt);
}

// Draws each property as base plus variance times a number in [-1, 1), then turns end values into
// per-second rates. The order of the draws is part of what a seed reproduces: adding or moving one
// changes the particles that follow.
void ParticleSystem::addParticle() {
    // "Reduce motion": the systems run their time, showing nothing.
    if (Motion::reduced()) return;
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * randM11());
    // Such a particle would never be seen, and the rates below divide by its life.
    if (p.timeToLive <= 0) return;
    p.pos = {source_.x + posVar_.x * randM11(), source_.y + posVar_.y * randM11()};
    // Free particles remember the emitter's position so that draw can cancel its later movement.
    p.start = positionType_ == PositionType::Free ? getPosition() : Vec2();
    auto pick = [this](const Color4F& c, const Color4F& v) {
        return Color4F{clamp01(c.r + v.r * randM11()), clamp01(c.g + v.g * randM11()), clamp01(c.b + v.b * randM11()),
                       clamp01(c.a + v.a * randM11())};
    };
    p.color = pick(startColor_, startColorVar_);
    const Color4F end = pick(endColor_, endColorVar_);
    const float ttl = p.timeToLive;
    // A channel going from 1 to 0 over 4 s changes by -0.25 per second.
    p.deltaColor = {(end.r - p.color.r) / ttl, (end.g - p.color.g) / ttl, (end.b - p.color.b) / ttl, (end.a - p.color.a) / ttl};
    p.size = std::max(0.0f, startSize_ + startSizeVar_ * randM11());
    // The marker gives the particle its own random start size as end size, so its growth is 0 and
    // endSizeVar_ is ignored.
    const float endSize = endSize_ == kSizeEqualToStart ? p.size : std::max(0.0f, endSize_ + endSizeVar_ * randM11());
    p.deltaSize = (endSize - p.size) / ttl;
    p.rotation = startSpin_ + startSpinVar_ * randM11();
    const float endSpin = endSpin_ + endSpinVar_ * randM11();
    p.deltaRotation = (endSpin - p.rotation) / ttl;
    const float a = (angle_ + angleVar_ * randM11()) * kPi / 180.0f;
    const float v = speed_ + speedVar_ * randM11();
    p.dir = {std::cos(a) * v, std::sin(a) * v};
    p.radialAccel = radialAccel_ + radialAccelVar_ * randM11();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randM11();
    particles_.push_back(p);
}

// Emits first, then ages and moves, so new particles also go through this step's full dt.
void ParticleSystem::step(float dt) {
    if (emitting_ && emissionRate_ > 0) {
        const float every = 1.0f / emissionRate_;
        if (particles_.size() < static_cast<size_t>(total_)) emitCounter_ += dt;
        // The counter saves up time and spends one interval per particle. At 250 / 3 per second
        // the interval is 0.012 s, so steps of 1/60 s emit 1, 1 and then 2, carrying the remainder
        // over. The interval is spent even when addParticle adds nothing, which lets the loop end.
        while (particles_.size() < static_cast<size_t>(total_) && emitCounter_ > 0 && emitCounter_ >= every) {
            addParticle();
            emitCounter_ -= every;
        }
        // Time saved while full is dropped, so freed places are refilled at the normal rate and
        // not in a burst.
        if (particles_.size() >= static_cast<size_t>(total_)) emitCounter_ = 0;
    }
    elapsed_ += dt;
    if (duration_ >= 0 && elapsed_ >= duration_) emitting_ = false;

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Fills the gap with the last particle instead of shifting the list, so order is not
            // kept. The index stays put because the moved particle has not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        Vec2 radial;
        const Vec2 off = p.pos - source_;
        const float len = off.length();
        // Too close to the source there is no usable direction, and dividing by the length would
        // blow up.
        if (len > 1e-4f) radial = off / len;
        // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
        // Velocity is updated before position, so the move already uses the new velocity. The path
        // therefore depends slightly on the step length.
        p.dir += acc * dt;
        p.pos += p.dir * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

// --------------------------------------------------------------- drawing

void ParticleSystem::draw(Renderer& r, const DrawState& st) {
    // Returns before touching lastTime_ or the particles, so a null renderer never starts the
    // simulation.
    if (r.isNull()) return;
    const double now = clock().now();
    if (lastTime_ < 0) lastTime_ = now;
    const double dt = now - lastTime_;
    // Moves on even when the node is inactive, so time spent inactive is not caught up later.
    // Node:: is spelled out because this class's own isActive means still emitting.
    lastTime_ = now;
    if (Node::isActive() && !finished_) simulate(static_cast<float>(dt));
    // Moving particles want the next frame drawn too, even when nothing
    // else moves.
    clock().holdFrames(this, Node::isActive() && !finished_ && (emitting_ || !particles_.empty()));
    // Comes after the simulation, so a fully transparent system keeps ageing.
    if (particles_.empty() || st.opacity == 0) return;
    ensureTexture();
    if (!texture_ || !texture_->native()) return;
    const Vec2 here = getPosition();
    const float tr = st.color.r / 255.0f, tg = st.color.g / 255.0f, tb = st.color.b / 255.0f, ta = st.opacity / 255.0f;
    for (const Particle& p : particles_) {
        const float half = p.size / 2;
        if (half <= 0) continue;
        // The world transform adds the emitter's current position, so a Free particle subtracts it
        // and adds the one at birth. If the emitter moved from x = 0 to x = 10, the -10 here keeps
        // the particle where it was.
        const Vec2 c = positionType_ == PositionType::Free ? p.pos + p.start - here : p.pos;
        // Negated so that positive spin turns clockwise with y pointing up.
        const float rad = -p.rotation * kPi / 180.0f;
        const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
        // Corners of the rotated square, bottom-left first, counter-clockwise.
        const Vec2 corners[4] = {st.world.apply({c.x - cs + sn, c.y - sn - cs}), st.world.apply({c.x + cs + sn, c.y + sn - cs}),
                                 st.world.apply({c.x + cs - sn, c.y + sn + cs}), st.world.apply({c.x - cs - sn, c.y - sn + cs})};
        // Channels can drift slightly outside 0..1 over the steps, so they are clamped before the
        // cast to a byte, then multiplied by the node's colour and opacity.
        const Color4B tint(static_cast<uint8_t>(clamp01(p.color.r) * tr * 255), static_cast<uint8_t>(clamp01(p.color.g) * tg * 255),
                           static_cast<uint8_t>(clamp01(p.color.b) * tb * 255), static_cast<uint8_t>(clamp01(p.color.a) * ta * 255));
        if (tint.a == 0) continue;
        r.drawTexture(*texture_, texRect_, corners, tint, additive_);
    }
}

} // namespace engine
