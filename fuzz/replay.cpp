// The replay reader over any bytes: never a crash; a replay it accepts is
// whole (a valid level, eight cells to every wand, times that never go
// back) and writes out to a text that reads back to the same replay.

#include "FuzzSupport.h"
#include "game/board/Replay.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Replay r;
    std::string error;
    if (!Replay::parse(text, r, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(LevelTable::isValidLevelNumber(r.level));
    FUZZ_CHECK(r.entries.size() <= Replay::kMaxEntries);
    double last = 0;
    for (const Replay::Entry& e : r.entries) {
        FUZZ_CHECK(e.t + 1e-9 >= last);
        last = e.t;
        if (e.kind == Replay::Entry::Action && e.action.kind == PlayerAction::Wand) FUZZ_CHECK(e.action.cells.size() == 8);
    }
    Replay again;
    FUZZ_CHECK(Replay::parse(r.write(), again, error));
    FUZZ_CHECK(again.level == r.level && again.record == r.record && again.seed == r.seed && again.draws == r.draws);
    FUZZ_CHECK(again.entries.size() == r.entries.size());
    FUZZ_CHECK(again.write() == r.write());
    return 0;
}
