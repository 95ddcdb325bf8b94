// Obstacles at the fixed moments of a move: potions collected at the
// bottom of their column, the time bombs' countdown at the end of a move,
// and the frame of the enemies' turn (what each enemy does is
// BoardEffects::enemiesAct).

#include "game/board/Board.h"
#include "game/board/MoveTiming.h"

#include "game/board/BoardHost.h"

#include <algorithm>

namespace {
constexpr double kRefillDelay = MoveTiming::kRefill;
}

bool Board::destroyIngredients() {
    bool collected = false;
    for (int x = 0; x < kSize; ++x) {
        int y = kSize - 1;
        while (y >= 0 && orbAt(x, y).type == OrbType::Hole) --y;
        if (y < 0) continue;
        Orb& orb = orbAt(x, y);
        if (orb.type != OrbType::Potion || orb.markedToDelete) continue;
        sound("PotionDrop.mp3");
        orb.showMatchScore(1000);
        orb.explosionStars();
        orb.explosionRing();
        int kind = std::clamp(orb.potionKind, 0, 2);
        orb.type = OrbType::Normal;
        orb.markedToDelete = true;
        orb.hideSprite();
        --potionsLeft[static_cast<size_t>(kind)];
        host_.updatePotionsLabel(kind, potionsLeft[static_cast<size_t>(kind)]);
        collected = true;
    }
    return collected;
}

void Board::decreaseBombsCountdown() {
    if (bombsDecreased()) return;
    step = reached = MoveStep::Bombs;
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            Orb& orb = orbAt(x, y);
            if (!orb.isBomb() || orb.markedToDelete) continue;
            if (!orb.bombArmed) {
                // Dropped in during this move: it counts from the next one.
                orb.bombArmed = true;
                continue;
            }
            orb.decreaseBombCountdown();
            if (orb.bombCountdown <= 3 && !host_.levelOver()) sound("TimeBombWarning.mp3");
            if (orb.bombCountdown <= 0) effects_->timeBombExplosion(*this, x, y);
        }
    }
}

void Board::enemiesTurn() {
    frogAte = false;
    enemyWalked = false;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) orbAt(x, y).enemyMoved = false;
    effects_->enemiesAct(*this);
    reached = std::max(reached, MoveStep::EnemiesTurn);
    // The turn lasts as long as its longest animation: a frog eating, an
    // enemy walking, or none.
    double delay = frogAte ? MoveTiming::kEnemiesAte : enemyWalked ? MoveTiming::kEnemiesWalked : MoveTiming::kEnemiesIdle;
    stepAfter(MoveStep::EnemiesPass, delay);
}

void Board::enemiesTurnEnd() {
    cleanBoard();
    bool destroyed = destroyAllMatchedCandies();
    bool potions = destroyIngredients();
    if (destroyed || potions || frogAte) {
        stepAfter(MoveStep::Refill, kRefillDelay);
        return;
    }
    endMove();
}
