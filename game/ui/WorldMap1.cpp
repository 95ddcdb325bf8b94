/*
 * Fills in the first world's map by overriding the building steps that WorldMap::initMap() runs
 * through. Positions come from this world's WorldMapPositions table or from fractions of the map's
 * size, so they follow whatever size the map has. The moving pieces are endless actions on sprites
 * in the shared decorations layer, started once during the build and never updated by hand. The
 * castle links two steps: createMapAnimations() stores its sprite in castle_, and
 * setSpecialLevelsPositions() reads it to make three secret buttons bob along.
 */
#include "game/ui/WorldMap1.h"

#include "engine/core/Motion.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Animate.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "game/flow/Screen.h"

using namespace engine;

namespace {

// Secret levels 16-18 stand on the flying castle.
constexpr int kCastleRiders[] = {10016, 10017, 10018};

// Takes a finite action and returns an endless one, so the result goes to runAction() and cannot
// be a step inside a Sequence.
ActionPtr forever(FiniteActionPtr a) { return RepeatForever::create(std::move(a)); }

// Fades in, out, then waits: a light that flashes now and then, the first
// time after `firstDelay`.
void flash(Node* n, double pause, double firstDelay) {
    // One round lasts 0.7 seconds plus the pause: with a pause of 3.0 the light returns every 3.7
    // seconds.
    ActionPtr loop = RepeatForever::create(Sequence::of(FadeIn::create(0.2), FadeOut::create(0.5), DelayTime::create(pause)));
    // The endless loop is started from a CallFunc because a Sequence needs steps that end. The
    // delay therefore counts once and is not part of the loop.
    n->runAction(Sequence::of(DelayTime::create(firstDelay), CallFunc::create([n, loop] { n->runAction(loop); })));
}

// A bat flying a zigzag between `a` and `b`, turning at each end.
void patrol(Sprite* bat, Vec2 a, Vec2 b, float zig, double seconds) {
    // `seconds` is the time for one direction, so a bat with 9 seconds flies legs of 2.25 seconds
    // and is back at `a` after 18.
    const int legs = 4;
    std::vector<FiniteActionPtr> out, back;
    for (int i = 1; i <= legs; ++i) {
        const float t = static_cast<float>(i) / legs;
        // The offsets on the way out are +zig, -zig, +zig and 0, and the way back mirrors them.
        // The last leg drops the offset so the bat lands exactly on `b` or `a`, and with absolute
        // MoveTo targets the path does not creep over many rounds.
        const float dy = (i % 2 ? zig : -zig);
        out.push_back(EaseSineInOut::create(MoveTo::create(seconds / legs, a + (b - a) * t + Vec2{0, i == legs ? 0 : dy})));
        back.push_back(EaseSineInOut::create(MoveTo::create(seconds / legs, b + (a - b) * t + Vec2{0, i == legs ? 0 : -dy})));
    }
    bat->setPosition(a);
    bat->setFlippedX(b.x < a.x);
    // Each flip comes after the legs of one direction, and the last one restores the facing set
    // before the start, so every round begins alike.
    bat->runAction(forever(Sequence::of(Sequence::create(out), FlipX::create(b.x >= a.x), Sequence::create(back),
                                        FlipX::create(b.x < a.x))));
    bat->runAction(forever(Animate::create({"MapHauntedBat1.png", "MapHauntedBat2.png"}, 0.35)));
}

} // namespace

std::shared_ptr<Scene> WorldMap1::scene() {
    auto scene = Scene::create();
    scene->addChild(create());
    return scene;
}

std::shared_ptr<WorldMap1> WorldMap1::create() {
    // The build waits until the object is fully constructed: called from the base constructor, the
    // virtual steps would reach WorldMap's own versions instead of these.
    auto map = std::make_shared<WorldMap1>();
    map->initMap();
    return map;
}

WorldMap1::WorldMap1() : WorldMap(1) {}

void WorldMap1::initVariables() {
    // Indices count from zero and include the last one: 0 to 104 are levels 1 to 105, and 0 to 17
    // are secret levels 10001 to 10018.
    firstLevel_ = 0;
    lastLevel_ = 104;
    firstSecret_ = 0;
    lastSecret_ = 17;
}

void WorldMap1::createMapBackgroundImages() {
    // The order is bottom left, bottom right, top left, top right.
    placeQuarters("WorldMap1A.png", "WorldMap1B.png", "WorldMap1C.png", "WorldMap1D.png");
}

