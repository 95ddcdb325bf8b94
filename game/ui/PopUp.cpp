/*
 * Puts together a popup over the current screen: a background picture, a menu for its buttons,
 * captions and pictures laid out relative to the background, and the slides that bring it in and
 * take it away. build() must come before the add* calls, because they rely on the menu and the
 * background measurements it sets up. A button's tag does double duty, finding its caption and,
 * for closing buttons, choosing how the popup leaves. The closing_ and done_ flags, once set, keep
 * a second press or a repeated close from acting again.
 */
#include "game/ui/PopUp.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/ui/GameScrollView.h"

#include <algorithm>
#include <cmath>

namespace {

// In the relative units the add* methods take, not in points; addButton turns it into a position
// through getRelativePosition.
constexpr engine::Vec2 kClosePosition{0.94f, 0.9725f};
constexpr float kShortStop = 0.08f; // OpenFromLeftShort stops this much of the width short

const char* backgroundOf(int style) {
    switch (style) {
    case PopUp::StyleSmall: return "menu_popup_small.png";
    case PopUp::StyleBig: return "menu_popup_big.png";
    case PopUp::StylePremium: return "PopUpPremium.png";
    case PopUp::StyleTutorial: return "ScrollTutorialFull.png";
    case PopUp::StyleScroll: return "PopUpScroll.png";
    }
    // A style number without a case gets the big frame, the same choice the constructor makes for
    // a number outside the range.
    return "menu_popup_big.png";
}

engine::Color4B opaque(engine::Color3B c) { return {c.r, c.g, c.b, 255}; }

// A caption stays inside its button's face.
void fitCaption(engine::Label* label, const engine::Node* face, float scaleX, float scaleY) {
    // The content size leaves out the button's scale, so the scale comes in separately. Its sign
    // is dropped because a mirrored button (negative scale) would otherwise give a box of negative
    // width: a 200 by 80 face at scale -1 by 1 gives a box of 168 by 64.
    engine::Size f = face->getContentSize();
    // A face without a size gives no box to fit into, so the caption keeps the size it was made
    // with.
    if (f.width <= 0 || f.height <= 0) return;
    GameManager::fitFontInBox(label, {f.width * std::fabs(scaleX) * 0.84f, f.height * std::fabs(scaleY) * 0.8f});
}

} // namespace

namespace {

// The "Please Wait" notice that GameManager shows over the current scene
// while the social network's requests are processed; null while loading.
std::shared_ptr<engine::Node> pleaseWaitNotice() {
    auto notice = PopUp::create(0.5f, PopUp::StyleSmall, PopUp::OpenNone);
    if (!notice->isBuilt()) return nullptr;
    notice->addImage("PopUpStrips.png", {0.19f, 0.88f}, PopUp::ImageStyle().scale(0.5f, 1));
    notice->addImage("PopUpStrips.png", {0.8f, 0.88f}, PopUp::ImageStyle().scale(0.6f, 1));
    engine::Sprite* plate = notice->addImage("TargetNumberBack.png", {0.491f, 0.88f}, PopUp::ImageStyle().scale(1.8f));
    engine::Label* title = notice->addLabel("Please Wait", {0.49f, 0.89f}, 54, engine::Color3B::white());
    // This size is the picture's own, before the 1.8 scale given above, hence the 1.8 in the box
    // below. A plate 100 points wide leaves the title 162 points, nine tenths of what is seen.
    const engine::Size p = plate->getContentSize();
    GameManager::fitFontInBox(title, {p.width * 1.8f * 0.9f, p.height * 1.8f * 0.9f});
    notice->addLabel("Processing\nFacebook requests\u2026", {0.5f, 0.5f}, 35, engine::Color3B{92, 51, 23});
    return notice;
}

// Installed before main, whenever the popups are part of the program.
const bool pleaseWaitInstalled = [] {
    // Only the function is handed over at this point; no popup is made until the builder is
    // called.
    GameManager::setPleaseWaitBuilder(pleaseWaitNotice);
    return true;
}();

} // namespace

