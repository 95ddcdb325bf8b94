/*
 * Lists the steps a bot may take and scores a candidate by playing it on a copy of the board and
 * comparing totals from before and after. One host and one board copy are kept and overwritten for
 * each candidate, so a gain has to be read before the next one is played. Since playAll gives each
 * candidate the same board, the same seed and the same starting tally, its gains can be compared
 * with each other.
 */
#include "LookAhead.h"

#include "game/board/Board.h"
#include "game/board/ValueBoardHost.h"

#include <algorithm>
#include <array>

namespace sim {

// Web layers on a cell: a cocoon or a web of one or two layers.
static int webLayers(const Orb& o) {
    if (o.webState == WebState::Cocoon) return 1;
    if (o.webState == WebState::TwoLayers) return 2;
    if (o.webState == WebState::OneLayer) return 1;
    return 0;
}

// What the gains are counted on: web and wall layers, enemies' lives,
// potions' depth, special pieces and the bombs' urgency.
struct Tally {
    int webLayers = 0, enemyLives = 0, wallLayers = 0, potionDepth = 0, specials = 0;
    double bombUrgency = 0;
};

static Tally tally(const Board& b) {
    Tally t;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            const Orb& o = b.orbAt(x, y);
            t.webLayers += webLayers(o);
            if (o.isEnemy()) t.enemyLives += o.life;
            // Wall1 counts one layer and the type after it two, so the wall types must stay
            // consecutive in OrbType.
            if (o.isWall()) t.wallLayers += o.type - OrbType::Wall1 + 1;
            if (o.type == OrbType::Potion) t.potionDepth += y;
            if (o.isSpecialOrb()) ++t.specials;
            // A countdown of 4 adds 0.25 and a countdown of 1 adds 1; the floor of 1 avoids
            // dividing by zero.
            if (o.isBomb()) t.bombUrgency += 1.0 / std::max(1, o.bombCountdown);
        }
    return t;
}

namespace {

// Sums the drops of three counters. One that started at zero is skipped and one that ends below
// zero counts as zero, so 2 to -1 adds 2, not 3.
int fallen(const std::array<int, 3>& before, const std::array<int, 3>& after) {
    int n = 0;
    for (size_t i = 0; i < 3; ++i)
        if (before[i] > 0) n += std::max(0, before[i] - std::max(0, after[i]));
    return n;
}

// What a move earned, with the board's tally before it taken already.
MoveGain gainFrom(const Tally& a, const Board& before, const Board& after, int pointsEarned, bool bombWentOff) {
    const Tally b = tally(after);
    MoveGain g;
    g.points = pointsEarned;
    g.websCleared = std::max(0, before.websLeft - after.websLeft);
    g.webLayers = std::max(0, a.webLayers - b.webLayers);
    g.iceBroken = std::max(0, before.iceLeft - after.iceLeft);
    g.enemyHits = std::max(0, a.enemyLives - b.enemyLives);
    g.enemiesDefeated = std::max(0, before.enemiesLeft - after.enemiesLeft);
    g.potionsCollected = fallen(before.potionsLeft, after.potionsLeft);
    g.potionRows = std::max(0, b.potionDepth - a.potionDepth);
    g.ordersCollected = fallen(before.orderQuantity, after.orderQuantity);
    g.specialsMade = std::max(0, b.specials - a.specials);
    g.wallLayers = std::max(0, a.wallLayers - b.wallLayers);
    // Not held at zero like the counts above: a bomb going from 3 to 2 gives 1/3 - 1/2, about
    // -0.17.
    g.bombRelief = a.bombUrgency - b.bombUrgency;
    g.bombExplodes = bombWentOff;
    return g;
}

} // namespace

std::vector<BotMove> legalMoves(const Board& board) {
    const std::vector<Board::SwapMove> swaps = board.legalSwaps();
    std::vector<BotMove> moves;
    moves.reserve(swaps.size() + 4);
    for (const Board::SwapMove& m : swaps) moves.push_back(PlayerAction::swap(m.x, m.y, m.dx, m.dy));
    for (int y = 0; y < Board::kSize; ++y)
        for (int x = 0; x < Board::kSize; ++x)
            if (board.orbAt(x, y).type == OrbType::Bat) moves.push_back(PlayerAction::bat(x, y));
    return moves;
}

MoveGain gainOf(const Board& before, const Board& after, int pointsEarned, bool bombWentOff) {
    return gainFrom(tally(before), before, after, pointsEarned, bombWentOff);
}

LookAhead::LookAhead() : host_(std::make_unique<ValueBoardHost>()) {}
// Defined here because the header only declares Board and ValueBoardHost, and unique_ptr needs the
// full types to delete them.
LookAhead::~LookAhead() = default;

struct LookAhead::Before {
    const Board& board;
    Tally tally;
};

MoveGain LookAhead::play(const Board& board, const BotMove& move, uint64_t seed) {
    return playFrom({board, tally(board)}, move, seed);
}

std::vector<MoveGain> LookAhead::playAll(const Board& board, const std::vector<BotMove>& moves, uint64_t seed) {
    const Before before{board, tally(board)};
    std::vector<MoveGain> gains;
    gains.reserve(moves.size());
    for (const BotMove& m : moves) gains.push_back(playFrom(before, m, seed));
    return gains;
}

MoveGain LookAhead::playFrom(const Before& before, const BotMove& move, uint64_t seed) {
    const Board& board = before.board;
    const BoardHost& real = board.host();
    *host_ = ValueBoardHost{};
    // The score starts at the real one, so the difference taken at the end is what this move
    // earned.
    host_->setSessionValues(real.score(), real.movesLeft(), real.secondsLeft());
    if (copy_) copy_->copyValuesFrom(board, seed);
    else copy_ = board.copyForLookAhead(*host_, seed);
    ++played;
    // A move the copy refuses earns an empty gain, though it has already been counted in played.
    if (!move.apply(*copy_)) return {};
    copy_->settle();
    return gainFrom(before.tally, board, *copy_, host_->values.score - real.score(), host_->bombWentOff || host_->values.levelLost);
}

} // namespace sim
