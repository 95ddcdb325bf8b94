/*
 * Turns a batch of bot games on one level record into win rate, score, moves and star figures for
 * each policy. estimateLevel() puts the record in force, has playGames() run the games, and
 * condenses the statistics into one PolicyEstimate per policy. It then holds the greedy median
 * against the campaign's band, and estimateJson() writes one policy's figures as text. The record
 * in force is shared state of LevelDesign, so it must be set before the games begin and ended
 * after them.
 */
#include "Estimate.h"

#include "Autoplay.h"
#include "BotCommands.h"
#include "Workers.h"

#include "game/leveldata/LevelDesign.h"

#include <algorithm>
#include <chrono>

namespace sim {

// The pointer leads into policies, so it holds only as long as this estimate lives and the vector
// is not changed.
const PolicyEstimate* LevelEstimate::of(Policy p) const {
    for (const PolicyEstimate& e : policies)
        if (e.policy == p) return &e;
    return nullptr;
}

bool estimateLevel(const EstimateRequest& request, LevelEstimate& out, std::string& error,
                   const std::atomic<bool>* cancel) {
    out = LevelEstimate{};
    const auto started = std::chrono::steady_clock::now();
    if (request.games < 1) {
        error = "no games to play";
        return false;
    }
    // The workers are forked from here: they play the record too.
    LevelDesign::playRecord(request.level, request.record);
    // Ends the record on every return below, whether the games fail, are cancelled or finish.
    struct EndRecord {
        ~EndRecord() { LevelDesign::endPlayRecord(); }
    } endRecord;
    AutoplayOptions options;
    options.levels = {request.level};
    options.policies = request.policies;
    options.games = request.games;
    options.seed = request.seed;
    options.jobs = request.jobs > 0 ? request.jobs : machineCores();
    std::vector<GameRecord> records;
    if (cancel && cancel->load()) {
        error = "cancelled";
        return false;
    }
    if (!playGames(options, records, error)) return false;
    // playGames() is not handed the flag, so a cancel set during the games is noticed here, and
    // their results are dropped with out still empty.
    if (cancel && cancel->load()) {
        error = "cancelled";
        return false;
    }
    for (const LevelStats& s : statsByLevel(records)) {
        PolicyEstimate e;
        e.policy = s.policy;
        e.games = s.games;
        e.winRate = s.winRate;
        e.medianScoreOverTarget = s.ratioMedian;
        e.meanMovesUsed = s.meanUsed;
        // Matching the policy is enough, as the options name a single level. Stars are counted
        // first and divided below: 50 three-star games out of 200 give 0.25.
        for (const GameRecord& r : records)
            if (r.policy == s.policy) e.stars[static_cast<size_t>(std::clamp(r.result.stars, 0, 3))] += 1;
        for (double& f : e.stars) f /= std::max(1, s.games);
        out.policies.push_back(e);
    }
    // Both comparisons are strict, so a median of exactly 1.2 or 4 brings no warning. A request
    // without the greedy bot brings none either.
    if (const PolicyEstimate* g = out.of(Policy::Greedy)) {
        if (g->medianScoreOverTarget < kBandLow)
            out.warning = "The greedy bot's median score is " + number(g->medianScoreOverTarget, 2) +
                          " times the target, below the campaign's band (" + number(kBandLow) + "-" +
                          number(kBandHigh) + "): the level is hard for its target.";
        else if (g->medianScoreOverTarget > kBandHigh)
            out.warning = "The greedy bot's median score is " + number(g->medianScoreOverTarget, 2) +
                          " times the target, above the campaign's band (" + number(kBandLow) + "-" +
                          number(kBandHigh) + "): the target is easy.";
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

// The members come without braces, so that a caller can set them among its own, as runEstimate()
// does.
std::string estimateJson(const PolicyEstimate& e) {
    std::string stars;
    for (size_t i = 0; i < 4; ++i) stars += (i ? ", " : "") + number(e.stars[i]);
    return "\"games\": " + std::to_string(e.games) + ", \"winRate\": " + number(e.winRate) +
           ", \"medianScoreOverTarget\": " + number(e.medianScoreOverTarget) +
           ", \"meanMovesUsed\": " + number(e.meanMovesUsed) + ", \"stars\": [" + stars + "]";
}

} // namespace sim
