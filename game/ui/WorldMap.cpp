// The world map's build, the camera and the popups it opens.

#include "game/ui/WorldMap.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/leveldata/LevelDesign.h"
#include "game/progress/SaveGame.h"
#include "game/ui/CannotSavePopUp.h"
#include "game/ui/DamagedSavePopUp.h"
#include "game/ui/Congratulations.h"
#include "game/ui/LevelLockedPopUp.h"
#include "game/ui/LevelPopUp.h"
#include "game/ui/LifeClockNode.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/PanZoomLayer.h"
#include "game/ui/PopUp.h"
#include "game/ui/SelectWorldPopUp.h"
#include "game/ui/Settings.h"
#include "game/ui/WorldCompletedPopUp.h"
#include "game/ui/WorldMap1.h"
#include "game/ui/WorldMap2.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

// The frame, quarters, decorations, batches and hand are children of the container, so their
// numbers only rank them against each other. The container and the settings panel are children of
// the map layer itself: at -1 the whole container, the hand at 12 included, stays under the panel
// at 8.
constexpr int kContainerZ = -1;
constexpr int kQuartersZ = 0;
constexpr int kFrameZ = 3;
constexpr int kDecorationsZ = 2;
constexpr int kStarBatchZ = 9;
constexpr int kPhotoFrameBatchZ = 10;
constexpr int kHandZ = 12;
constexpr int kSettingsZ = 8;
constexpr const char* kSyncKey = "syncPlayerStatus";

// One set of services is shared by both worlds' maps. It is built on the first call, so
// setServices can run before any map exists, and what it stores outlives each map. Its hooks may
// be empty, so callers test each one before calling it.
WorldMapServices& servicesSlot() {
    static WorldMapServices s;
    return s;
}

// True while the popup is still on screen and not on its way out. A popup that is closing counts
// as gone, so a new one may open while the old one leaves. A popup that somebody still holds but
// that has no parent counts as gone too.
template <class T> bool alive(const std::weak_ptr<T>& w) {
    auto p = w.lock();
    return p && p->getParent() && !p->isClosing();
}

} // namespace

// ------------------------------------------------------------------ scenes

std::shared_ptr<Scene> WorldMap::sceneForCurrentWorld() {
    // Any value other than 2 opens the first world, the same rule the constructor uses for world_.
    return GameManager::GetInstance()->currentWorld == 2 ? WorldMap2::scene() : WorldMap1::scene();
}

void WorldMap::setServices(WorldMapServices s) { servicesSlot() = std::move(s); }
const WorldMapServices& WorldMap::services() { return servicesSlot(); }

WorldMap::WorldMap(int world) : world_(world == 2 ? 2 : 1) {}

WorldMap::~WorldMap() = default;

void WorldMap::onEnter() {
    Layer::onEnter();
    // A life given back while the map shows (a friend's gift) shows at once.
    std::weak_ptr<Node> weak = ptr();
    // The handlers are kept outside the map, so they hold a weak pointer and do nothing once the
    // map is gone. The cast is sound because the pointer comes from this very object.
    GameManager::GetInstance()->setLivesChangedHandler([weak] {
        if (auto self = weak.lock()) static_cast<WorldMap*>(self.get())->updateLivesLabel();
    });
    // The mouse wheel zooms the map while nothing covers it.
    Director::getInstance().setMouseWheelHandler([weak](Vec2 at, float notches) {
        auto self = weak.lock();
        if (!self) return;
        auto* map = static_cast<WorldMap*>(self.get());
        if (!map->mapLocked_ && !map->anyPopUpOpen()) map->container_->mouseWheel(at, notches);
    });
    // A synchronisation that changed the progress re-reads the levels.
    GameManager::GetInstance()->setProgressSyncedHandler([weak](bool changed) {
        auto self = weak.lock();
        if (!self) return;
        auto* map = static_cast<WorldMap*>(self.get());
        // When levels changed, updateUnlockedLevels redraws the photos and removes the loading
        // sign itself. Otherwise only those two things are left to do here, and the buttons stay
        // as they are.
        if (changed) {
            map->updateUnlockedLevels();
        } else {
            FacebookCaller::removeLoading();
            if (FacebookCaller::isLoggedIn()) map->showPlayerPhoto();
        }
    });
}

