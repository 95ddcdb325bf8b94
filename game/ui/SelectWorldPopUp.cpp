/*
 * Builds a scrolling list of world banners and reacts to taps on them. initPopUp sets up the
 * scroll area and the panel, then calls addWorld once per world; the call order fixes the world
 * numbers. Each button carries its world number as its tag, which worldSelected stores in
 * GameManager before switching to the map scene. Locked worlds lead to lockedWorldSelected
 * instead, which opens a small notice on top of this popup.
 */
#include "game/ui/SelectWorldPopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/ui/GameScrollView.h"
#include "game/ui/MenuPanel.h"

#include <cstdio>

using namespace engine;

namespace {

constexpr Color3B kBrown{92, 51, 23};
constexpr Color3B kHeading{132, 72, 0};
constexpr Color3B kCurrentName{255, 210, 20};
constexpr Color3B kLocked{80, 80, 80};
constexpr Color3B kLockedPressed{60, 60, 60};
constexpr const char* kFont = "Magic School One.ttf";

// Size and shadow offset are both multiplied by sizeM, so the shadow keeps its proportion to the
// letters at every screen scale. The negative y puts it below the text.
LabelPtr bannerText(const std::string& text, float size) {
    auto l = Label::createWithTTF(text, kFont, size * sizeM);
    l->setTextColor({255, 255, 255, 255});
    const float d = size / 25.0f * sizeM; // 1.8 for 45, 2.5 for 75 (a shade more)
    l->enableShadow({0, 0, 0, 140}, {d, -d});
    return l;
}

} // namespace

std::shared_ptr<SelectWorldPopUp> SelectWorldPopUp::create() {
    auto p = make<SelectWorldPopUp>();
    p->initPopUp();
    return p;
}

SelectWorldPopUp::SelectWorldPopUp() : PopUp(0.5f, StyleScroll, OpenFromTop) {}

void SelectWorldPopUp::initPopUp() {
    if (!isBuilt()) return;
    // Must come before the addWorld calls, which return at once without a scroll view. The height
    // allows two rows, one for each world added below; at sizeM 1 that is 2 * 233 = 466.
    createScrollableArea(1.0f, 0.7f, 2 * kRowHeight * sizeM);

    addImage("PopUpStrips.png", {0.25f, 0.93f}, ImageStyle().scale(0.3f, 1).flip());
    addImage("PopUpStrips.png", {0.75f, 0.93f}, ImageStyle().scale(0.3f, 1));
    Sprite* plate = addImage("TargetNumberBack.png", {0.5f, 0.93f}, ImageStyle().scale(1.8f, 2));
    Label* title = addLabel("World Select", {0.5f, 0.93465f}, 60, Color3B::white());
    // Content size leaves out the plate's scale, so the 1.8 and 2 given to the plate above are
    // repeated in the box. Change them together.
    const Size p = plate->getContentSize();
    GameManager::fitFontInBox(title, {p.width * 1.8f * 0.9f, p.height * 2 * 0.8f});
    addImage("WorldButton.png", {0.15f, 0.93f});
    // The strips end short of the words.
    addImage("PopUpStrips.png", {0.22f, 0.1f}, ImageStyle().scale(0.7f, 1).flip());
    addImage("PopUpStrips.png", {0.78f, 0.1f}, ImageStyle().scale(0.7f, 1));
    Label* hint = addLabel("Tap to Select", {0.5f, 0.1005f}, 50, LabelStyle().color(kHeading).noShadow());
    GameManager::fitFontInBox(hint, {getBackgroundSize().width * 0.4f, getBackgroundSize().height * 0.08f});
    addCloseButton(CloseUp);

    panel_ = MenuPanel::create();
    panel_->setContentSize({1, kRowHeight * sizeM});
    panel_->setPosition(0, 0);
    if (GameScrollView* sv = getScrollView()) sv->getContainer()->addChild(panel_, 1);

    addWorld("BannerWorld1", "Zoraziv Oradora");
    addWorld("BannerWorld2", "Dazivad Erezavivor");
}

// Worlds count from 1 and the vector from 0, so world 2 is buttons_[1]. Numbers outside the added
// worlds give null.
MenuItem* SelectWorldPopUp::getWorldButton(int world) const {
    return world >= 1 && world <= static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(world - 1)] : nullptr;
}

