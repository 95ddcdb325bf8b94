/*
 * Delayed calls wait in a heap, and time jumps straight to each one's due moment as it runs.
 */
#include "game/board/BoardClock.h"

#include <algorithm>

namespace {
// Earliest first; calls due together keep the order they were made in.
struct Later {
    template <class P>
    bool operator()(const P& a, const P& b) const {
        // Reversed, as the heap keeps its greatest element in front: at equal due, order 3 runs
        // before 4.
        return a.due > b.due || (a.due == b.due && a.order > b.order);
    }
};
} // namespace

void BoardTimeline::after(double seconds, std::function<void()> fn) {
    pending_.push_back({now_ + std::max(0.0, seconds), nextOrder_++, std::move(fn)});
    std::push_heap(pending_.begin(), pending_.end(), Later{});
}

bool BoardTimeline::runNext() {
    if (pending_.empty()) return false;
    std::pop_heap(pending_.begin(), pending_.end(), Later{});
    Pending p = std::move(pending_.back());
    pending_.pop_back();
    now_ = std::max(now_, p.due);
    // Already off the heap, so fn may add calls or clear the queue.
    p.fn();
    return true;
}

bool BoardTimeline::runUntilIdle(int maxCalls) {
    for (int n = 0; n < maxCalls; ++n)
        if (!runNext()) return true;
    // The last allowed call may have emptied the queue.
    return pending_.empty();
}
