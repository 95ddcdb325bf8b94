// What the enemies do in their turn after the cascade of a move: the frog
// eats a special piece next to it or walks toward the nearest one, the
// spider wraps the piece it pushes aside into a cocoon every third move,
// the penguin freezes about one piece in three that it pushes aside. An
// enemy moves by exchanging its values with the piece of the cell it
// enters; the pictures play the walk and are redrawn from the values.

#include "game/board/Board.h"

#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"

#include <cstdlib>
#include <string>

namespace {

using engine::Vec2;

constexpr int kStay = 0, kUp = 1, kRight = 2, kDown = 3, kLeft = 4;
constexpr int kDelta[5][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
// randomMovement's draw r mod 4: 0 left, 1 right, 2 up, 3 down.
constexpr int kRandomDirections[4] = {kLeft, kRight, kUp, kDown};
// Draws of the random walk before it takes the first open neighbour in
// that order (an open neighbour exists; this only bounds the loop).
constexpr int kMaxWalkDraws = 256;

constexpr double kWalkSeconds = 0.35;
constexpr double kEatSeconds = 0.7;

int opposite(int d) { return d == kUp ? kDown : d == kDown ? kUp : d == kLeft ? kRight : kLeft; }


} // namespace

// ------------------------------------------------------------- the turn

void Board::enemiesAct() {
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            Orb& o = orbAt(x, y);
            if (!o.isEnemy() || o.enemyMoved || o.markedToDelete) continue;
            switch (o.type) {
            case OrbType::Frog: frogTurn(x, y); break;
            case OrbType::Spider: spiderTurn(x, y); break;
            case OrbType::Penguin: penguinTurn(x, y); break;
            default: break;
            }
        }
    }
}

// ------------------------------------------------------------ movement

bool Board::enemyCanEnter(int x, int y, int direction, int enemyType) const {
    if (direction < kUp || direction > kLeft) return false;
    const int tx = x + kDelta[direction][0], ty = y + kDelta[direction][1];
    return onBoard(tx, ty) && orbAt(tx, ty).walkableByEnemy(enemyType);
}

int Board::randomMovement(int x, int y, int enemyType) {
    for (int i = 0; i < kMaxWalkDraws; ++i) {
        const int d = kRandomDirections[random() % 4];
        if (enemyCanEnter(x, y, d, enemyType)) return d;
    }
    for (int d : kRandomDirections)
        if (enemyCanEnter(x, y, d, enemyType)) return d;
    return kStay;
}

std::array<int, 4> Board::frogDirections(int dx, int dy, bool tieFlip) {
    if (std::abs(dy) < std::abs(dx)) {
        const int first = dx <= 0 ? kRight : kLeft;
        const bool downFirst = dy < 0 || (dy == 0 && !tieFlip);
        return {first, downFirst ? kDown : kUp, downFirst ? kUp : kDown, opposite(first)};
    }
    const int first = dy <= 0 ? kDown : kUp;
    const bool rightFirst = dx < 0 || (dx == 0 && !tieFlip);
    return {first, rightFirst ? kRight : kLeft, rightFirst ? kLeft : kRight, opposite(first)};
}

bool Board::nearestSpecialOrb(int x, int y, int& tx, int& ty) const {
    int best = -1;
    for (int cy = 0; cy < kSize; ++cy)
        for (int cx = 0; cx < kSize; ++cx) {
            const Orb& o = orbAt(cx, cy);
            if (!o.isSpecialOrb() || o.markedToDelete) continue;
            const int d = std::abs(cx - x) + std::abs(cy - y);
            if (best < 0 || d < best) {
                best = d;
                tx = cx;
                ty = cy;
            }
        }
    return best >= 0;
}

int Board::frogMovement(int x, int y) {
    int tx = 0, ty = 0;
    if (!nearestSpecialOrb(x, y, tx, ty)) return randomMovement(x, y, OrbType::Frog);
    const int dx = x - tx, dy = y - ty;
    // The order of the two middle directions is random only when the
    // target lies straight across.
    const bool straight = std::abs(dy) < std::abs(dx) ? dy == 0 : dx == 0;
    const bool tieFlip = straight && random() % 2 == 1;
    for (int d : frogDirections(dx, dy, tieFlip))
        if (enemyCanEnter(x, y, d, OrbType::Frog)) return d;
    return kStay;
}

int Board::enemiesMovementLogic(int x, int y) {
    const int type = orbAt(x, y).type;
    bool open = false;
    for (int d = kUp; d <= kLeft; ++d) open = open || enemyCanEnter(x, y, d, type);
    if (!open) return kStay;
    return type == OrbType::Frog ? frogMovement(x, y) : randomMovement(x, y, type);
}

