// The world map's top bar (lives and their countdown, login, daily gift,
// inbox, world selector), the photos on the map and the social-network
// events.

#include "game/ui/WorldMap.h"

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "engine/platform/Platform.h"
#include "game/bridge/FacebookCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/online/DailyGiftRules.h"
#include "game/progress/SaveGame.h"
#include "game/ui/LifeClockNode.h"
#include "game/ui/PanZoomLayer.h"
#include "game/ui/PopUp.h"
#include "game/ui/Settings.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

// The top-bar depth applies to children of the map node itself, while the photo depths below it
// order children of container_, so the two groups are never sorted against each other. Within the
// bar, scrolls sit at 5, the heart and the menu at 6 and the lives count at 7.
constexpr int kTopBarZ = 6;
constexpr int kPhotoZ = 10;
// One above the player's photo, so the frame covers its edges. Friends' frames do not use this
// depth, because they go into photoFrameBatch_ instead.
constexpr int kPhotoFrameZ = 11;
constexpr int kFriendPhotoZ = 9;
constexpr const char* kFont = "Magic School One.ttf";
constexpr const char* kNumberFont = "Arial-BoldMT.ttf";
constexpr Color3B kPressed{80, 80, 80};
constexpr Color3B kPressedLight{100, 100, 100};
constexpr Color4B kScrollInk{132, 72, 0, 255};

// Size on screen as far as the node's own scale goes; a parent's scale is not included. A null
// node gives 0, which is why callers that use the height as a layout unit raise it to at least 1.
float heightOf(const Node* n) { return n ? n->getContentSize().height * n->getScaleY() : 0; }
float widthOf(const Node* n) { return n ? n->getContentSize().width * n->getScaleX() : 0; }

} // namespace

// Makes one button from two sprites of the same picture, the second darkened by the tint for the
// pressed state. The caller still has to position the item and add it to topBar_.
std::shared_ptr<MenuItem> WorldMap::topBarButton(const std::string& picture, Color3B pressed,
                                                 std::function<void()> action) {
    auto up = Sprite::createWithSpriteFrameName(picture);
    auto down = Sprite::createWithSpriteFrameName(picture);
    down->setColor(pressed);
    // Calling an empty std::function throws, so a button without an action must be tested here
    // before the call.
    return MenuItemSprite::create(up, down, [action](MenuItem*) {
        if (action) action();
    });
}

