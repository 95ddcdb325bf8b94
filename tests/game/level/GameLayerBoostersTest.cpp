// The booster bar on the headless play screen: each booster plays on the
// board over its own time, spends one stored count and no move, and the
// bar refuses to act during a move or the end phase.

#include "GameLayerWorld.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "game/board/BoosterAction.h"
#include "game/ui/Notice.h"

#include <tuple>

using engine::Vec2;

class GameLayerBoostersTest : public GameLayerWorld {
protected:
    // Opens `level` and waits until the board has slid in.
    void open(int level) {
        ASSERT_TRUE(start(level));
        clock().fastForwardFor(1.5);
        ASSERT_FALSE(board().locked);
    }

    // The colour of a booster button's picture: white, or grey when spent.
    engine::Color3B buttonColor(int index) const {
        engine::MenuItemToggle* t = layer->getBoosterButton(index);
        auto* normal = t && !t->getSubItems().empty()
                           ? dynamic_cast<engine::MenuItemSprite*>(t->getSubItems()[0].get())
                           : nullptr;
        return normal && normal->getNormalImage() ? normal->getNormalImage()->getColor() : engine::Color3B{};
    }
    engine::Label* countLabel(int index) const {
        engine::Node* top = layer->getChildByTag(GameLayer::kTagTopHud);
        return top ? top->getChildByTagAs<engine::Label>(GameLayer::kTagBoosterCountBase + index) : nullptr;
    }

    int countKind(int type) {
        int n = 0;
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y) n += board().orbAt(x, y).type == type;
        return n;
    }
};

TEST_F(GameLayerBoostersTest, TheBroomSweepsForTwoSecondsAndCostsOneBroomButNoMove) {
    save()->setValueBroomPack(2);
    open(kScoreLevel);
    const int moves = game()->movesLeft();
    layer->useBroom();
    ASSERT_TRUE(layer->isBroomMode());
    EXPECT_TRUE(hasChild(GameLayer::kTagBoosterDescription));

    // A magic book cannot be swept: nothing happens and the broom stays armed.
    Orb& book = board().orbAt(2, 2);
    book.type = OrbType::MagicBook;
    book.color = OrbColor::None;
    book.reloadSprite();
    tap(2, 2);
    EXPECT_TRUE(layer->isBroomMode());
    EXPECT_FALSE(board().locked);
    EXPECT_EQ(save()->record().broomPack, 2);

    const int score = game()->score();
    tap(4, 4);
    EXPECT_FALSE(layer->isBroomMode());
    EXPECT_FALSE(hasChild(GameLayer::kTagBoosterDescription));
    EXPECT_EQ(save()->record().broomPack, 1);
    EXPECT_TRUE(board().locked);
    EXPECT_TRUE(BoosterAction::GetInstance()->isAnimating());
    clock().fastForwardFor(1.9);
    EXPECT_EQ(game()->score(), score); // the broom is still sweeping
    clock().fastForwardFor(0.2);
    EXPECT_GT(game()->score(), score);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(BoosterAction::GetInstance()->isAnimating());
    EXPECT_EQ(game()->movesLeft(), moves);
    EXPECT_EQ(countLabel(GameLayer::kBroom)->getString(), "1");
}

TEST_F(GameLayerBoostersTest, TheMagicWandNeedsEightConnectedPieces) {
    save()->setValueMagicWandPack(1);
    open(kScoreLevel);
    const int moves = game()->movesLeft();
    layer->useMagicWand();
    ASSERT_TRUE(layer->isMagicWandMode());

    // Seven along the top row, then the finger lifts: nothing is spent.
    touch().touchBegan(0, at(0, 0));
    for (int x = 1; x < 7; ++x) touch().touchMoved(0, at(x, 0));
    EXPECT_EQ(layer->getMagicWandSelection().size(), 7u);
    touch().touchEnded(0, at(6, 0));
    EXPECT_TRUE(layer->getMagicWandSelection().empty());
    EXPECT_TRUE(layer->isMagicWandMode());
    EXPECT_EQ(save()->record().magicWandPack, 1);

    // Two columns away from the last piece is refused; a diagonal is not.
    touch().touchBegan(0, at(0, 0));
    touch().touchMoved(0, at(2, 0));
    EXPECT_EQ(layer->getMagicWandSelection().size(), 1u);
    touch().touchMoved(0, at(1, 1));
    EXPECT_EQ(layer->getMagicWandSelection().size(), 2u);
    for (int x = 2; x < 7; ++x) touch().touchMoved(0, at(x, 1));
    EXPECT_EQ(layer->getMagicWandSelection().size(), 7u);
    EXPECT_FALSE(board().locked);

    const int score = game()->score();
    touch().touchMoved(0, at(7, 1)); // the eighth
    touch().touchEnded(0, at(7, 1));
    EXPECT_FALSE(layer->isMagicWandMode());
    EXPECT_TRUE(layer->getMagicWandSelection().empty());
    EXPECT_EQ(save()->record().magicWandPack, 0);
    // The last one spent: "0" on its badge and a greyed button.
    EXPECT_TRUE(countLabel(GameLayer::kMagicWand)->isVisible());
    EXPECT_EQ(countLabel(GameLayer::kMagicWand)->getString(), "0");
    EXPECT_NE(buttonColor(GameLayer::kMagicWand), engine::Color3B::white());
    EXPECT_TRUE(board().locked);
    // The first piece goes at once, the others one by one behind the wand.
    EXPECT_TRUE(board().orbAt(0, 0).markedToDelete);
    EXPECT_FALSE(board().orbAt(7, 1).markedToDelete);
    ASSERT_TRUE(settle());
    EXPECT_GT(game()->score(), score);
    EXPECT_EQ(game()->movesLeft(), moves);
}

