#include "game/bridge/MainThreadQueue.h"

#include <utility>

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> work, double delaySeconds) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Task t;
    t.work = std::move(work);
    t.delay = delaySeconds > 0 ? delaySeconds : 0;
    tasks_.push_back(std::move(t));
}

size_t MainThreadQueue::drain(double now) {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Task> waiting;
        for (Task& t : tasks_) {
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
    for (auto& work : due) work();
    return due.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();
}
