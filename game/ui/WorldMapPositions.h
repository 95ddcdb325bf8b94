#pragma once
// Where every button and ornament stands on the two world maps, as
// fractions of the map's content size (x from the left, y from the bottom).
//
// The table is the one in assets/worldmap.txt, which the map pictures are
// painted around (the path runs through the level buttons). A copy is built
// into the game; a "worldmap.txt" found through the resource search paths
// replaces it, so a designer can try a new layout without a rebuild. A file
// that does not hold a complete, sane table is reported and ignored.
//
// Format, one entry a line ('#' starts a comment):
//   world1.level  FX FY    levels 1-105 in order
//   world1.secret FX FY    secret levels 1-18 in order
//   world2.level  FX FY    levels 106-120, then the extra button 121
//   world2.secret FX FY    secret levels 19-20
//   world<N>.<Ornament> FX FY   the centre of an ornament

#include <map>
#include <string>
#include <vector>

struct MapPoint {
    float fx = 0, fy = 0;
};

class WorldMapPositions {
public:
    static constexpr int kWorld1Levels = 105;
    static constexpr int kWorld1Secrets = 18;
    static constexpr int kWorld2Levels = 16; // 106-120 and the button after level 120
    static constexpr int kWorld2Secrets = 2;

    struct World {
        std::vector<MapPoint> levels;
        std::vector<MapPoint> secrets;
        std::map<std::string, MapPoint> ornaments;
    };

    // The table in use (loaded on first use).
    static const WorldMapPositions& get();
    // Forgets the table in use; the next get() looks for the file again.
    static void reload();
    // The table built into the game.
    static WorldMapPositions builtIn();

    // Reads the text format above. False, with a reason, when a line cannot
    // be read, a value is outside 0..1 or a world has the wrong number of
    // buttons.
    static bool parse(const std::string& text, WorldMapPositions& out, std::string& error);

    // World 1 or 2 (anything else reads as world 1).
    const World& world(int w) const { return w == 2 ? world2_ : world1_; }
    // An ornament's centre, or `fallback` when the table does not name it.
    MapPoint ornament(int w, const std::string& name, MapPoint fallback) const;
    // "built-in" or the file the table came from.
    const std::string& source() const { return source_; }

private:
    World world1_, world2_;
    std::string source_ = "built-in";
};
