/*
 * Shows the loading picture and spreads the preloading over several frames. create() makes the
 * layer, builds its children and registers it with GameManager; onEnter() then starts a chain in
 * which runStep() loads one row of the table, lights that row's star and schedules the next. done_
 * holds the index of the one step allowed to run next, which keeps the steps in order. The last
 * step calls finish(), which passes control through GameManager to the requested level or to the
 * world map.
 */
#include "game/start/Loading.h"

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "game/bridge/CorvelLog.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/leveldata/LevelDesign.h"

namespace {

// Serves both as the sprite's file name in build() and as the cache key in finish(); the two must
// match for the picture to leave the cache.
constexpr const char* kBackground = "LoadingBackground.png";
constexpr int kFirstWorldTwoLevel = 106;

// The music tracks play from their own stream; decoding them whole as
// effects would only hold megabytes of sound nobody plays.
bool isMusic(const char* name) {
    // The std::string makes == compare characters; between two plain char pointers it would
    // compare addresses.
    const std::string n = name;
    return n == SoundManager::kMapMusic || n == SoundManager::kMovesLevelMusic || n == SoundManager::kTimeLevelMusic;
}

// Frames presented so far, or -1 without a drawing backend (headless, and
// the tests' own clock), where each step simply takes the next frame.
int64_t presentedFrames() {
    // The -1 turns off the wait in runStep(), which holds back only for counts of 0 or more.
    const engine::Director& d = engine::Director::getInstance();
    const engine::Backend* b = d.getBackend();
    if (!b || b->isHeadless()) return -1;
    return d.framesPresented();
}

} // namespace

// The row number is both the load order and the star's index. The last row is empty on purpose:
// that step loads nothing, lights the fifth star and calls finish().
const std::array<Loading::Step, Loading::kSteps>& Loading::steps() {
    static const std::array<Step, kSteps> table{{
        {{"MagicWand.mp3", "Broom.mp3", "RollingSphere.mp3", "BlackHole.mp3", "Abracadabra.mp3", "ButtonPressed.mp3",
          "Combo1.mp3", "Combo2.mp3", "Combo3.mp3", "Combo4.mp3", "Combo5.mp3", "Combo6.mp3", "Combo7.mp3",
          "Combo8.mp3", "CrystalBallCreation.mp3", "FrogSwallowing.mp3", "FrogDamaged1.mp3", "FrogDamaged2.mp3"},
         {"MapHud.plist", "PopUps1.plist", "Help.plist", "BoardOrbs.plist"},
         {}},
        {{"EventSound.mp3", "Highscore.mp3", "LevelFailed.mp3", "LevelUnlocked.mp3", "LevelWin.mp3",
          "MagicBookCreation.mp3", "MagicFireCreation.mp3", "OrbLand.mp3"},
         {"BoardHud.plist", "BoardRollingSphere.plist", "BigBoosters1.plist", "Characters1.plist",
          "Characters2.plist", "RequestPopUp.plist", "SelectWorldPopUp.plist"},
         {}},
        {{"Swipe.mp3", "Thunders.mp3", "TimeWarning.mp3", "TimeWarning2.mp3", "MagicFire.mp3", "CrystalBall.mp3",
          "Bats.mp3", "FlamingCross.mp3", "FireCrystalCombo.mp3", "CrystalBall2.mp3", "WizardSpell1.mp3",
          "WizardSpell2.mp3", "TimeBombExplosion.mp3", "TimeBombWarning.mp3", "OrbCollected.mp3"},
         {"HalloweenSale.plist", "Leaderboard.plist", "MapOrnaments1.plist", "MapOrnaments2.plist"},
         {"MapFrame.png", "MapFrameCorner.png", "CrystalBallPiece.png", "menu_popup_big.png", "ParticleStar.png",
          "PopUpPremium.png", "SellBackgroundBooster.png", "SellBackgroundBoosterNumber.png", "Smoke.png",
          "StarParticle.png", "menu_scroll_back_small.png"}},
        {{"BoardIn.mp3", "BoardOut.mp3", "PopUpOut.mp3", "PotionDrop.mp3", "PopUpIn.mp3", "Star1.mp3", "Star2.mp3",
          "Star3.mp3", "SpiderWebCreation.mp3", "SpiderDamaged.mp3", "IceCreation.mp3", "PenguinDamaged1.mp3",
          "PenguinDamaged2.mp3", "NocturnaTheme.mp3", "LevelMoves.mp3", "LevelTime.mp3"},
         {},
         {}},
        {{}, {}, {}},
    }};
    return table;
}

std::shared_ptr<engine::Scene> Loading::scene(int startLevel) {
    auto scene = engine::Scene::create();
    scene->addChild(create(startLevel));
    return scene;
}

// Use this rather than the bare constructor: until build() has run, stars_ holds null pointers,
// and runStep() dereferences them unchecked.
std::shared_ptr<Loading> Loading::create(int startLevel) {
    auto layer = std::make_shared<Loading>(startLevel);
    layer->build();
    GameManager::GetInstance()->setLoadingLayer(layer);
    return layer;
}