std::shared_ptr<PopUp> PopUp::create(float heightFraction, int style, int openAnimation) {
    return make<PopUp>(heightFraction, style, openAnimation);
}

// Just records the choices and sizes the layer; pictures, listeners and the opening slide wait for
// build(). A style outside the known range becomes StyleBig here, so later code can rely on style_
// being within it.
PopUp::PopUp(float heightFraction, int style, int openAnimation)
    : engine::LayerColor(engine::Color4B{0, 0, 0, 0}), heightFraction_(heightFraction),
      style_(style >= StyleSmall && style <= StyleScroll ? style : StyleBig), openAnimation_(openAnimation) {
    // The dim is this layer's own opacity; the contents keep theirs.
    setCascadeOpacityEnabled(false);
    // As large as the screen, so that the dim covers all of it and a shift by one screen width or
    // height takes the layer fully out of view.
    setContentSize({static_cast<float>(screenW), static_cast<float>(screenH)});
}

PopUp::~PopUp() = default;

// The menu is made before the loading check because both the inert shell and the real popup need
// one for addButton to fill.
void PopUp::build() {
    menu_ = engine::Menu::create();
    menu_->setPosition(0, 0);
    if (GameManager::GetInstance()->inLoading()) {
        // Nothing is shown during loading: an invisible, inert shell that
        // still accepts the add* calls of its subclass.
        background_ = engine::Sprite::create();
        addChild(background_, kBackgroundZ);
        addChild(menu_, kMenuZ, kMenuTag);
        setVisible(false);
        // Leaves before built_ is set and before any listener is added, so the shell takes no
        // touches or keys, plays no sound and can be told apart by isBuilt().
        return;
    }
    built_ = true;

    // The tutorial style starts without a dim and registers no touch, back or key handler, so the
    // screen beneath it goes on receiving input.
    if (style_ == StyleTutorial) {
        setOpacity(0);
    } else {
        setColor(engine::Color3B::black());
        // With OpenNone no action will bring the dim up later, so it is set at once. The other
        // openings start clear.
        setOpacity(openAnimation_ == OpenNone ? kFixedDim : 0);
        engine::TouchListener l;
        // onTouchBegan here accepts each touch, and a swallowed touch goes no further, which is
        // what keeps the screen under the popup from reacting.
        l.swallow = true;
        l.priority = kTouchPriority;
        l.onBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
        l.onMoved = [this](const engine::Touch& t) { onTouchMoved(t); };
        l.onEnded = [this](const engine::Touch& t) { onTouchEnded(t); };
        l.onCancelled = [this](const engine::Touch& t) { onTouchCancelled(t); };
        // The handle is kept so that removingPopUp() can take this listener away as the popup
        // leaves.
        touch_ = engine::Director::getInstance().getTouchDispatcher().addListener(this, std::move(l));
        guardEarlyTaps();
        // Ahead of the screen's own handler; among popups the topmost first.
        engine::Director::getInstance().getTouchDispatcher().addBackKeyHandler(
            this, [this] { return onBackKey(); }, kTouchPriority);
        engine::Director::getInstance().getTouchDispatcher().addKeyHandler(
            this, [this](const engine::GameKey& k) { return onKey(k); }, kTouchPriority);
    }

    background_ = makePicture(backgroundOf(style_));
    background_->setAnchorPoint({0.5f, 0.5f});
    background_->setPosition(screenW * 0.5f, screenH * heightFraction_);
    addChild(background_, kBackgroundZ);
    addChild(menu_, kMenuZ, kMenuTag);
    // The picture's scale is multiplied in, since the content size does not include it, and the
    // corner is found from the centre anchor. A 600 by 800 background centred at (320, 480) has
    // its origin at (20, 80). This has to come before runOpenAnimation(), which reads bgSize_ for
    // the short slide.
    engine::Size s = background_->getContentSize();
    bgSize_ = {s.width * background_->getScaleX(), s.height * background_->getScaleY()};
    bgOrigin_ = {background_->getPositionX() - bgSize_.width / 2, background_->getPositionY() - bgSize_.height / 2};

    runOpenAnimation();
    playSound(kSoundIn);
}

