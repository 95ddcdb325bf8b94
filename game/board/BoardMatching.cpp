// Finding runs: the matching pass over the whole board, the special piece
// a run earns and where it goes, the search for a possible move (with its
// hint) and the recolouring when there is none.

#include "game/board/Board.h"
#include "game/board/MoveTiming.h"

#include "engine/core/Log.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"

namespace {
constexpr double kHintDelay = MoveTiming::kHint;
constexpr double kShuffleLoopDelay = MoveTiming::kShuffle;
} // namespace

// ---------------------------------------------------------- matching pass

bool Board::destroyAllMatchedCandies() {
    comboSoundPending = true;
    bool any = false;
    // Only the cells that act at the start of the pass are visited, in the
    // pass's order (most passes that end a cascade find none at all). No
    // other cell can come to act during the pass: while it runs, colours
    // only ever go (to none), no cell becomes a hole, and a crystal ball
    // that reaches its second explosion in the pass waits for the next.
    // A visited cell is asked again, as it may have stopped acting.
    uint64_t acting[2];
    if (actingCells(acting)) {
        for (int word = 0; word < 2; ++word)
            for (uint64_t bits = acting[word]; bits; bits &= bits - 1) {
                const int i = 64 * word + __builtin_ctzll(bits);
                const int x = i % kSize, y = i / kSize;
                if (mayMatchAt(x, y) && destroyMatchedCandies(x, y)) any = true;
            }
    } else {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (mayMatchAt(x, y) && destroyMatchedCandies(x, y)) any = true;
    }
    resetPassFlags();
    return any;
}

// What destroyMatchedCandies asks before it acts, on the board as it is
// now: a cell with a colour, not a hole, that is a crystal ball waiting for
// its second explosion or lies in a line of three of its colour.
bool Board::mayMatchAt(int x, int y) const {
    const Orb& o = orbAt(x, y);
    const int c = o.color;
    if (o.type == OrbType::Hole || c == OrbColor::None) return false;
    if (o.type == OrbType::CrystalBallSecond && o.transformable) return true;
    // A line of three needs a neighbour of the colour first; most cells
    // have none and are done after four looks.
    const bool l1 = x > 0 && orbAt(x - 1, y).color == c;
    const bool r1 = x + 1 < kSize && orbAt(x + 1, y).color == c;
    if ((l1 && r1) || (l1 && x > 1 && orbAt(x - 2, y).color == c) ||
        (r1 && x + 2 < kSize && orbAt(x + 2, y).color == c))
        return true;
    const bool u1 = y > 0 && orbAt(x, y - 1).color == c;
    const bool d1 = y + 1 < kSize && orbAt(x, y + 1).color == c;
    return (u1 && d1) || (u1 && y > 1 && orbAt(x, y - 2).color == c) ||
           (d1 && y + 2 < kSize && orbAt(x, y + 2).color == c);
}

// A cell acts in the pass when it is a crystal ball waiting for its second
// explosion, or when it lies in a line of three or more of its colour.
// Each colour is a mask of 81 bits in the pass's order (bit 9 * row +
// column), so the lines of three are a few shifts.
bool Board::actingCells(uint64_t acting[2]) const {
    __extension__ typedef unsigned __int128 Mask;
    constexpr int kColours = 8;
    static_assert(OrbColor::None < kColours);
    // The cells where a line of three across can start: columns 0-6.
    constexpr Mask kRow = (Mask(1) << (kSize - 2)) - 1;
    Mask lineStarts = 0;
    for (int y = 0; y < kSize; ++y) lineStarts |= kRow << (kSize * y);
    Mask byColour[kColours] = {};
    Mask holes = 0, waiting = 0, bit = 1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x, bit <<= 1) {
            const Orb& o = orbAt(x, y);
            const unsigned c = static_cast<unsigned>(o.color);
            // A colour the masks do not cover: the pass asks every cell.
            if (c >= kColours) return false;
            byColour[c] |= bit;
            if (o.type == OrbType::Hole) holes |= bit;
            else if (o.type == OrbType::CrystalBallSecond && o.transformable) waiting |= bit;
        }
    // Holes and cells without a colour never act.
    const Mask playable = ~(holes | byColour[OrbColor::None]);
    waiting &= playable;
    Mask inLine = 0;
    for (int c = 0; c < kColours; ++c) {
        if (c == OrbColor::None) continue;
        const Mask m = byColour[c];
        const Mask across = m & (m >> 1) & (m >> 2) & lineStarts;
        const Mask down = m & (m >> kSize) & (m >> (2 * kSize));
        inLine |= across | (across << 1) | (across << 2) | down | (down << kSize) | (down << (2 * kSize));
    }
    const Mask all = (inLine & playable) | waiting;
    acting[0] = static_cast<uint64_t>(all);
    acting[1] = static_cast<uint64_t>(all >> 64);
    return true;
}

