// The boosters on the board itself: the broom on one cell, and the
// pre-level boosters placed while the board is built and taken from the
// inventory once it is accepted.

#include "game/board/Board.h"

#include "game/board/BoardHost.h"
#include "game/board/BoosterAction.h"
#include "game/flow/GameManager.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/ItemsManager.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"

namespace {
enum PreLevel { kBook = 0, kFireCrystal = 1, kBat = 2 };
}

// The tutorial's script has one special element: the magic book that
// level 8 starts with at (5, 5).
std::vector<engine::Vec2> BoardHost::tutorialSpecialElements() const {
    if (!Tutorial::containSpecialElement()) return {};
    return {engine::Vec2(5, 5)};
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
    const GameManager* gm = GameManager::GetInstance();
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
    // 1. The bat; the bat tutorial of level 10 puts it at (7, 1).
    if (gm->batSelected) {
        if (level == 10 && tutorial) {
            make(7, 1, OrbType::Bat, true);
            preLevelBoostersPlaced[kBat] = true;
        } else if (!tutorial && BoosterAction::drawFreeCell(*this, x, y)) {
            make(x, y, OrbType::Bat, true);
            preLevelBoostersPlaced[kBat] = true;
        }
    }
    // 2. The magic book; a tutorial's own books take the place of the
    // chosen one.
    const std::vector<engine::Vec2> special = host_.tutorialSpecialElements();
    if (!special.empty()) {
        for (engine::Vec2 c : special) {
            const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
            if (onBoard(cx, cy)) make(cx, cy, OrbType::MagicBook, true);
        }
        preLevelBoostersPlaced[kBook] = gm->magicBookSelected;
    } else if (gm->magicBookSelected && !tutorial && BoosterAction::drawFreeCell(*this, x, y)) {
        make(x, y, OrbType::MagicBook, true);
        preLevelBoostersPlaced[kBook] = true;
    }
    // 3. The magic fire with the crystal ball on its right.
    if (gm->fireCrystalSelected && !tutorial && BoosterAction::drawFreePair(*this, x, y)) {
        make(x, y, OrbType::MagicFire, false);
        make(x + 1, y, OrbType::CrystalBall, false);
        preLevelBoostersPlaced[kFireCrystal] = true;
    }
}

// Only the boosters that found a place on the board are spent.
void Board::reduceUsedBoosters() {
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    struct Choice {
        bool& chosen;
        int item;
        PreLevel placed;
    };
    const Choice choices[] = {{gm->batSelected, ItemBat, kBat},
                              {gm->magicBookSelected, ItemMagicBook, kBook},
                              {gm->fireCrystalSelected, ItemFireCrystalBall, kFireCrystal}};
    for (const Choice& c : choices) {
        if (!c.chosen || !preLevelBoostersPlaced[c.placed]) continue;
        const int held = save->getBoosterQuantity(c.item);
        if (held > 0) ItemsManager::setValuePlayerBoosters(c.item, held - 1);
        save->flush();
        host_.boosterQuantityChanged(c.item);
        // Still chosen for the next level while some are left.
        if (save->getBoosterQuantity(c.item) <= 0) c.chosen = false;
    }
}
