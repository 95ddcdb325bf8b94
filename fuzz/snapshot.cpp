// The board snapshot reader over any text: never a crash, and a snapshot it
// accepts writes out as JSON that reads back to the same snapshot.

#include "FuzzSupport.h"
#include "game/board/BoardSnapshot.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    BoardSnapshot s;
    std::string error;
    if (!BoardSnapshot::parse(text, s, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::string json = s.toJson();
    BoardSnapshot back;
    FUZZ_CHECK(BoardSnapshot::parse(json, back, error));
    FUZZ_CHECK(back.toJson() == json);
    return 0;
}
