// nocturna-sim play --level N --seed S --swaps FILE|-: one whole level
// session from a list of steps, and the state it ends in.

#include "BotCommands.h"
#include "engine/core/Text.h"
#include "LevelSession.h"

#include "game/board/Board.h"

#include "game/leveldata/LevelDesign.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace sim {

namespace {

using engine::trim;

// One line of a step list: "X,Y,DIR", "broom X,Y", "wizard",
// "wand X,Y;X,Y;...", "bat X,Y" ("wait" is read by readSteps). The booster steps are read by the same
// rules as `move`'s options.
bool parseStepLine(const std::string& line, Step& step, std::string& error) {
    // Without a blank in the line, space is npos and substr(0, npos) is the whole line. "broom
    // 3,4" gives the word "broom" and the value "3,4", which become the options --broom and 3,4
    // for takeSteps().
    const auto space = line.find_first_of(" \t");
    const std::string word = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : trim(line.substr(space));
    std::vector<std::string> option;
    if (word == "broom" || word == "wand" || word == "bat") {
        if (value.empty()) {
            error = word + " needs a value";
            return false;
        }
        option = {"--" + word, value};
    } else if (word == "wizard") {
        if (!value.empty()) {
            error = "wizard takes no value";
            return false;
        }
        option = {"--wizard"};
    } else {
        // A swap is a single word, so text after it is an error. "wait 2" ends here too, since
        // readSteps() matches a bare "wait".
        if (!value.empty()) {
            error = "unknown step \"" + line + "\"";
            return false;
        }
        // parseSwap() works on the PlayerAction part of step, so the caller's old contents are
        // cleared first and text is set by hand afterwards.
        step = Step{};
        std::string reason;
        if (!PlayerAction::parseSwap(word, step, reason)) {
            error = "bad swap \"" + word + "\": " + reason;
            return false;
        }
        step.text = word;
        return true;
    }
    Args args(option);
    std::vector<Step> steps;
    if (!takeSteps(args, steps, error)) return false;
    if (steps.size() != 1) {
        error = "unknown step \"" + line + "\"";
        return false;
    }
    step = steps.front();
    return true;
}

} // namespace

// Steps read before a bad line stay in steps, so a caller has to drop the list on false, as
// runPlay() does by returning.
bool readSteps(std::istream& in, const std::string& name, std::vector<PlayStep>& steps, std::string& error) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        PlayStep step;
        if (line == "wait") {
            step.wait = true;
        } else if (!parseStepLine(line, step.step, error)) {
            error = name + ":" + std::to_string(number) + ": " + error;
            return false;
        }
        steps.push_back(std::move(step));
    }
    // The loop also stops at the normal end of input, which sets eof and fail but not bad, so
    // bad() tells a read error apart from it.
    if (in.bad()) {
        error = name + ": cannot be read";
        return false;
    }
    return true;
}

// Without --boosters or --think those options keep what the caller put in them. A missing --seed
// becomes 0 when needSeed is false, whatever options.seed held before.
bool takeSessionOptions(Args& args, SessionOptions& options, bool needSeed, std::string& error) {
    std::string levelText, seedText, boostersText, thinkText;
    bool haveLevel = false, haveSeed = false, haveBoosters = false, haveThink = false;
    if (!args.take("--level", levelText, haveLevel, error) || !args.take("--seed", seedText, haveSeed, error) ||
        !args.take("--boosters", boostersText, haveBoosters, error) ||
        !args.take("--think", thinkText, haveThink, error))
        return false;
    long long level = 0, seed = 0;
    if (!haveLevel) {
        error = "--level N is required";
        return false;
    }
    if (!parseInt(levelText, 1, 1000000000, level)) {
        error = "bad level \"" + levelText + "\"";
        return false;
    }
    if (needSeed && !haveSeed) {
        error = "--seed S is required";
        return false;
    }
    if (haveSeed && !parseInt(seedText, 0, INT64_MAX, seed)) {
        error = "bad seed \"" + seedText + "\"";
        return false;
    }
    options.level = static_cast<int>(level);
    options.seed = static_cast<uint64_t>(seed);
    if (haveBoosters && !parseBoosters(boostersText, options.preLevelBoosters)) {
        error = "bad --boosters \"" + boostersText + "\": expected none or pre";
        return false;
    }
    if (haveThink && !parseThink(thinkText, options.thinkSeconds)) {
        error = "bad --think \"" + thinkText + "\": expected seconds from 0 to 60";
        return false;
    }
    return true;
}

// pre is written for the two known words and left alone otherwise, so a bad value does not disturb
// it.
bool parseBoosters(const std::string& text, bool& pre) {
    if (text == "none") pre = false;
    else if (text == "pre") pre = true;
    else return false;
    return true;
}

bool parseThink(const std::string& text, double& seconds) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod leaves end at the first character it cannot use, so "1.5s" fails on the s; an empty
    // text leaves end on the terminator and needs its own test. The range is written as a negation
    // because "nan" parses and compares false with both bounds: v < 0 || v > 60 would let it
    // through.
    if (text.empty() || *end != '\0' || !(v >= 0 && v <= 60)) return false;
    seconds = v;
    return true;
}

