#include "game/ui/WorldMap2.h"

#include "engine/core/Motion.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "game/flow/Screen.h"
#include "game/ui/PanZoomLayer.h"

#include <cmath>

using namespace engine;

namespace {

constexpr int kCloudsZ = 1;
constexpr int kFerrisCarts = 8;
constexpr double kFerrisTurnSeconds = 24;

ActionPtr forever(FiniteActionPtr a) { return RepeatForever::create(std::move(a)); }

// A string of lights that blinks: on for `on`, off for `off`, starting
// after `firstDelay`.
void blink(Node* n, double on, double off, double firstDelay) {
    ActionPtr loop = RepeatForever::create(Sequence::of(FadeTo::create(0.15, 255), DelayTime::create(on),
                                                        FadeTo::create(0.15, 40), DelayTime::create(off)));
    if (firstDelay <= 0) {
        n->runAction(loop);
        return;
    }
    n->runAction(Sequence::of(DelayTime::create(firstDelay), CallFunc::create([n, loop] { n->runAction(loop); })));
}

// Slow breathing of a glow between two opacities.
ActionPtr breathe(double seconds, uint8_t low, uint8_t high) {
    // Still, half lit, when motion is reduced.
    if (Motion::reduced()) return FadeTo::create(0, static_cast<uint8_t>((low + high) / 2));
    return RepeatForever::create(Sequence::of(EaseSineInOut::create(FadeTo::create(seconds, high)),
                                              EaseSineInOut::create(FadeTo::create(seconds, low))));
}

} // namespace

std::shared_ptr<Scene> WorldMap2::scene() {
    auto scene = Scene::create();
    scene->addChild(create());
    return scene;
}

std::shared_ptr<WorldMap2> WorldMap2::create() {
    auto map = std::make_shared<WorldMap2>();
    map->initMap();
    return map;
}

WorldMap2::WorldMap2() : WorldMap(2) {}

void WorldMap2::initVariables() {
    firstLevel_ = 105;
    lastLevel_ = 120; // level 120, then the button after it
    firstSecret_ = 18;
    lastSecret_ = 19;
}

void WorldMap2::createMapBackgroundImages() {
    placeQuarters("WorldMap2A.png", "WorldMap1B.png", "WorldMap1C.png", "WorldMap1D.png");
}

// Only the park's quarter is open: the other three lie under a bank of
// clouds (a night-sky wash with cloud tops rolling over its edge).
void WorldMap2::createMapClouds() {
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("MapOrnaments1.plist");
    const Size map = getMapSize();
    const float halfW = map.width / 2, halfH = map.height / 2;
    auto cover = Node::create();
    cover->setContentSize(map);
    getContainer()->addChild(cover, kCloudsZ);
    clouds_ = cover.get();

    // A night-sky wash under the clouds; along the park's edges it fades in
    // over the park's own ground (the buttons and ornaments stay above it),
    // so the edge is soft and nothing of the closed quarters shows.
    const Color4B sky{52, 38, 84, 255}, clear{52, 38, 84, 0};
    const float band = map.width * 0.07f;
    auto right = LayerColor::create(sky, halfW, map.height);
    right->setPosition(halfW, 0);
    cover->addChild(right, 0);
    auto top = LayerColor::create(sky, halfW, halfH);
    top->setPosition(0, halfH);
    cover->addChild(top, 0);
    auto rightFade = LayerGradient::create(clear, sky); // turned: its bottom is the park's side
    rightFade->setContentSize({halfH, band});
    rightFade->setRotation(90);
    rightFade->setPosition(halfW - band, halfH);
    cover->addChild(rightFade, 0);
    auto topFade = LayerGradient::create(clear, sky);
    topFade->setContentSize({halfW - band, band});
    topFade->setPosition(0, halfH - band);
    cover->addChild(topFade, 0);

    auto probe = Sprite::createWithSpriteFrameName("MapClouds.png");
    const Size c = probe->getContentSize();
    if (c.width <= 0 || c.height <= 0) return;
    const float scale = 2.4f;
    const float cw = c.width * scale, ch = c.height * scale;
    const float stepX = cw * 0.62f, stepY = ch * 0.55f;
    // How far the clouds' edge reaches over the park: a soft seam, clear of
    // the park's buttons.
    const float overlapX = cw * 0.04f, overlapY = ch * 0.2f;
    int row = 0;
    for (float y = -ch * 0.2f; y < map.height + ch; y += stepY, ++row) {
        const float shift = (row % 2) ? stepX / 2 : 0;
        for (float x = -shift; x < map.width + cw; x += stepX) {
            // Only over the closed parts.
            const bool closed = x - cw / 2 > halfW - overlapX || y - ch * 0.3f > halfH - overlapY;
            if (!closed) continue;
            auto cloud = Sprite::createWithSpriteFrameName("MapClouds.png");
            cloud->setPosition(x, y);
            cloud->setScale(scale * (0.9f + 0.1f * static_cast<float>((row * 7 + static_cast<int>(x)) % 3)));
            cloud->setFlippedX(((row + static_cast<int>(x / stepX)) % 2) == 1);
            const bool edge = x - cw / 2 < halfW || y - ch * 0.3f < halfH;
            cloud->setOpacity(edge ? 235 : 205);
            cloud->setColor({205, 190, 235});
            const float d = cw * 0.03f * ((row % 2) ? 1.0f : -1.0f);
            cloud->runAction(forever(Sequence::of(EaseSineInOut::create(MoveBy::create(6 + row % 3, {d, 0})),
                                                  EaseSineInOut::create(MoveBy::create(6 + row % 3, {-d, 0})))));
            cover->addChild(cloud, 1 + row % 2);
        }
    }
}

