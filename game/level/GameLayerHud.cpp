// The play screen's displays: background, the top display (booster bar and
// mission panel), the bottom display (score, limiter, score bar and stars),
// the mission banner, floating messages, the board's entrance and music.

#include "game/level/GameLayer.h"

#include "engine/core/Director.h"
#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Layer.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/ProgressBar.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/LevelUi.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/LevelTable.h"
#include "game/progress/SaveGame.h"
#include "game/ui/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;
using namespace levelui;

namespace {

// Tags let one effect on a node be stopped without disturbing the others. The limiter label can
// blink and pulse at the same time: ending the pulse by kPulseTag leaves the fade tagged kBlinkTag
// running.
constexpr int kBlinkTag = 5101;
constexpr int kPulseTag = 5102;
// boardMovementToEnter looks the board's layers up among this layer's children by these tags; a
// tag without a child is skipped.
constexpr int kBoardLayerTags[3] = {25791, 25790, 25789};

// fmt must take exactly one int. "%02d" with 7 gives "07"; a result longer than 63 characters is
// cut short by snprintf, not written past the buffer.
std::string format(const char* fmt, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Can be called on every update: switching on a node that already blinks changes nothing, and a
// null node is ignored. One cycle takes 0.8 s, 0.5 s down to invisible and 0.3 s back.
void blink(Node* node, bool on) {
    if (!node) return;
    if (on) {
        // Without this test, frequent calls would stack up fades or keep restarting them.
        if (node->getActionByTag(kBlinkTag)) return;
        auto a = RepeatForever::create(Sequence::of(FadeTo::create(0.5, 0), FadeTo::create(0.3, 255)));
        a->setTag(kBlinkTag);
        node->runAction(a);
    } else {
        node->stopActionByTag(kBlinkTag);
        // The fade may have been stopped halfway, which would leave the node partly or wholly
        // invisible.
        node->setOpacity(255);
    }
}

// Star burst of a lit star on the bottom display.
void starBurst(Node* parent, Vec2 at) {
    auto p = ParticleSystem::create(ParticlePreset::Explosion, 70);
    p->setTexture("ParticleStar.png");
    p->setPosition(at);
    p->setStartSize(sz(18));
    p->setEndSize(sz(4));
    // Nobody keeps a pointer to the burst, so it has to take itself off the parent when its
    // particles are gone.
    p->setAutoRemoveOnFinish(true);
    parent->addChild(p, 5);
}

} // namespace

// --------------------------------------------------------------- background

void GameLayer::createBackground() {
    auto bg = picture(LevelDesign::backgroundPicture(GameManager::GetInstance()->currentLevel));
    // Covers the whole screen: the height at least, the width too on
    // screens wider than the picture.
    Size s = bg->getContentSize();
    // The larger of the two ratios wins, so neither side falls short. A 640 x 1136 picture on a
    // 640 x 960 screen has ratios 0.85 and 1.0 and gets 1.0, overhanging in height. The test
    // avoids dividing by a zero size.
    if (s.height > 0 && s.width > 0) bg->setScale(std::max(H() / s.height, W() / s.width));
    bg->setPosition(W() / 2, H() / 2);
    addChild(bg, -10, kTagBackground);
    // A window wider than the play screen shows the level's own background
    // beside it (veiled), not black bars.
    auto beside = picture(LevelDesign::backgroundPicture(GameManager::GetInstance()->currentLevel));
    if (beside->getContentSize().width > 0) engine::Director::getInstance().setBarsBackdrop(ptr(), beside);
}

// -------------------------------------------------------------- top display

void GameLayer::createHudOnTop() {
    // Everything is placed relative to one layer, so a single move brings the whole display in.
    // The layer is built and filled above the screen first, and the slide starts last.
    auto top = Layer::create();
    auto bg = picture("HudTop.png");
    Size s = sizeOr(bg.get(), {W(), sz(125)});
    top->setContentSize({W(), s.height});
    bg->setPosition(W() / 2, s.height / 2);
    top->addChild(bg, -2);

    // Ornaments behind the mission panel: two rolled scroll ends and a knot.
    auto backLeft = picture("menu_scroll_back_small.png");
    backLeft->setPosition(W() * 0.625f, s.height * 0.5f);
    backLeft->setScale(0.8f);
    top->addChild(backLeft, -1);
    auto backRight = picture("menu_scroll_back_small.png");
    backRight->setPosition(W() * 0.995f, s.height * 0.5f);
    backRight->setScale(0.8f);
    backRight->setFlippedX(true);
    top->addChild(backRight, -1);
    auto knot = picture("menu_scroll_small.png");
    knot->setPosition(W() * 0.6f, s.height * 0.5f);
    knot->setScale(0.8f);
    top->addChild(knot, -1);

    // Starts well above the visible area, ready for the slide down at the end of this method.
    top->setPosition(0, H() * 1.5f);
    addChild(top, 5, kTagTopHud);
    // Has to be set before buildHudMission runs, since that returns at once without it. The
    // pointer does not own the layer; the parent does.
    topHud_ = top.get();

    auto menu = Menu::create();
    menu->setPosition(0, 0);
    // Same size and origin as the display, so positions inside the menu match positions in the
    // display.
    menu->setContentSize(top->getContentSize());
    top->addChild(menu, 2);
    boosterMenu_ = menu.get();
    SaveGame* save = SaveGame::GetInstance();
    createBoosterIcon(kWizardSpell, "BoosterWizardSpell.png", save->record().wizardSpellPack);
    createBoosterIcon(kMagicWand, "BoosterMagicWand.png", save->record().magicWandPack);
    createBoosterIcon(kFreeMove, "BoosterFreeMove.png", save->record().freeMovePack);
    createBoosterIcon(kBroom, "BoosterBroom.png", save->record().broomPack);

    buildHudMission();

    // Comes to rest with its upper edge on the screen's upper edge: with a height of 960 and a
    // display 125 high, y ends at 835. The back ease overshoots a little before settling.
    top->runAction(EaseBackOut::create(MoveTo::create(0.5, {0, H() - s.height})));
}

namespace {

// A box with a number in it, optionally with a picture and a word above.
struct Panel {
    // Holds the panel until the caller adds it to a parent. count and icon point at children of
    // node and are good only as long as node lives; icon stays null when no picture was asked for.
    NodePtr node;
    Label* count = nullptr;
    Sprite* icon = nullptr;
};

// Positions are relative to the panel's centre, so the caller only has to place node. With
// hudHeight 125 the number box sits 25 below the centre and the picture about 21 above it.
Panel makeCountPanel(const std::string& iconName, const std::string& word, int value, float countSize,
                     float hudHeight, float boxScale, float iconScale) {
    Panel p;
    p.node = Node::create();
    auto box = picture("TargetNumberBack.png");
    box->setScale(boxScale);
    box->setPosition(0, -hudHeight * 0.2f);
    p.node->addChild(box, 0);
    // A negative count is shown as 0.
    auto count = text(format("%d", std::max(0, value)), kMagicFont, countSize);
    count->setPosition(0, -hudHeight * 0.2f);
    p.node->addChild(count, 2);
    p.count = count.get();
    if (!iconName.empty()) {
        auto icon = picture(iconName);
        icon->setScale(iconScale);
        // With a word the pair is centred a little left of the box, so the
        // word stays clear of the screen's right edge.
        icon->setPosition(word.empty() ? 0.0f : -sz(40), hudHeight * 0.17f);
        p.node->addChild(icon, 1);
        p.icon = icon.get();
    }
    if (!word.empty()) {
        auto w = text(word, kMagicFont, 40);
        w->setPosition(sz(12), hudHeight * 0.17f);
        p.node->addChild(w, 2);
    }
    return p;
}

} // namespace

// Lays out the right side of the top display for the level's mission. A score mission shows just
// the target panel, webs and ice add a counter beside it, and potions, enemies and orders replace
// it with up to three slots. Each call adds new nodes without looking for earlier ones, which is
// why the wrappers below test slotPanels_[0] first.
void GameLayer::buildHudMission() {
    if (!topHud_) return;
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;
    const int mission = LevelDesign::getLevelMission(level);
    const float h = topHud_->getContentSize().height;
    const MissionView v = missionView();

    // The target panel: the target, or the best score once that is higher.
    auto target = Node::create();
    const int targetScore = LevelDesign::getTargetScore(level);
    const int best = gm->getLevelHighScore(level);
    // The best score has to be strictly higher: target 5000 with best 7200 shows "Highscore" 7200,
    // while a best of 5000 still shows "Target" 5000.
    const bool showBest = best > targetScore;
    auto title = text(showBest ? "Highscore" : "Target", kMagicFont, 45, kTargetBrown);
    title->setPosition(0, h * 0.2f);
    target->addChild(title, 2);
    targetTitle_ = title.get();
    auto box = picture("TargetNumberBack.png");
    box->setPosition(0, -h * 0.2f);
    target->addChild(box, 0);
    auto number = text(format("%d", showBest ? best : targetScore), kMagicFont, 36);
    number->setPosition(0, -h * 0.2f);
    target->addChild(number, 2);
    // The webs or ice counter stands at 0.9 of the width, so the target panel moves left from 0.81
    // to 0.72 to make room.
    const bool extraPanel = mission == LevelMission::Webs || mission == LevelMission::Ice;
    target->setPosition(W() * (extraPanel ? 0.72f : 0.81f), h * 0.5f);
    topHud_->addChild(target, 3);
    targetPanel_ = target.get();

    switch (mission) {
    case LevelMission::Webs: updateWebsLabel(); break;
    case LevelMission::Ice: updateIceLabel(); break;
    case LevelMission::Potions:
    case LevelMission::Enemies:
    case LevelMission::Orders: {
        // The slots take this panel's place; missionPanelDone shows it again when they are
        // finished.
        targetPanel_->setVisible(false);
        slotsDone_ = false;
        int slot = 0;
        static const char* potionPics[3] = {"Potion1.png", "Potion2.png", "Potion3.png"};
        static const char* enemyPics[3] = {"Frog.png", "Spider.png", "Penguin.png"};
        // k runs over the kinds, slot over the places on screen. Unused kinds are skipped without
        // leaving a gap: potion totals {0, 3, 2} put kind 1 in slot 0 at 0.77 of the width and
        // kind 2 in slot 1 at 0.86.
        for (int k = 0; k < 3 && slot < 3; ++k) {
            std::string icon;
            int value = 0;
            float size = 38;
            float iconScale = 0.6f;
            if (mission == LevelMission::Potions) {
                // The total decides whether a kind gets a slot, not what is left, so a kind that
                // is already finished still appears with a 0.
                if (v.potionsTotal[k] <= 0) continue;
                icon = potionPics[k];
                value = v.now.potionsLeft[k];
            } else if (mission == LevelMission::Enemies) {
                if (v.enemyKindTotal[k] <= 0) continue;
                icon = enemyPics[k];
                value = v.enemyKindLeft[k];
            } else {
                if (v.orderInitial[k] <= 0) continue;
                icon = getImageByColor(v.orderType[k], v.orderColor[k]);
                value = v.now.orderQuantity[k];
                size = 34;
                iconScale = 0.68f;
            }
            Panel p = makeCountPanel(icon, "", value, size, h, 0.6f, iconScale);
            static const float xs[3] = {0.77f, 0.86f, 0.95f};
            p.node->setPosition(W() * xs[slot], h * 0.5f);
            topHud_->addChild(p.node, 3);
            slotPanels_[slot] = p.node.get();
            slotLabels_[slot] = p.count;
            slotIcons_[slot] = p.icon;
            // Links the place on screen back to its kind. The update methods search by this value,
            // because slot and kind numbers differ once a kind has been skipped.
            slotKinds_[slot] = k;
            ++slot;
        }
        if (slot == 0) {
            // Nothing to collect: the target panel is the mission.
            targetPanel_->setVisible(true);
            // Marks the slots as finished, so missionPanelDone will not run its fade on a panel
            // that is already visible.
            slotsDone_ = true;
        }
        break;
    }
    default: break;
    }
}

// Does nothing once slots exist. Slots are filled from index 0, so testing the first one is
// enough.
void GameLayer::buildHudOrderMission() {
    // Order slots are laid out by buildHudMission with the others.
    if (!topHud_ || slotPanels_[0]) return;
    buildHudMission();
}

// Called by updateEnemiesLabel when enemies are present but no slot has been built for them yet.
void GameLayer::createMissionHudEnemies() {
    if (!topHud_ || slotPanels_[0]) return;
    buildHudMission();
}

// Takes a finished mission's counters off the display. A webs or ice counter shrinks away beside
// the target panel, which stays as it is; slots fade out while the hidden target panel fades in.
void GameLayer::missionPanelDone(int mission) {
    if (mission == LevelMission::Webs || mission == LevelMission::Ice) {
        // A reference to the member itself, so that setting panel to null below clears websPanel_
        // or icePanel_.
        Node*& panel = mission == LevelMission::Webs ? websPanel_ : icePanel_;
        if (!panel) return;
        panel->runAction(Sequence::of(ScaleTo::create(0.1, 0.5f), RemoveSelf::create()));
        // Cleared at once although the node lives on until its action ends. Later updates then see
        // no panel and leave the disappearing one alone.
        panel = nullptr;
        if (mission == LevelMission::Webs) websLabel_ = nullptr;
        else iceLabel_ = nullptr;
        return;
    }
    // Updates keep reporting a finished mission, so the swap must happen just once.
    if (slotsDone_) return;
    slotsDone_ = true;
    for (int i = 0; i < 3; ++i) {
        if (!slotPanels_[i]) continue;
        slotPanels_[i]->runAction(Sequence::of(FadeOut::create(1.0), RemoveSelf::create()));
        // slotKinds_ keeps its old values. That does no harm because its readers also test the
        // label or icon pointer, and both are null from here on.
        slotPanels_[i] = nullptr;
        slotLabels_[i] = nullptr;
        slotIcons_[i] = nullptr;
    }
    if (targetPanel_) {
        targetPanel_->setVisible(true);
        // Made transparent before the fade starts, otherwise the panel would flash at full
        // strength for a moment.
        targetPanel_->setOpacity(0);
        targetPanel_->runAction(FadeIn::create(2.0));
    }
}

void GameLayer::refreshTargetPanel() {
    // Shows the panel only after the slots are finished; while they are still up, the target stays
    // hidden behind them.
    if (targetPanel_ && !targetPanel_->isVisible() && slotsDone_) targetPanel_->setVisible(true);
}

// Ends a pulse that is still running and restores the scale first. Otherwise quick updates would
// start the next pulse from an enlarged label and it could stay too big. While the level is being
// built, nothing pulses.
void GameLayer::pulseLabel(Node* label, float scale) {
    if (!label || building_) return;
    label->stopActionByTag(kPulseTag);
    label->setScale(1.0f);
    auto a = pulse(scale);
    a->setTag(kPulseTag);
    label->runAction(a);
}

// ------------------------------------------------------- mission displays

void GameLayer::updateMissionLabel() {
    // Potions and orders are not handled here: their update methods need to be told which kind
    // changed and how many are left.
    switch (LevelDesign::getLevelMission(GameManager::GetInstance()->currentLevel)) {
    case LevelMission::Webs: updateWebsLabel(); break;
    case LevelMission::Enemies: updateEnemiesLabel(); break;
    case LevelMission::Ice: updateIceLabel(); break;
    default: break;
    }
}

// The first call with webs left builds the counter, later calls refresh it, and the call that
// reaches 0 removes it.
void GameLayer::updateWebsLabel() {
    if (!topHud_) return;
    if (LevelDesign::getLevelMission(GameManager::GetInstance()->currentLevel) != 2) return;
    const int left = missionView().now.websLeft;
    if (!websPanel_) {
        // Also covers calls after the counter has been removed: with nothing left, no new one is
        // built.
        if (left < 1) return;
        const float h = topHud_->getContentSize().height;
        Panel p = makeCountPanel("SpiderWeb3.png", "Webs", left, 36, h, 1.0f, 0.5f);
        p.node->setPosition(W() * 0.9f, h * 0.5f);
        topHud_->addChild(p.node, 3);
        websPanel_ = p.node.get();
        websLabel_ = p.count;
        return;
    }
    // Text and pulse come before missionPanelDone, which sets websLabel_ to null.
    websLabel_->setString(format("%d", std::max(0, left)));
    pulseLabel(websLabel_, 1.3f);
    if (left < 1) missionPanelDone(LevelMission::Webs);
}

// Works like updateWebsLabel, with the ice count and its own panel and label.
void GameLayer::updateIceLabel() {
    if (!topHud_) return;
    if (LevelDesign::getLevelMission(GameManager::GetInstance()->currentLevel) != 5) return;
    const int left = missionView().now.iceLeft;
    if (!icePanel_) {
        if (left < 1) return;
        const float h = topHud_->getContentSize().height;
        Panel p = makeCountPanel("Frozen.png", "Ice", left, 36, h, 1.0f, 0.5f);
        p.node->setPosition(W() * 0.9f, h * 0.5f);
        topHud_->addChild(p.node, 3);
        icePanel_ = p.node.get();
        iceLabel_ = p.count;
        return;
    }
    // The label must be used before missionPanelDone clears it.
    iceLabel_->setString(format("%d", std::max(0, left)));
    pulseLabel(iceLabel_, 1.3f);
    if (left < 1) missionPanelDone(LevelMission::Ice);
}

// Refreshes all enemy slots from one mission view, and pulses a slot only when its number has
// changed, so defeating one kind does not make the others jump.
void GameLayer::updateEnemiesLabel() {
    if (!topHud_) return;
    if (LevelDesign::getLevelMission(GameManager::GetInstance()->currentLevel) != 4) return;
    const MissionView v = missionView();
    // Builds the slots late if enemies turn up after the display was made, but not after the slots
    // have been finished and removed.
    if (!slotsDone_ && !slotPanels_[0] && v.now.enemiesLeft > 0) createMissionHudEnemies();
    for (int i = 0; i < 3; ++i) {
        if (!slotLabels_[i] || slotKinds_[i] < 0) continue;
        const std::string t = format("%d", std::max(0, v.enemyKindLeft[slotKinds_[i]]));
        if (slotLabels_[i]->getString() != t) {
            slotLabels_[i]->setString(t);
            pulseLabel(slotLabels_[i], 1.5f);
        }
    }
    if (v.now.enemiesLeft < 1) missionPanelDone(LevelMission::Enemies);
}

// kind is the potion's number, 0 to 2, not its slot; the matching slot is found through
// slotKinds_. If the slots are already gone, no label matches and nothing is drawn.
void GameLayer::updatePotionsLabel(int kind, int left) {
    if (kind < 0 || kind > 2) return;
    for (int i = 0; i < 3; ++i) {
        if (slotLabels_[i] && slotKinds_[i] == kind) {
            slotLabels_[i]->setString(format("%d", std::max(0, left)));
            pulseLabel(slotLabels_[i], 1.5f);
        }
    }
    // left covers just one kind, so whether the mission is over is asked of the full counters:
    // kind 0 may be at 0 while kind 1 still has potions to bring down.
    const MissionView v = missionView();
    if (v.now.mission == LevelMission::Potions && SessionRules::missionCountersDone(v.now)) missionPanelDone(LevelMission::Potions);
}

// Follows the same path as updatePotionsLabel, with the order's index as the key. The sound plays
// for a valid index even if its slot has already been removed.
void GameLayer::updateOrdersLabel(int order, int left) {
    if (order < 0 || order > 2) return;
    SoundManager::playEffect("OrbCollected.mp3");
    for (int i = 0; i < 3; ++i) {
        if (slotLabels_[i] && slotKinds_[i] == order) {
            slotLabels_[i]->setString(format("%d", std::max(0, left)));
            pulseLabel(slotLabels_[i], 1.5f);
        }
    }
    const MissionView v = missionView();
    if (v.now.mission == LevelMission::Orders && SessionRules::missionCountersDone(v.now)) missionPanelDone(LevelMission::Orders);
}

// Gives the centre of an order's icon in world coordinates. Returns false and leaves at unchanged
// when the order has no icon, which includes the time after missionPanelDone has cleared the
// slots.
bool GameLayer::orderIconPosition(int order, Vec2& at) const {
    for (int i = 0; i < 3; ++i) {
        if (slotKinds_[i] == order && slotIcons_[i]) {
            // The content size is unscaled, as the node's own coordinates are; the conversion to
            // world space applies the icon's scale.
            Size s = slotIcons_[i]->getContentSize();
            at = slotIcons_[i]->convertToWorldSpace({s.width / 2, s.height / 2});
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------- bottom display

void GameLayer::createHudOnBottom() {
    // Builds the display below the screen and slides it up. On the way it fills the pointers that
    // the score, star and limiter updates below rely on.
    auto bottom = Layer::create();
    auto bg = picture("HudBottom.png");
    Size s = sizeOr(bg.get(), {W() * 0.9f, sz(125)});
    bottom->setContentSize(s);
    // The bottom picture is narrower than the screen; the layer sits so that
    // the picture is centred on the screen.
    const float shift = W() / 2 - s.width * 0.65f;
    // The picture's centre at 0.65 of the layer's width cancels out shift. With W 640 and a width
    // of 600, shift is -70 and the picture stands at 390, which is 320 on screen, the middle.
    bg->setPosition(s.width * 0.65f, s.height * 0.4f);
    // Stretched to the screen's width so no gap shows at its sides.
    if (s.width > 0) bg->setScaleX(W() / s.width);
    bottom->addChild(bg, -1);

    // at is given in fractions of the layer's size. Values above 1 are fine since the layer is
    // shifted left: with the numbers above, 1.04 lands at 624 - 70 = 554, still on a 640 screen.
    auto shadowed = [&](const std::string& str, float size, Vec2 at) {
        auto l = text(str, kMagicFont, size);
        l->setPosition(s.width * at.x, s.height * at.y);
        bottom->addChild(l, 2);
        return l;
    };
    shadowed("Your Score", 50, {0.45f, 0.7f});
    auto score = shadowed(format("%d", GameManager::GetInstance()->score()), 50, {0.45f, 0.315f});
    scoreLabel_ = score.get();
    // Must match the text just written, because updateScoreLabel compares it with the current
    // score to see whether the label lags behind.
    shownScore_ = GameManager::GetInstance()->score();

    // Both branches fill the same limiterLabel_, so the update methods check isTimeLevel before
    // writing to it. hourGlassIcon_ is set in this branch only.
    if (isTimeLevel()) {
        auto icon = picture("HourGlass.png");
        icon->setPosition(s.width * 0.74f, s.height * 0.64f);
        bottom->addChild(icon, 1);
        hourGlassIcon_ = icon.get();
        shadowed("Time:", 50, {0.86f, 0.65f});
        // Fractions are cut off, not rounded: 7.9 seconds show as "07".
        auto t = shadowed(format("%02d", int(std::max(0.0f, session().secondsLeft))), 55, {1.0f, 0.65f});
        limiterLabel_ = t.get();
    } else {
        auto icon = picture("Sell5Moves.png");
        icon->setScale(0.5f);
        icon->setPosition(s.width * 0.74f, s.height * 0.64f);
        bottom->addChild(icon, 1);
        shadowed("Moves:", 52, {0.885f, 0.65f});
        auto m = shadowed(format("%d", GameManager::GetInstance()->movesLeft()), 53, {1.04f, 0.65f});
        limiterLabel_ = m.get();
    }

    // The bar lies in the groove of the bottom picture, so it is stretched
    // with the picture (about the picture's centre) to fill the groove.
    const float stretch = bg->getScaleX();
    const float centreX = bg->getPositionX();
    auto bar = ProgressBar::create("ProgressBar.png");
    const Size barSize = sizeOr(bar.get(), {s.width * 0.3f, sz(20)});
    // Anchored at its lower left corner, so the position below is the bar's left end and the
    // stretch extends it to the right.
    bar->setAnchorPoint({0, 0});
    // Moves the groove's left end away from the picture's centre by the same factor as the
    // picture. With width 600, W 640 and centreX 390, the groove at 431.5 is 41.5 from the centre,
    // 44.3 after stretching, so the bar starts at 434.3.
    bar->setPosition(centreX + (s.width * 0.7192f - centreX) * stretch, s.height * 0.121f);
    bar->setScaleX(stretch);
    bar->setPercentage(0);
    bottom->addChild(bar, 2);
    scoreBar_ = bar.get();
    const float barLength = barSize.width * stretch;
    // The glow fills with the bar: an empty bar shows an empty groove.
    auto glow = ProgressBar::create(picture("ProgressBarGlow.png"));
    glow->setPosition(bar->getPositionX() + barLength / 2, bar->getPositionY() + barSize.height / 2);
    glow->setScaleX(stretch);
    glow->setPercentage(0);
    bottom->addChild(glow, 1);
    scoreGlow_ = glow.get();
    // Fractions of the bar's stretched length, measured from its left end; the last star sits just
    // past the bar's right end.
    static const float along[3] = {0.51f, 0.76f, 1.01f};
    for (int i = 0; i < 3; ++i) {
        auto star = picture("ProgressStarOff.png");
        star->setPosition(bar->getPositionX() + barLength * along[i], s.height * 0.31f);
        bottom->addChild(star, 3);
        stars_[i] = star.get();
    }

    // Only y changes during the slide; x already has the shift that centres the picture.
    bottom->setPosition(shift, -H() / 2);
    addChild(bottom, 5, kTagBottomHud);
    bottomHud_ = bottom.get();
    bottom->runAction(EaseBackOut::create(MoveTo::create(0.5, {shift, 0})));
}

// -------------------------------------------------------- score and stars

void GameLayer::updateScoreLabel(int score) {
    if (!scoreLabel_) return;
    if (scoreLabelAnimating_) return;
    // While the level is being built, the text, bars and stars are set directly, with no pulse and
    // no waiting period.
    if (!building_) {
        scoreLabelAnimating_ = true;
        scoreLabel_->stopActionByTag(kPulseTag);
        scoreLabel_->setScale(1.0f);
        auto a = pulse(1.3f);
        a->setTag(kPulseTag);
        scoreLabel_->runAction(a);
        std::weak_ptr<Node> self = ptr();
        scoreLabel_->runAction(Sequence::of(DelayTime::create(0.2), CallFunc::create([this, self] {
            // The callback uses members through this, so it first makes sure the layer still
            // exists.
            if (self.expired()) return;
            // Must be cleared before the call below, which would otherwise return at its own check
            // and leave the old score standing.
            scoreLabelAnimating_ = false;
            const int now = GameManager::GetInstance()->score();
            if (shownScore_ != now) updateScoreLabel(now);
        })));
    }
    shownScore_ = score;
    scoreLabel_->setString(format("%d", score));
    const int target = LevelDesign::getTargetScore(GameManager::GetInstance()->currentLevel);
    // The rule gives a share of the bar, and setPercentage takes it times 100. Bar and glow get
    // the same value so they fill together.
    const float fill = SessionRules::scoreBarFill(score, target) * 100.0f;
    if (scoreBar_) scoreBar_->setPercentage(fill);
    if (scoreGlow_) scoreGlow_->setPercentage(fill);
    lightStars(score);
}

// Lights every star earned so far, so a big jump in score can light several in one call. With
// earned at 2, stars 0 and 1 are lit and star 2 is skipped because 2 < 3. A star that has been
// reached is not lit again, nor turned off here if the score drops.
void GameLayer::lightStars(int score) {
    const int target = LevelDesign::getTargetScore(GameManager::GetInstance()->currentLevel);
    static const char* pics[3] = {"ProgressStar1.png", "ProgressStar2.png", "ProgressStar3.png"};
    static const char* sounds[3] = {"Star1.mp3", "Star2.mp3", "Star3.mp3"};
    const int earned = SessionRules::starsFor(score, target);
    for (int i = 0; i < 3; ++i) {
        if (starReached_[i] || earned < i + 1) continue;
        starReached_[i] = true;
        if (!stars_[i]) continue;
        stars_[i]->setSpriteFrame(pics[i]);
        // Stars already earned when the display is built appear lit without sound or burst.
        if (!building_) {
            SoundManager::playEffect(sounds[i]);
            if (bottomHud_) starBurst(bottomHud_, stars_[i]->getPosition());
        }
    }
}

// ----------------------------------------------------------- limiter labels

void GameLayer::updateMovesLabel(int moves) {
    // On a time level the same label shows seconds, so a move count must not overwrite it.
    if (!limiterLabel_ || isTimeLevel()) return;
    limiterLabel_->setString(format("%d", moves));
    if (building_) return;
    limiterLabel_->stopActionByTag(kPulseTag);
    limiterLabel_->setScale(1.0f);
    auto a = Sequence::of(ScaleTo::create(0.2, 1.3f), ScaleTo::create(0.2, 1.0f));
    a->setTag(kPulseTag);
    limiterLabel_->runAction(a);
    // Blinking starts at 5 moves and stops again if extra moves bring the count back to 6 or more.
    blink(limiterLabel_, moves <= 5);
}

void GameLayer::updateTimeLabel(float seconds) {
    if (!limiterLabel_ || !isTimeLevel()) return;
    limiterLabel_->setString(format("%02d", int(std::max(0.0f, seconds))));
    if (building_) return;
    // Compares the exact time, not the text: at 9.4 the label reads "09" but does not blink until
    // 9.0. Added time switches the blinking off again.
    blink(limiterLabel_, seconds <= 9);
}

void GameLayer::showPlusTimeAnimate() {
    if (limiterLabel_) {
        // Stops the pulse alone, so a blinking label goes on blinking until updateTimeLabel
        // decides otherwise.
        limiterLabel_->stopActionByTag(kPulseTag);
        limiterLabel_->setScale(1.0f);
        auto a = pulse(1.5f);
        a->setTag(kPulseTag);
        limiterLabel_->runAction(a);
    }
    if (hourGlassIcon_) {
        // The hourglass runs no other effect here, so all its actions can be stopped. Resetting
        // the scale keeps repeated bonuses from starting at an enlarged size.
        hourGlassIcon_->stopAllActions();
        hourGlassIcon_->setScale(1.0f);
        hourGlassIcon_->runAction(Sequence::of(ScaleTo::create(0.2, 2.0f), ScaleTo::create(0.2, 1.0f)));
    }
}

// ------------------------------------------------------------ mission banner

// The narrowest wrapping width that keeps the label's number of lines: the
// words spread evenly over the lines instead of leaving one alone on the last.
void GameLayer::balanceLines(Label& label) {
    // Halves the range between a width known to keep the line count and one taken as too narrow.
    // At width 400 the range is 400 to 120 and the first try is 260; after 14 steps it is under
    // 0.02 wide. Labels with a single line or no wrapping width are left alone.
    const int lines = label.getLineCount();
    const float width = label.getDimensions().width;
    if (lines < 2 || width <= 0) return;
    float fits = width, tooNarrow = width * 0.3f;
    for (int i = 0; i < 14; ++i) {
        const float mid = (fits + tooNarrow) / 2;
        label.setDimensions({mid, 0});
        if (label.getLineCount() == lines) fits = mid;
        else tooNarrow = mid;
    }
    // Set once more because the last try may have been too narrow. Rounding up and adding 1 keeps
    // the break from tipping over into another line.
    label.setDimensions({std::ceil(fits) + 1, 0});
}

// Puts the mission into words, slides the scroll in from the left, holds it and slides it out. The
// end of that sequence calls removeMissionBanner, which on a time level also starts the clock.
void GameLayer::showMissionBanner() {
    GameManager* gm = GameManager::GetInstance();
    const int level = gm->currentLevel;
    const int mission = LevelDesign::getLevelMission(level);
    const bool secret = level > SaveGame::kSecretLevelBase;
    // Completion is stored from index 0, while secret levels start at kSecretLevelBase + 1, hence
    // the extra - 1. Once completed, a secret level gets the ordinary banner.
    const bool firstSecret =
        secret && !SaveGame::GetInstance()->getSecretLevelCompleted(level - SaveGame::kSecretLevelBase - 1);
    const bool leadsOn = firstSecret && LevelDesign::secretLevelHaveNextLevel(level);

    char limiter[96];
    if (isTimeLevel()) std::snprintf(limiter, sizeof limiter, "in %i Seconds", LevelDesign::getTime());
    else std::snprintf(limiter, sizeof limiter, "in %i Moves", LevelDesign::getMaxMoves());
    std::string limiterText = limiter;
    // An uncompleted secret level names its reward instead of the number of moves or seconds.
    if (firstSecret) limiterText = leadsOn ? "to reach the next special level!" : "to win a special prize!";

    char buf[256];
    const char* font = kScriptFont;
    switch (mission) {
    case LevelMission::Score: std::snprintf(buf, sizeof buf, "Reach %i Points %s ", LevelDesign::getTargetScore(level), limiterText.c_str()); break;
    case LevelMission::Webs: std::snprintf(buf, sizeof buf, "Clear all the Spider Webs %s ", limiterText.c_str()); break;
    case LevelMission::Potions: std::snprintf(buf, sizeof buf, "Bring all the potions down to the bottom %s ", limiterText.c_str()); break;
    case LevelMission::Enemies: std::snprintf(buf, sizeof buf, "Defeat all the enemies %s ", limiterText.c_str()); break;
    case LevelMission::Ice: std::snprintf(buf, sizeof buf, "Remove the Ice %s ", limiterText.c_str()); break;
    case LevelMission::Orders: std::snprintf(buf, sizeof buf, "Collect all required items %s ", limiterText.c_str()); break;
    default:
        std::snprintf(buf, sizeof buf, "Default Game!");
        font = kMagicFont;
        break;
    }
    // These three missions have short sentences and can take larger type; the others start
    // smaller.
    const bool large = mission == LevelMission::Score || mission == LevelMission::Webs || mission == LevelMission::Ice;
    float size = large ? 40 : 33;
    if (firstSecret) size = leadsOn ? (large ? 35 : 26) : (large ? 38 : 29);

    auto banner = Layer::create();
    auto scroll = picture("ScrollTutorialFull.png");
    const Size s = sizeOr(scroll.get(), {W() * 0.75f, H() * 0.25f});
    banner->setContentSize(s);
    scroll->setPosition(s.width / 2, s.height / 2);
    banner->addChild(scroll, 0);
    // With the wizard on the scroll's left, the text keeps to its right
    // (no word under the picture), shrunk if it would spill off the scroll.
    const float textX = firstSecret ? 0.61f : 0.5f;
    // Both layouts end at 0.89 of the scroll's width. Centred at 0.5 with width 0.78, the text
    // runs from 0.11 to 0.89; beside the wizard, centred at 0.61 with width 0.56, it runs from
    // 0.33 to 0.89.
    const Size box{s.width * (firstSecret ? 0.56f : 0.78f), s.height * 0.74f};
    auto label = text(buf, font, size, Color3B::black(), false, {box.width, 0});
    balanceLines(*label);
    // Hung from its upper edge at 0.85 of the scroll's height, so the first line stays in place
    // however many lines follow. The box's 0.74 reaches down to 0.11.
    label->setAnchorPoint({0.5f, 1.0f});
    label->setPosition(s.width * textX, s.height / 2 + s.height * 0.35f);
    GameManager::fitFontInBox(label.get(), box);
    banner->addChild(label, 1, kTagMissionBannerText);
    if (firstSecret) {
        auto wizard = picture("menu_char_wizard.png");
        wizard->setPosition(s.width * 0.2f, s.height * 0.6f);
        wizard->setScale(0.5f);
        banner->addChild(wizard, 2, kTagMissionBannerWizard);
    }
    // The scroll's centre comes to rest just left of the screen's centre.
    const float y = (firstSecret ? H() * 0.3f : H() / 2) - s.height / 2;
    // With W 640 and a scroll 480 wide this gives 275.2 - 206.4 = 68.8, so the scroll's centre
    // rests at 308.8, just left of 320.
    const float restX = W() * 0.43f - s.width * 0.43f;
    banner->setPosition(-W(), y);
    addChild(banner, 10, kTagMissionBanner);
    missionBanner_ = banner;
    bannerRemoved_ = false;
    bannerShown_ = true;

    std::weak_ptr<Node> self = ptr();
    // The banner waits 0.7 s, slides in for 0.5 s, stays for 3 s, or 5 s with the wizard, and
    // slides out for 0.5 s. It is therefore removed after 4.7 or 6.7 s unless removeMissionBanner
    // is called sooner.
    banner->runAction(Sequence::of(
        DelayTime::create(0.7), EaseBackOut::create(MoveTo::create(0.5, {restX, y})),
        DelayTime::create(firstSecret ? 5.0 : 3.0), CallFunc::create([this, self] {
            if (!self.expired() && !bannerRemoved_) playPopUpOut();
        }),
        EaseBackIn::create(MoveTo::create(0.5, {-2 * W(), y})), CallFunc::create([this, self] {
            if (!self.expired()) removeMissionBanner();
        })));
    // Delayed by the same 0.7 s as the slide, so sound and movement start together.
    SoundManager::GetInstance()->playWithDelay("PopUpIn.mp3", 0.7f);
}

void GameLayer::playPopUpOut() { SoundManager::playEffect("PopUpOut.mp3"); }

void GameLayer::removeMissionBanner() {
    // Can be reached both from the banner's own sequence and from an earlier call; only the first
    // one has any effect.
    if (bannerRemoved_) return;
    bannerRemoved_ = true;
    // The clock of a time level starts here, so reading the banner costs no time. It is not
    // started twice, nor after time has run out.
    if (isTimeLevel() && !timerRunning_ && !session().timeOver) startTimer();
    if (auto b = missionBanner_.lock()) {
        // Stopping the sequence keeps its remaining callbacks from firing after an early removal.
        // b holds the banner until this block ends.
        b->stopAllActions();
        b->removeFromParent();
    }
    missionBanner_.reset();
}

// ------------------------------------------------------------ floating text

void GameLayer::showMessage(const std::string& message, int size) {
    SoundManager::playEffect("EventSound.mp3");
    // One message at a time: a new one replaces the old. If the old one has already faded and been
    // released, the weak pointer is empty and there is nothing to remove.
    if (auto old = floatingMessage_.lock()) old->removeFromParent();
    auto label = Label::createWithBMFont("font.fnt", message, TextHAlign::Center);
    label->setAnchorPoint({0.5f, 0.5f});
    // size is not in pixels but a factor for the bitmap font: 40 gives a scale of 0.6 times sizeM.
    label->setScale(float(size) * ::sizeM * 0.015f);
    label->setPosition(W() * 0.5f, H() * 0.7f);
    addChild(label, 12, kTagFloatingMessage);
    floatingMessage_ = label;
    label->runAction(MoveBy::create(1.0, {0, sz(70)}));
    // Runs alongside the rise above: the text climbs during the first second, stands still for
    // half a second, then fades and is gone after 2 s.
    label->runAction(Sequence::of(DelayTime::create(1.5), FadeOut::create(0.5), RemoveSelf::create()));
}

// ------------------------------------------------------- entrance and music

void GameLayer::boardMovementToEnter() {
    // The layers must already be at their final positions, because each one's current place is
    // taken as the goal of its slide.
    for (int tag : kBoardLayerTags) {
        Node* layer = getChildByTag(tag);
        if (!layer) continue;
        Vec2 place = layer->getPosition();
        // One screen width to the left, with the height unchanged, so the board comes in sideways.
        layer->setPosition(place.x - W(), place.y);
        layer->runAction(EaseBackOut::create(MoveTo::create(0.5, place)));
    }
}

void GameLayer::playAudio() {
    SoundManager::GetInstance()->playBackgroundMusic(isTimeLevel() ? SoundManager::kTimeLevelMusic
                                                                    : SoundManager::kMovesLevelMusic);
    SoundManager::playEffect("BoardIn.mp3");
}

// The slide-out strip in the bottom-left corner: sound, music, the help
// pages (the level waits behind them) and the way home.
void GameLayer::showSettings() {
    // The strip is made once; further calls change nothing.
    if (settings_) return;
    std::weak_ptr<Node> weak = ptr();
    // Turns a plain function on the layer into a hook that holds the layer weakly. The strip can
    // then call it at any time: if the layer is gone nothing happens, and the hooks do not keep
    // the layer alive. The cast is valid because weak was taken from this very layer.
    auto with = [weak](void (*fn)(GameLayer&)) {
        return [weak, fn] {
            if (auto p = weak.lock()) fn(*static_cast<GameLayer*>(p.get()));
        };
    };
    Settings::LevelHooks hooks;
    hooks.pauseForHelp = with([](GameLayer& l) {
        l.helpShown_ = true;
        l.pause();
    });
    hooks.resumeAfterHelp = with([](GameLayer& l) {
        l.helpShown_ = false;
        l.resume();
    });
    hooks.quitLevel = with([](GameLayer& l) { l.leaveLevel(); });
    settings_ = Settings::create(Settings::InLevel, std::move(hooks));
    // Blocking may have been requested before the strip existed, so it is passed on now.
    if (settingsBlocked_) settings_->setIsBlockedToTrue();
    addChild(settings_, 10, kTagSettings);
    settingsButton_ = settings_.get();
}
