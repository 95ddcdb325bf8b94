#pragma once
// Every dialog of the game is a PopUp: a full-screen layer that dims what
// lies behind it, swallows touches, shows a background picture and lays out
// pictures, labels, buttons and toggles at fractions of that background.
//
// Concrete popups derive from PopUp, build their contents in their own
// initPopUp() and leave through closePopUp / closePopUpByButton. They are
// made with PopUp::make<T>(...) (which builds the frame: dim, touch
// swallowing, background, buttons' menu, opening animation, "PopUpIn.mp3")
// and added by their owner at a z-order of the owner's choosing (20 on the
// world map). Owners keep a std::weak_ptr<PopUp> and check it before use.
//
// Positions passed to the add* calls are fractions of the background:
// x = fx * background width + background left, y likewise (posX/posY).
//
// The back key closes the topmost popup the way its own way out does: it
// presses the popup's back button, which is its close button
// ("CloseButton.png") unless setBackButton names another (a dialog's
// "No thanks" or "Cancel"). A popup with no way out keeps the key from what
// lies behind it; a tutorial scroll, which lets touches through, lets the
// key through too.
//
// A popup acts on the first press of its buttons only: closes go through
// the "closing" flag (a second close is ignored), and buttons that spend
// something (a life, an item, a hand-over to another screen) call
// takeFirstPress() and do nothing when it answers false.

#include "engine/core/Layer.h"
#include "engine/input/TouchDispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Sprite;
class Label;
class Menu;
class MenuItem;
} // namespace engine

class GameScrollView;

// Options of PopUp::addImage, chained: ImageStyle().scale(2, 1).flip().z(7)
struct PopUpImageStyle {
    PopUpImageStyle& z(int v) { z_ = v; return *this; }
    PopUpImageStyle& tag(int v) { tag_ = v; return *this; }
    PopUpImageStyle& scale(float s) { scaleX_ = scaleY_ = s; return *this; }
    PopUpImageStyle& scale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; return *this; }
    PopUpImageStyle& flip(bool on = true) { flipX_ = on; return *this; }
    PopUpImageStyle& rotation(float degrees) { rotation_ = degrees; return *this; }
    PopUpImageStyle& tint(engine::Color3B c) { tint_ = c; return *this; }

    int z_ = 9;
    int tag_ = engine::kNoTag;
    float scaleX_ = 1, scaleY_ = 1;
    bool flipX_ = false;
    float rotation_ = 0;
    std::optional<engine::Color3B> tint_;
};

// Options of PopUp::addLabel, chained: LabelStyle().color(c).anchor({0, 0.5f})
struct PopUpLabelStyle {
    PopUpLabelStyle& color(engine::Color3B c) { color_ = c; return *this; }
    PopUpLabelStyle& font(std::string f) { font_ = std::move(f); return *this; }
    PopUpLabelStyle& anchor(engine::Vec2 a) { anchor_ = a; return *this; }
    PopUpLabelStyle& topLeft() { anchor_ = {0, 1}; return *this; }
    // Wraps into `box` points (zero: 512 x 192 * sizeM).
    PopUpLabelStyle& wrap(engine::Size box = {}) { wrap_ = true; box_ = box; return *this; }
    PopUpLabelStyle& outline(engine::Color3B c) { outline_ = c; return *this; }
    PopUpLabelStyle& rotation(float degrees) { rotation_ = degrees; return *this; }
    PopUpLabelStyle& z(int v) { z_ = v; return *this; }
    PopUpLabelStyle& tag(int v) { tag_ = v; return *this; }
    PopUpLabelStyle& noShadow() { shadow_ = false; return *this; }

    std::optional<engine::Color3B> color_; // default: the popup's colour
    std::string font_;                     // default: the popup's font
    engine::Vec2 anchor_{0.5f, 0.5f};
    bool wrap_ = false;
    engine::Size box_{};
    std::optional<engine::Color3B> outline_;
    std::optional<float> rotation_;        // default: the popup's rotation
    int z_ = 10;
    int tag_ = engine::kNoTag;
    bool shadow_ = true;
};

