/*
 * Shows the result of a lost level and leads the player on to the map, the level popup or the
 * replay. The texts come from GameManager, LevelDesign and the level screen's hooks; where a
 * navigation hook is not set, a plain scene change takes its place. The three buttons share
 * takeFirstPress, so the first press decides and later ones do nothing. The witch stands beside
 * the popup on its parent, not inside it, so closing goes through closeGameLosePopUp, which sends
 * her away as well.
 */
#include "game/ui/GameLosePopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/leveldata/LevelDesign.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"
#include "game/ui/Witch.h"
#include "game/leveldata/LevelTable.h"

#include <cstdio>

namespace {

constexpr engine::Color3B kBrown{92, 51, 23};
constexpr const char* kLucida = "Lucida Calligraphy.ttf";
constexpr int kSecretBase = LevelTable::kSecretLevelBase;

// For patterns with one or two integers; with one, b is passed but not used. The result is cut at
// 95 characters.
std::string format(const char* f, int a, int b = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// The level screen's hook comes first; the scene change is for when none is set.
void toWorldMap() {
    const LevelScreenHooks& hooks = GameManager::GetInstance()->levelScreen();
    if (hooks.callBackToWorldMap)
        hooks.callBackToWorldMap();
    else
        GameManager::GetInstance()->runSceneWithID(SceneWorldMap);
}

void toLevelPopUp() {
    const LevelScreenHooks& hooks = GameManager::GetInstance()->levelScreen();
    if (hooks.openLevelPopUp)
        hooks.openLevelPopUp();
    else
        GameManager::GetInstance()->runSceneWithID(SceneGame);
}

} // namespace

std::shared_ptr<GameLosePopUp> GameLosePopUp::create(float heightFraction) {
    // The popup has no parent yet while initPopUp runs; the caller adds it afterwards.
    auto p = PopUp::make<GameLosePopUp>(heightFraction);
    p->initPopUp();
    return p;
}

GameLosePopUp::GameLosePopUp(float heightFraction) : PopUp(heightFraction, StyleBig, OpenFromTop) {}

void GameLosePopUp::initPopUp() {
    using namespace engine;
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;

    addImage("PopUpStrips.png", {0.2f, 0.89f}, ImageStyle().scale(0.5f, 1));
    addImage("PopUpStrips.png", {0.8f, 0.89f}, ImageStyle().scale(0.7f, 1));
    Sprite* plate = addImage("TargetNumberBack.png", {0.491f, 0.89f}, ImageStyle().scale(2, 1.8f));
    // Secret levels are numbered from the base: base + 3 reads "Special 3 Failed". Other levels
    // show the number that getWorldLevel gives.
    Label* title = level > kSecretBase ? addLabel(format("Special %i Failed", level - kSecretBase), {0.49f, 0.89f}, 50,
                                                  Color3B::white())
                                       : addLabel(format("Level %i Failed", GameManager::getWorldLevel(level)), {0.49f, 0.89f}, 55,
                                                  Color3B::white());
    // The plate is drawn at 2 by 1.8, so its content size is multiplied by the same factors; 95%
    // of the width leaves a margin for long titles.
    const Size p = plate->getContentSize();
    GameManager::fitFontInBox(title, {p.width * 2 * 0.95f, p.height * 1.8f});

    // The message sits on its plate (our plate is a full band, not a rule).
    addImage("PopDetailLong.png", {0.5f, 0.65f});
    addImage("HeartDefeat.png", {0.32f, 0.4f});
    addLabel("You've lost a life!", {0.5f, 0.65f}, 30, LabelStyle().font(kLucida).color(kBrown));

    addButton("CloseButton.png", "CloseButton.png", {0.94f, 0.9725f}, [this](Node*) { closeButton(); },
              ButtonStyle().tag(kTagClose));
    addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.35f, 0.15f}, [this](Node* s) { retryButton(s); },
              ButtonStyle().tag(kTagRetry).tint({210, 210, 210}).caption("Retry", 65));
    // Offered only when the level screen has set a replay hook.
    if (GameManager::GetInstance()->levelScreen().watchReplay)
        // Right of the score, clear of the witch.
        addButton("ButtonBlue.png", "ButtonBlue.png", {0.76f, 0.8f}, [this](Node*) { watchButton(); },
                  ButtonStyle().tag(kTagWatch).scale(0.6f, 0.5f).caption("Watch", 34));

    addLabel(format("Score: %i/%i", gm->score(), LevelDesign::getTargetScore(level)), {0.14f, 0.8f}, 35,
             LabelStyle().font(kLucida).color(kBrown).anchor({0, 0.5f}));
    addMissionProgress();

    // Delayed because showWitchDefeat looks for the popup's parent, which does not exist until
    // create has returned.
    scheduleOnce([this](float) { showWitchDefeat(); }, 0.2, "witch");    attachEndLeaderboard(*this);
}

