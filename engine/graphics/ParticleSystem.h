#pragma once
// Particle effects: sparks, smoke, flames, falling snow.
//
// A system emits up to `totalParticles` particles at `emissionRate` per
// second for `duration` seconds (kDurationInfinity: forever). Each particle
// lives life ± lifeVar seconds, starts at the emitter ± posVar, flies at
// speed ± speedVar in direction angle ± angleVar (degrees, 0 = right, 90 = up),
// is pulled by gravity and by radial (away from the emitter) and tangential
// accelerations, and goes from its start size and colour to its end ones.
// Sizes are in points; "scale" setters give sizes relative to the texture.
//
// Particles are cosmetic and cheap:
// - they draw their randomness from a small generator of their own, seeded
//   per system, and never touch the game's random source;
// - they are simulated only when drawn (from the time that passed on the
//   game clock since the last drawing), never in a per-frame update, so they
//   cost nothing headless and never keep fast-forward from jumping;
// - a finite system ends when its duration and the longest life have
//   passed, measured by a one-shot timer on the clock, identically headless
//   and drawn; with auto-remove on it then leaves its parent.
// Particles start where the emitter was when they were born and do not
// follow it afterwards (PositionType::Free), unless PositionType::Relative.

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class ParticlePreset { Explosion, Flower, Fire, Smoke, Sun, Galaxy, Snow, Rain };

class ParticleSystem;
using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1;
    static constexpr float kSizeEqualToStart = -1;
    enum class PositionType { Free, Relative };

    // A plain system (nothing emitted until configured), or a preset.
    static ParticleSystemPtr create(int totalParticles = 100);
    static ParticleSystemPtr create(ParticlePreset preset, int totalParticles = 0);
    static ParticleSystemPtr createExplosion() { return create(ParticlePreset::Explosion); }
    static ParticleSystemPtr createFlower() { return create(ParticlePreset::Flower); }
    static ParticleSystemPtr createFire() { return create(ParticlePreset::Fire); }
    static ParticleSystemPtr createSmoke() { return create(ParticlePreset::Smoke); }
    static ParticleSystemPtr createSun() { return create(ParticlePreset::Sun); }
    static ParticleSystemPtr createGalaxy() { return create(ParticlePreset::Galaxy); }
    static ParticleSystemPtr createSnow() { return create(ParticlePreset::Snow); }
    static ParticleSystemPtr createRain() { return create(ParticlePreset::Rain); }
    ParticleSystem();
    ~ParticleSystem() override;

    // Applies a preset's settings (keeps texture and total unless given).
    void applyPreset(ParticlePreset preset);

    // ------------------------------------------------------------ texture
    // A picture file or atlas frame; unknown names keep the built-in soft dot.
    void setTexture(const std::string& fileOrFrame);
    void setTexture(TexturePtr texture, Rect rect = {});
    TexturePtr getTexture() const { return texture_; }

    // ------------------------------------------------------------ settings
    void setTotalParticles(int n);
    int getTotalParticles() const { return total_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond < 0 ? 0 : perSecond; }
    float getEmissionRate() const { return emissionRate_; }
    void setDuration(float seconds); // kDurationInfinity for endless
    float getDuration() const { return duration_; }
    void setLife(float s);
    void setLifeVar(float s);
    float getLife() const { return life_; }
    float getLifeVar() const { return lifeVar_; }
    void setSpeed(float v) { speed_ = v; }
    void setSpeedVar(float v) { speedVar_ = v; }
    void setAngle(float degrees) { angle_ = degrees; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    void setGravity(Vec2 g) { gravity_ = g; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }
    void setPosVar(Vec2 v) { posVar_ = v; }
    Vec2 getPosVar() const { return posVar_; }
    void setSourcePosition(Vec2 p) { source_ = p; }
    void setStartSize(float points) { startSize_ = points; }
    void setStartSizeVar(float points) { startSizeVar_ = points; }
    void setEndSize(float points) { endSize_ = points; } // kSizeEqualToStart keeps the start size
    void setEndSizeVar(float points) { endSizeVar_ = points; }
    float getStartSize() const { return startSize_; }
    float getEndSize() const { return endSize_; }
    // Sizes as multiples of the texture's width.
    void setStartScale(float s);
    void setEndScale(float s);
    void setStartSpin(float degrees) { startSpin_ = degrees; }
    void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
    void setEndSpin(float degrees) { endSpin_ = degrees; }
    void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }
    void setStartColor(Color4F c) { startColor_ = c; }
    void setStartColorVar(Color4F c) { startColorVar_ = c; }
    void setEndColor(Color4F c) { endColor_ = c; }
    void setEndColorVar(Color4F c) { endColorVar_ = c; }
    Color4F getStartColor() const { return startColor_; }
    Color4F getEndColor() const { return endColor_; }
    void setBlendAdditive(bool additive) { additive_ = additive; }
    bool isBlendAdditive() const { return additive_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // A fixed seed for this system's own generator (the default differs per
    // system but is the same on every run).
    void setSeed(uint64_t seed);

    // ------------------------------------------------------------- control
    // Stops emitting; the living particles fade out on their own.
    void stopSystem();
    // Starts again from nothing.
    void resetSystem();
    // Still emitting (or waiting to start).
    bool isActive() const { return emitting_; }
    // Duration and every particle's life are over.
    bool isFinished() const { return finished_; }
    // Seconds from start until a finite system ends: duration + the longest life.
    float getLifetime() const;
    // Living particles as of the last drawing (always 0 headless).
    int getParticleCount() const { return static_cast<int>(particles_.size()); }

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& r, const DrawState& st) override;

    // Runs the simulation forward by `seconds` now (tests and tools; drawing
    // does this by itself).
    void simulate(float seconds);

private:
    struct Particle {
        Vec2 pos;          // relative to where it was born
        Vec2 start;        // emitter position in the parent at birth
        Vec2 dir;          // velocity, points per second
        float radialAccel, tangentialAccel;
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
    };
    void step(float dt);
    void emit(int count);
    void addParticle();
    float rand01();
    float randM11() { return rand01() * 2 - 1; }
    void scheduleFinish(double delay);
    void lifetimeChanged();
    void finish();
    void ensureTexture();

    std::vector<Particle> particles_;
    int total_ = 100;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    float duration_ = kDurationInfinity;
    float elapsed_ = 0;
    float life_ = 1, lifeVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    float angle_ = 90, angleVar_ = 0;
    Vec2 gravity_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    Vec2 posVar_, source_;
    float startSize_ = 16, startSizeVar_ = 0, endSize_ = kSizeEqualToStart, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_{1, 1, 1, 0}, endColorVar_{0, 0, 0, 0};
    bool additive_ = false;
    PositionType positionType_ = PositionType::Free;
    bool autoRemove_ = false;
    bool emitting_ = true;
    bool finished_ = false;
    bool finishScheduled_ = false;
    double lastTime_ = -1;  // clock time of the last simulation step
    double startTime_ = -1; // clock time the system (re)started
    uint64_t rng_ = 0;
    TexturePtr texture_;
    Rect texRect_;
    std::string textureName_; // picture or frame, for reloading on a new device
    bool textureFromFrame_ = false;
    uint64_t textureGeneration_ = 0;
};

} // namespace engine