// Options of PopUp::addButton, chained: ButtonStyle().caption("Retry", 45).scale(0.8f, 0.65f)
struct PopUpButtonStyle {
    PopUpButtonStyle& tint(engine::Color3B c) { tint_ = c; return *this; }
    PopUpButtonStyle& tag(int v) { tag_ = v; return *this; }
    PopUpButtonStyle& scale(float s) { scaleX_ = scaleY_ = s; return *this; }
    PopUpButtonStyle& scale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; return *this; }
    PopUpButtonStyle& caption(std::string text, float size, engine::Color3B c = engine::Color3B::white()) {
        caption_ = std::move(text); captionSize_ = size; captionColor_ = c; return *this;
    }
    PopUpButtonStyle& captionFont(std::string f) { captionFont_ = std::move(f); return *this; }

    std::optional<engine::Color3B> tint_;
    int tag_ = engine::kNoTag;
    float scaleX_ = 1, scaleY_ = 1;
    std::string caption_;
    float captionSize_ = 50;
    engine::Color3B captionColor_ = engine::Color3B::white();
    std::string captionFont_; // default: the popup's font
};

// Options of PopUp::addToggleButton.
struct PopUpToggleStyle {
    PopUpToggleStyle& tag(int v) { tag_ = v; return *this; }
    PopUpToggleStyle& scale(float s) { scale_ = s; return *this; }
    PopUpToggleStyle& state(int v) { state_ = v; return *this; }
    PopUpToggleStyle& secondTint(engine::Color3B c) { secondTint_ = c; return *this; }
    PopUpToggleStyle& caption(std::string text, float size, engine::Color3B c = engine::Color3B::white()) {
        caption_ = std::move(text); captionSize_ = size; captionColor_ = c; return *this;
    }

    int tag_ = engine::kNoTag;
    float scale_ = 1;
    int state_ = 0;
    std::optional<engine::Color3B> secondTint_;
    std::string caption_;
    float captionSize_ = 40;
    engine::Color3B captionColor_ = engine::Color3B::white();
};

class PopUp : public engine::LayerColor {
public:
    // ---- the second constructor argument
    enum Style : int {
        StyleSmall = 1,    // atlas frame "menu_popup_small.png"
        StyleBig = 2,      // picture "menu_popup_big.png"
        StylePremium = 3,  // picture "PopUpPremium.png"
        StyleTutorial = 4, // atlas frame "ScrollTutorialFull.png"; no dim, touches pass through
        StyleScroll = 5,   // atlas frame "PopUpScroll.png"; touches go to its scrollable area
    };
    // ---- the third constructor argument
    enum OpenAnimation : int {
        OpenNone = -1,         // in place at once, fixed dim 120
        OpenFromTop = 0,       // slides down from above, then the dim fades in to 140
        OpenFromLeft = 2,
        OpenFromRight = 3,
        OpenFromLeftShort = 4, // from the left, stopping 8 % of the background width short
    };
    // ---- close types (closePopUp(type))
    enum CloseType : int {
        CloseAtOnce = -1,    // any type without an animation: removed at once
        CloseDown = 4,       // dim out 0.1 s, down to -screenH in 0.3 s (back-in), removed
        CloseUp = 5,         // dim out 0.1 s, up to screenH in 0.2 s (back-in), removed
        CloseLeft = 6,       // to x = -2 screenW in 0.5 s (back-in), removed
        CloseRight = 7,      // to x = 2 screenW in 0.5 s (back-in), removed
        CloseHideLeft = 8,   // to x = -1.1 screenW in 0.1 s (back-in), stays hidden
    };

    static constexpr int kMenuTag = 98997;       // the buttons' menu
    static constexpr int kToggleMenuTag = 98996; // the toggles' menu
    static constexpr int kBackgroundZ = 0;
    static constexpr int kToggleZ = 7;
    static constexpr int kMenuZ = 8;
    static constexpr int kImageZ = 9;
    static constexpr int kLabelZ = 10;
    static constexpr uint8_t kFixedDim = 120;  // OpenNone
    static constexpr uint8_t kOpenedDim = 140; // after an opening animation
    static constexpr int kTouchPriority = -128;
    // The touch id of a key's tap, and the tag of the frame on the button keys are on.
    static constexpr int kKeyTouchId = 91;
    static constexpr int kKeyFrameTag = 7091;
    // A popup ignores the taps that begin in its first moments.
    static constexpr double kIgnoreTapsSeconds = 0.3;
    bool ignoresTaps() const { return earlyTapGuard_ && *earlyTapGuard_; }
    static constexpr double kOpenSeconds = 0.3;
    static constexpr float kDefaultLabelSize = 32;
    static constexpr engine::Color3B kPressedTint{80, 80, 80};
    static constexpr const char* kDefaultFont = "Magic School One.ttf";
    static constexpr const char* kSoundIn = "PopUpIn.mp3";
    static constexpr const char* kSoundOut = "PopUpOut.mp3";
    static constexpr const char* kSoundButton = "ButtonPressed.mp3";

