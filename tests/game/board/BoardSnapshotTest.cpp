// Board snapshots: what they may hold, what they refuse, how a board is
// built from one, and that a captured board reads back the same.

#include "BoardTestKit.h"

using kit::BoardTest;
using kit::put;

namespace {

// Rows as JSON in which only the cell at x = 0, y = 0 is chosen by the caller. The columns are
// full of equal numbers, which does no harm here: parsing checks the form of the cells and not
// whether they make runs.
std::string rowsOf(const std::string& cell00) {
    std::string rows = "[[" + cell00 + ",1,2,3,4,5,6,1,2]";
    for (int y = 1; y < 9; ++y) rows += ",[1,2,3,4,5,6,1,2,3]";
    return rows + "]";
}

} // namespace

class SnapshotTest : public BoardTest {};

TEST_F(SnapshotTest, BadSnapshotsAreRefusedNamingTheFieldAndCell) {
    // The message needs to be only a part of the error, so the wording around it may change
    // without touching the cases.
    struct Case {
        const char* what;
        std::string json;
        const char* message; // a part of the error
    };
    // Rows that parse, so that a case which uses them can be refused only for the field it gets
    // wrong.
    const std::string good = rowsOf("1");
    // The short row is made by cutting: find gives the end of the first row, and one further is
    // the comma before the second, so [[1,2] is followed by the eight whole rows. The cases on
    // single cells put their text at (0, 0) through rowsOf, which is why the range error names
    // rows[0][0].
    const Case cases[] = {
        {"not JSON", "{\"level\": 1, \"rows\": [", "not valid JSON"},
        {"not an object", "[1, 2]", "must be a JSON object"},
        {"no level", "{\"rows\": " + good + "}", "\"level\" is missing"},
        {"no rows", "{\"level\": 1}", "\"rows\" is missing"},
        {"unknown top field", "{\"level\": 1, \"rows\": " + good + ", \"extra\": 1}", "unknown field \"extra\""},
        {"level not a number", "{\"level\": \"one\", \"rows\": " + good + "}", "\"level\" must be a whole number"},
        {"negative seed", "{\"level\": 1, \"seed\": -4, \"rows\": " + good + "}", "\"seed\""},
        {"eight rows", "{\"level\": 1, \"rows\": [[1,2,3,4,5,6,1,2,3]]}", "rows: must be a list of 9 rows"},
        {"a short row", "{\"level\": 1, \"rows\": [[1,2]" + good.substr(good.find("],") + 1) + "}", "rows[0]"},
        {"short cell out of range", "{\"level\": 1, \"rows\": " + rowsOf("7") + "}", "rows[0][0] (x=0, y=0)"},
        {"unknown cell field", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":1,\"color\":2,\"colour\":3}") + "}",
         "unknown field \"colour\""},
        {"unused kind", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":5,\"color\":2}") + "}", "not a piece kind"},
        {"colour out of range", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":1,\"color\":9}") + "}",
         "\"color\" must be 1-7, found 9"},
        {"plain piece without colour", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":1}") + "}", "\"color\" is missing"},
        {"coloured wall", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":18,\"color\":3}") + "}", "must be 7"},
        {"frozen but not blocked", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":1,\"color\":3,\"frozen\":true}") + "}",
         "\"frozen\" needs"},
        {"blocked without ice or cocoon", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":10,\"color\":3}") + "}",
         "must be frozen or a cocoon"},
        {"cocoon with a colour", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":10,\"webState\":4,\"color\":2}") + "}",
         "must be 7"},
        {"web state 5", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":1,\"color\":2,\"webState\":5}") + "}",
         "\"webState\" must be 1-4"},
        {"potion kind 3", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":8,\"potionKind\":3}") + "}", "potionKind"},
        {"negative life", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":14,\"life\":-1}") + "}", "\"life\""},
        {"flag not a boolean", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":1,\"color\":2,\"isTimeBooster\":1}") + "}",
         "true or false"},
        {"fractional value", "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":1,\"color\":2.5}") + "}", "whole number"},
        {"unknown session field", "{\"level\": 1, \"rows\": " + good + ", \"session\": {\"moves\": 3}}",
         "session: unknown field \"moves\""},
        {"spider counter 4", "{\"level\": 1, \"rows\": " + good + ", \"session\": {\"spiderCounter\": 4}}",
         "\"spiderCounter\" must be 0-3"},
        {"two potions", "{\"level\": 1, \"rows\": " + good + ", \"session\": {\"potionsLeft\": [1, 2]}}",
         "list of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardSnapshot s;
        std::string error;
        EXPECT_FALSE(BoardSnapshot::parse(c.json, s, error));
        // The error has to name the fault, so a refusal for some other reason fails the case.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

// The cell names only its kind and everything else has to be filled in. A bat may leave its colour
// out, while a plain piece without one is refused, as the test above shows.
TEST_F(SnapshotTest, CellsTakeTheConstructionDefaults) {
    BoardSnapshot s;
    std::string error;
    ASSERT_TRUE(BoardSnapshot::parse(
        "{\"level\": 1, \"rows\": " + rowsOf("{\"type\":9}") + "}", s, error))
        << error;
    // No seed is given, and that reads as 0.
    EXPECT_EQ(s.seed, 0u);
    const SnapshotCell& bat = s.cell(0, 0);
    EXPECT_EQ(bat.type, OrbType::Bat);
    EXPECT_EQ(bat.color, OrbColor::None);
    EXPECT_EQ(bat.webState, WebState::NoWeb);
    // True by default even for a piece that carries no bomb.
    EXPECT_TRUE(bat.bombArmed);
    // A bare number stands for a plain piece of that colour.
    EXPECT_EQ(s.cell(1, 0).type, OrbType::Normal);
    EXPECT_EQ(s.cell(1, 0).color, 1);
    EXPECT_EQ(s.cell(0, 1).color, 1) << "rows run from the top, cells from the left";
    // Here x = 8 and y = 0, the last cell of the first row. The cell at x = 0, y = 8 holds a 1, so
    // mixing up the two coordinates would show.
    EXPECT_EQ(s.cell(8, 0).color, 2);
}

TEST_F(SnapshotTest, ABoardIsTakenAsItStands) {
    // A ready-made run and no possible move: neither is touched.
    auto rows = kit::quietRows();
    // These three make the run in row 0; the pieces below are there for the counters.
    put(rows, 0, 0, "1");
    put(rows, 1, 0, "1");
    put(rows, 2, 0, "1");
    put(rows, 4, 4, "K");
    put(rows, 5, 5, "I2");
    put(rows, 6, 6, "V2");
    put(rows, 7, 7, "p4");
    put(rows, 1, 7, "f2");
    // The third argument is spliced in as session fields. They win over what level 14 would give:
    // 3 moves here and not its 25.
    Board& b = make(14, rows, "\"score\": 250, \"movesLeft\": 3, \"spiderCounter\": 2");
    EXPECT_EQ(b.orbAt(1, 0).color, 1);
    // Counts cells and not runs, so one line of three gives 3.
    EXPECT_EQ(kit::cellsInRuns(b), 3);
    EXPECT_FALSE(b.locked);
    // A recolouring would have announced itself with a message, so none shows that the board was
    // not shuffled.
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(host.score(), 250);
    EXPECT_EQ(host.movesLeft(), 3);
    EXPECT_EQ(b.spiderCounter, 2);
    // Counters as the layout would have counted the cells.
    EXPECT_EQ(b.websLeft, 2);
    // The frozen piece only; a cocoon counts as a web and not as ice.
    EXPECT_EQ(b.iceLeft, 1);
    // The frog and the penguin, each of which also has a counter of its own.
    EXPECT_EQ(b.enemiesLeft, 2);
    EXPECT_EQ(b.frogsLeft, 1);
    EXPECT_EQ(b.penguinsLeft, 1);
    EXPECT_EQ(b.websTotal, 2);
    EXPECT_EQ(b.potionsLeft, (std::array<int, 3>{1, 1, 0}));
    // No potion lies on the board yet, so all that are still wanted have to be created. With one
    // on the board the number drops, as the next test shows.
    EXPECT_EQ(b.potionsToCreate, (std::array<int, 3>{1, 1, 0}));
    // The level's own limit, which stays at 25 although the snapshot leaves only 3 moves.
    EXPECT_EQ(b.maxMoves, 25);
}

TEST_F(SnapshotTest, SessionDefaultsComeFromTheLevel) {
    auto rows = kit::quietRows();
    put(rows, 3, 3, "P1");
    Board& b = make(14, rows);
    EXPECT_EQ(host.movesLeft(), 25);
    EXPECT_EQ(host.score(), 0);
    // Level 14 wants one potion of kind 0 and one of kind 1. The P1 is the second of these, so
    // only the first is left to create.
    EXPECT_EQ(b.potionsToCreate, (std::array<int, 3>{1, 0, 0})) << "the potion on the board is one of them";
    Board& timed = make(12, kit::quietRows(2));
    EXPECT_FLOAT_EQ(host.secondsLeft(), 60);
    // In a level played against the clock -1 stands for no limit on moves.
    EXPECT_EQ(host.movesLeft(), -1);
    // -1 marks a level without orders; a 0, as in the next board, is a quantity like any other.
    EXPECT_EQ(timed.orderQuantity, (std::array<int, 3>{-1, -1, -1}));
    Board& orders = make(106, kit::quietRows(), "\"orderQuantity\": [3, 0, 9]");
    EXPECT_EQ(orders.orderQuantity, (std::array<int, 3>{3, 0, 9}));
    // What the level asked for at its start is kept apart from what is left, so the snapshot's 3,
    // 0 and 9 do not change it.
    EXPECT_EQ(orders.orderQuantityInitial, (std::array<int, 3>{20, 30, 20}));
}

TEST_F(SnapshotTest, ACapturedBoardReadsBackTheSame) {
    auto rows = kit::movableRows();
    // One token of each sort, so that each field of a cell has a value other than its default
    // somewhere on the board.
    const char* tokens[] = {"F1", "C2", "S3", "B", "T", "P2", "K", "I2", "W3", "V1", "X4", "f3", "s2", "p9",
                            "b1:5", "u2:7", "h3", "0"};
    int i = 0;
    // The whole-number division comes first, so tokens 0 to 8 fill row 0 and tokens 9 to 17 fill
    // row 2. The eleventh, X4 with i = 10, lands at x = 1, y = 2.
    for (const char* t : tokens) put(rows, i % 9, i / 9 * 2, t), ++i;
    Board& b = make(109, rows, "\"score\": 1234, \"movesLeft\": 17, \"timeBoosterCounter\": 4", 99);
    // The seed is handed to capture separately, the same 99 that the board was made with.
    BoardSnapshot captured = BoardSnapshot::capture(b, 99);
    BoardSnapshot again;
    std::string error;
    ASSERT_TRUE(BoardSnapshot::parse(captured.toJson(), again, error)) << error << "\n" << captured.toJson();
    // Equal text shows that reading loses nothing that was written. It would not notice a field
    // that is left out of the text, so the cells are also compared with the live board below.
    EXPECT_EQ(again.toJson(), captured.toJson());
    EXPECT_EQ(again.level, 109);
    EXPECT_EQ(again.seed, 99u);
    EXPECT_EQ(*again.session.score, 1234);
    EXPECT_EQ(*again.session.timeBoosterCounter, 4);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const Orb& o = b.orbAt(x, y);
            const SnapshotCell& c = again.cell(x, y);
            // Numbers and flags are put into one list of ints, so a single check covers all nine
            // fields and a failure prints them side by side.
            EXPECT_EQ(std::vector<int>({c.type, c.color, c.webState, c.frozen, c.life, c.bombCountdown, c.bombArmed,
                                        c.potionKind, c.isTimeBooster}),
                      std::vector<int>({o.type, o.color, o.webState, o.frozen, o.life, o.bombCountdown, o.bombArmed,
                                        o.potionKind, o.isTimeBooster}))
                << x << "," << y;
        }
}

TEST_F(SnapshotTest, PlainCellsAreWrittenShort) {
    Board& b = make(1, kit::movableRows());
    EXPECT_EQ(BoardSnapshot::cellJson(b.orbAt(0, 0), false), "4");
    // The flag asks for passing state such as markedToDelete. A piece that has none is still
    // written as its bare colour.
    EXPECT_EQ(BoardSnapshot::cellJson(b.orbAt(0, 0), true), "4");
    b.orbAt(0, 0).markedToDelete = true;
    b.orbAt(0, 0).color = OrbColor::None;
    // Once marked, the piece no longer fits the short form and its fields are spelled out; 7 is
    // OrbColor::None.
    EXPECT_EQ(BoardSnapshot::cellJson(b.orbAt(0, 0), true), "{\"type\": 1, \"color\": 7, \"markedToDelete\": true}");
}
