// The cascade after a move's first pass: destroying pieces with all their
// consequences (points, webs, ice, neighbours, orders, hourglasses), the
// fall through holes, the new pieces with their potions, hourglasses and
// bombs, the diagonal slides, the passes that follow and the end of the
// move. Time in the fall is counted in steps of 0.18 s.

#include "game/board/Board.h"
#include "game/board/MoveTiming.h"

#include "engine/core/Log.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr double kRefillDelay = MoveTiming::kRefill;
constexpr int kDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}; // left, right, up, down
// Passes run at once (a crystal ball waiting for its second explosion)
// before the cascade is taken as over: effects that never clear such a
// cell must not hang the board.
constexpr int kMaxImmediateLoops = 16;
} // namespace

// ------------------------------------------------------- destroying a piece

bool Board::markToDelete(int x, int y) {
    if (!onBoard(x, y)) return false;
    Orb& p = orbAt(x, y);
    // Nothing happens once the level screen has gone.
    if (!host_.isLevelScreenCurrent()) return false;
    // A wall takes the hit itself: the floor under it and its neighbours
    // are untouched.
    if (p.isWall()) {
        p.removeWallLayer();
        return true;
    }
    // While the board is built (its ready-made matches taken out) only marks
    // change: no floor breaks, nothing scores, no counter moves.
    if (setupMode) {
        if (!p.markedToDelete && p.transformable && p.type != OrbType::Hole && p.type != OrbType::Potion &&
            p.type != OrbType::CrystalBallSecond) {
            p.markedToDelete = true;
            p.beingEaten = false;
            return true;
        }
        return false;
    }
    // The floor, then the neighbours, before the piece is asked whether it
    // goes: a hit on an enemy with life left or on an invulnerable piece
    // still breaks the ice or a web layer under it and the cocoons and
    // walls beside it.
    if (p.frozen) {
        --iceLeft;
        host_.updateIceLabel();
    } else if (p.type != OrbType::Hole && !p.webHit && p.webState > WebState::NoWeb) {
        if (p.webState == WebState::OneLayer) {
            p.webState = WebState::NoWeb;
            --websLeft;
            if (mission() == LevelMission::Webs) host_.updateWebsLabel();
        } else if (p.webState == WebState::TwoLayers) {
            p.webState = WebState::OneLayer;
        } else {
            p.webState = WebState::TwoLayers;
            p.type = OrbType::Normal;
            p.markedToDelete = true;
            p.hideSprite();
        }
        p.webHit = true;
        p.showMatchScore(20);
        p.reloadTileSprite();
        p.createSpiderWebParticles();
    }
    // Neighbours: cocoons break, enemies and walls take a hit.
    if (!p.markedToDelete && p.type != OrbType::Hole && p.type != OrbType::Potion && !p.beingEaten) {
        for (const auto& d : kDirections) {
            int nx = x + d[0], ny = y + d[1];
            if (!onBoard(nx, ny)) continue;
            Orb& n = orbAt(nx, ny);
            if (n.webState == WebState::Cocoon && n.type == OrbType::Blocked && !n.frozen) {
                n.type = OrbType::Normal;
                markToDelete(nx, ny);
            }
        }
        for (const auto& d : kDirections) {
            int nx = x + d[0], ny = y + d[1];
            if (onBoard(nx, ny) && orbAt(nx, ny).isEnemy()) orbAt(nx, ny).applyDamageToEnemy();
        }
        for (const auto& d : kDirections) {
            int nx = x + d[0], ny = y + d[1];
            if (onBoard(nx, ny) && orbAt(nx, ny).isWall()) orbAt(nx, ny).removeWallLayer();
        }
    }
    // An enemy with life left only takes damage.
    if (p.isEnemy() && p.life > 0) {
        p.applyDamageToEnemy();
        return true;
    }
    // Invulnerable pieces, and cells already emptied or never emptied, stay.
    if (p.isInvunerable()) return false;
    if (p.markedToDelete || !p.transformable || p.type == OrbType::Hole || p.type == OrbType::Potion ||
        p.type == OrbType::CrystalBallSecond)
        return false;
    // The piece goes: counted for the potions and the praise.
    reportDestroyed(x, y, p.type, p.color);
    p.markedToDelete = true;
    ++destroyedSincePotion;
    ++orbsCount;
    p.hideSprite();
    // Orders and points; a piece the frog eats fills no order and scores
    // nothing.
    if (!p.beingEaten) {
        if (mission() == LevelMission::Orders) {
            for (int i = 0; i < 3; ++i) {
                if (orderQuantity[i] <= 0) continue;
                if (orderType[i] == 1) {
                    if (p.color != orderColor[i]) continue;
                    --orderQuantity[i];
                    p.OrderOrbCollected(i, true);
                } else if (orderType[i] == p.type) {
                    --orderQuantity[i];
                    p.OrderOrbCollected(i, false);
                }
            }
        }
        int points = 0;
        switch (p.type) {
        case OrbType::Normal: points = static_cast<int>(comboMultiplier * 5); break;
        case OrbType::MagicFire:
        case OrbType::CrystalBall: points = 200; break;
        case OrbType::MagicBook: points = 500; break;
        case OrbType::TimeBomb: points = 50; break;
        default: break;
        }
        if (points > 0) p.showMatchScore(points);
    }
    // The piece bursts; an hourglass gives its seconds.
    p.explosionStars();
    p.explosionRing();
    if (p.isTimeBooster) explodeTimeOrb(p);
    // What the piece does as it goes.
    if (!p.inCombo) {
        if (p.frozen) {
            p.createIceParticles();
            p.setFrozen(false);
            p.showMatchScore(12);
        } else if (p.type == OrbType::MagicFire) {
            effects_->matchMagicFire(*this, x, y);
        } else if (p.type == OrbType::CrystalBall) {
            effects_->matchCrystalBall(*this, x, y);
        } else if (p.isEnemy() && !p.enemyHit) {
            // An enemy destroyed with no life left (its record gave it 0):
            // it still counts as defeated.
            p.enemyHit = true;
            enemyDefeated(p);
        }
    }
    // The pass flags of the cell are spent.
    p.beingEaten = false;
    p.inCombo = false;
    return true;
}

