#pragma once
// The game clock and everything that runs on it.
//
// Time advances only in whole frames of `frameInterval()` seconds (1/60 s by
// default). One frame does, in this fixed order:
//   1. per-frame update callbacks, by priority (lower first), then by the
//      order they were registered;
//   2. timers (interval, repeated and one-shot callbacks) that are due, in
//      order of due time, ties by registration order;
//   3. actions (see ActionManager), by target in order of first use, then in
//      the order each target's actions were started.
// Anything created during a frame starts counting at the end of that frame
// and runs no earlier than the next one. Targets that are paused (or nodes
// that are not running) keep their remaining time until resumed.
//
// Fast-forward (`fastForward`) jumps over frames in which nothing is due and
// runs the frame where the next thing is due, exactly as a run of real
// frames would; only per-frame updates force frame-by-frame stepping.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class ActionManager;

using SchedulerFunc = std::function<void(float dt)>;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();
    static constexpr double kEpsilon = 1e-6;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- callbacks -----------------------------------------------------
    // Calls fn every `interval` seconds (0: every frame) after an initial
    // `delay`, `repeat` extra times after the first (kRepeatForever: endless).
    // A callback with the same target and key replaces the old one.
    void schedule(SchedulerFunc fn, const void* target, double interval, unsigned repeat,
                  double delay, bool paused, const std::string& key);
    void scheduleOnce(SchedulerFunc fn, const void* target, double delay, const std::string& key,
                      bool paused = false);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame update callback of a target (one per target).
    void scheduleUpdate(const void* target, int priority, bool paused, SchedulerFunc fn);
    void unscheduleUpdate(const void* target);

    // Suspends / restarts a target's callbacks; they keep their remaining
    // time. Callbacks registered as paused also wait for resumeTarget.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // --- clock ---------------------------------------------------------
    double now() const { return now_; }
    int64_t frame() const { return frame_; }
    double frameInterval() const { return frameInterval_; }
    void setFrameInterval(double seconds);

    // Runs `frames` frames at once (one call of each callback with the
    // summed dt). Used by tick() and by fastForward().
    void advanceFrames(int64_t frames);
    void tick() { advanceFrames(1); }

    // Seconds until the next thing is due (a timer, an action boundary, or
    // a frame when per-frame updates are active); infinity when idle.
    double timeToNextEvent() const;
    // Jumps to the frame where the next thing is due and runs it.
    // Returns false when nothing at all is scheduled.
    bool fastForward();
    // Fast-forwards until at most `seconds` of game time have passed.
    void fastForwardFor(double seconds);
    // Fast-forwards until only endless work (endless timers, endless
    // actions, per-frame updates) is left, or `capSeconds` pass.
    // Returns true when it ended because the finite work was done.
    bool runUntilIdle(double capSeconds);
    // Runs real frames for `seconds` (rounded to whole frames).
    void runFor(double seconds);
    // True while finite work (one-shots, finite repeats, finite actions) waits.
    bool hasFiniteWork() const;

    // --- rest ----------------------------------------------------------
    // True while something changes from frame to frame: a per-frame update
    // that is not paused, an action of a running node, or a holder of
    // frames. While it is false, nothing happens between timers, and a
    // real-time loop may sleep until the next one (timeToNextEvent()).
    bool isAnimating() const;
    // Things that change with the clock but are drawn, not updated
    // (particles, streaks), hold frames while they move. Holding does not
    // change fast-forward.
    void holdFrames(const void* owner, bool hold);
    bool holdsFrames(const void* owner) const { return frameHolders_.count(owner) != 0; }

    ActionManager& actions() { return *actions_; }

private:
    struct Timer {
        uint64_t id = 0;
        const void* target = nullptr;
        std::string key;
        SchedulerFunc fn;
        double interval = 0;
        unsigned repeatLeft = 0; // extra calls after the next one
        double due = 0;
        double remaining = 0;    // while suspended
        bool suspended = false;
        int64_t createdFrame = 0;
        uint64_t generation = 0; // invalidates stale heap entries
        bool endless() const { return repeatLeft == kRepeatForever; }
    };
    // Due times are compared in whole nanoseconds so that sums like
    // 0.1 + 0.1 + 0.1 tie with 0.3; ties go by registration order.
    struct HeapEntry {
        double due;
        int64_t dueNs;
        uint64_t id;
        uint64_t generation;
        bool operator>(const HeapEntry& o) const {
            if (dueNs != o.dueNs) return dueNs > o.dueNs;
            return id > o.id;
        }
    };
    struct Update {
        const void* target;
        int priority;
        uint64_t seq;
        bool paused;
        bool removed;
        SchedulerFunc fn;
    };

    void push(Timer& t);
    void runTimers();
    void runUpdates(float dt);
    const Timer* peekValid() const;

    double now_ = 0;
    int64_t frame_ = 0;
    double frameInterval_ = 1.0 / 60.0;
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;
    std::unordered_map<uint64_t, Timer> timers_;
    struct KeyHash {
        size_t operator()(const std::pair<const void*, std::string>& k) const {
            return std::hash<const void*>()(k.first) * 31 ^ std::hash<std::string>()(k.second);
        }
    };
    std::unordered_map<std::pair<const void*, std::string>, uint64_t, KeyHash> byKey_;
    std::unordered_map<const void*, std::vector<uint64_t>> byTarget_;
    std::unordered_set<const void*> pausedTargets_;
    mutable std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<HeapEntry>> heap_;
    std::vector<Update> updates_;
    bool updatesDirty_ = false;
    size_t finiteTimers_ = 0;
    std::unordered_set<const void*> frameHolders_;
    std::unique_ptr<ActionManager> actions_;
};

} // namespace engine