// The first world lies open: no clouds.
void WorldMap1::createMapClouds() {}

void WorldMap1::setLevelsPositions() { placeLevelButtons(WorldMapPositions::get().world(1).levels); }

void WorldMap1::setSpecialLevelsPositions() {
    placeSecretButtons(WorldMapPositions::get().world(1).secrets);
    // castle_ stays null until createMapAnimations() has run; without it the buttons are placed
    // but do not bob.
    if (castle_) {
        // The 5% lift and the 4 seconds repeat the castle's own movement in createMapAnimations().
        // Change both places together, or the buttons slide against the castle.
        const float lift = castle_->getContentSize().height * 0.05f;
        for (int id : kCastleRiders) bobWithCastle(id, lift, 4.0);
    }
}

void WorldMap1::createMapAnimations() {
    // The frames must be in the cache before any ornament below is created by frame name.
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("MapOrnaments1.plist");
    Node* deco = getDecorations();

    // The windmill turns on its tower.
    Sprite* mill = addOrnament("WindMill.png", ornamentPoint("WindMill", {0.078f, 0.263f}), 2);
    // 45 degrees a second makes a full turn in 8 seconds.
    mill->runAction(forever(RotateBy::create(1.0, 45)));

    // The storm over the haunted wood, its lightning and the house's windows.
    Sprite* storm = addOrnament("MapHauntedClouds.png", ornamentPoint("MapHauntedClouds", {0.14f, 0.75f}), 6);
    const float drift = storm->getContentSize().width * 0.3f;
    storm->runAction(forever(Sequence::of(EaseSineInOut::create(MoveBy::create(4, {drift, 0})),
                                          EaseSineInOut::create(MoveBy::create(4, {-drift, 0})))));
    Sprite* bolt = addOrnament("NewBolt1.png", ornamentPoint("Bolt", {0.62f, 0.765f}), 5);
    bolt->setRotation(100);
    bolt->setScale(0.7f);
    // Starts invisible, otherwise the bolt would stand lit during the second before its first
    // flash.
    bolt->setOpacity(0);
    bolt->setBlendAdditive(true);
    flash(bolt, 3.0, 1.0);
    const char* lights[2] = {"HauntedHouseLight1.png", "HauntedHouseLight2.png"};
    const char* places[2] = {"HouseLight1", "HouseLight2"};
    const MapPoint fallbacks[2] = {{0.487f, 0.70f}, {0.522f, 0.706f}};
    for (int i = 0; i < 2; ++i) {
        Sprite* light = addOrnament(lights[i], ornamentPoint(places[i], fallbacks[i]), 4);
        light->setOpacity(0);
        light->setBlendAdditive(true);
        // The windows start at 0.6 and 2.3 seconds and share a round of 5.9 seconds, so the second
        // keeps following the first by 1.7 seconds.
        flash(light, 5.2, 0.6 + 1.7 * i);
    }

    // Three bats on patrol.
    struct Patrol {
        MapPoint a, b;
        float zig;
        double seconds;
    };
    const Patrol patrols[3] = {{{0.36f, 0.745f}, {0.64f, 0.735f}, 0.012f, 9},
                               {{0.62f, 0.605f}, {0.86f, 0.625f}, 0.010f, 7},
                               {{0.12f, 0.455f}, {0.36f, 0.49f}, 0.011f, 8}};
    for (const Patrol& p : patrols) {
        auto bat = Sprite::createWithSpriteFrameName("MapHauntedBat1.png");
        deco->addChild(bat, 7);
        // The zigzag is stored as a fraction of the map's height: 0.012 on a map 2000 high swings
        // 24 to either side.
        patrol(bat.get(), mapPoint(p.a), mapPoint(p.b), p.zig * getMapSize().height, p.seconds);
    }

    // The flying castle, with its clouds.
    castle_ = addOrnament("FlyingCastle.png", ornamentPoint("FlyingCastle", {0.905f, 0.855f}), 3);
    const float lift = castle_->getContentSize().height * 0.05f;
    // Equal moves up and down cancel out, so the castle returns to its place every 8 seconds.
    castle_->runAction(forever(Sequence::of(EaseSineInOut::create(MoveBy::create(4, {0, lift})),
                                            EaseSineInOut::create(MoveBy::create(4, {0, -lift})))));
    const char* clouds[2] = {"MapClouds1", "MapClouds2"};
    const MapPoint cloudAt[2] = {{0.825f, 0.965f}, {0.725f, 0.97f}};
    for (int i = 0; i < 2; ++i) {
        Sprite* c = addOrnament("MapClouds.png", ornamentPoint(clouds[i], cloudAt[i]), 8);
        // The sign sends the two clouds in opposite directions.
        const float d = c->getContentSize().width * 0.1f * (i ? -1.0f : 1.0f);
        c->runAction(forever(Sequence::of(EaseSineInOut::create(MoveBy::create(5, {d, 0})),
                                          EaseSineInOut::create(MoveBy::create(5, {-d, 0})))));
    }
}

