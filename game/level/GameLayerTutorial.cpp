// The tutorial on the play screen: its pages on the small scroll, the hand
// that shows the gesture, the skip button, the input that only the taught
// swipe or booster gets through, and the next page after each move.

#include "game/level/GameLayer.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/board/Board.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/LevelUi.h"
#include "game/progress/SaveGame.h"
#include "game/ui/PopUp.h"
#include "game/ui/Settings.h"

#include <algorithm>

using namespace engine;
using namespace levelui;

namespace {

constexpr double kFirstPageDelay = 0.3;
constexpr double kNextPageDelay = 0.6;
constexpr double kAfterBoosterDelay = 0.2;

// Where the hand stands over a booster button (fraction of the width).
float boosterHandX(int powerUp) {
    switch (powerUp) {
    case 2: return 0.11f;
    case 3: return 0.28f;
    case 4: return 0.42f;
    default: return 0.58f;
    }
}

// The page's scroll is centred at 0.21 of the screen height, lower where the
// board reaches further down (the tall boards of the widest screens), so
// that no row of the lesson hides under it; the score and the moves then
// wait under the scroll. Where even the screen's bottom leaves too little
// room under the board (the squarer tablets), the page is drawn smaller, down
// to kSmallestPage of its size, and lies on the screen's bottom edge.
struct PagePlace {
    float heightFraction; // of the screen, for the scroll's centre
    float scale;          // of the whole page
};

// The page goes where it hides neither the lesson's cells nor the score and
// the moves: over the board's rows below the lit cells (down to the bottom
// display's top), or above them (up to the top display), whichever holds
// it larger; a page with no cells to show sits on the board's lowest rows.
// Drawn smaller where the room is short.
PagePlace pagePlace(const Board* board, float bottomHudTop, float topHudBottom) {
    constexpr float kPageAt = 0.21f;
    constexpr float kSmallestPage = 0.6f;
    const float scrollH = sizeOr(picture("ScrollTutorialFull.png").get(), {0, 0}).height;
    if (!board || H() <= 0 || scrollH <= 0) return {kPageAt, 1};
    std::vector<Vec2> lit = Tutorial::getHighlight();
    for (Vec2 e : {Tutorial::getExampleOrb1Pos(), Tutorial::getExampleOrb2Pos()})
        if (e.x >= 0 && e.y >= 0) lit.push_back(e);
    const float half = board->cellSize / 2.0f;
    float litLow = topHudBottom, litHigh = bottomHudTop;
    for (Vec2 c : lit) {
        if (!Board::onBoard(int(c.x), int(c.y))) continue;
        const float y = board->cellScreenPosition(int(c.x), int(c.y)).y;
        litLow = std::min(litLow, y - half);
        litHigh = std::max(litHigh, y + half);
    }
    const float margin = 4 * sizeM;
    struct Band {
        float low, high;
    };
    Band below{bottomHudTop + margin, litLow - margin};
    Band above{litHigh + margin, topHudBottom - margin};
    if (lit.empty()) below.high = topHudBottom - margin;
    auto scaleIn = [&](const Band& b) { return std::min(1.0f, (b.high - b.low) / scrollH); };
    const Band& band = lit.empty() || scaleIn(below) >= 0.75f || scaleIn(below) >= scaleIn(above) ? below : above;
    const float scale = std::max(kSmallestPage, scaleIn(band));
    const float h = scrollH * scale;
    // Low in its band: close to the board's edge it leaves free.
    const float centre = &band == &below ? band.low + h / 2 : band.high - h / 2;
    return {centre / H(), scale};
}
} // namespace

Tutorial::ColourAt GameLayer::boardColours() const {
    const Board* board = board_.get();
    return [board](int x, int y) {
        if (!board || !Board::onBoard(x, y)) return 0;
        const Orb& orb = board->orbAt(x, y);
        if (orb.type == OrbType::Hole) return 0;
        if (orb.color >= 1 && orb.color <= 6) return orb.color;
        return 7;
    };
}

