#pragma once
// The playing bots of `autoplay` and `campaign`. A bot looks at the real
// board's values (BotModel), picks its next step and hands it to the level
// session, which plays it as touches on the real play screen.
//
//   random  a legal swap picked uniformly at random;
//   greedy  every legal swap played out on a copy of the board's values,
//           refilled from a fresh random stream of the bot's own (never the
//           game's: it does not know what will really fall in), and scored
//           by its points and its progress on the level's mission.
//
// Both release a bat piece (a pre-level booster) as their first step: it
// costs no move. Neither uses the boosters of the booster bar. A bot's
// random draws come from its own stream, seeded from the game's seed, so a
// game is replayed exactly from its level, seed and steps.

#include "BotModel.h"
#include "Sim.h"

#include <cstdint>
#include <string>

namespace sim {

class LevelSession;

enum class Policy { Random, Greedy };
// "random" or "greedy"; false for anything else.
bool parsePolicy(const std::string& name, Policy& policy);
const char* policyName(Policy policy);

class Bot {
public:
    Bot(Policy policy, uint64_t seed);
    // The next step on the session's board; false when the bot sees no
    // legal move.
    bool choose(const LevelSession& session, Step& step);
    // How the greedy bot values what a move earned in the model.
    static double value(const MoveGain& gain, const BoardModel& before, int score, int target);

private:
    Policy policy_;
    BotRandom rng_;
};

// The text of a swap or bat step, as `play` reads it.
std::string stepText(const BotMove& move);

} // namespace sim
