// nocturna-sim end to end: the built program run with real arguments.

#include "game/board/BoardSnapshot.h"
#include "game/leveldata/Tutorial.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>

namespace {

// sim() puts this path between single quotes, so a build folder with a space in its name still
// works.
const std::string kSim = std::string(NOCTURNA_BINARY_DIR) + "/tools/sim/nocturna-sim";
const std::string kData = NOCTURNA_TEST_DATA;
// Climbs two folders from the test data to the table in the source tree, so a test can name a
// table without needing the build to have copied one.
const std::string kLevels = kData + "/../../assets/levels/levels.txt";

struct SimRun {
    // Stays -1 unless the command exited by itself, a value that neither of the expected codes 0
    // and 2 can match.
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up in the
// checks on its text and not here.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// CTest runs the cases as parallel processes: every file a case writes
// carries the process id so that no two cases share one.
std::string tempPath(const std::string& name) {
    // The name is the same for every call in one process, so a second write under it replaces the
    // first.
    return testing::TempDir() + "/sim-" + std::to_string(getpid()) + "-" + name;
}

// The shell splits `args`, so a caller must quote any path or value holding spaces itself. Each
// run truncates the same two files, and both are read into the result before returning; that is
// why a test may hold one run's output while it starts another.
SimRun sim(const std::string& args) {
    const std::string out = tempPath("out.txt"), err = tempPath("err.txt");
    std::string cmd = "'" + kSim + "' " + args + " >'" + out + "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    SimRun r;
    // system() returns a wait status, not an exit code: on Linux an exit with 2 comes back as 512,
    // and WEXITSTATUS turns it into 2 again.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// A parse error is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The test then goes on with whatever was parsed, and the message
// carries the whole text.
Json::Value json(const std::string& text) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value v;
    std::string errs;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errs)) << errs << "\n" << text;
    return v;
}

std::string fixture(const std::string& name) { return kData + "/snapshots/" + name; }

std::string writeTemp(const std::string& name, const std::string& text) {
    std::string path = tempPath(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path) << text;
    return path;
}

// Names the source table explicitly; a run without it depends on the tool finding a table by
// itself.
std::string withLevels(const std::string& args) { return args + " --levels '" + kLevels + "'"; }

} // namespace

