// What the tutorial teaches on its own fixed colours: each opening lesson's
// example swipe lands the piece in the match its page announces, the page lights every
// piece of that match, and the page's checks pass on the level's fixed
// colours but fail once a piece of the match has another colour.

#include <gtest/gtest.h>

#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

class TutorialDataTest : public ::testing::Test {
protected:
    void TearDown() override {
        Tutorial::resetStep();
        LevelDesign::setCurrentLevel(1);
    }
};

Cell cellOf(engine::Vec2 v) { return {int(v.x), int(v.y)}; }

// The cells of every line of three or more through `at` on `colours`
// (81 codes, 9 * y + x); empty when `at` is in no line.
std::set<Cell> linesThrough(const std::vector<int>& colours, Cell at) {
    auto colour = [&](int x, int y) { return x < 0 || x > 8 || y < 0 || y > 8 ? 0 : colours[9 * y + x]; };
    const int c = colour(at.first, at.second);
    std::set<Cell> cells;
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        std::vector<Cell> line{at};
        for (int s : {1, -1})
            for (int k = 1; c > 0 && colour(at.first + s * k * dx, at.second + s * k * dy) == c; ++k)
                line.push_back({at.first + s * k * dx, at.second + s * k * dy});
        if (line.size() >= 3) cells.insert(line.begin(), line.end());
    }
    return cells;
}

} // namespace

TEST_F(TutorialDataTest, EachOpeningSwipeMakesTheMatchItsPageAnnounces) {
    struct Lesson {
        int level;
        size_t matched; // pieces in the match the first page announces
    };
    const Lesson lessons[] = {
        {1, 3},  // "match 3 of the same"
        {2, 4},  // "match 4 items" for a magic fire
        {3, 5},  // a T or L shape for a crystal ball
        {4, 5},  // "match 5 items" for a magic book
        {6, 3},  // a match over the spider web
        {15, 3}, // a match next to the spider
        {26, 3}, // a match next to the frog
    };
    for (const Lesson& l : lessons) {
        SCOPED_TRACE("level " + std::to_string(l.level));
        LevelDesign::setCurrentLevel(l.level);
        Tutorial::resetStep();
        ASSERT_TRUE(Tutorial::haveTutorial());
        const std::vector<int> fixed = Tutorial::levelColorTable(l.level);
        ASSERT_EQ(fixed.size(), 81u);
        const Cell from = cellOf(Tutorial::getExampleOrb1Pos()), to = cellOf(Tutorial::getExampleOrb2Pos());
        ASSERT_EQ(std::abs(from.first - to.first) + std::abs(from.second - to.second), 1) << "neighbours";

        std::vector<int> swapped = fixed;
        std::swap(swapped[9 * from.second + from.first], swapped[9 * to.second + to.first]);
        // The match the page speaks of is the one the swiped piece makes
        // where it lands (level 3's swipe also lines up three below it).
        const std::set<Cell> match = linesThrough(swapped, to);
        EXPECT_EQ(match.size(), l.matched);
        EXPECT_TRUE(linesThrough(fixed, from).empty() && linesThrough(fixed, to).empty()) << "already matched";

        const std::vector<engine::Vec2> lit = Tutorial::getHighlight();
        auto isLit = [&lit](Cell c) {
            return std::find(lit.begin(), lit.end(), engine::Vec2(float(c.first), float(c.second))) != lit.end();
        };
        EXPECT_TRUE(isLit(from));
        EXPECT_TRUE(isLit(to));
        for (Cell c : match) EXPECT_TRUE(isLit(c)) << c.first << "," << c.second;

        // The match's pieces where they stand before the swipe: the moved
        // piece stands on `from`.
        std::set<Cell> before = match;
        before.erase(to);
        before.insert(from);
        // Cells the table leaves free hold the layout's own piece; the
        // enemies' lessons check theirs as colourless.
        auto board = [&fixed](Cell changed) {
            return [&fixed, changed](int x, int y) {
                const int c = fixed[9 * y + x] == 0 ? 7 : fixed[9 * y + x];
                return Cell{x, y} == changed ? c % 6 + 1 : c;
            };
        };
        EXPECT_TRUE(Tutorial::validateTutorial(board({-1, -1})));
        for (Cell c : before)
            EXPECT_FALSE(Tutorial::validateTutorial(board(c))) << "off colour at " << c.first << "," << c.second;
    }
    EXPECT_TRUE(Tutorial::levelColorTable(11).empty());
}
