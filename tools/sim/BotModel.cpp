/*
 * Copies the real board's cells and mission counters into a 9 by 9 array, lists the moves that
 * would count, and plays one of them out to estimate what it earns. A move first swaps two cells'
 * values or takes away a bat, then destroys pieces through a combination or a matching pass. After
 * that it alternates refills and further passes until nothing more happens. Destruction goes
 * through markToDelete, which also hits floors and neighbours and sets off special pieces, calling
 * itself for each cell they reach. A destroyed piece stays in its cell as a marked value until the
 * refill, so marked means empty. The helpers write their results through gain_, which is set only
 * while play runs.
 */
#include "BotModel.h"

#include "game/board/Board.h"
#include "game/board/OrbCodes.h"

#include <algorithm>
#include <cstdlib>

namespace sim {

namespace {

// Left, right, up and down: y grows downward, so row 8 is the bottom row.
constexpr int kDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
// Passes of one cascade before the model takes the board as settled.
constexpr int kMaxPasses = 40;

bool onBoard(int x, int y) { return x >= 0 && x < 9 && y >= 0 && y < 9; }

using Cell = BoardModel::Cell;

bool isWall(const Cell& c) { return c.type >= OrbType::Wall1 && c.type <= OrbType::Wall5; }
bool isEnemy(const Cell& c) { return c.type >= OrbType::Frog && c.type <= OrbType::Penguin; }
// A blocked cell neither lets pieces fall through nor gives its own piece away; ice counts here
// whatever piece lies under it.
bool isBlocked(const Cell& c) { return c.type == OrbType::Blocked || c.frozen || isWall(c); }
// Says that the cell holds a piece that can fall. Enemies pass this test, so they fall like
// ordinary pieces although they cannot be swapped.
bool isValid(const Cell& c) { return !isBlocked(c) && !c.marked && c.type != OrbType::Hole; }
bool isEmptyCell(const Cell& c) { return c.marked && c.type != OrbType::Hole; }
bool isSpecial(const Cell& c) {
    return c.type == OrbType::MagicFire || c.type == OrbType::CrystalBall || c.type == OrbType::MagicBook;
}
// These pieces survive blasts and runs that reach them. A book gives way only while it is part of
// the combination being played.
bool isInvulnerable(const Cell& c) {
    return c.type == OrbType::Potion || c.type == OrbType::Bat || (c.type == OrbType::MagicBook && !c.inCombo);
}
bool canMatchWithBook(const Cell& c) { return c.type != OrbType::Potion && !isEnemy(c); }
bool hasWeb(const Cell& c) { return c.web >= WebState::OneLayer && c.web <= WebState::Cocoon; }
bool colourOf(const Cell& c, int& colour) {
    colour = c.color;
    return c.type != OrbType::Hole && c.color >= OrbColor::Moon && c.color <= OrbColor::Skull;
}

// The combinations, as the board numbers them for its own table.
enum Combo { FireFire, FireCrystal, CrystalCrystal, FireBook, CrystalBook, BookBook, BatBook, Book };
// Indexed by Combo, so both lists must keep the same order. The last two kinds give no bonus of
// their own; their points come from what they destroy.
constexpr int kComboPoints[] = {1000, 1500, 2000, 2000, 3000, 5000, 0, 0};

} // namespace

// The flags that belong to a single pass are not read from the board but start at their defaults.
BoardModel::BoardModel(const Board& board) {
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            const Orb& o = board.orbAt(x, y);
            Cell& c = at(x, y);
            c.color = static_cast<int8_t>(o.color);
            c.type = static_cast<int8_t>(o.type);
            c.web = static_cast<int8_t>(o.webState);
            // The clamps keep the values inside int8_t, and a potion kind within 0 to 2 so that it
            // can index potionsLeft.
            c.life = static_cast<int8_t>(std::clamp(o.life, 0, 100));
            c.potion = static_cast<int8_t>(std::clamp(o.potionKind, 0, 2));
            c.bomb = static_cast<int8_t>(std::clamp(o.bombCountdown, -1, 100));
            c.frozen = o.frozen;
            c.marked = o.markedToDelete;
        }
    }
    mission = board.mission();
    // Must be at least 1, because createNew draws with below(colours), which needs a positive
    // bound.
    colours = std::clamp(board.colorCount(), 1, 6);
    websLeft = board.websLeft;
    iceLeft = board.iceLeft;
    enemiesLeft = board.enemiesLeft;
    potionsLeft = board.potionsLeft;
    orderQuantity = board.orderQuantity;
    orderType = board.orderType;
    orderColor = board.orderColor;
}

