// The game's own tutorial script against the independent copy the level
// layouts are checked with (TutorialScript.h): the fixed colours, each
// page's lit cells and the checks it makes before it opens.

#include <gtest/gtest.h>

#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "levels/TutorialScript.h"

#include <algorithm>

namespace {

class TutorialDataTest : public ::testing::Test {
protected:
    void TearDown() override {
        Tutorial::resetStep();
        LevelDesign::setCurrentLevel(1);
    }
    // Steps the script of `level` to `step` (levels whose lesson always shows).
    static void goTo(int level, int step) {
        LevelDesign::setCurrentLevel(level);
        Tutorial::resetStep();
        for (int s = 1; s < step; ++s) Tutorial::advanceInTutorial();
    }
};

} // namespace

TEST_F(TutorialDataTest, TheFixedColoursAreTheScriptsTables) {
    for (const levels::ColourTable& t : levels::tutorialColourTables()) {
        SCOPED_TRACE("level " + std::to_string(t.level));
        const std::vector<int> game = Tutorial::levelColorTable(t.level);
        EXPECT_EQ(game, std::vector<int>(t.colours.begin(), t.colours.end()));
    }
    EXPECT_TRUE(Tutorial::levelColorTable(11).empty());
}

TEST_F(TutorialDataTest, EachPageLightsItsCellsAndChecksItsColours) {
    for (const levels::TutorialPage& p : levels::tutorialPages()) {
        if (p.level >= 7 && p.level <= 10) continue; // their lessons need boosters
        SCOPED_TRACE("level " + std::to_string(p.level) + " step " + std::to_string(p.step));
        goTo(p.level, p.step);
        ASSERT_EQ(Tutorial::getCurrentStep(), unsigned(p.step));
        const std::vector<engine::Vec2> lit = Tutorial::getHighlight();
        for (const auto& cells : {p.examples, p.highlight})
            for (const levels::Cell& c : cells)
                EXPECT_NE(std::find(lit.begin(), lit.end(), engine::Vec2(float(c.x), float(c.y))), lit.end())
                    << c.x << "," << c.y;
        if (!p.examples.empty()) {
            EXPECT_EQ(Tutorial::getExampleOrb1Pos(), engine::Vec2(float(p.examples[0].x), float(p.examples[0].y)));
        }
        // The board the page expects passes; one colour off fails.
        auto board = [&p](int changed) {
            return [&p, changed](int x, int y) {
                for (size_t i = 0; i < p.checks.size(); ++i)
                    if (p.checks[i].cell.x == x && p.checks[i].cell.y == y)
                        return int(i) == changed ? p.checks[i].colour % 7 + 1 : p.checks[i].colour;
                return 0;
            };
        };
        EXPECT_TRUE(Tutorial::validateTutorial(board(-1)));
        for (size_t i = 0; i < p.checks.size(); ++i)
            EXPECT_FALSE(Tutorial::validateTutorial(board(int(i)))) << "check " << i;
    }
}