    using ButtonAction = std::function<void(engine::Node* sender)>;

    // Builds the frame of a popup of type T (T's constructor passes the
    // three PopUp arguments). Popups made while the loading scene is current
    // stay empty (isBuilt() is false): nothing is shown during loading.
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto p = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<PopUp*>(p.get())->build();
        return p;
    }
    // A plain popup to fill from outside (the "Please Wait" notice).
    static std::shared_ptr<PopUp> create(float heightFraction, int style, int openAnimation);

    PopUp(float heightFraction, int style, int openAnimation);
    ~PopUp() override;

    bool isBuilt() const { return built_; }
    int getStyle() const { return style_; }
    int getOpenAnimation() const { return openAnimation_; }

    // ---- geometry (fractions of the background)
    float posX(float fx) const { return fx * bgSize_.width + bgOrigin_.x; }
    float posY(float fy) const { return fy * bgSize_.height + bgOrigin_.y; }
    engine::Vec2 getRelativePosition(engine::Vec2 f) const { return {posX(f.x), posY(f.y)}; }
    engine::Size getBackgroundSize() const { return bgSize_; }
    engine::Vec2 getBackgroundOrigin() const { return bgOrigin_; }
    engine::Sprite* getBackground() const { return background_.get(); }
    engine::Menu* getMenu() const { return menu_.get(); }
    engine::Menu* getToggles() const { return toggles_.get(); } // null until a toggle is added
    // Everything on the popup (its background, pictures, labels, buttons and
    // toggles) shrinks or grows by `factor` about the background's centre,
    // and later positions are fractions of the scaled background: for a
    // popup that must fit in less room than its picture needs.
    void scaleContent(float factor);

    // ---- defaults for labels
    void setDefaultFont(std::string font) { font_ = std::move(font); }
    void setDefaultColor(engine::Color3B c) { labelColor_ = c; }
    void setDefaultRotation(float degrees) { labelRotation_ = degrees; }
    const std::string& getDefaultFont() const { return font_; }

    // ---- pictures: an atlas frame of that name, else a picture file; a
    // name that is neither gives an empty picture (logged) and the popup
    // goes on. The add* calls never answer null.
    using ImageStyle = PopUpImageStyle;
    engine::Sprite* addImage(const std::string& name, engine::Vec2 pos);
    engine::Sprite* addImage(const std::string& name, engine::Vec2 pos, int z, int tag = engine::kNoTag);
    engine::Sprite* addImage(const std::string& name, engine::Vec2 pos, const ImageStyle& style);

    // ---- labels: font size = size * sizeM, centred at pos (or at `anchor`),
    // with a drop shadow of (size * 1.2 / 50 * sizeM, -same); optional
    // wrapping into `box` (default 512 x 192 * sizeM) and an outline of
    // width fontSize * 0.02. z 10.
    using LabelStyle = PopUpLabelStyle;
    engine::Label* addLabel(const std::string& text, engine::Vec2 pos, float size);
    engine::Label* addLabel(const std::string& text, engine::Vec2 pos, float size, engine::Color3B color,
                            int tag = engine::kNoTag);
    engine::Label* addLabel(const std::string& text, engine::Vec2 pos, float size, const LabelStyle& style);

    // ---- buttons in the popup's menu (tag 98997, z 8). The pressed image
    // is `pressed` tinted grey (80, 80, 80). A caption gets tag + 1.
    using ButtonStyle = PopUpButtonStyle;
    engine::MenuItem* addButton(const std::string& normal, const std::string& pressed, engine::Vec2 pos,
                                ButtonAction action, const ButtonStyle& style = ButtonStyle());

    // A new caption for the button of `tag` (its label has tag + 1), fitted
    // to the button's face as the first one was.
    void setButtonCaption(int tag, const std::string& text);

    // ---- two-state buttons in their own menu (z 7). State 0 shows `first`,
    // state 1 `second` (tinted grey unless `secondTint` says otherwise).
    // The action gets the toggle; getToggleState(tag) reads it.
    using ToggleStyle = PopUpToggleStyle;
    engine::MenuItem* addToggleButton(const std::string& first, const std::string& second, engine::Vec2 pos,
                                      ButtonAction action, const ToggleStyle& style = ToggleStyle());
    int getToggleState(int tag) const; // -1 when there is no such toggle

    // ---- close buttons
    // "CloseButton.png" at (0.94, 0.9725), closing with type `tag`.
    engine::MenuItem* addCloseButton(int tag);
    // "ButtonUnlockGreen.png" at (0.5, y) with a white caption, closing.
    engine::MenuItem* addGreenCloseButton(int tag, float y, const std::string& caption);
    engine::MenuItem* addOkCloseButton(int tag, float y) { return addGreenCloseButton(tag, y, "Ok!"); }

    // ---- the back key
    // The button the back key presses (null: the key does nothing here).
    void setBackButton(engine::MenuItem* item) { backButton_ = item; }
    engine::MenuItem* getBackButton() const { return backButton_; }
    // What the back key does while this popup is the topmost: true when
    // the key is used up (always, but for a tutorial scroll).
    virtual bool onBackKey();

    // ---- keys and gamepad buttons while this popup is the topmost: Tab,
    // the arrows and the shoulder buttons move a gold frame over the
    // buttons (top to bottom, left to right), Enter, Space or A press the
    // one framed (the first press only frames the first button). The press
    // is a tap on the button, as a finger's. Always used up (modal).
    bool onKey(const engine::GameKey& press);
    // The buttons keys move over, in their order.
    std::vector<engine::MenuItem*> keyButtons() const;
    engine::MenuItem* keyFocusedButton() const;

    // ---- any node
    void addNode(engine::NodePtr node, engine::Vec2 pos, int z = kImageZ);
    void addNode(engine::NodePtr node); // z 9, the node's own position
    void setBackgroundColor(engine::Color3B c);
    engine::Node* getImage(int tag) const;
    void removeImage(int tag);
    // Every child but the background and the buttons' menu goes; the menu
    // is emptied.
    void clearPopup();

    // A vertically scrolling view of (background width * widthFraction,
    // background height * heightFraction) showing `contentHeight` points of
    // content from its top, inside the background.
    GameScrollView* createScrollableArea(float widthFraction, float heightFraction, float contentHeight);
    GameScrollView* getScrollView() const { return scroll_.get(); }

    // ---- closing
    void closePopUp(int type);
    // Menu action of close buttons: ignored while closing; else marks the
    // popup closing, plays "ButtonPressed.mp3" and closes with the sender's
    // tag (a negative tag closes at once).
    void closePopUpByButton(engine::Node* sender);
    // Menu action: closePopUp(5).
    void closePopUp(engine::Node* sender);
    bool isClosing() const { return closing_; }
    // The popup leaves: drops its touch handler and leaves its parent.
    // Subclasses do their own leaving work, then call this.
    virtual void removingPopUp();

    // ---- the friends' leaderboard under the won and lost popups (until the
    // leaderboards install theirs, nothing)
    using EndLeaderboardHook = std::function<void(PopUp& popup)>;
    static void setEndLeaderboardHook(EndLeaderboardHook hook);
    static void attachEndLeaderboard(PopUp& popup);
    // ---- the one-press rule
    // True for the first press of any spending button of this popup, false
    // for every later one (and once the popup is closing).
    bool takeFirstPress();
    bool isDone() const { return done_; }

    // Plays an effect through the sound layer (obeys the sound switch).
    static void playSound(const std::string& name);

