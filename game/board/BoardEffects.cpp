/*
 * Picks the effects object that boards call and supplies the plain behaviour behind three of its
 * hooks. One shared pointer decides: while it is null, current() hands out a static default
 * instance, so callers always get a usable reference. An installed object must outlive its use, or
 * be replaced first.
 */
#include "game/board/BoardEffects.h"

#include "game/board/Board.h"
#include "game/board/BoardHost.h"

namespace {
BoardEffects standIns;
BoardEffects* installed = nullptr;
} // namespace

const char* combinationName(Combination c) {
    switch (c) {
    case Combination::MagicFireAndMagicFire: return "MagicFireAndMagicFire";
    case Combination::MagicFireAndCrystalBall: return "MagicFireAndCrystalBall";
    case Combination::CrystalBallAndCrystalBall: return "CrystalBallAndCrystalBall";
    case Combination::MagicFireAndMagicBook: return "MagicFireAndMagicBook";
    case Combination::CrystalBallAndMagicBook: return "CrystalBallAndMagicBook";
    case Combination::MagicBookAndMagicBook: return "MagicBookAndMagicBook";
    case Combination::BatAndMagicBook: return "batAndMagicBook";
    case Combination::MagicBook: return "MagicBook";
    }
    return "?";
}

BoardEffects& BoardEffects::current() { return installed ? *installed : standIns; }
void BoardEffects::install(BoardEffects* effects) { installed = effects; }

void BoardEffects::crystalBallSecondExplosion(Board& board, int x, int y) {
    Orb& orb = board.orbAt(x, y);
    board.sound("CrystalBall2.mp3");
    // Turned Normal before the loop, which also marks the centre, so markToDelete already meets an
    // ordinary piece there.
    orb.type = OrbType::Normal;
    // At the corner (0, 0) only four of the nine cells pass onBoard.
    for (int cx = x - 1; cx <= x + 1; ++cx)
        for (int cy = y - 1; cy <= y + 1; ++cy)
            if (Board::onBoard(cx, cy)) board.markToDelete(cx, cy);
    // Marked and hidden even when its own destruction was refused (it had
    // just been made, for instance): the pass must not find it again.
    orb.type = OrbType::Normal;
    orb.markedToDelete = true;
    orb.hideSprite();
}

void BoardEffects::playCombination(Board& board, Combination) {
    board.deleteComboOrbs();
    board.dropAndCreateNewCandies();
}

void BoardEffects::timeBombExplosion(Board& board, int, int) {
    BoardHost& host = board.host();
    // Once the level is over a bomb changes nothing here, so a finished level is not marked lost.
    if (host.levelOver()) return;
    board.sound("TimeBombExplosion.mp3");
    host.setLevelOver(true);
    host.setLevelLost(true);
    board.locked = true;
}
