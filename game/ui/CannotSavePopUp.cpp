/*
 * Opens a small popup with the reason the settings store gives for not saving. showOnce compares
 * that reason with the last one shown, kept in a static string outside the popup, and builds a
 * popup through create only when the two differ.
 */
#include "game/ui/CannotSavePopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/GameManager.h"

namespace {
constexpr engine::Color3B kBrown{92, 51, 23};
constexpr int kPopUpZ = 20;

// Empty until a popup has been shown. It keeps one reason only, so if A, B and then A are
// reported, A is shown twice.
std::string& shownReason() {
    static std::string shown;
    return shown;
}
} // namespace

std::shared_ptr<CannotSavePopUp> CannotSavePopUp::create(const std::string& why) {
    auto p = make<CannotSavePopUp>();
    p->initPopUp(why);
    return p;
}

CannotSavePopUp::CannotSavePopUp() : PopUp(0.55f, StyleSmall, OpenFromTop) {}

void CannotSavePopUp::initPopUp(const std::string& why) {
    // Stored before the early return, so getReason answers even when the popup was not built.
    why_ = why;
    if (!isBuilt()) return;
    addImage("PopUpStrips.png", {0.19f, 0.85f}, ImageStyle().scale(0.5f, 1).flip());
    addImage("PopUpStrips.png", {0.8f, 0.85f}, ImageStyle().scale(0.6f, 1));
    engine::Sprite* plate = addImage("TargetNumberBack.png", {0.491f, 0.85f}, ImageStyle().scale(1.8f));
    engine::Label* title = addLabel("Not Saving", {0.49f, 0.86f}, 48, engine::Color3B::white());
    const engine::Size p = plate->getContentSize();
    // The content size is unscaled, so the plate's scale of 1.8 is applied again here.
    GameManager::fitFontInBox(title, {p.width * 1.8f * 0.88f, p.height * 1.8f * 0.8f});
    addLabel("Your progress cannot be saved:\n" + why, {0.483f, 0.56f}, 24,
             LabelStyle()
                 .font("Lucida Calligraphy.ttf")
                 .color(kBrown)
                 .noShadow()
                 .wrap({getBackgroundSize().width * 0.8f, getBackgroundSize().height * 0.45f})
                 .tag(kTagMessage));
    addOkCloseButton(CloseUp, 0.25f);
}

bool CannotSavePopUp::showOnce(engine::Node& layer) {
    const std::string why = engine::SettingsStore::shared().savingProblem();
    if (why.empty() || why == shownReason()) return false;
    auto popup = create(why);
    // The reason is noted only after this test, so a popup that could not be built is tried again
    // on the next call.
    if (!popup->isBuilt()) return false;
    shownReason() = why;
    layer.addChild(popup, kPopUpZ, kTag);
    return true;
}

void CannotSavePopUp::resetShown() { shownReason().clear(); }
