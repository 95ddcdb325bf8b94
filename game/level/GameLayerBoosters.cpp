// The booster bar of the top display: the wizard spell (acts at once), and
// the magic wand, the free move and the broom, which switch the screen into
// a mode that changes what the next touch or swap does. What a booster does
// to the board, with its pictures and timing, is BoosterAction's; this file
// keeps the modes, the buttons and the stored counts.

#include "game/level/GameLayer.h"

#include "engine/core/Layer.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/board/Board.h"
#include "game/board/PlayerAction.h"
#include "game/board/BoosterAction.h"
#include "game/bridge/CorvelLog.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/LevelUi.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/ItemsManager.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"
#include "game/ui/Notice.h"
#include "game/ui/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace engine;
using namespace levelui;

namespace {

// One row of the bar's fixed data. button is the picture on the bar, while sellPicture, line1 and
// line2 fill the panel that showPowerUpDescription builds. itemType is the key under which the
// stock is read and written, so it has to be the type the item counts are stored by.
struct BoosterInfo {
    const char* button;
    const char* sellPicture;
    const char* line1;
    const char* line2;
    int itemType;
    const char* noneLeft; // what a press with none in stock says
};

// Rows are found by button index, as in kBoosters[kMagicWand], so their order has to match those
// constants. The wizard spell has no mode, and setBoosterMode returns before it could open a
// description for it.
constexpr BoosterInfo kBoosters[4] = {
    {"BoosterWizardSpell.png", "SellWizardSpell.png", "", "", ItemWizardSpell,
     "No wizard spells left. Win more as level prizes and daily gifts!"},
    {"BoosterMagicWand.png", "SellMagicWand.png", "Slide over 8 connecting", "items to remove them", ItemMagicWand,
     "No magic wands left. Win more as level prizes and daily gifts!"},
    {"BoosterFreeMove.png", "SellFreeMove.png", "Move any item freely", "even without a match", ItemFreeMove,
     "No free moves left. Win more as level prizes and daily gifts!"},
    {"BoosterBroom.png", "SellBroom.png", "Tap any item", "to remove it", ItemBroom,
     "No brooms left. Win more as level prizes and daily gifts!"},
};

// A booster with none in stock looks spent.
constexpr Color3B kSpentGrey{105, 105, 105};

// Reaching this many pieces fires the wand in addOrbToMagicWandSelection. The wand's description
// text names the same number, so the two have to change together.
constexpr size_t kWandPieces = 8;

} // namespace

// ----------------------------------------------------------------- buttons

