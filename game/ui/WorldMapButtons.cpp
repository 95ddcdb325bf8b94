// The world map's level buttons: pictures by mission, numbers, stars, the
// secret levels and their star requirements, taps, and the reveal of a
// level opened by a first win.

#include "game/ui/WorldMap.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/CorvelLog.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/leveldata/LevelDesign.h"
#include "game/progress/SaveGame.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/PanZoomLayer.h"
#include "game/ui/PopUp.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

// The two panels and the burst are children of container_, so 7, 8 and 13 put secret buttons over
// normal ones and the burst over both. kStarZ only orders stars inside starBatch_.
constexpr int kLevelsPanelZ = 7;
constexpr int kSecretsPanelZ = 8;
constexpr int kStarZ = 5;
constexpr int kBurstZ = 13;
constexpr const char* kNumberFont = "Arial-BoldMT.ttf";
constexpr Color3B kPressed{80, 80, 80};
constexpr Color3B kPressedExtra{100, 100, 100};

// The extra button is answered before getLevelMission is asked, so its number never reaches the
// mission lookup. A mission without a case of its own falls back to the score picture.
std::string buttonPicture(int level) {
    if (level == WorldMap::kExtraButton) return "Underconstruction.png";
    switch (LevelDesign::getLevelMission(level)) {
    case 2: return "LevelButtonWeb.png";
    case 3: return "LevelButtonPotions.png";
    case 4: return "LevelButtonEnemies.png";
    case 5: return "LevelButtonIce.png";
    case 6: return "LevelButtonPink.png";
    default: return "LevelButtonScore.png";
    }
}

// Both states use the same frame; only the tint on the second sprite shows the press.
std::shared_ptr<MenuItemSprite> makeButton(const std::string& picture, Color3B pressed) {
    auto up = Sprite::createWithSpriteFrameName(picture);
    auto down = Sprite::createWithSpriteFrameName(picture);
    down->setColor(pressed);
    return MenuItemSprite::create(up, down);
}

// Font size and shadow offset are both multiplied by sizeM, so callers pass unscaled sizes.
LabelPtr numberLabel(const std::string& text, float size) {
    auto l = Label::createWithTTF(text, kNumberFont, size * sizeM);
    l->setTextColor({255, 255, 255, 255});
    l->enableShadow({0, 0, 0, 160}, {1.8f * sizeM, -1.8f * sizeM});
    return l;
}

// Entry n of the unlock table: level n's own flag (121: level 120 done).
bool levelOpen(int n) { return SaveGame::GetInstance()->getLevelUnlocked(n - 1); }
// Takes the secret level's own number counted from 1, without kSecretBase; secret level 19 reads
// index 18.
bool secretOpen(int n) { return SaveGame::GetInstance()->getSecretLevelUnlocked(n - 1); }

} // namespace

// ------------------------------------------------------------------ lookups

bool WorldMap::levelInThisMap(int level) const {
    // The first and last fields are zero-based and inclusive, hence the + 1 on both ends. In world
    // 2, 105 to 120 accepts levels 106 to 121, and 18 to 19 accepts secret levels 19 and 20.
    if (level > kSecretBase) {
        const int n = level - kSecretBase;
        return n >= firstSecret_ + 1 && n <= lastSecret_ + 1;
    }
    return level >= firstLevel_ + 1 && level <= lastLevel_ + 1;
}

// Turns a level number or a secret id into a slot of the button lists. The result is null for a
// level outside this map and also for one whose button was not placed, so callers have to check
// it.
MenuItemSprite* WorldMap::getLevelButton(int level) const {
    if (!levelInThisMap(level)) return nullptr;
    if (level > kSecretBase) {
        // The slot counts from the map's first secret level: in world 2, secret level 19 gives 19
        // - 1 - 18 = 0. The size check covers lists cut short by a table with too few points.
        const size_t i = static_cast<size_t>(level - kSecretBase - 1 - firstSecret_);
        return i < secretButtons_.size() ? secretButtons_[i] : nullptr;
    }
    const size_t i = static_cast<size_t>(level - 1 - firstLevel_);
    return i < levelButtons_.size() ? levelButtons_[i] : nullptr;
}

