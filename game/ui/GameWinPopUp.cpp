/*
 * Shows the result of a won level: the stars fly in one by one, score and best score follow, and
 * buttons lead on. Close and Next Level first move GameManager's currentLevel on through
 * getNextLevel; Retry and Watch leave it as it is. These four share takeFirstPress, so one press
 * decides, while Share keeps its own state in shared_ and leaves the others usable. The witch
 * hangs on the popup's parent, so closing goes through closeGameWinPopUp, which sends her away
 * too.
 */
#include "game/ui/GameWinPopUp.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/FacebookCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/leveldata/LevelDesign.h"
#include "game/ui/Witch.h"
#include "game/leveldata/LevelTable.h"

#include <cstdio>

namespace {

constexpr engine::Color3B kBrown{92, 51, 23};
constexpr const char* kLucida = "Lucida Calligraphy.ttf";
// A next level above this leads to the map instead of the level popup.
constexpr int kLastLevel = 120;
constexpr int kSecretBase = LevelTable::kSecretLevelBase;

std::string format(const char* f, int a, int b = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

} // namespace

std::shared_ptr<GameWinPopUp> GameWinPopUp::create(float heightFraction) {
    auto p = PopUp::make<GameWinPopUp>(heightFraction);
    p->initPopUp();
    return p;
}

GameWinPopUp::GameWinPopUp(float heightFraction) : PopUp(heightFraction, StyleBig, OpenFromTop) {}

void GameWinPopUp::initPopUp() {
    using namespace engine;
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;

    // Title over its plate.
    addImage("PopUpStrips.png", {0.25f, 0.9f}, ImageStyle().flip());
    addImage("PopUpStrips.png", {0.75f, 0.9f});
    Sprite* plate = addImage("TargetPlaceHolder.png", {0.5f, 0.9f});
    // Secret levels count from their base, so base + 2 reads "Special 2 Cleared!".
    const std::string title = level > kSecretBase ? format("Special %i Cleared!", level - kSecretBase)
                                                  : format("Level %i Cleared!", GameManager::getWorldLevel(level));
    Label* titleLabel = addLabel(title, {0.5f, 0.905f}, 50, Color3B::white());
    GameManager::fitFontInBox(titleLabel, {plate->getContentSize().width * 0.92f, plate->getContentSize().height});

    // Empty slots, then the stars earned.
    const Color3B grey{80, 80, 80};
    addImage("Star1.png", {0.25f, 0.725f}, ImageStyle().rotation(-20).tint(grey));
    addImage("Star2.png", {0.5f, 0.75f}, ImageStyle().tint(grey));
    addImage("Star3.png", {0.75f, 0.725f}, ImageStyle().rotation(20).tint(grey));
    // Held to 0 to 3, the number of slots; the star count also sets the delay of the highscore
    // effect.
    stars_ = static_cast<int>(gm->lastWinStars);
    if (stars_ < 0) stars_ = 0;
    if (stars_ > 3) stars_ = 3;
    // They start above the screen (the popup's own place is the origin).
    if (stars_ >= 1) flyStar(1, -1, -20, 0);
    // Starts are 0.75 seconds apart and a flight takes 0.4, so a star has landed before the next
    // one leaves: landings at 0.4, 1.15 and 1.9 seconds.
    if (stars_ >= 2) flyStar(2, 0, 0, 0.75f);
    if (stars_ >= 3) flyStar(3, 1, 20, 1.5f);

    // Score and best score.
    const int target = LevelDesign::getTargetScore(level);
    const LabelStyle text = LabelStyle().font(kLucida).color(kBrown).anchor({0, 0.5f});
    addLabel(format("Score: %d/%d", gm->score(), target), {0.1f, 0.57f}, 30, text);
    Label* best = addLabel(format("Highscore: %d", gm->getLevelHighScore(level)), {0.1f, 0.52f}, 30,
                           LabelStyle(text).tag(kTagHighscore));
    if (gm->newHighScore) {
        // Falls 0.75 seconds after the last star has landed: with 3 stars at 2.65 seconds, with
        // none at 0.4.
        const float delay = static_cast<float>(stars_) * 0.75f + 0.4f;
        best->setScale(0);
        // The blinking starts at once but stays unseen at scale 0; the second action, running
        // beside it, makes the label appear together with the sound.
        best->runAction(RepeatForever::create(Sequence::of(FadeIn::create(1), FadeOut::create(1))));
        best->runAction(Sequence::of(DelayTime::create(delay), ScaleTo::create(0.8, 1)));
        SoundManager::GetInstance()->playWithDelay("Highscore.mp3", delay);
    }

    // Buttons.
    // Stretched 1.8 (not 2) times so that it stays inside the frame.
    addImage("PopUpStrips.png", {0.3f, 0.47f}, ImageStyle().scale(1.8f, 1));
    addButton("CloseButton.png", "CloseButton.png", {0.94f, 0.9725f}, [this](Node*) { closeButton(); },
              ButtonStyle().tag(kTagClose));
    addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.275f, 0.37f},
              [this](Node* s) { nextLevelButton(s); }, ButtonStyle().tag(kTagNextLevel).caption("Next Level", 70));
    addButton("ButtonPlay.png", "ButtonPlay.png", {0.275f, 0.22f}, [this](Node* s) { retryButton(s); },
              ButtonStyle().tag(kTagRetry).scale(0.8f, 0.65f).caption("Retry", 45));
    addButton("ButtonBlue.png", "ButtonBlue.png", {0.275f, 0.1f}, [this](Node* s) { shareButton(s); },
              ButtonStyle().tag(kTagShare).scale(0.8f, 0.65f).caption("Share", 45));
    addImage("FacebookIcon.png", {0.395f, 0.1f}, ImageStyle().scale(0.65f));
    if (GameManager::GetInstance()->levelScreen().watchReplay)
        // Right of the score, between the stars and the witch.
        addButton("ButtonBlue.png", "ButtonBlue.png", {0.775f, 0.585f}, [this](Node*) { watchButton(); },
                  ButtonStyle().tag(kTagWatch).scale(0.6f, 0.5f).caption("Watch", 34));

    // The witch needs the popup's parent, which is not there until create has returned and the
    // caller has added the popup.
    scheduleOnce([this](float) { showWitchWin(); }, 0.2, "witch");    attachEndLeaderboard(*this);
}