void GameLayer::createBoosterIcon(int index, const std::string& pictureName, int count) {
    // Builds one button as a toggle with two states: 0 is the normal picture, 1 the grey one that
    // stands for a mode being on. The plain pointers stored on the way are what refreshBooster and
    // the mode methods use afterwards; the menu and the top display hold the nodes themselves.
    if (!boosterMenu_ || index < 0 || index > 3) return;
    auto normal = MenuItemSprite::create(picture(pictureName), picture(pictureName));
    auto pressedPic = picture(pictureName);
    pressedPic->setColor(kPressedGrey);
    auto pressedSel = picture(pictureName);
    pressedSel->setColor(kPressedGrey);
    auto pressed = MenuItemSprite::create(pressedPic, pressedSel);
    if (auto* sel = normal->getSelectedImageNode()) sel->setColor(kPressedGrey);
    // The callback keeps a weak pointer, because a strong one would let the layer hold itself
    // alive through its own menu. The locked pointer then keeps the layer alive until the booster
    // method has returned.
    std::weak_ptr<Node> weak = ptr();
    auto toggle = MenuItemToggle::create(
        [weak, index](MenuItem*) {
            auto p = weak.lock();
            if (!p) return;
            auto* self = static_cast<GameLayer*>(p.get());
            switch (index) {
            case kWizardSpell: self->useWizardSpell(); break;
            case kMagicWand: self->useMagicWand(); break;
            case kFreeMove: self->useFreeMove(); break;
            default: self->useBroom(); break;
            }
        },
        {normal, pressed});
    toggle->setSelectedIndex(0);
    const Size s = sizeOr(normal.get(), {sz(98), sz(98)});
    const float h = topHud_ ? topHud_->getContentSize().height : s.height;
    // Buttons stand one button width apart. With a width of 98 the first sits at x = 70.56 (0.72 *
    // 98) and the fourth at 364.56 (3.72 * 98), both at half the height of the display.
    const Vec2 at{s.width * (0.72f + float(index)), h * 0.5f};
    toggle->setPosition(at);
    boosterMenu_->addItem(toggle, 1, 100 + index);
    boosterButtons_[size_t(index)] = toggle.get();

    // Badge and number share one point, a third of a width right of the button's centre and a
    // little under half its height. The number is added at z 4 and the badge at z 3, so the number
    // stays readable on top.
    const Vec2 badgeAt{at.x + 0.34f * s.width, 0.48f * at.y};
    auto badge = picture("QuantityNotifier.png");
    badge->setPosition(badgeAt);
    topHud_->addChild(badge, 3);
    boosterBadges_[size_t(index)] = badge.get();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%i", count);
    auto label = Label::createWithTTF(buf, kArialBold, sz(22));
    label->setPosition(badgeAt);
    topHud_->addChild(label, 4, kTagBoosterCountBase + index);
    boosterCounts_[size_t(index)] = label.get();
    // The count always shows, "0" included; a spent booster is greyed.
    normal->getNormalImage()->setColor(count > 0 ? Color3B::white() : kSpentGrey);
}

int GameLayer::boosterCount(int index) const {
    if (index < 0 || index > 3) return 0;
    // A replay therefore is not refused a booster for lack of stock, and its labels read 99.
    // spendBooster matches this by leaving the stored count alone during a replay.
    if (playing_) return 99; // a replay's boosters are the player's of then, not today's
    return SaveGame::GetInstance()->getBoosterQuantity(kBoosters[index].itemType);
}

void GameLayer::boosterButtonNormal(int index) {
    if (index < 0 || index > 3 || !boosterButtons_[size_t(index)]) return;
    // While a tutorial shows, the free move button keeps the state it has. This holds for every
    // caller, refreshBooster and updateUpFreeMoveState included.
    if (index == kFreeMove && Tutorial::showTutorial()) return;
    boosterButtons_[size_t(index)]->setSelectedIndex(0);
}

// Spends one of a booster: the stored count, the saved game and the button.
// Only a count of at least one is spent, so it never goes below zero.
void GameLayer::spendBooster(int index) {
    if (index < 0 || index > 3) return;
    if (playing_) {
        refreshBooster(index);
        return;
    }
    const int type = kBoosters[index].itemType;
    const int held = SaveGame::GetInstance()->getBoosterQuantity(type);
    // The new count is stored before the flush so that the saved game contains it, and the button
    // is refreshed last because refreshBooster reads the count back. Three held become two.
    if (held >= 1) ItemsManager::setValuePlayerBoosters(type, held - 1);
    SaveGame::GetInstance()->flush();
    CorvelLog::uLog("[GameLayer] booster item %i used, %i left", type, boosterCount(index));
    refreshBooster(index);
}

