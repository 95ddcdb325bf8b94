// The boosters on the board itself: the broom on one cell, and the
// pre-level boosters placed while the board is built and taken from the
// inventory once it is accepted.

#include "game/board/Board.h"

#include "game/board/BoardHost.h"
#include "game/board/BoosterAction.h"

namespace {
enum PreLevel { kBook = 0, kFireCrystal = 1, kBat = 2 };
}

bool Board::breakingWithHammer(int x, int y) {
    comboMultiplier = 1.0f;
    if (!onBoard(x, y)) return false;
    const Orb& o = orbAt(x, y);
    if (o.type == OrbType::Hole || o.isInvunerable() || o.markedToDelete) return false;
    BoosterAction::GetInstance()->broomBooster(*this, x, y);
    return true;
}

void Board::applyBoosters() {
    preLevelBoostersPlaced = {};
    const BoardHost::PreLevelChoice chosen = host_.preLevelBoosters();
    const bool tutorial = host_.tutorialShowing();
    auto make = [this](int x, int y, int type, bool colourless) {
        Orb& o = orbAt(x, y);
        o.type = type;
        if (colourless) {
            o.color = OrbColor::None;
            o.isTimeBooster = false;
        }
        o.reloadSprite();
    };
    int x = 0, y = 0;
    // The bat; the bat tutorial of level 10 puts it at (7, 1).
    if (chosen.bat) {
        if (level == 10 && tutorial) {
            make(7, 1, OrbType::Bat, true);
            preLevelBoostersPlaced[kBat] = true;
        } else if (!tutorial && BoosterAction::drawFreeCell(*this, x, y)) {
            make(x, y, OrbType::Bat, true);
            preLevelBoostersPlaced[kBat] = true;
        }
    }
    // The magic book; a tutorial's own books take the place of the
    // chosen one.
    const std::vector<engine::Vec2> special = host_.tutorialSpecialElements();
    if (!special.empty()) {
        for (engine::Vec2 c : special) {
            const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
            if (onBoard(cx, cy)) make(cx, cy, OrbType::MagicBook, true);
        }
        preLevelBoostersPlaced[kBook] = chosen.book;
    } else if (chosen.book && !tutorial && BoosterAction::drawFreeCell(*this, x, y)) {
        make(x, y, OrbType::MagicBook, true);
        preLevelBoostersPlaced[kBook] = true;
    }
    // The magic fire with the crystal ball on its right.
    if (chosen.fireCrystal && !tutorial && BoosterAction::drawFreePair(*this, x, y)) {
        make(x, y, OrbType::MagicFire, false);
        make(x + 1, y, OrbType::CrystalBall, false);
        preLevelBoostersPlaced[kFireCrystal] = true;
    }
}

// The level spends the boosters that found a place on the board.
void Board::reduceUsedBoosters() { host_.preLevelBoostersUsed(preLevelBoostersPlaced); }
