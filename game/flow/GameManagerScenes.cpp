// GameManager's scene flow: switching scenes, the layers each scene
// registers, the delayed save and the "Please Wait" notice.

#include "game/flow/GameManager.h"

#include "engine/core/Motion.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "game/bridge/CorvelLog.h"
#include "game/flow/Screen.h"
#include "game/progress/SaveGame.h"

#include <algorithm>

namespace {

constexpr engine::Color3B kFadeColor{0, 10, 30};
constexpr int kPleaseWaitZ = 30;

// Maps a scene to its index in builders_. Callers must rule out -1 before they index with it.
int builderSlot(SceneTypes id) {
    switch (id) {
    case SceneLoading: return 0;
    case SceneWorldMap: return 1;
    case SceneGame: return 2;
    }
    return -1;
}

// The pointer returned does not keep the node alive: use it at once and do not store it. It is
// null once the node is gone.
engine::Node* alive(const std::weak_ptr<engine::Node>& w) {
    auto p = w.lock();
    return p ? p.get() : nullptr;
}

// Only one world's map pictures stay in memory.
void prepareWorldTextures(int world) {
    auto& textures = engine::TextureCache::getInstance();
    auto& frames = engine::SpriteFrameCache::getInstance();
    if (world == 1) {
        textures.removeTextureForKey("BackgroundWorld2.png");
        textures.removeTextureForKey("WorldMap2A.png");
        frames.removeSpriteFramesFromFile("MapOrnaments2.plist");
        textures.removeUnusedTextures();
        frames.addSpriteFramesWithFile("MapOrnaments1.plist");
    } else {
        for (const char* name : {"BackgroundWorld1.png", "WorldMap1A.png", "WorldMap1B.png", "WorldMap1C.png",
                                 "WorldMap1D.png"})
            textures.removeTextureForKey(name);
        frames.addSpriteFramesWithFile("MapOrnaments2.plist");
    }
}

} // namespace

// A later builder for the same scene replaces the earlier one, and an id without a slot is
// ignored.
void GameManager::setSceneBuilder(SceneTypes id, SceneBuilder builder) {
    int slot = builderSlot(id);
    if (slot >= 0) builders_[slot] = std::move(builder);
}

void GameManager::runSceneWithID(SceneTypes id) {
    // Only the map and the game can be switched to here, although the loading scene has a builder
    // slot too. This also ensures that builderSlot below never returns -1.
    if (id != SceneWorldMap && id != SceneGame) {
        CorvelLog::uLog("[Game Manager] Unknow ID, cannot switch scenes (%d)", static_cast<int>(id));
        return;
    }
    // Kept for the way back. The two scene ids change before the builder runs, so code called
    // during the build already sees the new scene as current.
    SceneTypes before = previousScene;
    previousScene = currentScene;
    currentScene = id;

    // A window resized since the last scene: this one is laid out for it.
    applyPendingVisibleSize();
    // Comes before the build so that the new map finds its ornament frames loaded.
    if (id == SceneWorldMap) prepareWorldTextures(currentWorld);
    const SceneBuilder& build = builders_[builderSlot(id)];
    std::shared_ptr<engine::Scene> scene = build ? build() : nullptr;
    if (!scene) {
        CorvelLog::uLog("[Game Manager] The scene %d could not be built", static_cast<int>(id));
        // Undoes the switch, in this order. With A previous and B current, a request for C makes
        // them B and C; copying B back first and then restoring A gives the old pair, while the
        // reverse order would lose B.
        currentScene = previousScene;
        previousScene = before;
        return;
    }
    auto& director = engine::Director::getInstance();
    // The first scene has nothing to fade from, so it is run directly.
    if (director.getRunningScene())
        director.replaceScene(scene, engine::Motion::fade(kSceneFadeSeconds), kFadeColor);
    else
        director.runWithScene(scene);
}

void GameManager::setLoadingLayer(const std::shared_ptr<engine::Node>& layer) { loadingLayer_ = layer; }
void GameManager::setWorldMapLayer(const std::shared_ptr<engine::Node>& layer) { worldMapLayer_ = layer; }

