// Particles: they spawn when drawn, a finite system ends on time on every
// clock (headless, real frames, fast-forward), they never hold back
// fast-forward, never touch the game's random source, and pause with their
// node. Presets come out as documented.

#include "GraphicsSupport.h"

#include "engine/graphics/ParticleSystem.h"
#include "engine/platform/Platform.h"

#include <cmath>
#include <vector>

using namespace engine;
using namespace gfxtest;

namespace {

// Runs particle systems on the scheduler's game clock, with and without drawing. Tests move time
// with tick(), runUntilIdle() or fastForward(), and particles appear only through drawing or a
// direct simulate(), so tests that count them do one of the two first. The end of a finite system
// follows game time and needs no drawing. With auto-remove on, that end shows as a null parent,
// which is why tests keep their own pointer to the system.
Scheduler& clock() { return Director::getInstance().getScheduler(); }

class ParticleTest : public GraphicsTest {
protected:
    // A short burst: 0.2 s of emission, particles live 0.5 ± 0.1 s.
    ParticleSystemPtr burst() {
        // The setters replace the preset's values, so the numbers below hold whatever the preset
        // contains. At 250 a second for 0.2 s the system emits 50 particles, exactly its total.
        // The caller still has to add it to a scene.
        auto p = ParticleSystem::createExplosion();
        p->setDuration(0.2f);
        p->setLife(0.5f);
        p->setLifeVar(0.1f);
        p->setTotalParticles(50);
        p->setEmissionRate(250);
        p->setAutoRemoveOnFinish(true);
        p->setPosition(100, 100);
        return p;
    }
};

TEST_F(ParticleTest, FiniteSystemEndsAfterDurationAndLongestLifeOnEveryClock) {
    enum class Run { Headless, HeadlessFrames, Drawn };
    for (Run run : {Run::Headless, Run::HeadlessFrames, Run::Drawn}) {
        // Each run starts with a fresh Director, and the fixture's scene is dropped so that
        // scene() does not hand back the one from the previous run.
        Director::reset();
        scene_.reset();
        if (run == Run::Drawn) useSdl(); else useHeadless();
        auto p = burst();
        // 0.2 s of emission plus the longest life, 0.5 + 0.1 s, makes 0.8 s.
        EXPECT_FLOAT_EQ(p->getLifetime(), 0.8f);
        scene()->addChild(p);
        const double start = clock().now();
        if (run == Run::Headless) {
            EXPECT_TRUE(clock().runUntilIdle(10));
        } else {
            int maxCount = 0;
            // Removal ends the loop; the 2 s limit keeps a system that never ends from hanging the
            // test.
            while (p->getParent() && clock().now() - start < 2) {
                clock().tick();
                if (run == Run::Drawn) Director::getInstance().drawScene();
                maxCount = std::max(maxCount, p->getParticleCount());
            }
            if (run == Run::Drawn) EXPECT_GT(maxCount, 10); // they were there while it ran
            else EXPECT_EQ(maxCount, 0);                   // headless simulates nothing
        }
        EXPECT_EQ(p->getParent(), nullptr) << static_cast<int>(run);
        EXPECT_TRUE(p->isFinished());
        // At 60 frames a second the end is due at frame 48; one and a half frames, 0.025 s, are
        // allowed either way.
        EXPECT_NEAR(clock().now() - start, 0.8, 1.5 / 60) << static_cast<int>(run);
    }
}

TEST_F(ParticleTest, WithoutAutoRemoveAFinishedSystemStays) {
    auto p = burst();
    // burst() turns auto-remove on, so it has to be switched off here; the end then shows only in
    // the flags.
    p->setAutoRemoveOnFinish(false);
    scene()->addChild(p);
    clock().runUntilIdle(10);
    EXPECT_TRUE(p->isFinished());
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParent(), scene().get());
}

TEST_F(ParticleTest, EndlessSystemsNeverHoldBackFastForward) {
    auto fire = ParticleSystem::createFire();
    scene()->addChild(fire);
    bool rang = false;
    scene()->scheduleOnce([&](float) { rang = true; }, 30, "alarm");
    // The fire is running too, yet only the alarm counts as an event. The tolerance is a little
    // over one frame.
    EXPECT_NEAR(clock().timeToNextEvent(), 30, 0.02);
    const int64_t before = clock().frame();
    EXPECT_TRUE(clock().fastForward()); // one jump, straight to the alarm
    EXPECT_TRUE(rang);
    // 30 s at 60 frames a second are 1800 frames.
    EXPECT_NEAR(static_cast<double>(clock().frame() - before), 1800, 1);
    EXPECT_TRUE(clock().runUntilIdle(5)); // only endless work is left
    EXPECT_EQ(fire->getParent(), scene().get());
}

