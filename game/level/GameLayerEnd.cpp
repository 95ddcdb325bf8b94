// The result on the play screen: the "Level Completed" banner, the clearing
// of board and displays, first-win prizes, the wizard-spell gift after
// repeated losses, the mission statistic of the popups, and leaving.

#include "game/level/GameLayer.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Layer.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "game/board/Board.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/bridge/NativeTargets.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/LevelUi.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/LevelTable.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/ItemsManager.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"
#include "game/ui/GameLosePopUp.h"
#include "game/ui/GameWinPopUp.h"
#include "game/ui/LevelPopUp.h"
#include "game/ui/PopUp.h"
#include "game/ui/RatingPopUp.h"
#include "game/ui/Settings.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace engine;
using namespace levelui;

namespace {

// enableButton finds the share buttons by these tags in a popup's menu. The second is set in
// instantiatePopUpUnlockBooster; a menu without the tag is left as it is.
constexpr int kTagShareButton = 4781;
constexpr int kTagPrizeShare = 4782;

// The won-booster post's codes (what the social network's story shows).
constexpr int kWonMagicBook = 1, kWonMagicCombo = 4, kWonBroom = 7, kWonBat = 10, kWonFreeMove = 13,
              kWonExtraMoves = 16, kWonExtraSeconds = 19, kWonMagicWand = 22, kWonWizardSpell = 25;

// What a first win of one level brings: grant is how many of itemType are added, and wonCode is
// what the Share button posts. name completes the sentence "You've won ...!" and is used for the
// secret levels alone.
struct Prize {
    int level;
    const char* title;
    float titleSize;
    const char* picture;
    int grant;
    const char* name; // secret levels
    int itemType;
    int wonCode;
};

// One row per level, since prizeOf stops at the first match and would not reach a second. Level 9
// gives two bats and level 10001 one magic book, while level 10002 has no row and so no prize.
constexpr Prize kPrizes[] = {
    {6, "Broom!", 70, "BigSellBroom.png", 2, "", ItemBroom, kWonBroom},
    {7, "Free Move!", 70, "BigSellFreeMove.png", 2, "", ItemFreeMove, kWonFreeMove},
    {8, "Magic Wand!", 70, "BigSellMagicWand.png", 2, "", ItemMagicWand, kWonMagicWand},
    {9, "Bat!", 80, "BigBoosterBat.png", 2, "", ItemBat, kWonBat},
    {10001, "Special Prize!", 65, "BigBoosterMagicBook.png", 1, "a Magic Book", ItemMagicBook, kWonMagicBook},
    {10003, "Special Prize!", 65, "BigBoosterFireAndCrystal.png", 1, "a Magic Combo", ItemFireCrystalBall, kWonMagicCombo},
    {10004, "Special Prize!", 65, "BigSellHourGlass.png", 1, "an Extra Seconds", ItemExtraSeconds, kWonExtraSeconds},
    {10005, "Special Prize!", 65, "BigSell5Moves.png", 1, "an Extra Moves", ItemExtraMoves, kWonExtraMoves},
    {10006, "Special Prize!", 65, "BigSellMagicWand.png", 1, "a Magic Wand", ItemMagicWand, kWonMagicWand},
    {10009, "Special Prize!", 65, "BigSellWizardSpell.png", 1, "a Wizard Spell", ItemWizardSpell, kWonWizardSpell},
    {10011, "Special Prize!", 65, "BigSell5Moves.png", 1, "an Extra Moves", ItemExtraMoves, kWonExtraMoves},
    {10012, "Special Prize!", 65, "BigSellFreeMove.png", 1, "a Free Move", ItemFreeMove, kWonFreeMove},
    {10014, "Special Prize!", 65, "BigBoosterBat.png", 1, "a Bat", ItemBat, kWonBat},
    {10015, "Special Prize!", 65, "BigSellMagicWand.png", 1, "a Magic Wand", ItemMagicWand, kWonMagicWand},
    {10018, "Special Prize!", 65, "BigSellWizardSpell.png", 1, "a Wizard Spell", ItemWizardSpell, kWonWizardSpell},
    {10019, "Special Prize!", 65, "BigSellBroom.png", 1, "a Broom", ItemBroom, kWonBroom},
    {10020, "Special Prize!", 65, "BigSellFreeMove.png", 1, "a Free Move", ItemFreeMove, kWonFreeMove},
};

// A null result is the normal answer for a level without a prize, so callers have to test it
// before reading a field.
const Prize* prizeOf(int level) {
    for (const Prize& p : kPrizes)
        if (p.level == level) return &p;
    return nullptr;
}

// Where the end popups and the level popup stand: higher up while the web
// service is on, leaving room for the friends' leaderboard under them.
float popUpHeight() { return NativeTargets::remoteSwitches().isWebServiceOn() ? 0.61f : 0.5f; }

} // namespace

