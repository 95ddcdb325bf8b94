// The world map's button table over any text: never a crash; a table it
// accepts has every button of both worlds, each inside the map.

#include "FuzzSupport.h"
#include "game/ui/WorldMapPositions.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    WorldMapPositions t;
    std::string error;
    if (!WorldMapPositions::parse(text, t, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(t.world(1).levels.size() == WorldMapPositions::kWorld1Levels);
    FUZZ_CHECK(t.world(1).secrets.size() == WorldMapPositions::kWorld1Secrets);
    FUZZ_CHECK(t.world(2).levels.size() == WorldMapPositions::kWorld2Levels);
    FUZZ_CHECK(t.world(2).secrets.size() == WorldMapPositions::kWorld2Secrets);
    for (int w : {1, 2})
        for (const auto* list : {&t.world(w).levels, &t.world(w).secrets})
            for (const MapPoint& p : *list) FUZZ_CHECK(p.fx >= 0 && p.fx <= 1 && p.fy >= 0 && p.fy <= 1);
    return 0;
}