void Board::resetPassFlags() {
    for (auto& orb : grid_) {
        orb.transformable = true;
        orb.webHit = orb.enemyHit = orb.wallHit = false;
        if (orb.markedToDelete) orb.color = OrbColor::None;
    }
}

bool Board::destroyMatchedCandies(int x, int y) {
    Orb& orb = orbAt(x, y);
    const int c = orb.color;
    if (orb.type == OrbType::Hole || c == OrbColor::None) return false;
    if (orb.type == OrbType::CrystalBallSecond && orb.transformable) {
        effects_->crystalBallSecondExplosion(*this, x, y);
        return true;
    }
    // A run through the cell needs a neighbour of its colour in its row or
    // its column.
    const bool inRow = (x > 0 && orbAt(x - 1, y).color == c) || (x + 1 < kSize && orbAt(x + 1, y).color == c);
    const bool inColumn = (y > 0 && orbAt(x, y - 1).color == c) || (y + 1 < kSize && orbAt(x, y + 1).color == c);
    if (!inRow && !inColumn) return false;
    int i = 0, j = 0, k = 0, l = 0;
    while (x - i - 1 >= 0 && orbAt(x - i - 1, y).color == c) ++i;
    while (x + j + 1 < kSize && orbAt(x + j + 1, y).color == c) ++j;
    while (y + k + 1 < kSize && orbAt(x, y + k + 1).color == c) ++k;
    while (y - l - 1 >= 0 && orbAt(x, y - l - 1).color == c) ++l;
    const int h = i + j, v = k + l;
    bool any = false;
    if (h >= 2) {
        playComboSound();
        any |= createSpecialOrb(x, y, h, v);
        any |= markToDelete(x, y);
        for (int n = 1; n <= i; ++n) any |= markToDelete(x - n, y);
        for (int n = 1; n <= j; ++n) any |= markToDelete(x + n, y);
    }
    if (v >= 2) {
        playComboSound();
        any |= createSpecialOrb(x, y, h, v);
        any |= markToDelete(x, y);
        for (int n = 1; n <= k; ++n) any |= markToDelete(x, y + n);
        for (int n = 1; n <= l; ++n) any |= markToDelete(x, y - n);
    }
    return any;
}

// ------------------------------------------------------- special pieces

// A cell a special piece may be placed on when it is not the scanned cell
// itself: on the board and holding a coloured, movable piece. (A candidate
// next to the swap can lie outside the run: it must never be a hole, a
// potion, an enemy or a wall.)
bool Board::canTakeSpecial(int x, int y) const {
    if (!onBoard(x, y)) return false;
    const Orb& o = orbAt(x, y);
    return o.type != OrbType::Hole && o.color >= OrbColor::Moon && o.color <= OrbColor::Skull && !o.isBlocked();
}

bool Board::tryFireAt(int x, int y) {
    if (!canTakeSpecial(x, y) || orbAt(x, y).isSpecialOrb()) return false;
    createMagicFire(x, y);
    return true;
}

