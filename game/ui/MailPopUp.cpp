/*
 * Shows the player's friend requests as a list of tickable rows and carries out the ticked ones on
 * Accept. initPopUp() readies the requests and the frame, then buildMailPopUp() adds one row per
 * request slot. Row i stands for slot i of RequestManager throughout, and the ticks are stored in
 * those slots, not in the popup. selectRequest() and selectAllRequests() change the slots and
 * bring the pictures, the Check All toggle and the Accept button into line.
 * processSelectedRequest() handles gifts first, then asks, and closes the popup.
 */
#include "game/ui/MailPopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/FacebookCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/progress/ItemsManager.h"
#include "game/progress/SaveGame.h"
#include "game/social/RequestManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/GameScrollView.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr engine::Color3B kTitleInk{148, 36, 32};
constexpr engine::Color3B kTextInk{180, 90, 30};
constexpr engine::Color3B kSelectedTint{150, 255, 230};
constexpr const char* kFont = "Arial-BoldMT.ttf";

// Scale correction for the friend's photo. For device 3 the photo ends at 3.6 * 0.5 * 0.6 = 1.08,
// the same scale as its frame, 1.8 * 0.6.
float photoFactor() {
    switch (device) {
    case 3: return 0.5f;
    case 1:
    case 2: return 0.417f;
    default: return 1.0f;
    }
}

// The result is cut at 511 bytes, since snprintf keeps the last byte of the buffer for the
// terminator.
std::string format(const char* pattern, const std::string& a, const std::string& b = std::string()) {
    char buf[512];
    if (b.empty()) std::snprintf(buf, sizeof buf, pattern, a.c_str());
    else std::snprintf(buf, sizeof buf, pattern, a.c_str(), b.c_str());
    return buf;
}
} // namespace

std::shared_ptr<MailPopUp> MailPopUp::create() {
    auto p = make<MailPopUp>();
    // Called on the finished object and not from the constructor, because the button handlers need
    // a weak pointer to the popup.
    p->initPopUp();
    return p;
}

MailPopUp::MailPopUp() : PopUp(0.5f, StyleScroll, OpenFromTop) {}

void MailPopUp::initPopUp() {
    if (!isBuilt()) return;
    playSound("ButtonPressed.mp3");
    FacebookCaller::showLoading();
    RequestManager* rm = RequestManager::getInstance();
    if (!rm->isLoaded()) rm->loadFBRequest(FacebookCaller::getPlayerID());
    // Comes before the count is taken: n fixes both the height of the content and the number of
    // rows, so the list must not change size after it.
    rm->cleanUnfriendRequests();
    const int n = rm->getRequestCount();
    // The slots belong to the RequestManager singleton and outlast this popup, so ticks left from
    // an earlier opening are cleared to match the unticked rows drawn below.
    for (int i = 0; i < n; ++i) {
        rm->slot(i).selected = false;
        rm->slot(i).consumed = false;
    }
    rm->clearAuxLists();
    addCloseButton(CloseUp);
    addImage("PopUpStrips.png", {0.3f, 0.93f});
    addImage("PopUpStrips.png", {0.68f, 0.93f}, ImageStyle().flip());
    addImage("TargetNumberBack.png", {0.5f, 0.93f});
    addLabel("Mail", {0.5f, 0.93465f}, 60, engine::Color3B::white());
    addImage("MapHudMail.png", {0.18f, 0.93f}, ImageStyle().scale(0.75f));
    createScrollableArea(0.9f, 0.7f, contentHeight(n));
    // The buttons are owned by the popup, so a shared pointer in their handlers would form a cycle
    // and keep it alive for good. If the popup is gone, lock() gives null, the cast passes null
    // on, and the handler does nothing.
    std::weak_ptr<engine::Node> weak = ptr();
    auto self = [weak]() { return std::static_pointer_cast<MailPopUp>(weak.lock()); };
    addButton("ButtonBlue.png", "ButtonBlue.png", {0.74f, 0.095f},
              [self](engine::Node*) {
                  if (auto p = self()) p->processSelectedRequest();
              },
              ButtonStyle().tag(kTagAccept).caption("Accept", 40));
    addToggleButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.3f, 0.095f},
                    [self](engine::Node*) {
                        if (auto p = self()) p->selectAllRequests();
                    },
                    ToggleStyle().tag(kTagCheckAll).caption("Check All", 36).secondTint({150, 255, 150}));
    // Has to follow addButton(), as it finds the button by its tag in order to dim it.
    setAcceptActive(false);
    FacebookCaller::showMailPermissionError();
    buildMailPopUp(n);
}