// Moves the layer itself, so everything on it travels along and the children's positions stay as
// they were laid out.
void PopUp::runOpenAnimation() {
    using namespace engine;
    Vec2 home{0, 0};
    Vec2 start;
    switch (openAnimation_) {
    case OpenFromTop: start = {0, static_cast<float>(screenH)}; break;
    case OpenFromLeft: start = {-static_cast<float>(screenW), 0}; break;
    case OpenFromLeftShort:
        start = {-static_cast<float>(screenW), 0};
        // The resting place is left of the usual one: a background 500 points wide stops at x =
        // -40. Closing slides therefore start from the current position instead of assuming zero.
        home = {-kShortStop * bgSize_.width, 0};
        break;
    case OpenFromRight: start = {static_cast<float>(screenW), 0}; break;
    default: return; // OpenNone and unknown values: in place at once
    }
    // MoveTo starts from wherever the layer stands, so it must be put off screen before the slide
    // runs.
    setPosition(start);
    auto slide = EaseBackOut::create(MoveTo::create(kOpenSeconds, home));
    // Only the opening from the top darkens the screen, and only once the slide has ended; the
    // sideways ones leave the opacity as build() set it.
    if (openAnimation_ == OpenFromTop)
        runAction(Sequence::of(slide, FadeTo::create(kOpenSeconds, kOpenedDim)));
    else
        runAction(slide);
}

// The background, the images and the button faces all get their sprites here, so a name given to
// them must be a sprite frame's name.
std::shared_ptr<engine::Sprite> PopUp::makePicture(const std::string& name) const {
    return engine::Sprite::createWithSpriteFrameName(name);
}

// ------------------------------------------------------------------ pictures

engine::Sprite* PopUp::addImage(const std::string& name, engine::Vec2 pos) {
    return addImage(name, pos, ImageStyle());
}

engine::Sprite* PopUp::addImage(const std::string& name, engine::Vec2 pos, int z, int tag) {
    return addImage(name, pos, ImageStyle().z(z).tag(tag));
}

// The shorter overloads end up here. The popup owns the sprite; the pointer returned is for
// further adjustment and is good only while the sprite lives.
engine::Sprite* PopUp::addImage(const std::string& name, engine::Vec2 pos, const ImageStyle& style) {
    auto sprite = makePicture(name);
    sprite->setPosition(getRelativePosition(pos));
    sprite->setScaleX(style.scaleX_);
    sprite->setScaleY(style.scaleY_);
    sprite->setFlippedX(style.flipX_);
    sprite->setRotation(style.rotation_);
    if (style.tint_) sprite->setColor(*style.tint_);
    addChild(sprite, style.z_, style.tag_);
    return sprite.get();
}

// -------------------------------------------------------------------- labels

engine::Label* PopUp::addLabel(const std::string& text, engine::Vec2 pos, float size) {
    return addLabel(text, pos, size, LabelStyle());
}

engine::Label* PopUp::addLabel(const std::string& text, engine::Vec2 pos, float size, engine::Color3B color,
                               int tag) {
    return addLabel(text, pos, size, LabelStyle().color(color).tag(tag));
}

engine::Label* PopUp::addLabel(const std::string& text, engine::Vec2 pos, float size, const LabelStyle& style) {
    // Sizes are given in unscaled units and multiplied by sizeM here, so callers must not scale
    // them beforehand.
    const float fontSize = size * sizeM;
    engine::Size box;
    if (style.wrap_) {
        // A box from the style is used as it is, without sizeM; only the fallback of 512 by 192 is
        // scaled. Without wrapping the box stays empty.
        box = style.box_.width > 0 ? style.box_ : engine::Size{512 * sizeM, 192 * sizeM};
    }
    auto label = engine::Label::createWithTTF(text, style.font_.empty() ? font_ : style.font_, fontSize, box,
                                              engine::TextHAlign::Center, engine::TextVAlign::Center);
    // Colour, font and rotation fall back to the popup's own defaults, read at the moment the
    // label is made.
    label->setTextColor(opaque(style.color_.value_or(labelColor_)));
    if (style.shadow_) {
        // The shadow grows with the text: at size 50 it falls 1.2 units, times sizeM, to the right
        // and down.
        const float d = size * 1.2f / 50.0f * sizeM;
        label->enableShadow({0, 0, 0, 128}, {d, -d});
    }
    if (style.outline_) {
        // The outline is a fiftieth of the font size in whole points: 100 gives 2, while small
        // text that would round to 0 still gets 1.
        label->enableOutline(opaque(*style.outline_), std::max(1, static_cast<int>(std::lround(fontSize * 0.02f))));
    }
    label->setAnchorPoint(style.anchor_);
    label->setRotation(style.rotation_.value_or(labelRotation_));
    label->setPosition(getRelativePosition(pos));
    addChild(label, style.z_, style.tag_);
    return label.get();
}