bool GameLayer::isBoosterTutorial() const { return Tutorial::getPowerUpTutorial() != 0; }

PopUp* GameLayer::getTutorialPage() const { return tutorialPage_.lock().get(); }

void GameLayer::createTutorial() {
    if (!board_ || !Tutorial::showTutorial()) return;
    // The board must still show what the first page teaches.
    if (!Tutorial::validateTutorial(boardColours())) {
        skipTutorialInGame();
        return;
    }
    // 2-3. The bar down to the taught button, and the hand.
    disablePowerUpButtons();
    handAnimation();
    // The first page opens after a short delay.
    callWithDelay(kFirstPageDelay, [this] { openTutorialInGame(); });
}

void GameLayer::openTutorialInGame() {
    if (!Tutorial::showTutorial() || session().handedOver) return;
    if (auto old = tutorialPage_.lock()) old->removeFromParent();
    const float bottomHudTop = bottomHud_ ? bottomHud_->getContentSize().height : 0.0f;
    const float topHudBottom = topHud_ ? H() - topHud_->getContentSize().height : H();
    const PagePlace place = pagePlace(board_.get(), bottomHudTop, topHudBottom);
    auto page = PopUp::create(place.heightFraction, PopUp::StyleTutorial, PopUp::OpenFromLeftShort);
    if (!page->isBuilt()) return;
    const Tutorial::Page text = Tutorial::getPage();
    if (!text.text.empty()) {
        // Wrapped within the parchment, clear of the rollers and its edges,
        // and made smaller if a long lesson would spill out of it.
        const Size bg = page->getBackgroundSize();
        const Size box{bg.width * 0.74f, bg.height * 0.62f};
        Label* lesson = page->addLabel(text.text, {0.5f, 0.52f}, text.textSize,
                                       PopUp::LabelStyle().font(kScriptFont).color({0, 0, 0}).wrap(box).noShadow());
        if (lesson) GameManager::fitFontInBox(lesson, box);
        if (text.tapToContinue)
            page->addLabel("Tap anywhere\nto continue", {0.72f, 1.5f}, 37,
                           PopUp::LabelStyle().font(kScriptFont).color({255, 255, 255}));
    }
    page->addImage("menu_char_wizard.png", {0.32f, 2.0f});
    page->scaleContent(place.scale);
    addChild(page, 20, kTagTutorialPage);
    tutorialPage_ = page;
    // The wizard's lesson on a time level: no second runs until the spell.
    if (Tutorial::isWizardTutorial() && isTimeLevel()) {
        startTimer();
        pause();
    }
    createSkipButton();
    // The board takes the script's input.
    if (board_) board_->locked = false;
}

void GameLayer::closeTutorialInGame() {
    auto page = tutorialPage_.lock();
    if (!page) return;
    page->closePopUp(PopUp::CloseLeft);
    tutorialPage_.reset();
    removeSkipButton();
}

void GameLayer::createSkipButton() {
    if (!skipButton_.expired()) return;
    std::weak_ptr<Node> weak = ptr();
    auto up = picture("ButtonEndGame.png");
    auto down = picture("ButtonEndGame.png");
    down->setColor({100, 100, 100});
    auto item = MenuItemSprite::create(up, down, [weak](MenuItem*) {
        if (auto p = weak.lock()) static_cast<GameLayer*>(p.get())->skipTutorialInGame();
    });
    item->setScale(0.5f);
    auto menu = Menu::create({item});
    menu->setPosition(0, 0);
    item->setPosition(-W() / 2, H() * 0.06f);
    item->runAction(EaseBackOut::create(MoveTo::create(0.3, {W() * 0.11f, H() * 0.06f})));
    addChild(menu, 21, kTagSkipButton);
    skipButton_ = menu;
    auto label = text("Skip", kMagicFont, 52);
    label->setPosition(-W() / 2, H() * 0.07f);
    label->runAction(EaseBackOut::create(MoveTo::create(0.3, {W() * 0.11f, H() * 0.07f})));
    addChild(label, 22);
    skipLabel_ = label;
}