std::vector<Sprite*> WorldMap::getLevelStars(int level) const {
    // Uses find rather than operator[], which would add an entry and could not be called in a
    // const method. A level with no entry gives an empty list.
    auto it = stars_.find(level);
    return it == stars_.end() ? std::vector<Sprite*>{} : it->second;
}

// The button the camera starts from when `level` is revealed: the one before
// it on this map (the level itself when it is the map's first).
MenuItemSprite* WorldMap::buttonBefore(int level) const {
    // For a map's first secret level the id before it belongs to no button here, so this is null
    // and the search below takes over. If no opener turns up either, the level's own button is
    // returned.
    MenuItemSprite* before = getLevelButton(level - 1);
    if (level > kSecretBase && !before) {
        // The first secret level of a map comes after a normal level win:
        // start from the level that opened it when it is on this map.
        for (int n = firstLevel_ + 1; n <= lastLevel_ + 1; ++n)
            if (LevelDesign::secretLevelUnlock(n) == level - kSecretBase) before = getLevelButton(n);
    }
    return before ? before : getLevelButton(level);
}

// ------------------------------------------------------------------ building

void WorldMap::createLevelButtons() {
    // Builds the normal buttons, and first decides which buttons are to be revealed. The secret
    // buttons read the same two fields when they are placed, so this has to run before
    // createSecretLevelButtons.
    levelsPanel_ = MenuPanel::create();
    container_->addChild(levelsPanel_, kLevelsPanelZ);
    levelButtons_.clear();
    GameManager* gm = GameManager::GetInstance();
    // Cleared on each build, so a reveal chosen for an earlier set of buttons is not repeated; -1
    // matches no level number.
    unlockingLevel_ = -1;
    unlockingSecret_ = -1;
    if (gm->unlockAnimationPending && levelInThisMap(gm->currentLevel)) {
        const int L = gm->currentLevel;
        const bool open = L > kSecretBase ? secretOpen(L - kSecretBase) : levelOpen(L);
        // A pending reveal counts only if the save already has the level open. Otherwise its
        // button is placed as a closed one and stays hidden.
        if (open) unlockingLevel_ = L;
        // The level before a revealed one may have opened a secret level too.
        if (open && L < kSecretBase) {
            // If level 108 is being revealed, this asks which secret level 107 opens. The answer
            // is a plain number, so kSecretBase is added before it is compared with ids; zero or
            // less counts as none.
            const int s = LevelDesign::secretLevelUnlock(L - 1);
            if (s > 0 && secretOpen(s) && levelInThisMap(kSecretBase + s)) unlockingSecret_ = kSecretBase + s;
        }
    }
    // The world's override passes its points to placeLevelButtons, which reads unlockingLevel_, so
    // the choice above must be finished by now.
    setLevelsPositions();
}

void WorldMap::createSecretLevelButtons() {
    // Relies on unlockingLevel_ and unlockingSecret_ as createLevelButtons left them.
    secretsPanel_ = MenuPanel::create();
    container_->addChild(secretsPanel_, kSecretsPanelZ);
    secretButtons_.clear();
    setSpecialLevelsPositions();
}

void WorldMap::removeLevelButtons() {
    // The button lists hold raw pointers to items in these panels, so they are emptied together
    // with the panels. Either panel may be null here.
    for (auto* panel : {levelsPanel_.get(), secretsPanel_.get()})
        if (panel) panel->removeFromParent();
    levelsPanel_.reset();
    secretsPanel_.reset();
    levelButtons_.clear();
    secretButtons_.clear();
    // Earned stars are children of starBatch_, not of the buttons, so removing the panels leaves
    // them behind. stars_ points at the same sprites and has to be cleared with them.
    starBatch_->removeAllChildren();
    stars_.clear();
}

