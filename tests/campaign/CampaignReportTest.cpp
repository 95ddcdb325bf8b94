// nocturna-sim campaign on a few levels: the report and the chart it writes.

#include "../sim/PlayTestKit.h"

#include <regex>

using namespace playkit;

TEST(CampaignReport, WritesTheTablesAndTheChart) {
    Folder f;
    const std::string out = f.file("docs");
    // Level 10001 is the secret level that the report calls S1. This run uses two jobs and the
    // repeat below uses one, so comparing their reports also shows that the job count leaves no
    // trace in the text.
    SimResult r = f.sim("campaign --levels " + quoted(kLevels) + " --games 2 --level 1-3,6,10001 --jobs 2 --out " +
                        quoted(out));
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value summary = parseJson(r.out);
    EXPECT_EQ(summary["games"].asInt(), 2);
    EXPECT_EQ(summary["levels"].asInt(), 5);
    EXPECT_EQ(summary["report"].asString(), out + "/levels.md");

    // Read before the second run, which writes to the same folder, so this copy still holds the
    // first run's text for the comparison at the end.
    const std::string md = slurp(out + "/levels.md");
    // The quoted command carries --seed 1 though none was passed, and leaves out --levels, --jobs
    // and --out. A job count in it would break the comparison of the two reports.
    for (const char* part : {"# Levels: how the bots fare", "`nocturna-sim campaign --games 2 --seed 1 --level 1-3,6,10001`",
                             "![The greedy bot's win rate and mean stars along the campaign](levels.png)",
                             "## Against the targets", "## The ten hardest", "## The ten easiest",
                             "## First appearances", "| webs | 6 |", "## World 1, levels 1-10: First Night",
                             "## Secret levels 1-20", "| 1 | first matches on a rounded board | score | 10 moves | 6 |",
                             "| S1 |", "## Score ÷ target along the campaign",
                             "![The greedy bot's median score over the target, level by level](levels-curve.png)",
                             "Every designed level lies in the band."})
        EXPECT_NE(md.find(part), std::string::npos) << part << "\n" << md;
    // The bars make this match a whole cell, so 14 or 40 does not trip it.
    EXPECT_EQ(md.find("| 4 |"), std::string::npos) << "only the levels asked for";

    for (const char* chart : {"/levels.png", "/levels-curve.png"}) {
        const std::string png = slurp(out + chart);
        ASSERT_GT(png.size(), 1000u) << chart;
        // The PNG signature is eight bytes: 0x89, the letters PNG, CR, LF, 0x1A and LF.
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << chart;
    }
    // Levels 1-3, 6 and S1 are all rows the game design fixes: starred
    // in the curve, never off the band.
    EXPECT_TRUE(std::regex_search(md, std::regex(R"(\| 1-10 \| [0-9.]+\* \| [0-9.]+\* \| [0-9.]+\* \| +\| +\| [0-9.]+\* \|)")))
        << md;
    EXPECT_EQ(summary["scoreOffBand"].size(), 0u);

    // The same run writes the same report.
    SimResult again = f.sim("campaign --levels " + quoted(kLevels) + " --games 2 --level 1-3,6,10001 --jobs 1 --out " +
                            quoted(out));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(slurp(out + "/levels.md"), md);
}

TEST(CampaignReport, DesignedLevelsOffTheScoreBandAreListedAndFixedRowsAreNot) {
    Folder f;
    // Level 1 wins with any score (target 1) and level 2 cannot be won (an
    // unreachable target): both far off the band. Level 2's note says the
    // game design fixes it, so only level 1 counts.
    std::string table = slurp(f.smallTable());
    // The newline in the search text keeps a row such as level 20 from matching. The note must
    // land directly above its row.
    table.insert(table.find("level 2\n"), "# level 2: a row of the game design\n"
                                          "#   header values fixed by the game design\n");
    const std::string levels = f.write("noted.txt", table);
    const std::string out = f.file("docs");
    SimResult r = f.sim("campaign --levels " + quoted(levels) + " --games 2 --level 1-2 --jobs 2 --out " + quoted(out));
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value summary = parseJson(r.out);
    // Fatal on a mismatch, because the next line reads element 0.
    ASSERT_EQ(summary["scoreOffBand"].size(), 1u) << r.out;
    EXPECT_EQ(summary["scoreOffBand"][0].asInt(), 1);

    const std::string md = slurp(out + "/levels.md");
    EXPECT_NE(md.find("Outside the band (in bold above):"), std::string::npos) << md;
    // Level 1 is the first cell after the row's label, so bold opening right there is level 1's.
    EXPECT_NE(md.find("| 1-10 | **"), std::string::npos) << "level 1 in bold\n" << md;
    // Any score over the unreachable target rounds to 0. Bold marks would stand between the bar
    // and the digit and break the match.
    EXPECT_NE(md.find("| 0* |"), std::string::npos) << "level 2 starred, not bold\n" << md;
    EXPECT_EQ(md.find("Every designed level lies in the band."), std::string::npos);
}

TEST(CampaignReport, AFolderThatCannotBeMadeIsABadArgument) {
    Folder f;
    // A regular file stands where a parent folder is needed, so creating docs below it fails
    // whatever the user's permissions.
    const std::string file = f.write("taken", "not a folder");
    SimResult r = f.sim("campaign --levels " + quoted(kLevels) + " --games 1 --level 1 --out " + quoted(file + "/docs"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot be made"), std::string::npos) << r.err;
}
