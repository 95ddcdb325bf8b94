// The simulator's `play` in the browser: the same headless rules, clock and
// random source as `nocturna-sim play` on the desktop, so a recorded
// session (tests/data/golden) prints the same events in the page. The page
// (golden.html) passes the arguments and prints what it prints.

#include "tools/sim/BotCommands.h"
#include "tools/sim/Sim.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    sim::Args args(std::vector<std::string>(argv + 1, argv + argc));
    const int code = sim::runPlay(args);
    std::fflush(stdout);
    std::fprintf(stderr, "nocturna-sim-ended %d\n", code);
    return code;
}
