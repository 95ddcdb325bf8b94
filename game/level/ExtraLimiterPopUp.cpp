/*
 * Offers the player a stored pack of moves or seconds when a level's limit runs out. create()
 * makes the pop-up and then fills it from the save, the level's target and the running GameLayer.
 * The two buttons hand the decision back to that layer, which either uses the pack or closes the
 * offer.
 */
#include "game/level/ExtraLimiterPopUp.h"

#include "game/flow/GameManager.h"
#include "game/level/GameLayer.h"
#include "game/level/LevelUi.h"
#include "game/leveldata/LevelDesign.h"
#include "game/progress/SaveGame.h"

#include <cstdio>

using namespace engine;

ExtraLimiterPopUp::ExtraLimiterPopUp(GameLayer& layer, bool seconds)
    : PopUp(0.5f, StyleBig, OpenFromTop), layer_(layer.ptr()), seconds_(seconds) {}

std::shared_ptr<ExtraLimiterPopUp> ExtraLimiterPopUp::create(GameLayer& layer, bool seconds) {
    auto popup = PopUp::make<ExtraLimiterPopUp>(layer, seconds);
    // The content is added only once the object is fully made and the base reports itself built.
    // The pop-up is returned in either case.
    if (popup->isBuilt()) popup->initPopUp();
    return popup;
}

void ExtraLimiterPopUp::initPopUp() {
    // The cast holds because the constructor fills layer_ from a GameLayer. If the level is
    // already gone, the pop-up stays without content.
    auto* layer = static_cast<GameLayer*>(layer_.lock().get());
    if (!layer) return;
    const GameManager* gm = GameManager::GetInstance();
    const SaveRecord& rec = SaveGame::GetInstance()->record();
    // The same flag picks the stock, pictures and texts, so they must be changed together.
    const int stock = seconds_ ? rec.extraSecondsPack : rec.extraMovesPack;

    addImage("PopUpStrips.png", {0.2f, 0.89f}, ImageStyle().scale(0.6f, 1));
    addImage("PopUpStrips.png", {0.8f, 0.89f}, ImageStyle().scale(0.8f, 1));
    addImage("TargetNumberBack.png", {0.491f, 0.89f}, ImageStyle().scale(2.0f, 1.8f));
    addLabel(seconds_ ? "Out of Time!" : "Out of Moves!", {0.49f, 0.9f}, 50);

    // From the top: the mission's progress (its own row, where the potion
    // and order pictures stand), the pack on offer with the stock held, the
    // score and the question.
    layer->getLevelStatistic(this, {0.14f, 0.725f}, 30, stock > 0);
    addImage("SellBackgroundBooster.png", {0.3f, 0.55f}, ImageStyle().scale(0.8f));
    addImage(seconds_ ? "SellHourGlass.png" : "Sell5Moves.png", {0.3f, 0.55f}, ImageStyle().scale(0.8f));
    addImage(seconds_ ? "SellPlus15Seconds.png" : "SellPlus5Moves.png", {0.37f, 0.49f});
    const LabelStyle brown = LabelStyle().color(levelui::kBrown).font(levelui::kScriptFont);
    addLabel("You have:", {0.68f, 0.6f}, 30, brown);
    addImage("RedBoosterNotifier1.png", {0.68f, 0.52f}, ImageStyle().scale(1.2f));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%i", stock);
    addLabel(buf, {0.68f, 0.52f}, 30, LabelStyle().font(levelui::kArialBold));

    // Shows the running score against the target of currentLevel, for example "Score: 1200/5000".
    std::snprintf(buf, sizeof buf, "Score: %i/%i", gm->score(), LevelDesign::getTargetScore(gm->currentLevel));
    addLabel(buf, {0.14f, 0.42f}, 30, LabelStyle(brown).anchor({0, 0.5f}));
    addLabel(seconds_ ? "Use 1 extra 15 seconds to continue?" : "Use 1 extra 5 Moves to continue?",
             {0.5f, 0.355f}, 28, LabelStyle(brown).wrap());

    // The callbacks hold the layer weakly, so the buttons do not keep a finished level alive.
    std::weak_ptr<Node> weak = layer_;
    addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.25f},
              [this, weak](Node*) {
                  // Both buttons ask this first, and a refused press ends before the sound or the
                  // layer call, so one offer is not answered twice.
                  if (!takeFirstPress()) return;
                  playSound(kSoundButton);
                  // If the level has gone in the meantime, the press only plays its sound.
                  if (auto l = weak.lock()) static_cast<GameLayer*>(l.get())->consumeStoredItem();
              },
              ButtonStyle().caption("Yes", 55));
    // Leaving the offer by the back key declines it.
    setBackButton(addButton("ButtonEndGame.png", "ButtonEndGame.png", {0.5f, 0.115f},
              [this, weak](Node*) {
                  if (!takeFirstPress()) return;
                  playSound(kSoundButton);
                  // The layer is told to close the offer; no pack is used from here.
                  if (auto l = weak.lock()) static_cast<GameLayer*>(l.get())->closeStorageItemsPopUp();
              },
              ButtonStyle().caption("End Game", 55)));
}
