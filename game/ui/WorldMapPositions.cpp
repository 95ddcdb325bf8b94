/*
 * Keeps the places of the map buttons and ornaments as fractions from 0 to 1, read from a plain
 * text table. The first request builds the table from the text compiled in here, then replaces it
 * whole if worldmap.txt can be read and passes every check. Later requests share that one table
 * until a reload drops it. Parsing is all or nothing, so a bad file is logged and leaves the
 * built-in places in use. The order of the level and secret lines matters, because the map buttons
 * take their points by index.
 */
#include "game/ui/WorldMapPositions.h"

#include "engine/core/Resources.h"
#include "game/bridge/CorvelLog.h"

#include <memory>
#include <sstream>

namespace {

// The game's own copy of assets/worldmap.txt (a test keeps the two equal).
constexpr const char* kBuiltIn = R"(
world1.level 0.0726 0.1313
world1.level 0.1351 0.0943
world1.level 0.2106 0.1047
world1.level 0.2744 0.0723
world1.level 0.3202 0.0314
world1.level 0.4184 0.0389
world1.level 0.5169 0.0381
world1.level 0.6151 0.0350
world1.level 0.7139 0.0368
world1.level 0.8087 0.0492
world1.level 0.8891 0.0763
world1.level 0.9006 0.1248
world1.level 0.8536 0.1588
world1.level 0.7561 0.1647
world1.level 0.6567 0.1668
world1.level 0.5587 0.1649
world1.level 0.4606 0.1600
world1.level 0.3643 0.1491
world1.level 0.2663 0.1488
world1.level 0.1698 0.1599
world1.level 0.1362 0.1948
world1.level 0.2033 0.2308
world1.level 0.2942 0.2370
world1.level 0.3922 0.2294
world1.level 0.4894 0.2217
world1.level 0.5871 0.2135
world1.level 0.6844 0.2201
world1.level 0.7794 0.2346
world1.level 0.8678 0.2555
world1.level 0.8969 0.2993
world1.level 0.8080 0.3102
world1.level 0.7105 0.3024
world1.level 0.6132 0.2955
world1.level 0.5145 0.2895
world1.level 0.4165 0.2869
world1.level 0.3185 0.2919
world1.level 0.2299 0.3129
world1.level 0.1499 0.3421
world1.level 0.1416 0.3729
world1.level 0.2393 0.3636
world1.level 0.3370 0.3595
world1.level 0.4359 0.3607
world1.level 0.5339 0.3644
world1.level 0.6317 0.3721
world1.level 0.7271 0.3846
world1.level 0.8218 0.3995
world1.level 0.9093 0.4206
world1.level 0.8343 0.4347
world1.level 0.7361 0.4327
world1.level 0.6367 0.4350
world1.level 0.5392 0.4420
world1.level 0.4413 0.4482
world1.level 0.3432 0.4518
world1.level 0.2453 0.4590
world1.level 0.1494 0.4696
world1.level 0.1446 0.5006
world1.level 0.2405 0.5117
world1.level 0.3385 0.5182
world1.level 0.4362 0.5249
world1.level 0.5342 0.5253
world1.level 0.6328 0.5208
world1.level 0.7308 0.5237
world1.level 0.8296 0.5295
world1.level 0.9018 0.5556
world1.level 0.8387 0.5882
world1.level 0.7408 0.5944
world1.level 0.6425 0.5971
world1.level 0.5432 0.5983
world1.level 0.4447 0.5953
world1.level 0.3495 0.5830
world1.level 0.2521 0.5858
world1.level 0.1614 0.6046
world1.level 0.1186 0.6481
world1.level 0.1842 0.6731
world1.level 0.2822 0.6706
world1.level 0.3809 0.6664
world1.level 0.4790 0.6596
world1.level 0.5761 0.6513
world1.level 0.6736 0.6470
world1.level 0.7686 0.6590
world1.level 0.8593 0.6787
world1.level 0.9135 0.7182
world1.level 0.8552 0.7451
world1.level 0.7575 0.7385
world1.level 0.6593 0.7314
world1.level 0.5619 0.7250
world1.level 0.4631 0.7199
world1.level 0.3648 0.7182
world1.level 0.2676 0.7262
world1.level 0.1781 0.7469
world1.level 0.1116 0.7804
world1.level 0.1758 0.8077
world1.level 0.2714 0.7950
world1.level 0.3697 0.7918
world1.level 0.4681 0.7927
world1.level 0.5667 0.7974
world1.level 0.6620 0.8093
world1.level 0.7469 0.8345
world1.level 0.7373 0.8689
world1.level 0.6393 0.8637
world1.level 0.5412 0.8696
world1.level 0.4440 0.8767
world1.level 0.3463 0.8837
world1.level 0.2509 0.8960
world1.level 0.1567 0.9108
world1.secret 0.3879 0.0748
world1.secret 0.7665 0.1057
world1.secret 0.3648 0.1125
world1.secret 0.3807 0.1932
world1.secret 0.8000 0.2720
world1.secret 0.3498 0.3250
world1.secret 0.4303 0.3972
world1.secret 0.8313 0.4713
world1.secret 0.2295 0.4233
world1.secret 0.5277 0.4888
world1.secret 0.7366 0.5578
world1.secret 0.2271 0.6208
world1.secret 0.5826 0.6878
world1.secret 0.7471 0.7747
world1.secret 0.1261 0.7211
world1.secret 0.8550 0.8200
world1.secret 0.9050 0.8100
world1.secret 0.9550 0.8200
world2.level 0.0858 0.0261
world2.level 0.1352 0.0280
world2.level 0.1852 0.0362
world2.level 0.2250 0.0720
world2.level 0.2750 0.0990
world2.level 0.3350 0.1060
world2.level 0.3900 0.0900
world2.level 0.4400 0.1150
world2.level 0.4500 0.1620
world2.level 0.4000 0.1920
world2.level 0.3400 0.2010
world2.level 0.2800 0.2150
world2.level 0.2200 0.2400
world2.level 0.1700 0.2720
world2.level 0.1500 0.3200
world2.level 0.2000 0.3580
world2.secret 0.1295 0.0767
world2.secret 0.3453 0.0261
world1.WindMill 0.078 0.263
world1.MapHauntedClouds 0.14 0.75
world1.FlyingCastle 0.905 0.855
world1.MapClouds1 0.825 0.965
world1.MapClouds2 0.725 0.97
world1.HauntedHouse 0.50 0.697
world1.HouseLight1 0.487 0.700
world1.HouseLight2 0.522 0.706
world1.Bolt 0.62 0.765
world2.ferris 0.37 0.30
world2.rollercoaster 0.12 0.175
world2.bridge 0.44 0.045
world2.fun_sign 0.045 0.085
world2.paddle_boat 0.06 0.30
world2.all_other_lights 0.30 0.43
)";

