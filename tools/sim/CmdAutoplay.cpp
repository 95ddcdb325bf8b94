// nocturna-sim autoplay --level N --games K --seed S [--policy P]
// [--boosters none|pre]: the bots play whole sessions of the real game and
// the figures per level come out as JSON.

#include "Autoplay.h"
#include "BotCommands.h"
#include "Workers.h"

#include "game/leveldata/LevelDesign.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace sim {

// Runs the bots over a list of levels and prints their figures as one JSON object.
// takeAutoplayOptions turns the arguments into AutoplayOptions, playGames returns one record a
// game, and statsByLevel condenses these for statsJson. runAutoplay builds the whole text before
// printing, so a failed run leaves no partial JSON. The option reader and number() also serve the
// other bot commands.
const char* const kPlayUsage =
    "  nocturna-sim play --level N --seed S --swaps FILE|- [--boosters none|pre] [--think SECONDS] [--events]\n"
    "      Plays one whole level session from a list of steps (a file, or - for\n"
    "      standard input) and prints its end state: won or lost, score, target,\n"
    "      stars, moves (or seconds) used. One step a line: X,Y,DIR (DIR: right,\n"
    "      left, down, up), broom X,Y, wizard, wand X,Y;X,Y;... (eight cells),\n"
    "      bat X,Y; blank lines and # comments are skipped. The session ends on a\n"
    "      win or a loss (the continue offer is declined) or when the list runs\n"
    "      out (\"finished\": false). --boosters pre starts with the pre-level\n"
    "      boosters; on time levels the clock runs --think seconds (1.5) before\n"
    "      every step, as the player thinks. --events adds every event of the\n"
    "      board from the first step on: sounds, messages, score awards, the\n"
    "      enemies' steps and eats, bombs, effects' ends, and the pieces\n"
    "      destroyed, made and hit, each with its game time.\n"
    "  nocturna-sim play --replay FILE\n"
    "      Checks a replay kept by the game (docs/replays.md): plays its actions at\n"
    "      their game times on its own level record, and prints the end state, the\n"
    "      board and every event, and whether it ended as the replay says.\n";

// The 10 games and seed 1 named here repeat the defaults of AutoplayOptions and must change with
// them.
const char* const kAutoplayUsage =
    "  nocturna-sim autoplay --level N|N-M,...|all [--games K] [--seed S] [--policy random|greedy|both]\n"
    "                        [--boosters none|pre] [--think SECONDS] [--jobs N] [--record DIR] [--per-game]\n"
    "                        [--timing]\n"
    "      The bots play K whole sessions of each level (10; seed 1) on the real\n"
    "      game code and print per level: win rate, score / target (mean and\n"
    "      quartiles), mean stars, moves (or seconds) used, and the moves (or\n"
    "      seconds) left by the best 5 % of wins. random plays a random legal\n"
    "      swap; greedy (the default) looks one move ahead on a copy of the board\n"
    "      with a random stream of its own. Levels run in worker processes,\n"
    "      --jobs at a time (the machine's cores). --record writes the steps of\n"
    "      every game to DIR, ready for play; --per-game adds every game's end\n"
    "      state to the output; --timing adds the run's wall time and the moves\n"
    "      played per second.\n";

// NaN and infinity become null, as JSON has no way to write them. With 4 decimals, 0.25 is printed
// as 0.2500 and cut to 0.25, and 3 goes from 3.0000 through "3." to 3.
std::string number(double v, int decimals) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // With decimals = 0 there is no point, and cutting zeros would turn 100 into 1.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.00001 is rounded to -0.0000 and cut to -0.
    return s == "-0" ? "0" : s;
}

namespace {

// Gives the object without a comma or newline at its end; runAutoplay adds them. Without a win
// there is no best remainder to report, so bestLeft is written as null.
std::string statsJson(const LevelStats& s) {
    // The same two fields hold seconds on a time level and moves otherwise, so the key names say
    // which.
    const char* used = s.timeLevel ? "meanSecondsUsed" : "meanMovesUsed";
    const char* left = s.timeLevel ? "secondsLeftBest5" : "movesLeftBest5";
    std::string o = "    {\"level\": " + std::to_string(s.level) + ", \"policy\": " + jsonString(policyName(s.policy)) +
                    ", \"mission\": " + std::to_string(LevelDesign::getLevelMission(s.level)) +
                    ", \"limiter\": " + jsonString(s.timeLevel ? "seconds" : "moves") +
                    ", \"limit\": " + std::to_string(s.limit) + ", \"target\": " + std::to_string(s.target) +
                    ",\n     \"games\": " + std::to_string(s.games) + ", \"wins\": " + std::to_string(s.wins) +
                    ", \"winRate\": " + number(s.winRate) + ", \"scoreToTarget\": {\"mean\": " +
                    number(s.ratioMean, 3) + ", \"q1\": " + number(s.ratioQ1, 3) + ", \"median\": " +
                    number(s.ratioMedian, 3) + ", \"q3\": " + number(s.ratioQ3, 3) + "},\n     \"meanStars\": " +
                    number(s.meanStars, 3) + ", \"" + used + "\": " + number(s.meanUsed, 2) + ", \"" + left +
                    "\": " + (s.wins > 0 ? number(s.bestLeft, 2) : "null") + ", \"longestEndPhase\": " +
                    number(s.longestEndPhase, 1);
    // Left out when zero, so a reader must take a missing member as 0.
    if (s.stuck > 0) o += ", \"stuck\": " + std::to_string(s.stuck);
    if (s.wrapped > 0) o += ", \"scoreWrapped\": " + std::to_string(s.wrapped);
    return o + "}";
}

} // namespace