protected:
    // The frame; make<T>() calls it once.
    void build();
    // Style 5 hands its touches to the scroll view.
    virtual bool onTouchBegan(const engine::Touch& t);
    virtual void onTouchMoved(const engine::Touch& t);
    virtual void onTouchEnded(const engine::Touch& t);
    virtual void onTouchCancelled(const engine::Touch& t);

private:
    std::shared_ptr<engine::Sprite> makePicture(const std::string& name) const;
    void runOpenAnimation();
    void runClose(int type);

    float heightFraction_;
    int style_;
    int openAnimation_;
    bool built_ = false;
    bool closing_ = false;
    bool done_ = false;

    std::string font_ = kDefaultFont;
    engine::Color3B labelColor_ = engine::Color3B::white();
    float labelRotation_ = 0;

    std::shared_ptr<engine::Sprite> background_;
    void guardEarlyTaps();
    std::shared_ptr<bool> earlyTapGuard_; // true while taps are ignored
    engine::Size bgSize_;
    engine::Vec2 bgOrigin_;
    std::shared_ptr<engine::Menu> menu_;
    std::shared_ptr<engine::Menu> toggles_;
    std::shared_ptr<GameScrollView> scroll_;
    engine::TouchListenerPtr touch_;
    engine::MenuItem* backButton_ = nullptr; // a child of menu_, which lives as long as the popup
    engine::MenuItem* keyFocus_ = nullptr;   // the framed button (checked against keyButtons() before use)
    engine::Node* keyFrame_ = nullptr;
};
