// What a player (or a bot) may do on the board at rest, and copies of the
// board that play a move out on their own clock and random stream without
// touching the real one: the greedy bot's look-ahead.

#include "game/board/Board.h"

#include "game/board/ValueBoardHost.h"

#include <cstdlib>

void ValueBoardHost::checkGameSituation(Board& board) { board.unlockBoard(); }

// ------------------------------------------------------------ legal swaps

bool Board::isCombination(const Orb& source, const Orb& target) {
    if (source.type == OrbType::MagicBook) return target.canMatchWithMagicBook();
    if (target.type == OrbType::MagicBook) return source.canMatchWithMagicBook();
    return source.isSpecialOrb() && target.isSpecialOrb() && source.type != OrbType::MagicBook &&
           target.type != OrbType::MagicBook;
}

bool Board::swapMakesRun(int x, int y, int tx, int ty) const {
    auto colour = [&](int cx, int cy) {
        const Orb& c = (cx == x && cy == y) ? orbAt(tx, ty) : (cx == tx && cy == ty) ? orbAt(x, y) : orbAt(cx, cy);
        return c.color;
    };
    for (auto [px, py] : {std::pair{x, y}, std::pair{tx, ty}}) {
        const int c = colour(px, py);
        if (c < OrbColor::Moon || c > OrbColor::Skull) continue;
        int h = 1, v = 1;
        for (int i = px - 1; i >= 0 && colour(i, py) == c; --i) ++h;
        for (int i = px + 1; i < kSize && colour(i, py) == c; ++i) ++h;
        for (int j = py - 1; j >= 0 && colour(px, j) == c; --j) ++v;
        for (int j = py + 1; j < kSize && colour(px, j) == c; ++j) ++v;
        if (h >= 3 || v >= 3) return true;
    }
    return false;
}

bool Board::isLegalSwap(int x, int y, int dx, int dy) const {
    const int tx = x + dx, ty = y + dy;
    if (std::abs(dx) + std::abs(dy) != 1 || !onBoard(x, y) || !onBoard(tx, ty)) return false;
    const Orb& s = orbAt(x, y);
    const Orb& t = orbAt(tx, ty);
    // A bat is set free by a tap, not swapped; holes and enemies stay put.
    auto movable = [](const Orb& o) {
        return !o.markedToDelete && !o.isBlocked() && !o.isEnemy() && o.type != OrbType::Hole &&
               o.type != OrbType::Bat;
    };
    if (!movable(s) || !movable(t)) return false;
    return isCombination(s, t) || swapMakesRun(x, y, tx, ty);
}

std::vector<Board::SwapMove> Board::legalSwaps() const {
    std::vector<SwapMove> moves;
    moves.reserve(32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}})
                if (isLegalSwap(x, y, dx, dy)) moves.push_back({x, y, dx, dy});
    return moves;
}

// ------------------------------------------------------------------ copies

std::unique_ptr<Board> Board::copyForLookAhead(BoardHost& host, uint64_t seed) const {
    std::unique_ptr<Board> copy(new Board(host, std::make_unique<BoardTimeline>()));
    copy->effects_ = effects_;
    // No pictures and no layers: a copy makes no node at all.
    copy->pictures_ = false;
    copy->copyValuesFrom(*this, seed);
    return copy;
}

void Board::copyValuesFrom(const Board& source, uint64_t seed) {
    clock_->cancelAll();
    static_cast<BoardState&>(*this) = source;
    for (size_t i = 0; i < grid_.size(); ++i) grid_[i].copyValuesFrom(this, source.grid_[i]);
    cellSize = source.cellSize;
    immediateLoops_ = source.immediateLoops_;
    random_ = {true, seed};
    newOrbCopies.clear();
    landSoundSteps.clear();
}

bool Board::settle(int maxCalls) {
    auto* timeline = dynamic_cast<BoardTimeline*>(clock_.get());
    return timeline && timeline->runUntilIdle(maxCalls);
}

bool Board::sameValues(const Board& other) const {
    if (!(static_cast<const BoardState&>(*this) == other)) return false;
    for (size_t i = 0; i < grid_.size(); ++i)
        if (!(grid_[i].values() == other.grid_[i].values())) return false;
    return true;
}
