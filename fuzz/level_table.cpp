// The level table reader over any text: never a crash; every record it
// keeps is whole and in range, and a table that reads without errors reads
// the same a second time.

#include "FuzzSupport.h"
#include "game/leveldata/LevelTable.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const LevelTable t = LevelTable::parse(text, "fuzz.txt");
    for (const auto& [level, record] : t.records) {
        FUZZ_CHECK(LevelTable::isValidLevelNumber(level));
        FUZZ_CHECK(record[0] >= 1 && record[0] <= 9999);  // the limit
        FUZZ_CHECK(record[4] >= 3 && record[4] <= 6);     // colours
        for (int i = LevelTable::kBoardStart; i < LevelTable::kRecordSize; ++i)
            FUZZ_CHECK(record[static_cast<size_t>(i)] >= 0 && record[static_cast<size_t>(i)] <= 20);
    }
    const LevelTable again = LevelTable::parse(text, "fuzz.txt");
    FUZZ_CHECK(again.records == t.records && again.errors == t.errors);
    return 0;
}
