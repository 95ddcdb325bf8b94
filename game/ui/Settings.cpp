// The slide-out strip and the settings popup. The help pages are in
// SettingsHelp.cpp.

#include "game/ui/Settings.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/progress/SaveGame.h"
#include "game/ui/PopUp.h"

#include <algorithm>

using namespace engine;

namespace {

// The strip lies below the arrow, so the arrow stays visible and covers the strip's first stretch
// while the strip slides out from behind it.
constexpr int kStripZ = 0;
constexpr int kArrowZ = 5;
constexpr Color3B kPressed{80, 80, 80};

// Two sprites are made from the same frame because the grey tint belongs to the pressed face
// alone; a shared sprite would look pressed all the time.
std::shared_ptr<MenuItemSprite> symbol(const std::string& picture) {
    auto up = Sprite::createWithSpriteFrameName(picture);
    auto down = Sprite::createWithSpriteFrameName(picture);
    down->setColor(kPressed);
    return MenuItemSprite::create(up, down);
}

// The order of the pictures fixes the meaning of the index: 0 shows `on`, 1 shows `off`. The
// toggle starts at the stored state, since later taps only flip it.
std::shared_ptr<MenuItemToggle> switchOf(const std::string& on, const std::string& off, bool isOn,
                                         MenuCallback action) {
    auto t = MenuItemToggle::create(std::move(action), {symbol(on), symbol(off)});
    t->setSelectedIndex(isOn ? 0 : 1);
    return t;
}

} // namespace

std::shared_ptr<Settings> Settings::create(Place place, LevelHooks hooks) {
    // build() runs after make_shared, not in the constructor, because it takes a weak reference to
    // the panel through ptr().
    auto s = std::make_shared<Settings>(place, std::move(hooks));
    s->build();
    return s;
}

Settings::Settings(Place place, LevelHooks hooks) : place_(place), hooks_(std::move(hooks)) {}

Settings::~Settings() = default;

void Settings::build() {
    const float W = static_cast<float>(screenW);
    // The strip: seven pieces of wood and its rolled end, squeezed when
    // needed so that it stops short of the world selector in the other
    // corner: one piece of wood with a rolled end of its own half over its
    // left edge, and the selector's button centred on that piece.
    strip_ = Node::create();
    addChild(strip_, kStripZ);
    auto end = Sprite::createWithSpriteFrameName("menu_scroll_small.png");
    const Size one = Sprite::create("menu_scroll_back_small.png")->getContentSize();
    const float natural = one.width * kStripPieces + end->getContentSize().width;
    const float worldButton = Sprite::createWithSpriteFrameName("WorldButton.png")->getContentSize().width;
    // Room taken by the world selector, the wider of its two possible extents. With a piece of
    // 100, an end of 40 and a button of 120 it is max(120, 110) = 120. On a screen of 640 the room
    // is then 640 - 120 - 8 = 512, and seven pieces plus the end (740) give a squeeze of about
    // 0.69.
    const float corner = std::max(one.width + end->getContentSize().width / 2, (one.width + worldButton) / 2);
    const float room = W - corner - one.width * 0.08f;
    const float squeeze = natural > room && natural > 0 ? room / natural : 1.0f;
    float x = 0;
    float pieceH = 0;
    for (int i = 0; i < kStripPieces; ++i) {
        auto piece = Sprite::create("menu_scroll_back_small.png");
        // Anchored at the left edge and at half height, so pieces meet edge to edge as x advances,
        // and the strip's own y = 0 is its middle line. onTouchBegan relies on that middle line.
        piece->setAnchorPoint({0, 0.5f});
        piece->setScaleX(squeeze);
        const Size s = piece->getContentSize();
        pieceH = std::max(pieceH, s.height);
        piece->setPosition(x, 0);
        strip_->addChild(piece, 0);
        x += s.width * squeeze;
    }
    end->setAnchorPoint({0, 0.5f});
    end->setPosition(x, 0);
    strip_->addChild(end, 1);
    stripWidth_ = x + end->getContentSize().width;
    stripHeight_ = std::max(pieceH, end->getContentSize().height);

    // The arrow in the corner, over the strip's start.
    std::weak_ptr<Node> weak = ptr();
    auto arrow = symbol("symbol_arrow.png");
    // The callback holds the panel weakly: the arrow belongs to the panel, and a strong reference
    // here would keep both alive for ever. The same arrow opens and closes, as openSettings()
    // decides which.
    arrow->setCallback([weak](MenuItem*) {
        if (auto self = weak.lock()) static_cast<Settings*>(self.get())->openSettings();
    });
    const Size a = arrow->getContentSize();
    // The strip's middle sits at 0.62 of the taller height, which leaves a gap below the wood: at
    // a height of 100 the middle is at 62 and the lower edge at 12.
    const float y = std::max(a.height, pieceH) * 0.62f;
    arrow->setPosition(a.width * 0.62f, y);
    arrowMenu_ = Menu::create({arrow});
    arrowMenu_->setPosition(0, 0);
    addChild(arrowMenu_, kArrowZ);
    arrow_ = arrow.get();

    openPosition_ = {0, y};
    // Closed means the strip's whole width plus 4 points to the left of the screen. Both positions
    // also serve as state: openSettings(), hideSettings() and isFullyOpen() compare the strip
    // against them to tell rest from motion.
    closedPosition_ = {-stripWidth_ - 4, y};
    strip_->setPosition(closedPosition_);

    // The whole panel slides in from the left.
    setPosition(-W / 2, 0);
    runAction(EaseBackOut::create(MoveTo::create(0.5, {0, 0})));
}

