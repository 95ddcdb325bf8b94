#pragma once
// Small helpers over the current board (the one the level screen plays on;
// the most recently built board that is still alive).

#include <functional>
#include <memory>

class Board;
class Orb;

class BoardHelper {
public:
    // The board the helpers act on, or null.
    static Board* currentBoard();
    static void setCurrentBoard(Board* board);

    // The Orb of cell (x, y) of the current board; callers stay within 0-8.
    static Orb* getBoardIndex(int x, int y);
    // Destroys cell (x, y) of the current board; ignored outside 0-8.
    static bool markToDelete(int x, int y);
    // After `seconds`: redraws the cell if its piece was being eaten, then
    // destroys it.
    static void delayedDelete(int x, int y, double seconds);
    // Calls `fn` after `seconds` of game time, on the current board's clock
    // (dropped with the board).
    static void callWithDelay(double seconds, std::function<void()> fn);
};