// ------------------------------------------------------------------ a win

void GameLayer::showGameWin() {
    // Closes play before anything is shown: the timer and the warning sound stop, and handedOver
    // makes boosterGuard refuse the booster buttons while the banner is up.
    endHurry();
    session().handedOver = true;
    stopTimer();
    stopWarningLoop();
    if (settings_) settings_->hideSettings();
    if (settingsButton_) settingsButton_->setVisible(false);
    SoundManager::playEffect("LevelWin.mp3");
    showLevelCompletedBanner();
    // Timed to the banner, which takes 0.5 s to slide in and waits 2.5 s: at 3.0 s the board and
    // the displays start to leave together with it. A change to either timing has to be made in
    // both places.
    callWithDelay(3.0, [this] { clearGameLayerUI(); });
}

void GameLayer::showLevelCompletedBanner() {
    auto banner = Layer::create();
    auto scroll = picture("ScrollTutorialFull.png");
    const Size s = sizeOr(scroll.get(), {W() * 0.75f, H() * 0.25f});
    banner->setContentSize(s);
    scroll->setPosition(s.width / 2, s.height / 2);
    banner->addChild(scroll, 0);
    auto label = Label::createWithTTF("    Spooktacular!\n    Level Completed!", kScriptFont, sz(35),
                                      {s.width * 0.7f, s.height * 0.7f}, TextHAlign::Center);
    label->setTextColor({0, 0, 0, 255});
    label->enableShadow({0, 0, 0, 90}, {sz(1.2f), -sz(1.2f)});
    label->setAnchorPoint({0.5f, 1.0f});
    // The label hangs from its top edge. Its box is 0.7 of the scroll's height and starts 0.35
    // above the middle, so it covers the scroll from 0.85 down to 0.15 and sits centred.
    label->setPosition(s.width / 2, s.height / 2 + s.height * 0.35f);
    banner->addChild(label, 1);
    const float y = H() / 2 - s.height / 2;
    // The banner starts a full screen width to the left, out of sight, and the first move brings
    // it in.
    banner->setPosition(-W(), y);
    addChild(banner, 10, kTagLevelCompletedBanner);
    std::weak_ptr<Node> self = ptr();
    // The prize step runs when the banner has left, about 3.5 s after it was started. The callback
    // checks the weak pointer before it uses the layer, and the banner removes itself last, after
    // that callback has run.
    banner->runAction(Sequence::of(EaseBackOut::create(MoveTo::create(0.5, {W() * 0.43f - s.width * 0.43f, y})),
                                   DelayTime::create(2.5),
                                   EaseBackIn::create(MoveTo::create(0.5, {-2 * W(), y})),
                                   CallFunc::create([this, self] {
                                       if (!self.expired()) showUnlockedBooster();
                                   }),
                                   RemoveSelf::create()));
}

void GameLayer::addBoosterPrize(int level) {
    // Adds the level's prize to the stock and saves at once. wonBoosterCode_ remembers which
    // booster it was, for a later press on Share; a level without a prize changes nothing.
    const Prize* p = prizeOf(level);
    if (!p) return;
    ItemsManager::incrementPlayerBoosters(p->itemType, p->grant);
    SaveGame::GetInstance()->flush();
    wonBoosterCode_ = p->wonCode;
}