void WorldMap::placeLevelButtons(const std::vector<MapPoint>& points) {
    // The map holds the buttons and the buttons hold their callbacks; a strong pointer in a
    // callback would close that circle and keep the map alive for good.
    std::weak_ptr<Node> weak = ptr();
    for (int i = firstLevel_; i <= lastLevel_; ++i) {
        const int n = i + 1;
        const size_t slot = static_cast<size_t>(i - firstLevel_);
        // Stops instead of skipping: getLevelButton computes an index from the level number, which
        // only works while the list has no gaps.
        if (slot >= points.size()) {
            CorvelLog::uLog("[World Map] no place for level %d's button", n);
            break;
        }
        const bool extra = n == kExtraButton;
        auto item = makeButton(buttonPicture(n), extra ? kPressedExtra : kPressed);
        // The extra button has no level behind it, so it bypasses menuLevel and opens the
        // congratulations popup instead.
        item->setCallback([weak, extra](MenuItem* sender) {
            auto self = weak.lock();
            if (!self) return;
            auto* map = static_cast<WorldMap*>(self.get());
            if (!extra) {
                map->menuLevel(sender);
                return;
            }
            // menuLevel makes its own checks for a locked or dragged map; this branch does not go
            // through it and needs them here.
            if (map->isMapLocked() || map->getContainer()->isDragged()) return;
            PopUp::playSound(PopUp::kSoundButton);
            map->showCongratulationsPopUp();
        });
        item->setScale(kButtonScale);
        item->setPosition(mapPoint(points[slot]));
        const bool open = levelOpen(n);
        const bool revealing = n == unlockingLevel_;
        // Hidden and fully transparent, because animateUnlock first shows the button and then
        // fades it in from zero.
        if (revealing) {
            item->setVisible(false);
            item->setOpacity(0);
            unlockingPosition_ = item->getPosition();
        }
        // A closed button is still created and added below, so every slot keeps its place in the
        // list.
        if (!open) {
            item->setVisible(false);
            item->setEnabled(false);
        }
        // The tag is the level number, which menuLevel reads back from the tapped item.
        levelsPanel_->addItem(item, 0, n);
        levelButtons_.push_back(item.get());

        if (!extra) {
            const Size face = item->getContentSize();
            // Three-digit numbers start from a smaller font, so 99 uses 45 and 106 uses 40, before
            // the label is fitted to its box.
            auto label = numberLabel(std::to_string(n), n > 99 ? 40 : 45);
            label->setPosition(face.width * 0.5f, face.height * 0.55f);
            GameManager::fitFontInBox(label.get(), {face.width * 0.8f, face.height * 0.6f});
            // The label has its own visibility, since animateUnlock brings it in 0.3 seconds after
            // the button.
            label->setVisible(open && !revealing);
            item->addChild(label, 2, n + kTagLevelLabelOffset);
        }
        if (open) addLevelStars(n, item.get());
    }
}

