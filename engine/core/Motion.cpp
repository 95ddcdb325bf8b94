/*
 * Keeps one process-wide flag, atomic so threads can share it, and shortens durations by it.
 */
#include "engine/core/Motion.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
std::atomic<bool> reducedMotion{false};
} // namespace

bool Motion::reduced() { return reducedMotion.load(std::memory_order_relaxed); }
void Motion::setReduced(bool on) { reducedMotion.store(on, std::memory_order_relaxed); }
// When reduced, 0.6 s becomes 0.2 and 3 s becomes 0.25.
double Motion::fade(double seconds) { return reduced() ? std::min(seconds / 3, 0.25) : seconds; }

} // namespace engine