// n is 1 to 3 and picks slot, picture and sound; other values would read past the tables. wait is
// the time before take-off.
void GameWinPopUp::flyStar(int n, int column, float startRotation, float wait) {
    using namespace engine;
    // The same places as the grey slots in initPopUp; move one and the other must follow.
    static const engine::Vec2 kSlots[3] = {{0.25f, 0.725f}, {0.5f, 0.75f}, {0.75f, 0.725f}};
    static const char* kPictures[3] = {"Star1.png", "Star2.png", "Star3.png"};
    static const char* kSounds[3] = {"Star1.mp3", "Star2.mp3", "Star3.mp3"};
    const size_t i = static_cast<size_t>(n - 1);
    Sprite* star = addImage(kPictures[i], {0, 0}, ImageStyle().rotation(startRotation).tag(kTagStarBase + n).z(kImageZ + 1));
    const Size size = star->getContentSize();
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    // column -1: beyond the top-left corner; 0: above the top centre; 1: one star to its right.
    const float x = column < 0 ? -size.width / 2 : w / 2 + static_cast<float>(column) * size.width;
    // Overrides the place given to addImage, in points instead of fractions. On a screen 640 wide,
    // a star 100 wide starts at x = -50 for column -1, 320 for column 0 and 420 for column 1, just
    // above the top edge.
    star->setPosition(x, h + size.height / 2);
    Sprite* raw = star;
    // The spin is a whole turn, so the star lands with the tilt it started with, which matches its
    // slot. The plain pointer in the callback holds because the action runs on the star itself.
    star->runAction(Sequence::of(DelayTime::create(wait),
                                 Spawn::of(MoveTo::create(0.4, getRelativePosition(kSlots[i])), RotateBy::create(0.4, 360)),
                                 CallFunc::create([this, raw] { addStarEmmiter(raw); })));
    // Timed to the landing: the wait plus the 0.4 seconds of flight.
    SoundManager::GetInstance()->playWithDelay(kSounds[i], wait + 0.4f);
}

void GameWinPopUp::addStarEmmiter(engine::Node* star) {
    using namespace engine;
    if (!star) return;
    const Size s = star->getContentSize();
    // Two bursts of different size, both at the star's centre in its own coordinates. As children
    // of the star they move with it, and they remove themselves when finished.
    for (int count : {75, 200}) {
        auto burst = ParticleSystem::create(ParticlePreset::Explosion, count);
        burst->setTexture("StarParticle.png");
        burst->setPosition(s.width / 2, s.height / 2);
        burst->setAutoRemoveOnFinish(true);
        star->addChild(burst, -10);
    }
}

// Usually the current level plus one, so 14 gives 15. After a secret level without a successor it
// returns the last unlocked level and also clears unlockAnimationPending, so it is more than a
// query: call it before reading that flag.
int GameWinPopUp::getNextLevel() {
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;
    if (level > kSecretBase && !LevelDesign::secretLevelHaveNextLevel(level)) {
        gm->unlockAnimationPending = false;
        return gm->getLastUnlockedLevel();
    }
    return level + 1;
}

