#include "game/level/BoosterPlay.h"

#include "game/board/Board.h"
#include "game/flow/SoundManager.h"
#include "game/level/GameLayer.h"

#include <algorithm>
#include <cmath>

void BoosterPlay::begin(GameLayer& layer, Board& board) {
    board.locked = true;
    layer.removePowerUpDescription();
    board.comboMultiplier = 1.0f;
    board.cleanBoard();
}

void BoosterPlay::end(GameLayer& layer, Board& board) {
    board.dropAndCreateNewCandies();
    layer.resumeLevel();
}

bool BoosterPlay::broom(GameLayer& layer, Board& board, int x, int y) {
    if (!Board::onBoard(x, y)) return false;
    Orb& orb = board.orbAt(x, y);
    if (orb.type == OrbType::Hole || orb.isInvunerable() || orb.markedToDelete) return false;
    begin(layer, board);
    SoundManager::playEffect("Broom.mp3");
    board.markToDelete(x, y);
    end(layer, board);
    return true;
}

// Colour by colour: cocoons, walls and enemies first, then the pieces of
// colour 1 to n; magic books, potions and bats are left.
bool BoosterPlay::wizardSpell(GameLayer& layer, Board& board) {
    begin(layer, board);
    SoundManager::playEffect("WizardSpell1.mp3");
    const int colours = std::max(1, board.colorCount());
    for (int i = 0; i <= colours; ++i) {
        const int colour = i == 0 ? int(OrbColor::None) : i;
        for (int x = 0; x < Board::kSize; ++x) {
            for (int y = 0; y < Board::kSize; ++y) {
                Orb& orb = board.orbAt(x, y);
                if (orb.markedToDelete || orb.type == OrbType::Hole || orb.color != colour) continue;
                if (colour == OrbColor::None && !orb.targetOfWizardSpell()) continue;
                board.markToDelete(x, y);
            }
        }
    }
    end(layer, board);
    return true;
}

void BoosterPlay::magicWand(GameLayer& layer, Board& board, const std::vector<Orb*>& pieces) {
    begin(layer, board);
    SoundManager::playEffect("MagicWand.mp3");
    for (Orb* orb : pieces) {
        if (!orb) continue;
        orb->unselect();
        board.markToDelete(orb->x(), orb->y());
    }
    end(layer, board);
}

// Three bats fly to webbed cells (three of them at random when there are
// more), or to random plain and special pieces when fewer webs are left.
void BoosterPlay::bats(GameLayer& layer, Board& board, int x, int y) {
    begin(layer, board);
    SoundManager::playEffect("Bats.mp3");
    struct Cell {
        int x, y;
    };
    std::vector<Cell> webs;
    for (int cx = 0; cx < Board::kSize; ++cx)
        for (int cy = 0; cy < Board::kSize; ++cy)
            if (board.orbAt(cx, cy).tileHaveSpiderWeb()) webs.push_back({cx, cy});
    std::vector<Cell> targets;
    if (webs.size() > 3) {
        while (targets.size() < 3) {
            const int pick = Board::randomBelow(int(webs.size()));
            targets.push_back(webs[size_t(pick)]);
            webs.erase(webs.begin() + pick);
        }
    } else {
        targets = webs;
        // A board with no plain or special piece left gives up after a
        // while instead of drawing for ever.
        for (int tries = 0; targets.size() < 3 && tries < 1000; ++tries) {
            const int rx = Board::randomBelow(Board::kSize);
            const int ry = Board::randomBelow(Board::kSize);
            const int t = board.orbAt(rx, ry).type;
            if (t == OrbType::Normal || t == OrbType::MagicFire || t == OrbType::CrystalBall) targets.push_back({rx, ry});
        }
    }
    for (const Cell& c : targets) {
        Orb& orb = board.orbAt(c.x, c.y);
        if (orb.webState == WebState::Cocoon) orb.type = OrbType::Normal;
        board.markToDelete(c.x, c.y);
    }
    Orb& bat = board.orbAt(x, y);
    if (bat.type == OrbType::Bat) {
        bat.type = OrbType::Normal;
        board.markToDelete(x, y);
    }
    end(layer, board);
}