void WorldMap::placeSecretButtons(const std::vector<MapPoint>& points) {
    // Places the secret buttons like the normal ones, with one more state: a level can be open in
    // the save and still lack the stars it requires. Such a button shows the requirement instead
    // of its number, and a tap explains it instead of starting the level.
    GameManager* gm = GameManager::GetInstance();
    const int total = gm->getTotalStars();
    std::weak_ptr<Node> weak = ptr();
    for (int i = firstSecret_; i <= lastSecret_; ++i) {
        const int n = i + 1;
        const int id = kSecretBase + n;
        const size_t slot = static_cast<size_t>(i - firstSecret_);
        if (slot >= points.size()) {
            CorvelLog::uLog("[World Map] no place for secret level %d's button", n);
            break;
        }
        const int required = LevelDesign::secretLevelStarsRequired(n);
        const bool enough = total >= required;
        auto item = makeButton("LevelButtonGold.png", kPressed);
        // The callback keeps the value of enough from the time of placing, so stars won later
        // count only once the buttons are built again.
        item->setCallback([weak, enough](MenuItem* sender) {
            auto self = weak.lock();
            if (!self) return;
            auto* map = static_cast<WorldMap*>(self.get());
            if (enough) map->menuLevel(sender);
            else map->showSecretLevelLockedPopUp(sender);
        });
        item->setScale(kButtonScale);
        item->setPosition(mapPoint(points[slot]));
        const bool open = secretOpen(n);
        // A secret level is revealed either as the current level itself or alongside the normal
        // level that follows its opener.
        const bool revealing = id == unlockingLevel_ || id == unlockingSecret_;
        if (revealing) {
            item->setVisible(false);
            item->setOpacity(0);
        }
        if (!open) {
            item->setVisible(false);
            item->setEnabled(false);
        }
        secretsPanel_->addItem(item, 0, id);
        secretButtons_.push_back(item.get());

        const Size face = item->getContentSize();
        LabelPtr label;
        if (enough) {
            label = numberLabel(std::to_string(n), 45);
            label->setPosition(face.width * 0.5f, face.height * 0.55f);
            GameManager::fitFontInBox(label.get(), {face.width * 0.8f, face.height * 0.6f});
        } else {
            // Too few stars: the button shows the required total at 0.6 scale, with a small star
            // to its left.
            char text[16];
            std::snprintf(text, sizeof text, "%i", required);
            label = numberLabel(text, 45);
            label->setScale(0.6f);
            label->setPosition(face.width * 0.6f, face.height * 0.6f);
            GameManager::fitFontInBox(label.get(), {face.width * 0.55f, face.height * 0.5f});
            auto star = Sprite::createWithSpriteFrameName("Star3.png");
            star->setScale(kStarScale);
            star->setPosition(face.width * 0.22f, face.height * 0.6f);
            star->setVisible(open && !revealing);
            // animateUnlock looks for this tag to tell a button still short of stars from a
            // playable one.
            item->addChild(star, 3, id + kTagRequiredStarOffset);
        }
        label->setVisible(open && !revealing);
        item->addChild(label, 2, id + kTagLevelLabelOffset);
        if (open) addLevelStars(id, item.get());
    }
}

void WorldMap::addLevelStars(int level, Node* button) {
    // Clamped because the position and picture tables below have three entries.
    const int got = std::clamp(GameManager::GetInstance()->getLevelStars(level), 0, 3);
    const Vec2 p = button->getPosition();
    const float w = button->getContentSize().width * button->getScaleX();
    const float h = button->getContentSize().height * button->getScaleY();
    // Stars sit in starBatch_, so their places come from the button's position and scaled size. A
    // button at x 100 that is 50 wide gets stars at x 90, 100 and 110, the middle one a little
    // higher.
    const Vec2 at[3] = {{p.x - 0.2f * w, p.y + 0.38f * h}, {p.x, p.y + 0.46f * h}, {p.x + 0.2f * w, p.y + 0.38f * h}};
    const char* pictures[3] = {"Star1.png", "Star2.png", "Star3.png"};
    // Creates the level's entry even when no star was earned, leaving an empty list.
    auto& list = stars_[level];
    for (int s = 0; s < got; ++s) {
        auto star = Sprite::createWithSpriteFrameName(pictures[s]);
        star->setScale(kStarScale);
        star->setPosition(at[s]);
        starBatch_->addChild(star, kStarZ);
        list.push_back(star.get());
    }
}

// --------------------------------------------------------------------- taps

void WorldMap::menuLevel(Node* sender) {
    // The drag test keeps a pan that ends on a button from counting as a tap.
    if (!sender || mapLocked_ || container_->isLocked() || container_->isDragged()) return;
    // One level at a time: the open popup keeps the level it shows.
    if (isLevelPopUpOpen()) return;
    // The save is asked again at the time of the tap, for secret and normal levels alike.
    const int t = sender->getTag();
    if (t > kSecretBase) {
        if (!secretOpen(t - kSecretBase)) return;
    } else if (!levelOpen(t)) {
        return;
    }
    PopUp::playSound(PopUp::kSoundButton);
    // Stored before the popup opens, as openLevelPopUp takes no level argument.
    GameManager::GetInstance()->currentLevel = t;
    openLevelPopUp();
}

