#pragma once
// The playing bots of `autoplay` and `campaign`. A bot looks at the real
// board, picks its next step and hands it to the level session, which
// plays it as touches on the real play screen.
//
//   random  a legal swap picked uniformly at random;
//   greedy  every legal swap played out by the board's own rules on a
//           look-ahead copy of the board (Board::copyForLookAhead), refilled
//           from a fresh random stream of the bot's own (never the game's:
//           it does not know what will really fall in), the enemies' turn
//           and the bombs included, and scored by its points and its
//           progress on the level's mission.
//
// Both release a bat piece (a pre-level booster) as their first step: it
// costs no move. Neither uses the boosters of the booster bar. A bot's
// random draws come from its own stream, seeded from the game's seed, so a
// game is replayed exactly from its level, seed and steps.

#include "LookAhead.h"
#include "Sim.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Board;

namespace sim {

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
    // How the greedy bot values what a move earned.
    static double value(const MoveGain& gain, const Board& before, int score, int target);
    // Candidate moves the greedy bot has played out.
    long lookAheads() const { return lookAhead_.played; }

private:
    Policy policy_;
    BotRandom rng_;
    LookAhead lookAhead_;
};

// The text of a swap or bat step, as `play` reads it.
std::string stepText(const BotMove& move);

} // namespace sim
