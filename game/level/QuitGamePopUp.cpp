/*
 * Fills the popup from the level as it stands when it opens and wires its two buttons back to the
 * play screen. create() makes the node and then initPopUp() adds the contents, reading the score
 * from GameManager, the targets from LevelDesign and the mission counters from the layer. The
 * popup decides nothing itself: a tap calls the layer, reached through a weak reference.
 */
#include "game/level/QuitGamePopUp.h"

#include "game/flow/GameManager.h"
#include "game/level/GameLayer.h"
#include "game/level/LevelUi.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/LevelTable.h"

#include <cstdio>

using namespace engine;

QuitGamePopUp::QuitGamePopUp(GameLayer& layer) : PopUp(0.5f, StyleBig, OpenFromTop), layer_(layer.ptr()) {}

std::shared_ptr<QuitGamePopUp> QuitGamePopUp::create(GameLayer& layer) {
    auto popup = PopUp::make<QuitGamePopUp>(layer);
    if (popup->isBuilt()) popup->initPopUp();
    return popup;
}

void QuitGamePopUp::initPopUp() {
    // With the layer gone nothing is added, and free_ stays false.
    auto* layer = static_cast<GameLayer*>(layer_.lock().get());
    if (!layer) return;
    const GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;
    addImage("PopUpStrips.png", {0.2f, 0.89f}, ImageStyle().scale(0.6f, 1));
    addImage("PopUpStrips.png", {0.8f, 0.89f}, ImageStyle().scale(0.8f, 1));
    addImage("TargetNumberBack.png", {0.491f, 0.89f}, ImageStyle().scale(1.8f));
    addLabel("Quit Button", {0.49f, 0.9f}, 55);
    // Asked once, so the text shown and leavesForFree() agree for as long as the popup is open.
    free_ = layer->noMoveMadeYet();
    addLabel(free_ ? kTextForFree : kTextLoseALife, {0.5f, 0.5f}, 30,
             LabelStyle().color(levelui::kBrown).font(levelui::kScriptFont));
    char buf[64];
    // The target is the effective one, which can differ from the record's own.
    std::snprintf(buf, sizeof buf, "Score: %i/%i", gm->score(), LevelDesign::getTargetScore(level));
    addLabel(buf, {0.14f, 0.75f}, 35,
             LabelStyle().color(levelui::kBrown).font(levelui::kScriptFont).anchor({0, 0.5f}));
    const int mission = LevelDesign::getLevelMission(level);
    // These missions show what is cleared, not what is left: 12 webs with 5 left read "Webs:
    // 7/12".
    if (mission == LevelMission::Webs || mission == LevelMission::Ice) {
        const MissionView v = layer->missionView();
        if (mission == LevelMission::Webs) std::snprintf(buf, sizeof buf, "Webs: %i/%i", v.websTotal - v.now.websLeft, v.websTotal);
        else std::snprintf(buf, sizeof buf, "Ice: %i/%i", v.iceTotal - v.now.iceLeft, v.iceTotal);
        addLabel(buf, {0.14f, 0.65f}, 35,
                 LabelStyle().color(levelui::kBrown).font(levelui::kScriptFont).anchor({0, 0.5f}));
    } else if (mission == LevelMission::Orders) {
        layer->getLevelStatistic(this, mission, {0.15f, 0.4f, 0.65f}, {0.27f, 0.52f, 0.77f}, 0.65f, 30);
    } else {
        layer->getLevelStatistic(this, mission, {0.15f, 0.4f, 0.65f}, {0.25f, 0.5f, 0.75f}, 0.65f, 30);
    }
    // The buttons hold weak copies, so they don't keep the layer alive, and a tap after it is gone
    // does nothing.
    std::weak_ptr<Node> weak = layer_;
    // The back button acts as "Play On", never as "End Game".
    setBackButton(addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.29f},
              [weak](Node*) {
                  if (auto l = weak.lock()) static_cast<GameLayer*>(l.get())->giveUpQuitGame();
              },
              ButtonStyle().caption("Play On", 55, {255, 255, 255})));
    addButton("ButtonEndGame.png", "ButtonEndGame.png", {0.5f, 0.14f},
              [weak](Node*) {
                  if (auto l = weak.lock()) static_cast<GameLayer*>(l.get())->closeQuitGamePopUp();
              },
              ButtonStyle().caption("End Game", 55, {255, 255, 255}));
}
