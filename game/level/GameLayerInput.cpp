// Touches on the board, the back key and the quit popup.

#include "game/level/GameLayer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/graphics/Sprite.h"
#include "game/board/Board.h"
#include "game/board/PlayerAction.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/QuitGamePopUp.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/SaveGame.h"
#include "game/ui/Settings.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
// A drag must pass this many screen points (not scaled) to swap.
constexpr float kSwipeThreshold = 30;
} // namespace

// ------------------------------------------------------------- picking

Orb* GameLayer::getTouchedOrb(Vec2 point) const {
    if (!board_) return nullptr;
    const Vec2 layer = board_->orbLayer() ? board_->orbLayer()->getPosition() : Vec2{};
    for (int x = 0; x < Board::kSize; ++x) {
        for (int y = 0; y < Board::kSize; ++y) {
            Orb& orb = board_->orbAt(x, y);
            Vec2 pos = board_->cellPosition(x, y);
            Size size{float(board_->cellSize), float(board_->cellSize)};
            if (Sprite* s = orb.getSprite()) {
                if (s->getContentSize().width > 0) {
                    pos = s->getPosition();
                    size = s->getContentSize();
                }
            }
            const Rect r(pos.x - size.width / 2 + layer.x, pos.y - size.height / 2 + layer.y, size.width,
                         size.height);
            if (!r.contains(point)) continue;
            if (orb.isEmptyCell() || orb.type == OrbType::Hole) return nullptr;
            return &orb;
        }
    }
    return nullptr;
}

void GameLayer::setInitialOrb(Vec2 point, Orb* orb) {
    if (!orb) return;
    touchStart_ = point;
    pickedX_ = orb->x();
    pickedY_ = orb->y();
    orbPicked_ = true;
    orb->select();
}

void GameLayer::unselectAll() {
    if (!board_) return;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) board_->orbAt(x, y).unselect();
}

// Horizontal first; board rows count downward, so a drag up is (0, -1).
Vec2 GameLayer::swipeDirection(Vec2 start, Vec2 now) {
    const float dx = now.x - start.x;
    const float dy = now.y - start.y;
    if (dx > kSwipeThreshold) return {1, 0};
    if (dx < -kSwipeThreshold) return {-1, 0};
    if (dy > kSwipeThreshold) return {0, -1};
    if (dy < -kSwipeThreshold) return {0, 1};
    return {0, 0};
}

// ------------------------------------------------------------- touches

bool GameLayer::onTouchBegan(Vec2 point) {
    if (playing_ && !injecting_) return true; // the player's touches change the replay's speed only
    if (popUpOpen_ || session().handedOver) return false;
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    // The wizard-spell lesson is due on this level: it takes the board. Only
    // while the lesson shows, so a level without its pages stays playable.
    if (save->getShowWizardTutorial() && gm->currentLevel == gm->lastLostLevel &&
        save->record().wizardSpellPack >= 1 && Tutorial::showTutorial())
        return false;
    if (!bannerRemoved_) {
        playPopUpOut();
        removeMissionBanner();
    }
    unselectAll();
    // A tap during the end-of-level bonus hurries it: the same bonus, shown
    // at several times the speed, until the level is handed over.
    if (board_ && gm->levelOver() && !gm->levelLost()) {
        hurryBonus();
        return false;
    }
    if (!board_ || gm->levelOver()) return false;
    if (Tutorial::showTutorial()) return tutorialTouch(point);
    if (board_->locked) return false;

    Orb* orb = getTouchedOrb(point);
    if (!orb) return true;
    if (broomMode_) {
        consumeBroom(orb->x(), orb->y());
    } else if (magicWandMode_) {
        startMagicWandSelection(orb->x(), orb->y());
    } else if (orb->type == OrbType::Bat) {
        releaseBat(orb->x(), orb->y());
    } else {
        setInitialOrb(point, orb);
    }
    return true;
}

void GameLayer::onTouchMoved(Vec2 point) {
    if (popUpOpen_ || !orbPicked_ || !board_ || board_->locked || GameManager::GetInstance()->levelOver()) return;
    if (magicWandMode_) {
        Orb* orb = getTouchedOrb(point);
        if (orb && std::find(magicWandSelection_.begin(), magicWandSelection_.end(), orb) == magicWandSelection_.end())
            addOrbToMagicWandSelection(orb);
        return;
    }
    const Vec2 dir = swipeDirection(touchStart_, point);
    if (dir.x == 0 && dir.y == 0) return;
    swipeOrb(dir);
}

void GameLayer::onTouchEnded(Vec2) {
    if (board_ && orbPicked_ && Board::onBoard(pickedX_, pickedY_)) board_->orbAt(pickedX_, pickedY_).unselect();
    unselectAll();
    magicWandSelection_.clear();
    orbPicked_ = false;
}

