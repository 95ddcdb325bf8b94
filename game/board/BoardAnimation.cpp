// The black hole of two magic books, the crystal ball's explosion and the
// flames. The rules' timing runs on the board's clock (Board::after); the
// pictures are the board view's.

#include "game/board/BoardAnimation.h"

#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"
#include "game/board/SpecialCombos.h"

#include <algorithm>
#include <cmath>

bool BoardAnimation::isAnimating(const Board& board) { return board.inFlight.blackHole; }

double BoardAnimation::suckTime(int dx, int dy) {
    return std::min(static_cast<double>(dx * dx + dy * dy) / 5.0, kLongestSuck);
}

BoardAnimation::BoardAnimation(Board& board, int x, int y) : board_(board), x_(x), y_(y) {}
BoardAnimation::~BoardAnimation() = default;

std::shared_ptr<BoardAnimation> BoardAnimation::play(Board& board, int x, int y) {
    auto hole = std::make_shared<BoardAnimation>(board, x, y);
    if (board.isTimeLevel()) board.host().pauseLevel();
    hole->magicBookAndMagicBookAnimation();
    return hole;
}

bool BoardAnimation::levelStillPlays() const {
    const BoardHost& host = board_.host();
    return host.isLevelScreenCurrent() && !host.levelLost();
}

double BoardAnimation::longestSuckTime() const {
    double t = 0;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            const Orb& o = board_.orbAt(x, y);
            if ((x == x_ && y == y_) || o.markedToDelete || !o.isSuckedByBlackHole()) continue;
            t = std::max(t, suckTime(x - x_, y - y_));
        }
    return t;
}

void BoardAnimation::magicBookAndMagicBookAnimation() {
    board_.inFlight.blackHole = true;
    if (BoardView* view = board_.pictures()) view->blackHoleBook(x_, y_);
    auto self = shared_from_this();
    board_.after(kHoleOpensAfter, [self] { self->blackHoleAnimation(); });
}

void BoardAnimation::blackHoleAnimation() {
    Board& b = board_;
    BoardView* view = b.pictures();
    longest_ = longestSuckTime();
    if (view) view->blackHoleOpens(x_, y_, longest_);

    Board* bp = &b;
    auto self = shared_from_this();
    for (int x = 0; x < Board::kSize; ++x) {
        for (int y = 0; y < Board::kSize; ++y) {
            if (x == x_ && y == y_) continue;
            Orb& o = b.orbAt(x, y);
            if (o.markedToDelete) continue;
            if (o.isDamagedByBlackHole()) {
                b.after(kWallsAndEnemiesHitAfter, [bp, x, y] {
                    Orb& hit = bp->orbAt(x, y);
                    if (!bp->host().isLevelScreenCurrent() || bp->host().levelLost()) return;
                    if (hit.isEnemy()) hit.applyDamageToEnemy();
                    else if (hit.isWall()) hit.removeWallLayer();
                });
                continue;
            }
            if (!o.isSuckedByBlackHole()) continue;
            // Ice breaks before its piece goes in.
            if (o.frozen) {
                --b.iceLeft;
                b.host().updateIceLabel();
                o.createIceParticles();
                o.setFrozen(false);
                o.showMatchScore(12);
            }
            const double t = suckTime(x - x_, y - y_);
            if (view) view->blackHoleSucks(o, t);
            o.hideSprite();
            // Sucked in as a plain piece: a special piece sets nothing off.
            o.type = OrbType::Normal;
            b.after(t, [self, bp, x, y] { self->deleteAfterAnimation(bp->orbAt(x, y)); });
        }
    }
    b.after(longest_, [self] { self->closeBook(); });
    // The end follows the book's closing, but never comes before the hit
    // on enemies and walls (registered above, so it runs first at equal
    // times): the board must not refill under it.
    b.after(std::max(longest_ + kCloseToEnd, kWallsAndEnemiesHitAfter), [self] { self->end(); });
}

void BoardAnimation::closeBook() {
    Board& b = board_;
    BoardView* view = b.pictures();
    // The level ended meanwhile (a time bomb): the book stays open and
    // scores nothing.
    const bool plays = levelStillPlays();
    if (view) view->blackHoleCloses(x_, y_, plays);
    if (!plays) return;
    b.orbAt(x_, y_).showMatchScore(5000, true);
}

void BoardAnimation::end() {
    Board& b = board_;
    if (BoardView* view = b.pictures()) view->blackHoleEnds();
    b.inFlight.blackHole = false;
    b.reportEffectEnd("MagicBookAndMagicBook");
    if (levelStillPlays()) {
        b.markToDelete(x_, y_);
        // An effect still in flight (an enemy's damage, a fire set off by
        // a hit wall's neighbour...) refills when it ends.
        if (!SpecialCombos::anyEffectInFlight(b)) {
            b.specialsAnimating = false;
            if (b.isTimeLevel()) b.host().resumeLevel();
            b.dropAndCreateNewCandies();
        }
    } else {
        b.specialsAnimating = false;
    }
}

void BoardAnimation::deleteAfterAnimation(Orb& orb) {
    if (!levelStillPlays()) return;
    board_.markToDelete(orb.x(), orb.y());
}

// ------------------------------------------------------- small pictures

void BoardAnimation::crystalBallAnimation(Board& board, const Orb& orb) {
    if (BoardView* view = board.pictures()) view->crystalBurst(orb.x(), orb.y());
}

void BoardAnimation::setOnBlueFire(Board& board, const Orb& orb) {
    if (orb.isWall()) return;
    if (BoardView* view = board.pictures()) view->flame(orb.x(), orb.y(), false);
}

void BoardAnimation::setOnGreenFire(Board& board, const Orb& orb) {
    if (BoardView* view = board.pictures()) view->flame(orb.x(), orb.y(), true);
}