void SelectWorldPopUp::addWorld(const std::string& bannerName, const std::string& worldName) {
    GameScrollView* sv = getScrollView();
    if (!sv || !panel_) return;
    // Counted only after the early return, so a skipped call uses up no number and worlds_ stays
    // in step with buttons_.
    const int k = ++worlds_;
    GameManager* gm = GameManager::GetInstance();
    Node* content = sv->getContainer();
    const Size inner = sv->getInnerSize();
    const std::string picture = bannerName + ".png";
    auto up = Sprite::createWithSpriteFrameName(picture);
    auto down = Sprite::createWithSpriteFrameName(picture);
    const float h = up->getContentSize().height;
    // Bottom edge of the world's row, counted down from the top of the area. With an inner height
    // of 466 and a picture 233 high, world 1 starts at 233 and world 2 at 0.
    const float base = inner.height - h * static_cast<float>(k);
    const bool open = gm->isWorldUnlocked(k);
    const bool current = gm->currentWorld == k;
    std::weak_ptr<Node> weak = weak_from_this();
    // Stays empty for the current world when it is open, so that button is given nothing to do.
    MenuCallback action;
    if (open && !current) {
        down->setColor(kPressedTint);
        action = [weak](MenuItem* sender) {
            if (auto self = weak.lock()) static_cast<SelectWorldPopUp*>(self.get())->worldSelected(sender);
        };
    } else if (!open) {
        up->setColor(kLocked);
        down->setColor(kLockedPressed);
        action = [weak](MenuItem*) {
            if (auto self = weak.lock()) static_cast<SelectWorldPopUp*>(self.get())->lockedWorldSelected();
        };
        auto locked = bannerText("Locked", 75);
        // Over the picture, clear of the name banner along its bottom.
        locked->setPosition(inner.width * 0.37f, base + 0.62f * h);
        // Goes on the scroll content rather than the button, at z 5 against the panel's 1, so it
        // is drawn over the banner and still scrolls with it.
        content->addChild(locked, 5, kTagLockedLabel + k);
    }
    auto item = MenuItemSprite::create(up, down, action);
    item->setPosition(inner.width * 0.46f, base + 0.4f * h);
    // The tag is the world number that worldSelected reads back from the sender.
    panel_->addItem(item, 0, k);
    // A plain pointer, usable only while the panel keeps the item.
    buttons_.push_back(item.get());

    // The world's name on its banner in the button's corner.
    const Size b = item->getContentSize();
    auto name = Sprite::createWithSpriteFrameName("BannerWorldName.png");
    name->setAnchorPoint({1, 0});
    name->setPosition(b.width, 0.12f * b.height);
    // Gold needs both conditions; a current world that is not unlocked is greyed like any other
    // locked one.
    if (current && open) name->setColor(kCurrentName);
    else if (!open) name->setColor(kLocked);
    item->addChild(name, 1, kTagNameBanner + k);
    char text[96];
    // Gives text such as "1. Zoraziv Oradora". snprintf cuts a name too long for the buffer
    // instead of writing past it.
    std::snprintf(text, sizeof text, "%i. %s", k, worldName.c_str());
    auto label = bannerText(text, 45);
    const Size n = name->getContentSize();
    label->setPosition(n.width / 2, n.height / 2);
    GameManager::fitFontInBox(label.get(), {n.width * 0.86f, n.height * 0.8f});
    name->addChild(label, 1);
}

// Lets the tap handlers ignore a touch that was really part of a drag, or that lands while the
// list is still rolling.
bool SelectWorldPopUp::scrolling() const {
    const GameScrollView* sv = getScrollView();
    return sv && (sv->isDragging() || sv->isScrolling());
}

void SelectWorldPopUp::worldSelected(Node* sender) {
    // takeFirstPress is tested last: a tap refused because of scrolling or closing never reaches
    // it, so the player can still choose a world afterwards.
    if (!sender || isClosing() || scrolling() || !takeFirstPress()) return;
    playSound(kSoundButton);
    GameManager* gm = GameManager::GetInstance();
    // Set before the scene change so that the map starts with the new world already current.
    gm->currentWorld = sender->getTag();
    gm->runSceneWithID(SceneWorldMap);
}

bool SelectWorldPopUp::isLockedWorldPopUpOpen() const {
    // A notice that has been destroyed or has left its parent counts as closed, so lockedPopUp_
    // never needs clearing by hand.
    auto p = lockedPopUp_.lock();
    return p && p->getParent();
}

void SelectWorldPopUp::lockedWorldSelected() {
    // Does not use takeFirstPress, since this popup stays open and a locked world may be tapped
    // again once the notice is gone. The first test keeps a second notice from stacking on it.
    if (isLockedWorldPopUpOpen() || isClosing() || scrolling()) return;
    auto p = PopUp::create(0.5f, StyleSmall, OpenFromTop);
    if (!p->isBuilt()) return;
    p->addCloseButton(CloseUp);
    playSound(kSoundButton);
    p->addImage("PopUpStrips.png", {0.19f, 0.85f}, ImageStyle().scale(0.5f, 1).flip());
    p->addImage("PopUpStrips.png", {0.8f, 0.85f}, ImageStyle().scale(0.6f, 1));
    Sprite* plate = p->addImage("TargetNumberBack.png", {0.491f, 0.85f}, ImageStyle().scale(1.8f));
    Label* title = p->addLabel("World Locked", {0.49f, 0.86f}, 48, Color3B::white());
    const Size ps = plate->getContentSize();
    GameManager::fitFontInBox(title, {ps.width * 1.8f * 0.88f, ps.height * 1.8f * 0.8f});
    p->addLabel("This world is locked!\nBeat all the previous world\nlevels to unlock it!", {0.483f, 0.575f}, 30,
                LabelStyle().font("Lucida Calligraphy.ttf").color(kBrown).noShadow());
    p->addOkCloseButton(CloseUp, 0.25f);
    addChild(p, 20, kTagWorldLocked);
    lockedPopUp_ = p;
}