bool levelExists(int level) {
    return LevelDesign::hasRecord(level);
}

// Keys in extra are quoted here, but the values go in as they stand and must already be JSON. The
// opening brace gets no indent, so the object can follow a key on the same line, and no newline
// ends the text.
std::string sessionJson(const SessionResult& r, const std::string& indent,
                        const std::vector<std::pair<std::string, std::string>>& extra) {
    const std::string i = indent + "  ";
    auto b = [](bool v) { return v ? "true" : "false"; };
    std::string s = "{\n" + i + "\"level\": " + std::to_string(r.level) + ",\n" + i + "\"seed\": " +
                    std::to_string(r.seed) + ",\n" + i + "\"finished\": " + b(r.finished) + ",\n" + i +
                    "\"won\": " + b(r.won) + ",\n" + i + "\"lost\": " + b(r.lost) + ",\n" + i +
                    "\"score\": " + std::to_string(r.score) + ",\n" + i + "\"target\": " + std::to_string(r.target) +
                    ",\n" + i + "\"stars\": " + std::to_string(r.stars) + ",\n";
    // On a time level LevelSession::result() puts seconds into limit and movesLeft, and the number
    // of swaps taken into movesUsed, hence the other key names.
    if (r.timeLevel) {
        s += i + "\"seconds\": " + std::to_string(r.limit) + ",\n" + i + "\"secondsUsed\": " +
             std::to_string(r.secondsUsed) + ",\n" + i + "\"secondsLeft\": " + std::to_string(r.movesLeft) + ",\n" +
             i + "\"movesPlayed\": " + std::to_string(r.movesUsed) + ",\n";
    } else {
        s += i + "\"moves\": " + std::to_string(r.limit) + ",\n" + i + "\"movesUsed\": " +
             std::to_string(r.movesUsed) + ",\n" + i + "\"movesLeft\": " + std::to_string(r.movesLeft) + ",\n";
    }
    s += i + "\"endPhaseSeconds\": " + number(r.endPhaseSeconds, 2) + ",\n";
    // From here on each further member brings its comma in front, so an optional one can be left
    // out without a stray comma before the closing brace.
    s += i + "\"steps\": " + std::to_string(r.steps) + ",\n" + i + "\"refused\": " + std::to_string(r.refused);
    if (r.stuck) s += ",\n" + i + "\"stuck\": true";
    for (const auto& [key, value] : extra) s += ",\n" + i + jsonString(key) + ": " + value;
    return s + "\n" + indent + "}";
}

int runPlay(Args& args) {
    std::string error, swapsPath, replayPath;
    bool haveSwaps = false, haveReplay = false;
    // Taken before the other options, so that they reach runPlayReplay() untouched and its
    // finish() can refuse a --swaps or --level given beside --replay.
    if (!args.take("--replay", replayPath, haveReplay, error)) return badInput(error);
    if (haveReplay) return runPlayReplay(args, replayPath);
    SessionOptions options;
    if (!args.take("--swaps", swapsPath, haveSwaps, error)) return badInput(error);
    if (!takeSessionOptions(args, options, true, error)) return badInput("play: " + error);
    const bool verbose = args.takeFlag("--verbose");
    const bool withEvents = args.takeFlag("--events");
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    quietGameLog(verbose);
    if (!args.finish(error)) return badInput(error);
    if (!haveSwaps) return badInput("play: --swaps FILE (or - for standard input) is required");
    if (!levelExists(options.level)) return badInput("play: there is no level " + std::to_string(options.level));

    std::vector<PlayStep> steps;
    if (swapsPath == "-") {
        if (!readSteps(std::cin, "<stdin>", steps, error)) return badInput(error);
    } else {
        std::ifstream in(swapsPath);
        if (!in) return badInput(swapsPath + ": cannot be read");
        if (!readSteps(in, swapsPath, steps, error)) return badInput(error);
    }

    LevelSession session;
    if (!session.start(options, error)) {
        std::fprintf(stderr, "nocturna-sim: play: %s\n", error.c_str());
        return kFailed;
    }
    if (withEvents) session.board().recordEvents(true);
    size_t played = 0;
    for (const PlayStep& step : steps) {
        // The level can end before the list does: with 10 steps and an end after the 7th,
        // "unplayed" is 3. A step the session refuses still counts as played here and shows under
        // "refused".
        if (session.over()) break;
        session.play(step);
        ++played;
    }
    std::vector<std::pair<std::string, std::string>> extra = {{"unplayed", std::to_string(steps.size() - played)}};
    if (withEvents) extra.push_back({"events", eventsJson(session.board().events(), "  ")});
    const std::string out = sessionJson(session.result(), "", extra) + "\n";
    std::fputs(out.c_str(), stdout);
    return kOk;
}

} // namespace sim