void GameLayer::refreshBooster(int index) {
    if (index < 0 || index > 3) return;
    // The count is read afresh here and not passed in, so this can be called after any change to
    // the stock and draws the same result when called twice.
    const int count = boosterCount(index);
    Label* label = boosterCounts_[size_t(index)];
    Sprite* badge = boosterBadges_[size_t(index)];
    if (label) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%i", count);
        label->setString(buf);
    }
    (void)badge; // it shows with every count, "0" included
    // Sub-item 0 is the normal state from createBoosterIcon. Just that picture is tinted for an
    // empty stock; the pressed picture keeps its own grey.
    if (MenuItemToggle* button = boosterButtons_[size_t(index)]; button && !button->getSubItems().empty())
        if (auto* normal = dynamic_cast<MenuItemSprite*>(button->getSubItems()[0].get()))
            if (Node* pic = normal->getNormalImage()) pic->setColor(count >= 1 ? Color3B::white() : kSpentGrey);
    // The button shows its mode while the mode is on.
    const bool modeOn = (index == kMagicWand && magicWandMode_) || (index == kFreeMove && freeMoveMode_) ||
                        (index == kBroom && broomMode_);
    // With its mode on, the button is left in state 1, so a refresh in the middle of a mode does
    // not make it look switched off. Code that ends a mode has to clear the flag before it
    // refreshes.
    if (!modeOn) boosterButtonNormal(index);
}

void GameLayer::updateUpWizardSpellLabel() { refreshBooster(kWizardSpell); }
void GameLayer::updateUpMagicWandLabel() { refreshBooster(kMagicWand); }
void GameLayer::updateUpFreeMoveLabel() { refreshBooster(kFreeMove); }
void GameLayer::updateUpBroomLabel() { refreshBooster(kBroom); }
void GameLayer::updateUpBoosterLabels() {
    for (int i = 0; i < 4; ++i) refreshBooster(i);
}

// A button acts between moves only, with no other mode on.
bool GameLayer::boosterGuard(int index) const {
    const GameManager* gm = GameManager::GetInstance();
    // board_ is tested before its locked flag is read. handedOver is set by showGameWin, so from a
    // win onwards the buttons refuse.
    if (gm->levelOver() || session().handedOver || popUpOpen_ || !board_ || board_->locked) return false;
    if (BoosterAction::GetInstance()->isAnimating()) return false;
    switch (index) {
    // Each mode tolerates its own button, since that press is how the player switches the mode off
    // again. With the broom mode on, for example, kBroom passes and the other three are refused.
    case kWizardSpell: return !magicWandMode_ && !freeMoveMode_ && !broomMode_;
    case kMagicWand: return !freeMoveMode_ && !broomMode_;
    case kFreeMove: return !broomMode_ && !magicWandMode_;
    case kBroom: return !freeMoveMode_ && !magicWandMode_;
    default: return false;
    }
}

// ------------------------------------------------------------------ modes

void GameLayer::setBoosterMode(int index, bool on) {
    // Maps the index to its mode flag; the wizard spell has none and returns at once. Switching
    // off here costs nothing: the methods that use a booster up clear the flag themselves and then
    // call spendBooster.
    bool* mode = index == kMagicWand ? &magicWandMode_ : index == kFreeMove ? &freeMoveMode_
                                                      : index == kBroom     ? &broomMode_
                                                                            : nullptr;
    if (!mode) return;
    // A request for the state already in force changes no mode. Asked to switch off, it still puts
    // the button back to its normal picture.
    if (*mode == on) {
        if (!on) boosterButtonNormal(index);
        return;
    }
    *mode = on;
    if (on) {
        if (boosterButtons_[size_t(index)]) boosterButtons_[size_t(index)]->setSelectedIndex(1);
        // The first page of a booster lesson waits for this button.
        static const int taught[4] = {2, 3, 4, 5};
        // The step test limits this to the lesson's first page, so pressing the button again on a
        // later page does not advance the lesson. The wand's lesson, for instance, is number 3,
        // which addOrbToMagicWandSelection tests for as well.
        if (Tutorial::showTutorial() && Tutorial::getPowerUpTutorial() == taught[index] &&
            Tutorial::getCurrentStep() == 1)
            selectedTutorialPowerUp();
        if (!Tutorial::showTutorial()) {
            // The description first: putting an old one away unblocks.
            showPowerUpDescription(index);
            setSettingsBlocked(true);
        }
    } else {
        boosterButtonNormal(index);
        removePowerUpDescription();
        // The selection holds plain pointers to pieces, so a slide that was not finished is
        // forgotten together with the mode.
        if (index == kMagicWand) magicWandSelection_.clear();
    }
}

