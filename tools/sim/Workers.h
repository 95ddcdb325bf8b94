#pragma once
// Work spread over worker processes. The engine's director, clock and
// random source are one per process, so parallel sessions need processes,
// not threads: each unit of work runs in a forked child, which writes its
// answer as lines on a pipe and ends; at most `jobs` children run at once.

#include <functional>
#include <string>
#include <vector>

namespace sim {

struct UnitResult {
    std::vector<std::string> lines; // what the child wrote, line by line
    bool ok = false;                // the child ended normally with status 0
    std::string failure;            // how it ended otherwise
};

// Runs work(i, emit) for i in 0..units-1, each in a child process of its
// own; emit(line) sends one line (no newline in it) to the parent. Returns
// the results in unit order. With jobs <= 1 or a single unit the work
// still runs in a child, so a crash in the game code is reported as a
// failed unit, never brings the tool down.
std::vector<UnitResult> runInWorkers(size_t units, int jobs,
                                     const std::function<int(size_t, const std::function<void(const std::string&)>&)>& work);

// The machine's cores (at least 1).
int machineCores();

} // namespace sim