// ------------------------------------------------------------ legal moves

bool BoardModel::canBeMoved(const Cell& c) const {
    return !c.marked && !isBlocked(c) && !isEnemy(c) && c.type != OrbType::Hole && c.type != OrbType::Bat;
}

// Looks only at the piece types. Whether both pieces may be moved at all is checked by isLegal
// before it comes here.
bool BoardModel::isCombination(int x, int y, int tx, int ty) const {
    const Cell& s = at(x, y);
    const Cell& t = at(tx, ty);
    if (s.type == OrbType::MagicBook) return canMatchWithBook(t);
    if (t.type == OrbType::MagicBook) return canMatchWithBook(s);
    const bool sSpecial = s.type == OrbType::MagicFire || s.type == OrbType::CrystalBall;
    const bool tSpecial = t.type == OrbType::MagicFire || t.type == OrbType::CrystalBall;
    return sSpecial && tSpecial;
}

// Tests the swap without touching the board: the lambda reads the two cells as if they had changed
// places. Only colours are compared, so a frozen piece can complete a run although it cannot be
// moved itself.
bool BoardModel::makesRun(int x, int y, int tx, int ty) const {
    auto colour = [&](int cx, int cy) {
        const Cell& c = (cx == x && cy == y) ? at(tx, ty) : (cx == tx && cy == ty) ? at(x, y) : at(cx, cy);
        return static_cast<int>(c.color);
    };
    // Either of the two pieces may complete a run at its new place, so both ends are tested.
    for (auto [px, py] : {std::pair{x, y}, std::pair{tx, ty}}) {
        const int c = colour(px, py);
        // Colourless cells would otherwise count as equal to each other and form a run.
        if (c < OrbColor::Moon || c > OrbColor::Skull) continue;
        // The counts include the cell itself, unlike h and v in matchAt: two equal pieces to the
        // left give h = 3, which is a run.
        int h = 1, v = 1;
        for (int i = px - 1; i >= 0 && colour(i, py) == c; --i) ++h;
        for (int i = px + 1; i < 9 && colour(i, py) == c; ++i) ++h;
        for (int j = py - 1; j >= 0 && colour(px, j) == c; --j) ++v;
        for (int j = py + 1; j < 9 && colour(px, j) == c; ++j) ++v;
        if (h >= 3 || v >= 3) return true;
    }
    return false;
}

bool BoardModel::isLegal(const BotMove& m) const {
    if (m.kind == BotMove::Bat) return onBoard(m.x, m.y) && at(m.x, m.y).type == OrbType::Bat;
    const int tx = m.x + m.dx, ty = m.y + m.dy;
    // The bounds are settled before the cells are read, since at() does no checking. Diagonal and
    // zero steps are refused too.
    if (std::abs(m.dx) + std::abs(m.dy) != 1 || !onBoard(m.x, m.y) || !onBoard(tx, ty)) return false;
    if (!canBeMoved(at(m.x, m.y)) || !canBeMoved(at(tx, ty))) return false;
    return isCombination(m.x, m.y, tx, ty) || makesRun(m.x, m.y, tx, ty);
}

std::vector<BotMove> BoardModel::legalMoves() const {
    std::vector<BotMove> moves;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            // A swap is as legal in one direction as in the other, so right and down are enough:
            // 72 pairs each way, 144 candidates in all. Those leading off the board are refused by
            // isLegal.
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                BotMove m{BotMove::Swap, x, y, dx, dy};
                if (isLegal(m)) moves.push_back(m);
            }
        }
    }
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            if (at(x, y).type == OrbType::Bat) moves.push_back({BotMove::Bat, x, y, 0, 0});
    return moves;
}

// ------------------------------------------------------ destroying a piece

void BoardModel::damageEnemy(int x, int y) {
    Cell& c = at(x, y);
    // enemyHit limits an enemy to one hit until the flags are cleared, however many neighbouring
    // pieces are destroyed.
    if (!isEnemy(c) || c.marked || c.enemyHit) return;
    c.enemyHit = true;
    if (c.life > 0) {
        --c.life;
        ++gain_->enemyHits;
    }
    if (c.life == 0) {
        gain_->points += 1000;
        ++gain_->enemiesDefeated;
        --enemiesLeft;
        // With life at 0, markToDelete no longer sends the enemy back here but marks it. Because
        // enemyHit is set, it is not counted as defeated a second time there.
        markToDelete(x, y);
    }
}