// Empties the three slots that onEnter filled, so a map off the screen no longer reacts to lives,
// synchronisations or the wheel. A handler added in onEnter needs its counterpart here.
void WorldMap::onExit() {
    GameManager::GetInstance()->setLivesChangedHandler(nullptr);
    GameManager::GetInstance()->setProgressSyncedHandler(nullptr);
    Director::getInstance().setMouseWheelHandler(nullptr);
    Layer::onExit();
}

// Looks in three places: the map's own children, the settings strip, and the running scene, where
// the help and the settings popup live. Unlike alive(), it also counts a popup that is still
// closing, until it leaves its parent, so the wheel and the back key stay off for that long.
bool WorldMap::anyPopUpOpen() const {
    for (const auto& child : getChildren())
        if (auto* p = dynamic_cast<PopUp*>(child.get()); p && p->isVisible()) return true;
    if (settings_ && settings_->isOpen()) return true;
    if (Scene* scene = Director::getInstance().getRunningScene())
        for (const auto& child : scene->getChildren())
            if (dynamic_cast<PopUp*>(child.get())) return true;
    return false;
}

// ------------------------------------------------------- virtual defaults

void WorldMap::initVariables() { CorvelLog::uLog("[World Map] initVariables: nothing for this map"); }
void WorldMap::createMapBackgroundImages() { CorvelLog::uLog("[World Map] createMapBackgroundImages: nothing for this map"); }
void WorldMap::createMapClouds() { CorvelLog::uLog("[World Map] createMapClouds: nothing for this map"); }
void WorldMap::createChristmasDecoration() { CorvelLog::uLog("[World Map] createChristmasDecoration: nothing for this map"); }
void WorldMap::setLevelsPositions() { CorvelLog::uLog("[World Map] setLevelsPositions: nothing for this map"); }
void WorldMap::setSpecialLevelsPositions() { CorvelLog::uLog("[World Map] setSpecialLevelsPositions: nothing for this map"); }
void WorldMap::createMapAnimations() { CorvelLog::uLog("[World Map] createMapAnimations: nothing for this map"); }
void WorldMap::createMapParticles() { CorvelLog::uLog("[World Map] createMapParticles: nothing for this map"); }

// --------------------------------------------------------------- building

void WorldMap::initMap() {
    // The order matters. The background gives the map its size and scale, which the frame, the
    // buttons and the camera read. The buttons come before moveCamera, which looks up their
    // positions, and the settings panel comes last because it takes over a lock that moveCamera
    // may have set.
    GameManager* gm = GameManager::GetInstance();
    // Who we are, the music, the back key, the world's level ranges.
    gm->setWorldMapLayer(ptr());
    SoundManager::GetInstance()->playBackgroundMusic(SoundManager::kMapMusic);
    std::weak_ptr<Node> weak = ptr();
    Director::getInstance().getTouchDispatcher().addBackKeyHandler(this, [weak] {
        auto self = weak.lock();
        if (!self) return false;
        static_cast<WorldMap*>(self.get())->onBackKey();
        return true;
    });
    initVariables();

    // The map and its container.
    container_ = PanZoomLayer::create();
    addChild(container_, kContainerZ);
    // This step has to add the four quarters under tags 100 to 103, as placeQuarters does, because
    // setUpMapBackground finds them by tag right afterwards.
    createMapBackgroundImages();
    setUpMapBackground();
    // A window wider than the map shows the world's night sky beside it.
    auto sky = engine::Sprite::create(LevelDesign::backgroundPicture(world_ == 2 ? 106 : 1));
    // A picture with no width is not handed over, so a missing sky leaves the bars' backdrop
    // untouched.
    if (sky->getContentSize().width > 0) engine::Director::getInstance().setBarsBackdrop(ptr(), sky);

    // Batches, frame, top bar, the world's life.
    decorations_ = Node::create();
    // addOrnament puts its sprites in this node, so it must exist before the animation, particle,
    // cloud and Christmas steps run.
    container_->addChild(decorations_, kDecorationsZ);
    starBatch_ = Node::create();
    container_->addChild(starBatch_, kStarBatchZ);
    photoFrameBatch_ = Node::create();
    container_->addChild(photoFrameBatch_, kPhotoFrameBatchZ);
    createMapFrame();
    createTopBar();
    createMapAnimations();
    createMapParticles();
    createMapClouds();
    createChristmasDecoration();

    // The buttons, then the camera.
    createLevelButtons();
    createSecretLevelButtons();
    moveCamera();

    // Friends a second later, the settings panel, the online side.
    scheduleOnce([this](float) { showFriendsPhoto(); }, 1.0, "showFriendsPhoto");
    // A session that is already open brings its inbox icon with it.
    if (FacebookCaller::isLoggedIn()) scheduleOnce([this](float) { showOwlIcon(); }, 0.3, "showOwlIcon");
    // A saved game that could not be read, and progress that cannot be
    // saved, are said once each, as the map settles (the first; the other
    // at the next map).
    scheduleOnce(
        [this](float) {
            if (!DamagedSavePopUp::showOnce(*this)) CannotSavePopUp::showOnce(*this);
        },
        1.0, "cannotSave");
    createSettings();
    FacebookCaller::removeLoading();
    const WorldMapServices& s = services();
    if (s.syncPlayerStatus) {
        // Synchronises once now and then at a fixed interval. The interval is read only here: 30
        // seconds without a playerSyncDelay hook, and at least 1, so an answer of 0 becomes 1. The
        // repeated call asks services() afresh, so replaced or emptied services take effect at the
        // next round.
        s.syncPlayerStatus();
        const int delay = s.playerSyncDelay ? std::max(1, s.playerSyncDelay()) : 30;
        schedule([](float) {
            if (services().syncPlayerStatus) services().syncPlayerStatus();
        }, delay, kSyncKey);
    }

    // The wizard's hand points at the first level until it is won.
    createWizardHand();
}

