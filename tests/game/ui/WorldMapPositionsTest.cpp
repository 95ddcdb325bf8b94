// The table of button positions: complete, on the map, the same as the
// designers' file, readable along the path, and a broken file is refused.

#include "game/ui/WorldMapTest.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Checks the button table by itself, as text, and through the map that uses it. Positions are
// fractions of the map's size, so distances are measured only after scaling to a map of 2048 by
// 4096 points. The built-in table is compared with the file in the assets, and parse() is given
// damaged copies of that file. The last test puts a file among the resources, where reload() has
// to run before the table or a newly opened map shows the change.
constexpr float kMapW = 2048, kMapH = 4096;   // the map at the middle resolution class
// 110 * 0.85 makes 93.5 points, the smallest distance allowed between two button centres.
constexpr float kButton = 110 * 0.85f;       // a level button's width on that map

// A file that cannot be opened gives an empty string; parse() refuses that, so a wrong path shows
// up as a failed test.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each axis is scaled by its own side before the distance is taken: a step of 0.01 is 20.48 points
// across but 40.96 points up.
float apart(MapPoint a, MapPoint b) { return std::hypot((a.fx - b.fx) * kMapW, (a.fy - b.fy) * kMapH); }

class WorldMapPositionsTest : public WorldMapWorld {};

} // namespace

TEST_F(WorldMapPositionsTest, TheTableHoldsEveryButtonOnTheMap) {
    const WorldMapPositions t = WorldMapPositions::builtIn();
    struct Case {
        int world;
        size_t levels, secrets;
    };
    for (const Case& c : {Case{1, 105, 18}, Case{2, 16, 2}}) {
        SCOPED_TRACE(c.world);
        const auto& w = t.world(c.world);
        ASSERT_EQ(w.levels.size(), c.levels);
        ASSERT_EQ(w.secrets.size(), c.secrets);
        // Whole buttons stay on the map, clear of its frame.
        std::vector<MapPoint> all(w.levels);
        all.insert(all.end(), w.secrets.begin(), w.secrets.end());
        // Half a button is 46.75 points, so fx must lie between about 0.023 and 0.977, and fy
        // between about 0.011 and 0.989.
        for (const MapPoint& p : all) {
            EXPECT_GT(p.fx * kMapW, kButton / 2);
            EXPECT_LT(p.fx * kMapW, kMapW - kButton / 2);
            EXPECT_GT(p.fy * kMapH, kButton / 2);
            EXPECT_LT(p.fy * kMapH, kMapH - kButton / 2);
        }
        // No two buttons overlap.
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) EXPECT_GE(apart(all[i], all[j]), kButton) << i << " " << j;
        // The path reads: each level a short step from the one before.
        for (size_t i = 1; i < w.levels.size(); ++i) EXPECT_LT(apart(w.levels[i - 1], w.levels[i]), 3.2f * kButton) << i;
    }
    // The second world's park is the open quarter (bottom left).
    for (const MapPoint& p : t.world(2).levels) {
        EXPECT_LT(p.fx, 0.5f);
        EXPECT_LT(p.fy, 0.5f);
    }
    // The fixed first rows.
    EXPECT_FLOAT_EQ(t.world(1).levels[0].fx, 0.0726f);
    EXPECT_FLOAT_EQ(t.world(1).levels[0].fy, 0.1313f);
    EXPECT_FLOAT_EQ(t.world(1).secrets[1].fx, 0.7665f);
    EXPECT_FLOAT_EQ(t.world(2).secrets[1].fy, 0.0261f);
}

TEST_F(WorldMapPositionsTest, TheBuiltInTableIsTheDesignersFile) {
    const std::string file = std::string(NOCTURNA_TEST_DATA) + "/../../assets/worldmap.txt";
    WorldMapPositions fromFile;
    std::string error;
    ASSERT_TRUE(WorldMapPositions::parse(readFile(file), fromFile, error)) << error;
    const WorldMapPositions built = WorldMapPositions::builtIn();
    for (int w : {1, 2}) {
        const auto& a = built.world(w);
        const auto& b = fromFile.world(w);
        // The loop below indexes both lists with the same i, so a difference in length has to end
        // the test here.
        ASSERT_EQ(a.levels.size(), b.levels.size());
        for (size_t i = 0; i < a.levels.size(); ++i) {
            EXPECT_FLOAT_EQ(a.levels[i].fx, b.levels[i].fx) << w << " level " << i;
            EXPECT_FLOAT_EQ(a.levels[i].fy, b.levels[i].fy) << w << " level " << i;
        }
        for (size_t i = 0; i < a.secrets.size(); ++i) {
            EXPECT_FLOAT_EQ(a.secrets[i].fx, b.secrets[i].fx) << w << " secret " << i;
            EXPECT_FLOAT_EQ(a.secrets[i].fy, b.secrets[i].fy) << w << " secret " << i;
        }
        EXPECT_EQ(a.ornaments.size(), b.ornaments.size());
    }
}

TEST_F(WorldMapPositionsTest, ABrokenTableIsRefusedWithAReason) {
    const std::string good = readFile(std::string(NOCTURNA_TEST_DATA) + "/../../assets/worldmap.txt");
    struct Case {
        std::string text;
        const char* reason;
    };
    // A line added to the good text makes a 106th level in the first world, one too many. The line
    // with 1.5 also adds a level, yet the reason must be the range, so that is reported ahead of
    // the count.
    const Case cases[] = {
        {good + "world1.level 0.5\n", "two numbers"},
        {good + "world1.level 0.5 0.5\n", "world1.level"},
        {good + "world3.level 0.5 0.5\n", "unknown entry"},
        {"world1.level 1.5 0.2\n" + good, "outside the map"},
        {"", "world1.level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        WorldMapPositions t;
        std::string error;
        EXPECT_FALSE(WorldMapPositions::parse(c.text, t, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(WorldMapPositionsTest, AFileInTheResourcesReplacesTheTableAndTheMapFollowsIt) {
    std::string text = readFile(std::string(NOCTURNA_TEST_DATA) + "/../../assets/worldmap.txt");
    const std::string first = "world1.level 0.0726 0.1313";
    // The replacement depends on this exact spelling in the file; without a match, replace() would
    // throw on npos.
    ASSERT_NE(text.find(first), std::string::npos);
    text.replace(text.find(first), first.size(), "world1.level 0.2500 0.2000");
    {
        // The inner block closes the stream, so the text is on disk before reload() reads it.
        std::ofstream out(resources->file("worldmap.txt"));
        out << text;
    }
    WorldMapPositions::reload();
    EXPECT_EQ(WorldMapPositions::get().source(), resources->file("worldmap.txt"));
    openMap();
    // The new line's 0.25 and 0.2 put the button at 512 and 819.2 points.
    EXPECT_FLOAT_EQ(button(1)->getPositionX(), 0.25f * kMapW);
    EXPECT_FLOAT_EQ(button(1)->getPositionY(), 0.2f * kMapH);

    // A damaged file leaves the built-in table in use.
    {
        // Opening the stream for writing empties the file, so the damaged line is all it holds.
        std::ofstream out(resources->file("worldmap.txt"));
        out << "world1.level nonsense\n";
    }
    WorldMapPositions::reload();
    EXPECT_EQ(WorldMapPositions::get().source(), "built-in");
    EXPECT_TRUE(java->logged("worldmap.txt"));
}