void MailPopUp::buildMailPopUp(int n) {
    rows_ = n;
    GameScrollView* list = getScrollView();
    if (!list) return;
    RequestManager* rm = RequestManager::getInstance();
    SocialManager* social = SocialManager::GetInstance();
    const float rowH = kRowHeight * sizeM;
    const float width = list->getViewSize().width;
    const float contentH = contentHeight(n);
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    list->getContainer()->addChild(menu, 1, kTagRowsMenu);
    std::weak_ptr<engine::Node> weak = ptr();
    // One entry per row, null until filled. plusMarks_ and selectedMarks_ keep null for rows that
    // show the photo only.
    toggles_.assign(static_cast<size_t>(n), nullptr);
    plusMarks_.assign(static_cast<size_t>(n), nullptr);
    selectedMarks_.assign(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        const FBFriendRequest& r = rm->slot(i);
        // Centre of row i, counted from the top. With 3 rows in a content of 4 row heights, the
        // centres lie at 3.5, 2.5 and 1.5 row heights, which leaves the lowest row height free for
        // the closing strip.
        const float y = contentH - (static_cast<float>(i) + 0.5f) * rowH;
        auto up = engine::Sprite::createWithSpriteFrameName("ButtonStarsBig.png");
        auto on = engine::Sprite::createWithSpriteFrameName("ButtonStarsBig.png");
        on->setColor(kSelectedTint);
        std::vector<engine::MenuItemPtr> looks{engine::MenuItemSprite::create(up, up), engine::MenuItemSprite::create(on, on)};
        auto toggle = engine::MenuItemToggle::create(
            [weak, i](engine::MenuItem*) {
                if (auto p = std::static_pointer_cast<MailPopUp>(weak.lock())) p->selectRequest(i);
            },
            std::move(looks));
        const engine::Size ts = up->getContentSize();
        // Fits the button into 96% of the width and 92% of the row height, whichever is tighter.
        // With sizeM 1, a 600 x 200 picture in a width of 500 gets min(0.8, 0.67) = 0.67. The
        // tests on width and height avoid a division by zero.
        const float scale = ts.width > 0 ? std::min(width * 0.96f / ts.width, rowH * 0.92f / std::max(1.0f, ts.height)) : 1;
        toggle->setScale(scale);
        toggle->setPosition(width / 2, y);
        menu->addItem(toggle, 0, i);
        toggles_[static_cast<size_t>(i)] = toggle.get();
        const float rowW = ts.width * scale;
        // The row's parts are placed at fractions of the scaled button's width from this edge, so
        // they follow the button at any scale.
        const float left = width / 2 - rowW / 2;

        engine::SpritePtr photo = social->getPhotoByfacebookId(r.senderId);
        photo->setScale(3.6f * photoFactor() * 0.6f);
        photo->setPosition(left + rowW * 0.11f, y);
        list->getContainer()->addChild(photo, 2);
        auto frame = engine::Sprite::createWithSpriteFrameName("WoodPhotoFrame.png");
        frame->setScale(1.8f * 0.6f);
        frame->setPosition(photo->getPosition());
        list->getContainer()->addChild(frame, 3);

        const std::string item = ItemsManager::getItemName(r.itemId);
        const std::string name = social->getFirstNameByFacebookId(r.senderId);
        std::string title, text;
        if (r.type == "GIVE") {
            title = format("You got a %s!", item);
            text = format("%s gave you a %s!", name, item);
        } else if (r.type == "ASK") {
            title = format("Send a %s!", item);
            text = format("%s asks you to send a %s!", name, item);
        }
        // The toggle is already in place by now, so such a row can still be ticked; showMark()
        // skips its missing marks.
        if (title.empty()) continue; // other types show the photo only
        auto t = engine::Label::createWithTTF(title, kFont, 30 * sizeM);
        t->setTextColor({kTitleInk.r, kTitleInk.g, kTitleInk.b, 255});
        t->setAnchorPoint({0, 0.5f});
        t->setPosition(left + rowW * 0.22f, y + rowH * 0.16f);
        GameManager::fitFontInBox(t.get(), {rowW * 0.5f, rowH * 0.35f});
        list->getContainer()->addChild(t, 3);
        auto body = engine::Label::createWithTTF(text, kFont, 20 * sizeM);
        body->setTextColor({kTextInk.r, kTextInk.g, kTextInk.b, 255});
        body->setAnchorPoint({0, 0.5f});
        body->setPosition(left + rowW * 0.22f, y - rowH * 0.16f);
        GameManager::fitFontInBox(body.get(), {rowW * 0.5f, rowH * 0.3f});
        list->getContainer()->addChild(body, 3);
        auto picture = engine::Sprite::createWithSpriteFrameName(ItemsManager::getItemImage(r.itemId));
        picture->setScale(0.5f);
        picture->setPosition(left + rowW * 0.78f, y);
        list->getContainer()->addChild(picture, 3);
        auto plus = engine::Sprite::createWithSpriteFrameName("Plus.png");
        plus->setPosition(left + rowW * 0.91f, y);
        list->getContainer()->addChild(plus, 3, kTagMarkBase + i);
        auto ticked = engine::Sprite::createWithSpriteFrameName("BoosterSelected.png");
        ticked->setPosition(plus->getPosition());
        // The plus and the tick share one spot, and showMark() shows one and hides the other.
        ticked->setVisible(false);
        list->getContainer()->addChild(ticked, 3);
        plusMarks_[static_cast<size_t>(i)] = plus.get();
        selectedMarks_[static_cast<size_t>(i)] = ticked.get();
    }
    // Strips close the list.
    auto strip = engine::Sprite::createWithSpriteFrameName("PopUpStrips.png");
    strip->setPosition(width / 2, rowH * 0.4f);
    list->getContainer()->addChild(strip, 1);
    list->scrollToTop();
    list->updatePagesAvailability();
    FacebookCaller::removeLoading();
}