// The gift for a player who keeps failing a level: two wizard spells, once,
// and the spell's lesson at the next level start.
void GameLayer::giveWizardSpellGift() {
    // The gift flag makes this happen once, because both callers test it first. The lesson flag
    // has a second use: closePopUpUnlockBooster reads it to tell this gift from a level prize.
    SaveGame* save = SaveGame::GetInstance();
    save->setShowWizardTutorial(true);
    ItemsManager::incrementPlayerBoosters(ItemWizardSpell, 2);
    save->setTutorialWizardGift(true);
    save->flush();
    wonBoosterCode_ = kWonWizardSpell;
    instantiatePopUpUnlockBooster("Wizard Spell!", 70, "BigSellWizardSpell.png",
                                  "Need some help?\nYou've won a new Booster!", 30);
}

void GameLayer::showUnlockedBooster() {
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    const int level = gm->currentLevel;
    // Cleared before anything is chosen, so that it is set again just when the gift below is
    // given. After that the first matching case wins and returns; with none, the win popup opens
    // directly.
    save->setShowWizardTutorial(false);
    save->flush();
    const Prize* prize = prizeOf(level);
    // Levels 6 to 9 each bring a new booster on their first win. A first win of level 7, for
    // example, adds two free moves and shows their popup.
    if (gm->firstWinPrize && level >= 6 && level <= 9 && prize) {
        addBoosterPrize(level);
        instantiatePopUpUnlockBooster(prize->title, prize->titleSize, prize->picture,
                                      "Congratulations!\nYou've won a new Booster!", 30);
        return;
    }
    // The count has to be above 1 and belong to this very level: two losses in a row on it
    // qualify, one does not.
    if (!save->getTutorialWizardGift() && level == gm->lastLostLevel && gm->consecutiveLosses > 1 &&
        level != 10001) {
        // The gift for a player who kept failing this level.
        giveWizardSpellGift();
        return;
    }
    if (gm->firstWinPrize && level > SaveGame::kSecretLevelBase && prize) {
        // The prize is stored before its popup opens, so the player has it even if the popup is
        // left without pressing a button.
        addBoosterPrize(level);
        char msg[128];
        std::snprintf(msg, sizeof msg, "Congratulations!\nYou've won %s!", prize->name);
        instantiatePopUpUnlockBooster(prize->title, prize->titleSize, prize->picture, msg, 28);
        return;
    }
    showGameWinPopUp();
}

