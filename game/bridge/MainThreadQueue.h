#pragma once
// Work handed to the game's main thread from elsewhere (the Java side's
// calls, which arrive on its own thread). The frame drains the queue once:
// work posted before a frame runs in that frame, or, with a delay, in the
// first frame at least that many seconds of game time after the frame that
// first saw it. Work posted while the queue drains waits for the next frame.
// Posting wakes the game loop if it rests (engine::Director::wakeUp), and
// work with a delay wakes it again when it is due.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class MainThreadQueue {
public:
    static MainThreadQueue& shared();

    void post(std::function<void()> work, double delaySeconds = 0);
    // Runs the work due at game time `now` (seconds, never going back), in
    // the order it was posted. Returns how many ran.
    size_t drain(double now);
    // The game time the first waiting work with a delay is due (once a
    // drain has seen it); infinity when none waits so.
    double nextDue() const;
    // What the game's frame does at its start: drains at the director's
    // game time, and keeps a timer at the next work due, whose call wakes
    // the loop to run it in the frame it is due.
    void drainForFrame();
    size_t pending() const;
    void clear();

private:
    struct Task {
        std::function<void()> work;
        double delay = 0;
        double due = 0;
        bool seen = false;
    };
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    double timerDue_ = -1; // the due time of the timer drainForFrame set; -1 when none
};
