#pragma once
// The slide-out menu in the bottom-left corner of the world map and of the
// play screen: an arrow that pulls out a wooden strip with the sound and
// music switches, the help and, on the map, the settings popup
// (notifications, feedback e-mail, social-network login) or, in a level,
// the way home. The help is five pages about matching, combinations and
// the boosters, turned with Next and Back.
//
// While the strip is out it takes every touch: a touch outside it puts it
// away. The help pages and the settings popup go on the running scene
// (tags 90 and 89).

#include "engine/core/Layer.h"
#include "engine/input/TouchDispatcher.h"

#include <functional>
#include <memory>

namespace engine {
class Menu;
class MenuItem;
class MenuItemToggle;
class Sprite;
} // namespace engine
class PopUp;

class Settings : public engine::Layer {
public:
    enum Place { OnWorldMap, InLevel };
    // What the play screen lends the panel (unused on the map).
    struct LevelHooks {
        std::function<void()> pauseForHelp;    // the help opened: the level waits
        std::function<void()> resumeAfterHelp; // the help closed
        std::function<void()> quitLevel;       // the home button
    };

    static constexpr int kTagConfigPopUp = 89;
    static constexpr int kTagHelpPopUp = 90;
    static constexpr int kHelpPages = 5;
    static constexpr int kTagArrow = 1;
    static constexpr int kTagSound = 11;
    static constexpr int kTagMusic = 12;
    static constexpr int kTagHelp = 13;
    static constexpr int kTagSettingsButton = 14;
    static constexpr int kTagHome = 15;
    static constexpr int kTagDivider = 16;
    static constexpr int kTagNotifications = 21;
    static constexpr int kTagFeedback = 23;
    static constexpr int kTagLogin = 25;
    static constexpr int kTagReduceMotion = 27;
    static constexpr int kStripPieces = 7;
    static constexpr double kSlideSeconds = 0.1;
    static constexpr int kTouchPriority = -128;

    static std::shared_ptr<Settings> create(Place place, LevelHooks hooks = {});
    Settings(Place place, LevelHooks hooks);
    ~Settings() override;

    Place getPlace() const { return place_; }

    // ---- the strip
    void openSettings();
    void hideSettings();
    void createButtons();
    void removeSettings();
    void closePopUps();
    bool isOpen() const { return isOpen_; }
    bool isMoving() const { return isMoving_; }
    bool isBlocked() const { return isBlocked_; }
    void setIsOpenToTrue() { isOpen_ = true; }
    void setIsOpenToFalse() { isOpen_ = false; }
    void setIsBlockedToTrue() { isBlocked_ = true; }
    void setIsBlockedToFalse() { isBlocked_ = false; }
    void changeStateClickedButton(engine::MenuItem* item);
    // The strip stands fully out and does not move: its buttons work.
    bool isFullyOpen() const;
    engine::Node* getStrip() const { return strip_.get(); }
    engine::Menu* getStripMenu() const { return stripMenu_.get(); }
    engine::Menu* getArrowMenu() const { return arrowMenu_.get(); }
    engine::Vec2 getOpenPosition() const { return openPosition_; }
    engine::Vec2 getClosedPosition() const { return closedPosition_; }

    // ---- the strip's buttons
    void setSound();
    void setMusic();
    void openConfigurations();
    void setNotifications();
    // "Reduce motion": particles and the map's fireflies off, short fades.
    void setReduceMotion();
    void feedback();
    void facebookLogIn();
    void facebookLogOut();
    void backMainScene();
    bool isSocialBusy() const { return socialBusy_; }
    void clearSocialBusy() { socialBusy_ = false; }

    // ---- the help
    void openTutorialFromRight();
    void openTutorialFromLeft();
    void openHelp();
    void nextPageHelp();
    void previousPageHelp();
    void resetHelp();
    void closeTutorialToLeft();
    void closeTutorialToRight();
    int getHelpPage() const { return helpPage_; }
    bool isHelpBusy() const { return helpBusy_; }
    PopUp* getHelpPopUp() const;
    PopUp* getConfigPopUp() const;

    // The help pages' introductory lines (pages 2 and 4).
    static const char* helpIntroduction(int page);

    void onEnter() override;
    void onExit() override;

private:
    void build();
    bool onTouchBegan(const engine::Touch& t);
    void listen(bool on);
    void runLater(double seconds, std::function<void()> fn);
    std::shared_ptr<engine::Node> addToRunningScene(std::shared_ptr<engine::Node> node, int tag);
    void fillHelpPage(PopUp& page, int index);

    Place place_;
    LevelHooks hooks_;
    bool isOpen_ = false, isMoving_ = false, isBlocked_ = false;
    bool helpBusy_ = false, socialBusy_ = false;
    int helpPage_ = 0;
    engine::Vec2 openPosition_, closedPosition_;
    std::shared_ptr<engine::Node> strip_;
    std::shared_ptr<engine::Menu> stripMenu_, arrowMenu_;
    engine::MenuItem* arrow_ = nullptr;
    std::weak_ptr<PopUp> helpPopUp_, configPopUp_;
    engine::TouchListenerPtr catchAll_;
    float stripWidth_ = 0, stripHeight_ = 0;
};
