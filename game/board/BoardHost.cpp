/*
 * Default host behaviour that connects a board to its level session. Board counters and level data
 * are copied into plain structs, so the session decides on values and never touches the board
 * itself. Its verdict then comes back as a call on the board.
 */
#include "game/board/BoardHost.h"

#include "game/board/Board.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/SessionRules.h"

#include <algorithm>

engine::Size BoardHost::screenSize() const { return {}; }

void BoardHost::orderPieceArrived(int order, int left) {
    updateOrdersLabel(order, left);
    playSound("OrbCollected.mp3");
}

BoardCounters countersOf(const Board& board) {
    BoardCounters c;
    c.websLeft = board.websLeft;
    c.iceLeft = board.iceLeft;
    c.enemiesLeft = board.enemiesLeft;
    c.potionsLeft = board.potionsLeft;
    c.orderQuantity = board.orderQuantity;
    return c;
}

LevelSession::Level BoardHost::levelOf(const Board& board) {
    LevelSession::Level l;
    l.number = board.level;
    l.mission = board.mission();
    l.target = LevelDesign::getTargetScore(board.level);
    l.maxMoves = board.maxMoves;
    // A time level always runs a clock.
    l.seconds = board.isTimeLevel() ? std::max(1, LevelDesign::getTime(board.level)) : 0;
    return l;
}

// Does nothing off the level screen, so the board is neither ended nor unlocked from here. An
// Ignored verdict likewise leaves the lock as it was.
void BoardHost::checkGameSituation(Board& board) {
    if (!isLevelScreenCurrent()) return;
    switch (session().endOfMove(countersOf(board))) {
    case LevelSession::EndOfMove::LevelEnds: board.missionComplete(); break;
    case LevelSession::EndOfMove::Continue: board.unlockBoard(); break;
    case LevelSession::EndOfMove::Ignored: break; // ended on the lose path
    }
}
