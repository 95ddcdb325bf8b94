#pragma once
// Keeps this thread, and the threads it starts while the object lives, on
// two of the cores the process may use (the first two), as on a small
// phone or CI machine; the old set comes back on destruction.

#include <sched.h>

class OnTwoCores {
public:
    OnTwoCores() {
        sched_getaffinity(0, sizeof old_, &old_);
        cpu_set_t two;
        CPU_ZERO(&two);
        int picked = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && picked < 2; ++cpu)
            if (CPU_ISSET(cpu, &old_)) {
                CPU_SET(cpu, &two);
                ++picked;
            }
        sched_setaffinity(0, sizeof two, &two);
    }
    ~OnTwoCores() { sched_setaffinity(0, sizeof old_, &old_); }
    OnTwoCores(const OnTwoCores&) = delete;
    OnTwoCores& operator=(const OnTwoCores&) = delete;

private:
    cpu_set_t old_;
};