// ------------------------------------------------------------------- buttons

engine::MenuItem* PopUp::addButton(const std::string& normal, const std::string& pressed, engine::Vec2 pos,
                                   ButtonAction action, const ButtonStyle& style) {
    auto up = makePicture(normal);
    auto down = makePicture(pressed);
    down->setColor(kPressedTint);
    if (style.tint_) up->setColor(*style.tint_);
    // The wrapper checks for an empty action, so a button can be made without one and still be
    // pressed.
    auto item = engine::MenuItemSprite::create(up, down, [action](engine::MenuItem* sender) {
        if (action) action(sender);
    });
    item->setPosition(getRelativePosition(pos));
    item->setScaleX(style.scaleX_);
    item->setScaleY(style.scaleY_);
    menu_->addItem(item, 0, style.tag_);
    // The first button with this picture becomes the one the back key presses; later ones do not
    // replace it.
    if (!backButton_ && normal == "CloseButton.png") backButton_ = item.get();
    if (!style.caption_.empty()) {
        LabelStyle caption = LabelStyle().color(style.captionColor_).font(style.captionFont_);
        // The caption goes under the button's tag plus one, where setButtonCaption() looks for it.
        // A button tagged 10 thus takes 11 as well, and no other child of the popup should use
        // that number.
        if (style.tag_ != engine::kNoTag) caption.tag(style.tag_ + 1);
        // The label is a child of the popup, not of the button, so it does not inherit the
        // button's scale; fitCaption has to be told it.
        engine::Label* label = addLabel(style.caption_, pos, style.captionSize_, caption);
        fitCaption(label, up.get(), style.scaleX_, style.scaleY_);
    }
    return item.get();
}

void PopUp::setButtonCaption(int tag, const std::string& text) {
    auto* label = dynamic_cast<engine::Label*>(getChildByTag(tag + 1));
    auto* item = menu_ ? dynamic_cast<engine::MenuItemSprite*>(menu_->getChildByTag(tag)) : nullptr;
    if (!label) return;
    // Fitting the former text may have shrunk the label, so the scale is reset first; otherwise a
    // short text following a long one would stay small.
    label->setScale(1);
    label->setString(text);
    if (item && item->getNormalImage()) fitCaption(label, item->getNormalImage(), item->getScaleX(), item->getScaleY());
}