void Board::enemyStep(int x, int y, int direction, int& toX, int& toY) {
    toX = x;
    toY = y;
    Orb& from = orbAt(x, y);
    if (direction == kStay) {
        from.enemyMoved = true;
        return;
    }
    toX = x + kDelta[direction][0];
    toY = y + kDelta[direction][1];
    Orb& to = orbAt(toX, toY);
    const int type = from.type;
    enemyWalked = true;
    reportEnemyStep(type, x, y, toX, toY);
    enemyMoveAnimation(x, y, toX, toY, type);
    swapOrbWithAnimation(from, to, {static_cast<float>(kDelta[direction][0]), static_cast<float>(kDelta[direction][1])},
                         false);
    // A bomb's arming belongs to the piece: one pushed aside by an enemy
    // still waits for its first end of a move.
    std::swap(from.bombArmed, to.bombArmed);
    from.enemyMoved = true;
    to.enemyMoved = true;
}

// ------------------------------------------------------------ the kinds

void Board::frogTurn(int x, int y) {
    if (tryEatSpecialOrb(x, y)) return;
    int tx = x, ty = y;
    enemyStep(x, y, enemiesMovementLogic(x, y), tx, ty);
}

void Board::spiderTurn(int x, int y) {
    // Every third move only.
    if (spiderCounter != 3) return;
    int tx = x, ty = y;
    enemyStep(x, y, enemiesMovementLogic(x, y), tx, ty);
    if (tx == x && ty == y) return;
    // The piece pushed into the spider's old cell is wrapped whole.
    orbAt(x, y).setSpiderWeb();
}

void Board::penguinTurn(int x, int y) {
    const uint32_t r = random();
    int tx = x, ty = y;
    enemyStep(x, y, enemiesMovementLogic(x, y), tx, ty);
    if (tx == x && ty == y) return;
    Orb& left = orbAt(x, y);
    if (r % 3 != 0) return;
    if (left.type == OrbType::MagicBook || left.type == OrbType::Potion || left.type == OrbType::Bat || left.isBomb())
        return;
    left.setIceTile();
    // Shown when the walk ends.
    left.hideSprite();
}

// --------------------------------------------------------------- eating

bool Board::tryEatSpecialOrb(int x, int y) {
    // Left, right, up, down, then the diagonals up-left, down-left,
    // up-right, down-right.
    static constexpr int kAround[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : kAround) {
        const int ex = x + d[0], ey = y + d[1];
        if (!onBoard(ex, ey)) continue;
        Orb& piece = orbAt(ex, ey);
        if (!piece.isSpecialOrb() || piece.enemyMoved || piece.markedToDelete) continue;
        frogAte = true;
        orbAt(x, y).enemyMoved = true;
        piece.enemyMoved = true;
        reportEnemyAte(OrbType::Frog, x, y, ex, ey);
        // Eaten whole: no points, no neighbour hit, nothing set off.
        piece.type = OrbType::Normal;
        piece.beingEaten = true;
        frogEatAnimation(x, y, ex, ey);
        after(0.2, [this] { sound("FrogSwallowing.mp3"); });
        after(kEatSeconds, [this, ex, ey] {
            Orb& eaten = orbAt(ex, ey);
            if (eaten.beingEaten) eaten.reloadSprite();
            markToDelete(ex, ey);
        });
        after(kEatSeconds, [this, x, y] {
            Orb& frog = orbAt(x, y);
            if (!frog.isEnemy()) return;
            frog.enemyGotLife();
            frog.reloadSprite();
        });
        return true;
    }
    return false;
}

// ------------------------------------------------------------- pictures

void Board::frogEatAnimation(int frogX, int frogY, int x, int y) {
    if (BoardView* view = pictures()) view->frogEats(frogX, frogY, x, y, kEatSeconds);
}

void Board::enemyMoveAnimation(int fromX, int fromY, int toX, int toY, int enemyType) {
    // The cells' own pictures hide for the walk and are redrawn from
    // their new values when it ends (on both kinds of board, so that the
    // idle animation's random frame time is drawn the same way).
    after(kWalkSeconds, [this, fromX, fromY, toX, toY] {
        for (Orb* o : {&orbAt(fromX, fromY), &orbAt(toX, toY)}) {
            o->adjustPosition();
            o->reloadSprite();
        }
    });
    if (BoardView* view = pictures()) view->enemyWalks(fromX, fromY, toX, toY, enemyType, kWalkSeconds);
}
