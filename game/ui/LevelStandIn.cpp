/*
 * Plays a level's course with four buttons in place of a board. create() hands GameManager a set
 * of hooks and then builds the screen for its current level; entering the layer starts the game,
 * the music and the timer that takes a life. A button leads to finish(), which books a score and
 * passes on to gameWin() or gameLose(), while the hooks lead back into this layer to open a popup
 * or change the scene. Two flags that are never reset keep this in order: ended_ lets the level
 * end once, and leaving_ lets one scene change be queued.
 */
#include "game/ui/LevelStandIn.h"

#include "engine/actions/Action.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/level/LevelDesign.h"
#include "game/ui/GameLosePopUp.h"
#include "game/ui/GameWinPopUp.h"

#include <cstdio>

namespace {

constexpr const char* kFont = "Magic School One.ttf";

// Numbers outside 2 to 6 fall through to the target score text, so the caller gets a caption for
// any mission.
const char* missionText(int mission) {
    switch (mission) {
    case 2: return "Clear every spider web";
    case 3: return "Bring the potions down";
    case 4: return "Defeat every enemy";
    case 5: return "Break all the ice";
    case 6: return "Collect the orders";
    default: return "Reach the target score";
    }
}

// Takes sizes before screen scaling: sizeM multiplies both the font and the shadow offset, so the
// shadow keeps its proportion to the letters.
engine::LabelPtr text(const std::string& s, float size, engine::Color3B c = engine::Color3B::white()) {
    auto l = engine::Label::createWithTTF(s, kFont, size * sizeM);
    l->setTextColor({c.r, c.g, c.b, 255});
    l->enableShadow({0, 0, 0, 160}, {2 * sizeM, -2 * sizeM});
    return l;
}

} // namespace

std::shared_ptr<engine::Scene> LevelStandIn::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

// The hooks go to GameManager, which outlives a single level, so they hold the layer weakly: a
// hook called after the layer is gone does nothing, and the hooks alone don't keep the layer in
// memory.
std::shared_ptr<LevelStandIn> LevelStandIn::create() {
    auto layer = std::make_shared<LevelStandIn>();
    std::weak_ptr<LevelStandIn> weak = layer;
    LevelScreenHooks hooks;
    hooks.showGameWin = [weak] {
        if (auto l = weak.lock()) l->callWithDelay(0.5, [l] { l->showGameWinPopUp(); });
    };
    // Both loss hooks end in showGameLosePopUp(), this one after half a second and the next at
    // once. If both fire, the check of losePopUp_ there keeps a second popup from opening over the
    // first.
    hooks.loserGiveUp = [weak] {
        if (auto l = weak.lock()) l->callWithDelay(0.5, [l] { l->showGameLosePopUp(); });
    };
    hooks.showGameLosePopUp = [weak] {
        if (auto l = weak.lock()) l->showGameLosePopUp();
    };
    hooks.callBackToWorldMap = [weak] {
        if (auto l = weak.lock()) l->callBackToWorldMap();
    };
    hooks.openLevelPopUp = [weak] {
        if (auto l = weak.lock()) l->openLevelPopUp();
    };
    GameManager::GetInstance()->setGameLayer(layer, std::move(hooks));
    layer->build();
    return layer;
}

LevelStandIn::LevelStandIn() = default;

// Each call gets a carrier node of its own, so several waits can run side by side. The sequence
// calls `fn` first and removes the carrier last.
void LevelStandIn::callWithDelay(double seconds, std::function<void()> fn) {
    auto carrier = engine::Node::create();
    addChild(carrier);
    carrier->runAction(engine::Sequence::of(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn)),
                                            engine::RemoveSelf::create()));
}