void GameLayer::instantiatePopUpUnlockBooster(const std::string& title, float titleSize, const std::string& pic,
                                              const std::string& message, float messageSize) {
    // Opens the way for this popup's OK button; closePopUpUnlockBooster sets the flag again at the
    // first press.
    unlockPopUpDone_ = false;
    auto popup = PopUp::create(0.5f, PopUp::StylePremium, PopUp::OpenFromTop);
    if (!popup->isBuilt()) return;
    popup->addImage("PopUpStrips.png", {0.146f, 0.925f}, PopUp::ImageStyle().scale(0.6f, 1));
    popup->addImage("PopUpStrips.png", {0.834f, 0.925f}, PopUp::ImageStyle().scale(0.6f, 1));
    popup->addImage("TargetNumberBack.png", {0.491f, 0.925f}, PopUp::ImageStyle().scale(2, 2));
    popup->addLabel(title, {0.5f, 0.928f}, titleSize);
    popup->addImage("BigSellBackgroundBooster.png", {0.5f, 0.65f});
    popup->addImage(pic, {0.5f, 0.65f}, PopUp::ImageStyle().z(11));
    // The message and, on the plate below it, where the booster waits; both
    // plates stand clear of the buttons.
    popup->addImage("PopDetailLong.png", {0.5f, 0.445f});
    popup->addLabel(message, {0.5f, 0.445f}, messageSize,
                    PopUp::LabelStyle().font(kScriptFont).color(kBrown).z(12));
    popup->addImage("PopDetailLong.png", {0.5f, 0.31f});
    // The title is what marks the gift. A wizard spell won on level 10009 carries the title
    // "Special Prize!" and so gets the text for levels above 10000, while a broom from level 6
    // gets the booster bar text.
    const char* where = title == "Wizard Spell!" ? "Tap the Wizard Spell button on your next try!"
                        : GameManager::GetInstance()->currentLevel > 10000
                            ? "It waits among your boosters!"
                            : "Find it in your booster bar!";
    popup->addLabel(where, {0.5f, 0.31f}, 26, PopUp::LabelStyle().font(kScriptFont).color(kBrown).z(12));
    std::weak_ptr<Node> weak = ptr();
    popup->addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.29f, 0.15f},
                     [weak](Node*) {
                         if (auto l = weak.lock()) static_cast<GameLayer*>(l.get())->closePopUpUnlockBooster();
                     },
                     PopUp::ButtonStyle().caption("OK, Thanks!", 47));
    // Sharing leaves the popup open. It is the OK button that closes it and leads on to the next
    // popup.
    popup->addButton("ButtonBlue.png", "ButtonBlue.png", {0.69f, 0.15f},
                     [weak](Node*) {
                         if (auto l = weak.lock()) static_cast<GameLayer*>(l.get())->postBoosterToFacebook();
                     },
                     PopUp::ButtonStyle().caption("Share", 45).tag(kTagPrizeShare));
    popup->addImage("FacebookIcon.png", {0.82f, 0.15f}, PopUp::ImageStyle().scale(0.65f).z(12));
    addChild(popup, 20, kTagUnlockBoosterPopUp);
    unlockBoosterPopUp_ = popup;
    SoundManager::GetInstance()->playWithDelay("Highscore.mp3", 1.0f);
    particlesUnlockedBooster();
}

void GameLayer::particlesUnlockedBooster() {
    auto popup = unlockBoosterPopUp_.lock();
    if (!popup) return;
    auto p = ParticleSystem::create(ParticlePreset::Flower, 120);
    p->setTexture("ParticleStar.png");
    p->setStartSize(sz(2) * 8);
    const Size bg = popup->getBackgroundSize();
    // The stars sit at the same point as the booster's picture but at z 10, under the picture's z
    // 11, so they shine from behind it.
    popup->addNode(p, {0.5f, 0.65f}, 10);
    (void)bg;
}

void GameLayer::closePopUpUnlockBooster() {
    // A second press while the popup is closing would otherwise schedule the next popup twice.
    if (unlockPopUpDone_) return;
    unlockPopUpDone_ = true;
    if (auto p = unlockBoosterPopUp_.lock()) {
        SoundManager::playEffect("ButtonPressed.mp3");
        p->closePopUp(PopUp::CloseUp);
    }
    unlockBoosterPopUp_.reset();
    // The flag is read now and carried into the delayed call, so a change during the 0.6 s cannot
    // alter the choice. A gift after a loss leads to the lose popup; a gift after a win, or a
    // level prize, leads to the win popup.
    const bool gift = SaveGame::GetInstance()->getShowWizardTutorial();
    callWithDelay(0.6, [this, gift] {
        if (gift && GameManager::GetInstance()->levelLost()) openLosePopUpNow();
        else showGameWinPopUp();
    });
}

void GameLayer::postBoosterToFacebook() {
    // One flag serves both share buttons, so a second post cannot start until one of the two
    // setters has been called with false.
    if (shareInFlight_) return;
    setUnlockedBoosterShareButtonPressed(true);
    SoundManager::playEffect("ButtonPressed.mp3");
    FacebookCaller::postOpenGraphWinBooster(wonBoosterCode_);
}

void GameLayer::postCompletedLevelToFacebook() {
    if (shareInFlight_) return;
    setGameWinShareButtonPressed(true);
    const GameManager* gm = GameManager::GetInstance();
    FacebookCaller::postOpenGraphCompletedLevel(gm->currentLevel, gm->score());
}