void GameWinPopUp::toWorldMap() {
    const LevelScreenHooks& hooks = GameManager::GetInstance()->levelScreen();
    if (hooks.callBackToWorldMap)
        hooks.callBackToWorldMap();
    else
        GameManager::GetInstance()->runSceneWithID(SceneWorldMap);
}

void GameWinPopUp::toLevelPopUp() {
    const LevelScreenHooks& hooks = GameManager::GetInstance()->levelScreen();
    if (hooks.openLevelPopUp)
        hooks.openLevelPopUp();
    else
        GameManager::GetInstance()->runSceneWithID(SceneGame);
}

void GameWinPopUp::closeButton() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    // Set before the map is opened, so that the map already finds the next level as the current
    // one.
    GameManager::GetInstance()->currentLevel = getNextLevel();
    toWorldMap();
    closeGameWinPopUp();
}

void GameWinPopUp::watchButton() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    // Copied before closing, since the call comes after the popup has been told to close.
    const auto watch = GameManager::GetInstance()->levelScreen().watchReplay;
    closeGameWinPopUp();
    if (watch) watch();
}

// currentLevel is not touched, so the level popup opens for the level just won.
void GameWinPopUp::retryButton(engine::Node*) {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    toLevelPopUp();
    closeGameWinPopUp();
}

void GameWinPopUp::nextLevelButton(engine::Node*) {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    GameManager* gm = GameManager::GetInstance();
    // Must come before the test below, because getNextLevel may clear the pending unlock.
    gm->currentLevel = getNextLevel();
    // The map is shown when an unlock animation is waiting there or the levels have run out: after
    // level 120 the next is 121, which is above kLastLevel.
    if (gm->unlockAnimationPending || gm->currentLevel > kLastLevel)
        toWorldMap();
    else
        toLevelPopUp();
    closeGameWinPopUp();
}

// Does not use takeFirstPress, so that after sharing the player can still press Next Level, Retry
// or Close.
void GameWinPopUp::shareButton(engine::Node*) {
    if (isDone() || isClosing()) return;
    // The level screen may switch the button back on when the post ends.
    engine::MenuItem* item = getMenu() ? getMenu()->getChildByTagAs<engine::MenuItem>(kTagShare) : nullptr;
    // Sharing disables the button, so finding it enabled while shared_ is set means that it was
    // switched back on from outside, and another post is allowed.
    if (shared_ && item && item->isEnabled()) shared_ = false;
    if (shared_) return;
    // Set, and the button disabled, before the post goes out, so that a quick second press does
    // not send it twice.
    shared_ = true;
    disableShareButton();
    playSound(kSoundButton);
    GameManager* gm = GameManager::GetInstance();
    FacebookCaller::postOpenGraphCompletedLevel(gm->currentLevel, gm->score());
}

// Resets the flag along with the button; the flag is cleared even when there is no menu or no such
// item.
void GameWinPopUp::enableShareButton() {
    shared_ = false;
    if (auto* item = getMenu() ? getMenu()->getChildByTagAs<engine::MenuItem>(kTagShare) : nullptr)
        item->setEnabled(true);
}

void GameWinPopUp::disableShareButton() {
    if (auto* item = getMenu() ? getMenu()->getChildByTagAs<engine::MenuItem>(kTagShare) : nullptr)
        item->setEnabled(false);
}

void GameWinPopUp::showWitchWin() {
    // The popup may have begun to close within the 0.2 seconds before this runs; a witch arriving
    // then would have no one to send her away.
    if (isClosing()) return;
    engine::Node* host = getParent() ? getParent() : this;
    const int z = host == this ? kLabelZ + 1 : getLocalZOrder() + 1;
    // The popup's resting place is its parent's origin.
    engine::Vec2 target = getRelativePosition({0.7f, 0.3f});
    engine::Sprite* witch = Witch::slideIn(host, "WitchWin.png", target, 2.0f * static_cast<float>(screenW), 0.5f,
                                           0.9f, {1.7f, 1.0f}, z);
    // A weak pointer, as the host owns her; if she is already gone, removeWitchWin has nothing to
    // do.
    if (witch) witch_ = witch->ptr();
}

void GameWinPopUp::removeWitchWin() {
    if (auto w = witch_.lock()) Witch::slideOut(w.get(), 2.0f * static_cast<float>(screenW));
    witch_.reset();
}

void GameWinPopUp::closeGameWinPopUp() {
    // Comes along with the closing because the witch, as a child of the parent, would not leave
    // with the popup.
    removeWitchWin();
    closePopUp(CloseUp);
}