bool Board::createSpecialOrb(int x, int y, int h, int v) {
    // 1. Nothing while the board is built, and nothing during the
    // end-of-level bonus: its cascades only spend the specials already on
    // the board and those the bonus makes, so the bonus always ends.
    if (setupMode || host_.levelOver()) return false;
    Orb& orb = orbAt(x, y);
    bool made = false;
    // 2. The crossing of two runs, reached from the second run.
    if (orb.markedToDelete && orb.transformable && h > 1 && v > 1) {
        createCrystalBall(x, y);
        made = true;
    }
    // 3. A fire made here earlier in this pass sits on a crossing.
    if (orb.type == OrbType::MagicFire && !orb.transformable && h > 1 && v > 1) {
        createCrystalBall(x, y);
        return true;
    }
    // A piece already taken or made this pass, or a run of three: no special piece.
    if (orb.markedToDelete || !orb.transformable) return made;
    if (h <= 2 && v <= 2) return made;

    const int dx = static_cast<int>(swapDirection.x), dy = static_cast<int>(swapDirection.y);
    // 6. Five in a line: a magic book, next to the swap when one is recorded.
    if (h > 3 || v > 3) {
        int bx = x, by = y;
        if (swapX > 0) {
            int cx = h > 3 ? swapX + dx : x;
            int cy = h > 3 ? y : swapY + dy;
            if (canTakeSpecial(cx, cy) && orbAt(cx, cy).type != OrbType::CrystalBall) bx = cx, by = cy;
        }
        createMagicBook(bx, by);
        return true;
    }
    // 7. A crossing with a run of four.
    if (h > 1 && v > 1) {
        createCrystalBall(x, y);
        return true;
    }
    // 8. A straight four: a magic fire where the swap was.
    if (swapX <= 0) {
        if (orb.isSpecialOrb()) return made;
        createMagicFire(x, y);
        return true;
    }
    if (v <= 1) {
        if (tryFireAt(swapX, y)) return true;
        int s = randomBelow(2) == 0 ? 1 : -1;
        if (tryFireAt(swapX + dx + s, y) || tryFireAt(swapX + dx - s, y)) return true;
    } else {
        if (tryFireAt(x, swapY)) return true;
        int s = randomBelow(2) == 0 ? 1 : -1;
        if (tryFireAt(x, swapY + dy + s) || tryFireAt(x, swapY + dy - s)) return true;
    }
    return made;
}

bool Board::createMagicFire(int x, int y) {
    markToDelete(x, y);
    Orb& orb = orbAt(x, y);
    orb.markedToDelete = false;
    orb.type = OrbType::MagicFire;
    reportCreated(x, y, OrbType::MagicFire);
    orb.showSprite();
    orb.transformable = false;
    sound("MagicFireCreation.mp3");
    orb.showMatchScore(20);
    orb.explosionStars();
    orb.explosionRing();
    return true;
}

bool Board::createCrystalBall(int x, int y, bool show) {
    markToDelete(x, y);
    Orb& orb = orbAt(x, y);
    orb.markedToDelete = false;
    orb.type = OrbType::CrystalBall;
    reportCreated(x, y, OrbType::CrystalBall);
    if (show) orb.showSprite();
    orb.transformable = false;
    sound("CrystalBallCreation.mp3");
    orb.showMatchScore(50);
    orb.explosionStars();
    orb.explosionRing();
    return true;
}

bool Board::createMagicBook(int x, int y) {
    markToDelete(x, y);
    Orb& orb = orbAt(x, y);
    orb.markedToDelete = false;
    orb.type = OrbType::MagicBook;
    reportCreated(x, y, OrbType::MagicBook);
    orb.color = OrbColor::None;
    orb.setIsTimeBooster(false);
    orb.showSprite();
    orb.transformable = false;
    sound("MagicBookCreation.mp3");
    orb.showMatchScore(50);
    orb.explosionStars();
    orb.explosionRing();
    return true;
}

