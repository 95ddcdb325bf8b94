/*
 * Collects functions from any thread and runs them on the thread that drains the queue. post
 * stores the work and wakes the loop; drainForFrame runs what is due, then sets one timer for the
 * earliest delayed work left. The mutex guards the task list, while timerDue_ is used without it,
 * by drainForFrame alone, which must therefore stay on one thread.
 */
#include "game/bridge/MainThreadQueue.h"

#include "engine/core/Director.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> work, double delaySeconds) {
    // Calling an empty function would throw during the drain.
    if (!work) return;
    Task t;
    t.work = std::move(work);
    t.delay = delaySeconds > 0 ? delaySeconds : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(t));
    }
    // After the work is in: the frame the wake-up brings finds it.
    engine::Director::wakeUp();
}

size_t MainThreadQueue::drain(double now) {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return 0; // the usual frame
        std::vector<Task> waiting;
        for (Task& t : tasks_) {
            // The delay counts from the first drain, not from post: a delay of 2 first seen at
            // 10.0 is due at 12.0.
            if (!t.seen) {
                t.seen = true;
                t.due = now + t.delay;
            }
            // A small tolerance: frames are 1/60 s steps of a double clock.
            if (t.due <= now + 1e-6) due.push_back(std::move(t.work));
            else waiting.push_back(std::move(t));
        }
        tasks_ = std::move(waiting);
    }
    // Run without the lock, so the work itself may call post or clear.
    for (auto& work : due) work();
    return due.size();
}

double MainThreadQueue::nextDue() const {
    std::lock_guard<std::mutex> lock(mutex_);
    double next = std::numeric_limits<double>::infinity();
    // Unseen work has no due time yet; its post has already asked for a frame.
    for (const Task& t : tasks_)
        if (t.seen && t.due < next) next = t.due;
    return next;
}

void MainThreadQueue::drainForFrame() {
    engine::Scheduler& clock = engine::Director::getInstance().getScheduler();
    drain(clock.now());
    const double next = nextDue();
    // The usual frame: nothing waits and no timer was set.
    if (!std::isfinite(next) && timerDue_ < 0) return;
    // Only the address matters: with the key it identifies this timer.
    static const char target = 0;
    static const std::string key = "main-thread-queue.due";
    const bool kept = clock.isScheduled(key, &target);
    if (!std::isfinite(next)) {
        if (kept) clock.unschedule(key, &target);
        timerDue_ = -1;
        return;
    }
    if (kept && timerDue_ == next) return;
    timerDue_ = next;
    clock.scheduleOnce([](float) { engine::Director::wakeUp(); }, &target, std::max(0.0, next - clock.now()), key);
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

// A timer already set stays until the next drainForFrame finds nothing waiting and removes it.
void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();
}