void Board::enemyDefeated(Orb& orb) {
    orb.showMatchScore(1000);
    if (orb.type == OrbType::Frog) --frogsLeft;
    if (orb.type == OrbType::Spider) --spidersLeft;
    if (orb.type == OrbType::Penguin) --penguinsLeft;
    --enemiesLeft;
    host_.updateEnemiesLabel();
}

void Board::explodeTimeOrb(Orb& orb) {
    if (!host_.levelOver() && !host_.timeOver()) host_.addHourglassSeconds(5);
    orb.setIsTimeBooster(false);
}

void Board::playComboSound() {
    if (setupMode || !comboSoundPending) return;
    comboSoundPending = false;
    int n = comboMultiplier > 7 ? 8 : static_cast<int>(comboMultiplier);
    if (n < 1) n = 1;
    static const std::string kNames[8] = {"Combo1.mp3", "Combo2.mp3", "Combo3.mp3", "Combo4.mp3",
                                          "Combo5.mp3", "Combo6.mp3", "Combo7.mp3", "Combo8.mp3"};
    sound(kNames[n - 1]);
}

// ------------------------------------------------------------------ refill

void Board::dropAndCreateNewCandies() {
    // A special effect still running does the refill when it ends.
    if (specialsAnimating) return;
    if (stopBeforeRefill && !setupMode) {
        stoppedBeforeRefill = true;
        return;
    }
    // The pictures are reset and the fall counts from zero.
    cleanBoard();
    landSoundSteps.clear();
    dropStep = 0;
    dropDuration = 0;
    firstSlide = true;
    for (auto& orb : grid_) {
        orb.animationOrb = &orb;
        orb.enemyHit = orb.webHit = orb.wallHit = false;
    }
    // Pieces fall, new ones drop in and slide; their pictures follow.
    dropOrbs();
    runOrbsDropAnimations();
    // The next pass runs when the last piece has landed.
    dropDuration = std::max(dropDuration, dropStep);
    if (!setupMode) stepAfter(MoveStep::Pass, dropDuration * kStep);
}

