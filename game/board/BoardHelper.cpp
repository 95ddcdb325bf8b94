/*
 * Forwards cell operations and timed calls to one registered board, kept in a shared pointer that
 * is not owned. With none registered, calls do nothing or return null or false.
 */
#include "game/board/BoardHelper.h"

#include "game/board/Board.h"

namespace {
Board* current = nullptr;
}

Board* BoardHelper::currentBoard() { return current; }
void BoardHelper::setCurrentBoard(Board* board) { current = board; }

Orb* BoardHelper::getBoardIndex(int x, int y) { return current ? &current->orbAt(x, y) : nullptr; }

bool BoardHelper::markToDelete(int x, int y) {
    if (!current || !Board::onBoard(x, y)) return false;
    return current->markToDelete(x, y);
}

void BoardHelper::delayedDelete(int x, int y, double seconds) {
    if (!current || !Board::onBoard(x, y)) return;
    // Captured now, so registering another board during the delay does not redirect the deletion.
    Board* board = current;
    board->after(seconds, [board, x, y] {
        Orb& orb = board->orbAt(x, y);
        if (orb.beingEaten) orb.reloadSprite();
        board->markToDelete(x, y);
    });
}

void BoardHelper::callWithDelay(double seconds, std::function<void()> fn) {
    if (!current) return;
    current->after(seconds, std::move(fn));
}
