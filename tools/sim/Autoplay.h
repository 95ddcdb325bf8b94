#pragma once
// Whole games played by the bots, spread over worker processes, and the
// figures per level that `autoplay` prints and `campaign` reports.

#include "Bot.h"
#include "LevelSession.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// One game of a bot.
struct GameRecord {
    int level = 0;
    Policy policy = Policy::Greedy;
    int game = 0;
    uint64_t seed = 0;
    SessionResult result;
    int botMoves = 0; // steps the bot played
};

// What to play: games [first, first + count) of `level` with `policy`.
struct GameBatch {
    int level = 0;
    Policy policy = Policy::Greedy;
    int first = 0, count = 0;
};

struct AutoplayOptions {
    std::vector<int> levels;
    std::vector<Policy> policies{Policy::Greedy};
    int games = 10;
    uint64_t seed = 1;
    bool preLevelBoosters = false;
    double thinkSeconds = kDefaultThinkSeconds;
    int jobs = 1;
    std::string recordDir; // steps of every game, one file each ("" none)
};

// Figures of one level and policy.
struct LevelStats {
    int level = 0;
    Policy policy = Policy::Greedy;
    bool timeLevel = false;
    int limit = 0, target = 0;
    int games = 0, wins = 0, stuck = 0;
    double winRate = 0;
    double ratioMean = 0, ratioQ1 = 0, ratioMedian = 0, ratioQ3 = 0; // score / target
    double meanStars = 0;
    double meanUsed = 0;       // moves (or seconds) used until the end phase
    double bestLeft = 0;       // moves (or seconds) left by the best 5 % of wins (95th percentile)
    long long botMoves = 0;    // moves the bot played in all games
    double longestEndPhase = 0; // game seconds of the longest end phase (bonus and win test)
    int wrapped = 0;           // games whose score came out below zero
};

// The seed of game `game` of `level` in a run seeded with `seed`: every
// game has its own, whatever the order the workers play them in.
uint64_t gameSeed(uint64_t seed, int level, int game);

// Plays one whole game: the session and the bot until the level is over.
// `steps` receives the steps played (for a record), when not null.
GameRecord playGame(int level, Policy policy, int game, const AutoplayOptions& options,
                    std::vector<std::string>* steps = nullptr);

// Plays every game of every level and policy in worker processes; false
// with an error when a worker failed. Records come in level, policy, game
// order.
bool playGames(const AutoplayOptions& options, std::vector<GameRecord>& records, std::string& error);

LevelStats levelStats(const std::vector<GameRecord>& games);
// Records grouped by level and policy, in the order given.
std::vector<LevelStats> statsByLevel(const std::vector<GameRecord>& records);

// "1-20,25,10001": levels, in order; "all": every level of the table.
bool parseLevels(const std::string& text, std::vector<int>& levels, std::string& error);

std::string recordLine(const GameRecord& r);
bool parseRecordLine(const std::string& line, GameRecord& r);

} // namespace sim