void Board::dropOrbs() {
    // Fall, create, slide; every slide starts the three again.
    do {
        topMovedRow.fill(8);
        while (dropDown()) {
        }
        createNewOrbs();
    } while (slideDown());
}

bool Board::dropDown() {
    if (!host_.isLevelScreenCurrent()) return false;
    bool moved = false;
    for (int x = 0; x < kSize; ++x) {
        // A piece falls only when the first cell under it that is not a
        // hole is an emptied cell it can pass into: a column without such a
        // piece has nothing to do (nothing in it changes until one falls).
        bool room = false;
        bool emptyBelow = false; // the first cell below y that is not a hole is emptied and passable
        for (int y = kSize - 1; y >= 0 && !room; --y) {
            const Orb& o = orbAt(x, y);
            if (o.type == OrbType::Hole && !o.isBlocked()) continue;
            room = emptyBelow && o.isValid();
            emptyBelow = o.markedToDelete && !o.isBlocked();
        }
        if (!room) continue;
        for (int y = 7; y >= 0; --y) {
            Orb& piece = orbAt(x, y);
            if (!piece.isValid()) continue;
            int b = 0, passed = 0;
            for (int yy = y + 1; yy < kSize; ++yy) {
                const Orb& below = orbAt(x, yy);
                if (below.isBlocked()) break;
                if (below.type == OrbType::Hole) {
                    ++passed;
                    continue;
                }
                if (!below.markedToDelete) break;
                b += passed + 1;
                passed = 0;
            }
            if (b == 0) continue;
            if (Orb* a = piece.animationOrb)
                a->addDropAnimation({0, -static_cast<float>(b * cellSize)}, dropStep, b * kStep);
            if (!setupMode) {
                int step = b + dropStep;
                if (std::find(landSoundSteps.begin(), landSoundSteps.end(), step) == landSoundSteps.end())
                    landSoundSteps.push_back(step);
            }
            topMovedRow[static_cast<size_t>(x)] = std::min(topMovedRow[static_cast<size_t>(x)], y);
            dropDuration = std::max(dropDuration, b + dropStep);
            swapOrbsValues(orbAt(x, y + b), piece);
            moved = true;
        }
    }
    return moved;
}

bool Board::canCreate(int x, int y) const {
    for (int yy = y; yy >= 0; --yy)
        if (orbAt(x, yy).isBlocked()) return false;
    return true;
}

void Board::createNewOrbs() {
    newOrbsInColumn.fill(0);
    const int n = std::clamp(colorCount(), 1, 6);
    const int spacing = levelDesign[11];
    const int bombChance = std::max(0, levelDesign[12]);
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            Orb& orb = orbAt(x, y);
            if (!orb.markedToDelete || orb.type == OrbType::Hole) continue;
            if (!setupMode && !canCreate(x, y)) continue;
            bool potion = false;
            // A potion, when enough pieces went since the last one.
            if (!setupMode && mission() == LevelMission::Potions && destroyedSincePotion >= spacing &&
                createdSincePotion > spacing &&
                std::any_of(potionsToCreate.begin(), potionsToCreate.end(), [](int q) { return q > 0; })) {
                destroyedSincePotion -= spacing;
                int kinds[3];
                int count = 0;
                for (int k = 0; k < 3; ++k)
                    if (potionQuantities[k] >= 1) kinds[count++] = k;
                while (count > 0) {
                    int pick = randomBelow(count);
                    int k = kinds[pick];
                    if (potionsToCreate[k] >= 1) {
                        orb.type = OrbType::Potion;
                        orb.color = OrbColor::None;
                        orb.potionKind = k;
                        orb.markedToDelete = false;
                        --potionsToCreate[k];
                        createdSincePotion = 0;
                        potion = true;
                        break;
                    }
                    kinds[pick] = kinds[--count];
                }
            }
            // Nothing of the destroyed piece stays with the new one.
            orb.life = 0;
            orb.bombCountdown = 0;
            orb.bombArmed = true;
            orb.isTimeBooster = false;
            if (!potion) {
                orb.potionKind = 0;
                // A plain piece.
                orb.color = randomBelow(n) + 1;
                orb.type = OrbType::Normal;
                orb.markedToDelete = false;
                // An hourglass on time levels; the odds drop with each.
                bool hourglass = false;
                if (!setupMode && isTimeLevel() && randomBelow(timeBoosterCounter + 10) == 1) {
                    timeBoosterCounter += 2;
                    orb.isTimeBooster = true;
                    hourglass = true;
                }
                // A time bomb, unarmed until the end of this move.
                if (!setupMode && !hourglass && bombChance > 0 && bombChance >= randomBelow(100) + 1) {
                    orb.type = OrbType::TimeBomb;
                    orb.bombCountdown = LevelDesign::bombsRandomTurn(levelDesign, random());
                    orb.bombArmed = false;
                }
                // Counted towards the next potion.
                ++createdSincePotion;
            }
            // The new piece falls in from above the board.
            if (!setupMode) dropNewOrb(x, y);
        }
    }
}