// Tags follow the order of the names: 100 bottom left, 101 bottom right, 102 top left, 103 top
// right. Each picture is anchored at its lower left corner and drawn at double size;
// setUpMapBackground moves it into place.
void WorldMap::placeQuarters(const std::string& bottomLeft, const std::string& bottomRight, const std::string& topLeft,
                             const std::string& topRight) {
    const std::string names[4] = {bottomLeft, bottomRight, topLeft, topRight};
    for (int i = 0; i < 4; ++i) {
        auto q = Sprite::create(names[i]);
        q->setAnchorPoint({0, 0});
        q->setScale(2);
        container_->addChild(q, kQuartersZ, 100 + i);
    }
}

// Derives the whole map from the bottom-left quarter, so the other three must have its size to
// meet without gaps. A quarter of 512 by 1024 is drawn at 1024 by 2048, which makes a map of 2048
// by 4096. Any of the other quarters may be missing without changing the size.
void WorldMap::setUpMapBackground() {
    Node* bl = container_->getChildByTag(100);
    Node* br = container_->getChildByTag(101);
    Node* tl = container_->getChildByTag(102);
    Node* tr = container_->getChildByTag(103);
    Size q = bl ? bl->getContentSize() : Size{};
    if (q.width <= 0 || q.height <= 0) {
        // Without the pictures the map keeps its shape: two screens wide,
        // twice that tall at the largest zoom.
        CorvelLog::uLog("[World Map] the map's bottom-left quarter is missing; using a plain map size");
        // The division by 4 undoes the two doublings that follow, the drawing scale and the two
        // quarters per side. With screenW at 768 this gives 512 by 1024, and so again a map of
        // 2048 by 4096.
        q = {screenW * 2048.0f / 768.0f / 4, screenW * 4096.0f / 768.0f / 4};
    }
    const Size scaled{q.width * 2, q.height * 2};
    if (bl) bl->setPosition(0, 0);
    if (br) br->setPosition(scaled.width, 0);
    if (tl) tl->setPosition(0, scaled.height);
    if (tr) tr->setPosition(scaled.width, scaled.height - 1); // one point lower hides the seam
    mapWidth_ = static_cast<int>(std::lround(scaled.width * 2));
    mapHeight_ = static_cast<int>(std::lround(scaled.height * 2));
    container_->setContentSize({static_cast<float>(mapWidth_), static_cast<float>(mapHeight_)});
    container_->setAnchorPoint({0, 0});
    container_->setPosition(screenW / 2.0f, screenH / 2.0f);
    container_->setPanBoundsRect({0, 0, static_cast<float>(screenW), static_cast<float>(screenH)});
    container_->setMaxScale(PanZoomLayer::kDefaultMaxScale);
    // At the smallest zoom the map is exactly as wide as the screen: 768 / 2048 = 0.375. Going
    // lower would show space beside it.
    container_->setMinScale(static_cast<float>(screenW) / static_cast<float>(mapWidth_));
    // The map starts at the largest zoom, so the maximum must be set first. cameraTarget and
    // stayOnBounds read this scale, so it has to be in place before the camera is moved.
    container_->setScale(container_->getMaxScale());
    container_->setRubberEffectRatio(PanZoomLayer::kDefaultRubberRatio);
    container_->setRubberEffectRecoveryTime(PanZoomLayer::kDefaultRecoverySeconds);
}