// ------------------------------------------------------------------ reveal

void WorldMap::animateUnlock(int level) {
    MenuItemSprite* button = getLevelButton(level);
    if (!button) return;
    // The resting scale is read before the animation starts, so the pop to 1.2 times ends exactly
    // where it began.
    const float base = button->getScaleX();
    const Vec2 at = button->getPosition();
    std::weak_ptr<Node> weak = ptr();
    button->runAction(Sequence::of(DelayTime::create(kUnlockDelay), Show::create(), FadeIn::create(0.3),
                                   ScaleTo::create(0.2, base * 1.2f), ScaleTo::create(0.3, base),
                                   CallFunc::create([weak, at] {
                                       // Runs 0.8 seconds after the delay (0.3 + 0.2 + 0.3). The
                                       // map is held weakly here as well and the burst is skipped
                                       // if it is gone.
                                       if (auto self = weak.lock()) static_cast<WorldMap*>(self.get())->starBurst(at);
                                   })));
    const bool secretLocked = button->getChildByTag(level + kTagRequiredStarOffset) != nullptr;
    if (Node* label = button->getChildByTag(level + kTagLevelLabelOffset)) {
        // Both cases overshoot to 1.6 times the final scale: 0.6 * 1.6 = 0.96 for a star
        // requirement, 1.6 for a plain number.
        const float from = secretLocked ? 0.96f : 1.6f;
        const float to = secretLocked ? 0.6f : 1.0f;
        // The extra 0.3 seconds let the button finish fading in before its label appears.
        label->runAction(Sequence::of(DelayTime::create(kUnlockDelay + 0.3), Show::create(),
                                      ScaleTo::create(0.2, from), ScaleTo::create(0.3, to)));
    }
    // Present only on a secret button that lacks stars; it pops in step with the label.
    if (Node* star = button->getChildByTag(level + kTagRequiredStarOffset)) {
        star->runAction(Sequence::of(DelayTime::create(kUnlockDelay + 0.3), Show::create(), ScaleTo::create(0.2, 0.2f),
                                     ScaleTo::create(0.3, 0.15f)));
    }
}

void WorldMap::starBurst(Vec2 at) {
    // Emits for 0.4 seconds and then removes itself, so no pointer to it is kept. The end colour
    // has zero alpha, which fades the particles out.
    auto burst = ParticleSystem::createFlower();
    burst->setTexture("ParticleStar.png");
    burst->setTotalParticles(60);
    burst->setDuration(0.4f);
    burst->setLife(0.8f);
    burst->setLifeVar(0.3f);
    burst->setSpeed(160 * sizeM);
    burst->setSpeedVar(60 * sizeM);
    burst->setStartSize(26 * sizeM);
    burst->setEndSize(4 * sizeM);
    burst->setStartColor({1, 0.9f, 0.45f, 1});
    burst->setEndColor({1, 0.6f, 0.2f, 0});
    burst->setBlendAdditive(true);
    burst->setPosition(at);
    burst->setAutoRemoveOnFinish(true);
    container_->addChild(burst, kBurstZ);
}

// The castle's riders move with it (buttons and their stars).
void WorldMap::bobWithCastle(int secretLevel, float height, double seconds) {
    // Finds the button by lookup, so the secret buttons must be placed first; a missing one is
    // ignored.
    MenuItemSprite* button = getLevelButton(secretLevel);
    if (!button) return;
    // Builds a fresh action per call, as the button and each star need one of their own. The equal
    // moves up and down return a node to its start, so it does not drift.
    auto bob = [height, seconds] {
        return RepeatForever::create(Sequence::of(EaseSineInOut::create(MoveBy::create(seconds, {0, height})),
                                                  EaseSineInOut::create(MoveBy::create(seconds, {0, -height}))));
    };
    button->runAction(bob());
    // Stars are not children of the button and would stay behind without the same motion.
    for (Sprite* s : getLevelStars(secretLevel)) s->runAction(bob());
}