void WorldMap::createTopBar() {
    const float W = static_cast<float>(screenW), H = static_cast<float>(screenH);
    // The map owns its buttons, so a callback holding a shared pointer to the map would form a
    // cycle and keep both alive. With a weak pointer, a callback that runs after the map has gone
    // simply does nothing.
    std::weak_ptr<Node> weak = ptr();
    // Turns a WorldMap member function into a plain callback. The locked pointer keeps the map
    // alive until the called method has returned, even if that method takes the map off the
    // screen.
    auto call = [weak](void (WorldMap::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) (static_cast<WorldMap*>(self.get())->*fn)();
        };
    };

    topBar_ = Menu::create();
    topBar_->setPosition(0, 0);
    addChild(topBar_, kTopBarZ, kTagTopBar);

    // Lives: the heart with the count, the scroll beside it with the countdown.
    auto heart = Sprite::createWithSpriteFrameName("MapHudHeart.png");
    // The heart's height is the row unit of the whole bar: the first row is centred 0.6 heights
    // below the top, the next 1.6, then 2.6. For a heart 100 high that is 60, 160 and 260.
    const float heartH = std::max(1.0f, heart->getContentSize().height);
    heart->setPosition(W * 0.1f, H - heartH * 0.6f);
    heart_ = heart.get();
    addChild(heart, kTopBarZ);
    auto scroll = Sprite::createWithSpriteFrameName("MapHudScroll.png");
    // Anchored at its left middle, the scroll starts at the heart's centre and runs to the right,
    // with its first part hidden behind the heart.
    scroll->setAnchorPoint({0, 0.5f});
    scroll->setPosition(heart->getPosition());
    livesScroll_ = scroll.get();
    addChild(scroll, 5);

    lifeClock_ = LifeClockNode::create();
    addChild(lifeClock_);
    // The clock creates both labels, but they become children of the map, so they can be placed
    // and layered against the heart and the scroll.
    if (const LabelPtr& lives = lifeClock_->getLifesLabel()) {
        lives->setPosition(heart->getPosition());
        GameManager::fitFontInBox(lives.get(), {widthOf(heart.get()) * 0.7f, heartH * 0.7f});
        addChild(lives, 7, kTagLivesLabel);
    }
    if (const LabelPtr& countdown = lifeClock_->getTime()) {
        // Centred on the part of the scroll the heart leaves free.
        const float free = widthOf(scroll.get()) - widthOf(heart.get()) / 2;
        // With a heart 100 wide and a scroll 300 wide, 250 of the scroll stays free, and the
        // countdown is centred 50 + 125 = 175 to the right of the heart's centre.
        countdown->setPosition(heart->getPositionX() + widthOf(heart.get()) / 2 + free / 2,
                               scroll->getPositionY() + heightOf(scroll.get()) * 0.07f);
        GameManager::fitFontInBox(countdown.get(), {free * 0.85f, heightOf(scroll.get()) * 0.7f});
        addChild(countdown, 6);
    }

    // The social-network login.
    auto login = topBarButton("FacebookButton.png", kPressedLight, call(&WorldMap::loginButtonPressed));
    // Half the difference in width lines up the left edges of the login button and the heart,
    // whatever the size of each picture.
    login->setPosition(W * 0.1f + (widthOf(login.get()) - widthOf(heart.get())) / 2, H - heartH * 1.6f);
    topBar_->addItem(login, 0, kTagLoginButton);
    loginButton_ = login.get();
    // Must follow the assignment of loginButton_, since the call does nothing while that pointer
    // is null.
    setLoginButtonVisible(!FacebookCaller::isLoggedIn());

    // The daily gift, when the feature is on.
    if (services().showDailyGift && services().showDailyGift()) createDailyGiftButton();

    // The world selector in the bottom-right corner.
    auto back = Sprite::create("menu_scroll_back_small.png");
    const Size bs = back->getContentSize();
    back->setPosition(W - bs.width / 2, H * 0.05f);
    addChild(back, kTopBarZ - 1);
    auto edge = Sprite::createWithSpriteFrameName("menu_scroll_small.png");
    // The edge ornament is centred on the left end of the backing scroll, whose right end touches
    // the screen edge.
    edge->setPosition(back->getPositionX() - bs.width / 2, back->getPositionY());
    addChild(edge, kTopBarZ - 1);
    auto worlds = topBarButton("WorldButton.png", kPressed, call(&WorldMap::showSelectWorldPopUp));
    worlds->setPosition(back->getPosition());
    topBar_->addItem(worlds, 0, kTagWorldButton);
}

void WorldMap::setLoginButtonVisible(bool on) {
    if (!loginButton_) return;
    loginButton_->setVisible(on);
    loginButton_->setEnabled(on);
}

void WorldMap::updateLivesLabel() {
    if (!lifeClock_) return;
    // This runs while the life clock credits lives (giveLife): the count
    // shows now, the clock's own update waits for the next frame so that it
    // does not credit the same period again.
    if (const engine::LabelPtr& lives = lifeClock_->getLifesLabel())
        lives->setString(std::to_string(SaveGame::GetInstance()->getLives()));
    scheduleOnce([this](float) { refreshLifeClock(); }, 0, "updateLivesLabel");
}

void WorldMap::refreshLifeClock() {
    if (!lifeClock_) return;
    // Time is adjusted first, so the test below sees the clock's state after any lives have been
    // credited.
    lifeClock_->adjustTime();
    // Lives below the cap again: the countdown runs.
    if (lifeClock_->clock().isTicking() && !lifeClock_->isScheduled(LifeClockNode::kUpdateKey)) {
        // The callback is scheduled on the clock node itself, so it takes a raw pointer; a shared
        // one would make the node hold itself alive. The isScheduled test above keeps a second
        // one-second update from being started.
        LifeClockNode* node = lifeClock_.get();
        node->schedule([node](float) { node->adjustTime(); }, 1.0, LifeClockNode::kUpdateKey);
    }
}

// ------------------------------------------------------------- daily gift

bool WorldMap::checkTimeRemaining() const { return DailyGiftRules::isDueNow(); }

