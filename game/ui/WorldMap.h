#pragma once
// The world map: the scene between levels. A painted map larger than the
// screen (four quarters in a PanZoomLayer that the player drags and
// pinches), one button per level along a winding path with its stars and
// number, the secret levels beside the path with the stars they ask for,
// the player's and friends' photos, and a top bar with lives and the
// countdown to the next one, the social-network login, the daily gift, the
// inbox and the world selector. Tapping an open level opens the level start
// popup; after a first win the map scrolls to the new level and reveals it.
//
// Each world is a subclass (WorldMap1, WorldMap2) that says where its
// buttons stand and what lives on its map; this class does the rest.
//
// The layer is split over several files: WorldMap.cpp (building, camera,
// popups), WorldMapButtons.cpp (level buttons and the unlock animation) and
// WorldMapTopBar.cpp (top bar, daily gift, inbox, photos, social events).

#include "engine/core/Layer.h"
#include "engine/graphics/Sprite.h"
#include "game/ui/WorldMapPositions.h"
#include "game/leveldata/LevelTable.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class Node;
class Scene;
class Sprite;
} // namespace engine
class LifeClockNode;
class MenuPanel;
class PanZoomLayer;
class PopUp;
class Settings;
class WorldMap;

// A friend shown on the map (or the player): the level reached and the
// picture file of the photo.
struct MapFriend {
    std::string id;
    int level = 0;
    std::string photo;
    // The friend's photo sprite (the social session's); when empty or null
    // the picture file above stands in.
    std::function<engine::SpritePtr()> makePhoto;
};

// What the online and social sides lend the map. Each member may be left
// empty: the map then behaves as with the web service off, no daily gift,
// no session and no friends.
struct WorldMapServices {
    std::function<bool()> isWebServiceOn;
    std::function<bool()> showDailyGift;          // the remote "ShowDailyGift"
    std::function<int()> playerSyncDelay;         // seconds, default 30
    std::function<void()> syncPlayerStatus;       // now and every playerSyncDelay seconds
    std::function<void()> checkDailyGift;         // answers through checkTimeRemainingCallback
    std::function<void(WorldMap&)> openDailyGift; // the daily gift popup (tag 7717)
    std::function<void(int seconds)> dailyGiftAnswer; // hands the answer to an open gift popup
    std::function<void(WorldMap&)> openMail;      // the inbox
    std::function<void(WorldMap&)> openAskFriends;
    std::function<int()> waitingRequests;         // friend requests after dropping ex-friends
    std::function<bool()> playerIdKnown;
    std::function<std::vector<MapFriend>()> friends;
    std::function<std::string()> playerPhoto;     // picture file; empty: "NoPhoto.png"
    std::function<engine::SpritePtr()> makePlayerPhoto; // the session's photo; before playerPhoto
    std::function<void()> forgetFriends;          // after a logout
};

class WorldMap : public engine::Layer {
public:
    // ---- tags other code relies on
    static constexpr int kTagLevelPopUp = 7715;
    static constexpr int kTagDailyGiftPopUp = 7717;
    static constexpr int kTagWizardHand = 2464;
    static constexpr int kTagPlayerPhotoFrame = 2465;
    static constexpr int kTagPlayerPhoto = 2466;
    static constexpr int kTagFriendPhoto = 2467;
    static constexpr int kTagFriendPhotoFrame = 1719;
    static constexpr int kTagLivesLabel = 7462;
    static constexpr int kTagInboxButton = 9877;
    static constexpr int kTagInboxScroll = 6413;
    // ---- this map's own tags
    static constexpr int kTagLevelLabelOffset = 4;     // a level button's number: button tag + 4
    static constexpr int kTagRequiredStarOffset = 4000; // a secret button's star: button tag + 4000
    static constexpr int kTagTopBar = 7400;
    static constexpr int kTagLoginButton = 7401;
    static constexpr int kTagGiftButton = 7402;
    static constexpr int kTagWorldButton = 7403;
    static constexpr int kTagSettings = 7404;
    static constexpr int kTagSelectWorldPopUp = 7718;
    static constexpr int kTagWorldCompletedPopUp = 7719;
    static constexpr int kTagCongratulationsPopUp = 7720;
    static constexpr int kTagLevelLockedPopUp = 7721;
    static constexpr int kTagQuitPopUp = 7722;
    static constexpr int kTagGiftBadge = 7723;
    static constexpr int kTagGiftCount = 7724;
    static constexpr int kTagInboxCount = 7725;
    static constexpr int kPopUpZ = 20;
    static constexpr int kSecretBase = LevelTable::kSecretLevelBase;
    static constexpr int kExtraButton = 121; // world 2's button after level 120
    static constexpr float kButtonScale = 0.85f;
    static constexpr float kStarScale = 0.18f;
    static constexpr double kUnlockDelay = 2.0;       // the camera's flight
    static constexpr double kUnlockPopUpDelay = 5.0;
    static constexpr double kUnlockEndDelay = 7.0;