void GameLayer::showPowerUpDescription(int index) {
    // Covers the bottom display with a dark panel that explains the booster. An older panel is
    // taken away first, so there is one at most.
    removePowerUpDescription();
    const BoosterInfo& info = kBoosters[index];
    // This picture is loaded just to be measured. With the fallback height of 125 the panel comes
    // out 112.5 high.
    const Size bottom = sizeOr(picture("HudBottom.png").get(), {W(), sz(125)});
    auto panel = LayerColor::create({0, 0, 0, 220}, W(), bottom.height * 0.9f);
    panel->setPosition(0, 0);
    const Size ps = panel->getContentSize();
    auto pic = picture(info.sellPicture);
    pic->setPosition(ps.width * 0.1f, ps.height * 0.5f);
    panel->addChild(pic, 1);
    std::weak_ptr<Node> weak = ptr();
    auto closeNormal = picture("CloseButton.png");
    auto closePressed = picture("CloseButton.png");
    closePressed->setColor(kPressedGrey);
    // Closing goes through the same method as the bar's button, so boosterGuard applies here too
    // and a press on a locked board leaves the panel open. For the free move it also adds an entry
    // to the replay.
    auto close = MenuItemSprite::create(closeNormal, closePressed, [weak, index](MenuItem*) {
        auto p = weak.lock();
        if (!p) return;
        auto* self = static_cast<GameLayer*>(p.get());
        // The close button presses the booster's own button again.
        if (index == kMagicWand) self->useMagicWand();
        else if (index == kFreeMove) self->useFreeMove();
        else self->useBroom();
    });
    close->setPosition(ps.width * 0.9f, ps.height * 0.5f);
    auto menu = Menu::create({close});
    menu->setPosition(0, 0);
    menu->setContentSize(ps);
    panel->addChild(menu, 2);
    auto line1 = text(info.line1, kScriptFont, 30);
    line1->setPosition(ps.width * 0.5f, ps.height * 0.7f);
    panel->addChild(line1, 2);
    auto line2 = text(info.line2, kScriptFont, 30);
    line2->setPosition(ps.width * 0.5f, ps.height * 0.3f);
    panel->addChild(line2, 2);
    addChild(panel, 20, kTagBoosterDescription);
    // description_ is a weak pointer; the layer's list of children is what keeps the panel alive.
    description_ = panel;
}

void GameLayer::removePowerUpDescription() {
    // With no panel open there is nothing to remove, yet the settings are still unblocked. Callers
    // can therefore use this to end any mode without asking whether a description was shown.
    if (auto d = description_.lock()) d->removeFromParent();
    description_.reset();
    setSettingsBlocked(false);
}

void GameLayer::setSettingsBlocked(bool on) {
    // The flag is recorded even when there is no settings control. Blocking also folds the
    // settings away first, so they do not stay open over a booster mode.
    settingsBlocked_ = on;
    if (!settings_) return;
    if (on) {
        settings_->hideSettings();
        settings_->setIsBlockedToTrue();
    } else {
        settings_->setIsBlockedToFalse();
    }
}

void GameLayer::useMagicWand() {
    // A refused press must not change what the button says. It goes back to normal, then to its
    // pressed state if the wand mode is on, as when the board is locked in the middle of the mode.
    if (!boosterGuard(kMagicWand)) {
        boosterButtonNormal(kMagicWand);
        if (magicWandMode_ && boosterButtons_[kMagicWand]) boosterButtons_[kMagicWand]->setSelectedIndex(1);
        return;
    }
    SoundManager::playEffect("ButtonPressed.mp3");
    // Stock matters just for switching on; switching off is allowed whatever the count.
    if (!magicWandMode_ && boosterCount(kMagicWand) < 1) {
        boosterButtonNormal(kMagicWand);
        Notice::show(kBoosters[kMagicWand].noneLeft);
        return;
    }
    setBoosterMode(kMagicWand, !magicWandMode_);
}