// Takes the options out of args first, then checks their values. With takePolicy false, --policy
// stays in args and o.policies is unchanged. On failure some fields of `o` may already be set.
bool takeAutoplayOptions(Args& args, AutoplayOptions& o, std::string& levels, bool takePolicy, std::string& error) {
    std::string games, seed, policy, boosters, think, jobs;
    bool haveLevels = false, haveGames = false, haveSeed = false, havePolicy = false, haveBoosters = false,
         haveThink = false, haveJobs = false, haveRecord = false;
    // The || chain stops at the first failure, so the error text of that option is the one
    // returned.
    if (!args.take("--level", levels, haveLevels, error) || !args.take("--games", games, haveGames, error) ||
        !args.take("--seed", seed, haveSeed, error) ||
        (takePolicy && !args.take("--policy", policy, havePolicy, error)) ||
        !args.take("--boosters", boosters, haveBoosters, error) || !args.take("--think", think, haveThink, error) ||
        !args.take("--jobs", jobs, haveJobs, error) || !args.take("--record", o.recordDir, haveRecord, error))
        return false;
    long long v = 0;
    if (haveGames) {
        // The comma expression stores the message and yields false. The limit of 1,000,000 keeps
        // the cast to int in range.
        if (!parseInt(games, 1, 1000000, v)) return (error = "bad --games \"" + games + "\"", false);
        o.games = static_cast<int>(v);
    }
    if (haveSeed) {
        // v is signed, so the seed stops at INT64_MAX although its field is unsigned.
        if (!parseInt(seed, 0, INT64_MAX, v)) return (error = "bad --seed \"" + seed + "\"", false);
        o.seed = static_cast<uint64_t>(v);
    }
    if (havePolicy) {
        Policy p;
        // "both" is no Policy but a list of two: --games 10 then plays 20 games a level and gives
        // two entries in the output.
        if (policy == "both") o.policies = {Policy::Random, Policy::Greedy};
        else if (parsePolicy(policy, p)) o.policies = {p};
        else return (error = "bad --policy \"" + policy + "\": expected random, greedy or both", false);
    }
    if (haveBoosters && !parseBoosters(boosters, o.preLevelBoosters))
        return (error = "bad --boosters \"" + boosters + "\": expected none or pre", false);
    if (haveThink && !parseThink(think, o.thinkSeconds))
        return (error = "bad --think \"" + think + "\": expected seconds from 0 to 60", false);
    // Replaces the struct's default of 1 with the machine's cores; --jobs then overrides it.
    o.jobs = machineCores();
    if (haveJobs) {
        if (!parseInt(jobs, 1, 1024, v)) return (error = "bad --jobs \"" + jobs + "\"", false);
        o.jobs = static_cast<int>(v);
    }
    // Tested before any game is played, so an unusable folder does not cost a whole run.
    if (haveRecord && !outputFolderUsable("--record", o.recordDir, error)) return false;
    // The caller's string may hold older text; empty is how it learns that --level was not given.
    if (!haveLevels) levels.clear();
    return true;
}

int runAutoplay(Args& args) {
    std::string error, levels;
    AutoplayOptions options;
    const bool timing = args.takeFlag("--timing");
    const bool perGame = args.takeFlag("--per-game");
    if (!takeAutoplayOptions(args, options, levels, true, error)) return badInput("autoplay: " + error);
    const bool verbose = args.takeFlag("--verbose");
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    quietGameLog(verbose);
    // Comes after startRuntime, which is given args too and may still take options from it.
    if (!args.finish(error)) return badInput(error);
    if (levels.empty()) return badInput("autoplay: --level N (or a list, or all) is required");
    // The level list is read once the table is loaded.
    if (!parseLevels(levels, options.levels, error)) return badInput("autoplay: " + error);

    // Starts once the runtime is up, so its loading does not lower movesPerSecond. steady_clock
    // does not jump when the system time is changed.
    const auto started = std::chrono::steady_clock::now();
    std::vector<GameRecord> records;
    if (!playGames(options, records, error)) {
        std::fprintf(stderr, "nocturna-sim: autoplay: %s\n", error.c_str());
        return kFailed;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::string out = "{\n  \"games\": " + std::to_string(options.games) + ",\n  \"seed\": " +
                      std::to_string(options.seed) + ",\n  \"boosters\": " +
                      jsonString(options.preLevelBoosters ? "pre" : "none") + ",\n  \"think\": " +
                      number(options.thinkSeconds) + ",\n";
    if (timing) {
        long long moves = 0;
        for (const auto& r : records) moves += r.botMoves;
        // The floor of 1e-9 prevents a division by zero; 1200 moves in 4 seconds give 300.
        out += "  \"wallSeconds\": " + number(wall, 2) + ",\n  \"jobs\": " + std::to_string(options.jobs) +
               ",\n  \"movesPlayed\": " + std::to_string(moves) + ",\n  \"movesPerSecond\": " +
               number(moves / std::max(wall, 1e-9), 0) + ",\n";
    }
    out += "  \"levels\": [\n";
    const auto stats = statsByLevel(records);
    // A comma follows each entry but the last, since JSON allows no trailing one.
    for (size_t i = 0; i < stats.size(); ++i) out += statsJson(stats[i]) + (i + 1 < stats.size() ? ",\n" : "\n");
    // No newline yet: either the comma before "records" or the final newline and brace must follow
    // directly.
    out += "  ]";
    if (perGame) {
        // Each recordLine text becomes one array element, in the level, policy, game order that
        // playGames returns.
        out += ",\n  \"records\": [\n";
        for (size_t i = 0; i < records.size(); ++i)
            out += "    " + recordLine(records[i]) + (i + 1 < records.size() ? ",\n" : "\n");
        out += "  ]";
    }
    out += "\n}\n";
    std::fputs(out.c_str(), stdout);
    return kOk;
}

} // namespace sim