TEST(Sim, HelpListsTheCommands) {
    SimRun r = sim("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("nocturna-sim board --level N"), std::string::npos);
    EXPECT_NE(r.out.find("nocturna-sim move --snapshot FILE --swap X,Y,DIR"), std::string::npos);
    // Help is also accepted after a command, and the options that command requires are then not
    // asked for.
    EXPECT_EQ(sim("move --help").code, 0);
}

TEST(Sim, BadInputIsOneLineOnStderrAndExitTwo) {
    // Valid JSON with the wrong shape, one row of one cell, so it gets past the parser and must
    // fail on the row count.
    const std::string bad = writeTemp("bad.json", "{\"level\": 1, \"rows\": [[1]]}");
    // Cut off after the comma. The last case also uses this file as if it were a folder: nothing
    // can be created below a regular file, whatever the user's rights.
    const std::string notJson = writeTemp("not.json", "{\"level\": 1,");
    const std::string empty = writeTemp("empty-levels.txt", "# no level here\n\n");
    // 5000 nested lists, against jsoncpp's default stack limit of 1000, which it reports by
    // throwing an exception and not by returning false.
    const std::string deep =
        writeTemp("deep.json", "{\"level\": 1, \"rows\": " + std::string(5000, '[') + std::string(5000, ']') + "}");
    struct Case {
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"", "Usage"},
        {"fly", "unknown command \"fly\""},
        {"board", "--level N is required"},
        {"board --level seven", "bad level \"seven\""},
        {"board --level 1 --seed -2", "bad seed"},
        {"board --level 1 --colour red", "unexpected argument \"--colour\""},
        {"board --level", "--level needs a value"},
        {"move --swap 1,1,up", "--snapshot FILE is required"},
        {"move --snapshot '" + fixture("row-four.json") + "'", "at least one --swap"},
        {"move --snapshot '" + fixture("row-four.json") + "' --swap 9,0,up", "bad --swap \"9,0,up\""},
        {"move --snapshot '" + fixture("row-four.json") + "' --swap 1,1,sideways", "DIR must be"},
        {"move --snapshot '" + fixture("row-four.json") + "' --swap 1,1,up --stop never", "bad --stop \"never\""},
        {"move --snapshot /nonexistent.json --swap 1,1,up", "cannot be read"},
        {"move --snapshot '" + bad + "' --swap 1,1,up", "rows: must be a list of 9 rows"},
        {"move --snapshot '" + notJson + "' --swap 1,1,up", "not valid JSON"},
        {"board --level 1 --levels /nonexistent/levels.txt", "cannot be read"},
        // A level without a record of its own, or a number strtoll would bend.
        {"board --level 0", "bad level \"0\""},
        {"board --level -1", "bad level \"-1\""},
        {"board --level 121", "bad level \"121\""},
        {"board --level +5", "bad level \"+5\""},
        {"board --level ' 5'", "bad level \" 5\""},
        {"board --level 1 --seed ' 3'", "bad seed"},
        // A table with errors is not used quietly.
        {"board --level 1 --levels '" + kData + "/level-table-errors.txt'", "level-table-errors.txt:"},
        {"board --level 1 --levels '" + empty + "'", "empty-levels.txt: holds no level"},
        // Deeper than the JSON reader's stack limit: a bad snapshot, not an abort.
        {"move --snapshot '" + deep + "' --swap 1,1,up", "not valid JSON"},
        // Outputs that cannot be written are refused before the run.
        {"picture --level 1 --out /nonexistent/board.png", "/nonexistent does not exist"},
        {"picture --level 1 --out '" + testing::TempDir() + "'", "is a folder"},
        {"shots --snapshot '" + fixture("row-four.json") + "' --swap 1,1,up --at 0.5 --out /nonexistent/shot",
         "/nonexistent does not exist"},
        {"autoplay --level 1 --games 1 --record '" + notJson + "/records'", "cannot be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        SimRun r = sim(c.args);
        EXPECT_EQ(r.code, 2);
        // Without any arguments the usage text goes to standard output, still with exit code 2, so
        // the checks on stderr below do not apply.
        if (c.args.empty()) {
            EXPECT_NE(r.out.find(c.message), std::string::npos);
            continue;
        }
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(r.err.rfind("nocturna-sim: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline must also be the last character. An empty text would pass this line,
        // since npos equals size_t(0) - 1, but it already fails the prefix check above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(Sim, BoardPrintsTheBuiltBoardAsASnapshot) {
    SimRun r = sim(withLevels("board --level 14 --seed 3"));
    ASSERT_EQ(r.code, 0) << r.err;
    BoardSnapshot s;
    std::string error;
    // Read back with the game's own snapshot parser, so the printed board must be in the format
    // the game accepts, not just valid JSON.
    ASSERT_TRUE(BoardSnapshot::parse(r.out, s, error)) << error << "\n" << r.out;
    EXPECT_EQ(s.level, 14);
    EXPECT_EQ(s.seed, 3u);
    EXPECT_EQ(s.cell(1, 1).type, 0) << "level 14 has holes in row 1";
    EXPECT_EQ(s.cell(0, 6).webState, 4) << "and cocoons along row 6";
    EXPECT_EQ(*s.session.movesLeft, 25);
    // Compares the complete output text, so any part that varied from run to run would fail here,
    // not only the pieces.
    EXPECT_EQ(sim(withLevels("board --level 14 --seed 3")).out, r.out) << "the same seed, the same board";
    EXPECT_NE(sim(withLevels("board --level 14 --seed 4")).out, r.out);
}

TEST(Sim, BoardFindsTheLevelTableInTheResources) {
    // Needs the table in the build's resource folder; without it the case is skipped, not failed.
    if (!std::ifstream(std::string(NOCTURNA_TEST_RESOURCES) + "/levels.txt"))
        GTEST_SKIP() << "the build has not copied the level table";
    SimRun r = sim("board --level 1 --seed 1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(json(r.out)["rows"][0][0].asInt(), 0) << "level 1's corners are holes";
}

// A tutorial level is built as a new player meets it: every coloured cell
// takes the script's fixed colour, whatever the seed. An ordinary level
// does not.
TEST(Sim, ATutorialLevelsBoardShowsItsFixedColours) {
    struct Case {
        int level;
        bool fixed;
    } cases[] = {{1, true}, {4, true}, {26, true}, {11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const std::vector<int> table = Tutorial::levelColorTable(c.level);
        // An empty table means the level has no fixed colours. The check also protects the
        // indexing below, which would read out of bounds on an empty table.
        ASSERT_EQ(table.empty(), !c.fixed);
        for (int seed : {1, 2}) {
            SimRun r = sim(withLevels("board --level " + std::to_string(c.level) + " --seed " + std::to_string(seed)));
            ASSERT_EQ(r.code, 0) << r.err;
            const Json::Value rows = json(r.out)["rows"];
            // Seed 1 is compared with seed 3 and seed 2 with seed 4.
            if (!c.fixed) {
                // Random colours: another seed, another board.
                EXPECT_NE(json(sim(withLevels("board --level 11 --seed " + std::to_string(seed + 2))).out)["rows"], rows);
                continue;
            }
            int checked = 0;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x) {
                    // The table is stored row by row: x 2, y 4 is entry 9 * 4 + 2 = 38.
                    const int want = table[size_t(9 * y + x)];
                    const Json::Value& cell = rows[y][x];
                    // A cell is printed either as a bare colour number or as an object with a
                    // "color" field, and both forms occur in a board.
                    const int colour = cell.isObject() ? cell["color"].asInt() : cell.asInt();
                    // Skips cells the script leaves open (0) and cells without one of the six
                    // colours, such as a hole, which prints as 0.
                    if (want == 0 || colour < 1 || colour > 6) continue;
                    EXPECT_EQ(colour, want) << x << "," << y;
                    ++checked;
                }
            // The skips above could otherwise let the test pass without comparing anything; more
            // than 30 of the 81 cells must really have been checked.
            EXPECT_GT(checked, 30);
        }
    }
}

// Swapping column 2, row 5 upwards completes a line in row 4 over columns 0 to 3. Stopping before
// the refill keeps the matched cells visible: the moved piece has become a fire and the other
// three are marked for deletion.
TEST(Sim, MoveStoppedBeforeTheRefillShowsThePass) {
    SimRun r = sim(withLevels("move --snapshot '" + fixture("row-four.json") + "' --swap 2,5,up --stop before-refill"));
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value v = json(r.out);
    EXPECT_EQ(v["result"].asString(), "played");
    EXPECT_EQ(v["score"].asInt(), 40);
    // The snapshot starts with 8 moves, and the swap costs one.
    EXPECT_EQ(v["movesLeft"].asInt(), 7);
    EXPECT_FALSE(v["levelOver"].asBool());
    EXPECT_EQ(v["counters"]["potionsLeft"].size(), 3u);
    // Rows come first: rows[y][x], so this is column 2 of row 4.
    const Json::Value& fire = v["rows"][4][2];
    EXPECT_EQ(fire["type"].asInt(), 2);
    EXPECT_EQ(fire["color"].asInt(), 1);
    EXPECT_FALSE(fire["markedToDelete"].asBool());
    for (int x : {0, 1, 3}) {
        EXPECT_TRUE(v["rows"][4][x]["markedToDelete"].asBool()) << x;
        EXPECT_EQ(v["rows"][4][x]["color"].asInt(), 7) << x;
    }
    const Json::Value& events = v["events"];
    // Must be fatal, as the lines below read the first event.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0]["t"].asDouble(), 0);
    EXPECT_EQ(events[0]["sound"].asString(), "Swipe.mp3");
    int points = 0;
    bool fireSound = false;
    // An event may carry points, a sound or neither, so each field is tested before it is read.
    // The points are summed because the 40 may be spread over several events, all of them in row
    // 4.
    for (const auto& e : events) {
        if (e.isMember("points")) {
            points += e["points"].asInt();
            EXPECT_EQ(e["y"].asInt(), 4);
        }
        if (e.isMember("sound") && e["sound"].asString() == "MagicFireCreation.mp3") {
            fireSound = true;
            EXPECT_NEAR(e["t"].asDouble(), 0.25, 0.02);
        }
        // The landing sound belongs to the refill; the next test, which runs the move to its end,
        // expects it.
        EXPECT_FALSE(e.isMember("sound") && e["sound"].asString() == "OrbLand.mp3") << "nothing fell yet";
    }
    EXPECT_EQ(points, 40);
    EXPECT_TRUE(fireSound);
}

TEST(Sim, MoveToItsEndUnlocksTheBoard) {
    SimRun r = sim(withLevels("move --snapshot '" + fixture("row-four.json") + "' --swap 2,5,up"));
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value v = json(r.out);
    EXPECT_EQ(v["result"].asString(), "played");
    // Only a lower bound: the pieces that fall in may form further matches and add to the 40.
    EXPECT_GE(v["score"].asInt(), 40);
    for (const auto& row : v["rows"])
        for (const auto& cell : row)
            if (cell.isObject()) {
                EXPECT_FALSE(cell["markedToDelete"].asBool());
            }
    bool landed = false;
    for (const auto& e : v["events"]) landed |= e.isMember("sound") && e["sound"].asString() == "OrbLand.mp3";
    EXPECT_TRUE(landed);
}

TEST(Sim, SwapsPlayInTurnAndTheLastOneIsReported) {
    struct Case {
        std::string swaps;
        const char* result;
        int movesLeft;
    };
    // A swap that is undone or refused costs no move, so 8 remain. In the last case the first swap
    // is played, 8 to 7, and the second is refused: the result is that of the last swap while the
    // count covers both. The exit code is 0 in every case.
    const Case cases[] = {
        {"--swap 6,6,right", "undone", 8},
        {"--swap 0,0,up", "refused", 8},
        {"--swap 2,5,up --swap 0,0,up", "refused", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swaps);
        SimRun r = sim(withLevels("move --snapshot '" + fixture("row-four.json") + "' " + c.swaps));
        ASSERT_EQ(r.code, 0) << r.err;
        Json::Value v = json(r.out);
        EXPECT_EQ(v["result"].asString(), c.result);
        EXPECT_EQ(v["movesLeft"].asInt(), c.movesLeft);
    }
}

TEST(Sim, TheLastMoveEndsTheLevel) {
    std::string text = slurp(fixture("row-four.json"));
    size_t at = text.find("\"movesLeft\": 8");
    // Fails here if the fixture's wording changes, before replace() is called with npos, which
    // would throw.
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of the text searched for, quotes and space included.
    text.replace(at, 14, "\"movesLeft\": 1");
    SimRun r = sim(withLevels("move --snapshot '" + writeTemp("last-move.json", text) + "' --swap 2,5,up"));
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value v = json(r.out);
    EXPECT_EQ(v["movesLeft"].asInt(), 0);
    EXPECT_TRUE(v["levelOver"].asBool());
    // Running out of moves ends the level, but in this snapshot that does not count as a loss.
    EXPECT_FALSE(v["levelLost"].asBool());
}

TEST(Sim, ObstaclesReportTheirCounters) {
    SimRun r = sim(withLevels("move --snapshot '" + fixture("obstacles.json") + "' --swap 3,7,up --stop before-refill"));
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value v = json(r.out);
    EXPECT_EQ(v["counters"]["websLeft"].asInt(), 1) << "the web went, the cocoon is a web now";
    EXPECT_EQ(v["counters"]["iceLeft"].asInt(), 1);
    // Column 2 of row 5 holds the web that remains of the cocoon; a cocoon has state 4, as on
    // level 14 above.
    EXPECT_EQ(v["rows"][5][2]["webState"].asInt(), 3);
    // 15 + 20 + 20 = 55 points, all scored before anything falls.
    EXPECT_EQ(v["score"].asInt(), 3 * 5 + 20 + 20);
}