engine::MenuItem* PopUp::addToggleButton(const std::string& first, const std::string& second, engine::Vec2 pos,
                                         ButtonAction action, const ToggleStyle& style) {
    // The toggles' menu is made on first use, so toggles_ is null in a popup without toggles and
    // the methods that read it must allow for that.
    if (!toggles_) {
        toggles_ = engine::Menu::create();
        toggles_->setPosition(0, 0);
        addChild(toggles_, kToggleZ, kToggleMenuTag);
    }
    // Four separate sprites from two names, because a node can stand under only one parent.
    auto stateOne = makePicture(first);
    auto stateOneDown = makePicture(first);
    stateOneDown->setColor(kPressedTint);
    auto stateTwo = makePicture(second);
    auto stateTwoDown = makePicture(second);
    // Unless told otherwise the second state is darkened, so a toggle given the same picture twice
    // still shows which state it is in.
    stateTwo->setColor(style.secondTint_.value_or(kPressedTint));
    stateTwoDown->setColor(kPressedTint);
    std::vector<engine::MenuItemPtr> items{engine::MenuItemSprite::create(stateOne, stateOneDown),
                                           engine::MenuItemSprite::create(stateTwo, stateTwoDown)};
    auto toggle = engine::MenuItemToggle::create(
        [action](engine::MenuItem* sender) {
            if (action) action(sender);
        },
        std::move(items));
    // Values other than 1 select the first state, so the index stays within the two items.
    toggle->setSelectedIndex(style.state_ == 1 ? 1 : 0);
    toggle->setPosition(getRelativePosition(pos));
    toggle->setScale(style.scale_);
    toggles_->addItem(toggle, 0, style.tag_);
    if (!style.caption_.empty()) {
        LabelStyle caption = LabelStyle().color(style.captionColor_);
        if (style.tag_ != engine::kNoTag) caption.tag(style.tag_ + 1);
        engine::Label* label = addLabel(style.caption_, pos, style.captionSize_, caption);
        fitCaption(label, stateOne.get(), style.scale_, style.scale_);
    }
    return toggle.get();
}

// Gives 0 for the first state and 1 for the second; -1 means that no toggle has this tag, so test
// for it before using the result as a flag.
int PopUp::getToggleState(int tag) const {
    if (!toggles_) return -1;
    auto* t = toggles_->getChildByTagAs<engine::MenuItemToggle>(tag);
    return t ? t->getSelectedIndex() : -1;
}

bool PopUp::onBackKey() {
    if (style_ == StyleTutorial) return false;
    // True means the key is used up: even with no button to press, or one that is disabled, it
    // must not reach the screen behind the popup.
    if (closing_ || done_ || !backButton_ || !backButton_->isEnabled()) return true;
    // Pressed as a tap would press it: its sound and its one-press rule are its own.
    backButton_->activate();
    return true;
}

// The tag also picks the way out, since closePopUpByButton() reads it from the pressed button:
// tagged CloseLeft, it sends the popup off to the left.
engine::MenuItem* PopUp::addCloseButton(int tag) {
    return addButton("CloseButton.png", "CloseButton.png", kClosePosition,
                     [this](engine::Node* sender) { closePopUpByButton(sender); }, ButtonStyle().tag(tag));
}

engine::MenuItem* PopUp::addGreenCloseButton(int tag, float y, const std::string& caption) {
    engine::MenuItem* item = addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, y},
                                       [this](engine::Node* sender) { closePopUpByButton(sender); },
                                       ButtonStyle().tag(tag).caption(caption, 60));
    // addButton() recognises only the close picture, so this button claims the back key itself,
    // unless an earlier one already has it.
    if (!backButton_) backButton_ = item;
    return item;
}

// ---------------------------------------------------------------- any node

void PopUp::addNode(engine::NodePtr node, engine::Vec2 pos, int z) {
    if (!node) return;
    node->setPosition(getRelativePosition(pos));
    addChild(std::move(node), z);
}

void PopUp::addNode(engine::NodePtr node) {
    // Unlike the overload with a position, this one leaves the node where its maker put it.
    if (node) addChild(std::move(node), kImageZ);
}

void PopUp::setBackgroundColor(engine::Color3B c) {
    if (background_) background_->setColor(c);
}

void PopUp::scaleContent(float factor) {
    // Written as !(factor > 0) so that a NaN is turned away along with zero and negative factors.
    if (!background_ || !(factor > 0) || factor == 1) return;
    const engine::Vec2 centre = background_->getPosition();
    // Distances from the background's centre shrink or grow with the pictures: around (320, 480),
    // a node at (420, 480) moves to (370, 480) for a factor of 0.5. The background itself stays
    // put and only changes scale. Nodes added afterwards are not touched, so call this once the
    // contents are in.
    auto rescale = [&](engine::Node& n) {
        n.setPosition(centre + (n.getPosition() - centre) * factor);
        n.setScaleX(n.getScaleX() * factor);
        n.setScaleY(n.getScaleY() * factor);
    };
    for (const auto& child : getChildren()) {
        // The two menus stand at the popup's origin; their items carry the
        // popup's positions.
        if (child == menu_ || child == toggles_) {
            for (const auto& item : child->getChildren()) rescale(*item);
        } else {
            rescale(*child);
        }
    }
    // The stored size and corner must follow the scaled picture, because later layout and
    // getBackgroundSize() callers measure by them.
    bgSize_ = bgSize_ * factor;
    bgOrigin_ = {centre.x - bgSize_.width / 2, centre.y - bgSize_.height / 2};
}