namespace {
void enableButton(PopUp* popup, int tag, bool on) {
    // A popup that is gone, or has no menu, is simply skipped. The setters below can therefore be
    // called after their popup has closed, and still reset shareInFlight_.
    if (!popup || !popup->getMenu()) return;
    if (auto* item = dynamic_cast<MenuItem*>(popup->getMenu()->getChildByTag(tag))) item->setEnabled(on);
}
} // namespace

void GameLayer::setGameWinShareButtonPressed(bool pressed) {
    shareInFlight_ = pressed;
    // The temporary shared pointer from lock lives until the end of this statement, which keeps
    // the popup alive throughout the call.
    enableButton(winPopUp_.lock().get(), kTagShareButton, !pressed);
}

void GameLayer::setUnlockedBoosterShareButtonPressed(bool pressed) {
    shareInFlight_ = pressed;
    enableButton(unlockBoosterPopUp_.lock().get(), kTagPrizeShare, !pressed);
}

// ------------------------------------------------------------ the popups

void GameLayer::showGameWinPopUp() {
    // Several paths lead here, and the flag lets the first one through. It is set before the popup
    // is built and is not tied to the popup's life, so a call after the popup has closed is turned
    // away as well.
    if (isGameWinPopUpOpen() || winPopUpOpened_) return;
    winPopUpOpened_ = true;
    auto popup = makeWinPopUp();
    if (!popup) return;
    addChild(popup, 20, kTagWinPopUp);
    winPopUp_ = popup;
    callWithDelay(0.5, [this] { showRatingPopUp(); });
}

// A loss: the play screen is down (or goes now), the ended flag is set,
// and the wizard-spell gift may come first.
void GameLayer::showGameLosePopUp() {
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    session().endAsLoss();
    stopTimer();
    stopWarningLoop();
    // After a loss the screen may have been cleared already. If not, it is cleared here without
    // the stopBoardGameOver step that clearGameLayerUI puts first.
    if (!clearedUI_) justClearGameLayerUI();
    const int level = gm->currentLevel;
    if (!save->getTutorialWizardGift() && level > 10 && level != 10001) {
        // Counts losses in a row on one level. The first loss of level 12 stores 12 with a count
        // of 1 and a second makes it 2, which is enough for the gift; a loss on level 14 in
        // between would start again at 1.
        if (level == gm->lastLostLevel) {
            gm->consecutiveLosses += 1;
            // A level with a tutorial puts the count back to 0, so losses there do not lead to the
            // gift.
            if (Tutorial::haveTutorial()) {
                gm->consecutiveLosses = 0;
            } else if (gm->consecutiveLosses > 1) {
                // The gift is for a player with no spells in the pack. One who has some gets the
                // gift marked as given instead, which keeps the tests above from offering it
                // later.
                if (save->record().wizardSpellPack < 1) {
                    giveWizardSpellGift();
                    return;
                }
                save->setTutorialWizardGift(true);
                save->flush();
            }
        } else {
            gm->lastLostLevel = level;
            gm->consecutiveLosses = 1;
        }
    }
    openLosePopUpNow();
}

void GameLayer::openLosePopUpNow() {
    // Reached directly from a loss and also after the gift popup closes, so an open lose popup has
    // to be checked for here.
    if (isGameLosePopUpOpen()) return;
    auto popup = makeLosePopUp();
    if (!popup) return;
    addChild(popup, 20, kTagLosePopUp);
    losePopUp_ = popup;
}

// The end-of-level popups are the game flow's (game/ui); they hand back
// through the hooks this layer registered (callBackToWorldMap,
// openLevelPopUp, getLevelStatistic).
std::shared_ptr<PopUp> GameLayer::makeWinPopUp() {
    // A popup that could not be built is turned into null, so the caller has one test to make and
    // adds nothing to the screen.
    auto popup = GameWinPopUp::create(popUpHeight());
    if (!popup->isBuilt()) return nullptr;
    return popup;
}

std::shared_ptr<PopUp> GameLayer::makeLosePopUp() {
    auto popup = GameLosePopUp::create(popUpHeight());
    if (!popup->isBuilt()) return nullptr;
    return popup;
}