bool BoardModel::removeWallLayer(int x, int y) {
    Cell& c = at(x, y);
    if (!isWall(c) || c.marked || c.wallHit) return false;
    c.wallHit = true;
    ++gain_->wallLayers;
    // The wall types are consecutive, so stepping the type down takes off one layer. A Wall3
    // becomes Wall2, and only a Wall1 turns into an empty cell that the refill can use.
    if (c.type > OrbType::Wall1) {
        --c.type;
    } else {
        c.type = OrbType::Normal;
        c.color = OrbColor::None;
        c.marked = true;
    }
    return true;
}

// Destroys the piece at a cell in a fixed order: wall, floor, neighbours, then the piece itself.
// The floor and the neighbours are hit even when the piece then turns out to be one that stays.
// Cells off the board are ignored, so callers can pass whole blast areas without clipping them.
bool BoardModel::markToDelete(int x, int y) {
    if (!onBoard(x, y)) return false;
    Cell& p = at(x, y);
    if (isWall(p)) {
        removeWallLayer(x, y);
        return true;
    }
    // The floor: ice, or one web layer.
    if (p.frozen) {
        // Ice shields the web below it: while a cell is frozen, its web layers are not touched by
        // the same hit.
        --iceLeft;
        ++gain_->iceBroken;
    } else if (p.type != OrbType::Hole && !p.webHit && p.web > WebState::NoWeb) {
        if (p.web == WebState::OneLayer) {
            p.web = WebState::NoWeb;
            --websLeft;
            ++gain_->websCleared;
        } else if (p.web == WebState::TwoLayers) {
            p.web = WebState::OneLayer;
        } else {
            // A cocoon leaves an empty cell with two web layers. It therefore needs three hits in
            // separate passes to clear the floor, worth 20 points each, and websLeft drops only
            // with the last one.
            p.web = WebState::TwoLayers;
            p.type = OrbType::Normal;
            p.marked = true;
        }
        ++gain_->webLayers;
        p.webHit = true;
        gain_->points += 20;
    }
    // Neighbours: cocoons break, enemies and walls take a hit.
    if (!p.marked && p.type != OrbType::Hole && p.type != OrbType::Potion) {
        for (const auto& d : kDirections) {
            const int nx = x + d[0], ny = y + d[1];
            if (!onBoard(nx, ny)) continue;
            Cell& n = at(nx, ny);
            if (n.web == WebState::Cocoon && n.type == OrbType::Blocked && !n.frozen) {
                // The cell must stop being Blocked before the call, so that the other pieces
                // destroyed around it do not break the same cocoon again.
                n.type = OrbType::Normal;
                markToDelete(nx, ny);
            }
        }
        for (const auto& d : kDirections)
            if (onBoard(x + d[0], y + d[1])) damageEnemy(x + d[0], y + d[1]);
        for (const auto& d : kDirections)
            if (onBoard(x + d[0], y + d[1])) removeWallLayer(x + d[0], y + d[1]);
    }
    if (isEnemy(p) && p.life > 0) {
        // An enemy with life left only loses one point of it. One copied with no life falls
        // through and is counted as defeated further down.
        damageEnemy(x, y);
        return true;
    }
    if (isInvulnerable(p)) return false;
    if (p.marked || !p.transformable || p.type == OrbType::Hole || p.type == OrbType::Potion ||
        p.type == OrbType::CrystalBallSecond)
        return false;
    // Marked before anything goes off: a chain of blasts that comes back to this cell is turned
    // away by the test above, which ends the recursion.
    p.marked = true;
    if (mission == 6) {
        for (int i = 0; i < 3; ++i) {
            // Unused order slots hold -1 and finished ones 0, and both are skipped. Type 1 asks
            // for a colour, whatever the piece is; other values ask for a piece type.
            if (orderQuantity[i] <= 0) continue;
            if ((orderType[i] == 1 && p.color == orderColor[i]) || (orderType[i] != 1 && orderType[i] == p.type)) {
                --orderQuantity[i];
                ++gain_->ordersCollected;
            }
        }
    }
    switch (p.type) {
    case OrbType::Normal: gain_->points += static_cast<int>(multiplier_ * 5); break;
    case OrbType::MagicFire:
    case OrbType::CrystalBall: gain_->points += 200; break;
    case OrbType::MagicBook: gain_->points += 500; break;
    case OrbType::TimeBomb:
        gain_->points += 50;
        // Bombs closer to going off count more: a countdown of 2 adds 0.5, one of 5 adds 0.2. The
        // lower bound of 1 avoids dividing by zero.
        gain_->bombRelief += 1.0 / std::max<int>(1, p.bomb);
        break;
    default: break;
    }
    // The two pieces of a combination do not go off on their own, since combination() plays their
    // joint effect. A frozen special piece is also destroyed without its blast, because the ice
    // branch comes first.
    if (!p.inCombo) {
        if (p.frozen) {
            p.frozen = false;
            if (p.type == OrbType::Blocked) p.type = OrbType::Normal;
            gain_->points += 12;
        } else if (p.type == OrbType::MagicFire) {
            fireCross(x, y);
        } else if (p.type == OrbType::CrystalBall) {
            crystalBurst(x, y);
        } else if (isEnemy(p) && !p.enemyHit) {
            p.enemyHit = true;
            gain_->points += 1000;
            ++gain_->enemiesDefeated;
            --enemiesLeft;
        }
    }
    p.inCombo = false;
    return true;
}

