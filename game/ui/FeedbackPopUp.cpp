/*
 * Builds the popup that asks an unhappy player for feedback, with one button that starts an e-mail
 * and one that declines. create() constructs the popup and then fills it with initPopUp(), the
 * step that adds its contents. Both buttons share the popup's single first press, so whichever
 * comes first decides and later presses do nothing.
 */
#include "game/ui/FeedbackPopUp.h"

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

std::shared_ptr<FeedbackPopUp> FeedbackPopUp::create() {
    auto p = make<FeedbackPopUp>();
    p->initPopUp();
    return p;
}

FeedbackPopUp::FeedbackPopUp() : PopUp(0.5f, StyleBig, OpenFromTop) {}

void FeedbackPopUp::initPopUp() {
    if (!isBuilt()) return;
    // The button callbacks hold a weak reference, so they neither keep the popup alive nor touch
    // it once it is gone.
    std::weak_ptr<Node> weak = weak_from_this();
    addImage("PopUpStrips.png", {0.225f, 0.85f}, ImageStyle().scale(0.89f).flip());
    addImage("PopUpStrips.png", {0.78f, 0.85f}, ImageStyle().scale(0.95f));
    Sprite* plate = addImage("TargetNumberBack.png", {0.5f, 0.85f}, ImageStyle().scale(1.5f));
    Label* title = addLabel("Feedback", {0.5f, 0.85f}, 50, Color3B::white());
    // getContentSize() is the plate's unscaled size, so the 1.5 of its style is repeated here: a
    // 200 by 40 plate gives a text box of 270 by 51.
    GameManager::fitFontInBox(title, {plate->getContentSize().width * 1.5f * 0.9f,
                                      plate->getContentSize().height * 1.5f * 0.85f});
    // On narrow backgrounds the 86 percent limit takes over, keeping the wrapped text inside the
    // popup.
    const float width = std::min(486.4f * sizeM, getBackgroundSize().width * 0.86f);
    addLabel("What can we do to ensure that you love our game?", {0.5f, 0.75f}, 30,
             LabelStyle().font("Lucida Calligraphy.ttf").color(kBrown).noShadow().anchor({0.5f, 1})
                 .wrap({width, 0}));
    addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.42f},
              [weak](Node*) {
                  if (auto p = weak.lock()) static_cast<FeedbackPopUp*>(p.get())->sendFeedback();
              },
              ButtonStyle().caption("Send e-mail", 50).tag(kTagSend));
    setBackButton(addButton("ButtonEndGame.png", "ButtonEndGame.png", {0.5f, 0.2f},
              [weak](Node*) {
                  if (auto p = weak.lock()) static_cast<FeedbackPopUp*>(p.get())->close();
              },
              ButtonStyle().scale(0.8f).caption("No thanks", 50).tag(kTagNoThanks)));
}

void FeedbackPopUp::sendFeedback() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    GeneralCaller::sendFeedbackEmail();
    closePopUp(CloseUp);
}

void FeedbackPopUp::close() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    closePopUp(CloseUp);
}
