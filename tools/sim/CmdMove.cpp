// nocturna-sim move --snapshot FILE --swap X,Y,DIR [...] [--stop ...]: plays
// swaps on a snapshot and prints what the last one did.

#include "Sim.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/leveldata/LevelDesign.h"

#include <cstdio>
#include <sstream>

namespace sim {

namespace {

// Game time a move may take before the tool gives up on it.
constexpr double kMoveCap = 600;

// The choice reaches the board only through stopBeforeRefill, and only for the last step, so
// earlier steps are played to their end in either mode.
enum class Stop { BeforeRefill, EndOfMove };

// Runs the clock until the move is over; false when it never settles.
bool playOut(Board& board, RecordingBoardHost& host) {
    // The scheduler belongs to the one shared director and keeps running from step to step, so the
    // start time is noted here to measure the cap per step and not over the whole list.
    engine::Scheduler& clock = engine::Director::getInstance().getScheduler();
    double start = clock.now();
    while (true) {
        // Tested before the clock moves, so a step that leaves the board unlocked returns at once,
        // and a move that has just ended counts as settled even if it went past the cap.
        if (board.stoppedBeforeRefill || !board.locked || host.levelOver()) return true;
        // Two ways to give up on a board that is still locked: nothing finite is left to wait for,
        // or new work keeps coming beyond kMoveCap.
        if (clock.now() - start > kMoveCap || !clock.hasFiniteWork()) return false;
        clock.fastForward();
    }
}

// Builds the JSON object by hand; each value is a number or an array of three, so nothing needs
// quoting. A triple of 2, 0 and 1 comes out as [2, 0, 1].
std::string counters(const Board& b) {
    auto triple = [](const std::array<int, 3>& t) {
        return "[" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]) + "]";
    };
    return "{\"websLeft\": " + std::to_string(b.websLeft) + ", \"iceLeft\": " + std::to_string(b.iceLeft) +
           ", \"enemiesLeft\": " + std::to_string(b.enemiesLeft) + ", \"frogsLeft\": " + std::to_string(b.frogsLeft) +
           ", \"spidersLeft\": " + std::to_string(b.spidersLeft) + ", \"penguinsLeft\": " +
           std::to_string(b.penguinsLeft) + ", \"potionsLeft\": " + triple(b.potionsLeft) +
           ", \"orderQuantity\": " + triple(b.orderQuantity) + "}";
}


} // namespace

int runMove(Args& args) {
    std::string error, snapshotPath, stopText;
    std::vector<Step> steps;
    bool haveSnapshot = false, haveStop = false;
    if (!args.take("--snapshot", snapshotPath, haveSnapshot, error) || !takeSteps(args, steps, error) ||
        !args.take("--stop", stopText, haveStop, error))
        return badInput(error);
    Runtime runtime;
    // The runtime is started from the same args, so finish has to wait until after this call.
    if (!startRuntime(args, runtime, error)) return badInput(error);
    if (!args.finish(error)) return badInput(error);
    if (!haveSnapshot) return badInput("move: --snapshot FILE is required");
    if (steps.empty()) return badInput("move: at least one --swap X,Y,DIR (or a booster step) is required");
    Stop stop = Stop::EndOfMove;
    if (haveStop) {
        if (stopText == "before-refill") stop = Stop::BeforeRefill;
        else if (stopText != "end-of-move")
            return badInput("bad --stop \"" + stopText + "\": expected before-refill or end-of-move");
    }
    BoardSnapshot snapshot;
    if (!BoardSnapshot::load(snapshotPath, snapshot, error)) return badInput(snapshotPath + ": " + error);

    // The random generator and the current level are global state, set before the board is built
    // from the snapshot.
    engine::Random::seed(snapshot.seed);
    LevelDesign::setCurrentLevel(snapshot.level);
    RecordingBoardHost host;
    // The host gets a plain pointer to the scene that runtime owns. Runtime is declared first and
    // therefore outlives the host.
    host.screen = runtime.scene.get();
    auto board = Board::createFromSnapshot(host, snapshot);

    std::string result;
    for (size_t i = 0; i < steps.size(); ++i) {
        bool last = i + 1 == steps.size();
        host.startRecording();
        // Assigned on each pass, not just once: with three steps and before-refill it is false,
        // false, true, so the first two leave a refilled board for the next.
        board->stopBeforeRefill = last && stop == Stop::BeforeRefill;
        const bool swap = steps[i].kind == Step::Swap;
        // A refused step does not end the run, and playOut is skipped for it. The result is
        // overwritten by each step, so refused followed by a good swap prints "played".
        if (!steps[i].apply(*board)) {
            result = "refused";
            continue;
        }
        if (!playOut(*board, host)) {
            std::fprintf(stderr, "nocturna-sim: move: swap %zu never settled\n", i + 1);
            return kFailed;
        }
        // lastSwapUndone is looked at only after a swap; a booster step that settles is reported
        // as "played".
        result = swap && board->lastSwapUndone ? "undone" : "played";
    }

    std::string out = "{\n  \"result\": " + jsonString(result) + ",\n  \"score\": " + std::to_string(host.score()) +
                      ",\n  \"movesLeft\": " + std::to_string(host.movesLeft()) + ",\n  \"counters\": " +
                      counters(*board) + ",\n  \"levelOver\": " + (host.levelOver() ? "true" : "false") +
                      ",\n  \"levelLost\": " + (host.levelLost() ? "true" : "false") + ",\n  \"rows\": " +
                      BoardSnapshot::rowsJson(*board, true, "  ") + ",\n  \"events\": " + eventsJson(host.events, "  ") + "\n}\n";
    std::fputs(out.c_str(), stdout);
    return kOk;
}

} // namespace sim
