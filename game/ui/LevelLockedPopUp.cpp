/*
 * Builds the notice in two steps: create makes the object, then initPopUp stores the star count
 * and, if the popup could be built, lays the title, message and Ok button on it.
 */
#include "game/ui/LevelLockedPopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"

#include <cstdio>

namespace {
constexpr engine::Color3B kBrown{92, 51, 23};
}

std::shared_ptr<LevelLockedPopUp> LevelLockedPopUp::create(int missingStars) {
    auto p = make<LevelLockedPopUp>();
    p->initPopUp(missingStars);
    return p;
}

LevelLockedPopUp::LevelLockedPopUp() : PopUp(0.55f, StyleSmall, OpenFromTop) {}

void LevelLockedPopUp::initPopUp(int missingStars) {
    missing_ = missingStars;
    // The count is stored before this test, so getMissingStars answers even when there is no popup
    // to draw on.
    if (!isBuilt()) return;
    addImage("PopUpStrips.png", {0.19f, 0.85f}, ImageStyle().scale(0.5f, 1).flip());
    addImage("PopUpStrips.png", {0.8f, 0.85f}, ImageStyle().scale(0.6f, 1));
    engine::Sprite* plate = addImage("TargetNumberBack.png", {0.491f, 0.85f}, ImageStyle().scale(1.8f));
    engine::Label* title = addLabel("Level Locked", {0.49f, 0.86f}, 48, engine::Color3B::white());
    const engine::Size p = plate->getContentSize();
    // The plate is drawn at 1.8 times its content size, so the box is scaled alike; 0.88 and 0.8
    // keep a margin.
    GameManager::fitFontInBox(title, {p.width * 1.8f * 0.88f, p.height * 1.8f * 0.8f});
    char text[128];
    std::snprintf(text, sizeof text, "This level is locked,\nYou need %i more stars \nto unlock it!", missingStars);
    addLabel(text, {0.483f, 0.575f}, 30,
             LabelStyle().font("Lucida Calligraphy.ttf").color(kBrown).noShadow().tag(kTagMessage));
    addOkCloseButton(CloseUp, 0.25f);
}
