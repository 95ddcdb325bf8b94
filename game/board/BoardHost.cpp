#include "game/board/BoardHost.h"

#include "game/board/Board.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/SessionRules.h"

engine::Size BoardHost::screenSize() const { return {}; }

void BoardHost::orderPieceArrived(int order, int left) {
    updateOrdersLabel(order, left);
    playSound("OrbCollected.mp3");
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