void WorldMap::createMapFrame() {
    // A band of frame pieces inside each edge of the map, corners on top.
    auto frame = Node::create();
    container_->addChild(frame, kFrameZ);
    // The band is drawn for a plain picture; on the map it is shown smaller
    // so that it stays a frame at the largest zoom.
    constexpr float kBand = 0.6f;
    // Measures one piece to work out how many are needed. If the picture is missing its size is
    // zero, and the map goes without a frame instead of dividing by zero below.
    auto probe = Sprite::create("MapFrame.png");
    const Size piece = probe->getContentSize() * kBand;
    if (piece.width <= 0 || piece.height <= 0) return;
    const float W = static_cast<float>(mapWidth_), H = static_cast<float>(mapHeight_);
    const float t = piece.height;
    // Lays `count` pieces with their centres half a step in from each end. The lines passed in run
    // half a piece's thickness inside the map, so the outer rim of the band lies on the map's
    // edge.
    auto band = [&](Vec2 from, Vec2 step, int count, float rotation) {
        for (int i = 0; i < count; ++i) {
            auto s = Sprite::create("MapFrame.png");
            s->setScale(kBand);
            s->setRotation(rotation);
            s->setPosition(from + step * (static_cast<float>(i) + 0.5f));
            frame->addChild(s);
        }
    };
    // Rounding up and then spacing the pieces evenly makes them overlap a little and never leave a
    // gap. For a width of 2048 and pieces of 300, 6.83 becomes 7 pieces, 292.6 apart.
    const int across = static_cast<int>(std::ceil(W / piece.width));
    // The side pieces are turned by a quarter, so it is still their width that runs along the edge
    // and divides the height.
    const int down = static_cast<int>(std::ceil(H / piece.width));
    band({0, t / 2}, {W / static_cast<float>(across), 0}, across, 0);            // bottom
    band({0, H - t / 2}, {W / static_cast<float>(across), 0}, across, 180);      // top
    band({t / 2, 0}, {0, H / static_cast<float>(down)}, down, 90);               // left
    band({W - t / 2, 0}, {0, H / static_cast<float>(down)}, down, 270);          // right
    const Vec2 corners[4] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
    for (const Vec2& c : corners) {
        auto s = Sprite::create("MapFrameCorner.png");
        s->setScale(kBand);
        const Size cs = s->getContentSize() * kBand;
        // Moves each corner inwards by half its drawn size, so that it ends flush with the two
        // edges it touches.
        s->setPosition(c.x == 0 ? cs.width / 2 : c.x - cs.width / 2, c.y == 0 ? cs.height / 2 : c.y - cs.height / 2);
        frame->addChild(s, 1);
    }
}

// Turns fractions of the map into points in the container: {0.5, 0.25} on a map of 2048 by 4096 is
// (1024, 1024). It needs the size that setUpMapBackground stores, so earlier calls would all give
// the origin.
Vec2 WorldMap::mapPoint(MapPoint f) const {
    return {f.fx * static_cast<float>(mapWidth_), f.fy * static_cast<float>(mapHeight_)};
}

Vec2 WorldMap::ornamentPoint(const std::string& name, MapPoint fallback) const {
    return mapPoint(WorldMapPositions::get().ornament(world_, name, fallback));
}