// One row more than needed, for the strip at the bottom. The lower limit of 0.7 of the background
// matches the height given to createScrollableArea().
float MailPopUp::contentHeight(int rows) const {
    // A short list starts at the top of the window.
    return std::max(static_cast<float>(rows + 1) * kRowHeight * sizeM, getBackgroundSize().height * 0.7f);
}

bool MailPopUp::anySelected() const {
    const RequestManager* rm = RequestManager::getInstance();
    for (int i = 0; i < rows_; ++i)
        if (rm->slot(i).selected) return true;
    return false;
}

// Dims the button but does not disable it; a press still arrives, which is why
// processSelectedRequest() checks the selection itself.
void MailPopUp::setAcceptActive(bool on) {
    acceptActive_ = on;
    if (auto* accept = getMenu()->getChildByTag(kTagAccept)) accept->setOpacity(on ? 255 : 110);
}

// Changes the look of a row and leaves the slot's selected flag to the caller.
void MailPopUp::showMark(int row, bool selected) {
    if (row < 0 || row >= rows_) return;
    if (auto* t = toggles_[static_cast<size_t>(row)]) t->setSelectedIndex(selected ? 1 : 0);
    if (auto* p = plusMarks_[static_cast<size_t>(row)]) p->setVisible(!selected);
    if (auto* s = selectedMarks_[static_cast<size_t>(row)]) s->setVisible(selected);
}

void MailPopUp::selectRequest(int row) {
    if (row < 0 || row >= rows_ || isClosing()) return;
    RequestManager* rm = RequestManager::getInstance();
    FBFriendRequest& r = rm->slot(row);
    // The menu item can change its look on release even when the finger was scrolling. The slot
    // holds the true state, so the row is redrawn from it and the selection stays as it was.
    if (getScrollView() && getScrollView()->isScrolling()) {
        showMark(row, r.selected); // a drag, not a tap: the look goes back
        return;
    }
    playSound("ButtonPressed.mp3");
    r.selected = !r.selected;
    showMark(row, r.selected);
    if (r.selected) {
        setAcceptActive(true);
        bool all = true;
        // Ticking the last open row by hand counts as Check All: with 3 rows, the third tick makes
        // allSelected_ true, and the next press on Check All clears them.
        for (int i = 0; i < rows_; ++i) all = all && rm->slot(i).selected;
        allSelected_ = all;
    } else {
        allSelected_ = false;
        // Unticking one row ends "all selected" at once, but Accept stays lit while another row is
        // still ticked.
        if (!anySelected()) setAcceptActive(false);
    }
    if (auto* t = getToggles() ? getToggles()->getChildByTagAs<engine::MenuItemToggle>(kTagCheckAll) : nullptr)
        t->setSelectedIndex(allSelected_ ? 1 : 0);
}

void MailPopUp::selectAllRequests() {
    if (isClosing()) return;
    playSound("ButtonPressed.mp3");
    RequestManager* rm = RequestManager::getInstance();
    // Turns on allSelected_, not on the single ticks: with 2 of 3 rows ticked the first press
    // ticks the third, and the second press clears all three.
    const bool select = !allSelected_;
    for (int i = 0; i < rows_; ++i) {
        rm->slot(i).selected = select;
        showMark(i, select);
    }
    allSelected_ = select;
    // With an empty inbox allSelected_ still flips, but Accept stays dim because there is nothing
    // to process.
    setAcceptActive(select && rows_ > 0);
    // Sets the toggle outright so that its look follows allSelected_, whatever the press itself
    // did to it.
    if (auto* t = getToggles() ? getToggles()->getChildByTagAs<engine::MenuItemToggle>(kTagCheckAll) : nullptr)
        t->setSelectedIndex(select ? 1 : 0);
}

void MailPopUp::processSelectedRequest() {
    // Tested ahead of takeFirstPress(), so a press with nothing ticked does not use that up and a
    // later one can still go through.
    if (!anySelected()) {
        setAcceptActive(false);
        return;
    }
    if (!takeFirstPress()) return;
    playSound("ButtonPressed.mp3");
    RequestManager* rm = RequestManager::getInstance();
    // Read before the gifts are processed, as the base for telling whether they changed the number
    // of lives.
    const int lives = SaveGame::GetInstance()->getLives();
    rm->processGiveRequests();
    rm->eraseConsumedRequests("GIVE");
    // The gifts are written out before the asks are handled, so what the player received does not
    // wait on that step.
    SaveGame::GetInstance()->flush();
    // Lives taken in show on the map now, also above the cap.
    if (SaveGame::GetInstance()->getLives() != lives) GameManager::GetInstance()->livesChanged();
    rm->processAskRequests();
    closePopUp(CloseUp);
}
