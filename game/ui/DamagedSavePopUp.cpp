/*
 * Builds the notice about a damaged save and decides whether it is due. showOnce asks the settings
 * store, compares the path of the copy with the last one shown, and only then creates the popup
 * and puts it on the layer. The path shown is kept outside the popup, so it lasts after closing,
 * until the run ends or resetShown clears it.
 */
#include "game/ui/DamagedSavePopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/flow/GameManager.h"

namespace {
constexpr engine::Color3B kBrown{92, 51, 23};
constexpr int kPopUpZ = 20;

std::string& shownCopy() {
    static std::string shown;
    return shown;
}
} // namespace

std::shared_ptr<DamagedSavePopUp> DamagedSavePopUp::create(const std::string& copyPath) {
    auto p = make<DamagedSavePopUp>();
    p->initPopUp(copyPath);
    return p;
}

DamagedSavePopUp::DamagedSavePopUp() : PopUp(0.55f, StyleSmall, OpenFromTop) {}

std::string DamagedSavePopUp::message(const std::string& copyPath) {
    return "Your saved progress could not be read, so the game started afresh.\nThe damaged copy is kept in:\n" +
           copyPath;
}

void DamagedSavePopUp::initPopUp(const std::string& copyPath) {
    // Stored before the test, so getCopyPath answers even when the popup could not be built.
    copy_ = copyPath;
    if (!isBuilt()) return;
    addImage("PopUpStrips.png", {0.19f, 0.85f}, ImageStyle().scale(0.5f, 1).flip());
    addImage("PopUpStrips.png", {0.8f, 0.85f}, ImageStyle().scale(0.6f, 1));
    engine::Sprite* plate = addImage("TargetNumberBack.png", {0.491f, 0.85f}, ImageStyle().scale(1.8f));
    engine::Label* title = addLabel("Damaged Save", {0.49f, 0.86f}, 48, engine::Color3B::white());
    // The content size is the unscaled one, hence the factor 1.8 with which the plate is drawn. A
    // plate of 100 by 50 would give the title a box of 158.4 by 72.
    const engine::Size p = plate->getContentSize();
    GameManager::fitFontInBox(title, {p.width * 1.8f * 0.88f, p.height * 1.8f * 0.8f});
    engine::Label* text = addLabel(message(copyPath), {0.483f, 0.54f}, 22,
                                   LabelStyle()
                                       .font("Lucida Calligraphy.ttf")
                                       .color(kBrown)
                                       .noShadow()
                                       .wrap({getBackgroundSize().width * 0.82f, getBackgroundSize().height * 0.5f})
                                       .tag(kTagMessage));
    // A long place shrinks the text to fit rather than leave the plate.
    GameManager::fitFontInBox(text, {getBackgroundSize().width * 0.82f, getBackgroundSize().height * 0.5f});
    addOkCloseButton(CloseUp, 0.22f);
}

bool DamagedSavePopUp::showOnce(engine::Node& layer) {
    const engine::SettingsStore& store = engine::SettingsStore::shared();
    if (store.loadState() != engine::SettingsStore::LoadState::Recovered) return false;
    const std::string copy = store.movedAsidePath();
    // Compares paths rather than a plain flag: the same copy is not announced twice in a row, a
    // different one is.
    if (copy.empty() || copy == shownCopy()) return false;
    auto popup = create(copy);
    if (!popup->isBuilt()) return false;
    // Noted only after a successful build, so that a failed one can be tried again later.
    shownCopy() = copy;
    CorvelLog::uLog("[DamagedSavePopUp] the player is told that the saved game was damaged (kept as %s)",
                    copy.c_str());
    layer.addChild(popup, kPopUpZ, kTag);
    return true;
}

void DamagedSavePopUp::resetShown() { shownCopy().clear(); }