// The sprite belongs to decorations_; the returned pointer is only borrowed and is good for as
// long as the sprite stays there.
Sprite* WorldMap::addOrnament(const std::string& frame, Vec2 at, int z) {
    auto s = Sprite::createWithSpriteFrameName(frame);
    s->setPosition(at);
    decorations_->addChild(s, z);
    return s.get();
}

void WorldMap::createSettings() {
    settings_ = Settings::create(Settings::OnWorldMap);
    addChild(settings_, kSettingsZ, kTagSettings);
    // moveCamera may have locked the map before there was a panel to block, and
    // updateUnlockedLevels can rebuild the panel at any time, so the new one takes the lock over
    // here.
    if (mapLocked_) settings_->setIsBlockedToTrue();
}

void WorldMap::createWizardHand() {
    if (SaveGame::GetInstance()->getLevelUnlocked(1)) return; // level 2 is open
    MenuItemSprite* first = getLevelButton(1);
    // A map that has no button for level 1 gets no hand.
    if (!first) return;
    auto hand = Sprite::createWithSpriteFrameName("menu_tutorial_hand.png");
    hand->setRotation(180);
    const float h = hand->getContentSize().height;
    const float buttonTop = first->getPositionY() + first->getContentSize().height * first->getScaleY() / 2;
    // Half the hand's height above the button's top edge, so the hand rests on the button at the
    // low point of its movement.
    hand->setPosition(first->getPositionX(), buttonTop + h / 2);
    // The way up and the way down are equally long, so the hand returns to its place on every
    // round and does not drift.
    hand->runAction(RepeatForever::create(Sequence::of(MoveBy::create(0.8, {0, h * 0.15f}),
                                                       MoveBy::create(0.4, {0, -h * 0.15f}))));
    container_->addChild(hand, kHandZ, kTagWizardHand);
}

// -------------------------------------------------------------------- camera

Vec2 WorldMap::cameraTarget(Vec2 p) const {
    // Gives the container position that brings map point p to the middle of the screen. At scale 1
    // on a screen of 768 by 1024, p = (1000, 2000) gives (-616, -1488). The result may lie outside
    // the map's limits, so callers pass it through stayOnBounds.
    return {-p.x * container_->getScaleX() + screenW / 2.0f, -p.y * container_->getScaleY() + screenH / 2.0f};
}

Vec2 WorldMap::stayOnBounds(float x, float y) const {
    const float W = static_cast<float>(mapWidth_), H = static_cast<float>(mapHeight_);
    // The map always covers the screen: no strip past its edge shows, however
    // little (a camera centred on a level near the edge stops at the edge).
    const float sx = container_->getScaleX(), sy = container_->getScaleY();
    // The lowest position puts the map's far edge on the screen's far edge: 768 - 2048 = -1280 at
    // scale 1, so x = -1500 becomes -1280 and x = 200 becomes 0. The min with 0 keeps the lower
    // limit from passing the upper one, which std::clamp does not allow; a map smaller than the
    // screen stays at 0.
    const float minX = std::min(0.0f, screenW - sx * W), minY = std::min(0.0f, screenH - sy * H);
    return {std::clamp(x, minX, 0.0f), std::clamp(y, minY, 0.0f)};
}

// k counts the buttons of this map from 1 and is not a level number. Anything past the end goes to
// the last button. A k below 1 goes to the first and also sets currentLevel to this map's first
// level.
void WorldMap::cameraFocusOnLevel(int k) {
    if (levelButtons_.empty()) return;
    if (k < 1) {
        k = 1;
        GameManager::GetInstance()->currentLevel = firstLevel_ + 1;
    }
    // k is at least 1 by now, so the conversion to an unsigned type cannot wrap round to a huge
    // index.
    const size_t index = std::min(static_cast<size_t>(k), levelButtons_.size()) - 1;
    const Vec2 target = cameraTarget(levelButtons_[index]->getPosition());
    container_->setPosition(stayOnBounds(target.x, target.y));
}

