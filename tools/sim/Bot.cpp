/*
 * Chooses the next step for a level session. A bat is set free first; otherwise the random policy
 * draws any legal move, while the greedy one plays each candidate ahead, prices its gain with
 * value() and takes the highest. One generator feeds the random picks, the look-ahead seed and the
 * tie-breaks, so adding or removing a draw changes the later choices of a seeded game.
 */
#include "Bot.h"

#include "LevelSession.h"

#include "game/board/Board.h"
#include "game/leveldata/LevelDesign.h"

#include <algorithm>

namespace sim {

namespace {

// What the greedy bot counts a unit of mission progress as, in points.
struct Weights {
    double web = 150, webLayer = 40;
    double potion = 2500, potionRow = 120;
    double enemyHit = 150, enemyDefeated = 600;
    double ice = 150;
    double order = 150;
    double special = 40;
    double wallLayer = 30;
    double bombRelief = 2000;
};
constexpr Weights kWeights;

// Testing for less than 1 also accepts a counter that has dropped below zero. A mission number not
// listed counts as done, so it earns no mission points.
bool missionDone(const Board& m) {
    auto done = [](int n) { return n < 1; };
    switch (m.mission()) {
    case 2: return done(m.websLeft);
    case 3: return done(m.potionsLeft[0]) && done(m.potionsLeft[1]) && done(m.potionsLeft[2]);
    case 4: return done(m.enemiesLeft);
    case 5: return done(m.iceLeft);
    case 6: return done(m.orderQuantity[0]) && done(m.orderQuantity[1]) && done(m.orderQuantity[2]);
    default: return true;
    }
}


} // namespace

// The names must match policyName(), since game records are written with one and read with the
// other. An unknown name leaves `policy` unchanged.
bool parsePolicy(const std::string& name, Policy& policy) {
    if (name == "random") policy = Policy::Random;
    else if (name == "greedy") policy = Policy::Greedy;
    else return false;
    return true;
}

const char* policyName(Policy policy) { return policy == Policy::Random ? "random" : "greedy"; }

std::string stepText(const BotMove& m) { return m.text(); }

Bot::Bot(Policy policy, uint64_t seed) : policy_(policy), rng_(seed) {}

// For mission 2 below the target, 300 points, two webs and one web layer are worth 300 + 300 + 40
// = 640; past the target the points shrink to 75 and the total to 415. The mission is judged on
// the board before the move, so the move that completes it still gets its credit.
double Bot::value(const MoveGain& g, const Board& before, int score, int target) {
    // Far below ordinary values, yet above choose()'s starting -1e18, so a move is still picked
    // when each one sets off a bomb.
    if (g.bombExplodes) return -1e9;
    const Weights& w = kWeights;
    // Past the target, points only break ties between missions' moves.
    double v = (score >= target ? 0.25 : 1.0) * g.points;
    if (!missionDone(before)) {
        switch (before.mission()) {
        case 2: v += w.web * g.websCleared + w.webLayer * g.webLayers; break;
        case 3: v += w.potion * g.potionsCollected + w.potionRow * g.potionRows; break;
        case 4: v += w.enemyHit * g.enemyHits + w.enemyDefeated * g.enemiesDefeated; break;
        case 5: v += w.ice * g.iceBroken; break;
        case 6: v += w.order * g.ordersCollected; break;
        default: break;
        }
    }
    v += w.special * g.specialsMade + w.wallLayer * g.wallLayers + w.bombRelief * g.bombRelief;
    return v;
}

// False means there is no legal move and leaves `step` untouched; playGame then waits or gives up.
bool Bot::choose(const LevelSession& session, Step& step) {
    const Board& board = session.board();
    std::vector<BotMove> moves = legalMoves(board);
    if (moves.empty()) return false;
    auto toStep = [&step](const BotMove& m) { step = Step{m, m.text()}; };
    // A bat costs no move: set it free first.
    for (const BotMove& m : moves) {
        if (m.kind == BotMove::Bat) {
            toStep(m);
            return true;
        }
    }
    if (policy_ == Policy::Random) {
        toStep(moves[rng_.below(static_cast<uint32_t>(moves.size()))]);
        return true;
    }
    const int score = board.host().score();
    const int target = LevelDesign::getTargetScore(session.options().level);
    // Every candidate sees the same fresh stream, so they are compared on
    // the same refills; none of them is the game's.
    const uint64_t lookahead = (static_cast<uint64_t>(rng_()) << 32) | rng_();
    double best = -1e18;
    size_t bestIndex = 0;
    int ties = 0;
    // gains[i] is the outcome of moves[i].
    const std::vector<MoveGain> gains = lookAhead_.playAll(board, moves, lookahead);
    for (size_t i = 0; i < moves.size(); ++i) {
        const double v = value(gains[i], board, score, target);
        // Differences within 1e-9 count as ties. The k-th tied move replaces the pick with chance
        // 1/k, so three tied moves end up with about a third each, without a list of them.
        if (v > best + 1e-9) {
            best = v;
            bestIndex = i;
            ties = 1;
        } else if (v > best - 1e-9 && rng_.below(static_cast<uint32_t>(++ties)) == 0) {
            bestIndex = i;
        }
    }
    toStep(moves[bestIndex]);
    return true;
}

} // namespace sim
