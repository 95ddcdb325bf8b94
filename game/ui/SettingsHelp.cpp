// The help: five pages turned with Next and Back, each sliding in from the
// side it comes from; closing always goes back to the first page.

#include "game/ui/Settings.h"

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/ui/PopUp.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr const char* kScriptFont = "Lucida Calligraphy.ttf";
constexpr Color3B kBrown{92, 51, 23};
constexpr float kTextSize = 22;
constexpr float kButtonCaption = 45;
constexpr float kButtonScale = 0.8f;
constexpr double kTurnSeconds = 0.5;
constexpr double kSettleSeconds = 0.3;
constexpr double kResetSeconds = 0.6;

// Box widths of the help texts (times sizeM).
constexpr float kWide = 460.8f, kMiddle = 409.6f, kNarrow = 358.4f;

struct Row {
    const char* picture;
    const char* text;
};

// Wrapped in `width` (times sizeM); the height follows the text.
PopUp::LabelStyle helpText(float width) {
    return PopUp::LabelStyle().font(kScriptFont).color(kBrown).noShadow().wrap({width * sizeM, 0});
}

// A picture beside its line of text on a wooden plate.
void addRows(PopUp& page, const Row* rows, int count, float top, float step) {
    // Row positions are fractions of the page's background, counted down from `top`. With top 0.63
    // and step 0.14 the three booster rows sit at 0.63, 0.49 and 0.35. Plates alternate between
    // two pictures by the parity of i.
    const float bgW = page.getBackgroundSize().width;
    for (int i = 0; i < count; ++i) {
        const float y = top - step * static_cast<float>(i);
        page.addImage(i % 2 ? "PopDetailLong2.png" : "PopDetailLong.png", {0.5f, y}, PopUp::ImageStyle().z(8));
        Sprite* pic = page.addImage(rows[i].picture, {0.19f, y});
        const Size ps = pic->getContentSize();
        const float room = page.getBackgroundSize().height * step * 0.95f;
        // A picture is only ever shrunk, to 95 % of the distance between two rows so that
        // neighbours keep a gap. A picture 120 high with room for 90 gets scale 0.75, and one 60
        // high keeps its size.
        if (ps.height > room && ps.height > 0) pic->setScale(room / ps.height);
        // The text fills the plate right of the picture.
        const float left = 0.28f, right = 0.88f;
        // The width is worked out in screen units and then divided by sizeM, because helpText
        // multiplies by sizeM again. Without the division the scale would be applied twice.
        const float width = std::min(kNarrow * sizeM, (right - left) * bgW) / sizeM;
        // The label is centred at (0.28 + 0.88) / 2 = 0.58, the middle of the plate's free part,
        // and then fitted to that part's width and the row's height.
        Label* l = page.addLabel(rows[i].text, {(left + right) / 2, y}, kTextSize, helpText(width));
        GameManager::fitFontInBox(l, {(right - left) * bgW, room});
    }
}

} // namespace

// Pages count from 0, so 2 and 4 are the third and fifth pages. fillHelpPage asks for these two
// alone; page 3 has four rows and starts them higher instead of showing an introduction.
const char* Settings::helpIntroduction(int page) {
    switch (page) {
    case 2: return "Boosters are magical helpers you take along before a level begins.";
    case 4: return "When a level is nearly lost, these boosters give you one more chance.";
    default: return "";
    }
}

PopUp* Settings::getHelpPopUp() const {
    // A page that is sliding away counts as gone here. The next page can therefore open while the
    // old one is still finishing its close.
    auto p = helpPopUp_.lock();
    return p && p->getParent() && !p->isClosing() ? p.get() : nullptr;
}

void Settings::openTutorialFromRight() {
    if (!isFullyOpen() || getHelpPopUp()) return;
    // The local pointer keeps the new page alive until openHelp hands it to the running scene,
    // since helpPopUp_ is a weak pointer. It must be stored before openHelp, which reads the page
    // from there.
    auto page = PopUp::make<PopUp>(0.5f, PopUp::StyleBig, PopUp::OpenFromRight);
    if (!page->isBuilt()) return;
    helpPopUp_ = page;
    openHelp();
}

