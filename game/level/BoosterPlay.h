#pragma once
// Plays the in-level boosters on the board for the booster bar and bat
// taps. Each play locks the board, removes the booster description, takes
// its cells through Board::markToDelete (so they score, hit their
// neighbours and set off special pieces) and ends in the refill, whose
// cascade ends the move as usual.

#include <vector>

class Board;
class GameLayer;
class Orb;

class BoosterPlay {
public:
    // False when the broom cannot act on the cell (a hole, a magic book, a
    // potion or a bat): nothing happens and the broom stays armed.
    static bool broom(GameLayer& layer, Board& board, int x, int y);
    static bool wizardSpell(GameLayer& layer, Board& board);
    static void magicWand(GameLayer& layer, Board& board, const std::vector<Orb*>& pieces);
    static void bats(GameLayer& layer, Board& board, int x, int y);

private:
    static void begin(GameLayer& layer, Board& board);
    static void end(GameLayer& layer, Board& board);
};