void WorldMap2::setLevelsPositions() { placeLevelButtons(WorldMapPositions::get().world(2).levels); }

void WorldMap2::setSpecialLevelsPositions() { placeSecretButtons(WorldMapPositions::get().world(2).secrets); }

void WorldMap2::createMapAnimations() {
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("MapOrnaments2.plist");

    // The ferris wheel: the wheel turns on its frame, its carts hang upright.
    const Vec2 ferris = ornamentPoint("ferris", {0.37f, 0.30f});
    Sprite* base = addOrnament("ferris_base.png", ferris, 2);
    const Vec2 hub = ferris + Vec2{0, base->getContentSize().height * 0.36f};
    Sprite* wheel = addOrnament("ferris_circle.png", hub, 3);
    const float radius = wheel->getContentSize().width * 0.43f;
    const Size w = wheel->getContentSize();
    for (int i = 0; i < kFerrisCarts; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / kFerrisCarts;
        auto cart = Sprite::createWithSpriteFrameName("ferris_cart.png");
        cart->setAnchorPoint({0.5f, 0.9f});
        cart->setPosition(w.width / 2 + radius * std::cos(a), w.height / 2 + radius * std::sin(a));
        cart->runAction(forever(RotateBy::create(kFerrisTurnSeconds, -360)));
        wheel->addChild(cart, 1);
    }
    wheel->runAction(forever(RotateBy::create(kFerrisTurnSeconds, 360)));
    addOrnament("ferris_center.png", hub, 4);

    // The roller coaster: its two strings of lights take turns.
    const Vec2 coaster = ornamentPoint("rollercoaster", {0.12f, 0.175f});
    addOrnament("rollercoaster.png", coaster, 2);
    Sprite* lights = addOrnament("rollercoaster_lights.png", coaster, 3);
    Sprite* pumpkins = addOrnament("rollercoaster_pumpkim_lights.png", coaster, 3);
    lights->setBlendAdditive(true);
    pumpkins->setBlendAdditive(true);
    blink(lights, 0.45, 0.45, 0);
    pumpkins->setOpacity(40);
    blink(pumpkins, 0.45, 0.45, 0.6);

    // The bridge and the sign, each with its lights.
    const Vec2 bridge = ornamentPoint("bridge", {0.44f, 0.045f});
    addOrnament("bridge.png", bridge, 2);
    Sprite* bridgeLights = addOrnament("bridge_lights.png", bridge, 3);
    bridgeLights->setBlendAdditive(true);
    bridgeLights->runAction(breathe(1.2, 70, 255));
    const Vec2 sign = ornamentPoint("fun_sign", {0.045f, 0.085f});
    addOrnament("fun_sign.png", sign, 2);
    Sprite* signLights = addOrnament("fun_sign_lights.png", sign, 3);
    signLights->setBlendAdditive(true);
    blink(signLights, 0.8, 0.3, 0.2);

    // The paddle boat paddles round the pond.
    Sprite* boat = addOrnament("paddle_boat.png", ornamentPoint("paddle_boat", {0.06f, 0.30f}), 2);
    const float reach = boat->getContentSize().width * 0.5f;
    boat->runAction(forever(Sequence::of(EaseSineInOut::create(MoveBy::create(5, {reach, reach * 0.15f})),
                                         FlipX::create(true),
                                         EaseSineInOut::create(MoveBy::create(5, {-reach, -reach * 0.15f})),
                                         FlipX::create(false))));
    boat->runAction(forever(Sequence::of(RotateTo::create(0.9, 3), RotateTo::create(0.9, -3))));

    // Garlands over the park.
    Sprite* garlands = addOrnament("all_other_lights.png", ornamentPoint("all_other_lights", {0.30f, 0.43f}), 1);
    garlands->setBlendAdditive(true);
    garlands->runAction(breathe(1.6, 110, 255));
}

void WorldMap2::createMapParticles() {
    // Sparks over the ferris wheel's hub, now and then.
    const float s = sizeM / 1.2f;
    auto sparks = ParticleSystem::createGalaxy();
    sparks->setTotalParticles(30);
    sparks->setTexture("ParticleStar.png");
    sparks->setEmissionRate(8);
    sparks->setStartSize(18 * s);
    sparks->setEndSize(4 * s);
    sparks->setLife(2.5f);
    sparks->setPosition(ornamentPoint("ferris", {0.37f, 0.30f}) + Vec2{0, 108 * s});
    getDecorations()->addChild(sparks, 5);
}