void Settings::onEnter() { Layer::onEnter(); }

void Settings::onExit() {
    // The touch listener calls back through a plain `this`, so it must be gone before the panel
    // leaves the scene.
    listen(false);
    Layer::onExit();
}

bool Settings::isFullyOpen() const {
    // Half a point of tolerance absorbs rounding at the end of the slide. isOpen_ is already true
    // when the slide starts, so the distance is what keeps the strip's buttons from acting on the
    // way.
    return isOpen_ && !isMoving_ && strip_ && strip_->getPosition().distance(openPosition_) < 0.5f;
}

// ---------------------------------------------------------------- touches

void Settings::listen(bool on) {
    // Safe to repeat: switching off without a listener does nothing, and switching on twice keeps
    // the first one, so at most one is registered.
    auto& touch = Director::getInstance().getTouchDispatcher();
    if (!on) {
        if (catchAll_) touch.removeListener(catchAll_);
        catchAll_.reset();
        return;
    }
    if (catchAll_) return;
    TouchListener l;
    l.priority = kTouchPriority;
    l.swallow = true;
    l.onBegan = [this](const Touch& t) { return onTouchBegan(t); };
    catchAll_ = touch.addListener(this, std::move(l));
}

bool Settings::onTouchBegan(const Touch& t) {
    // Anything outside the strip puts it away; nothing gets through.
    const Vec2 local = strip_->convertToNodeSpace(t.location);
    // Measured in the strip's own space, so the test holds wherever the strip is during its slide.
    // x runs from its left edge, y from its middle.
    const bool inside = local.x >= 0 && local.x <= stripWidth_ && std::abs(local.y) <= stripHeight_ / 2;
    if (!inside) openSettings();
    return true;
}

void Settings::runLater(double seconds, std::function<void()> fn) {
    // The delay is an action of this panel, so the function runs only if the panel is still
    // running its actions when the time is up.
    runAction(Sequence::of(DelayTime::create(seconds), CallFunc::create(std::move(fn))));
}

// ------------------------------------------------------------------- strip

void Settings::openSettings() {
    if (isBlocked_ || isMoving_) return;
    // Opens only from rest at the closed position. Every other case goes to hideSettings(), which
    // acts only from rest at the open position, so a tap during a slide changes nothing.
    if (strip_->getPosition().distance(closedPosition_) < 0.5f && !isOpen_) {
        // isMoving_ covers just this set-up and is cleared before the slide begins; during the
        // slide itself the position checks do the guarding.
        isMoving_ = true;
        listen(true);
        // The buttons are children of the strip, so they must exist before it moves in order to
        // slide in with it.
        createButtons();
        PopUp::playSound(PopUp::kSoundIn);
        isOpen_ = true;
        isMoving_ = false;
        strip_->runAction(EaseBackOut::create(MoveTo::create(kSlideSeconds, openPosition_)));
        // Half a turn on opening and another on closing in the same direction: 360 degrees bring
        // the arrow back to its first look.
        arrow_->runAction(RotateBy::create(kSlideSeconds, 180));
        return;
    }
    hideSettings();
}