TEST_F(GameLayerBoostersTest, AWizardSpellStopsTheClockUntilItIsOver) {
    save()->setValueWizardSpellPack(1);
    open(kTimeLevel);
    layer->removeMissionBanner();
    clock().fastForwardFor(2.05);
    // No hourglass on the board, so only the clock changes the seconds; and
    // special pieces for the spell to set off, whose effects outlast it.
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) board().orbAt(x, y).isTimeBooster = false;
    for (auto [x, y, type] : {std::tuple{4, 4, int(OrbType::MagicFire)}, std::tuple{6, 6, int(OrbType::CrystalBall)}}) {
        board().orbAt(x, y).type = type;
        board().orbAt(x, y).reloadSprite();
    }
    const float seconds = layer->secondsLeft();
    const int score = game()->score();
    layer->useWizardSpell();
    EXPECT_EQ(save()->record().wizardSpellPack, 0);
    EXPECT_TRUE(board().locked);
    clock().fastForwardFor(5.9);
    EXPECT_FLOAT_EQ(layer->secondsLeft(), seconds);
    EXPECT_GT(game()->score(), score); // the bolts have struck
    ASSERT_TRUE(settle());
    // Play goes on, and so does the clock.
    const float after = layer->secondsLeft();
    clock().fastForwardFor(3.0);
    EXPECT_FLOAT_EQ(layer->secondsLeft(), after - 3);
    EXPECT_FALSE(game()->levelOver());
}

TEST_F(GameLayerBoostersTest, AFreeMoveKeepsASwapWithoutARun) {
    save()->setValueFreeMovePack(1);
    open(kScoreLevel);
    const int moves = game()->movesLeft();
    int x = -1, y = -1;
    ASSERT_TRUE(findSwap(false, x, y));
    const int left = board().orbAt(x, y).color, right = board().orbAt(x + 1, y).color;
    ASSERT_NE(left, right);
    layer->useFreeMove();
    ASSERT_TRUE(layer->isFreeMoveMode());
    dragRight(x, y);
    EXPECT_FALSE(layer->isFreeMoveMode());
    EXPECT_FALSE(hasChild(GameLayer::kTagBoosterDescription));
    EXPECT_EQ(save()->record().freeMovePack, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(game()->movesLeft(), moves);
    EXPECT_FALSE(board().lastSwapUndone);
}

TEST_F(GameLayerBoostersTest, ATouchedBatFliesWithoutASwap) {
    open(kScoreLevel);
    const int moves = game()->movesLeft();
    Orb& bat = board().orbAt(4, 4);
    bat.type = OrbType::Bat;
    bat.color = OrbColor::None;
    bat.reloadSprite();
    const int score = game()->score();
    tap(4, 4);
    EXPECT_TRUE(board().locked);
    EXPECT_TRUE(BoosterAction::GetInstance()->isAnimating());
    EXPECT_FALSE(layer->isOrbPicked());
    ASSERT_TRUE(settle());
    EXPECT_EQ(countKind(OrbType::Bat), 0);
    EXPECT_GE(game()->score(), score + 5);
    EXPECT_EQ(game()->movesLeft(), moves);
}

TEST_F(GameLayerBoostersTest, TheBarActsOnlyBetweenMoves) {
    save()->setValueBroomPack(1);
    save()->setValueMagicWandPack(1);
    save()->setValueFreeMovePack(1);
    save()->setValueWizardSpellPack(1);
    open(kScoreLevel);
    struct Case {
        const char* when;
        bool locked, levelOver;
    };
    for (Case c : {Case{"during a move", true, false}, Case{"in the end phase", false, true}}) {
        SCOPED_TRACE(c.when);
        board().locked = c.locked;
        game()->session().levelOver = c.levelOver;
        layer->useBroom();
        layer->useMagicWand();
        layer->useFreeMove();
        layer->useWizardSpell();
        EXPECT_FALSE(layer->isBroomMode());
        EXPECT_FALSE(layer->isMagicWandMode());
        EXPECT_FALSE(layer->isFreeMoveMode());
        EXPECT_FALSE(BoosterAction::GetInstance()->isAnimating());
        EXPECT_EQ(save()->record().wizardSpellPack, 1);
    }
    board().locked = false;
    game()->session().levelOver = false;
    // With none stored a button says so and changes nothing.
    save()->setValueBroomPack(0);
    layer->useBroom();
    EXPECT_FALSE(layer->isBroomMode());
    EXPECT_NE(Notice::currentText().find("No brooms left"), std::string::npos);
}

TEST_F(GameLayerBoostersTest, ACountRaisedFromOutsideShowsOnItsButton) {
    save()->setValueBroomPack(0);
    open(kScoreLevel);
    engine::Label* label = countLabel(GameLayer::kBroom);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "0");
    EXPECT_NE(buttonColor(GameLayer::kBroom), engine::Color3B::white());
    save()->setValueBroomPack(2); // a synchronisation with the server
    layer->updateUpBroomLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "2");
    EXPECT_EQ(buttonColor(GameLayer::kBroom), engine::Color3B::white());
}
