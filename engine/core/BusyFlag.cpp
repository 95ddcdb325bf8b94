/*
 * Each thread lists the flags it holds, so a Hold can tell re-entry, which goes straight on, from
 * another thread's hold, which it waits out by yielding.
 */
#include "engine/core/BusyFlag.h"

#include "engine/core/Log.h"

#include <thread>

namespace {
// The flags this thread holds right now (managers nest at most a few deep).
thread_local const BusyFlag* held[8] = {};
thread_local int heldCount = 0;

bool heldHere(const BusyFlag* flag) {
    for (int i = 0; i < heldCount; ++i)
        if (held[i] == flag) return true;
    return false;
}
} // namespace

BusyFlag::Hold::Hold(BusyFlag& flag) : flag_(flag) {
    if (heldHere(&flag_)) {
        engine::log("%s CRITICAL ERROR! Thread Conflict!", flag_.who_);
        // owned_ stays false, so this inner Hold's destructor leaves the flag to the outer one.
        return;
    }
    bool reported = false;
    while (flag_.busy_.exchange(1, std::memory_order_acquire) != 0) {
        if (!reported) {
            engine::log("%s CRITICAL ERROR! Thread Conflict!", flag_.who_);
            reported = true;
        }
        std::this_thread::yield();
    }
    owned_ = true;
    if (heldCount < 8) held[heldCount] = &flag_;
    ++heldCount;
}

BusyFlag::Hold::~Hold() {
    if (!owned_) return;
    --heldCount;
    // Pairs with the acquire exchange: the next holder sees this one's writes.
    flag_.busy_.store(0, std::memory_order_release);
}

