/*
 * Advances time in whole frames and in each step runs the updates, then the due timers, then the
 * actions. timers_ owns the timers, byKey_ and byTarget_ find them, and heap_ orders them by due
 * time; the first three must change together. Heap entries are not searched for: raising a timer's
 * generation or erasing the timer makes its entry stale, and stale entries are skipped when they
 * reach the top. The fast-forward methods use timeToNextEvent to cross idle frames in one step.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/ActionManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

Scheduler::Scheduler() : actions_(std::make_unique<ActionManager>(*this)) {}
Scheduler::~Scheduler() = default;

void Scheduler::setFrameInterval(double seconds) {
    if (seconds > 0) frameInterval_ = seconds;
}

void Scheduler::push(Timer& t) {
    // Makes any earlier entry of this timer stale, so at most one entry counts.
    ++t.generation;
    heap_.push({t.due, static_cast<int64_t>(std::llround(t.due * 1e9)), t.id, t.generation});
}

void Scheduler::schedule(SchedulerFunc fn, const void* target, double interval, unsigned repeat,
                         double delay, bool paused, const std::string& key) {
    // A second timer with the same key and target replaces the first.
    unschedule(key, target);
    Timer t;
    t.id = nextId_++;
    t.target = target;
    t.key = key;
    t.fn = std::move(fn);
    t.interval = std::max(0.0, interval);
    t.repeatLeft = repeat;
    // The first call comes after `delay` when a delay is given, else after
    // one interval (an interval of 0 means the next frame).
    double first = delay > 0 ? delay : t.interval;
    t.createdFrame = frame_;
    // A suspended timer keeps the time it has left instead of a due time, and stays out of the
    // heap until resumeTarget pushes it.
    bool suspended = paused || isTargetPaused(target);
    if (suspended) {
        t.suspended = true;
        t.remaining = first;
    } else {
        t.due = now_ + first;
    }
    // Counts the timers that end by themselves, which hasFiniteWork reads. Code that erases from
    // timers_ must lower it again.
    if (!t.endless()) ++finiteTimers_;
    uint64_t id = t.id;
    auto& stored = timers_.emplace(id, std::move(t)).first->second;
    byKey_[{target, key}] = id;
    byTarget_[target].push_back(id);
    if (!stored.suspended) push(stored);
}

void Scheduler::scheduleOnce(SchedulerFunc fn, const void* target, double delay, const std::string& key,
                             bool paused) {
    // Zero repeats means a single call. A delay of 0 falls back to the interval, also 0, and so
    // means the next frame.
    schedule(std::move(fn), target, 0, 0, std::max(0.0, delay), paused, key);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    auto it = byKey_.find({target, key});
    if (it == byKey_.end()) return;
    uint64_t id = it->second;
    byKey_.erase(it);
    auto t = timers_.find(id);
    if (t != timers_.end()) {
        if (!t->second.endless()) --finiteTimers_;
        timers_.erase(t);
    }
    auto bt = byTarget_.find(target);
    if (bt != byTarget_.end()) {
        auto& v = bt->second;
        auto pos = std::find(v.begin(), v.end(), id);
        if (pos != v.end()) {
            *pos = v.back(); // order does not matter here
            v.pop_back();
        }
        if (v.empty()) byTarget_.erase(bt);
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto bt = byTarget_.find(target);
    if (bt != byTarget_.end()) {
        for (uint64_t id : bt->second) {
            auto t = timers_.find(id);
            if (t == timers_.end()) continue;
            if (!t->second.endless()) --finiteTimers_;
            // The key belongs to the timer, so this entry must go before the timer is erased.
            byKey_.erase({target, t->second.key});
            timers_.erase(t);
        }
        byTarget_.erase(bt);
    }
    pausedTargets_.erase(target);
    frameHolders_.erase(target);
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return byKey_.count({target, key}) != 0;
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, SchedulerFunc fn) {
    unscheduleUpdate(target);
    updates_.push_back({target, priority, nextSeq_++, paused, false, std::move(fn)});
    updatesDirty_ = true;
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& u : updates_) {
        if (u.target == target && !u.removed) {
            // Only marked, because a callback inside the runUpdates loop may call this and erasing
            // would shift the entries still to come. The next runUpdates drops them.
            u.removed = true;
            u.fn = nullptr;
            updatesDirty_ = true;
        }
    }
}

void Scheduler::pauseTarget(const void* target) {
    // The mark is kept even for a target without timers, so that timers scheduled later start
    // suspended.
    pausedTargets_.insert(target);
    auto bt = byTarget_.find(target);
    if (bt != byTarget_.end()) {
        for (uint64_t id : bt->second) {
            auto& t = timers_.at(id);
            if (t.suspended) continue;
            t.suspended = true;
            // A timer due at 5.0 and paused at 3.5 keeps 1.5; resumed at 10.0 it is due at 11.5.
            t.remaining = std::max(0.0, t.due - now_);
            ++t.generation; // drop its heap entry
        }
    }
    for (auto& u : updates_) {
        if (u.target == target) u.paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    auto bt = byTarget_.find(target);
    if (bt != byTarget_.end()) {
        for (uint64_t id : bt->second) {
            auto& t = timers_.at(id);
            if (!t.suspended) continue;
            t.suspended = false;
            t.due = now_ + t.remaining;
            // Resumed during a frame: it may not fire before the next one.
            t.createdFrame = frame_;
            push(t);
        }
    }
    for (auto& u : updates_) {
        if (u.target == target) u.paused = false;
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return target != nullptr && pausedTargets_.count(target) != 0;
}

void Scheduler::runUpdates(float dt) {
    if (updatesDirty_) {
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.removed; }),
                       updates_.end());
        std::stable_sort(updates_.begin(), updates_.end(), [](const Update& a, const Update& b) {
            if (a.priority != b.priority) return a.priority < b.priority;
            return a.seq < b.seq;
        });
        updatesDirty_ = false;
    }
    // Callbacks may add or remove updates; only those present at the start run.
    size_t n = updates_.size();
    for (size_t i = 0; i < n && i < updates_.size(); ++i) {
        // Read afresh at each turn, so a callback that pauses or removes a later target takes
        // effect in this same frame.
        if (updates_[i].removed || updates_[i].paused) continue;
        // The copy also stays valid if the callback schedules another update and the vector moves
        // its storage.
        SchedulerFunc fn = updates_[i].fn; // keep alive if it unschedules itself
        fn(dt);
    }
}

void Scheduler::runTimers() {
    // Take every timer due in this frame (created before it), in order.
    std::vector<HeapEntry> due;
    std::vector<HeapEntry> later;
    // Due entries are collected before any callback runs, so timers that callbacks add cannot join
    // this frame's batch.
    while (!heap_.empty() && heap_.top().due <= now_ + kEpsilon) {
        HeapEntry e = heap_.top();
        heap_.pop();
        auto it = timers_.find(e.id);
        if (it == timers_.end() || it->second.generation != e.generation || it->second.suspended) continue;
        if (it->second.createdFrame >= frame_) {
            // Set aside until the loop ends; pushed back at once, the same entry would come up
            // again without end.
            later.push_back(e);
            continue;
        }
        due.push_back(e);
    }
    for (auto& e : later) heap_.push(e);
    for (const HeapEntry& e : due) {
        auto it = timers_.find(e.id);
        // An earlier callback in this batch may have unscheduled, paused or replaced the timer, so
        // the entry is checked again.
        if (it == timers_.end() || it->second.generation != e.generation || it->second.suspended) continue;
        Timer& t = it->second;
        // The callback gets the nominal interval, not the time really elapsed; with interval 0 it
        // gets one frame's length.
        float dt = static_cast<float>(t.interval > 0 ? t.interval : frameInterval_);
        SchedulerFunc fn = t.fn; // the callback may unschedule itself
        const void* target = t.target;
        std::string key = t.key;
        // repeatLeft counts the calls after this one, so a repeat of 2 gives three calls, with 2,
        // 1 and 0 left.
        bool last = t.repeatLeft == 0;
        if (last) {
            // Removed before the callback runs, so the callback can schedule the same key again
            // without losing the new timer.
            unschedule(key, target);
        } else {
            if (!t.endless()) --t.repeatLeft;
            // Counted from the previous due time and not from now_, so rounding to frames does not
            // add up to drift.
            t.due += t.interval;
            // Calls missed in a long step are dropped. With a frame of 0.02 and now_ at 1.00 the
            // timer is due at 1.01, which the next frame reaches.
            if (t.due <= now_ + kEpsilon) t.due = now_ + frameInterval_ * 0.5; // at most once a frame
            push(t);
        }
        fn(dt);
    }
}

void Scheduler::advanceFrames(int64_t frames) {
    if (frames < 1) return;
    frame_ += frames;
    // Computed from the frame count and not summed, so rounding errors do not pile up.
    now_ = static_cast<double>(frame_) * frameInterval_;
    float dt = static_cast<float>(static_cast<double>(frames) * frameInterval_);
    runUpdates(dt);
    runTimers();
    actions_->update(static_cast<double>(frames) * frameInterval_);
}

const Scheduler::Timer* Scheduler::peekValid() const {
    while (!heap_.empty()) {
        const HeapEntry& e = heap_.top();
        auto it = timers_.find(e.id);
        if (it != timers_.end() && it->second.generation == e.generation && !it->second.suspended) return &it->second;
        // Dropping stale entries changes nothing that will fire, which is why a const method may
        // do it.
        heap_.pop();
    }
    return nullptr;
}

double Scheduler::timeToNextEvent() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& u : updates_) {
        if (!u.removed && !u.paused) {
            // An active update needs every frame, so nothing beyond the next one may be skipped.
            next = frameInterval_;
            break;
        }
    }
    if (const Timer* t = peekValid()) next = std::min(next, std::max(0.0, t->due - now_));
    next = std::min(next, actions_->timeToNextEvent());
    return next;
}

bool Scheduler::fastForward() {
    double next = timeToNextEvent();
    if (!std::isfinite(next)) return false;
    // Rounds up so that the event is due on arrival; kEpsilon stops a tiny excess from costing a
    // frame. With next at 0.1 and a frame of 0.02 this gives 5. The minimum of 1 below keeps time
    // moving when next is 0.
    auto frames = static_cast<int64_t>(std::ceil((next - kEpsilon) / frameInterval_));
    advanceFrames(std::max<int64_t>(1, frames));
    return true;
}

void Scheduler::fastForwardFor(double seconds) {
    int64_t endFrame = frame_ + static_cast<int64_t>(std::llround(seconds / frameInterval_));
    while (frame_ < endFrame) {
        double next = timeToNextEvent();
        // With nothing pending, the whole rest is crossed in one step.
        int64_t frames = endFrame - frame_;
        if (std::isfinite(next)) {
            frames = std::min<int64_t>(frames, std::max<int64_t>(1, static_cast<int64_t>(std::ceil((next - kEpsilon) / frameInterval_))));
        }
        advanceFrames(frames);
    }
}

bool Scheduler::hasFiniteWork() const {
    // Endless timers are left out, or runUntilIdle would run to its cap whenever one exists.
    return finiteTimers_ > 0 || actions_->hasFiniteWork();
}

bool Scheduler::isAnimating() const {
    // Waiting timers do not count as animation; only holders, active updates and actions do.
    if (!frameHolders_.empty()) return true;
    for (const auto& u : updates_)
        if (!u.removed && !u.paused) return true;
    return actions_->hasActiveActions();
}

void Scheduler::holdFrames(const void* owner, bool hold) {
    if (hold) {
        frameHolders_.insert(owner);
    } else {
        frameHolders_.erase(owner);
    }
}

bool Scheduler::runUntilIdle(double capSeconds) {
    double end = now_ + capSeconds;
    while (hasFiniteWork()) {
        if (now_ >= end - kEpsilon) return false;
        double next = timeToNextEvent();
        // Work is left but nothing will come due, for instance because its timers are suspended,
        // so more waiting would not help.
        if (!std::isfinite(next)) return !hasFiniteWork();
        int64_t frames = std::max<int64_t>(1, static_cast<int64_t>(std::ceil((next - kEpsilon) / frameInterval_)));
        // Keeps the last step from running past the cap, except that one frame is the least it can
        // take.
        int64_t capFrames = std::max<int64_t>(1, static_cast<int64_t>(std::llround((end - now_) / frameInterval_)));
        advanceFrames(std::min(frames, capFrames));
    }
    return true;
}

void Scheduler::runFor(double seconds) {
    auto frames = static_cast<int64_t>(std::llround(seconds / frameInterval_));
    // One tick for each frame, even through idle stretches that fastForwardFor would cross at
    // once.
    for (int64_t i = 0; i < frames; ++i) tick();
}

} // namespace engine
