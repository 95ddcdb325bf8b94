// nocturna-sim campaign on a few levels: the report and the chart it writes.

#include "../sim/PlayTestKit.h"

using namespace playkit;

TEST(CampaignReport, WritesTheTablesAndTheChart) {
    Folder f;
    const std::string out = f.file("docs");
    SimResult r = f.sim("campaign --levels " + quoted(kLevels) + " --games 2 --level 1-3,6,10001 --jobs 2 --out " +
                        quoted(out));
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value summary = parseJson(r.out);
    EXPECT_EQ(summary["games"].asInt(), 2);
    EXPECT_EQ(summary["levels"].asInt(), 5);
    EXPECT_EQ(summary["report"].asString(), out + "/levels.md");

    const std::string md = slurp(out + "/levels.md");
    for (const char* part : {"# Levels: how the bots fare", "`nocturna-sim campaign --games 2 --seed 1 --level 1-3,6,10001`",
                             "![The greedy bot's win rate and mean stars along the campaign](levels.png)",
                             "## Against the targets", "## The ten hardest", "## The ten easiest",
                             "## First appearances", "| webs | 6 |", "## World 1, levels 1-10: First Night",
                             "## Secret levels 1-20", "| 1 | first matches on a rounded board | score | 10 moves | 6 |",
                             "| S1 |"})
        EXPECT_NE(md.find(part), std::string::npos) << part << "\n" << md;
    EXPECT_EQ(md.find("| 4 |"), std::string::npos) << "only the levels asked for";

    const std::string png = slurp(out + "/levels.png");
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // The same run writes the same report.
    SimResult again = f.sim("campaign --levels " + quoted(kLevels) + " --games 2 --level 1-3,6,10001 --jobs 1 --out " +
                            quoted(out));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(slurp(out + "/levels.md"), md);
}

TEST(CampaignReport, AFolderThatCannotBeMadeIsABadArgument) {
    Folder f;
    const std::string file = f.write("taken", "not a folder");
    SimResult r = f.sim("campaign --levels " + quoted(kLevels) + " --games 1 --level 1 --out " + quoted(file + "/docs"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot be made"), std::string::npos) << r.err;
}
