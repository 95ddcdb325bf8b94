#include "game/board/BoardHost.h"

#include "engine/core/Director.h"
#include "game/board/Board.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/leveldata/SessionRules.h"
#include "game/leveldata/Tutorial.h"

bool BoardHost::isLevelScreenCurrent() const { return GameManager::GetInstance()->inGameLayer(); }

float BoardHost::sizeM() const { return ::sizeM; }

engine::Size BoardHost::screenSize() const {
    if (screenW > 0 && screenH > 0) return {static_cast<float>(screenW), static_cast<float>(screenH)};
    return engine::Director::getInstance().getVisibleSize();
}

int BoardHost::score() const { return GameManager::GetInstance()->score; }
void BoardHost::addScore(int points) { GameManager::GetInstance()->score += points; }
int BoardHost::movesLeft() const { return GameManager::GetInstance()->movesLeft; }
void BoardHost::reduceMoves() { GameManager::GetInstance()->movesLeft -= 1; }
bool BoardHost::levelOver() const { return GameManager::GetInstance()->levelOver; }
bool BoardHost::levelLost() const { return GameManager::GetInstance()->levelLost; }
bool BoardHost::bonusShown() const { return GameManager::GetInstance()->bonusShown; }
void BoardHost::setLevelOver(bool on) { GameManager::GetInstance()->levelOver = on; }
void BoardHost::setLevelLost(bool on) { GameManager::GetInstance()->levelLost = on; }

void BoardHost::orderPieceArrived(int order, int left) {
    updateOrdersLabel(order, left);
    playSound("OrbCollected.mp3");
}

bool BoardHost::tutorialShowing() const { return Tutorial::showTutorial(); }
std::vector<engine::Vec2> BoardHost::tutorialHighlight() const { return Tutorial::getHighlight(); }
std::vector<int> BoardHost::tutorialColors() const { return Tutorial::getLevelColors(); }

void BoardHost::setSessionValues(int score, int movesLeft, float) {
    GameManager::GetInstance()->score = score;
    GameManager::GetInstance()->movesLeft = movesLeft;
}

void BoardHost::checkGameSituation(Board& board) {
    if (!isLevelScreenCurrent() || levelLost()) return;
    MissionCounters c;
    c.mission = board.mission();
    c.timeLevel = board.isTimeLevel();
    c.score = score();
    c.target = LevelDesign::getTargetScore(board.level);
    c.movesLeft = movesLeft();
    c.timeOver = timeOver();
    c.websLeft = board.websLeft;
    c.iceLeft = board.iceLeft;
    c.enemiesLeft = board.enemiesLeft;
    c.potionsLeft = board.potionsLeft;
    c.orderQuantity = board.orderQuantity;
    if (SessionRules::endCheck(c) == EndCheck::MissionComplete)
        board.missionComplete();
    else
        board.unlockBoard();
}