// Hands out the pointer itself by reference, so get() can fill it and reload() can empty it. It is
// null until the first get() and again after a reload().
std::unique_ptr<WorldMapPositions>& current() {
    static std::unique_ptr<WorldMapPositions> table;
    return table;
}

} // namespace

// If the text fails to parse, the result has empty lists rather than half-filled ones; placing
// buttons then logs the missing place and stops.
WorldMapPositions WorldMapPositions::builtIn() {
    WorldMapPositions t;
    std::string error;
    if (!parse(kBuiltIn, t, error)) CorvelLog::uLog("[World Map] the built-in button table is broken: %s", error.c_str());
    // Set after parsing, because a successful parse overwrites the whole object, this field
    // included.
    t.source_ = "built-in";
    return t;
}

// The returned reference stays valid until reload() is called. The file is looked for only when
// there is no table yet, so edits to it show up after a reload.
const WorldMapPositions& WorldMapPositions::get() {
    auto& table = current();
    if (table) return *table;
    // The built-in table goes in first, so each early return below already has a complete table to
    // give.
    table = std::make_unique<WorldMapPositions>(builtIn());
    const std::string path = engine::Resources::fullPath("worldmap.txt");
    if (path.empty()) return *table;
    std::string text;
    if (!engine::Resources::readFile(path, text)) return *table;
    // Parsed into a separate object; the file replaces the built-in table as a whole and the two
    // are never mixed.
    WorldMapPositions fromFile;
    std::string error;
    if (!parse(text, fromFile, error)) {
        CorvelLog::uLog("[World Map] %s is not used: %s", path.c_str(), error.c_str());
        return *table;
    }
    // Has to follow the parse, which would otherwise overwrite it.
    fromFile.source_ = path;
    *table = std::move(fromFile);
    CorvelLog::uLog("[World Map] button positions from %s", path.c_str());
    return *table;
}