void Settings::openTutorialFromLeft() {
    // Same path as openTutorialFromRight with the other entry side. It does nothing if the
    // settings have stopped being fully open during the turn, or if a help page is already
    // showing.
    if (!isFullyOpen() || getHelpPopUp()) return;
    auto page = PopUp::make<PopUp>(0.5f, PopUp::StyleBig, PopUp::OpenFromLeft);
    if (!page->isBuilt()) return;
    helpPopUp_ = page;
    openHelp();
}

void Settings::openHelp() {
    auto page = helpPopUp_.lock();
    // A page that already has a parent was filled before, so this test keeps its buttons and texts
    // from being added twice.
    if (!page || page->getParent() || !isFullyOpen()) return;
    fillHelpPage(*page, helpPage_);
    addToRunningScene(page, kTagHelpPopUp);
    // The pause hook runs each time page 0 opens inside a level, which includes coming back to it
    // with Back. The matching resumeAfterHelp is called from resetHelp.
    if (helpPage_ == 0 && place_ == InLevel && hooks_.pauseForHelp) hooks_.pauseForHelp();
}

void Settings::fillHelpPage(PopUp& page, int index) {
    // The page hangs on the running scene and not on the settings, so its buttons hold a weak
    // pointer. If the settings are gone when a button is pressed, the press does nothing.
    std::weak_ptr<Node> weak = ptr();
    auto call = [weak](void (Settings::*fn)()) {
        return [weak, fn](Node*) {
            if (auto self = weak.lock()) (static_cast<Settings*>(self.get())->*fn)();
        };
    };
    page.addButton("CloseButton.png", "CloseButton.png", {0.94f, 0.9725f}, call(&Settings::resetHelp));
    page.addImage("PopUpStrips.png", {0.25f, 0.9f}, PopUp::ImageStyle().flip());
    page.addImage("PopUpStrips.png", {0.75f, 0.9f});
    Sprite* plate = page.addImage("TargetPlaceHolder.png", {0.5f, 0.9f}, PopUp::ImageStyle().scale(0.6f, 1));
    static const char* titles[kHelpPages] = {"Help", "Combos", "Boosters", "Boosters", "Boosters"};
    // The clamp keeps the title lookup inside the array for an index out of range; such an index
    // shows the first or the last page.
    const int i = std::clamp(index, 0, kHelpPages - 1);
    Label* title = page.addLabel(titles[i], {0.5f, 0.905f}, 53, Color3B::white());
    // The content size leaves out the plate's scale, so the 0.6 given across is repeated here. The
    // title gets 88 % of the shown width and 80 % of the height.
    GameManager::fitFontInBox(title, {plate->getContentSize().width * 0.6f * 0.88f,
                                      plate->getContentSize().height * 0.8f});

    const auto next = PopUp::ButtonStyle().caption("Next", kButtonCaption).scale(kButtonScale);
    const auto back = PopUp::ButtonStyle().caption("Back", kButtonCaption).scale(kButtonScale);
    switch (i) {
    case 0:
        page.addLabel("Match 4 or 5 items of the same type in different formations to generate Magical Items!",
                      {0.5f, 0.76f}, 21, helpText(kWide));
        page.addImage("HelpPage1.png", {0.5f, 0.46f});
        // The first page returns before the common buttons below: it has nothing to go back to, so
        // it gets a single Next in the middle.
        page.addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.13f}, call(&Settings::nextPageHelp),
                       next);
        return;
    case 1:
        page.addLabel("Combine Magical Items for amazing combos!", {0.5f, 0.76f}, kTextSize, helpText(kMiddle));
        page.addImage("HelpPage2.png", {0.5f, 0.46f});
        break;
    case 2: {
        page.addLabel(helpIntroduction(2), {0.5f, 0.775f}, kTextSize, helpText(kNarrow));
        const Row rows[3] = {
            {"BoosterMagicBook.png", "Start the level with a Magic Book!"},
            {"BoosterBat.png", "Start the level with a Bat. Touch it to remove 3 webs!"},
            {"BoosterFireAndCrystal.png", "Start the level with a Magic Fire and Crystal Ball for an amazing combo!"},
        };
        addRows(page, rows, 3, 0.63f, 0.14f);
        break;
    }
    case 3: {
        const Row rows[4] = {
            {"SellWizardSpell.png", "Use the Wizard Spell to help you clear all the items of the game!"},
            {"SellFreeMove.png", "Use the Free Move to move an item freely, even without a match!"},
            {"SellBroom.png", "Use the Broom to sweep an item from the game!"},
            {"SellMagicWand.png", "Use the Magic Wand to select 8 connecting items to destroy them!"},
        };
        addRows(page, rows, 4, 0.76f, 0.135f);
        break;
    }
    default: {
        page.addLabel(helpIntroduction(4), {0.5f, 0.775f}, kTextSize, helpText(kNarrow));
        const Row rows[2] = {
            {"SellHourGlass.png", "15 Extra Seconds to help you finish a level!"},
            {"Sell5Moves.png", "5 Extra Moves to help you finish a level!"},
        };
        addRows(page, rows, 2, 0.6f, 0.17f);
        break;
    }
    }
    page.addButton("ButtonEndGame.png", "ButtonEndGame.png", {0.3f, 0.13f}, call(&Settings::previousPageHelp), back);
    // On the last page the right-hand button is Ok and ends the help through resetHelp, the same
    // way as the close button.
    if (i == kHelpPages - 1)
        page.addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.7f, 0.13f}, call(&Settings::resetHelp),
                       PopUp::ButtonStyle().caption("Ok", kButtonCaption).scale(kButtonScale));
    else
        page.addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.7f, 0.13f}, call(&Settings::nextPageHelp),
                       next);
}