Loading::Loading(int startLevel) : startLevel_(startLevel) {}

void Loading::build() {
    using namespace engine;
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    setContentSize({w, h});
    // The stars come from this atlas, so it goes first.
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("BigBoosters2.plist");

    auto background = Sprite::create(kBackground);
    // Hung from the top edge, so a picture taller or shorter than the screen differs at the
    // bottom, where the strip is drawn over it.
    background->setAnchorPoint({0.5f, 1});
    background->setPosition(w * 0.5f, h);
    addChild(background, 0);

    auto strip = LayerColor::create({0, 0, 0, 255}, w, h * 0.13f);
    addChild(strip, 1);
    // The band starts where the strip ends: with h = 1024 the strip reaches up to about 133 and
    // the band from there to about 236.
    auto band = LayerGradient::create({0, 0, 0, 255}, {0, 0, 0, 0});
    band->setContentSize({w, h * 0.1f});
    band->setPosition(0, h * 0.13f);
    addChild(band, 1);

    auto word = Label::createWithBMFont("font.fnt", "Loading", TextHAlign::Center);
    word->setAnchorPoint({0.5f, 0.5f});
    word->setScale(sizeM * 0.3f);
    word->setPosition(w / 2, h * 0.09f);
    addChild(word, 2);

    for (int i = 0; i < kSteps; ++i) {
        auto star = Sprite::createWithSpriteFrameName("Star3.png");
        // The row is centred: x runs from 0.3w for star 0 to 0.7w for star 4, so 230 to 538 with w
        // = 768.
        star->setPosition(w * (0.3f + 0.1f * static_cast<float>(i)), h * 0.045f);
        star->setColor(kStarOff);
        star->setScale(kStarOffScale);
        addChild(star, 2);
        // A bare pointer: the layer's child list keeps the star alive, so a star must not be
        // removed while steps remain.
        stars_[static_cast<size_t>(i)] = star.get();
    }
    // Its pictures decode side by side while the first frame is prepared.
    TextureCache::getInstance().prefetchPending();
}

void Loading::onEnter() {
    engine::Layer::onEnter();
    // Entering again must not start a second chain of steps.
    if (started_) return;
    started_ = true;
    // The loading screen shows before the first step, with its stars grey.
    presentedAtStep_ = presentedFrames();
    scheduleOnce([this](float) { runStep(0); }, 0, "loadingStep");
}

void Loading::runStep(int index) {
    // With done_ at 2 only runStep(2) goes on; a repeated, early or out-of-range call does
    // nothing.
    if (index < 0 || index >= kSteps || index != done_) return;
    // One step per frame on screen: when the clock catches up with several
    // frames at once, the next step waits until the last one has been seen.
    const int64_t presented = presentedFrames();
    // If 7 frames were presented on entering, step 0 waits while the count is 7 and runs at 8;
    // step 1 then waits for 9.
    if (presented >= 0 && presented == presentedAtStep_) {
        scheduleOnce([this, index](float) { runStep(index); }, 0, "loadingStep");
        return;
    }
    presentedAtStep_ = presented;
    const Step& step = steps()[static_cast<size_t>(index)];
    auto& audio = engine::AudioEngine::getInstance();
    for (const char* s : step.sounds) {
        if (isMusic(s)) {
            audio.preloadBackgroundMusic(s);
        } else {
            audio.preloadEffect(s);
        }
    }
    for (const char* a : step.atlases) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(a);
    for (const char* t : step.textures) engine::TextureCache::getInstance().addImage(t);

    engine::Sprite* star = stars_[static_cast<size_t>(index)];
    star->setColor(engine::Color3B::white());
    star->setScale(kStarOnScale);
    // Must be set before the next step runs, since runStep(index + 1) is dropped unless done_
    // equals its index.
    done_ = index + 1;

    if (index == kSteps - 1) {
        finish();
        return;
    }
    scheduleOnce([this, index](float) { runStep(index + 1); }, 0, "loadingStep");
}

void Loading::finish() {
    GameManager* gm = GameManager::GetInstance();
    engine::TextureCache::getInstance().removeTextureForKey(kBackground);
    if (startLevel_ > 0) {
        // Set before the scene change because the level's scene builder takes no arguments.
        gm->currentLevel = startLevel_;
        gm->currentWorld = LevelDesign::worldOfLevel(startLevel_);
        CorvelLog::uLog("[Loading] straight to level %d", startLevel_);
        gm->runSceneWithID(SceneGame);
        // Still being in the loading scene is the sign that the level did not open; control then
        // falls through to the map, and currentWorld is chosen again.
        if (!gm->inLoading()) return;
        CorvelLog::uLog("[Loading] level %d cannot be played; opening the map", startLevel_);
    }
    // A last unlocked level of 105 gives world 1, 106 gives world 2.
    gm->currentWorld = gm->getLastUnlockedLevel() < kFirstWorldTwoLevel ? 1 : 2;
    gm->runSceneWithID(SceneWorldMap);
}