// Three cells each way; a line stops after the first wall.
void BoardModel::fireCross(int x, int y) {
    for (const auto& d : kDirections) {
        for (int k = 1; k <= 3; ++k) {
            const int cx = x + d[0] * k, cy = y + d[1] * k;
            if (!onBoard(cx, cy)) break;
            // Read before the hit, because a wall on its last layer is no longer a wall afterwards
            // and the line would run on through it.
            const bool wall = isWall(at(cx, cy));
            markToDelete(cx, cy);
            if (wall) break;
        }
    }
}

// The ball stays for its second explosion in a later pass.
void BoardModel::crystalBurst(int x, int y) {
    Cell& ball = at(x, y);
    // The new type must be set before the loop, which also covers the ball's own cell:
    // markToDelete refuses a CrystalBallSecond, so the ball neither vanishes nor bursts again at
    // once. With transformable off it also waits until the flags have been reset.
    ball.type = OrbType::CrystalBallSecond;
    ball.marked = false;
    ball.transformable = false;
    for (int cx = x - 1; cx <= x + 1; ++cx)
        for (int cy = y - 1; cy <= y + 1; ++cy) markToDelete(cx, cy);
}

// ----------------------------------------------------------- matching pass

bool BoardModel::matchingPass() {
    // Each cell of a run finds the same run again. Marks and flags make the repeats harmless, so a
    // piece earns its points once.
    bool any = false;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            if (matchAt(x, y)) any = true;
    resetPassFlags();
    return any;
}

// Ends a pass. The colours of destroyed pieces are cleared only now, because cells scanned later
// must still see the whole run, and runs that cross it, at full length.
void BoardModel::resetPassFlags() {
    for (Cell& c : cells_) {
        c.transformable = true;
        c.webHit = c.enemyHit = c.wallHit = false;
        if (c.marked) c.color = OrbColor::None;
    }
}

