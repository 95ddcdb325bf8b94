// How many workers the tool may start: the cores the process is allowed to
// run on (taskset), not the cores the machine has.

#include "tools/sim/Workers.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

TEST(WorkerCores, CountsOnlyTheCoresTheProcessMayUse) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(sim::machineCores(), CPU_COUNT(&original));

    // Narrowed to one core and then to two (when there are two), as taskset
    // would; the allowed cores are restored afterwards.
    for (int wanted : {1, 2}) {
        if (CPU_COUNT(&original) < wanted) continue;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        int taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < wanted; ++c)
            if (CPU_ISSET(c, &original)) {
                CPU_SET(c, &narrow);
                ++taken;
            }
        ASSERT_EQ(::sched_setaffinity(0, sizeof narrow, &narrow), 0);
        EXPECT_EQ(sim::machineCores(), wanted);
        ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
    }
}

} // namespace