void Settings::closeTutorialToLeft() {
    // The weak pointer may be empty when the page has already been removed, in which case there is
    // nothing to close.
    if (auto p = helpPopUp_.lock()) p->closePopUp(PopUp::CloseLeft);
}

void Settings::closeTutorialToRight() {
    if (auto p = helpPopUp_.lock()) p->closePopUp(PopUp::CloseRight);
}

void Settings::nextPageHelp() {
    // helpBusy_ drops presses while a turn is running; otherwise two quick presses would advance
    // the page number twice for one slide. The last page stops here too.
    if (helpBusy_ || helpPage_ >= kHelpPages - 1) return;
    helpBusy_ = true;
    PopUp::playSound(PopUp::kSoundButton);
    // The number changes before the delay, because openHelp reads helpPage_ half a second later to
    // decide what to fill in.
    ++helpPage_;
    closeTutorialToLeft();
    runLater(kTurnSeconds, [this] {
        openTutorialFromRight();
        // The flag is cleared on this timer whether or not the new page could open, so the buttons
        // cannot stay blocked after a turn that was refused.
        runLater(kSettleSeconds, [this] { helpBusy_ = false; });
    });
}

// The mirror of nextPageHelp: the old page leaves to the right and the new one enters from the
// left, so the pages seem to lie side by side.
void Settings::previousPageHelp() {
    if (helpBusy_ || helpPage_ <= 0) return;
    helpBusy_ = true;
    PopUp::playSound(PopUp::kSoundButton);
    --helpPage_;
    closeTutorialToRight();
    runLater(kTurnSeconds, [this] {
        openTutorialFromLeft();
        runLater(kSettleSeconds, [this] { helpBusy_ = false; });
    });
}

void Settings::resetHelp() {
    if (helpBusy_) return;
    helpBusy_ = true;
    PopUp::playSound(PopUp::kSoundButton);
    // The hook is called at once, before the page has slid away and before the settings are
    // hidden.
    if (place_ == InLevel && hooks_.resumeAfterHelp) hooks_.resumeAfterHelp();
    helpPage_ = 0;
    closeTutorialToLeft();
    // The settings are hidden only after the page has had 0.6 s to leave. helpBusy_ stays set
    // until then, so a second press cannot start another close.
    runLater(kResetSeconds, [this] {
        hideSettings();
        helpBusy_ = false;
    });
}