void Settings::hideSettings() {
    if (!isOpen_ || isMoving_ || strip_->getPosition().distance(openPosition_) >= 0.5f) return;
    isMoving_ = true;
    // Touches are released when the strip starts to leave, not when it has gone, so the screen
    // behind reacts again at once.
    listen(false);
    PopUp::playSound(PopUp::kSoundOut);
    isOpen_ = false;
    isMoving_ = false;
    strip_->runAction(EaseBackIn::create(MoveTo::create(kSlideSeconds, closedPosition_)));
    arrow_->runAction(RotateBy::create(kSlideSeconds, 180));
    // The old menu stays on the strip until the slide is over. The callback keeps its own weak
    // reference because stripMenu_ is reset right away; a menu made by a later opening can't be
    // removed by this delayed call.
    std::weak_ptr<Node> menu = stripMenu_;
    runLater(kSlideSeconds, [menu] {
        if (auto m = menu.lock()) m->removeFromParent();
    });
    stripMenu_.reset();
}

void Settings::removeSettings() {
    // This only moves the panel a full screen width to the left, at its present height; it stays a
    // child of its parent.
    runAction(EaseBackIn::create(MoveTo::create(0.3, {-static_cast<float>(screenW), getPositionY()})));
}

void Settings::createButtons() {
    // A menu left from an earlier opening goes first, or two sets of buttons would lie on top of
    // each other.
    if (stripMenu_) stripMenu_->removeFromParent();
    stripMenu_ = Menu::create();
    stripMenu_->setPosition(0, 0);
    strip_->addChild(stripMenu_, 2);
    std::weak_ptr<Node> weak = ptr();
    // Turns a member function into a menu callback that does nothing once the panel is gone.
    auto call = [weak](void (Settings::*fn)()) {
        return [weak, fn](MenuItem*) {
            if (auto self = weak.lock()) (static_cast<Settings*>(self.get())->*fn)();
        };
    };
    const SaveGame* save = SaveGame::GetInstance();
    auto sound = switchOf("symbol_sound.png", "symbol_sound_off.png", save->getSoundState(), call(&Settings::setSound));
    auto music = switchOf("symbol_music.png", "symbol_music_off.png", save->getMusicState(), call(&Settings::setMusic));
    auto help = symbol("symbol_help.png");
    help->setCallback(call(&Settings::openTutorialFromRight));
    std::shared_ptr<MenuItemSprite> last;
    if (place_ == OnWorldMap) {
        last = symbol("SettingsSymbol.png");
        last->setCallback(call(&Settings::openConfigurations));
    } else {
        last = symbol("symbol_home.png");
        last->setCallback(call(&Settings::backMainScene));
    }

    // Evenly along the wood between the arrow and the rolled end, the last
    // button behind a divider.
    const float start = arrow_->getPositionX() + arrow_->getContentSize().width * 0.7f;
    // Example: an arrow 100 wide at x = 62 gives start = 132. With a strip of 832 and seven
    // pieces, endW = 0.6 * 700 / 7 = 60, span = 640 and step = 160. The buttons are centred at
    // 212, 372, 532 and 692, and the divider stands at 612, midway between the last two.
    const float endW = 0.6f * (stripWidth_ - start) / kStripPieces;
    const float span = stripWidth_ - endW - start;
    const float step = span / 4;
    MenuItem* items[4] = {sound.get(), music.get(), help.get(), last.get()};
    const int tags[4] = {kTagSound, kTagMusic, kTagHelp, place_ == OnWorldMap ? kTagSettingsButton : kTagHome};
    for (int i = 0; i < 4; ++i) items[i]->setPosition(start + step * (static_cast<float>(i) + 0.5f), 0);
    stripMenu_->addItem(sound, 0, tags[0]);
    stripMenu_->addItem(music, 0, tags[1]);
    stripMenu_->addItem(help, 0, tags[2]);
    stripMenu_->addItem(last, 0, tags[3]);
    // The divider is a child of the strip, not of the menu, so it outlives the menu and has to be
    // replaced by tag on each opening.
    strip_->removeChildByTag(kTagDivider);
    auto line = Sprite::createWithSpriteFrameName("symbol_line.png");
    line->setPosition(start + step * 3, 0);
    strip_->addChild(line, 1, kTagDivider);
}

