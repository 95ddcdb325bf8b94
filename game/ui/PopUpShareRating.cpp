/*
 * Asks the player for a store rating with a Yes and a No button. create() has the base class build
 * the frame, then fills it with the title, the request and the buttons. Either answer closes the
 * popup upwards, but Yes first opens the rating page and reports the acceptance.
 */
#include "game/ui/PopUpShareRating.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/GeneralCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"

#include <algorithm>

using namespace engine;

namespace {
constexpr Color3B kBrown{92, 51, 23};
}

std::shared_ptr<PopUpShareRating> PopUpShareRating::create() {
    auto p = make<PopUpShareRating>();
    p->shareRating();
    return p;
}

PopUpShareRating::PopUpShareRating() : PopUp(0.5f, StyleBig, OpenFromTop) {}

void PopUpShareRating::shareRating() {
    // Without a frame there is no background to lay out on; create() still returns the popup, just
    // empty.
    if (!isBuilt()) return;
    // The popup owns the menu holding these buttons, so a strong pointer in their actions would
    // keep it alive in a cycle.
    std::weak_ptr<Node> weak = weak_from_this();
    addImage("PopUpStrips.png", {0.24f, 0.915f}, ImageStyle().scale(0.88f).flip());
    addImage("PopUpStrips.png", {0.78f, 0.915f}, ImageStyle().scale(0.99f));
    Sprite* plate = addImage("TargetNumberBack.png", {0.5f, 0.915f}, ImageStyle().scale(1.1f));
    Label* title = addLabel("Thanks", {0.5f, 0.915f}, 45, Color3B::white());
    // The 1.1 repeats the plate's scale: a plate 200 wide gives the title 200 * 1.1 * 0.9 = 198.
    GameManager::fitFontInBox(title, {plate->getContentSize().width * 1.1f * 0.9f,
                                      plate->getContentSize().height * 1.1f * 0.85f});
    const float width = std::min(471.04f * sizeM, getBackgroundSize().width * 0.86f);
    addLabel("If you don't mind please give us some stars on Google Play too! Thanks!", {0.5f, 0.83f}, 28,
             LabelStyle().font("Lucida Calligraphy.ttf").color(kBrown).noShadow().anchor({0.5f, 1})
                 .wrap({width, 0}));
    addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.45f},
              [weak](Node*) {
                  if (auto p = weak.lock()) static_cast<PopUpShareRating*>(p.get())->userShareRating();
              },
              ButtonStyle().caption("Yes", 55).captionFont("Magic School One.ttf").tag(kTagYes));
    // No "CloseButton.png" is added here, so the back key needs No named as its button.
    setBackButton(addButton("ButtonEndGame.png", "ButtonEndGame.png", {0.5f, 0.22f},
              [weak](Node*) {
                  if (auto p = weak.lock()) static_cast<PopUpShareRating*>(p.get())->dontRateApp();
              },
              ButtonStyle().scale(0.85f).caption("No", 45).captionFont("Magic School One.ttf").tag(kTagNo)));
}

void PopUpShareRating::userShareRating() {
    // Both answers share this one flag, so once either is pressed the other does nothing.
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    GeneralCaller::openRatingApp();
    GeneralCaller::uniqueUsersAcceptedPopUpEvent();
    closePopUp(CloseUp);
}

void PopUpShareRating::dontRateApp() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    closePopUp(CloseUp);
}
