/*
 * Builds a congratulation popup with a title, texts, a banner and one button, then moves the game
 * on to the second world when that button is pressed. Construction and filling are separate steps
 * joined by create(), and the button leads to continueButton(), which sets the world before it
 * opens the map scene.
 */
#include "game/ui/WorldCompletedPopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"

using namespace engine;

namespace {
constexpr Color3B kBrown{92, 51, 23};
constexpr const char* kScriptFont = "Lucida Calligraphy.ttf";
} // namespace

std::shared_ptr<WorldCompletedPopUp> WorldCompletedPopUp::create() {
    auto p = make<WorldCompletedPopUp>();
    // Filling waits until the shared pointer exists: inside the constructor weak_from_this() would
    // be empty and the Continue button would do nothing.
    p->initPopUp();
    return p;
}

WorldCompletedPopUp::WorldCompletedPopUp() : PopUp(0.5f, StylePremium, OpenFromTop) {}

void WorldCompletedPopUp::initPopUp() {
    // An unbuilt popup stays empty; WorldMap tests isBuilt() again and drops it.
    if (!isBuilt()) return;
    addImage("PopUpStrips.png", {0.2f, 0.935f}, ImageStyle().flip());
    addImage("PopUpStrips.png", {0.78f, 0.935f});
    Sprite* plate = addImage("TargetNumberBack.png", {0.5f, 0.935f}, ImageStyle().scale(2.25f));
    Label* title = addLabel("Congratulations!", {0.5f, 0.935f}, 60, Color3B::white());
    const Size p = plate->getContentSize();
    // The plate's scale of 2.25 is repeated because the content size leaves it out. The title gets
    // 90 % of the shown width and 80 % of the height.
    GameManager::fitFontInBox(title, {p.width * 2.25f * 0.9f, p.height * 2.25f * 0.8f});
    const auto brown = LabelStyle().font(kScriptFont).color(kBrown).noShadow();
    // Between the title and the plate.
    Label* done = addLabel("You've completed\nall the levels from\nZoraziv Oradora!", {0.5f, 0.782f}, 35, brown);
    GameManager::fitFontInBox(done, {getBackgroundSize().width * 0.85f, getBackgroundSize().height * 0.19f});
    addImage("PopDetailLong.png", {0.5f, 0.625f});
    addLabel("You've unlocked the", {0.5f, 0.55f}, 35, brown);
    Label* park = addLabel("Pumpkim Wonderland!", {0.5f, 0.47f}, 70, LabelStyle().color(kBrown).noShadow());
    GameManager::fitFontInBox(park, {getBackgroundSize().width * 0.9f, getBackgroundSize().height * 0.12f});
    addImage("BannerWorld2.png", {0.48f, 0.315f}, ImageStyle().scale(0.72f)); // clear of Continue
    // The popup owns the button and the button owns this callback, so a shared pointer here would
    // keep the popup alive for good.
    std::weak_ptr<Node> weak = weak_from_this();
    setBackButton(addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.13f},
              [weak](Node*) {
                  if (auto self = weak.lock()) static_cast<WorldCompletedPopUp*>(self.get())->continueButton();
              },
              ButtonStyle().caption("Continue", 60).tag(kTagContinue)));
}

void WorldCompletedPopUp::continueButton() {
    // Only the first press counts, so a double tap opens the map scene once.
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    GameManager* gm = GameManager::GetInstance();
    // Must come before the scene change, because WorldMap::sceneForCurrentWorld() reads
    // currentWorld to choose between the two maps.
    gm->currentWorld = 2;
    gm->runSceneWithID(SceneWorldMap);
}