    // The map of GameManager's current world (what SceneWorldMap shows).
    static std::shared_ptr<engine::Scene> sceneForCurrentWorld();

    static void setServices(WorldMapServices services);
    static const WorldMapServices& services();

    explicit WorldMap(int world);
    ~WorldMap() override;

    int getWorld() const { return world_; }

    void onEnter() override;
    void onExit() override;
    // A popup or the settings strip covers the map.
    bool anyPopUpOpen() const;

    // The build, in order (create() of each world calls it).
    void initMap();

    // ---- what each world provides (the base versions only log)
    virtual void initVariables();
    virtual void createMapBackgroundImages();
    virtual void createMapClouds();
    virtual void createChristmasDecoration();
    virtual void setLevelsPositions();
    virtual void setSpecialLevelsPositions();
    virtual void createMapAnimations();
    virtual void createMapParticles();

    // ---- levels
    void menuLevel(engine::Node* sender);
    void openLevelPopUp();
    bool isLevelPopUpOpen() const;
    void showSecretLevelLockedPopUp(engine::Node* sender);
    void closeLevelLockedPopUp();
    // Rebuilds buttons, stars, photos, the wizard hand and the settings
    // panel after a synchronisation changed the progress.
    void updateUnlockedLevels();
    void reloadWorldMap();
    // Clears the map's lock (and the settings panel's block).
    void unlockTouch();
    bool isMapLocked() const { return mapLocked_; }

    // ---- popups
    void showSelectWorldPopUp();
    void showWorldCompletedPopUp();
    void showCongratulationsPopUp();
    void showDailyGift();
    void showMailPopUp();
    void showAskFriendsPopUp();
    void showQuitPopUp();
    // The back key on the map: closes the settings strip, else offers to
    // quit when nothing is open over the map.
    void onBackKey();
    bool isQuitPopUpOpen() const;

    // ---- camera
    void cameraFocusOnLevel(int levelInWorld);
    void cameraFocusOnLevel();
    void moveCamera();
    engine::Vec2 stayOnBounds(float x, float y) const;
    // The container's position that centres a map point on the screen.
    engine::Vec2 cameraTarget(engine::Vec2 mapPoint) const;

    // ---- top bar
    void updateLivesLabel();
    // The life clock's texts and its once-a-second update.
    void refreshLifeClock();
    void updateDailyGiftLabel();
    void createDailyGiftButton();
    bool checkTimeRemaining() const;
    void checkTimeRemainingCallback(int seconds);
    void showOwlIcon();
    void updateOwlLabel();
    void removeOwlIcon();

    // ---- photos
    void showPlayerPhoto();
    void showPlayerPhotoInLevel(int level);
    void showFriendsPhoto();
    void addFriendPhotoOnWorldMap(const MapFriend& f);
    void hideFacebookPhoto();
    static float photoScale();

    // ---- social events (through GameManager)
    void facebookLoggedIn();
    void facebookLoggedOut();
    void reactiveFacebookButtons();
    void loginButtonPressed();
    bool isLoginInProgress() const { return loginInProgress_; }