// firstLevel_ and lastLevel_ count from 0 while level numbers count from 1, hence the + 1 in the
// comparisons. With firstLevel_ at 105, level 106 is the first button and level 108 the third.
void WorldMap::cameraFocusOnLevel() {
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->unlockAnimationPending ? gm->currentLevel : gm->getLastUnlockedLevel();
    if (level > kSecretBase) {
        // A secret level's camera goes to its own button.
        if (MenuItemSprite* b = getLevelButton(level)) {
            const Vec2 t = cameraTarget(b->getPosition());
            container_->setPosition(stayOnBounds(t.x, t.y));
            return;
        }
    }
    // A level beyond this map shows the map's end; one before it, its start.
    if (level > lastLevel_ + 1) cameraFocusOnLevel(static_cast<int>(levelButtons_.size()));
    else if (level < firstLevel_ + 1) cameraFocusOnLevel(1);
    else cameraFocusOnLevel(level - firstLevel_);
}

// Holds three things together: the flag that the wheel and several popups check, the container's
// own panning, and the settings panel. unlockTouch must release the same three. During initMap the
// panel does not exist yet, hence the null check.
void WorldMap::lockMap() {
    mapLocked_ = true;
    container_->setLocked(true);
    if (settings_) settings_->setIsBlockedToTrue();
}

void WorldMap::unlockTouch() {
    mapLocked_ = false;
    container_->setLocked(false);
    if (settings_) settings_->setIsBlockedToFalse();
}

// Places the camera in one of three ways, tried in this order: a finished first world, nothing to
// reveal, or the flight to a newly opened level. The first must come before the others because
// both flags may be set at once.
void WorldMap::moveCamera() {
    GameManager* gm = GameManager::GetInstance();
    const bool loggedIn = FacebookCaller::isLoggedIn();

    // The last level of the first world was just won.
    if (gm->worldCompletedPending && world_ == 1) {
        // Both flags are cleared before returning, so the congratulations come once and the next
        // map built does not take the same win for a level to reveal.
        gm->worldCompletedPending = false;
        gm->unlockAnimationPending = false;
        lockMap();
        cameraFocusOnLevel(static_cast<int>(levelButtons_.size()));
        if (loggedIn) showPlayerPhotoInLevel(lastLevel_ + 1);
        scheduleOnce([this](float) { showWorldCompletedPopUp(); }, 1.0, "worldCompleted");
        return;
    }

    // Nothing to reveal.
    if (!gm->unlockAnimationPending || unlockingLevel_ < 0) {
        cameraFocusOnLevel();
        if (loggedIn) showPlayerPhoto();
        return;
    }

    // A first win opened level L: fly from the level before it to L and
    // reveal it.
    const int L = unlockingLevel_;
    lockMap();
    // Either button may be missing. Without the first, the flight starts from where the container
    // stands; without the second, the camera does not move.
    MenuItemSprite* from = buttonBefore(L);
    MenuItemSprite* to = getLevelButton(L);
    if (from) {
        const Vec2 t = cameraTarget(from->getPosition());
        container_->setPosition(stayOnBounds(t.x, t.y));
    }
    if (to) {
        const Vec2 t = cameraTarget(to->getPosition());
        // Both ends of the flight are within the limits, so every point between them is too. That
        // holds only while the scale stays the same, which the lock set above ensures for the
        // wheel.
        container_->runAction(EaseSineInOut::create(MoveTo::create(kUnlockDelay, stayOnBounds(t.x, t.y))));
    }
    if (loggedIn) {
        // With no button before L, the photo is put at L from the start.
        const int before = from ? from->getTag() : L;
        showPlayerPhotoInLevel(before);
        // The photo and its frame are separate nodes, looked up after showPlayerPhotoInLevel
        // because either may be absent. They take as long as the camera, so all arrive together.
        Node* photo = container_->getChildByTag(kTagPlayerPhoto);
        Node* frame = container_->getChildByTag(kTagPlayerPhotoFrame);
        const Vec2 place = photoPlace(L, true);
        if (photo) photo->runAction(MoveTo::create(kUnlockDelay, place));
        if (frame) frame->runAction(MoveTo::create(kUnlockDelay, place));
    }
    animateUnlock(L);
    // One win can open a secret level as well; both are revealed during the same flight.
    if (unlockingSecret_ > 0) animateUnlock(unlockingSecret_);
    scheduleOnce(
        [this, L](float) {
            // The extra button stands for no playable level, so reaching it brings the
            // congratulations in place of a level popup.
            if (L == kExtraButton) showCongratulationsPopUp();
            else openLevelPopUp();
        },
        kUnlockPopUpDelay, "unlockPopUp");
    scheduleOnce([this](float) { unlockTouch(); }, kUnlockEndDelay, "unlockEnd");
    // The delay equals the flight's length, so the sound comes as the camera arrives.
    SoundManager::GetInstance()->playWithDelay("LevelUnlocked.mp3", static_cast<float>(kUnlockDelay));
}