bool BoardModel::matchAt(int x, int y) {
    Cell& cell = at(x, y);
    const int c = cell.color;
    if (cell.type == OrbType::Hole || c == OrbColor::None) return false;
    if (cell.type == OrbType::CrystalBallSecond && cell.transformable) {
        // Made Normal first, as markToDelete would refuse the ball's own cell otherwise. The
        // refill has run since the first burst, so this one is centred on wherever the ball has
        // fallen to.
        cell.type = OrbType::Normal;
        for (int cx = x - 1; cx <= x + 1; ++cx)
            for (int cy = y - 1; cy <= y + 1; ++cy) markToDelete(cx, cy);
        cell.type = OrbType::Normal;
        cell.marked = true;
        return true;
    }
    // Counts equal neighbours to the left, right, below and above, leaving out the cell itself. A
    // run of three thus gives h = 2 or v = 2, a run of four gives 3.
    int i = 0, j = 0, k = 0, l = 0;
    while (x - i - 1 >= 0 && at(x - i - 1, y).color == c) ++i;
    while (x + j + 1 < 9 && at(x + j + 1, y).color == c) ++j;
    while (y + k + 1 < 9 && at(x, y + k + 1).color == c) ++k;
    while (y - l - 1 >= 0 && at(x, y - l - 1).color == c) ++l;
    const int h = i + j, v = k + l;
    bool any = false;
    if (h >= 2) {
        // Called before the run is marked, because a special piece is normally made only from a
        // cell that is not yet destroyed. The new piece then survives the marking below, as its
        // transformable flag is off.
        createSpecial(x, y, h, v);
        any = true;
        markToDelete(x, y);
        for (int n = 1; n <= i; ++n) markToDelete(x - n, y);
        for (int n = 1; n <= j; ++n) markToDelete(x + n, y);
    }
    if (v >= 2) {
        createSpecial(x, y, h, v);
        any = true;
        markToDelete(x, y);
        for (int n = 1; n <= k; ++n) markToDelete(x, y + n);
        for (int n = 1; n <= l; ++n) markToDelete(x, y - n);
    }
    return any;
}

void BoardModel::makeSpecial(int x, int y, int type, int points) {
    // The old piece is destroyed first, so that webs, neighbours and orders get their share, and
    // the cell is then brought back to life with the new type.
    markToDelete(x, y);
    Cell& c = at(x, y);
    c.marked = false;
    c.type = static_cast<int8_t>(type);
    if (type == OrbType::MagicBook) c.color = OrbColor::None;
    // Protects the new piece from the rest of this pass; resetPassFlags lifts the protection.
    c.transformable = false;
    gain_->points += points;
    ++gain_->specialsMade;
}

void BoardModel::createSpecial(int x, int y, int h, int v) {
    Cell& orb = at(x, y);
    auto canTake = [this](int cx, int cy) {
        if (!onBoard(cx, cy)) return false;
        const Cell& o = at(cx, cy);
        int colour = 0;
        return colourOf(o, colour) && !isBlocked(o);
    };
    auto tryFire = [&](int cx, int cy) {
        if (!canTake(cx, cy) || isSpecial(at(cx, cy))) return false;
        makeSpecial(cx, cy, OrbType::MagicFire, 20);
        return true;
    };
    // Where two runs cross, the cell may already be marked by one of them. With three across and
    // three down (h = 2, v = 2), the first call returns at the length test below, matchAt marks
    // the cell, and the second call makes the ball here.
    if (orb.marked && orb.transformable && h > 1 && v > 1) makeSpecial(x, y, OrbType::CrystalBall, 50);
    // A fire made earlier in the same pass is upgraded when its cell also turns out to be a
    // crossing.
    if (orb.type == OrbType::MagicFire && !orb.transformable && h > 1 && v > 1) {
        makeSpecial(x, y, OrbType::CrystalBall, 50);
        return;
    }
    if (orb.marked || !orb.transformable) return;
    if (h <= 2 && v <= 2) return;
    // Five or more in a line, such as h = 4. This is tested before the crossing, so an unmarked
    // cell with both gives a book and not a ball.
    if (h > 3 || v > 3) {
        int bx = x, by = y;
        if (swapX_ > 0) {
            const int cx = h > 3 ? swapX_ + swapDx_ : x;
            const int cy = h > 3 ? y : swapY_ + swapDy_;
            if (canTake(cx, cy) && at(cx, cy).type != OrbType::CrystalBall) bx = cx, by = cy;
        }
        makeSpecial(bx, by, OrbType::MagicBook, 50);
        return;
    }
    if (h > 1 && v > 1) {
        makeSpecial(x, y, OrbType::CrystalBall, 50);
        return;
    }
    if (swapX_ <= 0) {
        if (!isSpecial(orb)) makeSpecial(x, y, OrbType::MagicFire, 20);
        return;
    }
    // Drawn before the first cell is tried, so it uses up one number of the stream even when that
    // cell takes the fire, and shifts the refill colours that follow.
    const int s = rng_->below(2) == 0 ? 1 : -1;
    if (v <= 1) {
        if (!tryFire(swapX_, y) && !tryFire(swapX_ + swapDx_ + s, y)) tryFire(swapX_ + swapDx_ - s, y);
    } else {
        if (!tryFire(x, swapY_) && !tryFire(x, swapY_ + swapDy_ + s)) tryFire(x, swapY_ + swapDy_ - s);
    }
}

