// The player's actions: their text, and apply() taking or refusing each
// on a board at rest, a refusal changing nothing.

#include "BoardTestKit.h"

#include "game/board/PlayerAction.h"
#include "game/board/SpecialCombos.h"

namespace {

using kit::BoardTest;
using kit::put;
using kit::quietRows;

// Accepted texts must survive parsing and text() unchanged; refused ones must give the exact
// reason.
TEST(PlayerActionText, SwapsReadBackAsWritten) {
    struct Case {
        const char* text;
        bool ok;
        const char* reason;
    };
    // The coordinates and the shape are judged before the direction word: "3,4" has no third part
    // and gets the X,Y,DIR message, while "3,4,sideways" gets as far as the direction and is
    // refused there.
    const Case cases[] = {
        {"3,4,right", true, ""},   {"0,0,down", true, ""},   {"8,8,up", true, ""},  {"5,1,left", true, ""},
        {"9,4,left", false, "expected X,Y,DIR with X and Y in 0-8"},
        {"3,4", false, "expected X,Y,DIR with X and Y in 0-8"},
        {"a,4,up", false, "expected X,Y,DIR with X and Y in 0-8"},
        {"3,4,sideways", false, "DIR must be right, left, down or up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlayerAction a;
        std::string reason;
        EXPECT_EQ(PlayerAction::parseSwap(c.text, a, reason), c.ok);
        if (c.ok) EXPECT_EQ(a.text(), c.text);
        else EXPECT_EQ(reason, c.reason);
    }
    EXPECT_EQ(PlayerAction::broom(2, 7).text(), "broom 2,7");
    EXPECT_EQ(PlayerAction::bat(4, 4).text(), "bat 4,4");
    EXPECT_EQ(PlayerAction::wizard().text(), "wizard");
    EXPECT_EQ(PlayerAction::wand({{1, 1}, {2, 1}}).text(), "wand 1,1;2,1");
}

using PlayerActionTest = kit::GameEffectsTest;

// The special cells are set once in the rows, and each case plays a single action on a board built
// from them.
TEST_F(PlayerActionTest, EachIsTakenOrRefusedWithoutAChange) {
    auto rows = quietRows();
    put(rows, 0, 0, "0");  // a hole
    put(rows, 2, 2, "P0"); // a potion
    put(rows, 6, 6, "T");  // a bat
    put(rows, 4, 4, "X2"); // a wall
    struct Case {
        const char* what;
        PlayerAction action;
        bool taken;
    };
    // A swap is a cell and a step: 1,0 with step -1,0 lands on the hole at 0,0, and 8,3 with step
    // 1,0 would reach column 9, past the last column 8.
    const Case cases[] = {
        {"a swap onto a hole", PlayerAction::swap(1, 0, -1, 0), false},
        {"a swap off the board", PlayerAction::swap(8, 3, 1, 0), false},
        {"a swap of a wall", PlayerAction::swap(4, 4, 1, 0), false},
        {"the broom on a hole", PlayerAction::broom(0, 0), false},
        {"the broom on a potion", PlayerAction::broom(2, 2), false},
        {"a bat where there is none", PlayerAction::bat(5, 5), false},
        {"the wand on a potion", PlayerAction::wand({{2, 2}, {3, 2}}), false},
        {"a plain swap", PlayerAction::swap(3, 3, 1, 0), true},
        {"the broom on a piece", PlayerAction::broom(5, 5), true},
        {"the bat", PlayerAction::bat(6, 6), true},
        {"the wizard spell", PlayerAction::wizard(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built again for every row, because an action that is taken changes the board.
        Board& b = make(1, rows);
        // Copies just the BoardState part of the board, a snapshot by value to compare with after
        // the refusal.
        const BoardState before = b;
        EXPECT_EQ(c.action.apply(b), c.taken);
        if (c.taken) {
            // A taken action must lock the board at once, and the board must then come to rest.
            EXPECT_TRUE(b.locked);
            EXPECT_TRUE(settle());
        } else {
            EXPECT_TRUE(before == static_cast<const BoardState&>(b)) << "a refusal changes nothing";
        }
    }
}

} // namespace
