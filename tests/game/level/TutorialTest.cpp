// The tutorial on the game's own first levels: the first page accepts only
// the taught swipe, level 1 played through by touches, the broom's lesson,
// and when the wizard-spell lesson is due.

#include "GameLayerWorld.h"

#include "engine/graphics/Label.h"
#include "game/ui/PopUp.h"
#include "game/ui/Settings.h"

using engine::Vec2;

namespace {

const Vec2 kRight{1, 0}, kLeft{-1, 0}, kDown{0, 1}, kUp{0, -1};

} // namespace

class TutorialTest : public GameLayerWorld {
protected:
    void SetUp() override {
        GameLayerWorld::SetUp();
        ASSERT_TRUE(LevelDesign::loadTable(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt"));
        Tutorial::setScriptsEnabled(true);
    }
    // The level as a new player opens it, its first page up.
    bool open(int level) {
        Tutorial::resetStep();
        if (!start(level)) return false;
        clock().fastForwardFor(1.0);
        return true;
    }
    // A finger on cell (x, y) dragged one swipe's length in `dir` (rows
    // count downward, the screen upward).
    void swipe(int x, int y, Vec2 dir) {
        const Vec2 from = at(x, y), to = from + Vec2{dir.x * 40, -dir.y * 40};
        touch().touchBegan(0, from);
        touch().touchMoved(0, to);
        touch().touchEnded(0, to);
    }
    void touchAnywhere() {
        touch().touchBegan(0, {400, 500});
        touch().touchEnded(0, {400, 500});
    }
    PopUp* page() { return layer->getTutorialPage(); }
    std::string pageText() {
        PopUp* p = page();
        if (!p) return "";
        for (const auto& child : p->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) {
                const std::string s = label->getString();
                if (s.rfind("Tap anywhere", 0) != 0) return s;
            }
        return "";
    }
};

// Every tutorial level that opens on a swipe takes only that swipe: from the
// first example piece in its direction or from the second in its own. The
// board of each level must show what its first page teaches, or the lesson
// would be skipped.
TEST_F(TutorialTest, EachFirstPageAcceptsOnlyItsSwipe) {
    struct Try {
        int x, y;
        Vec2 dir;
        bool accepted;
    };
    struct Case {
        int level;
        std::vector<Try> tries; // refused ones first; the last is accepted
    } cases[] = {
        {1, {{5, 2, kLeft, false}, {5, 2, kDown, false}, {4, 4, kRight, false}, {5, 2, kRight, true}}},
        {1, {{6, 2, kRight, false}, {6, 2, kLeft, true}}},
        {2, {{4, 2, kLeft, false}, {5, 1, kDown, false}, {4, 2, kRight, true}}},
        {3, {{6, 4, kDown, false}, {6, 3, kDown, true}}},
        {4, {{5, 3, kUp, false}, {5, 4, kUp, true}}},
        {5, {{4, 3, kRight, false}, {4, 3, kDown, true}}},
        {6, {{5, 2, kUp, false}, {4, 3, kRight, false}, {5, 2, kDown, true}}},
        {15, {{4, 6, kDown, false}, {4, 5, kDown, true}}},
        {26, {{4, 6, kLeft, false}, {4, 6, kUp, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ASSERT_TRUE(open(c.level));
        ASSERT_TRUE(Tutorial::showTutorial()) << "the board no longer fits the lesson";
        ASSERT_NE(page(), nullptr);
        EXPECT_NE(pageText(), "");
        EXPECT_FALSE(hasChild(GameLayer::kTagSettings)) << "the settings wait for the lesson's end";
        for (const Try& t : c.tries) {
            SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
            const int moves = game()->movesLeft();
            swipe(t.x, t.y, t.dir);
            EXPECT_EQ(board().locked, t.accepted);
            if (!t.accepted) continue;
            EXPECT_EQ(page(), nullptr) << "the page closes when the swap starts";
            ASSERT_TRUE(settle());
            EXPECT_EQ(game()->movesLeft(), moves - 1);
        }
    }
}

// Level 1 from its first page to free play, by touches alone.
TEST_F(TutorialTest, LevelOneIsTaughtToItsEnd) {
    ASSERT_TRUE(open(1));
    // The fixed colours, and the skull's row lit.
    EXPECT_EQ(board().orbAt(5, 2).color, 6);
    EXPECT_EQ(board().orbAt(6, 2).color, 1);
    EXPECT_EQ(pageText(), "Swipe the Skull to the right to match 3 of the same!");
    EXPECT_NE(layer->getChildByTag(GameLayer::kTagTutorialHand), nullptr);
    swipe(5, 2, kRight);
    ASSERT_TRUE(settle());
    EXPECT_EQ(Tutorial::getCurrentStep(), 2u);
    EXPECT_EQ(pageText(), "Swipe the Mushroom down to make a Mushroom match!");
    swipe(6, 2, kRight); // not this lesson's swipe
    EXPECT_FALSE(board().locked);
    swipe(5, 3, kDown);
    ASSERT_TRUE(settle());
    EXPECT_EQ(Tutorial::getCurrentStep(), 3u);
    EXPECT_EQ(pageText(), "Reach " + std::to_string(LevelDesign::getTargetScore(1)) + " points to complete the level!");
    EXPECT_EQ(layer->getChildByTag(GameLayer::kTagTutorialHand), nullptr) << "a tap page shows no gesture";
    // A tap anywhere ends the lesson: free play, the settings, no page.
    touchAnywhere();
    EXPECT_FALSE(Tutorial::showTutorial());
    EXPECT_FALSE(board().locked);
    EXPECT_TRUE(hasChild(GameLayer::kTagSettings));
    clock().fastForwardFor(1);
    EXPECT_EQ(page(), nullptr);
    int x = -1, y = -1;
    ASSERT_TRUE(findSwap(true, x, y));
    const int moves = game()->movesLeft();
    dragRight(x, y);
    ASSERT_TRUE(settle());
    EXPECT_EQ(game()->movesLeft(), moves - 1);
}

// The broom's lesson: the button first, then the broom on the moon only.
// Without a broom in stock the level has no lesson.
TEST_F(TutorialTest, TheBroomLessonTakesTheButtonThenTheMoon) {
    ASSERT_TRUE(open(7));
    EXPECT_FALSE(Tutorial::showTutorial());
    layer.reset();

    save()->setValueBroomPack(1);
    ASSERT_TRUE(open(7));
    ASSERT_TRUE(Tutorial::showTutorial());
    EXPECT_EQ(pageText(), "Tap the Broom button to select it!");
    const int before = board().orbAt(4, 4).color;
    tap(4, 4); // the board waits for the button
    EXPECT_FALSE(board().locked);
    EXPECT_EQ(board().orbAt(4, 4).color, before);
    layer->useBroom();
    EXPECT_EQ(Tutorial::getCurrentStep(), 2u);
    clock().fastForwardFor(0.5);
    EXPECT_EQ(pageText(), "Now you can tap any item to remove it, try with this Moon!");
    tap(2, 4); // not the moon
    EXPECT_TRUE(layer->isBroomMode());
    EXPECT_EQ(save()->record().broomPack, 1);
    tap(4, 4);
    EXPECT_FALSE(layer->isBroomMode());
    EXPECT_EQ(save()->record().broomPack, 0);
    EXPECT_FALSE(Tutorial::showTutorial());
    EXPECT_TRUE(hasChild(GameLayer::kTagSettings));
    ASSERT_TRUE(settle());
}

TEST_F(TutorialTest, SkipEndsTheLessonOnceAndFreesTheBoard) {
    ASSERT_TRUE(open(2));
    ASSERT_TRUE(Tutorial::showTutorial());
    ASSERT_TRUE(hasChild(GameLayer::kTagSkipButton));
    layer->skipTutorialInGame();
    layer->skipTutorialInGame();
    EXPECT_FALSE(Tutorial::showTutorial());
    EXPECT_FALSE(board().locked);
    EXPECT_TRUE(hasChild(GameLayer::kTagSettings));
    int x = -1, y = -1;
    ASSERT_TRUE(findSwap(true, x, y));
    dragRight(x, y);
    EXPECT_TRUE(board().locked) << "any swap is played";
}

// The wizard-spell lesson is due on the level the player keeps losing, once
// the gift was given, while a spell is held.
TEST_F(TutorialTest, TheWizardLessonIsDueOnlyWithTheGiftOnTheLostLevelAndASpell) {
    struct Case {
        bool gift;
        int lastLost;
        int spells;
        bool due;
    } cases[] = {
        {true, 30, 2, true},
        {false, 30, 2, false},
        {true, 29, 2, false},
        {true, 30, 0, false},
    };
    LevelDesign::setCurrentLevel(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gift) + " " + std::to_string(c.lastLost) + " " + std::to_string(c.spells));
        save()->setShowWizardTutorial(c.gift);
        save()->setValueWizardSpellPack(c.spells);
        game()->lastLostLevel = c.lastLost;
        Tutorial::resetStep();
        EXPECT_EQ(Tutorial::haveTutorial(), c.due);
        EXPECT_EQ(Tutorial::getMaxTutorialSteps(), c.due ? 1u : 0u);
        EXPECT_EQ(Tutorial::getPowerUpTutorial(), c.due ? 2 : 0);
        if (c.due) {
            EXPECT_EQ(Tutorial::getPage().text, "Tap the Wizard Spell button for a powerful blast!");
            EXPECT_TRUE(Tutorial::validateTutorial(nullptr));
        }
    }
}

// The free move's lesson on level 8: the button, the hat moved left without
// a match, a run of five that makes a second book, and the two books mixed.
TEST_F(TutorialTest, TheFreeMoveLessonRunsThroughItsFourPages) {
    save()->setValueFreeMovePack(1);
    ASSERT_TRUE(open(8));
    ASSERT_TRUE(Tutorial::showTutorial());
    EXPECT_EQ(board().orbAt(5, 5).type, OrbType::MagicBook) << "the level starts with its book";
    layer->useFreeMove();
    clock().fastForwardFor(0.5);
    ASSERT_EQ(Tutorial::getCurrentStep(), 2u);
    EXPECT_EQ(pageText(), "Now, move the Hat to the Left!");
    swipe(6, 3, kLeft);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(Tutorial::showTutorial()) << "the board after the free move fits the next page";
    EXPECT_EQ(save()->record().freeMovePack, 0);
    EXPECT_EQ(pageText(), "Match 5 items to create a Magic Book!");
    swipe(5, 3, kDown);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(Tutorial::showTutorial());
    EXPECT_EQ(pageText(), "Mix these Magic Books for a fantastic combo!");
    swipe(5, 4, kDown);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(Tutorial::showTutorial());
    EXPECT_TRUE(hasChild(GameLayer::kTagSettings));
}

// The magic wand's lesson takes only the lit row; the bat's lesson (level
// 10, the bat chosen before the level) takes only the bat.
TEST_F(TutorialTest, TheWandTakesOnlyTheLitRowAndTheBatLessonTheBat) {
    save()->setValueMagicWandPack(1);
    ASSERT_TRUE(open(9));
    ASSERT_TRUE(Tutorial::showTutorial());
    layer->useMagicWand();
    clock().fastForwardFor(0.5);
    ASSERT_EQ(Tutorial::getCurrentStep(), 2u);
    EXPECT_EQ(pageText(), "Select 8 connecting items to remove them.");
    auto drag = [this](std::vector<std::pair<int, int>> cells) {
        touch().touchBegan(0, at(cells[0].first, cells[0].second));
        for (size_t i = 1; i < cells.size(); ++i) touch().touchMoved(0, at(cells[i].first, cells[i].second));
        touch().touchEnded(0, at(cells.back().first, cells.back().second));
    };
    drag({{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}});
    EXPECT_TRUE(layer->isMagicWandMode()) << "a row that is not lit does nothing";
    drag({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}});
    EXPECT_FALSE(layer->isMagicWandMode());
    EXPECT_EQ(save()->record().magicWandPack, 0);
    EXPECT_FALSE(Tutorial::showTutorial());
    ASSERT_TRUE(settle());
    layer.reset();

    save()->setValueBatPack(1);
    game()->batSelected = true;
    game()->batTutorialPending = true;
    ASSERT_TRUE(open(10));
    ASSERT_TRUE(Tutorial::showTutorial());
    ASSERT_EQ(board().orbAt(7, 1).type, OrbType::Bat);
    tap(3, 4);
    EXPECT_FALSE(board().locked) << "only the bat";
    tap(7, 1);
    EXPECT_TRUE(board().locked) << "the bats fly";
    EXPECT_FALSE(Tutorial::showTutorial());
    ASSERT_TRUE(settle());

    game()->batTutorialPending = false;
    game()->batSelected = false;
    ASSERT_TRUE(open(10));
    EXPECT_FALSE(Tutorial::showTutorial()) << "no bat chosen: no lesson";
}

// A lesson left half-way does not carry its step into the next level: level
// 7 without a broom has no lesson, whatever step level 1 stopped at.
TEST_F(TutorialTest, ALessonLeftHalfWayStaysBehind) {
    ASSERT_TRUE(open(1));
    swipe(5, 2, kRight);
    ASSERT_TRUE(settle());
    ASSERT_EQ(Tutorial::getCurrentStep(), 2u);
    ASSERT_TRUE(start(7));
    EXPECT_FALSE(Tutorial::showTutorial());
    EXPECT_EQ(Tutorial::getCurrentStep(), 1u);
    EXPECT_TRUE(hasChild(GameLayer::kTagSettings));
}

// The wizard-spell lesson on a time level the player keeps losing: its page,
// no board touch, and no second runs until the spell is used.
TEST_F(TutorialTest, TheWizardLessonHoldsATimeLevelUntilTheSpell) {
    save()->setShowWizardTutorial(true);
    save()->setValueWizardSpellPack(2);
    game()->lastLostLevel = 12;
    ASSERT_TRUE(open(12));
    ASSERT_TRUE(layer->isTimeLevel());
    ASSERT_TRUE(Tutorial::showTutorial());
    EXPECT_EQ(pageText(), "Tap the Wizard Spell button for a powerful blast!");
    const float seconds = layer->secondsLeft();
    int x = -1, y = -1;
    ASSERT_TRUE(findSwap(true, x, y));
    dragRight(x, y);
    EXPECT_FALSE(board().locked) << "the board waits for the spell";
    clock().fastForwardFor(5);
    EXPECT_FLOAT_EQ(layer->secondsLeft(), seconds);
    layer->useWizardSpell();
    EXPECT_FALSE(Tutorial::showTutorial());
    EXPECT_FALSE(save()->getShowWizardTutorial());
    EXPECT_EQ(save()->record().wizardSpellPack, 1);
    ASSERT_TRUE(settle());
    const float afterSpell = layer->secondsLeft(); // hourglasses may have added some
    clock().fastForwardFor(3);
    EXPECT_LT(layer->secondsLeft(), afterSpell) << "the clock runs once the spell has played";
}
