// One move of the player up to its first matching pass: accepting or
// refusing a swap, exchanging the two pieces, recording combinations of
// special pieces, the first pass 0.25 s later and the undo of a swap that
// made no run.

#include "game/board/Board.h"
#include "game/board/MoveTiming.h"

#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"

#include <cstdlib>
#include <utility>

namespace {
constexpr double kSwapDelay = MoveTiming::kSwap;
constexpr double kSwapSeconds = MoveTiming::kSwapSlide;
constexpr double kRefillDelay = MoveTiming::kRefill;
} // namespace

bool Board::switchOrb(engine::Vec2 direction, int x, int y, bool undo) {
    if (undo) {
        // Exchange the recorded swap back and unlock 0.25 s later.
        int sx = swapX, sy = swapY;
        int dx = static_cast<int>(swapDirection.x), dy = static_cast<int>(swapDirection.y);
        if (onBoard(sx, sy) && onBoard(sx + dx, sy + dy))
            swapOrbWithAnimation(orbAt(sx, sy), orbAt(sx + dx, sy + dy), swapDirection, true);
        // The recorded swap lives until the move's first pass has run.
        swapX = swapY = -1;
        stepAfter(MoveStep::Rest, kSwapDelay);
        return true;
    }

    int dx = static_cast<int>(direction.x), dy = static_cast<int>(direction.y);
    if (std::abs(dx) + std::abs(dy) != 1 || !onBoard(x, y)) return false;
    int tx = x + dx, ty = y + dy;
    // Off the board, onto a hole, or a piece that cannot move. A board
    //    that is playing a move (or whose level has ended) takes no swap.
    if (!onBoard(tx, ty)) return false;
    if (locked || host_.levelOver()) return false;
    Orb& source = orbAt(x, y);
    Orb& target = orbAt(tx, ty);
    if (target.type == OrbType::Hole) return false;
    if (!source.canBeMoved() || !target.canBeMoved()) return false;

    // The swipe sounds, a tutorial step closes, and the move begins: no combo yet, board locked, swap recorded.
    sound("Swipe.mp3");
    if (host_.tutorialShowing()) host_.closeTutorialStep();
    cleanBoard();
    comboMultiplier = 1.0f;
    locked = true;
    lastSwapUndone = false;
    swapX = x;
    swapY = y;
    swapDirection = {static_cast<float>(dx), static_cast<float>(dy)};

    // What the two pieces make together.
    const int s = source.type, t = target.type;
    bool combo = false;
    bool firstIsSource = false;
    Combination kind = Combination::MagicBook;
    if (s == OrbType::MagicBook) {
        if (target.canMatchWithMagicBook()) {
            combo = true;
            if (t == OrbType::MagicFire) kind = Combination::MagicFireAndMagicBook;
            else if (t == OrbType::CrystalBall) kind = Combination::CrystalBallAndMagicBook;
            else if (t == OrbType::MagicBook) kind = Combination::MagicBookAndMagicBook, firstIsSource = true;
            else if (t == OrbType::Bat) {
                // Webs to clear, or the bat is just a piece to swap with.
                combo = websLeft > 0;
                kind = Combination::BatAndMagicBook;
                firstIsSource = true;
            } else kind = Combination::MagicBook;
        }
    } else if (t == OrbType::MagicBook) {
        if (source.canMatchWithMagicBook()) {
            combo = true;
            firstIsSource = true;
            if (s == OrbType::MagicFire) kind = Combination::MagicFireAndMagicBook;
            else if (s == OrbType::CrystalBall) kind = Combination::CrystalBallAndMagicBook;
            else kind = Combination::MagicBook; // a bat included
        }
    } else if (s == OrbType::MagicFire) {
        if (t == OrbType::MagicFire) combo = true, kind = Combination::MagicFireAndMagicFire;
        else if (t == OrbType::CrystalBall) combo = true, kind = Combination::MagicFireAndCrystalBall;
    } else if (s == OrbType::CrystalBall) {
        if (t == OrbType::CrystalBall) combo = true, kind = Combination::CrystalBallAndCrystalBall;
        else if (t == OrbType::MagicFire) combo = true, kind = Combination::MagicFireAndCrystalBall;
    }

    engine::Vec2 sourceCell(static_cast<float>(x), static_cast<float>(y));
    engine::Vec2 targetCell(static_cast<float>(tx), static_cast<float>(ty));
    if (combo) {
        // Recorded before the exchange, played once it is done.
        if (firstIsSource) preCombo(sourceCell, targetCell);
        else preCombo(targetCell, sourceCell);
        pendingCombination = kind;
        stepAfter(MoveStep::Combination, kSwapDelay);
    } else {
        // No combination: the first pass follows (on a free move, the cascade at once).
        letFreeMove();
    }
    // The two pieces change places, shown sliding.
    swapOrbWithAnimation(source, target, swapDirection, true);
    return true;
}

void Board::swapOrbWithAnimation(Orb& a, Orb& b, engine::Vec2 direction, bool animate) {
    std::swap(a.color, b.color);
    std::swap(a.type, b.type);
    std::swap(a.potionKind, b.potionKind);
    std::swap(a.isTimeBooster, b.isTimeBooster);
    std::swap(a.life, b.life);
    std::swap(a.bombCountdown, b.bombCountdown);
    if (!animate || !view_) return;
    view_->swapSlide(a, b, direction, kSwapSeconds);
}

void Board::letFreeMove() {
    if (!host_.freeMoveActive()) {
        stepAfter(MoveStep::FirstPass, kSwapDelay);
        return;
    }
    // A free move is never undone and costs no move: the cascade starts
    // straight away, with the swap still recorded for its passes.
    host_.endFreeMove();
    stepAfter(MoveStep::Pass, kSwapDelay);
}

void Board::successfulMove() {
    cleanBoard();
    unhintAllOrbs();
    if (!destroyAllMatchedCandies()) {
        lastSwapUndone = true;
        switchOrb({0, 0}, 0, 0, true);
        return;
    }
    swapX = swapY = -1;
    reached = MoveStep::FirstPass;
    if (enemiesLeft > 0) spiderCounter = spiderCounter % 3 + 1;
    stepAfter(MoveStep::Refill, kRefillDelay);
    if (maxMoves >= 1) host_.reduceMoves();
}

void Board::unlockGame() {
    cleanBoard();
    if (checkPossibleMoves()) {
        locked = false;
        return;
    }
    // The recolouring's own match loop ends the move, unless it gave up
    // (a board that can never make a move): then the player gets the board
    // back as it is and may still use boosters or leave the level.
    if (recolourGaveUp) locked = false;
}

void Board::preCombo(engine::Vec2 first, engine::Vec2 second) {
    host_.reduceMoves();
    swapX = swapY = -1;
    reached = MoveStep::FirstPass;
    if (enemiesLeft > 0) spiderCounter = spiderCounter % 3 + 1;
    comboFirst = first;
    comboSecond = second;
    comboColor = orbAt(static_cast<int>(first.x), static_cast<int>(first.y)).color;
    orbAt(static_cast<int>(first.x), static_cast<int>(first.y)).inCombo = true;
    orbAt(static_cast<int>(second.x), static_cast<int>(second.y)).inCombo = true;
}

void Board::deleteComboOrbs() {
    markToDelete(static_cast<int>(comboSecond.x), static_cast<int>(comboSecond.y));
    markToDelete(static_cast<int>(comboFirst.x), static_cast<int>(comboFirst.y));
}

void Board::playCombination(Combination kind) {
    if (!host_.isLevelScreenCurrent() || host_.levelLost()) return;
    effects_->playCombination(*this, kind);
}