void GameLayer::swipeOrb(Vec2 direction) {
    if (!board_ || !orbPicked_) return;
    if (Tutorial::showTutorial() && !Tutorial::acceptsSwipe(pickedX_, pickedY_, direction)) return;
    board_->orbAt(pickedX_, pickedY_).unselect();
    orbPicked_ = false;
    const PlayerAction swap =
        PlayerAction::swap(pickedX_, pickedY_, static_cast<int>(direction.x), static_cast<int>(direction.y));
    if (swap.apply(*board_)) noteAction(swap);
}

// ---------------------------------------------------- back key and quitting

bool GameLayer::onBackKey() {
    if (playing_) {
        leaveReplay();
        return true;
    }
    GameManager* gm = GameManager::GetInstance();
    if (!board_ || popUpOpen_ || gm->levelLost() || session().handedOver) return true;
    if (helpShown_) return true;
    // During the bonus the board is locked: the back key cuts it short
    // once the level is won.
    if (session().bonusRunning) {
        skipBonus();
        return true;
    }
    if (board_->locked || gm->levelOver()) return true;
    leaveLevel();
    return true;
}

void GameLayer::leaveLevel() {
    GameManager* gm = GameManager::GetInstance();
    if (!board_ || popUpOpen_ || gm->levelLost() || session().handedOver) return;
    if (settings_) settings_->hideSettings();
    if (session().bonusRunning) {
        // Before the win is earned the bonus runs on to decide it.
        skipBonus();
        return;
    }
    if (board_->locked || gm->levelOver()) return;
    processQuitGame();
}

bool GameLayer::noMoveMadeYet() const { return session().noMoveMadeYet(); }

// Leaving always asks first, at any moment of the level (during a lesson
// too); before the first move "End Game" costs nothing.
void GameLayer::processQuitGame() { showPopUpQuitGame(); }

// Before the first move the level may be left for free: the life taken at
// the start comes back (or is not taken at all within the first second).
void GameLayer::leaveWithoutPenalty() {
    GameManager* gm = GameManager::GetInstance();
    session().endAsLoss();
    finishReplay(Replay::Outcome::Left);
    stopBoardGameOver();
    if (lifeTaken_) gm->giveLife();
    else unschedule("takeLife");
    lifeTaken_ = true; // nothing more to take or give
    stopTimer();
    stopWarningLoop();
    AudioEngine::getInstance().stopAllEffects();
    gm->runSceneWithID(SceneWorldMap);
}

void GameLayer::showPopUpQuitGame() {
    if (popUpOpen_ || quitPopUp_.lock()) return;
    if (isTimeLevel()) pause();
    if (settings_) settings_->hideSettings();
    if (settingsButton_) settingsButton_->setVisible(false);
    popUpOpen_ = true;
    showLessonControls(false); // the lesson's hand and Skip wait under the popup
    auto popup = QuitGamePopUp::create(*this);
    addChild(popup, 20, kTagQuitPopUp);
    quitPopUp_ = popup;
}

void GameLayer::giveUpQuitGame() {
    auto popup = quitPopUp_.lock();
    if (!popup || !popup->takeFirstPress()) return;
    popUpOpen_ = false;
    SoundManager::playEffect("ButtonPressed.mp3");
    if (isTimeLevel()) resume();
    if (settingsButton_) settingsButton_->setVisible(true);
    showLessonControls(true);
    popup->closePopUp(PopUp::CloseUp);
    quitPopUp_.reset();
}

void GameLayer::showLessonControls(bool shown) {
    for (auto* weak : {&tutorialHand_, &skipButton_, &skipLabel_})
        if (auto node = weak->lock()) node->setVisible(shown);
}

void GameLayer::closeQuitGamePopUp() {
    auto popup = quitPopUp_.lock();
    if (!popup || !popup->takeFirstPress()) return;
    if (auto* quit = dynamic_cast<QuitGamePopUp*>(popup.get()); quit && quit->leavesForFree()) {
        SoundManager::playEffect("ButtonPressed.mp3");
        popup->closePopUp(PopUp::CloseUp);
        quitPopUp_.reset();
        popUpOpen_ = false;
        Tutorial::setShowTutorial(false);
        leaveWithoutPenalty();
        return;
    }
    AudioEngine::getInstance().stopAllEffects();
    SoundManager::playEffect("ButtonPressed.mp3");
    if (isTimeLevel()) resume();
    Tutorial::setShowTutorial(false);
    SoundManager::GetInstance()->playWithDelay("LevelFailed.mp3", 0.5f);
    popup->closePopUp(PopUp::CloseUp);
    quitPopUp_.reset();
    popUpOpen_ = false;
    // Quitting is a loss: the life stays taken.
    takeLife();
    session().endAsLoss();
    finishReplay(Replay::Outcome::Left);
    stopAllActions();
    unscheduleAllCallbacks();
    timerRunning_ = false;
    stopWarningLoop();
    clearGameLayerUI();
    callWithDelay(0.5, [this] { showGameLosePopUp(); });
}
