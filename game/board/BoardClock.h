#pragma once
// The board's clock: every delay of a move (the swap, the passes, the
// fall, the effects, the enemies' turn) is a call "after so many seconds"
// on it. The rules never ask anything else of time.
//
// Two clocks exist:
//   - the game's (makeEngineBoardClock): the calls run on the engine's
//     clock, in the engine's order, so a move plays the same on real frames
//     and fast-forwarded, and the board's timing is exactly the screen's;
//   - BoardTimeline: a queue of its own that a caller drains, for boards
//     that live outside any scene (a bot's look-ahead on a copy, the rules'
//     benchmarks). Nothing of the engine runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BoardClock {
public:
    virtual ~BoardClock() = default;
    // Runs fn `seconds` of game time from now.
    virtual void after(double seconds, std::function<void()> fn) = 0;
    // The hint's timer: one pending call under `key`, replaced by the next.
    virtual void once(const std::string& key, double seconds, std::function<void()> fn) = 0;
    virtual void cancel(const std::string& key) = 0;
    virtual bool pending(const std::string& key) const = 0;
    // Drops every pending call (the board is going away).
    virtual void cancelAll() = 0;
    // Seconds since the clock's origin.
    virtual double now() const = 0;
};

// A clock of the board's own, with no engine behind it. Calls due at the
// same time run in the order they were made.
class BoardTimeline : public BoardClock {
public:
    void after(double seconds, std::function<void()> fn) override;
    // Hints are pictures only: a timeline keeps none.
    void once(const std::string&, double, std::function<void()>) override {}
    void cancel(const std::string&) override {}
    bool pending(const std::string&) const override { return false; }
    void cancelAll() override { pending_.clear(); }
    double now() const override { return now_; }

    bool idle() const { return pending_.empty(); }
    // Runs the earliest call (time moves to it). False when none is left.
    bool runNext();
    // Runs calls until none is left or `maxCalls` have run; false when the
    // cap stopped it (a board that never comes to rest).
    bool runUntilIdle(int maxCalls = 100000);

private:
    struct Pending {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    std::vector<Pending> pending_; // a binary heap on (due, order)
    double now_ = 0;
    uint64_t nextOrder_ = 0;
};

// The game's clock: calls run as actions on a node of its own that is
// kept running outside any scene (defined beside the board's pictures).
std::unique_ptr<BoardClock> makeEngineBoardClock();