void Settings::changeStateClickedButton(MenuItem* item) {
    // A switch pressed while it must not act goes back to how it was.
    if (auto* t = dynamic_cast<MenuItemToggle*>(item)) t->setSelectedIndex(t->getSelectedIndex() == 0 ? 1 : 0);
}

void Settings::setSound() {
    // stripMenu_ is null as soon as hiding has begun, hence the check before the lookup.
    MenuItem* item = stripMenu_ ? dynamic_cast<MenuItem*>(stripMenu_->getChildByTag(kTagSound)) : nullptr;
    if (!isFullyOpen()) {
        changeStateClickedButton(item);
        return;
    }
    // The picture has changed with the tap, so only the sound manager is left to be told.
    SoundManager::GetInstance()->soundClickOnOff();
}

void Settings::setMusic() {
    MenuItem* item = stripMenu_ ? dynamic_cast<MenuItem*>(stripMenu_->getChildByTag(kTagMusic)) : nullptr;
    if (!isFullyOpen()) {
        changeStateClickedButton(item);
        return;
    }
    SoundManager::GetInstance()->musicBackgroundOnOff();
}

void Settings::backMainScene() {
    if (!isFullyOpen() || place_ != InLevel) return;
    // The hook may be unset, and calling an empty std::function throws.
    if (hooks_.quitLevel) hooks_.quitLevel();
}

// ---------------------------------------------------------- settings popup

std::shared_ptr<Node> Settings::addToRunningScene(std::shared_ptr<Node> node, int tag) {
    // Without a running scene the node is returned unattached. The tag is what closePopUps() later
    // finds it by.
    if (Scene* scene = Director::getInstance().getRunningScene()) scene->addChild(node, 20, tag);
    return node;
}

PopUp* Settings::getConfigPopUp() const {
    auto p = configPopUp_.lock();
    // A popup that has left its scene can still be held by someone, so being alive isn't enough:
    // it counts as open only while it has a parent.
    return p && p->getParent() ? p.get() : nullptr;
}