void GameLayer::useFreeMove() {
    if (!boosterGuard(kFreeMove)) {
        boosterButtonNormal(kFreeMove);
        if (freeMoveMode_ && boosterButtons_[kFreeMove]) boosterButtons_[kFreeMove]->setSelectedIndex(1);
        return;
    }
    SoundManager::playEffect("ButtonPressed.mp3");
    if (!freeMoveMode_ && boosterCount(kFreeMove) < 1) {
        boosterButtonNormal(kFreeMove);
        Notice::show(kBoosters[kFreeMove].noneLeft);
        return;
    }
    setBoosterMode(kFreeMove, !freeMoveMode_);
    // The free move notes the press itself, for switching on and off alike. The wand and the broom
    // are noted later, when their action has been applied to the board.
    noteEntry({Replay::Entry::FreeMove, 0, {}});
}

void GameLayer::useBroom() {
    if (!boosterGuard(kBroom)) {
        boosterButtonNormal(kBroom);
        if (broomMode_ && boosterButtons_[kBroom]) boosterButtons_[kBroom]->setSelectedIndex(1);
        return;
    }
    SoundManager::playEffect("ButtonPressed.mp3");
    if (!broomMode_ && boosterCount(kBroom) < 1) {
        boosterButtonNormal(kBroom);
        Notice::show(kBoosters[kBroom].noneLeft);
        return;
    }
    setBoosterMode(kBroom, !broomMode_);
}

// ------------------------------------------------------------ the boosters

void GameLayer::useWizardSpell() {
    // This booster has no mode to show, so its button returns to normal before the guard, whatever
    // the guard then decides.
    boosterButtonNormal(kWizardSpell);
    if (!boosterGuard(kWizardSpell)) return;
    SoundManager::playEffect("ButtonPressed.mp3");
    if (boosterCount(kWizardSpell) < 1) {
        Notice::show(kBoosters[kWizardSpell].noneLeft);
        return;
    }
    // The spell is what the wizard lesson asks for: using it ends the lesson.
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    if (save->getShowWizardTutorial() && gm->currentLevel == gm->lastLostLevel && Tutorial::showTutorial()) {
        Tutorial::setShowTutorial(false);
        Tutorial::resetStep();
        closeTutorialInGame();
        endTutorialLook();
        save->setShowWizardTutorial(false);
    }
    // On a time level the clock waits while the spell plays; the spell's
    // end (or that of an effect it set off) resumes it.
    if (isTimeLevel()) pause();
    if (PlayerAction::wizard().apply(*board_)) noteAction(PlayerAction::wizard());
    spendBooster(kWizardSpell);
}

void GameLayer::consumeBroom(int x, int y) {
    if (!broomMode_ || !board_) return;
    // A tap the board refuses costs nothing: with three brooms held, three remain and the next tap
    // can try another piece.
    if (!PlayerAction::broom(x, y).apply(*board_)) return; // the mode stays on
    noteAction(PlayerAction::broom(x, y));
    // The mode goes off before spendBooster, whose refresh would otherwise leave the button
    // looking pressed.
    broomMode_ = false;
    boosterButtonNormal(kBroom);
    removePowerUpDescription();
    spendBooster(kBroom);
}

void GameLayer::startMagicWandSelection(int x, int y) {
    // Picks the first piece of a slide; an earlier selection is dropped. The onBoard test has to
    // come before orbAt, which is given the coordinates as they are.
    if (!magicWandMode_ || !board_ || !Board::onBoard(x, y)) return;
    Orb& orb = board_->orbAt(x, y);
    if (!orb.targetOfMagicWand() || orb.markedToDelete) return;
    magicWandSelection_.clear();
    magicWandSelection_.push_back(&orb);
    orb.select(true);
    orbPicked_ = true;
    pickedX_ = x;
    pickedY_ = y;
}