// Offline, the gift is decided locally and the button appears at once. Online, it appears at once
// if a gift is already waiting or none is due yet; otherwise the service is asked and the button
// is left to checkTimeRemainingCallback.
void WorldMap::createDailyGiftButton() {
    SaveGame* save = SaveGame::GetInstance();
    const bool online = services().isWebServiceOn && services().isWebServiceOn();
    if (!online) {
        if (DailyGiftRules::offerLocalGift()) save->flush();
        buildGiftButton();
        return;
    }
    if (save->getGiftPack() > 0 || !checkTimeRemaining()) {
        buildGiftButton();
        return;
    }
    if (services().checkDailyGift) services().checkDailyGift();
}

// Takes the server's answer in a fixed order: align the gift state, save it, then refresh the
// button, whose badge reads the gift count from the save.
void WorldMap::checkTimeRemainingCallback(int seconds) {
    SaveGame* save = SaveGame::GetInstance();
    // A second gift never waits beside the first, however the clocks differ.
    DailyGiftRules::alignToServer(seconds);
    save->flush();
    buildGiftButton();
    // The answer is passed on only while the gift pop-up is open to receive it.
    if (services().dailyGiftAnswer && getChildByTag(kTagDailyGiftPopUp)) services().dailyGiftAnswer(seconds);
}

// May be called repeatedly: the button is created once, and later calls only refresh its badge. It
// needs topBar_, and it reads heart_ and loginButton_ for the layout, so it belongs after those
// have been created.
void WorldMap::buildGiftButton() {
    if (!topBar_) return;
    const float H = static_cast<float>(screenH);
    const float heartH = std::max(1.0f, heightOf(heart_));
    if (!giftButton_) {
        std::weak_ptr<Node> weak = ptr();
        auto gift = topBarButton("IconPresent.png", kPressed, [weak] {
            if (auto self = weak.lock()) static_cast<WorldMap*>(self.get())->showDailyGift();
        });
        gift->setPosition(heart_ ? heart_->getPositionX() : screenW * 0.1f, H - heartH * 1.6f);
        topBar_->addItem(gift, 0, kTagGiftButton);
        giftButton_ = gift.get();
        // The gift takes the second row, so the login button drops to the third. With a heart 100
        // high it moves from 160 to 260 below the top.
        if (loginButton_) loginButton_->setPositionY(H - heartH * 2.6f);
    }
    updateDailyGiftLabel();
}

void WorldMap::updateDailyGiftLabel() {
    if (!giftButton_) return;
    // The badge picture depends on whether gifts are waiting, so the old badge is removed and a
    // new one built. Without the removal, badges would pile up on the button.
    giftButton_->removeChildByTag(kTagGiftBadge);
    const int gifts = SaveGame::GetInstance()->getGiftPack();
    const Size icon = giftButton_->getContentSize();
    auto badge = Sprite::createWithSpriteFrameName(gifts > 0 ? "QuantityNotifier.png" : "BuyNotifier.png");
    badge->setScale(1.3f);
    badge->setPosition(icon.width * 0.8f, icon.height * 0.2f);
    giftButton_->addChild(badge, 3, kTagGiftBadge);
    if (gifts > 0) {
        auto count = Label::createWithTTF(std::to_string(gifts), kNumberFont, 28 * sizeM);
        const Size b = badge->getContentSize();
        // The count is a child of the badge, so it is placed in the badge's unscaled size and
        // grows with its 1.3 scale.
        count->setPosition(b.width / 2, b.height / 2);
        GameManager::fitFontInBox(count.get(), {b.width * 0.8f, b.height * 0.8f});
        badge->addChild(count, 1, kTagGiftCount);
    }
}

// ------------------------------------------------------------------ inbox