engine::Node* PopUp::getImage(int tag) const { return getChildByTag(tag); }

void PopUp::removeImage(int tag) { removeChildByTag(tag); }

void PopUp::clearPopup() {
    // Works on a copy of the list, since removing children changes the original while it is being
    // walked.
    std::vector<engine::NodePtr> kids = getChildren();
    for (auto& k : kids)
        if (k.get() != background_.get() && k.get() != menu_.get()) removeChild(k.get());
    menu_->removeAllChildren();
    toggles_.reset();
    scroll_.reset();
}

GameScrollView* PopUp::createScrollableArea(float widthFraction, float heightFraction, float contentHeight) {
    const engine::Size view{bgSize_.width * widthFraction, bgSize_.height * heightFraction};
    scroll_ = GameScrollView::create(view, contentHeight);
    // The area sits a little left of the middle: a 400 point view on a 500 point background has 50
    // points free on each side and starts at x = 35.
    const float freeHalf = (bgSize_.width - view.width) / 2;
    scroll_->setPosition(0.7f * freeHalf, bgSize_.height * 0.165f);
    background_->addChild(scroll_, 1);
    scroll_->scrollToTop();
    return scroll_.get();
}

// ------------------------------------------------------------------- touches

// A popup takes no tap in its first moments: one that opens by itself
// (the next level's popup after an unlock, the end of a level) would
// otherwise catch a tap meant for what was there before it. A tap that
// began before the popup appeared never reaches it at all (a touch goes
// to the handlers there were when it began). Ahead of the popup's own
// buttons, the guard swallows what begins while it stands.
void PopUp::guardEarlyTaps() {
    engine::TouchListener g;
    g.swallow = true;
    g.priority = kTouchPriority - 1;
    // The listener holds the flag weakly, so once the popup and its timer are gone the lock fails
    // and the guard lets touches through.
    std::weak_ptr<bool> up = earlyTapGuard_ = std::make_shared<bool>(true);
    g.onBegan = [up](const engine::Touch&) {
        const auto standing = up.lock();
        return standing && *standing;
    };
    engine::Director::getInstance().getTouchDispatcher().addListener(this, std::move(g));
    // The timer only lowers the flag; the listener stays, but from then on it declines each touch,
    // which passes on to the buttons.
    scheduleOnce([guard = earlyTapGuard_](float) { *guard = false; }, kIgnoreTapsSeconds, "earlyTapGuard");
}

bool PopUp::onTouchBegan(const engine::Touch&) { return true; }
void PopUp::onTouchMoved(const engine::Touch&) {}
void PopUp::onTouchEnded(const engine::Touch&) {}
void PopUp::onTouchCancelled(const engine::Touch&) {}

// ------------------------------------------------------------------- closing

void PopUp::closePopUp(int type) {
    // Nothing in this code lowers closing_ again, so the first close decides the animation and
    // later calls are ignored.
    if (closing_) return;
    closing_ = true;
    runClose(type);
}

void PopUp::closePopUpByButton(engine::Node* sender) {
    if (closing_) return;
    closing_ = true;
    playSound(kSoundButton);
    // A missing sender or a negative tag, such as that of an untagged button, removes the popup
    // without an animation.
    const int tag = sender ? sender->getTag() : CloseAtOnce;
    runClose(tag < 0 ? CloseAtOnce : tag);
}

// Has the shape of a button action: the sender is ignored, the popup leaves upwards and no button
// sound is played.
void PopUp::closePopUp(engine::Node*) { closePopUp(CloseUp); }

