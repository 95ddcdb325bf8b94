#pragma once
// The bots' estimate of one level on a record of its own (a level being
// drawn in the editor, a file of the level table's format): how often the
// greedy and the random bot win it, the median score over the target, the
// moves (or seconds) used and how the stars fall, over N games each. The
// editor and `nocturna-sim estimate` both ask estimateLevel().

#include "Bot.h"

#include "game/leveldata/LevelTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The band of the greedy bot's median score over the target that the
// designed levels of the campaign keep to (docs/level-design.md).
constexpr double kBandLow = 1.2, kBandHigh = 4.0;

struct EstimateRequest {
    int level = 1; // the level number the record plays as (its world, its background)
    LevelTable::Record record{};
    int games = 200;
    uint64_t seed = 1;
    int jobs = 0; // worker processes; 0: the machine's cores
    std::vector<Policy> policies{Policy::Greedy, Policy::Random};
};

struct PolicyEstimate {
    Policy policy = Policy::Greedy;
    int games = 0;
    double winRate = 0;
    double medianScoreOverTarget = 0;
    double meanMovesUsed = 0;          // moves (seconds on a time level) used until the end phase
    std::array<double, 4> stars{};     // the fractions of games that ended with 0, 1, 2 and 3 stars
};

struct LevelEstimate {
    std::vector<PolicyEstimate> policies; // in the request's order
    double seconds = 0;                   // wall time the estimate took
    // Off the campaign's band (the greedy bot's median); empty when inside.
    std::string warning;
    const PolicyEstimate* of(Policy p) const;
};

// False with an error when the games could not be played, or when `cancel`
// was set meanwhile (error "cancelled").
bool estimateLevel(const EstimateRequest& request, LevelEstimate& out, std::string& error,
                   const std::atomic<bool>* cancel = nullptr);

// {"winRate", "medianScoreOverTarget", "meanMovesUsed", "stars": [4], "games"}.
std::string estimateJson(const PolicyEstimate& e);

} // namespace sim