// Layer and hooks are set together, so the win, lose and label calls go to the game screen
// registered last.
void GameManager::setGameLayer(const std::shared_ptr<engine::Node>& layer, LevelScreenHooks hooks) {
    gameLayer_ = layer;
    hooks_ = std::move(hooks);
}

engine::Node* GameManager::getLoadingLayer() const { return alive(loadingLayer_); }
engine::Node* GameManager::getWorldMapLayer() const { return alive(worldMapLayer_); }
engine::Node* GameManager::getGameLayer() const { return alive(gameLayer_); }

// Returns the current scene's registered layer, not the engine's Scene. It is null while that
// layer is unregistered or already destroyed, so callers must check.
engine::Node* GameManager::getCurrentScene() const {
    if (inLoading() && getLoadingLayer()) return getLoadingLayer();
    if (inWorldMap() && getWorldMapLayer()) return getWorldMapLayer();
    if (inGameLayer() && getGameLayer()) return getGameLayer();
    return nullptr;
}

// Puts the save off to a scheduled call on the current layer. Without a layer to schedule on, it
// saves at once, so the request is not lost.
void GameManager::callSaveWithDelay() {
    engine::Node* layer = getCurrentScene();
    if (!layer) {
        saveWithDelay();
        return;
    }
    layer->scheduleOnce([](float) { GameManager::GetInstance()->saveWithDelay(); }, 0, "saveWithDelay");
}

void GameManager::saveWithDelay() {
    SaveGame* save = SaveGame::GetInstance();
    save->saveLevelsForAndroid();
    save->flush();
}

namespace {
GameManager::NoticeBuilder& pleaseWaitBuilder() {
    // Created on first use, so the builder can be set before any GameManager exists.
    static GameManager::NoticeBuilder build;
    return build;
}
} // namespace

void GameManager::setPleaseWaitBuilder(NoticeBuilder builder) { pleaseWaitBuilder() = std::move(builder); }

void GameManager::showFacebookRequestsLoading() {
    // Allows one notice at a time. pleaseWait_ is a weak reference, so a notice destroyed along
    // with its layer does not block the next one.
    if (pleaseWait_.lock()) return;
    engine::Node* layer = getCurrentScene();
    if (!layer || !pleaseWaitBuilder()) return;
    std::shared_ptr<engine::Node> notice = pleaseWaitBuilder()();
    if (!notice) return;
    layer->addChild(notice, kPleaseWaitZ);
    pleaseWait_ = notice;
}

void GameManager::removeFacebookRequestsLoading() {
    auto notice = pleaseWait_.lock();
    // A notice is taken down only from the current layer; one on another layer is left to that
    // layer. The reference is cleared either way, so a new notice can be shown.
    if (notice && notice->getParent() && notice->getParent() == getCurrentScene()) notice->removeFromParent();
    pleaseWait_.reset();
}

void GameManager::callShowFacebookRequestsLoading() {
    engine::Node* layer = getCurrentScene();
    // Without a layer the request is dropped, since there is nothing to show the notice on.
    if (!layer) return;
    layer->scheduleOnce([](float) { GameManager::GetInstance()->showFacebookRequestsLoading(); }, 0,
                        "showFacebookRequestsLoading");
}

// Shrinks a label that is too wide or too high and leaves one that fits alone. Both axes share one
// scale, the smaller of the two, so the letters keep their shape. At scale 1, a text of 200 x 50
// in a box of 100 x 40 gives 0.5 and 0.8, so 0.5 is set.
void GameManager::fitFontInBox(engine::Label* label, const engine::Size& box) {
    if (!label) return;
    const engine::Size text = label->getContentSize();
    const float s = label->getScale();
    float fitted = 0;
    bool shrink = false;
    if (text.width > box.width && text.width > 0) {
        fitted = s * box.width / text.width;
        shrink = true;
    }
    if (text.height > box.height && text.height > 0) {
        const float sy = s * box.height / text.height;
        fitted = shrink ? std::min(fitted, sy) : sy;
        shrink = true;
    }
    if (shrink) label->setScale(fitted);
}