void PopUp::runClose(int type) {
    using namespace engine;
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    // The popup owns its running actions, so a strong pointer in this callback would make it keep
    // itself alive. Locking it inside the callback also holds the popup until removingPopUp() has
    // returned.
    std::weak_ptr<Node> self = weak_from_this();
    auto leave = CallFunc::create([self] {
        if (auto p = std::static_pointer_cast<PopUp>(self.lock())) p->removingPopUp();
    });
    switch (type) {
    case CloseDown:
        playSound(kSoundOut);
        // The dim goes first, in 0.1 seconds, and then the layer drops; the x is kept because a
        // short opening rests left of zero. Removal comes last in the sequence, after the popup is
        // out of sight.
        runAction(Sequence::of(FadeTo::create(0.1, 0), EaseBackIn::create(MoveTo::create(0.3, {getPositionX(), -h})),
                               leave));
        break;
    case CloseUp:
        playSound(kSoundOut);
        runAction(Sequence::of(FadeTo::create(0.1, 0), EaseBackIn::create(MoveTo::create(0.2, {getPositionX(), h})),
                               leave));
        break;
    case CloseLeft:
        playSound(kSoundOut);
        // Sideways exits have no fade: the dim travels with the layer, and two screen widths carry
        // both well past the edge.
        runAction(Sequence::of(EaseBackIn::create(MoveTo::create(0.5, {-2 * w, getPositionY()})), leave));
        break;
    case CloseRight:
        playSound(kSoundOut);
        runAction(Sequence::of(EaseBackIn::create(MoveTo::create(0.5, {2 * w, getPositionY()})), leave));
        break;
    case CloseHideLeft:
        // Only moves the popup out of view, without a sound; it stays in the scene because leave
        // is not part of this action.
        runAction(EaseBackIn::create(MoveTo::create(0.1, {-1.1f * w, getPositionY()})));
        break;
    default: removingPopUp(); break;
    }
}

void PopUp::removingPopUp() {
    // The handle is empty for a tutorial popup and for the loading shell, which never added this
    // listener.
    if (touch_) {
        engine::Director::getInstance().getTouchDispatcher().removeListener(touch_);
        touch_.reset();
    }
    // Must stay last: the parent may hold the final reference, and then the popup is destroyed by
    // this call.
    removeFromParent(true);
}

// -------------------------------------------------------------------- rules

bool PopUp::takeFirstPress() {
    // True for the first caller only, so an action guarded by it runs once even if two buttons are
    // pressed in quick succession. It also makes the back key do nothing from then on.
    if (done_ || closing_) return false;
    done_ = true;
    return true;
}

void PopUp::playSound(const std::string& name) { SoundManager::playEffect(name); }

namespace {
PopUp::EndLeaderboardHook& endLeaderboardHook() {
    // Held inside a function so that it exists by the time it is first used, even if another
    // source file sets the hook before main.
    static PopUp::EndLeaderboardHook hook;
    return hook;
}
} // namespace

void PopUp::setEndLeaderboardHook(EndLeaderboardHook hook) { endLeaderboardHook() = std::move(hook); }

// Does nothing until a hook has been set.
void PopUp::attachEndLeaderboard(PopUp& popup) {
    if (endLeaderboardHook()) endLeaderboardHook()(popup);
}

// ------------------------------------------------------------------ keys