// ------------------------------------------------------- possible moves

// Scans rows from the top, columns from the left; the first cell that has
// a move wins. The swapped-out cell must be able to switch and the third
// piece must be able to match; the two pieces already in line only need
// the colour (a frozen piece counts).
bool Board::findPossibleMove(Move& m) const {
    auto colorAt = [this](int x, int y) { return orbAt(x, y).color; };
    auto canSwitchAt = [this](int x, int y) { return orbAt(x, y).canSwitch(); };
    auto canMatchAt = [this](int x, int y, int o) { return orbAt(x, y).canMatch(o); };
    auto found = [&m](int x1, int y1, int x2, int y2, int x3, int y3) {
        m = {x1, y1, x2, y2, x3, y3};
        return true;
    };
    static const int kAround[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}; // above, below, left, right

    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Orb& cell = orbAt(x, y);
            // 1. A magic book and any piece it can be swapped with.
            if (cell.type == OrbType::MagicBook) {
                for (const auto& d : kAround) {
                    int nx = x + d[0], ny = y + d[1];
                    if (!onBoard(nx, ny)) continue;
                    const Orb& n = orbAt(nx, ny);
                    if (n.isValid() && (n.color != OrbColor::None || n.type == OrbType::Bat ||
                                        n.type == OrbType::MagicBook))
                        return found(x, y, nx, ny, -1, -1);
                }
            }
            const int o = cell.color;
            if (cell.type == OrbType::Hole || o == OrbColor::None) continue;
            // 2.1 Two special pieces side by side.
            if (cell.type == OrbType::MagicFire || cell.type == OrbType::CrystalBall) {
                for (const auto& d : kAround) {
                    int nx = x + d[0], ny = y + d[1];
                    if (!onBoard(nx, ny)) continue;
                    const Orb& n = orbAt(nx, ny);
                    if (n.isValid() && n.color != OrbColor::None &&
                        (n.type == OrbType::MagicFire || n.type == OrbType::CrystalBall))
                        return found(x, y, nx, ny, -1, -1);
                }
            }
            // 2.2 Gaps: o _ o with a third piece beside the gap.
            if (y >= 2 && colorAt(x, y - 2) == o && canSwitchAt(x, y - 1)) {
                if (x < 8 && canMatchAt(x + 1, y - 1, o)) return found(x, y, x, y - 2, x + 1, y - 1);
                if (x > 0 && canMatchAt(x - 1, y - 1, o)) return found(x, y, x, y - 2, x - 1, y - 1);
            }
            if (y <= 6 && colorAt(x, y + 2) == o && canSwitchAt(x, y + 1)) {
                if (x < 8 && canMatchAt(x + 1, y + 1, o)) return found(x, y, x, y + 2, x + 1, y + 1);
                if (x > 0 && canMatchAt(x - 1, y + 1, o)) return found(x, y, x, y + 2, x - 1, y + 1);
            }
            if (x >= 2 && colorAt(x - 2, y) == o && canSwitchAt(x - 1, y)) {
                if (y < 8 && canMatchAt(x - 1, y + 1, o)) return found(x, y, x - 2, y, x - 1, y + 1);
                if (y > 0 && canMatchAt(x - 1, y - 1, o)) return found(x, y, x - 2, y, x - 1, y - 1);
            }
            if (x <= 6 && colorAt(x + 2, y) == o && canSwitchAt(x + 1, y)) {
                if (y < 8 && canMatchAt(x + 1, y + 1, o)) return found(x, y, x + 2, y, x + 1, y + 1);
                if (y > 0 && canMatchAt(x + 1, y - 1, o)) return found(x, y, x + 2, y, x + 1, y - 1);
            }
            // 2.3 Pairs: o o _ with a third piece next to the free end.
            if (y >= 2 && colorAt(x, y - 1) == o && canSwitchAt(x, y - 2)) {
                if (x < 8 && canMatchAt(x + 1, y - 2, o)) return found(x, y, x, y - 1, x + 1, y - 2);
                if (x > 0 && canMatchAt(x - 1, y - 2, o)) return found(x, y, x, y - 1, x - 1, y - 2);
                if (y != 2 && canMatchAt(x, y - 3, o)) return found(x, y, x, y - 1, x, y - 3);
            }
            if (y <= 6 && colorAt(x, y + 1) == o && canSwitchAt(x, y + 2)) {
                if (x < 8 && canMatchAt(x + 1, y + 2, o)) return found(x, y, x, y + 1, x + 1, y + 2);
                if (x > 0 && canMatchAt(x - 1, y + 2, o)) return found(x, y, x, y + 1, x - 1, y + 2);
                if (y != 6 && canMatchAt(x, y + 3, o)) return found(x, y, x, y + 1, x, y + 3);
            }
            if (x >= 2 && colorAt(x - 1, y) == o && canSwitchAt(x - 2, y)) {
                if (y < 8 && canMatchAt(x - 2, y + 1, o)) return found(x, y, x - 1, y, x - 2, y + 1);
                if (y > 0 && canMatchAt(x - 2, y - 1, o)) return found(x, y, x - 1, y, x - 2, y - 1);
                if (x != 2 && canMatchAt(x - 3, y, o)) return found(x, y, x - 1, y, x - 3, y);
            }
            if (x <= 6 && colorAt(x + 1, y) == o && canSwitchAt(x + 2, y)) {
                if (y < 8 && canMatchAt(x + 2, y + 1, o)) return found(x, y, x + 1, y, x + 2, y + 1);
                if (y > 0 && canMatchAt(x + 2, y - 1, o)) return found(x, y, x + 1, y, x + 2, y - 1);
                if (x != 6 && canMatchAt(x + 3, y, o)) return found(x, y, x + 1, y, x + 3, y);
            }
        }
    }
    return false;
}