void GameLayer::addOrbToMagicWandSelection(Orb* orb) {
    // A slide has to be opened by startMagicWandSelection; until then pieces are ignored here.
    if (!magicWandMode_ || !orb || magicWandSelection_.empty() || !board_) return;
    if (!orb->targetOfMagicWand() || orb->markedToDelete) return;
    // Sliding back over a chosen piece neither removes it nor counts it twice, so the eight pieces
    // are eight different ones.
    if (std::find(magicWandSelection_.begin(), magicWandSelection_.end(), orb) != magicWandSelection_.end()) return;
    const Orb* last = magicWandSelection_.back();
    // Neighbours include diagonals, measured from the piece added last. After (3,3), the piece at
    // (4,4) is accepted and the one at (5,3) is refused, its distance being 2.
    if (std::abs(orb->x() - last->x()) > 1 || std::abs(orb->y() - last->y()) > 1) return;
    magicWandSelection_.push_back(orb);
    orb->select(true);
    if (magicWandSelection_.size() < kWandPieces) return;

    // The pieces are turned into cell coordinates before the action runs, because the action may
    // take those very pieces off the board. From here on no piece pointer is used.
    std::vector<Vec2> cells;
    for (const Orb* o : magicWandSelection_) cells.push_back({float(o->x()), float(o->y())});
    magicWandSelection_.clear();
    orbPicked_ = false;
    magicWandMode_ = false;
    boosterButtonNormal(kMagicWand);
    removePowerUpDescription();
    const PlayerAction wand = PlayerAction::wand(std::move(cells));
    if (wand.apply(*board_)) noteAction(wand);
    spendBooster(kMagicWand);
    if (Tutorial::showTutorial() && Tutorial::getPowerUpTutorial() == 3) {
        Tutorial::advanceInTutorial();
        closeTutorialInGame();
        endTutorialLook();
    }
}

void GameLayer::updateUpFreeMoveState() {
    // Ends the mode and spends one free move. Testing the flag first means that a second call for
    // the same move spends nothing more.
    if (!freeMoveMode_) return;
    freeMoveMode_ = false;
    boosterButtonNormal(kFreeMove);
    removePowerUpDescription();
    spendBooster(kFreeMove);
}

void GameLayer::releaseBat(int x, int y) {
    if (!board_) return;
    // Nothing is spent here, unlike with the broom and the wand: the bat is not among the four
    // boosters of this bar.
    if (PlayerAction::bat(x, y).apply(*board_)) noteAction(PlayerAction::bat(x, y));
}

// A booster began on the board: its description goes and the settings
// control works again.
void GameLayer::boosterStarted() { removePowerUpDescription(); }

// ------------------------------------------------------ tutorial control

void GameLayer::disablePowerUpButtons() {
    if (!Tutorial::showTutorial()) return;
    static const int taught[4] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        MenuItemToggle* b = boosterButtons_[size_t(i)];
        // Lesson n belongs to button n - 2. Lesson 4 leaves button 2 usable and disables buttons
        // 0, 1 and 3, which also turn to their grey picture.
        if (!b || Tutorial::getPowerUpTutorial() == taught[i]) continue;
        b->setEnabled(false);
        b->setSelectedIndex(1);
    }
}

void GameLayer::enablePowerUpButtons() {
    for (int i = 0; i < 4; ++i) {
        if (MenuItemToggle* b = boosterButtons_[size_t(i)]) {
            b->setEnabled(true);
            b->setSelectedIndex(0);
        }
    }
    if (boosterCount(kBroom) > 0) broomMode_ = false;
    if (boosterCount(kFreeMove) > 0) freeMoveMode_ = false;
    if (boosterCount(kMagicWand) > 0) magicWandMode_ = false;
}

bool GameLayer::isWizardBooster() const {
    // True while the wizard gift is still open: not yet recorded as given, and fewer than one
    // spell in the pack. showGameLosePopUp makes the same two tests before it gives the gift.
    const SaveGame* save = SaveGame::GetInstance();
    return !save->getTutorialWizardGift() && save->record().wizardSpellPack < 1;
}