namespace {
engine::Vec2 worldCentre(const engine::Node* n) {
    // The bounding box is in the parent's coordinates, so it is the parent that converts the
    // centre to world space.
    const engine::Rect box = n->getBoundingBox();
    const engine::Vec2 c{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    return n->getParent() ? n->getParent()->convertToWorldSpace(c) : c;
}
} // namespace

// Lists the buttons that can be pressed now in reading order, higher ones first and then from left
// to right; a height difference of up to 8 points counts as the same row.
std::vector<engine::MenuItem*> PopUp::keyButtons() const {
    std::vector<engine::MenuItem*> out;
    for (const auto& m : {menu_, toggles_}) {
        if (!m || !m->isVisible() || !m->isEnabled()) continue;
        for (const auto& child : m->getChildren()) {
            auto* item = dynamic_cast<engine::MenuItem*>(child.get());
            if (item && item->isVisible() && item->isEnabled()) out.push_back(item);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](engine::MenuItem* a, engine::MenuItem* b) {
        const engine::Vec2 pa = worldCentre(a), pb = worldCentre(b);
        if (std::fabs(pa.y - pb.y) > 8) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

engine::MenuItem* PopUp::keyFocusedButton() const {
    const auto buttons = keyButtons();
    // The remembered pointer is only compared, never followed, so a button that has since been
    // hidden, disabled or removed simply counts as no focus.
    return std::find(buttons.begin(), buttons.end(), keyFocus_) != buttons.end() ? keyFocus_ : nullptr;
}

// Each way out returns true, so while the popup handles keys none of them moves anything on the
// screen below.
bool PopUp::onKey(const engine::GameKey& k) {
    if (closing_) return true;
    const auto buttons = keyButtons();
    if (buttons.empty()) return true;
    engine::MenuItem* focused = keyFocusedButton();
    const auto at = std::find(buttons.begin(), buttons.end(), focused);
    const int index = focused ? static_cast<int>(at - buttons.begin()) : -1;
    const int n = static_cast<int>(buttons.size());
    if (k.kind == engine::GameKey::Activate && focused) {
        const engine::Vec2 p = worldCentre(focused);
        auto& touches = engine::Director::getInstance().getTouchDispatcher();
        // Pressing by a made-up touch at the button's centre sends the key through the same
        // handlers as a finger, the early tap guard included. The press may close and destroy the
        // popup, so nothing of it is used afterwards.
        touches.touchBegan(kKeyTouchId, p);
        touches.touchEnded(kKeyTouchId, p);
        return true;
    }
    // Focus wraps round at both ends: with three buttons, Next from 2 gives 0 and Previous from 0
    // gives 2, the added n keeping the remainder from going negative. With no focus yet, forward
    // keys and Activate take the first button and backward keys the last.
    int next = 0;
    if (k.kind == engine::GameKey::Next || k.kind == engine::GameKey::Right || k.kind == engine::GameKey::Down ||
        k.kind == engine::GameKey::Activate)
        next = index < 0 ? 0 : (index + 1) % n;
    else if (k.kind == engine::GameKey::Previous || k.kind == engine::GameKey::Left ||
             k.kind == engine::GameKey::Up)
        next = index < 0 ? n - 1 : (index + n - 1) % n;
    else
        return true; // numbers mean nothing in a popup
    keyFocus_ = buttons[static_cast<size_t>(next)];
    // The frame: four gold bars around the button.
    const engine::Rect box = keyFocus_->getBoundingBox();
    // The box is in the menu's units, so the menu's scale brings it to the popup's; the extra 12
    // leaves 6 points around the button on each side.
    const float w = box.size.width * keyFocus_->getParent()->getScaleX() + 12;
    const float h = box.size.height * keyFocus_->getParent()->getScaleY() + 12;
    if (keyFrame_) removeChild(keyFrame_, true);
    auto frame = engine::Node::create();
    const float rim = 4 * std::max(0.5f, sizeM);
    const engine::Color4B gold{255, 210, 63, 235};
    // Each row is x, y, width and height measured from the frame's centre. For w = 112, h = 52 and
    // a rim of 4, the top bar starts at (-56, 22).
    const float bars[4][4] = {{-w / 2, h / 2 - rim, w, rim}, {-w / 2, -h / 2, w, rim},
                              {-w / 2, -h / 2, rim, h}, {w / 2 - rim, -h / 2, rim, h}};
    for (const auto& b : bars) {
        auto bar = engine::LayerColor::create(gold, b[2], b[3]);
        bar->setPosition(b[0], b[1]);
        frame->addChild(bar);
    }
    // Goes through world space because the button's position is relative to its menu, while the
    // frame is a child of the popup.
    frame->setPosition(convertToNodeSpace(worldCentre(keyFocus_)));
    keyFrame_ = frame.get();
    addChild(frame, kMenuZ + 1, kKeyFrameTag);
    return true;
}