void WorldMap1::createMapParticles() {
    Node* deco = getDecorations();
    const float s = sizeM / 1.2f; // particle sizes are drawn for the middle class

    // Snow drifting around the castle's heights.
    auto snow = ParticleSystem::createSnow();
    snow->setTotalParticles(70);
    snow->setTexture("StarParticle.png");
    snow->setPosition(mapPoint(0.8f, 0.99f));
    snow->setPosVar({getMapSize().width * 0.22f, 0});
    snow->setSpeed(35 * s);
    snow->setSpeedVar(10 * s);
    snow->setStartSize(10 * s);
    snow->setEndSize(6 * s);
    snow->setLife(9);
    snow->setLifeVar(2);
    // About 7 x 9 = 63 flakes are alive at once, just under the limit of 70; raise the rate or the
    // life and the limit has to grow too.
    snow->setEmissionRate(7);
    deco->addChild(snow, 9);

    // Rain from the storm.
    auto rain = ParticleSystem::createRain();
    rain->setTotalParticles(60);
    rain->setPosition(ornamentPoint("MapHauntedClouds", {0.14f, 0.75f}) + Vec2{0, -40 * s});
    rain->setPosVar({150 * s, 0});
    rain->setLife(1.4f);
    rain->setEmissionRate(40);
    rain->setStartColor({0.7f, 0.75f, 1.0f, 0.55f});
    // Same colour with zero alpha, so drops fade out instead of vanishing.
    rain->setEndColor({0.7f, 0.75f, 1.0f, 0.0f});
    deco->addChild(rain, 5);

    // Smoke from the haunted house's chimney.
    auto smoke = ParticleSystem::createSmoke();
    smoke->setTotalParticles(24);
    smoke->setTexture("Smoke.png");
    smoke->setPosition(ornamentPoint("HauntedHouse", {0.50f, 0.697f}) + Vec2{70 * s, 120 * s});
    smoke->setPosVar({8 * s, 0});
    smoke->setSpeed(40 * s);
    smoke->setSpeedVar(10 * s);
    smoke->setLife(3.5f);
    smoke->setEmissionRate(6);
    smoke->setStartSize(40 * s);
    smoke->setEndSize(110 * s);
    smoke->setStartColor({0.55f, 0.5f, 0.65f, 0.45f});
    smoke->setEndColor({0.35f, 0.3f, 0.45f, 0.0f});
    deco->addChild(smoke, 6);

    // Eight glowing points of light that breathe in their own time (the
    // fireflies; none when motion is reduced).
    if (Motion::reduced()) return;
    const MapPoint glows[8] = {{0.045f, 0.56f}, {0.30f, 0.43f}, {0.69f, 0.34f}, {0.94f, 0.37f},
                               {0.22f, 0.84f}, {0.44f, 0.94f}, {0.63f, 0.53f}, {0.90f, 0.62f}};
    for (int i = 0; i < 8; ++i) {
        auto glow = Sprite::create("ParticleStar.png");
        glow->setPosition(mapPoint(glows[i]));
        glow->setBlendAdditive(true);
        glow->setColor({255, 226, 150});
        glow->setScale(1.6f * s);
        glow->setOpacity(60);
        // Fades last from 1.4 to 3.85 seconds, which keeps the eight lights out of step. The
        // starting opacity of 60 is the loop's low end, so the first round begins without a jump.
        const double period = 1.4 + 0.35 * i;
        glow->runAction(forever(Sequence::of(FadeTo::create(period, 230), FadeTo::create(period, 60))));
        deco->addChild(glow, 1);
    }
}