void WorldMap::showOwlIcon() {
    // The inbox button exists only for a logged-in player with a known id and at least one waiting
    // request. Calling this again with the button present just updates the number.
    const WorldMapServices& s = services();
    if (!FacebookCaller::isLoggedIn()) return;
    if (!s.playerIdKnown || !s.playerIdKnown()) return;
    const int waiting = s.waitingRequests ? s.waitingRequests() : 0;
    if (waiting < 1) return;
    if (inboxButton_) {
        updateOwlLabel();
        return;
    }
    const float W = static_cast<float>(screenW), H = static_cast<float>(screenH);
    const float heartH = std::max(1.0f, heightOf(heart_));
    std::weak_ptr<Node> weak = ptr();
    auto mail = topBarButton("MapHudMail.png", kPressedLight, [weak] {
        if (auto self = weak.lock()) static_cast<WorldMap*>(self.get())->showMailPopUp();
    });
    mail->setPosition(W * 0.81f, H - heartH * 0.6f);
    topBar_->addItem(mail, 1, kTagInboxButton);
    inboxButton_ = mail.get();
    auto scroll = Sprite::createWithSpriteFrameName("MapHudScroll.png");
    scroll->setScale(0.7f);
    scroll->setAnchorPoint({0, 0.5f});
    scroll->setPosition(mail->getPosition());
    addChild(scroll, 5, kTagInboxScroll);
    auto count = Label::createWithTTF("", kFont, 45 * sizeM);
    count->setTextColor(kScrollInk);
    const Size ss = scroll->getContentSize();
    count->setPosition(ss.width * 0.6f, ss.height * 0.5f);
    scroll->addChild(count, 1, kTagInboxCount);
    // Must be set before updateOwlLabel, which writes the number into the still empty label.
    inboxCount_ = count.get();
    updateOwlLabel();
}

// Updates or removes an existing button but never creates one; when requests arrive with no button
// on the map, showOwlIcon has to be called.
void WorldMap::updateOwlLabel() {
    if (!inboxButton_) return;
    const int waiting = services().waitingRequests ? services().waitingRequests() : 0;
    if (waiting < 1) {
        removeOwlIcon();
        return;
    }
    if (inboxCount_) {
        // Sixteen characters hold any 32-bit int, whose longest text is eleven characters plus the
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", waiting);
        inboxCount_->setString(text);
    }
}

void WorldMap::removeOwlIcon() {
    if (inboxButton_) topBar_->removeChild(inboxButton_);
    removeChildByTag(kTagInboxScroll);
    // Both pointers are non-owning, and the count label went with its scroll, so they are cleared
    // to keep later calls off removed nodes. This also makes a second removal harmless.
    inboxButton_ = nullptr;
    inboxCount_ = nullptr;
}

// ------------------------------------------------------------------ photos

float WorldMap::photoScale() {
    // Devices 1 and 2 get a scale of about 0.67, device 3 gets 0.8, and the rest 1.6.
    switch (device) {
    case 1:
    case 2: return 1.6f * 0.417f;
    case 3: return 1.6f * 0.5f;
    default: return 1.6f;
    }
}

// The player stands to the right of a level button and friends to the left, so both fit on one
// level. For a button 100 wide at x 400, that is 470 and 330. A missing button gives the origin,
// so the callers check for it first.
Vec2 WorldMap::photoPlace(int level, bool player) const {
    MenuItemSprite* b = getLevelButton(level);
    if (!b) return {};
    const float w = widthOf(b);
    return {b->getPositionX() + (player ? 0.7f : -0.7f) * w, b->getPositionY()};
}

void WorldMap::placePhoto(Node* photo, Node* frame, int level, bool player) {
    const Vec2 at = photoPlace(level, player);
    photo->setPosition(at);
    frame->setPosition(at);
}

void WorldMap::showPlayerPhoto() { showPlayerPhotoInLevel(GameManager::GetInstance()->getLastUnlockedLevel()); }

void WorldMap::showPlayerPhotoInLevel(int level) {
    // Tested before anything is removed, so a level without a button leaves the present photo
    // where it is.
    if (level > kSecretBase || !getLevelButton(level)) return;
    container_->removeChildByTag(kTagPlayerPhoto);
    container_->removeChildByTag(kTagPlayerPhotoFrame);
    // A ready-made sprite comes first, then the photo file, and finally the placeholder picture.
    SpritePtr photo = services().makePlayerPhoto ? services().makePlayerPhoto() : nullptr;
    if (!photo) {
        std::string file = services().playerPhoto ? services().playerPhoto() : "";
        photo = Sprite::create(file.empty() ? "NoPhoto.png" : file);
    }
    photo->setScale(photoScale());
    auto frame = Sprite::createWithSpriteFrameName("WoodPhotoFrame.png");
    frame->setScale(0.8f);
    placePhoto(photo.get(), frame.get(), level, true);
    container_->addChild(photo, kPhotoZ, kTagPlayerPhoto);
    container_->addChild(frame, kPhotoFrameZ, kTagPlayerPhotoFrame);
}