bool BoardModel::collectPotions() {
    bool any = false;
    for (int x = 0; x < 9; ++x) {
        int y = 8;
        while (y >= 0 && at(x, y).type == OrbType::Hole) --y;
        if (y < 0) continue;
        Cell& c = at(x, y);
        if (c.type != OrbType::Potion || c.marked) continue;
        gain_->points += 1000;
        --potionsLeft[static_cast<size_t>(std::clamp<int>(c.potion, 0, 2))];
        ++gain_->potionsCollected;
        c.type = OrbType::Normal;
        c.marked = true;
        // The colour is cleared by hand because resetPassFlags has already run for this pass.
        c.color = OrbColor::None;
        any = true;
    }
    return any;
}

// ------------------------------------------------------------------ refill

void BoardModel::moveValues(Cell& to, Cell& from) {
    to.color = from.color;
    to.type = from.type;
    to.marked = from.marked;
    to.life = from.life;
    to.bomb = from.bomb;
    to.potion = from.potion;
    to.transformable = from.transformable;
    from.marked = true;
    from.color = OrbColor::None;
    from.type = OrbType::Normal;
    from.transformable = true;
    from.life = 0;
    from.bomb = 0;
}

bool BoardModel::dropDown() {
    bool moved = false;
    for (int x = 0; x < 9; ++x) {
        // Works upward from the second lowest row, so lower pieces have made room before those
        // above them fall.
        for (int y = 7; y >= 0; --y) {
            Cell& piece = at(x, y);
            if (!isValid(piece)) continue;
            int b = 0, passed = 0;
            for (int yy = y + 1; yy < 9; ++yy) {
                const Cell& below = at(x, yy);
                if (isBlocked(below)) break;
                if (below.type == OrbType::Hole) {
                    ++passed;
                    continue;
                }
                if (!below.marked) break;
                // Holes are crossed only when an empty cell lies beyond them. For a piece at row 2
                // with a hole at 3 and an empty cell at 4, passed is 1 and b becomes 2, so it
                // lands at row 4; a hole with nothing free below adds nothing.
                b += passed + 1;
                passed = 0;
            }
            if (b == 0) continue;
            moveValues(at(x, y + b), piece);
            moved = true;
        }
    }
    return moved;
}

void BoardModel::createNew() {
    for (int y = 8; y >= 0; --y) {
        for (int x = 0; x < 9; ++x) {
            Cell& c = at(x, y);
            if (!c.marked || c.type == OrbType::Hole) continue;
            bool open = true;
            // New pieces come in from the top, so a cell is filled only if nothing blocked lies in
            // it or above it. Cells sheltered by a wall, ice or a cocoon have to wait for
            // slideDown.
            for (int yy = y; yy >= 0 && open; --yy) open = !isBlocked(at(x, yy));
            if (!open) continue;
            c.color = static_cast<int8_t>(rng_->below(static_cast<uint32_t>(colours)) + 1);
            c.type = OrbType::Normal;
            c.marked = false;
            c.life = c.bomb = c.potion = 0;
        }
    }
}

// Moves a single piece diagonally, trying the left side first, and returns at once so that
// straight falls and new pieces come before the next slide.
bool BoardModel::slideDown() {
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 8; ++y) {
            Cell& piece = at(x, y);
            if (!isValid(piece)) continue;
            int tx = -1;
            if (x > 0 && isEmptyCell(at(x - 1, y + 1))) tx = x - 1;
            else if (x < 8 && isEmptyCell(at(x + 1, y + 1))) tx = x + 1;
            if (tx < 0) continue;
            moveValues(at(tx, y + 1), piece);
            return true;
        }
    }
    return false;
}

void BoardModel::refill() {
    for (int rounds = 0; rounds < 81; ++rounds) {
        while (dropDown()) {
        }
        createNew();
        // A slide opens a cell higher up, so falling and filling start again after each one. The
        // refill is done when nothing can slide.
        if (!slideDown()) break;
    }
}

// ------------------------------------------------------------ combinations