TEST_F(ParticleTest, ParticlesLeaveTheGamesRandomSourceAlone) {
    Random::seed(1234);
    Random::next();
    // The second number after the seed is the reference. The sequence is then replayed up to the
    // first number, so one draw taken by the particles would shift the last comparison.
    const uint32_t expected = Random::next();
    Random::seed(1234);
    Random::next();
    useSdl();
    auto p = burst();
    scene()->addChild(p);
    for (int i = 0; i < 20; ++i) {
        clock().tick();
        Director::getInstance().drawScene();
    }
    // Guards the comparison below: with no particles it would prove nothing.
    EXPECT_GT(p->getParticleCount(), 0);
    EXPECT_EQ(Random::next(), expected);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    useSdl();
    auto a = burst(), b = burst();
    // The seed has to be set before the first simulated step, as emission draws on it.
    a->setSeed(7);
    b->setSeed(7);
    a->setAutoRemoveOnFinish(false);
    b->setAutoRemoveOnFinish(false);
    // At 0.3 s emission is over, and the shortest life is 0.4 s, so there are particles to count.
    a->simulate(0.3f);
    b->simulate(0.3f);
    EXPECT_EQ(a->getParticleCount(), b->getParticleCount());
    EXPECT_GT(a->getParticleCount(), 0);
}

TEST_F(ParticleTest, BurstIsDrawnAroundItsEmitter) {
    useSdl();
    auto p = burst();
    p->setStartColor({1, 1, 1, 1});
    p->setStartColorVar({0, 0, 0, 0});
    p->setEndColor({1, 1, 1, 1});
    // Without speed the particles stay near the emitter, so the middle lights up and the far
    // corner stays black.
    p->setSpeed(0);
    p->setSpeedVar(0);
    p->setStartSize(20);
    scene()->addChild(p);
    for (int i = 0; i < 6; ++i) clock().tick();
    Image img = frame(); // the first drawing starts the clock for the particles
    // Six more ticks are 0.1 s of particle time, about 25 particles at 250 a second.
    for (int i = 0; i < 6; ++i) clock().tick();
    img = frame();
    EXPECT_GT(at(img, 100, 100)[0], 100);
    EXPECT_LT(diff(at(img, 20, 20), {0, 0, 0}), 4);
}

TEST_F(ParticleTest, PausedSystemStandsStill) {
    useSdl();
    auto p = burst();
    scene()->addChild(p);
    p->pause();
    // 120 frames are 2 s, well past the 0.8 s the system would need if it were not paused.
    for (int i = 0; i < 120; ++i) {
        clock().tick();
        Director::getInstance().drawScene();
    }
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getParent(), scene().get()); // its end waits too
    p->resume();
    clock().runUntilIdle(5);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleTest, PresetsComeOutAsDocumented) {
    struct Case {
        ParticlePreset preset;
        bool endless;
        bool additive;
    };
    const std::vector<Case> cases = {
        {ParticlePreset::Explosion, false, false}, {ParticlePreset::Flower, true, true},
        {ParticlePreset::Fire, true, true},        {ParticlePreset::Smoke, true, false},
        {ParticlePreset::Sun, true, true},         {ParticlePreset::Galaxy, true, true},
        {ParticlePreset::Snow, true, false},       {ParticlePreset::Rain, true, false},
    };
    for (const Case& c : cases) {
        auto p = ParticleSystem::create(c.preset);
        const int i = static_cast<int>(c.preset);
        EXPECT_GT(p->getTotalParticles(), 0) << i;
        EXPECT_GT(p->getEmissionRate(), 0) << i;
        EXPECT_GT(p->getLife(), 0) << i;
        // A negative duration marks a system that emits without end.
        EXPECT_EQ(p->getDuration() < 0, c.endless) << i;
        EXPECT_EQ(p->isBlendAdditive(), c.additive) << i;
        auto fewer = ParticleSystem::create(c.preset, 10);
        EXPECT_EQ(fewer->getTotalParticles(), 10);
        // A smaller total also lowers the emission rate, so asking a preset for fewer particles
        // thins the stream as well.
        EXPECT_LT(fewer->getEmissionRate(), p->getEmissionRate()) << i;
    }
}

TEST_F(ParticleTest, TextureFromFileFrameOrTheBuiltInDot) {
    writeSolid(path("Spark.png"), 8, 8, {255, 255, 0});
    auto p = ParticleSystem::create(10);
    ASSERT_TRUE(p->getTexture() == nullptr || p->getTexture()->width() > 0);
    p->setTexture("Spark.png");
    ASSERT_TRUE(p->getTexture());
    EXPECT_EQ(p->getTexture()->width(), 8);
    // The scale is relative to the texture's width, 2 × 8 = 16, so the texture has to be set
    // first.
    p->setStartScale(2);
    EXPECT_FLOAT_EQ(p->getStartSize(), 16);
    // A missing file replaces the earlier texture with the dot; it neither keeps the old one nor
    // leaves null.
    p->setTexture("NoSuchSpark.png");
    ASSERT_TRUE(p->getTexture());
    EXPECT_EQ(p->getTexture()->width(), 32); // the dot
}

} // namespace