// Destroys the table, so references from an earlier get() dangle from here on; fetch them anew.
// Points returned by ornament() are copies and stay good.
void WorldMapPositions::reload() { current().reset(); }

bool WorldMapPositions::parse(const std::string& text, WorldMapPositions& out, std::string& error) {
    // Everything is collected here and moved to out only at the very end, so on failure the
    // caller's table is unchanged and error says why.
    WorldMapPositions t;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string key;
        if (!(fields >> key)) continue;
        float fx = 0, fy = 0;
        std::string extra;
        // The second half succeeds only if something follows the two numbers, so "world1.level 0.5
        // 0.5 x" is refused rather than cut short.
        if (!(fields >> fx >> fy) || (fields >> extra)) {
            error = "line " + std::to_string(number) + ": want a name and two numbers";
            return false;
        }
        // Both ends are allowed. Written as a negated range test so that a NaN, which fails every
        // comparison, is refused too.
        if (!(fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1)) {
            error = "line " + std::to_string(number) + ": " + key + " lies outside the map";
            return false;
        }
        World* w = nullptr;
        // rfind from position 0 can only match at the start, which makes it a prefix test.
        if (key.rfind("world1.", 0) == 0) w = &t.world1_;
        else if (key.rfind("world2.", 0) == 0) w = &t.world2_;
        // Both prefixes are 7 characters long, so a key of just "world1." has no name after the
        // dot and is refused.
        if (!w || key.size() <= 7) {
            error = "line " + std::to_string(number) + ": unknown entry " + key;
            return false;
        }
        const std::string what = key.substr(7);
        // Line order is the numbering: the sixth world1.level line places level 6, and the first
        // world2.level line places level 106. Ornaments go by name instead, and a repeated name
        // keeps its last point.
        if (what == "level") w->levels.push_back({fx, fy});
        else if (what == "secret") w->secrets.push_back({fx, fy});
        else w->ornaments[what] = {fx, fy};
    }
    struct Count {
        const std::vector<MapPoint>& list;
        size_t want;
        const char* name;
    };
    // The counts must match exactly, since a line lost from the middle would move every later
    // button to its neighbour's place. World 2 has 16 level points for buttons 106 to 121.
    // Ornaments are not counted.
    const Count counts[] = {{t.world1_.levels, kWorld1Levels, "world1.level"},
                            {t.world1_.secrets, kWorld1Secrets, "world1.secret"},
                            {t.world2_.levels, kWorld2Levels, "world2.level"},
                            {t.world2_.secrets, kWorld2Secrets, "world2.secret"}};
    for (const Count& c : counts) {
        if (c.list.size() != c.want) {
            error = std::string(c.name) + ": " + std::to_string(c.list.size()) + " entries, want " +
                    std::to_string(c.want);
            return false;
        }
    }
    out = std::move(t);
    return true;
}

// The name comes without its world prefix, as in "ferris". An ornament left out of a loaded file
// gets the caller's fallback, not the built-in table's point.
MapPoint WorldMapPositions::ornament(int w, const std::string& name, MapPoint fallback) const {
    const World& wd = world(w);
    auto it = wd.ornaments.find(name);
    return it == wd.ornaments.end() ? fallback : it->second;
}