bool Board::checkPossibleMoves(bool reshuffle) {
    Move m;
    if (findPossibleMove(m)) {
        recolourGaveUp = false;
        scheduleHint(m.x1, m.y1, m.x2, m.y2, m.x3, m.y3);
        return true;
    }
    if (reshuffle) recreateAllCandies();
    return false;
}

void Board::scheduleHint(int x1, int y1, int x2, int y2, int x3, int y3) {
    if (host_.tutorialShowing()) return;
    clock_->once("hint", kHintDelay, [this, x1, y1, x2, y2, x3, y3] {
        for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}, std::pair{x3, y3}})
            if (onBoard(x, y)) orbAt(x, y).hint();
    });
}

void Board::unhintAllOrbs() { clock_->cancel("hint"); }

// ------------------------------------------------------------ recolouring

bool Board::recreateAllCandies() {
    const int n = std::clamp(colorCount(), 1, 6);
    recolourGaveUp = false;
    Move m;
    int rounds = 0;
    do {
        if (++rounds > kMaxRecolourRounds) {
            // Its plain pieces can never line up (nearly every cell frozen,
            // walled or a hole): keep the board as it is.
            recolourGaveUp = true;
            engine::log("Board: level %d: no move after %d recolourings; the board stays as it is", level,
                        kMaxRecolourRounds);
            return false;
        }
        for (auto& orb : grid_) {
            if (orb.type != OrbType::Normal || orb.color == OrbColor::None) continue;
            orb.color = randomBelow(n) + 1;
            orb.markedToDelete = false;
        }
    } while (!findPossibleMove(m));
    scheduleHint(m.x1, m.y1, m.x2, m.y2, m.x3, m.y3);
    if (setupMode) return true;

    recolourAnimation();
    message("Magic Shuffle!", 50);
    stepAfter(MoveStep::Pass, kShuffleLoopDelay);
    return true;
}

void Board::recolourAnimation() {
    if (BoardView* view = pictures()) view->recolour();
}