void Settings::openConfigurations() {
    if (!isFullyOpen() || place_ != OnWorldMap || getConfigPopUp()) return;
    // Each opening clears the flag, so a log in or log out that never came to an end doesn't block
    // the button for good.
    socialBusy_ = false;
    PopUp::playSound(PopUp::kSoundButton);
    auto p = PopUp::create(0.5f, PopUp::StyleBig, PopUp::OpenFromTop);
    // Leaving here keeps configPopUp_ as it was, so a later press can try again.
    if (!p->isBuilt()) return;
    p->addCloseButton(PopUp::CloseUp);
    p->addImage("PopUpStrips.png", {0.25f, 0.9f}, PopUp::ImageStyle().flip());
    p->addImage("PopUpStrips.png", {0.75f, 0.9f});
    Sprite* plate = p->addImage("TargetPlaceHolder.png", {0.5f, 0.9f}, PopUp::ImageStyle().scale(0.6f, 1));
    Label* title = p->addLabel("Settings", {0.5f, 0.905f}, 53, Color3B::white());
    // The content size ignores scale, so the plate's 0.6 is applied again here; 0.88 and 0.8 leave
    // a margin. A plate of 500 x 100 gives the title a box of 264 x 80.
    GameManager::fitFontInBox(title, {plate->getContentSize().width * 0.6f * 0.88f,
                                      plate->getContentSize().height * 0.8f});
    std::weak_ptr<Node> weak = ptr();
    // The popup hangs on the scene, not on this panel, and may outlive it, so its buttons reach
    // the panel through a weak reference.
    auto call = [weak](void (Settings::*fn)()) {
        return [weak, fn](Node*) {
            if (auto self = weak.lock()) (static_cast<Settings*>(self.get())->*fn)();
        };
    };
    // The captions name the state in force, not what a press would do; setReduceMotion() and
    // setNotifications() rewrite them by tag after each change.
    const bool still = SaveGame::GetInstance()->getReduceMotion();
    p->addButton("ButtonPlay.png", "ButtonPlay.png", {0.5f, 0.74f}, call(&Settings::setReduceMotion),
                 PopUp::ButtonStyle().caption(still ? "Reduce Motion On" : "Reduce Motion Off", 50).tag(kTagReduceMotion));
    const bool notifications = SaveGame::GetInstance()->getNotificationState();
    p->addButton("ButtonPlay.png", "ButtonPlay.png", {0.5f, 0.55f}, call(&Settings::setNotifications),
                 PopUp::ButtonStyle()
                     .caption(notifications ? "Notifications On" : "Notifications Off", 50)
                     .tag(kTagNotifications));
    p->addButton("ButtonPlay.png", "ButtonPlay.png", {0.5f, 0.35f}, call(&Settings::feedback),
                 PopUp::ButtonStyle().caption("Feedback", 55).tag(kTagFeedback));
    const bool loggedIn = FacebookCaller::isLoggedIn();
    p->addButton("ButtonBlue.png", "ButtonBlue.png", {0.5f, 0.15f},
                 [weak](Node*) {
                     // The login state is asked for at the press, not taken from when the popup
                     // was built, so the action suits the state even if it changed in between.
                     auto self = weak.lock();
                     if (!self) return;
                     auto* s = static_cast<Settings*>(self.get());
                     if (FacebookCaller::isLoggedIn()) s->facebookLogOut();
                     else s->facebookLogIn();
                 },
                 PopUp::ButtonStyle().caption(loggedIn ? "Log Out" : "Log In", 50).tag(kTagLogin));
    p->addImage("FacebookIcon.png", {0.35f, 0.15f});
    addToRunningScene(p, kTagConfigPopUp);
    configPopUp_ = p;
}

void Settings::setNotifications() {
    // May be null when the popup has gone; the setting is still changed and saved, and only the
    // caption is skipped.
    PopUp* p = getConfigPopUp();
    PopUp::playSound(PopUp::kSoundButton);
    SaveGame* save = SaveGame::GetInstance();
    const bool on = !save->getNotificationState();
    save->setNotificationState(on);
    if (p) p->setButtonCaption(kTagNotifications, on ? "Notifications On" : "Notifications Off");
    save->flush();
}

void Settings::setReduceMotion() {
    PopUp* p = getConfigPopUp();
    PopUp::playSound(PopUp::kSoundButton);
    SaveGame* save = SaveGame::GetInstance();
    const bool on = !save->getReduceMotion();
    save->setReduceMotion(on);
    if (p) p->setButtonCaption(kTagReduceMotion, on ? "Reduce Motion On" : "Reduce Motion Off");
    save->flush();
}

void Settings::feedback() {
    PopUp::playSound(PopUp::kSoundButton);
    GeneralCaller::sendFeedbackEmail();
}

void Settings::facebookLogIn() {
    // Logging in and out share socialBusy_, so a second press of either kind is ignored while one
    // is under way. It is set before the call and not cleared here when the call returns.
    if (socialBusy_ || FacebookCaller::isLoggedIn()) return;
    socialBusy_ = true;
    PopUp::playSound(PopUp::kSoundButton);
    FacebookCaller::login();
}

void Settings::facebookLogOut() {
    if (socialBusy_ || !FacebookCaller::isLoggedIn()) return;
    socialBusy_ = true;
    PopUp::playSound(PopUp::kSoundButton);
    FacebookCaller::logout();
}

void Settings::closePopUps() {
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene) return;
    // Going by tag reaches the help popup as well as the settings one. The cast passes over a tag
    // that isn't there or belongs to another kind of node.
    for (int tag : {kTagConfigPopUp, kTagHelpPopUp})
        if (auto* p = dynamic_cast<PopUp*>(scene->getChildByTag(tag))) p->closePopUp(PopUp::CloseUp);
}