void GameLayer::showRatingPopUp() {
    // Our rating popup or the platform's, as the remote switches say.
    RatingPopUp::offerRating(this, GameManager::GetInstance()->currentLevel);
}

// Open means both that a child carries the tag and that the popup object still exists. The weak
// pointer alone would not do, as something else could hold a popup that has already left the
// screen.
bool GameLayer::isGameWinPopUpOpen() const { return getChildByTag(kTagWinPopUp) && !winPopUp_.expired(); }
bool GameLayer::isGameLosePopUpOpen() const { return getChildByTag(kTagLosePopUp) && !losePopUp_.expired(); }
bool GameLayer::isLevelPopUpOpen() const { return getChildByTag(kTagLevelPopUp) && !levelPopUp_.expired(); }

// -------------------------------------------------------------- clearing

void GameLayer::stopBoardGameOver() {
    if (!board_) return;
    board_->cleanup();
    for (Layer* l : {board_->boardLayer(), board_->orbLayer(), board_->overLayer()}) {
        if (l) l->cleanup();
    }
    // The loop runs over a copy of the children, so a cleanup that changes the real list cannot
    // upset it. Of the layer's own children, just the delayed calls are cleaned up.
    for (const NodePtr& child : std::vector<NodePtr>(getChildren())) {
        if (child->getTag() == kTagDelayedCall) child->cleanup();
    }
}

void GameLayer::clearGameLayerUI() {
    if (clearedUI_) return;
    // This must come before the exit moves: both work on the same three board layers, and a
    // cleanup afterwards would reach layers already on their way out.
    stopBoardGameOver();
    justClearGameLayerUI();
}

// The board's layers leave to the right, the displays up and down.
void GameLayer::justClearGameLayerUI() {
    if (clearedUI_) return;
    // Set before the work starts, so the screen is cleared once even if a win and a delayed call
    // both ask for it.
    clearedUI_ = true;
    if (board_) {
        for (Layer* l : {board_->boardLayer(), board_->orbLayer(), board_->overLayer()}) {
            if (!l) continue;
            // Running actions are stopped first, so that no older move competes with the exit over
            // the layer's position. The layer then goes to two screen widths, keeping its height.
            l->stopAllActions();
            l->runAction(EaseBackIn::create(MoveTo::create(0.5, {2 * W(), l->getPositionY()})));
        }
    }
    if (topHud_) {
        topHud_->stopAllActions();
        // Doubling the height takes the display upwards: one at y = 900 goes to 1800.
        topHud_->runAction(EaseBackIn::create(MoveTo::create(0.5, {topHud_->getPositionX(), 2 * topHud_->getPositionY()})));
    }
    if (bottomHud_) {
        bottomHud_->stopAllActions();
        bottomHud_->runAction(EaseBackIn::create(MoveTo::create(0.5, {bottomHud_->getPositionX(), -H() / 2})));
    }
    if (settings_) {
        // Popups opened from the settings are closed while the control still exists. The button
        // pointer is cleared along with it, and showGameWin tests that pointer before use.
        settings_->closePopUps();
        settings_->removeFromParent();
        settings_.reset();
        settingsButton_ = nullptr;
    }
    // Comes after settings_ is reset, so it removes the panel and clears the blocked flag without
    // reaching for the control.
    removePowerUpDescription();
    SoundManager::playEffect("BoardOut.mp3");
}

// ---------------------------------------------------------------- leaving

// Retry and Next Level: the level start popup of GameManager's current
// level (the win popup has already moved it on) over the cleared play
// screen. Its Play starts that level; closed, it goes back to the map.
void GameLayer::openLevelPopUp() {
    // Once the way back to the map has begun, no popup is opened over a screen that is about to
    // go.
    if (isLevelPopUpOpen() || leavingToMap_) return;
    auto popup = LevelPopUp::create(popUpHeight());
    // Without a popup the cleared play screen would offer nothing to press, so the map is the way
    // out.
    if (!popup || !popup->isBuilt()) {
        CorvelLog::uLog("[GameLayer] the level popup could not be built; back to the map");
        callBackToWorldMap();
        return;
    }
    addChild(popup, 20, kTagLevelPopUp);
    levelPopUp_ = popup;
}

