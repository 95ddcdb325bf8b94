/*
 * Builds a popup of fixed texts with a witch sliding in, one lasting glow and a chain of
 * fireworks. initPopUp places the parts and starts the chain; after that congratulationsParticle
 * schedules its own next run until the popup begins to close.
 */
#include "game/ui/Congratulations.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/platform/Platform.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/ui/Witch.h"

namespace {

constexpr engine::Color3B kBrown{92, 51, 23};
constexpr const char* kLucida = "Lucida Calligraphy.ttf";

} // namespace

std::shared_ptr<Congratulations> Congratulations::create() {
    auto p = PopUp::make<Congratulations>();
    p->initPopUp();
    return p;
}

Congratulations::Congratulations() : PopUp(0.5f, StylePremium, OpenFromTop) {}

void Congratulations::initPopUp() {
    using namespace engine;
    addImage("PopUpStrips.png", {0.2f, 0.935f}, ImageStyle().flip());
    addImage("PopUpStrips.png", {0.78f, 0.935f});
    Sprite* plate = addImage("TargetNumberBack.png", {0.5f, 0.935f}, ImageStyle().scale(2.25f));
    Label* title = addLabel("Congratulations!", {0.5f, 0.935f}, 60, Color3B::white());
    const Size p = plate->getContentSize();
    GameManager::fitFontInBox(title, {p.width * 2.25f * 0.92f, p.height * 2.25f * 0.8f});

    const LabelStyle text = LabelStyle().font(kLucida).color(kBrown);
    addLabel("You've reached the", {0.5f, 0.86f}, 30, text);
    addLabel("last level!", {0.5f, 0.82f}, 30, text);
    // A thin rule between the two sentences (our plate is a full band).
    addImage("PopDetailLong.png", {0.5f, 0.785f}, ImageStyle().scale(0.8f, 0.12f));
    addLabel("But, wait! We will add", {0.5f, 0.75f}, 30, text);
    addLabel("more levels soon!", {0.5f, 0.71f}, 30, text);
    const char* lines[] = {"Until then keep", "playing previous", "levels to reach ", "higher scores", "and get",
                           "more stars!"};
    // The six lines step down from 0.62 by 0.05, the last at 0.37, left of centre to leave room
    // for the witch.
    float y = 0.62f;
    for (const char* line : lines) {
        addLabel(line, {0.35f, y}, 30, text);
        y -= 0.05f;
    }

    const Vec2 target = getRelativePosition({0.72f, 0.47f});
    Witch::slideIn(this, "WitchWin.png", target, static_cast<float>(screenW) * 1.25f, 1.0f, 1.0f, {1.7f, 1.0f},
                   kLabelZ + 1);
    addOkCloseButton(CloseUp, 0.12f);

    congratulationsParticleLight();
    scheduleOnce([this](float) { congratulationsParticle(); }, 0.5, "fireworks");
}

void Congratulations::congratulationsParticleLight() {
    auto glow = engine::ParticleSystem::create(engine::ParticlePreset::Galaxy, 50);
    glow->setTexture("ParticleStar.png");
    glow->setPosition(getRelativePosition({0.67f, 0.65f}));
    addChild(glow, kImageZ);
}

void Congratulations::congratulationsParticle() {
    using namespace engine;
    // Returning here, before the next run is scheduled, is what ends the chain of fireworks.
    if (isClosing()) return;
    const uint32_t a = Random::next(), b = Random::next();
    // Keeps the burst in the upper middle of the popup: a % 6 gives x from 0.25 to 0.75, b % 3
    // gives y from 0.6 to 0.8. With a = 13 and b = 4, that is 0.35 and 0.7.
    const float fx = (static_cast<float>(a % 6) + 2.5f) / 10.0f;
    const float fy = (static_cast<float>(b % 3) + 6.0f) / 10.0f;
    auto burst = ParticleSystem::create(ParticlePreset::Explosion, 150);
    burst->setTexture("ParticleStar.png");
    const Color3B c = randomBrightColor();
    burst->setStartColor({c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1});
    burst->setPosition(getRelativePosition({fx, fy}));
    // Without this, finished bursts would pile up as children for as long as the popup stays open.
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, kImageZ);
    ++fireworks_;
    // A wait of 0.5 to 1.5 seconds in steps of 0.1: a draw of 20 gives (9 + 5) / 10 = 1.4.
    const double next = static_cast<double>(Random::next() % 11 + 5) / 10.0;
    scheduleOnce([this](float) { congratulationsParticle(); }, next, "fireworks");
}

// Draws whole colours again until one is bright enough. 100, 120, 170 is refused and 100, 120, 171
// is kept. About 30% of draws are refused, (171 / 255) cubed, so the loop is short in practice.
engine::Color3B Congratulations::randomBrightColor() {
    for (;;) {
        const uint32_t r = engine::Random::next() % 255, g = engine::Random::next() % 255,
                       b = engine::Random::next() % 255;
        if (r > 170 || g > 170 || b > 170)
            return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    }
}
