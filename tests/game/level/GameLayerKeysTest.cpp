// Playing with the keyboard: the cursor, picking and swapping, the booster
// bar's numbers, and the popups' buttons. Keys go in where the window's go
// (the director's key input), so what a key does is what its touch does.

#include "GameLayerWorld.h"

#include "engine/graphics/Menu.h"
#include "game/ui/PopUp.h"

using engine::Director;
using engine::GameKey;

class GameLayerKeysTest : public GameLayerWorld {
protected:
    static void press(GameKey::Kind kind, int number = 0) {
        GameKey k;
        k.kind = kind;
        k.number = number;
        Director::getInstance().onKey(k);
    }
    static GameKey::Kind towards(int dx, int dy) {
        if (dx > 0) return GameKey::Right;
        if (dx < 0) return GameKey::Left;
        return dy > 0 ? GameKey::Down : GameKey::Up;
    }
    // Arrows until the cursor is on (x, y).
    void moveCursorTo(int x, int y) {
        while (layer->keyCursorX() != x) press(layer->keyCursorX() < x ? GameKey::Right : GameKey::Left);
        while (layer->keyCursorY() != y) press(layer->keyCursorY() < y ? GameKey::Down : GameKey::Up);
    }
    // The first swap that lines up three, from the bottom row up.
    bool findRun(int& x, int& y, int& dx, int& dy) {
        for (int cy = 8; cy >= 0; --cy)
            for (int cx = 0; cx < 9; ++cx)
                for (auto [ddx, ddy] : {std::pair{1, 0}, std::pair{0, -1}}) {
                    if (!Board::onBoard(cx + ddx, cy + ddy)) continue;
                    const Orb &a = board().orbAt(cx, cy), &b = board().orbAt(cx + ddx, cy + ddy);
                    if (a.type != OrbType::Normal || b.type != OrbType::Normal) continue;
                    if (makesRun(cx, cy, ddx, ddy)) {
                        x = cx, y = cy, dx = ddx, dy = ddy;
                        return true;
                    }
                }
        return false;
    }
};

TEST_F(GameLayerKeysTest, TheKeyboardAlonePlaysLevelOneToAWin) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    // No cursor until a key is used.
    EXPECT_FALSE(layer->isKeyCursorShown());
    EXPECT_EQ(layer->getChildByTag(GameLayer::kTagKeyCursor), nullptr);
    press(GameKey::Left);
    EXPECT_TRUE(layer->isKeyCursorShown());
    EXPECT_EQ(layer->keyCursorX(), 3);
    // The cursor stops at the board's edges.
    for (int i = 0; i < 12; ++i) press(GameKey::Up);
    EXPECT_EQ(layer->keyCursorY(), 0);

    int swaps = 0;
    while (!game()->levelOver() && swaps < 10) {
        ASSERT_TRUE(settle());
        int x, y, dx, dy;
        ASSERT_TRUE(findRun(x, y, dx, dy));
        moveCursorTo(x, y);
        const int moves = game()->movesLeft();
        press(GameKey::Activate);
        ASSERT_TRUE(layer->isOrbPicked()) << "at " << x << "," << y;
        press(towards(dx, dy));
        EXPECT_FALSE(layer->isOrbPicked());
        EXPECT_EQ(layer->keyCursorX(), x + dx);
        EXPECT_EQ(layer->keyCursorY(), y + dy);
        // The move plays out (the last one opens the level's end instead).
        clock().fastForwardFor(0.5);
        EXPECT_EQ(game()->movesLeft(), moves - 1) << "the swap at " << x << "," << y << " was not played";
        for (double t = 0; t < 60 && board().locked && !game()->levelOver(); t += 0.1) clock().fastForwardFor(0.1);
        ++swaps;
    }
    clock().runUntilIdle(60);
    EXPECT_TRUE(game()->levelOver());
    EXPECT_FALSE(game()->levelLost());
    EXPECT_GE(game()->score(), 150);
    EXPECT_TRUE(layer->isGameWinPopUpOpen());
}

TEST_F(GameLayerKeysTest, APickedPieceGoesDownAgainAndAMissWithoutARunCostsNothing) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    int x = -1, y = -1;
    ASSERT_TRUE(findSwap(false, x, y));
    moveCursorTo(x, y);
    press(GameKey::Activate);
    EXPECT_TRUE(layer->isOrbPicked());
    press(GameKey::Activate); // put down
    EXPECT_FALSE(layer->isOrbPicked());
    EXPECT_FALSE(board().locked);
    const int moves = game()->movesLeft();
    press(GameKey::Activate);
    press(GameKey::Right);    // a swap without a run: taken and undone
    EXPECT_TRUE(board().locked);
    ASSERT_TRUE(settle());
    EXPECT_EQ(game()->movesLeft(), moves);
}

TEST_F(GameLayerKeysTest, NumbersAndShouldersReachTheBoosterBar) {
    save()->setValueBroomPack(2);
    save()->flush();
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    // The broom's number presses its button as a tap would: its mode is on.
    int broom = -1;
    for (int i = 0; i < 4; ++i) {
        press(GameKey::Number, i + 1);
        if (layer->isBroomMode()) {
            broom = i;
            break;
        }
        press(GameKey::Number, i + 1); // off again
    }
    ASSERT_GE(broom, 0);
    // The broom is used on the cell under the cursor.
    moveCursorTo(4, 8);
    press(GameKey::Activate);
    EXPECT_FALSE(layer->isBroomMode());
    EXPECT_EQ(save()->record().broomPack, 1);
    ASSERT_TRUE(settle());
    // The shoulders (Next / Previous) step over the bar and back to the board.
    press(GameKey::Next);
    EXPECT_EQ(layer->keyBoosterFocus(), 0);
    press(GameKey::Previous);
    EXPECT_EQ(layer->keyBoosterFocus(), -1);
    press(GameKey::Previous);
    EXPECT_EQ(layer->keyBoosterFocus(), 3);
    press(GameKey::Down);
    EXPECT_EQ(layer->keyBoosterFocus(), -1);
}

TEST_F(GameLayerKeysTest, TabAndEnterPressAPopUpsButtons) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    int x, y, dx, dy;
    ASSERT_TRUE(findRun(x, y, dx, dy));
    moveCursorTo(x, y);
    press(GameKey::Activate);
    press(towards(dx, dy));
    ASSERT_TRUE(settle());
    // Escape stays the back key: after a move it asks whether to quit.
    Director::getInstance().onBackKey();
    clock().fastForwardFor(1);
    auto* popup = dynamic_cast<PopUp*>(layer->getChildByTag(GameLayer::kTagQuitPopUp));
    ASSERT_NE(popup, nullptr);
    const auto buttons = popup->keyButtons();
    ASSERT_GE(buttons.size(), 2u);
    // The keys go to the popup, not to the board beneath.
    const int cx = layer->keyCursorX();
    press(GameKey::Left);
    EXPECT_EQ(layer->keyCursorX(), cx);
    // A first Left (Previous) frames the last button; Next goes round to the first.
    EXPECT_EQ(popup->keyFocusedButton(), buttons.back());
    press(GameKey::Next);
    EXPECT_EQ(popup->keyFocusedButton(), buttons[0]);
    ASSERT_NE(popup->getChildByTag(PopUp::kKeyFrameTag), nullptr);
    // Back to the button that keeps playing (the back key's), and Enter.
    while (popup->keyFocusedButton() != popup->getBackButton()) press(GameKey::Next);
    press(GameKey::Activate);
    clock().fastForwardFor(1);
    EXPECT_FALSE(layer->isPopUpOpen());
    EXPECT_FALSE(game()->levelOver());
}