void GameLayer::callBackToWorldMap() {
    if (leavingToMap_) return;
    // Set at once and not after the delay, so repeated presses within the 0.6 s lead to a single
    // scene change.
    leavingToMap_ = true;
    callWithDelay(0.6, [this] { backToWorldMap(); });
}

void GameLayer::backToWorldMap() {
    AudioEngine::getInstance().stopAllEffects();
    GameManager::GetInstance()->runSceneWithID(SceneWorldMap);
}

void GameLayer::loadWorldMap() { GameManager::GetInstance()->loadWorldMap(); }

// ------------------------------------------------------ mission statistic

std::string GameLayer::getImageByColor(int kind, int color) {
    // Colours count from 1, so colour 1 takes entry 0 and colour 6 takes entry 5. A value outside
    // 1 to 6, such as 0 or 7, gets the same picture as colour 2.
    static const char* byColour[6] = {"OrbeAmarelo.png", "OrbeAzul.png",  "OrbeCyan.png",
                                      "OrbeLaranja.png", "OrbeRosa.png", "OrbeRoxo.png"};
    switch (kind) {
    case OrbType::Normal: return color >= 1 && color <= 6 ? byColour[color - 1] : "OrbeAzul.png";
    case OrbType::MagicFire: return "MagicFireOrder.png";
    case OrbType::CrystalBall: return "CrystalBallOrder.png";
    case OrbType::MagicBook: return "BookClosed.png";
    default: return "OrbAzul.png";
    }
}

// First form (the continue offer).
void GameLayer::getLevelStatistic(PopUp* popup, Vec2 position, float fontSize, bool holdsPack) {
    // Writes what has been done out of the total into the given popup. position and fontSize serve
    // the missions with a single line; potions and orders use the fixed columns below and the row
    // y, which is higher when holdsPack is set. Other missions add nothing.
    if (!popup) return;
    const MissionView v = missionView();
    const auto brown = PopUp::LabelStyle().font(kScriptFont).color(kBrown).anchor({0, 0.5f});
    char buf[64];
    const float y = holdsPack ? 0.725f : 0.64f;
    switch (v.now.mission) {
    case LevelMission::Webs:
        // The view holds what is left, so what is done is the difference: 20 webs with 5 left read
        // "Webs: 15/20".
        std::snprintf(buf, sizeof buf, "Webs: %i/%i", v.websTotal - v.now.websLeft, v.websTotal);
        popup->addLabel(buf, position, fontSize, brown);
        break;
    case LevelMission::Enemies:
        std::snprintf(buf, sizeof buf, "Enemies: %i/%i", v.enemiesTotal - v.now.enemiesLeft, v.enemiesTotal);
        popup->addLabel(buf, position, fontSize, brown);
        break;
    case LevelMission::Ice:
        std::snprintf(buf, sizeof buf, "Ice: %i/%i", v.iceTotal - v.now.iceLeft, v.iceTotal);
        popup->addLabel(buf, position, fontSize, brown);
        break;
    case LevelMission::Potions: {
        static const char* pics[3] = {"Potion1.png", "Potion2.png", "Potion3.png"};
        static const float px[3] = {0.2f, 0.45f, 0.7f}, lx[3] = {0.3f, 0.55f, 0.8f};
        // slot advances only for kinds the level asks for, which fills the columns from the left
        // without gaps. With totals of 0, 4 and 2, the second potion stands at 0.2 and the third
        // at 0.45.
        int slot = 0;
        for (int k = 0; k < 3; ++k) {
            if (v.potionsTotal[k] <= 0) continue;
            popup->addImage(pics[k], {px[slot], y}, PopUp::ImageStyle().scale(0.7f));
            std::snprintf(buf, sizeof buf, "%i/%i", v.potionsTotal[k] - v.now.potionsLeft[k], v.potionsTotal[k]);
            popup->addLabel(buf, {lx[slot], y}, 30, PopUp::LabelStyle(brown).anchor({0.5f, 0.5f}));
            ++slot;
        }
        break;
    }
    case LevelMission::Orders: {
        static const float px[3] = {0.155f, 0.407f, 0.665f}, lx[3] = {0.28f, 0.532f, 0.79f};
        int slot = 0;
        for (int k = 0; k < 3; ++k) {
            if (v.orderInitial[k] <= 0) continue;
            popup->addImage(getImageByColor(v.orderType[k], v.orderColor[k]), {px[slot], y},
                            PopUp::ImageStyle().scale(0.61f));
            // The remaining quantity is held at zero or above, so a count that went below it
            // cannot show more than was ordered: 10 ordered with -2 remaining reads "10/10".
            const int left = std::max(0, v.now.orderQuantity[k]);
            std::snprintf(buf, sizeof buf, "%i/%i", v.orderInitial[k] - left, v.orderInitial[k]);
            popup->addLabel(buf, {lx[slot], y}, 23, PopUp::LabelStyle(brown).anchor({0.5f, 0.5f}));
            ++slot;
        }
        break;
    }
    default: break;
    }
}

