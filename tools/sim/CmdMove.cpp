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

struct Swap {
    int x, y;
    engine::Vec2 direction;
};

bool parseSwap(const std::string& text, Swap& swap, std::string& error) {
    std::vector<std::string> parts;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) parts.push_back(part);
    long long x = 0, y = 0;
    if (parts.size() != 3 || !parseInt(parts[0], 0, 8, x) || !parseInt(parts[1], 0, 8, y)) {
        error = "bad --swap \"" + text + "\": expected X,Y,DIR with X and Y in 0-8";
        return false;
    }
    const std::string& d = parts[2];
    if (d == "right") swap.direction = {1, 0};
    else if (d == "left") swap.direction = {-1, 0};
    else if (d == "down") swap.direction = {0, 1};
    else if (d == "up") swap.direction = {0, -1};
    else {
        error = "bad --swap \"" + text + "\": DIR must be right, left, down or up";
        return false;
    }
    swap.x = static_cast<int>(x);
    swap.y = static_cast<int>(y);
    return true;
}

// Game time a move may take before the tool gives up on it.
constexpr double kMoveCap = 600;

enum class Stop { BeforeRefill, EndOfMove };

// Runs the clock until the move is over; false when it never settles.
bool playOut(Board& board, RecordingBoardHost& host) {
    engine::Scheduler& clock = engine::Director::getInstance().getScheduler();
    double start = clock.now();
    while (true) {
        if (board.stoppedBeforeRefill || !board.locked || host.levelOver()) return true;
        if (clock.now() - start > kMoveCap || !clock.hasFiniteWork()) return false;
        clock.fastForward();
    }
}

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
    std::vector<Swap> swaps(steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].kind == Step::Swap && !parseSwap(steps[i].text, swaps[i], error)) return badInput(error);
    BoardSnapshot snapshot;
    if (!BoardSnapshot::load(snapshotPath, snapshot, error)) return badInput(snapshotPath + ": " + error);

    engine::Random::seed(snapshot.seed);
    LevelDesign::setCurrentLevel(snapshot.level);
    RecordingBoardHost host;
    host.screen = runtime.scene.get();
    auto board = Board::createFromSnapshot(host, snapshot);

    std::string result;
    for (size_t i = 0; i < steps.size(); ++i) {
        bool last = i + 1 == steps.size();
        host.startRecording();
        board->stopBeforeRefill = last && stop == Stop::BeforeRefill;
        const bool swap = steps[i].kind == Step::Swap;
        if (swap ? !board->switchOrb(swaps[i].direction, swaps[i].x, swaps[i].y) : !playBooster(*board, steps[i])) {
            result = "refused";
            continue;
        }
        if (!playOut(*board, host)) {
            std::fprintf(stderr, "nocturna-sim: move: swap %zu never settled\n", i + 1);
            return kFailed;
        }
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