void Board::dropNewOrb(int x, int y) {
    int n = ++newOrbsInColumn[static_cast<size_t>(x)];
    Orb& cell = orbAt(x, y);
    // The new piece falls from above the board: the pieces of one column
    // stack up in the order they are made, the lowest first.
    int d = n + y;
    if (BoardView* view = pictures()) {
        std::unique_ptr<Orb> copy = cell.copyOrb();
        Orb* c = copy.get();
        view->newPieceWaits(*c, x, n, dropStep * kStep);
        c->addDropAnimation({0, -static_cast<float>(d * cellSize)}, dropStep, d * kStep);
        cell.animationOrb = c;
        newOrbCopies.push_back(std::move(copy));
    } else {
        cell.animationOrb = &cell;
    }
    int step = dropStep + d;
    if (std::find(landSoundSteps.begin(), landSoundSteps.end(), step) == landSoundSteps.end())
        landSoundSteps.push_back(step);
    dropDuration = std::max({dropDuration, dropStep + d, n});
}

bool Board::slideDown() {
    // A piece slides only into an empty cell below the top row.
    bool empty = false;
    for (int x = 0; x < kSize && !empty; ++x)
        for (int y = 1; y < kSize && !empty; ++y) empty = orbAt(x, y).isEmptyCell();
    if (!empty) return false;
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize - 1; ++y) {
            Orb& piece = orbAt(x, y);
            if (!piece.isValid()) continue;
            int tx = -1;
            if (x > 0 && orbAt(x - 1, y + 1).isEmptyCell()) tx = x - 1;
            else if (x < 8 && orbAt(x + 1, y + 1).isEmptyCell()) tx = x + 1;
            if (tx < 0) continue;
            if (firstSlide) {
                int t = topMovedRow[static_cast<size_t>(tx)];
                if (y - t >= 0) dropStep += y - t + 1;
                firstSlide = false;
            }
            if (Orb* a = piece.animationOrb)
                a->addDropAnimation({static_cast<float>((tx - x) * cellSize), -static_cast<float>(cellSize)}, dropStep);
            ++dropStep;
            swapOrbsValues(orbAt(tx, y + 1), piece);
            return true;
        }
    }
    return false;
}

void Board::swapOrbsValues(Orb& to, Orb& from) {
    to.color = from.color;
    to.type = from.type;
    to.markedToDelete = from.markedToDelete;
    to.life = from.life;
    to.bombCountdown = from.bombCountdown;
    to.potionKind = from.potionKind;
    to.bombArmed = from.bombArmed;
    to.animationOrb = from.animationOrb;
    to.transformable = from.transformable;
    to.isTimeBooster = from.isTimeBooster;
    from.markedToDelete = true;
    from.color = OrbColor::None;
    from.type = OrbType::Normal;
    from.transformable = true;
    from.isTimeBooster = false;
    from.life = 0;
    from.bombCountdown = 0;
    from.bombArmed = true;
}

void Board::runOrbsDropAnimations() {
    for (auto& copy : newOrbCopies) {
        copy->runDropAnimations();
        copy->clearDropAnimations();
    }
    if (!setupMode) {
        if (pictures_)
            for (auto& orb : grid_) orb.runDropAnimations();
        // Nobody hears or records them on a silent host: no calls to time.
        if (recording_ || !host_.silent())
            for (int step : landSoundSteps) after(step * kStep, [this] { sound("OrbLand.mp3"); });
    }
    if (pictures_)
        for (auto& orb : grid_) orb.clearDropAnimations();
}