// -------------------------------------------------------------------- popups

bool WorldMap::isLevelPopUpOpen() const { return getChildByTag(kTagLevelPopUp) != nullptr; }

void WorldMap::openLevelPopUp() {
    // Guards by tag and not with alive(), so a level popup that is still closing also holds off a
    // new one until it has left the map.
    if (getChildByTag(kTagLevelPopUp)) return;
    const bool online = services().isWebServiceOn && services().isWebServiceOn();
    auto popup = LevelPopUp::create(online ? 0.61f : 0.5f);
    // A popup that could not be built is dropped before it is added, so the map is not left
    // covered by an empty one. The other popups here keep the same rule.
    if (!popup->isBuilt()) return;
    addChild(popup, kPopUpZ, kTagLevelPopUp);
    levelPopUp_ = popup;
}

void WorldMap::showSecretLevelLockedPopUp(Node* sender) {
    // Ignores the button while the map is being dragged, so that a finger moving the map does not
    // open the popup.
    if (alive(levelLockedPopUp_) || mapLocked_ || container_->isDragged()) return;
    PopUp::playSound(PopUp::kSoundButton);
    const int n = sender ? sender->getTag() - kSecretBase : 0;
    // The button's tag carries the secret level's number above kSecretBase. If that level asks for
    // 30 stars and the player has 22, the popup says 8. The count passed on is never below 1, even
    // when the stars already suffice.
    const int missing = LevelDesign::secretLevelStarsRequired(n) - GameManager::GetInstance()->getTotalStars();
    auto popup = LevelLockedPopUp::create(std::max(1, missing));
    if (!popup->isBuilt()) return;
    addChild(popup, kPopUpZ, kTagLevelLockedPopUp);
    levelLockedPopUp_ = popup;
}

void WorldMap::closeLevelLockedPopUp() {
    if (auto p = levelLockedPopUp_.lock()) p->closePopUp(PopUp::CloseUp);
    // Forgets the popup at once, while it may still be moving out, so the next press can open a
    // new one.
    levelLockedPopUp_.reset();
}

void WorldMap::showSelectWorldPopUp() {
    if (mapLocked_ || alive(selectWorldPopUp_)) return;
    PopUp::playSound(PopUp::kSoundButton);
    auto popup = SelectWorldPopUp::create();
    if (!popup->isBuilt()) return;
    addChild(popup, kPopUpZ, kTagSelectWorldPopUp);
    selectWorldPopUp_ = popup;
}

// Has no check for mapLocked_, unlike showSelectWorldPopUp: moveCamera locks the map a second
// before this runs, so such a check would keep the popup from ever appearing.
void WorldMap::showWorldCompletedPopUp() {
    if (alive(worldCompletedPopUp_)) return;
    auto popup = WorldCompletedPopUp::create();
    if (!popup->isBuilt()) return;
    addChild(popup, kPopUpZ, kTagWorldCompletedPopUp);
    worldCompletedPopUp_ = popup;
}

void WorldMap::showCongratulationsPopUp() {
    if (alive(congratulationsPopUp_)) return;
    auto popup = Congratulations::create();
    if (!popup->isBuilt()) return;
    addChild(popup, kPopUpZ, kTagCongratulationsPopUp);
    congratulationsPopUp_ = popup;
}

void WorldMap::showDailyGift() {
    // The gift popup is made by the service, so this check against a second one works only if the
    // service adds it to this map under kTagDailyGiftPopUp.
    if (mapLocked_ || getChildByTag(kTagDailyGiftPopUp)) return;
    if (services().openDailyGift) services().openDailyGift(*this);
}