void BoardModel::combination(int kind) {
    gain_->points += kComboPoints[kind];
    // Both pieces go first, while inCombo is still set: it keeps their own blasts from going off
    // and lets a book be destroyed.
    markToDelete(comboX2_, comboY2_);
    markToDelete(comboX_, comboY_);
    const int a = comboX_, b = comboY_;
    switch (kind) {
    case FireFire:
        for (int i = 0; i < 9; ++i) {
            markToDelete(a, i);
            markToDelete(i, b);
        }
        for (int dx : {-1, 1})
            for (int dy : {-1, 1}) markToDelete(a + dx, b + dy);
        break;
    case FireCrystal:
        for (int i = 0; i < 9; ++i) {
            markToDelete(i, b);
            markToDelete(a, i);
        }
        for (int k = -8; k <= 8; ++k) {
            if (k == 0) continue;
            // Unlike the row and column above, the diagonals need a bounds check here, because
            // at() is read directly. Potions, bats and books on them are passed over entirely, so
            // the floor under them is not hit either.
            for (auto [cx, cy] : {std::pair{a + k, b + k}, std::pair{a + k, b - k}})
                if (onBoard(cx, cy) && !isInvulnerable(at(cx, cy))) markToDelete(cx, cy);
        }
        break;
    case CrystalCrystal:
        for (int i = 0; i < 9; ++i)
            for (int x = a - 1; x <= a + 1; ++x) markToDelete(x, i);
        // Clearing the hit flags between the columns and the rows lets the nine cells where they
        // cross take two hits: a two-layer web there is cleared completely.
        for (Cell& c : cells_) c.webHit = c.enemyHit = c.wallHit = false;
        for (int i = 0; i < 9; ++i)
            for (int y = b - 1; y <= b + 1; ++y) markToDelete(i, y);
        break;
    case FireBook:
    case CrystalBook: {
        std::vector<std::pair<int, int>> targets;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                Cell& o = at(x, y);
                if (o.color != comboColor_ || o.marked || o.type == OrbType::Hole) continue;
                // The pieces are collected and changed before any of them goes off. Otherwise an
                // early blast would mark some of them, and they would be left out. Existing
                // special pieces keep their type for a FireBook but still go off with the rest.
                targets.push_back({x, y});
                if (kind == FireBook && isSpecial(o)) continue;
                if (isInvulnerable(o) || isBlocked(o)) continue;
                o.type = kind == FireBook ? OrbType::MagicFire : OrbType::CrystalBall;
            }
        for (auto [x, y] : targets) markToDelete(x, y);
        break;
    }
    case BookBook:
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const Cell& o = at(x, y);
                if (o.type != OrbType::Hole && o.type != OrbType::MagicBook && o.type != OrbType::Potion &&
                    !isEnemy(o) && !isWall(o))
                    markToDelete(x, y);
            }
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                // Enemies and walls were left out above and get their one hit here. Those already
                // hit through a destroyed neighbour are protected by their flags.
                if (isEnemy(at(x, y))) damageEnemy(x, y);
                else if (isWall(at(x, y))) removeWallLayer(x, y);
            }
        break;
    case BatBook:
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (hasWeb(at(x, y))) markToDelete(x, y);
        break;
    case Book:
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const Cell& o = at(x, y);
                if (o.color == comboColor_ && !o.marked && o.type != OrbType::Hole) markToDelete(x, y);
            }
        break;
    default: break;
    }
    resetPassFlags();
}

int BoardModel::potionDepth() const {
    int depth = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (at(x, y).type == OrbType::Potion && !at(x, y).marked) depth += y;
    return depth;
}

// ------------------------------------------------------------------ a move