// -------------------------------------------------------------- passes

void Board::stepAfter(MoveStep next, double seconds) {
    after(seconds, [this, next] { runStep(next); });
}

void Board::runStep(MoveStep s) {
    step = s;
    switch (s) {
    case MoveStep::Rest: unlockGame(); break;
    case MoveStep::FirstPass: successfulMove(); break;
    case MoveStep::Combination: playCombination(pendingCombination); break;
    case MoveStep::Refill: dropAndCreateNewCandies(); break;
    case MoveStep::Pass: matchLoop(); break;
    case MoveStep::EnemiesTurn: enemiesTurn(); break;
    case MoveStep::EnemiesPass: enemiesTurnEnd(); break;
    case MoveStep::Bombs: decreaseBombsCountdown(); break;
    case MoveStep::EndOfMove: endMove(); break;
    }
}

void Board::matchLoop() {
    if (!host_.isLevelScreenCurrent() || host_.levelLost()) return;
    // The falling copies have landed.
    for (auto& copy : newOrbCopies) copy->releasePictures();
    newOrbCopies.clear();
    // The multiplier rises with each pass; hints go.
    comboMultiplier += 1.0f;
    cleanBoard();
    unhintAllOrbs();
    // Runs and potions at the bottom: destroyed, then the next refill.
    bool destroyed = destroyAllMatchedCandies();
    bool potions = destroyIngredients();
    if (destroyed || potions) {
        immediateLoops_ = 0;
        stepAfter(MoveStep::Refill, kRefillDelay);
        return;
    }
    // A crystal ball still has its second explosion to come.
    if (immediateLoops_ < kMaxImmediateLoops && crystalBall2ndExplosions()) return;
    immediateLoops_ = 0;
    // The cascade is over.
    showComboMessages();
    runStep(enemiesLeft > 0 && !enemiesPlayed() ? MoveStep::EnemiesTurn : MoveStep::EndOfMove);
}

bool Board::crystalBall2ndExplosions() {
    for (const auto& orb : grid_) {
        if (orb.type != OrbType::CrystalBallSecond) continue;
        ++immediateLoops_;
        matchLoop();
        return true;
    }
    return false;
}

void Board::showComboMessages() {
    if (!host_.bonusShown()) {
        const int k = orbsCount;
        const char* text = k >= 31 ? "Glorious!" : k >= 25 ? "Splendid!" : k >= 19 ? "Superb!" : k >= 13 ? "Magical!" : nullptr;
        if (text) message(text, 50);
    }
    orbsCount = 0;
}

void Board::endMove() {
    // A free move keeps its swap recorded through its passes; it ends here.
    swapX = swapY = -1;
    // The tutorial checks its step; the bombs count down once a move.
    host_.tutorialCheckStep();
    if (!bombsDecreased()) runStep(MoveStep::Bombs);
    step = MoveStep::EndOfMove;
    // The end phase: its next bonus step.
    if (host_.levelOver()) {
        if (!host_.levelLost()) host_.bonusStep(*this);
        return;
    }
    // No move left: the recolouring's own cascade ends the move again.
    if (!checkPossibleMoves() && !recolourGaveUp) return;
    // The end check on moves levels (or when the time ran out); else the board unlocks.
    if (maxMoves >= 1 || host_.timeOver()) checkGameSituation();
    else unlockBoard();
}

void Board::unlockBoard() {
    if (host_.tutorialShowing() || host_.levelOver()) return;
    locked = false;
}

void Board::specialEffectEnded() {
    if (!specialsAnimating) return;
    specialsAnimating = false;
    if (effects_->boosterOrAnimationRunning(*this)) return;
    if (isTimeLevel()) host_.resumeLevel();
    dropAndCreateNewCandies();
}

// -------------------------------------------------------- level session

void Board::checkGameSituation() { host_.checkGameSituation(*this); }

void Board::missionComplete() {
    if (!host_.isLevelScreenCurrent() || host_.levelLost()) return;
    host_.setLevelOver(true);
    host_.bonusStep(*this);
}
