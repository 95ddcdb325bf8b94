#pragma once
// The board's extension points for what special pieces, combinations,
// enemies and boosters do. The board calls these at fixed moments of a
// move; each is documented with the moment and what the board expects
// back. The base class holds the plain defaults a board runs with when no
// effects are installed (tests of the bare rules, and any board built
// before start-up installs the game's): they keep every move finishing and
// every counter consistent, with no pictures of their own.
//
// The game's effects (GameBoardEffects in SpecialCombos.cpp) derive from
// BoardEffects and hand each moment to SpecialCombos, the board's
// combination operations (BoardCombos.cpp), its enemies (BoardEnemies.cpp)
// and its boosters (BoardBoosters.cpp); SpecialCombos::install() puts them
// in place at start-up, and the game and nocturna-sim both take the
// installed one when they build a board.
// Effects that destroy cells do it with Board::markToDelete; effects that
// hold the cascade set Board::specialsAnimating and end with
// Board::specialEffectEnded() (which starts the refill once the last
// effect in flight is done).

class Board;

// The combinations of two swapped pieces, recorded by the swap.
enum class Combination {
    MagicFireAndMagicFire,
    MagicFireAndCrystalBall,
    CrystalBallAndCrystalBall,
    MagicFireAndMagicBook,
    CrystalBallAndMagicBook,
    MagicBookAndMagicBook,
    BatAndMagicBook,
    MagicBook, // a magic book with any other piece
};

const char* combinationName(Combination c);

class BoardEffects {
public:
    virtual ~BoardEffects() = default;

    // The effects every board runs with: the installed ones, else the
    // stand-ins below.
    static BoardEffects& current();
    // Not owned; null goes back to the stand-ins.
    static void install(BoardEffects* effects);

    // A board is being built: reset the counters of effects in flight and
    // the "animating" flags of boosters and board effects.
    virtual void resetVariables(Board& board) {}

    // -------------------------------------------------- special pieces
    // A magic fire at (x, y) was destroyed (not as part of a combination).
    // Stand-in: nothing burns.
    virtual void matchMagicFire(Board& board, int x, int y) {}
    // A crystal ball at (x, y) was destroyed: its first explosion.
    // Stand-in: nothing explodes.
    virtual void matchCrystalBall(Board& board, int x, int y) {}
    // A crystal ball awaiting its second explosion is scanned by a matching
    // pass (and is transformable again). It must stop being a
    // CrystalBallSecond (the cascade runs passes until none is left).
    // Stand-in: the plain rule: "CrystalBall2.mp3", the cell turns Normal,
    // its 3 x 3 square (itself included) is destroyed, it is marked and
    // hidden.
    virtual void crystalBallSecondExplosion(Board& board, int x, int y);

    // ------------------------------------------------------ combinations
    // 0.25 s after the swap of two special pieces (preCombo has recorded
    // comboFirst, comboSecond, comboColor and set inCombo on both cells;
    // the move is spent). Must end in a refill.
    // Stand-in: both pieces are destroyed (Board::deleteComboOrbs) and the
    // refill runs.
    virtual void playCombination(Board& board, Combination kind);

    // ------------------------------------------------- obstacles, enemies
    // An enemy at (x, y) took damage and lives on: its damage animation, as
    // an effect in flight. Stand-in: nothing.
    virtual void enemyDamaged(Board& board, int x, int y) {}
    // A time bomb at (x, y) reached 0. Stand-in: unless the end phase has
    // begun, "TimeBombExplosion.mp3", end phase and level lost, board
    // locked (no explosion pictures, no lose popup).
    virtual void timeBombExplosion(Board& board, int x, int y);
    // The enemies' turn: every enemy acts once (the board has cleared
    // frogAte, enemyWalked and every enemyMoved; it sets enemiesPlayed and
    // ends the turn after 0.8 s when frogAte is set, 0.45 s when
    // enemyWalked is set, else 0.1 s). Stand-in: no enemy acts.
    virtual void enemiesAct(Board& board) {}

    // --------------------------------------------------------- boosters
    // While the board is built, on every pass of its construction loop:
    // place the chosen pre-level boosters. Stand-in: none placed.
    virtual void applyBoosters(Board& board) {}
    // Once, after the board is accepted: take them from the inventory.
    virtual void reduceUsedBoosters(Board& board) {}
    // A booster or a board effect (the black hole) is still animating: the
    // end of a special effect leaves the refill to it.
    virtual bool boosterOrAnimationRunning(const Board& board) const { return false; }
};