void GameLayer::removeSkipButton() {
    for (auto* weak : {&skipButton_, &skipLabel_}) {
        auto node = weak->lock();
        weak->reset();
        if (!node) continue;
        Node* moving = node.get();
        if (node->getTag() == kTagSkipButton && !node->getChildren().empty()) moving = node->getChildren().front().get();
        moving->runAction(EaseBackIn::create(MoveTo::create(0.3, {-W() / 2, moving->getPositionY()})));
        node->setTag(kNoTag);
        node->runAction(Sequence::of(DelayTime::create(2.0), RemoveSelf::create()));
    }
}

void GameLayer::skipTutorialInGame() {
    if (!Tutorial::showTutorial() || skipPressed_) return;
    skipPressed_ = true;
    SaveGame* save = SaveGame::GetInstance();
    if (save->getShowWizardTutorial()) {
        save->setShowWizardTutorial(false);
        save->flush();
    }
    SoundManager::playEffect("ButtonPressed.mp3");
    Tutorial::setShowTutorial(false);
    Tutorial::resetStep();
    closeTutorialInGame();
    removeHand();
    endTutorialLook();
    if (board_) {
        board_->cleanBoardAfterTutorial();
        board_->checkPossibleMoves();
        board_->unlockBoard();
    }
    resume();
    // The mission, which the lesson's pages would have told, as on any level.
    showMissionBanner();
}

// The ordinary look and controls once the script is over.
void GameLayer::endTutorialLook() {
    if (board_) board_->cleanBoardAfterTutorial();
    removeHand();
    showSettings();
    enablePowerUpButtons();
}

void GameLayer::removeHand() {
    if (auto hand = tutorialHand_.lock()) hand->removeFromParent();
    tutorialHand_.reset();
}

void GameLayer::handAnimation() {
    removeHand();
    if (!board_ || !Tutorial::showTutorial()) return;
    auto hand = picture("menu_tutorial_hand.png");
    const Size hs = sizeOr(hand.get(), {sz(100), sz(124)});
    if (isBoosterTutorial() && Tutorial::getCurrentStep() == 1) {
        // Over the taught button, bobbing.
        const float bob = 0.15f * hs.height;
        hand->setPosition(W() * boosterHandX(Tutorial::getPowerUpTutorial()), H() - 5.5f * bob);
        hand->runAction(RepeatForever::create(
            Sequence::of(MoveBy::create(0.4, {0, bob}), MoveBy::create(0.2, {0, -bob}))));
        addChild(hand, 500, kTagTutorialHand);
        tutorialHand_ = hand;
        return;
    }
    const Vec2 e1 = Tutorial::getExampleOrb1Pos();
    if (e1.x < 0) return;
    hand->setAnchorPoint({0.5f, 0.9f});
    const Vec2 start = board_->cellScreenPosition(int(e1.x), int(e1.y));
    hand->setPosition(start);
    const float cell = float(board_->cellSize);
    if (GameManager::GetInstance()->currentLevel == 10) {
        // A tap over the bat.
        hand->runAction(RepeatForever::create(
            Sequence::of(MoveBy::create(0.3, {0, cell * 0.2f}), MoveBy::create(0.5, {0, -cell * 0.2f}))));
    } else {
        // One cell in the taught direction (rows count downward, the screen
        // upward); a page that takes any direction shows none.
        Vec2 dir{0, 0};
        int accepted = 0;
        for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
            if (Tutorial::isCorrectDirection1(d)) {
                dir = d;
                ++accepted;
            }
        if (accepted != 1) dir = {0, 0};
        const Vec2 move{dir.x * cell, -dir.y * cell};
        hand->runAction(RepeatForever::create(Sequence::of(MoveBy::create(1.0, move), FadeOut::create(0.3),
                                                           DelayTime::create(1.0), Place::create(start),
                                                           FadeIn::create(0.3))));
    }
    addChild(hand, 500, kTagTutorialHand);
    tutorialHand_ = hand;
}