void WorldMap::showFriendsPhoto() {
    if (friendsPhotosShown_ || !FacebookCaller::isLoggedIn() || !services().friends) return;
    // Set once the list can be read, so repeated calls do not add every friend again.
    // hideFacebookPhoto clears it. A call made before login leaves it unset, and a later one can
    // still succeed.
    friendsPhotosShown_ = true;
    for (const MapFriend& f : services().friends())
        if (f.level >= 1 && f.level <= kExtraButton) addFriendPhotoOnWorldMap(f);
}

void WorldMap::addFriendPhotoOnWorldMap(const MapFriend& f) {
    if (f.level > kSecretBase || !getLevelButton(f.level)) return;
    SpritePtr photo = f.makePhoto ? f.makePhoto() : nullptr;
    if (!photo) photo = Sprite::create(f.photo.empty() ? "NoPhoto.png" : f.photo);
    photo->setScale(photoScale());
    auto frame = Sprite::createWithSpriteFrameName("WoodPhotoFrame.png");
    frame->setScale(0.8f);
    placePhoto(photo.get(), frame.get(), f.level, false);
    // A friend whose level changed moves: the older photo goes.
    if (!f.id.empty()) {
        // The map keeps weak pointers, so nodes already removed elsewhere are skipped. Friends
        // without an id are not recorded here and can only be cleared by tag.
        auto it = friendPhotoNodes_.find(f.id);
        if (it != friendPhotoNodes_.end()) {
            if (auto old = it->second.first.lock()) old->removeFromParent();
            if (auto old = it->second.second.lock()) old->removeFromParent();
        }
        friendPhotoNodes_[f.id] = {photo, frame};
    }
    container_->addChild(photo, kFriendPhotoZ, kTagFriendPhoto);
    photoFrameBatch_->addChild(frame, 0, kTagFriendPhotoFrame);
}

// All friend photos share one tag and each removal takes one child, hence the loop; their frames
// are cleared through the batch.
void WorldMap::hideFacebookPhoto() {
    container_->removeChildByTag(kTagPlayerPhoto);
    container_->removeChildByTag(kTagPlayerPhotoFrame);
    while (container_->getChildByTag(kTagFriendPhoto)) container_->removeChildByTag(kTagFriendPhoto);
    photoFrameBatch_->removeAllChildren();
    friendPhotoNodes_.clear();
    friendsPhotosShown_ = false;
}

// ---------------------------------------------------------- social events

void WorldMap::loginButtonPressed() {
    if (FacebookCaller::isLoggedIn() || mapLocked_ || container_->isLocked() || loginInProgress_) return;
    PopUp::playSound(PopUp::kSoundButton);
    // Set before the call, so that an answer arriving during login() can clear it. Set afterwards,
    // it would stay on and block further presses.
    loginInProgress_ = true;
    FacebookCaller::login();
}

void WorldMap::facebookLoggedIn() {
    // Cleared before the screen check, so a login that ends on another screen does not leave the
    // button blocked.
    loginInProgress_ = false;
    if (!GameManager::GetInstance()->inWorldMap()) return;
    if (settings_) {
        settings_->hideSettings();
        settings_->closePopUps();
    }
    setLoginButtonVisible(false);
    // showOwlIcon checks the login again when it runs, so a logout within these 0.3 seconds shows
    // no inbox.
    scheduleOnce([this](float) { showOwlIcon(); }, 0.3, "showOwlIcon");
}

void WorldMap::facebookLoggedOut() {
    // Friends are forgotten on any screen; only the changes to the map's nodes below need the map
    // to be showing.
    if (services().forgetFriends) services().forgetFriends();
    loginInProgress_ = false;
    if (!GameManager::GetInstance()->inWorldMap()) return;
    if (settings_) {
        settings_->hideSettings();
        settings_->closePopUps();
    }
    setLoginButtonVisible(true);
    hideFacebookPhoto();
    removeOwlIcon();
}

void WorldMap::reactiveFacebookButtons() {
    loginInProgress_ = false;
    if (settings_) settings_->clearSocialBusy();
}
