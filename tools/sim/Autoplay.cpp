/*
 * Plays whole levels with a bot, spreads the games over workers and condenses the outcomes into
 * figures per level. playGames cuts the work into batches; a worker plays each game through
 * playGame and emits its record as one JSON line, which the caller parses back in batch order.
 * recordLine and readRecordFields therefore have to agree on the field names. Game seeds depend
 * only on the run's seed, the level and the game number, not on how the batches are cut.
 * levelStats and statsByLevel need nothing but the finished records.
 */
#include "Autoplay.h"

#include "engine/core/JsonRead.h"

#include "Workers.h"

#include "game/board/Board.h"
#include "game/leveldata/LevelDesign.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace sim {

namespace {

// Steps one game may take before the bot gives up (a game that never ends).
constexpr int kMaxSteps = 3000;
// Steps in a row that changed nothing (refused or undone swaps) before
// the bot gives up on the board.
constexpr int kMaxIdleSteps = 20;

// The SplitMix64 mixing function: neighbouring inputs give unrelated-looking outputs, and two
// different inputs never give the same one. The unsigned arithmetic is meant to wrap.
uint64_t splitmix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Linear interpolation between closest ranks; `sorted` is not empty.
double percentile(const std::vector<double>& sorted, double p) {
    // With four values and p = 0.25, `at` is 0.75, so the result lies three quarters of the way
    // from the first value to the second. `hi` is held at the last index for p = 1 and for a
    // single value.
    const double at = p * static_cast<double>(sorted.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(sorted.size() - 1, lo + 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

// The seed is not part of the name, so a second run into the same directory overwrites the files
// of equal level, policy and game.
std::string recordFileName(const GameRecord& r) {
    return "level-" + std::to_string(r.level) + "-" + policyName(r.policy) + "-game-" + std::to_string(r.game) +
           ".txt";
}

// Writes two header lines starting with '#', the second a command that replays the game, then one
// step per line. The command names the file without its directory.
bool writeRecordFile(const AutoplayOptions& o, const GameRecord& r, const std::vector<std::string>& steps) {
    std::ofstream out(std::filesystem::path(o.recordDir) / recordFileName(r));
    if (!out) return false;
    std::ostringstream think;
    think << o.thinkSeconds;
    out << "# level " << r.level << ", game " << r.game << " of the " << policyName(r.policy) << " bot: "
        << (r.result.won ? "won" : r.result.stuck ? "gave up" : "lost") << " with " << r.result.score << " points\n"
        << "# replay: nocturna-sim play --level " << r.level << " --seed " << r.seed << " --boosters "
        << (o.preLevelBoosters ? "pre" : "none") << " --think " << think.str() << " --swaps "
        << recordFileName(r) << "\n";
    for (const auto& s : steps) out << s << "\n";
    return static_cast<bool>(out);
}

} // namespace

uint64_t gameSeed(uint64_t seed, int level, int game) {
    // Level and game fill separate halves of one 64-bit word before the last mix: level 3, game 5
    // gives 0x0000000300000005. Going through uint32_t keeps a negative number from spilling into
    // the other half. The mask clears the top bit, so the seed also fits a signed 64-bit integer.
    return splitmix(splitmix(seed) ^ (static_cast<uint64_t>(static_cast<uint32_t>(level)) << 32) ^
                    static_cast<uint32_t>(game)) &
           0x7fffffffffffffffull;
}

GameRecord playGame(int level, Policy policy, int game, const AutoplayOptions& options,
                    std::vector<std::string>* steps) {
    GameRecord record;
    record.level = level;
    record.policy = policy;
    record.game = game;
    record.seed = gameSeed(options.seed, level, game);
    SessionOptions so;
    so.level = level;
    so.seed = record.seed;
    so.preLevelBoosters = options.preLevelBoosters;
    so.thinkSeconds = options.thinkSeconds;
    LevelSession session;
    std::string error;
    // A level that cannot start still yields a record, marked stuck, and the error text is
    // dropped. The batch goes on and the game counts in the statistics.
    if (!session.start(so, error)) {
        record.result = session.result();
        record.result.stuck = true;
        return record;
    }
    // The bot's seed comes from the game's seed but is mixed again, so its draws do not follow the
    // game's stream and a repeated game gets the same bot.
    Bot bot(policy, splitmix(record.seed ^ 0x626f74ull));
    int idle = 0;
    while (!session.over()) {
        PlayStep step;
        if (!bot.choose(session, step.step)) {
            // No move the bot can see: a time level's clock runs on, a
            // moves level has nothing left to try.
            if (!session.isTimeLevel()) {
                session.giveUp();
                break;
            }
            step.wait = true;
        }
        // Every step goes into the record, taken or not: a replay must
        // spend the same thinking time.
        if (steps) steps->push_back(step.wait ? "wait" : step.step.text);
        // Read before play(), which can change the score.
        const int scoreBefore = session.result().score;
        const bool taken = session.play(step);
        // Waits and refused steps are left out of botMoves, though they are in the step list.
        if (taken && !step.wait) ++record.botMoves;
        // A wait always counts as progress, since the clock moves. A swap that was undone counts
        // only if the score changed anyway.
        const bool changed =
            taken && (step.wait || !session.board().lastSwapUndone || session.result().score != scoreBefore);
        idle = changed ? 0 : idle + 1;
        // The 21st idle step in a row or the 3001st step ends the game. There is no break here:
        // the loop relies on giveUp() making over() true.
        if (idle > kMaxIdleSteps || session.result().steps > kMaxSteps) session.giveUp();
    }
    record.result = session.result();
    return record;
}

std::string recordLine(const GameRecord& r) {
    Json::Value v;
    const SessionResult& s = r.result;
    v["level"] = r.level;
    v["policy"] = policyName(r.policy);
    v["game"] = r.game;
    // uint64_t may be a different type from JsonCpp's own 64-bit integer, which would make the
    // assignment ambiguous without the cast.
    v["seed"] = Json::UInt64(r.seed);
    v["won"] = s.won;
    v["lost"] = s.lost;
    v["stuck"] = s.stuck;
    v["time"] = s.timeLevel;
    v["score"] = s.score;
    v["target"] = s.target;
    v["stars"] = s.stars;
    v["limit"] = s.limit;
    v["movesUsed"] = s.movesUsed;
    v["secondsUsed"] = s.secondsUsed;
    v["left"] = s.movesLeft;
    v["botMoves"] = r.botMoves;
    v["endPhase"] = s.endPhaseSeconds;
    Json::StreamWriterBuilder w;
    // An empty indentation keeps the whole object on one line, as the line-by-line transfer from
    // the workers needs.
    w["indentation"] = "";
    return Json::writeString(w, v);
}

namespace {
bool readRecordFields(const Json::Value& v, GameRecord& r);
}

// On false, `r` may already be partly filled, so callers should pass a fresh record and drop it.
bool parseRecordLine(const std::string& line, GameRecord& r) {
    Json::Value v;
    std::string errors;
    if (!engine::readJson(line, v, errors) || !v.isObject()) return false;
    // A field of the wrong type makes JsonCpp's as*() throw: a bad line.
    try {
        return readRecordFields(v, r);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
bool readRecordFields(const Json::Value& v, GameRecord& r) {
    // A missing policy reads as an empty name and is refused. The other fields are not checked for
    // presence: JsonCpp turns a missing one into 0 or false, so a field added to recordLine but
    // not here is lost silently.
    if (!parsePolicy(v["policy"].asString(), r.policy)) return false;
    r.level = v["level"].asInt();
    r.game = v["game"].asInt();
    r.seed = v["seed"].asUInt64();
    SessionResult& s = r.result;
    s.level = r.level;
    s.seed = r.seed;
    s.won = v["won"].asBool();
    s.lost = v["lost"].asBool();
    s.stuck = v["stuck"].asBool();
    // Not sent in the line, but worked out again from the two outcomes; a stuck game with neither
    // is unfinished.
    s.finished = s.won || s.lost;
    s.timeLevel = v["time"].asBool();
    s.score = v["score"].asInt();
    s.target = v["target"].asInt();
    s.stars = v["stars"].asInt();
    s.limit = v["limit"].asInt();
    s.movesUsed = v["movesUsed"].asInt();
    s.secondsUsed = v["secondsUsed"].asInt();
    s.movesLeft = v["left"].asInt();
    r.botMoves = v["botMoves"].asInt();
    s.endPhaseSeconds = v["endPhase"].asDouble();
    return true;
}
} // namespace

bool playGames(const AutoplayOptions& options, std::vector<GameRecord>& records, std::string& error) {
    if (!options.recordDir.empty()) {
        // The error_code form reports failure without throwing. The is_directory test also catches
        // a path that exists as something else.
        std::error_code ec;
        std::filesystem::create_directories(options.recordDir, ec);
        if (ec || !std::filesystem::is_directory(options.recordDir)) {
            error = options.recordDir + ": cannot be made";
            return false;
        }
    }
    // Enough batches to keep every worker busy while long levels finish.
    const size_t pairs = options.levels.size() * options.policies.size();
    // Aims at four batches per job. With 8 jobs, 2 level-policy pairs and 100 games, `wanted` is
    // 32, `pieces` 16 and `size` 7, so each pair gets 14 batches of 7 and one of 2. The clamp
    // keeps at least one game in a batch, and max(1, pairs) avoids dividing by zero when there are
    // no levels.
    const size_t wanted = static_cast<size_t>(std::max(1, options.jobs)) * 4;
    const int pieces = static_cast<int>(std::clamp<size_t>((wanted + pairs - 1) / std::max<size_t>(1, pairs), 1,
                                                           static_cast<size_t>(std::max(1, options.games))));
    const int size = (options.games + pieces - 1) / pieces;
    std::vector<GameBatch> batches;
    for (int level : options.levels)
        for (Policy p : options.policies)
            for (int first = 0; first < options.games; first += size)
                batches.push_back({level, p, first, std::min(size, options.games - first)});

    auto work = [&](size_t i, const std::function<void(const std::string&)>& emit) {
        const GameBatch& b = batches[i];
        // A record file that cannot be written sets the status but does not stop the batch; its
        // remaining games are still played and emitted.
        int status = 0;
        for (int g = b.first; g < b.first + b.count; ++g) {
            std::vector<std::string> steps;
            GameRecord r = playGame(b.level, b.policy, g, options, options.recordDir.empty() ? nullptr : &steps);
            if (!options.recordDir.empty() && !writeRecordFile(options, r, steps)) status = 4;
            emit(recordLine(r));
        }
        removeSessionFiles();
        return status;
    };
    const auto results = runInWorkers(batches.size(), options.jobs, work);
    // results[i] belongs to batches[i], so walking them by index gives level, policy, game order
    // whichever worker finished first. After an error `records` keeps the batches read before it
    // and should not be used.
    records.clear();
    for (size_t i = 0; i < results.size(); ++i) {
        const GameBatch& b = batches[i];
        if (!results[i].ok) {
            error = "the worker for level " + std::to_string(b.level) + " (" + policyName(b.policy) + ", games " +
                    std::to_string(b.first) + "-" + std::to_string(b.first + b.count - 1) + ") " +
                    (results[i].failure.empty() ? "failed" : results[i].failure);
            return false;
        }
        for (const auto& line : results[i].lines) {
            GameRecord r;
            if (!parseRecordLine(line, r)) {
                error = "the worker for level " + std::to_string(b.level) + " sent a bad line";
                return false;
            }
            records.push_back(r);
        }
    }
    return true;
}

LevelStats levelStats(const std::vector<GameRecord>& games) {
    LevelStats s;
    // Also guards the divisions by `n` and percentile(), which needs at least one value.
    if (games.empty()) return s;
    // The shared fields come from the first game only, so the caller must pass games of one level
    // and one policy, as statsByLevel does.
    s.level = games.front().level;
    s.policy = games.front().policy;
    s.timeLevel = games.front().result.timeLevel;
    s.limit = games.front().result.limit;
    s.target = games.front().result.target;
    s.games = static_cast<int>(games.size());
    std::vector<double> ratios, bestLeft;
    double stars = 0, used = 0;
    for (const GameRecord& g : games) {
        const SessionResult& r = g.result;
        s.wins += r.won;
        s.stuck += r.stuck;
        stars += r.stars;
        used += r.timeLevel ? r.secondsUsed : r.movesUsed;
        // A score equal to the target gives 1.0; a level without a positive target gives 0 rather
        // than a division by zero.
        ratios.push_back(r.target > 0 ? static_cast<double>(r.score) / r.target : 0);
        if (r.won) bestLeft.push_back(r.movesLeft);
        s.botMoves += g.botMoves;
        s.longestEndPhase = std::max(s.longestEndPhase, r.endPhaseSeconds);
        s.wrapped += r.score < 0;
    }
    // percentile() expects ascending order.
    std::sort(ratios.begin(), ratios.end());
    std::sort(bestLeft.begin(), bestLeft.end());
    const double n = static_cast<double>(games.size());
    // Stuck games stay in `n`, so they lower the win rate: 6 wins, 3 losses and 1 stuck game give
    // 0.6.
    s.winRate = s.wins / n;
    double sum = 0;
    for (double r : ratios) sum += r;
    s.ratioMean = sum / n;
    s.ratioQ1 = percentile(ratios, 0.25);
    s.ratioMedian = percentile(ratios, 0.5);
    s.ratioQ3 = percentile(ratios, 0.75);
    s.meanStars = stars / n;
    s.meanUsed = used / n;
    s.bestLeft = bestLeft.empty() ? 0 : percentile(bestLeft, 0.95);
    return s;
}

std::vector<LevelStats> statsByLevel(const std::vector<GameRecord>& records) {
    // The map sorts by key, so the order of first appearance is kept apart. Records of level 20
    // followed by level 5 come out as 20, 5, and scattered records of one group are still
    // gathered.
    std::vector<std::pair<int, Policy>> order;
    std::map<std::pair<int, int>, std::vector<GameRecord>> groups;
    for (const GameRecord& r : records) {
        const auto key = std::make_pair(r.level, static_cast<int>(r.policy));
        if (!groups.count(key)) order.push_back({r.level, r.policy});
        groups[key].push_back(r);
    }
    std::vector<LevelStats> out;
    for (const auto& [level, policy] : order) out.push_back(levelStats(groups[{level, static_cast<int>(policy)}]));
    return out;
}

bool parseLevels(const std::string& text, std::vector<int>& levels, std::string& error) {
    levels.clear();
    if (text == "all") {
        for (const auto& [level, record] : LevelDesign::table().records) levels.push_back(level);
        if (levels.empty()) error = "the level table has no levels";
        return !levels.empty();
    }
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        // A single number becomes a range of one: "7" sets both ends to 7 through the comma
        // expression. "5-2" fails on lo <= hi.
        long long lo = 0, hi = 0;
        const auto dash = part.find('-');
        bool ok = dash == std::string::npos ? parseInt(part, 1, 1000000000, lo) && (hi = lo, true)
                                            : parseInt(part.substr(0, dash), 1, 1000000000, lo) &&
                                                  parseInt(part.substr(dash + 1), 1, 1000000000, hi) && lo <= hi;
        // Bounds the loop below: "1-100001" is accepted, "1-100002" is refused.
        if (!ok || hi - lo > 100000) {
            error = "bad level list \"" + text + "\": expected N, N-M, a list of them, or all";
            return false;
        }
        for (long long l = lo; l <= hi; ++l) {
            if (!LevelDesign::hasRecord(static_cast<int>(l))) {
                if (dash != std::string::npos) continue; // a range skips the numbers without a level
                error = "there is no level " + std::to_string(l);
                return false;
            }
            // Duplicates are kept, so "5,5" lists level 5 twice.
            levels.push_back(static_cast<int>(l));
        }
    }
    // Reached by an empty text, or by ranges in which no number has a level.
    if (levels.empty()) {
        error = "bad level list \"" + text + "\": no level in it";
        return false;
    }
    return true;
}

} // namespace sim