void WorldMap::showMailPopUp() {
    if (services().openMail) services().openMail(*this);
}

void WorldMap::showAskFriendsPopUp() {
    if (services().openAskFriends) services().openAskFriends(*this);
}

bool WorldMap::isQuitPopUpOpen() const { return alive(quitPopUp_); }

// The strip has to be asked about first: anyPopUpOpen counts an open strip too, and would use up
// the key without putting the strip away.
void WorldMap::onBackKey() {
    // Open dialogs take the key before the map does; whatever else is open
    // over the map closes first. Only the bare map offers to quit.
    if (settings_ && settings_->isOpen()) {
        settings_->hideSettings();
        return;
    }
    if (anyPopUpOpen()) return;
    showQuitPopUp();
}

void WorldMap::showQuitPopUp() {
    if (alive(quitPopUp_)) return;
    auto popup = PopUp::create(0.55f, PopUp::StyleSmall, PopUp::OpenFromTop);
    if (!popup->isBuilt()) return;
    popup->addImage("PopUpStrips.png", {0.19f, 0.88f}, PopUp::ImageStyle().scale(0.5f, 1).flip());
    popup->addImage("PopUpStrips.png", {0.8f, 0.88f}, PopUp::ImageStyle().scale(0.6f, 1));
    // getContentSize leaves out the scale, so the fit below multiplies by the same 1.8. A plate
    // 200 wide gives the title 200 * 1.8 * 0.76 = 273.6. The two factors must change together.
    Sprite* plate = popup->addImage("TargetNumberBack.png", {0.491f, 0.88f}, PopUp::ImageStyle().scale(1.8f));
    Label* title = popup->addLabel("Quit Game", {0.49f, 0.89f}, 48, Color3B::white());
    // A margin inside the plate's rim on every side.
    GameManager::fitFontInBox(title, {plate->getContentSize().width * 1.8f * 0.76f,
                                      plate->getContentSize().height * 1.8f * 0.7f});
    // The popup owns its buttons and they own these callbacks; a shared pointer here would make
    // the popup keep itself alive for good.
    std::weak_ptr<PopUp> weak = popup;
    // Back to the map: the button and the back key say so.
    popup->setBackButton(popup->addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.5f},
                                          [weak](Node* sender) {
                                              if (auto p = weak.lock()) p->closePopUpByButton(sender);
                                          },
                                          PopUp::ButtonStyle().caption("Cancel", 80).tag(-1)));
    popup->addButton("ButtonEndGame.png", "ButtonEndGame.png", {0.5f, 0.25f},
                     [weak](Node*) {
                         auto p = weak.lock();
                         // Only a press that takeFirstPress accepts ends the game, so a quick
                         // second tap does nothing.
                         if (!p || !p->takeFirstPress()) return;
                         PopUp::playSound(PopUp::kSoundButton);
                         Director::getInstance().end();
                     },
                     PopUp::ButtonStyle().caption("End Game", 70));
    addChild(popup, kPopUpZ, kTagQuitPopUp);
    quitPopUp_ = popup;
}

void WorldMap::reloadWorldMap() { GameManager::GetInstance()->runSceneWithID(SceneWorldMap); }

// Rebuilds everything that depends on which levels are open, without reloading the scene. The
// camera, the background and the lock stay as they are.
void WorldMap::updateUnlockedLevels() {
    hideFacebookPhoto();
    container_->removeChildByTag(kTagWizardHand);
    if (settings_) {
        // The help and the settings popup hang on the running scene and not under the panel, so
        // removing the panel would leave them behind with their owner gone. They must be closed
        // first.
        settings_->closePopUps();
        settings_->removeFromParent();
        settings_.reset();
    }
    removeLevelButtons();
    // The buttons come back before the hand and the photos, which are placed by them.
    // createWizardHand adds nothing if the synchronised progress already has level 2 open.
    createLevelButtons();
    createSecretLevelButtons();
    createWizardHand();
    createSettings();
    friendsPhotosShown_ = false;
    if (FacebookCaller::isLoggedIn()) {
        showPlayerPhoto();
        showFriendsPhoto();
    }
    FacebookCaller::removeLoading();
}
