#pragma once
// The greedy bot's look-ahead: the steps a bot may take on the board now,
// and each candidate played out by the board's own rules on a look-ahead
// copy (Board::copyForLookAhead) with a random stream of the bot's own, so
// it never sees the pieces that will really fall in. What a move earned is
// read off the board before and after it.

#include "game/board/PlayerAction.h"

#include <cstdint>
#include <memory>
#include <vector>

class Board;
class ValueBoardHost;

namespace sim {

// The bots' own random stream (splitmix64): cheap to seed, so every
// candidate move of a look-ahead can start from the same fresh stream.
class BotRandom {
public:
    explicit BotRandom(uint64_t seed = 0) : state_(seed) {}
    uint32_t operator()() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // 0..n-1 (n > 0).
    uint32_t below(uint32_t n) { return static_cast<uint32_t>((static_cast<uint64_t>((*this)()) * n) >> 32); }

private:
    uint64_t state_;
};

// A bot's candidate steps are the player's actions: swaps and taps on bats.
using BotMove = PlayerAction;

// Every step a bot may take on the board now: the legal swaps, then the
// taps on bat pieces.
std::vector<BotMove> legalMoves(const Board& board);

// What a move earned, read off the board before and after it.
struct MoveGain {
    double points = 0;
    int websCleared = 0;    // webs the mission counts, cleared
    int webLayers = 0;      // web layers and cocoons broken
    int iceBroken = 0;
    int enemyHits = 0;      // lives the enemies lost
    int enemiesDefeated = 0;
    int potionsCollected = 0;
    int potionRows = 0;     // rows the potions left on the board came down
    int ordersCollected = 0;
    int specialsMade = 0;   // more special pieces on the board than before
    int wallLayers = 0;
    double bombRelief = 0;  // less urgency of the bombs (sum of 1 / countdown)
    bool bombExplodes = false; // a bomb went off during the move
};
MoveGain gainOf(const Board& before, const Board& after, int pointsEarned, bool bombWentOff);

// Plays one candidate on a look-ahead copy of `board` with the given
// stream seed: the copy and its host are reset and reused.
struct LookAhead {
    LookAhead();
    ~LookAhead();
    MoveGain play(const Board& board, const BotMove& move, uint64_t seed);
    // Every candidate, each on a fresh copy with the same seed (the board's
    // own tally is taken once).
    std::vector<MoveGain> playAll(const Board& board, const std::vector<BotMove>& moves, uint64_t seed);
    // Moves played out so far.
    long played = 0;

private:
    struct Before;
    MoveGain playFrom(const Before& before, const BotMove& move, uint64_t seed);
    std::unique_ptr<ValueBoardHost> host_;
    std::unique_ptr<Board> copy_;
};

class LevelSession;

} // namespace sim
