// nocturna-sim estimate LEVEL_FILE: the bots' estimate of one level drawn
// in a file of the level table's format (what the editor saves).

#include "BotCommands.h"
#include "Estimate.h"

#include "game/leveldata/LevelTable.h"

#include <cstdio>

namespace sim {

const char* const kEstimateUsage =
    "  nocturna-sim estimate LEVEL_FILE [--games N] [--seed S] [--jobs N]\n"
    "      The bots' estimate of the one level in LEVEL_FILE (the level table's\n"
    "      format): N games (200) of the greedy bot, whose figures come first, and\n"
    "      of the random bot: winRate, medianScoreOverTarget, meanMovesUsed and\n"
    "      stars (the fractions of games ending with 0, 1, 2 and 3 stars), the\n"
    "      wall seconds it took, and a warning when the greedy bot's median score\n"
    "      lies off the band the campaign keeps (1.2 to 4 times the target).\n";

// Options come out of args first, then the positional, and finish() comes last so that whatever is
// still there counts as an error. Bad input returns through badInput(), while games that could not
// be played return kFailed. The JSON is written in one piece at the end, so a failed estimate
// prints no part of it.
int runEstimate(Args& args) {
    std::string error, gamesText, seedText, jobsText;
    bool haveGames = false, haveSeed = false, haveJobs = false;
    if (!args.take("--games", gamesText, haveGames, error) || !args.take("--seed", seedText, haveSeed, error) ||
        !args.take("--jobs", jobsText, haveJobs, error))
        return badInput("estimate: " + error);
    const bool verbose = args.takeFlag("--verbose");
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    quietGameLog(verbose);
    // Options left out keep the request's defaults: 200 games, seed 1 and jobs 0, which
    // estimateLevel() turns into the machine's core count. The range of --jobs starts at 1, so
    // that 0 cannot be typed.
    EstimateRequest request;
    long long v = 0;
    if (haveGames) {
        if (!parseInt(gamesText, 1, 100000, v)) return badInput("estimate: bad --games \"" + gamesText + "\" (1-100000)");
        request.games = static_cast<int>(v);
    }
    if (haveSeed) {
        // The upper bound is that of the signed v the number is parsed into, so the cast to
        // uint64_t below keeps its value.
        if (!parseInt(seedText, 0, INT64_MAX, v)) return badInput("estimate: bad --seed \"" + seedText + "\"");
        request.seed = static_cast<uint64_t>(v);
    }
    if (haveJobs) {
        if (!parseInt(jobsText, 1, 256, v)) return badInput("estimate: bad --jobs \"" + jobsText + "\" (1-256)");
        request.jobs = static_cast<int>(v);
    }
    std::string file;
    if (!args.takePositional(file)) return badInput("estimate: LEVEL_FILE is required");
    if (!args.finish(error)) return badInput("estimate: " + error);
    const LevelTable table = LevelTable::load(file);
    if (!table.readable) return badInput("estimate: " + file + ": cannot be read");
    if (!table.errors.empty()) return badInput("estimate: " + table.errors.front());
    // An empty table has to be turned away here as well, as holding 0 levels: begin() is
    // dereferenced below without another test.
    if (table.records.size() != 1)
        return badInput("estimate: " + file + " holds " + std::to_string(table.records.size()) +
                        " levels; it must hold one");
    request.level = table.records.begin()->first;
    request.record = table.records.begin()->second;
    LevelEstimate estimate;
    if (!estimateLevel(request, estimate, error)) {
        std::fprintf(stderr, "nocturna-sim: estimate: %s\n", error.c_str());
        return kFailed;
    }
    const PolicyEstimate* greedy = estimate.of(Policy::Greedy);
    const PolicyEstimate* random = estimate.of(Policy::Random);
    // The greedy bot's figures sit at the top of the object beside level and seed. The random
    // bot's go into an object of their own, because estimateJson() gives both the same keys.
    std::string out = "{\"level\": " + std::to_string(request.level) + ", \"seed\": " + std::to_string(request.seed) +
                      ", \"policy\": \"greedy\", " + estimateJson(*greedy) + ",\n \"seconds\": " +
                      number(estimate.seconds, 3);
    if (random) out += ",\n \"random\": {" + estimateJson(*random) + "}";
    if (!estimate.warning.empty()) out += ",\n \"warning\": " + jsonString(estimate.warning);
    out += "}\n";
    std::fputs(out.c_str(), stdout);
    return kOk;
}

} // namespace sim