MoveGain BoardModel::play(const BotMove& m, BotRandom& rng) {
    MoveGain gain;
    gain_ = &gain;
    rng_ = &rng;
    multiplier_ = 1;
    int potionsBefore = 0;
    for (const Cell& c : cells_) potionsBefore += c.type == OrbType::Potion;
    // Rows are summed before and after. A potion going from row 4 to 6 adds 2; one collected from
    // row 4 drops out of the sum but counts as row 9, which gives 0 - 4 + 9 = 5.
    const int depthBefore = potionDepth();

    bool started = false;
    if (m.kind == BotMove::Bat) {
        Cell& bat = at(m.x, m.y);
        if (bat.type == OrbType::Bat) {
            // Made Normal because markToDelete would refuse a Bat.
            bat.type = OrbType::Normal;
            markToDelete(m.x, m.y);
            resetPassFlags();
            started = true;
        }
    } else {
        const int tx = m.x + m.dx, ty = m.y + m.dy;
        Cell& s = at(m.x, m.y);
        Cell& t = at(tx, ty);
        if (isCombination(m.x, m.y, tx, ty)) {
            // Which cell the combination is centred on, as the board records it.
            int kind = Book;
            bool firstIsSource = false;
            if (s.type == OrbType::MagicBook) {
                if (t.type == OrbType::MagicFire) kind = FireBook;
                else if (t.type == OrbType::CrystalBall) kind = CrystalBook;
                else if (t.type == OrbType::MagicBook) kind = BookBook, firstIsSource = true;
                else if (t.type == OrbType::Bat) kind = BatBook, firstIsSource = true;
            } else if (t.type == OrbType::MagicBook) {
                firstIsSource = true;
                if (s.type == OrbType::MagicFire) kind = FireBook;
                else if (s.type == OrbType::CrystalBall) kind = CrystalBook;
            } else if (s.type == OrbType::MagicFire) {
                kind = t.type == OrbType::MagicFire ? FireFire : FireCrystal;
            } else {
                kind = t.type == OrbType::CrystalBall ? CrystalCrystal : FireCrystal;
            }
            comboX_ = firstIsSource ? m.x : tx;
            comboY_ = firstIsSource ? m.y : ty;
            comboX2_ = firstIsSource ? tx : m.x;
            comboY2_ = firstIsSource ? ty : m.y;
            // Read before the values are swapped. When one book is involved, the centre still
            // holds the other piece here, and its colour is the one the book clears; after the
            // swap the book itself lies there.
            comboColor_ = at(comboX_, comboY_).color;
            s.inCombo = t.inCombo = true;
            std::swap(s.color, t.color);
            std::swap(s.type, t.type);
            std::swap(s.potion, t.potion);
            std::swap(s.life, t.life);
            std::swap(s.bomb, t.bomb);
            combination(kind);
            started = true;
        } else {
            // Only the pieces change places; web and ice stay with their cells.
            std::swap(s.color, t.color);
            std::swap(s.type, t.type);
            std::swap(s.potion, t.potion);
            std::swap(s.life, t.life);
            std::swap(s.bomb, t.bomb);
            swapX_ = m.x;
            swapY_ = m.y;
            swapDx_ = m.dx;
            swapDy_ = m.dy;
            started = matchingPass();
            // Cleared after the swap's own pass, so that special pieces made later in the cascade
            // are placed at the scanned cell instead of near the swap.
            swapX_ = swapY_ = -1;
            // No run was made, so the pieces go back and no cascade follows.
            if (!started) {
                std::swap(s.color, t.color);
                std::swap(s.type, t.type);
                std::swap(s.potion, t.potion);
                std::swap(s.life, t.life);
                std::swap(s.bomb, t.bomb);
            }
        }
    }
    if (started) {
        int seconds = 0;
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            refill();
            // Ordinary pieces are worth 5 points in the move's own pass, 10 in the first pass
            // after a refill, 15 in the next and so on.
            multiplier_ += 1;
            const bool destroyed = matchingPass();
            // Called even when the pass destroyed something, so a potion that has reached the
            // bottom is collected in the same round.
            const bool potions = collectPotions();
            if (destroyed || potions) continue;
            bool waiting = false;
            // A ball still due to explode a second time keeps the loop going although nothing else
            // happened; the counter bounds that wait.
            for (const Cell& c : cells_) waiting |= c.type == OrbType::CrystalBallSecond;
            if (!waiting || ++seconds > 16) break;
        }
    }

    int potionsAfter = 0;
    for (const Cell& c : cells_) {
        potionsAfter += c.type == OrbType::Potion;
        // The model does not count bombs down, so a value of 1 after the move means the bomb is
        // due. This is checked even if the move had no effect.
        if (c.type == OrbType::TimeBomb && !c.marked && c.bomb <= 1) gain.bombExplodes = true;
    }
    // Rows the potions came down (a collected potion counts as having come
    // down to below the board).
    gain.potionRows = potionDepth() - depthBefore + (potionsBefore - potionsAfter) * 9;
    // Both pointers refer to objects that the model does not own, one of them local to this call,
    // so they must not outlive it.
    gain_ = nullptr;
    rng_ = nullptr;
    return gain;
}

} // namespace sim