    // ---- what the map is made of (tests and the benchmark look at it)
    PanZoomLayer* getContainer() const { return container_.get(); }
    MenuPanel* getLevelsPanel() const { return levelsPanel_.get(); }
    MenuPanel* getSecretsPanel() const { return secretsPanel_.get(); }
    engine::Menu* getTopBar() const { return topBar_.get(); }
    Settings* getSettings() const { return settings_.get(); }
    LifeClockNode* getLifeClock() const { return lifeClock_.get(); }
    engine::Node* getStarBatch() const { return starBatch_.get(); }
    // The button of a level id (1-121 or 10001-10020) on this map, or null.
    engine::MenuItemSprite* getLevelButton(int level) const;
    // The star sprites shown for a level id's button.
    std::vector<engine::Sprite*> getLevelStars(int level) const;
    engine::Size getMapSize() const { return {static_cast<float>(mapWidth_), static_cast<float>(mapHeight_)}; }
    int getFirstLevelIndex() const { return firstLevel_; }
    int getLastLevelIndex() const { return lastLevel_; }
    int getFirstSecretIndex() const { return firstSecret_; }
    int getLastSecretIndex() const { return lastSecret_; }
    // The level id being revealed (-1: none) and the secret level revealed
    // with it (-1: none).
    int getUnlockingLevel() const { return unlockingLevel_; }
    int getUnlockingSecret() const { return unlockingSecret_; }
    // The world's decorations (ornaments, lights, particles) in the map.
    engine::Node* getDecorations() const { return decorations_.get(); }

protected:
    // Helpers for the worlds.
    void placeQuarters(const std::string& bottomLeft, const std::string& bottomRight, const std::string& topLeft,
                       const std::string& topRight);
    void placeLevelButtons(const std::vector<MapPoint>& points);
    void placeSecretButtons(const std::vector<MapPoint>& points);
    engine::Vec2 mapPoint(MapPoint f) const;
    engine::Vec2 mapPoint(float fx, float fy) const { return mapPoint(MapPoint{fx, fy}); }
    // An ornament frame at a map point in the decorations layer.
    engine::Sprite* addOrnament(const std::string& frame, engine::Vec2 at, int z = 0);
    // The map point of a named ornament of this world's table.
    engine::Vec2 ornamentPoint(const std::string& name, MapPoint fallback) const;
    // Lets the flying castle carry secret levels: their buttons and stars
    // bob with it.
    void bobWithCastle(int secretLevel, float height, double seconds);

    int world_;
    int firstLevel_ = 0, lastLevel_ = -1;   // zero-based indices of the normal buttons
    int firstSecret_ = 0, lastSecret_ = -1; // zero-based indices of the secret levels

private:
    void setUpMapBackground();
    void createMapFrame();
    void createTopBar();
    void createLevelButtons();
    void createSecretLevelButtons();
    void removeLevelButtons();
    void createWizardHand();
    void createSettings();
    void lockMap();
    void addLevelStars(int level, engine::Node* button);
    void animateUnlock(int level);
    void starBurst(engine::Vec2 at);
    bool levelInThisMap(int level) const;
    engine::MenuItemSprite* buttonBefore(int level) const;
    void placePhoto(engine::Node* photo, engine::Node* frame, int level, bool player);
    engine::Vec2 photoPlace(int level, bool player) const;
    void setLoginButtonVisible(bool on);
    void buildGiftButton();
    std::shared_ptr<engine::MenuItem> topBarButton(const std::string& picture, engine::Color3B pressed,
                                                   std::function<void()> action);

    int mapWidth_ = 0, mapHeight_ = 0;
    std::shared_ptr<PanZoomLayer> container_;
    std::shared_ptr<engine::Node> starBatch_, photoFrameBatch_, decorations_;
    std::shared_ptr<MenuPanel> levelsPanel_, secretsPanel_;
    std::vector<engine::MenuItemSprite*> levelButtons_, secretButtons_;
    std::map<int, std::vector<engine::Sprite*>> stars_;

    std::shared_ptr<engine::Menu> topBar_;
    std::shared_ptr<LifeClockNode> lifeClock_;
    engine::Sprite* heart_ = nullptr;
    engine::Sprite* livesScroll_ = nullptr;
    engine::MenuItem* loginButton_ = nullptr;
    engine::MenuItem* giftButton_ = nullptr;
    engine::MenuItem* inboxButton_ = nullptr;
    engine::Label* inboxCount_ = nullptr;
    std::shared_ptr<Settings> settings_;

    std::weak_ptr<PopUp> levelPopUp_, selectWorldPopUp_, worldCompletedPopUp_, congratulationsPopUp_,
        levelLockedPopUp_, quitPopUp_;

    int unlockingLevel_ = -1;
    int unlockingSecret_ = -1;
    engine::Vec2 unlockingPosition_;
    bool mapLocked_ = false;
    bool loginInProgress_ = false;
    bool friendsPhotosShown_ = false;
    // Each friend's photo and frame on the map, so a friend shows once.
    std::map<std::string, std::pair<std::weak_ptr<engine::Node>, std::weak_ptr<engine::Node>>> friendPhotoNodes_;
};