// Stacks the screen by z-order: picture 0, shade 1, texts 2, buttons 3. The popups come in at 20,
// above all of these.
void LevelStandIn::build() {
    using namespace engine;
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);

    auto back = Sprite::create(LevelDesign::backgroundPicture(level));
    Size bs = back->getContentSize();
    // The larger ratio makes the picture cover the screen, with the excess hanging over the edges.
    // On a 1000 x 2000 screen a 500 x 800 picture has ratios 2 and 2.5; 2.5 gives 1250 x 2000. An
    // empty picture keeps its scale, which avoids a division by zero.
    if (bs.width > 0 && bs.height > 0) back->setScale(std::max(w / bs.width, h / bs.height));
    back->setPosition(w / 2, h / 2);
    addChild(back, 0);
    auto shade = LayerColor::create({0, 0, 0, 110}, w, h);
    addChild(shade, 1);

    char buf[64];
    // Ids above 10000 are shown by their distance from it: 10003 reads "Special 3", while 12 reads
    // "Level 12".
    if (level > 10000)
        std::snprintf(buf, sizeof buf, "Special %d", level - 10000);
    else
        std::snprintf(buf, sizeof buf, "Level %d", level);
    auto title = text(buf, 80);
    title->setPosition(w / 2, h * 0.8f);
    addChild(title, 2);
    auto mission = text(missionText(LevelDesign::getLevelMission(level)), 40, {255, 214, 120});
    mission->setPosition(w / 2, h * 0.71f);
    GameManager::fitFontInBox(mission.get(), {w * 0.9f, h * 0.08f});
    addChild(mission, 2);
    std::snprintf(buf, sizeof buf, "Target: %d", LevelDesign::getTargetScore(level));
    auto target = text(buf, 36);
    target->setPosition(w / 2, h * 0.65f);
    addChild(target, 2);
    auto note = text("The board comes here", 26, {200, 190, 230});
    note->setPosition(w / 2, h * 0.58f);
    addChild(note, 2);

    auto menu = Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 3);
    const char* captions[4] = {"Win  *", "Win  * *", "Win  * * *", "Lose"};
    const char* faces[4] = {"ButtonUnlockGreen.png", "ButtonUnlockGreen.png", "ButtonUnlockGreen.png",
                            "ButtonEndGame.png"};
    // Rows 0 to 2 win with 1 to 3 stars and carry tags base + 1 to base + 3; row 3 passes 0 stars,
    // a loss, and carries base + 4. The heights step down from 0.46 to 0.175 of the screen.
    for (int i = 0; i < 4; ++i) {
        auto up = Sprite::createWithSpriteFrameName(faces[i]);
        auto down = Sprite::createWithSpriteFrameName(faces[i]);
        // Both looks use the same picture, so the dark tint is what makes a press visible.
        down->setColor({80, 80, 80});
        const int stars = i < 3 ? i + 1 : 0;
        auto item = MenuItemSprite::create(up, down, [this, stars](MenuItem*) { finish(stars); });
        item->setPosition(w / 2, h * (0.46f - 0.095f * static_cast<float>(i)));
        menu->addItem(item, 0, kTagButtonsBase + (i < 3 ? i + 1 : 4));
        auto caption = text(captions[i], 40);
        // The caption is a child of the button, so its place is counted from the button's own
        // corner; half the picture's size centres it.
        caption->setPosition(up->getContentSize().width / 2, up->getContentSize().height / 2);
        GameManager::fitFontInBox(caption.get(), {up->getContentSize().width * 0.84f, up->getContentSize().height * 0.8f});
        item->addChild(caption, 2);
    }
}

void LevelStandIn::onEnter() {
    engine::Layer::onEnter();
    GameManager* gm = GameManager::GetInstance();
    gm->newGame();
    // A limiter of 1 picks the music of timed levels; any other value gets the music of move
    // levels.
    SoundManager::GetInstance()->playBackgroundMusic(LevelDesign::getLevelLimiter(gm->currentLevel) == 1
                                                         ? SoundManager::kTimeLevelMusic
                                                         : SoundManager::kMovesLevelMusic);
    // Playing costs a life; a win gives it back.
    scheduleOnce([](float) { GameManager::GetInstance()->reduceLifes(); }, 1.0, "takeLife");
}

// `stars` must not be above 3, the last entry of the percent table. With a target of 1000, one,
// two and three stars add 1000, 1500 and 2000 points, and a loss adds 500; the divisions drop
// fractions. Score and flags are set before gameWin() or gameLose() is called, so those find the
// result complete.
void LevelStandIn::finish(int stars) {
    if (ended_) return;
    ended_ = true;
    SoundManager::playEffect(SoundManager::kButtonSound);
    GameManager* gm = GameManager::GetInstance();
    const int target = LevelDesign::getTargetScore(gm->currentLevel);
    gm->levelOver = true;
    if (stars > 0) {
        const int percent[4] = {0, 100, 150, 200};
        gm->addScore(target * percent[stars] / 100);
        SoundManager::playEffect("LevelWin.mp3");
        gm->gameWin();
    } else {
        gm->addScore(target / 2);
        gm->levelLost = true;
        SoundManager::GetInstance()->playWithDelay("LevelFailed.mp3", 0.5f);
        gm->gameLose();
    }
}

// The weak pointer tells whether an earlier popup still exists: a repeated call then does nothing,
// and once that popup is destroyed a new one can open.
void LevelStandIn::showGameWinPopUp() {
    if (winPopUp_.lock()) return;
    auto popup = GameWinPopUp::create();
    addChild(popup, 20, kTagWinPopUp);
    winPopUp_ = popup;
}

void LevelStandIn::showGameLosePopUp() {
    if (losePopUp_.lock()) return;
    auto popup = GameLosePopUp::create();
    addChild(popup, 20, kTagLosePopUp);
    losePopUp_ = popup;
}

// The first of this and openLevelPopUp() to set leaving_ wins, so a return to the map and a
// restart can't both be queued. Effects are cut only when the wait ends, which lets a button sound
// play out until then.
void LevelStandIn::callBackToWorldMap() {
    if (leaving_) return;
    leaving_ = true;
    callWithDelay(0.6, [] {
        engine::AudioEngine::getInstance().stopAllEffects();
        GameManager::GetInstance()->runSceneWithID(SceneWorldMap);
    });
}

void LevelStandIn::openLevelPopUp() {
    // There is no level start popup yet: the level starts again at once.
    if (leaving_) return;
    leaving_ = true;
    callWithDelay(0.6, [] { GameManager::GetInstance()->runSceneWithID(SceneGame); });
}
