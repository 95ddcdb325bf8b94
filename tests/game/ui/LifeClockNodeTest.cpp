/*
 * Runs a LifeClockNode through simulated time and checks the lives label and both copies of the
 * countdown. Tests put the lives in the save, and a start time in the store where a countdown is
 * wanted, before create(), because the node works out its texts from them. Time then moves only
 * through second(), until the fifth life turns the countdown into MAX and ends the scheduled
 * update.
 */
#include "game/progress/ProgressWorld.h"

#include "engine/core/Director.h"
#include "game/flow/Screen.h"
#include "game/ui/LifeClockNode.h"

class LifeClockNodeTest : public ProgressWorld {
protected:
    void SetUp() override {
        ProgressWorld::SetUp();
        engine::Director::reset();
        setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);
    }
    // One second of the world: the wall clock and the game's frames.
    void second() {
        // The wall clock moves first, so that the update run by the scheduler already sees the new
        // second.
        engine::WallClock::advance(1);
        engine::Director::getInstance().getScheduler().runFor(1.0);
    }
};

TEST_F(LifeClockNodeTest, TheLabelsShowTheClockWhereTheTopBarWantsThem) {
    save()->setValueLives(3);
    // With 100 s gone the label shows 28:19, which is 1699 s: elapsed and shown add up to 1799.
    store().setInt64(LifeClock::kKey, kNow - 100);
    auto node = LifeClockNode::create();
    node->markRunning(true);

    const auto& lives = node->getLifesLabel();
    EXPECT_EQ(lives->getString(), "3");
    EXPECT_EQ(lives->getTag(), LifeClock::kLivesLabelTag);
    EXPECT_FLOAT_EQ(lives->getFontSize(), 60 * sizeM);
    EXPECT_FLOAT_EQ(lives->getPosition().x, screenW * 0.1f);
    EXPECT_FLOAT_EQ(lives->getPosition().y, screenH * 0.926f);
    EXPECT_EQ(node->getTime()->getString(), "28:19 ");
    EXPECT_EQ(node->getTime()->getTextColor(), engine::Color4B(132, 72, 0));
    EXPECT_FLOAT_EQ(node->getTime()->getFontSize(), 30 * sizeM);
    EXPECT_EQ(node->getTimePopUp()->getString(), "28:19 ");
    EXPECT_EQ(node->getTimePopUp()->getFontFile(), "Lucida Calligraphy.ttf");
    EXPECT_FLOAT_EQ(node->getTimePopUp()->getPosition().y, screenH * 0.14f);
}

TEST_F(LifeClockNodeTest, ItCountsDownOnceASecondAndStopsAtMax) {
    save()->setValueLives(4);
    // 1799 - 1797 leaves 2 on the label; four seconds later 1801 have passed and the fifth life is
    // there.
    store().setInt64(LifeClock::kKey, kNow - 1797);
    auto node = LifeClockNode::create();
    node->markRunning(true);
    EXPECT_EQ(node->getTime()->getString(), "00:02 ");
    EXPECT_TRUE(node->isScheduled(LifeClockNode::kUpdateKey));
    second();
    EXPECT_EQ(node->getTime()->getString(), "00:01 ");
    second();
    second();
    second();
    EXPECT_EQ(node->getLifesLabel()->getString(), "5");
    EXPECT_EQ(node->getTime()->getString(), "MAX");
    EXPECT_EQ(node->getTimePopUp()->getString(), "MAX");
    EXPECT_FALSE(node->isScheduled(LifeClockNode::kUpdateKey));
}

TEST_F(LifeClockNodeTest, AtFullLivesNothingIsScheduled) {
    save()->setValueLives(5);
    // The node is not marked running here, so create() alone must set MAX.
    auto node = LifeClockNode::create();
    EXPECT_EQ(node->getTime()->getString(), "MAX");
    EXPECT_FALSE(node->isScheduled(LifeClockNode::kUpdateKey));
}
