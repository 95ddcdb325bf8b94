#pragma once
// Plays the boosters that act on the board outside a swap: the broom, the
// wizard spell, the magic wand and the bats (a touched bat piece, or the
// end-of-level bonus). Each play locks the board, runs its pictures with
// destructions at fixed times (Board::markToDelete: they score, hit their
// neighbours and set off special pieces) and ends in the refill, whose
// cascade ends the move as usual. A booster spends no move and gives the
// enemies no turn.
//
// While a booster plays, isAnimating() is true: a special effect it sets
// off that ends first leaves the refill to the booster's end; one that
// ends later does the refill itself.
//
// Random placements (the bats' extra targets, the pre-level boosters'
// cells) draw cells at random as the game always has, but at most
// kMaxRandomDraws times; after that they pick uniformly among the cells
// that qualify, and when none does, they place nothing. So a board
// without a free cell never hangs the game.

#include "engine/core/Types.h"

#include <vector>

class Board;

class BoosterAction {
public:
    static BoosterAction* GetInstance();

    static constexpr int kMaxRandomDraws = 1000;
    // Seconds from the start of each booster to its end.
    static constexpr double kBroomEnds = 2.2;
    static constexpr double kBroomDestroys = 2.0;
    static constexpr double kWizardEnds = 6.0;
    static constexpr double kWandStep = 0.3;
    static constexpr double kWandEnds = 2.4;

    void begin(Board& board);
    void end(Board& board, const char* what = "booster");
    // Whether a booster plays on the current board (the level screen's).
    bool isAnimating() const;

    // The broom on (x, y) (Board::breakingWithHammer checks the cell).
    void broomBooster(Board& board, int x, int y);
    void wizardSpellBooster(Board& board);
    // The selected pieces in selection order (the level screen selects
    // eight connected wand targets). Cells off the board are skipped.
    void magicWandBooster(Board& board, const std::vector<engine::Vec2>& pieces);
    // Releases the bat at (x, y). False (nothing happens) when the cell
    // holds no bat.
    bool batsBooster(Board& board, int x, int y);

    // The bats' targets: three of the webbed cells, or all of them and
    // random plain or special pieces up to three (a cell may come twice).
    static std::vector<engine::Vec2> batTargets(Board& board);

    // A random cell holding a plain unfrozen piece (the pre-level boosters'
    // free cell); false when the board has none.
    static bool drawFreeCell(Board& board, int& x, int& y);
    // A random cell (x, y) with x in 0-7 such that (x, y) and (x + 1, y)
    // both hold plain unfrozen pieces; false when no such pair exists.
    static bool drawFreePair(Board& board, int& x, int& y);
    static bool isFreeCell(const Board& board, int x, int y);

private:
    BoosterAction() = default;
};