// Adds one line for missions 2 to 6 and nothing for others. Without a counter hook a default
// MatchCounters is used.
void GameLosePopUp::addMissionProgress() {
    GameManager* gm = GameManager::GetInstance();
    const int mission = LevelDesign::getLevelMission(gm->currentLevel);
    const LevelScreenHooks& hooks = gm->levelScreen();
    const MatchCounters c = hooks.matchCounters ? hooks.matchCounters() : MatchCounters{};
    const LabelStyle style = LabelStyle().font(kLucida).color(kBrown).anchor({0, 0.5f}).tag(kTagMission);
    switch (mission) {
    // Counts what was cleared, not what is left: of 12 webs with 5 left it shows "Webs: 7/12". Ice
    // works the same way.
    case 2: addLabel(format("Webs: %i/%i", c.websTotal - c.websLeft, c.websTotal), {0.14f, 0.72f}, 35, style); break;
    case 5: addLabel(format("Ice: %i/%i", c.iceTotal - c.iceLeft, c.iceTotal), {0.14f, 0.72f}, 35, style); break;
    // These missions need several columns, which the level screen's hook draws into this popup;
    // without the hook the line stays away.
    case 3:
    case 4:
        if (hooks.getLevelStatistic) hooks.getLevelStatistic(this, mission, {0.17f, 0.38f, 0.59f}, {0.25f, 0.46f, 0.67f}, 0.72f, 30);
        break;
    case 6:
        if (hooks.getLevelStatistic) hooks.getLevelStatistic(this, mission, {0.15f, 0.36f, 0.57f}, {0.25f, 0.46f, 0.67f}, 0.72f, 25);
        break;
    default: break;
    }
}

void GameLosePopUp::closeButton() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    toWorldMap();
    closeGameLosePopUp();
}

void GameLosePopUp::watchButton() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    // A copy of the hook, taken before closing, because it is called after the popup has been told
    // to close.
    const auto watch = GameManager::GetInstance()->levelScreen().watchReplay;
    closeGameLosePopUp();
    if (watch) watch();
}

void GameLosePopUp::retryButton(engine::Node*) {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    // Runs before the lives are read, so that the test sees the count it leaves behind. With 0
    // lives the player goes to the map, with 1 or more back to the level popup.
    LifeClock::checkLifes();
    if (SaveGame::GetInstance()->getLives() < 1)
        toWorldMap();
    else
        toLevelPopUp();
    closeGameLosePopUp();
}

void GameLosePopUp::showWitchDefeat() {
    if (isClosing()) return;
    // The parent is preferred as host, one step above the popup in z. Without a parent the popup
    // hosts her itself, above its labels.
    engine::Node* host = getParent() ? getParent() : this;
    const int z = host == this ? kLabelZ + 1 : getLocalZOrder() + 1;
    engine::Sprite* witch = Witch::slideIn(host, "WitchDefeat.png", getRelativePosition({0.72f, 0.35f}),
                                           2.0f * static_cast<float>(screenW), 0.5f, 1.0f, {2.0f, 1.3f}, z);
    // Held weakly: the host owns the witch, and if she goes with the scene, removeWitchDefeat
    // finds nothing to slide out.
    if (witch) witch_ = witch->ptr();
}

void GameLosePopUp::removeWitchDefeat() {
    if (auto w = witch_.lock()) Witch::slideOut(w.get(), 2.0f * static_cast<float>(screenW));
    // Forgotten at once, so a second call does not slide her out again.
    witch_.reset();
}

void GameLosePopUp::closeGameLosePopUp() {
    // The witch is normally no child of the popup and would stay behind if it closed alone.
    removeWitchDefeat();
    closePopUp(CloseUp);
}
