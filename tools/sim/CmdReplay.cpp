// nocturna-sim play --replay FILE: a replay kept by the game, checked
// headless. The level opens on the replay's own record, seed and pre-level
// boosters; each entry plays at its game time (or as soon after as the
// board takes it), through the same play screen the game uses.

#include "BotCommands.h"
#include "LevelSession.h"
#include "ReplayCheck.h"

#include "engine/platform/Version.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/level/GameLayer.h"
#include "game/level/ReplayStore.h"
#include "game/leveldata/LevelDesign.h"

#include <cstdio>

namespace sim {

// True means that the replay could be played, not that it came out the same; that verdict is in
// out.matches.
bool checkReplay(const Replay& replay, bool withEvents, ReplayCheck& out, std::string& error) {
    out = ReplayCheck{};
    out.versionMatches = replay.version == engine::kVersion;
    // Compared before playRecord() puts the replay's own record in place of the level's.
    out.recordMatches = LevelDesign::recordOf(replay.level) == replay.record;
    LevelDesign::playRecord(replay.level, replay.record);
    // The destructor ends the record on every way out, including a failed start. It is declared
    // before the session, so the session is destroyed first and plays on the replay's record to
    // its end.
    struct EndRecord {
        ~EndRecord() { LevelDesign::endPlayRecord(); }
    } endRecord;

    SessionOptions options;
    options.level = replay.level;
    options.seed = replay.seed;
    // A count above 0 makes start() resume the random generator at that draw instead of seeding it
    // afresh.
    options.draws = replay.draws;
    options.preLevelChoice = std::array<bool, 3>{replay.book, replay.fireCrystal, replay.bat};
    // On a time level play() waits this long before a step. The entries carry their own times, so
    // any more would play them late.
    options.thinkSeconds = 0;
    LevelSession session;
    if (!session.start(options, error)) return false;
    if (withEvents) session.board().recordEvents(true);
    const double origin = session.layer().replayOrigin();
    for (const Replay::Entry& e : replay.entries) {
        if (session.over()) break;
        // Entry times count from the layer's origin: with an origin of 2 and e.t of 3.5 the
        // session runs to 5.5. If that time has passed already, waitUntil() just settles the
        // board. The wait itself can end the level, so over() is asked again after it.
        session.waitUntil(origin + e.t);
        if (session.over()) break;
        if (e.kind == Replay::Entry::Continue) {
            // The simulator declines the continue offer: the replay is
            // checked up to there.
            out.stoppedAtContinue = true;
            break;
        }
        // A free move goes straight to the layer, so it counts in played but not in the session's
        // own steps or refused.
        if (e.kind == Replay::Entry::FreeMove) {
            session.layer().useFreeMove();
        } else {
            Step step;
            // Assigning through the base copies the action alone; text belongs to Step and is
            // filled separately.
            static_cast<PlayerAction&>(step) = e.action;
            step.text = e.action.text();
            if (!session.play(step)) ++out.refused;
        }
        ++out.played;
    }
    out.result = session.result();
    out.board = BoardSnapshot::capture(session.board(), replay.seed).toJson();
    if (withEvents) out.eventsJson = eventsJson(session.board().events(), "  ");
    // A session given up as stuck is neither won nor lost, so it counts as Left, like a replay
    // that stops midway.
    const Replay::Outcome ended = out.result.won ? Replay::Outcome::Won
                                  : out.result.lost ? Replay::Outcome::Lost
                                                    : Replay::Outcome::Left;
    // Refused entries and a different version do not enter into this: an equal outcome and score
    // are enough, unless the check stopped at a continue.
    out.matches = ended == replay.outcome && out.result.score == replay.score && !out.stoppedAtContinue;
    return true;
}

int runPlayReplay(Args& args, const std::string& file) {
    std::string error;
    const bool verbose = args.takeFlag("--verbose");
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    quietGameLog(verbose);
    if (!args.finish(error)) return badInput("play: " + error + " (--replay takes no other options)");
    Replay replay;
    if (!ReplayStore::load(file, replay, error)) return badInput("play: " + error);
    ReplayCheck check;
    if (!checkReplay(replay, true, check, error)) {
        std::fprintf(stderr, "nocturna-sim: play: %s\n", error.c_str());
        return kFailed;
    }
    // Both warnings go to stderr, which keeps stdout pure JSON, and neither changes the exit code.
    if (!check.versionMatches)
        std::fprintf(stderr, "nocturna-sim: play: the replay was made with version %s (this is %s); it may play differently\n",
                     replay.version.c_str(), engine::kVersion);
    if (!check.recordMatches)
        std::fprintf(stderr, "nocturna-sim: play: level %d has changed since the replay was made; it plays on the replay's record\n",
                     replay.level);
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    const std::string replayJson = "{\"version\": " + jsonString(replay.version) + ", \"versionMatches\": " +
                                   b(check.versionMatches) + ", \"recordMatches\": " + b(check.recordMatches) +
                                   ", \"outcome\": " + jsonString(Replay::outcomeName(replay.outcome)) +
                                   ", \"score\": " + std::to_string(replay.score) + ", \"entries\": " +
                                   std::to_string(replay.entries.size()) + ", \"played\": " +
                                   std::to_string(check.played) + ", \"stoppedAtContinue\": " +
                                   b(check.stoppedAtContinue) + ", \"matches\": " + b(check.matches) + "}";
    std::string board = check.board;
    while (!board.empty() && board.back() == '\n') board.pop_back();
    // The three values go in as raw JSON. The events were asked for in checkReplay() above;
    // without them this key would have an empty value and break the object.
    const std::string out = sessionJson(check.result, "", {{"replay", replayJson}, {"board", board},
                                                           {"events", check.eventsJson}}) + "\n";
    std::fputs(out.c_str(), stdout);
    return kOk;
}

} // namespace sim