// Second form (the quit and lose popups).
void GameLayer::getLevelStatistic(PopUp* popup, int missionKind, const std::array<float, 3>& pictureX,
                                  const std::array<float, 3>& labelX, float y, float fontSize) {
    // The mission comes in as a plain number and the columns from the caller. Kinds 3, 4 and 6 are
    // potions, enemies and orders; another value leaves the popup unchanged.
    if (!popup) return;
    const MissionView v = missionView();
    const auto brown = PopUp::LabelStyle().font(kScriptFont).color(kBrown);
    char buf[64];
    int slot = 0;
    if (missionKind == 3) {
        static const char* pics[3] = {"Potion1.png", "Potion2.png", "Potion3.png"};
        for (int k = 0; k < 3; ++k) {
            if (v.potionsTotal[k] <= 0) continue;
            popup->addImage(pics[k], {pictureX[size_t(slot)], y}, PopUp::ImageStyle().scale(0.7f));
            std::snprintf(buf, sizeof buf, "%i/%i", v.potionsTotal[k] - v.now.potionsLeft[k], v.potionsTotal[k]);
            popup->addLabel(buf, {labelX[size_t(slot)], y}, 30, brown);
            ++slot;
        }
    } else if (missionKind == 4) {
        // The pictures have to stay in the order of enemyKindTotal and enemyKindLeft, which share
        // the index k. Enemies are listed kind by kind here, where the first form gives one sum.
        static const char* pics[3] = {"Frog.png", "Spider.png", "Penguin.png"};
        for (int k = 0; k < 3; ++k) {
            if (v.enemyKindTotal[k] <= 0) continue;
            popup->addImage(pics[k], {pictureX[size_t(slot)], y}, PopUp::ImageStyle().scale(0.7f));
            std::snprintf(buf, sizeof buf, "%i/%i", v.enemyKindTotal[k] - v.enemyKindLeft[k], v.enemyKindTotal[k]);
            popup->addLabel(buf, {labelX[size_t(slot)], y}, 30, brown);
            ++slot;
        }
    } else if (missionKind == 6) {
        for (int k = 0; k < 3; ++k) {
            if (v.orderInitial[k] <= 0) continue;
            popup->addImage(getImageByColor(v.orderType[k], v.orderColor[k]), {pictureX[size_t(slot)], y},
                            PopUp::ImageStyle().scale(0.61f));
            const int left = std::max(0, v.now.orderQuantity[k]);
            // Orders appear as a percentage: 30 ordered with 10 left gives "66.7%". The conversion
            // to double comes before the division, which would otherwise drop the fraction, and
            // the test above keeps the divisor above zero.
            std::snprintf(buf, sizeof buf, "%3.1f%%", double(v.orderInitial[k] - left) * 100.0 / v.orderInitial[k]);
            popup->addLabel(buf, {labelX[size_t(slot)], y}, fontSize, brown);
            ++slot;
        }
    }
}