void GameLayer::selectedTutorialPowerUp() {
    if (!Tutorial::showTutorial() || Tutorial::getCurrentStep() != 1) return;
    Tutorial::advanceInTutorial();
    closeTutorialInGame();
    removeHand();
    if (!Tutorial::showTutorial()) {
        endTutorialLook();
        return;
    }
    callWithDelay(kAfterBoosterDelay, [this] {
        if (!Tutorial::showTutorial() || !board_) return;
        board_->applyTutorialHighLight();
        openTutorialInGame();
        if (!magicWandMode_) {
            handAnimation();
        } else {
            // The magic wand's page: the hand slides along the lit row.
            auto hand = picture("menu_tutorial_hand.png");
            hand->setAnchorPoint({0.5f, 0.9f});
            const Vec2 start = board_->cellScreenPosition(1, 0);
            const float cell = float(board_->cellSize);
            hand->setPosition(start);
            hand->runAction(RepeatForever::create(Sequence::of(MoveBy::create(3.0, {7.4f * cell, 0}),
                                                               FadeOut::create(0.3), DelayTime::create(0.5),
                                                               MoveTo::create(0.05, start), FadeIn::create(0.3))));
            addChild(hand, 500, kTagTutorialHand);
            tutorialHand_ = hand;
        }
    });
}

bool GameLayer::isTouchedOrbFromTutorialHighlight(int x, int y) const {
    for (Vec2 c : Tutorial::getHighlight())
        if (int(c.x) == x && int(c.y) == y) return true;
    return false;
}

// The script's own input; every other touch is ignored while a page shows.
bool GameLayer::tutorialTouch(Vec2 point) {
    if (!board_) return true;
    // A page that waits for a tap.
    if (Tutorial::isTapPage()) {
        Tutorial::advanceInTutorial();
        closeTutorialInGame();
        endTutorialLook();
        if (!Tutorial::showTutorial()) board_->unlockBoard();
        return true;
    }
    if (board_->locked) return true;
    Orb* orb = getTouchedOrb(point);
    const Vec2 e1 = Tutorial::getExampleOrb1Pos(), e2 = Tutorial::getExampleOrb2Pos();
    auto isAt = [](const Orb* o, Vec2 c) { return o && c.x >= 0 && o->x() == int(c.x) && o->y() == int(c.y); };
    // The broom on its example cell.
    if (broomMode_) {
        if (!isAt(orb, e1)) return true;
        consumeBroom(orb->x(), orb->y());
        if (!broomMode_) {
            Tutorial::advanceInTutorial();
            closeTutorialInGame();
            endTutorialLook();
        }
        return true;
    }
    // The wand on the lit cells only.
    if (magicWandMode_) {
        if (orb && isTouchedOrbFromTutorialHighlight(orb->x(), orb->y())) startMagicWandSelection(orb->x(), orb->y());
        return true;
    }
    // The bat of level 10.
    if (orb && orb->type == OrbType::Bat) {
        if (GameManager::GetInstance()->currentLevel != 10) return true;
        releaseBat(orb->x(), orb->y());
        Tutorial::advanceInTutorial();
        closeTutorialInGame();
        endTutorialLook();
        return true;
    }
    // Only the example pieces can be picked.
    if (isBoosterTutorial() && Tutorial::getCurrentStep() == 1) return true;
    if (isAt(orb, e1) || isAt(orb, e2)) setInitialOrb(point, orb);
    return true;
}

void GameLayer::tutorialStepCompleted() {
    if (!Tutorial::showTutorial() || !board_) return;
    Tutorial::advanceInTutorial();
    if (!Tutorial::showTutorial()) {
        endTutorialLook();
        return;
    }
    if (!Tutorial::validateTutorial(boardColours())) {
        // The board no longer shows the next lesson: the rest is skipped.
        Tutorial::resetStep();
        Tutorial::setShowTutorial(false);
        closeTutorialInGame();
        endTutorialLook();
        return;
    }
    board_->applyTutorialHighLight();
    handAnimation();
    callWithDelay(kNextPageDelay, [this] { openTutorialInGame(); });
}
