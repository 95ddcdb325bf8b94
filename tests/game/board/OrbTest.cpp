// One cell's record: the predicates every board rule asks, and the picture
// an Orb chooses for its values.

#include "BoardTestKit.h"

#include "engine/core/Layer.h"
#include "game/board/OrbPictures.h"

using kit::BoardTest;
using kit::put;

namespace {

// The tables build this with brace lists that may stop early, so member order matters:
// {OrbType::Normal, 7, 1, false, true} sets webState to 1, leaves frozen off and sets marked. A
// new field belongs at the end, with a default, or existing rows change meaning.
struct Cell {
    int type, color;
    int webState = WebState::NoWeb;
    bool frozen = false;
    bool marked = false;
    bool inCombo = false;
};

// init() comes first and the direct writes after it, so the row's values win over whatever init()
// sets. Each call writes the same fields, which lets one Orb be filled again and again without
// keeping a web or a mark from the previous cell.
void fill(Orb& o, const Cell& c) {
    o.init(nullptr, c.color, {0, 0}, false);
    o.type = c.type;
    o.webState = c.webState;
    o.frozen = c.frozen;
    o.markedToDelete = c.marked;
    o.inCombo = c.inCombo;
}

} // namespace

// Each row gets a fresh Orb and one answer per predicate, so a rule change shows up as the named
// row and the predicate that moved.
TEST(OrbPredicates, AnswerForEveryKind) {
    struct Case {
        const char* what;
        Cell cell;
        // special, invulnerable, blocked, valid, canSwitch, colourless
        std::array<bool, 6> expected;
    };
    // Some rows differ in a single value to pin down what decides an answer: the magic book loses
    // only its invulnerability once inCombo is set, and the web on a plain piece changes nothing.
    const Case cases[] = {
        {"hole", {OrbType::Hole, 7}, {false, false, false, false, false, true}},
        {"plain", {OrbType::Normal, 3}, {false, false, false, true, true, false}},
        {"plain under a web", {OrbType::Normal, 3, WebState::TwoLayers}, {false, false, false, true, true, false}},
        {"marked", {OrbType::Normal, 7, 1, false, true}, {false, false, false, false, false, false}},
        {"magic fire", {OrbType::MagicFire, 2}, {true, false, false, true, true, false}},
        {"crystal ball", {OrbType::CrystalBall, 2}, {true, false, false, true, true, false}},
        {"crystal ball waiting", {OrbType::CrystalBallSecond, 2}, {false, false, false, true, true, false}},
        {"magic book", {OrbType::MagicBook, 7}, {true, true, false, true, true, true}},
        {"magic book in a combination", {OrbType::MagicBook, 7, 1, false, false, true},
         {true, false, false, true, true, true}},
        {"potion", {OrbType::Potion, 7}, {false, true, false, true, true, true}},
        {"bat", {OrbType::Bat, 7}, {false, true, false, true, true, true}},
        {"frozen piece", {OrbType::Blocked, 3, 1, true}, {false, false, true, false, false, true}},
        {"cocoon", {OrbType::Blocked, 7, WebState::Cocoon}, {false, false, true, false, false, true}},
        {"frog", {OrbType::Frog, 7}, {false, false, false, true, false, true}},
        {"wall", {OrbType::Wall3, 7}, {false, false, true, false, false, false}},
        {"time bomb", {OrbType::TimeBomb, 4}, {false, false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Orb o;
        fill(o, c.cell);
        EXPECT_EQ(o.isSpecialOrb(), c.expected[0]);
        EXPECT_EQ(o.isInvunerable(), c.expected[1]);
        EXPECT_EQ(o.isBlocked(), c.expected[2]);
        EXPECT_EQ(o.isValid(), c.expected[3]);
        EXPECT_EQ(o.canSwitch(), c.expected[4]);
        EXPECT_EQ(o.isColorless(), c.expected[5]);
        // Matching its own colour must agree with the canSwitch column: the bat has colour 7 and
        // can switch, so canMatch(7) is true, while the cocoon has colour 7 too and must refuse
        // it.
        EXPECT_EQ(o.canMatch(c.cell.color), c.expected[4]);
        // Asks with a colour the cell does not have: 1, or 2 if the cell itself is 1. A piece of
        // colour 3 is asked about 1.
        EXPECT_FALSE(o.canMatch(c.cell.color == 1 ? 2 : 1));
    }
}

// The answers here depend on who is asking or on which booster aims, so they do not fit the table
// above. One Orb is refilled for each kind.
TEST(OrbPredicates, EnemiesAndBoosterTargets) {
    Orb o;
    fill(o, {OrbType::Normal, 3});
    EXPECT_TRUE(o.walkableByEnemy(OrbType::Spider));
    EXPECT_TRUE(o.targetOfMagicWand());
    EXPECT_FALSE(o.targetOfWizardSpell()) << "coloured pieces are found by colour";
    EXPECT_TRUE(o.isSuckedByBlackHole());
    // The walker matters as well as the cell: a time bomb stops the spider but lets the penguin
    // pass.
    fill(o, {OrbType::TimeBomb, 3});
    EXPECT_FALSE(o.walkableByEnemy(OrbType::Spider));
    EXPECT_TRUE(o.walkableByEnemy(OrbType::Penguin));
    fill(o, {OrbType::Potion, 7});
    EXPECT_FALSE(o.walkableByEnemy(OrbType::Spider));
    EXPECT_TRUE(o.walkableByEnemy(OrbType::Frog));
    EXPECT_FALSE(o.canMatchWithMagicBook());
    EXPECT_FALSE(o.isSuckedByBlackHole());
    fill(o, {OrbType::Wall2, 7});
    EXPECT_TRUE(o.targetOfWizardSpell());
    EXPECT_TRUE(o.isDamagedByBlackHole());
    EXPECT_FALSE(o.isColorless()) << "a wall is colour 7 yet not colourless";
    // A frog is valid in the table above, yet it can't be moved, so isValid() can't stand in for
    // canBeMoved().
    fill(o, {OrbType::Frog, 7});
    EXPECT_FALSE(o.canBeMoved());
    EXPECT_FALSE(o.canMatchWithMagicBook());
    EXPECT_FALSE(o.walkableByEnemy(OrbType::Frog));
    // The kind is Normal here, unlike the Blocked cocoon of the table, so the web state alone has
    // to make the cell colourless.
    fill(o, {OrbType::Normal, 7, WebState::Cocoon});
    EXPECT_TRUE(o.isColorless()) << "a cocoon's cell is colourless whatever its kind";
    EXPECT_TRUE(o.tileHaveSpiderWeb());
}

class OrbPictureTest : public BoardTest {};

// Every row builds a new board with its token at 4,4 and reads the frame chosen for that cell,
// first selecting the piece if the row says so.
TEST_F(OrbPictureTest, ThePictureFollowsTheValues) {
    struct Case {
        const char* token;
        bool selected;
        const char* frame;
    };
    // "b2:5" expects the same frame as "2", since the bomb is drawn as an overlay, whereas "I3"
    // has an ice frame of its own. A selected "p3" keeps a frame with no Shiny in its name, so the
    // scale is what marks it.
    const Case cases[] = {
        {"1", false, "OrbeAmarelo.png"},     {"2", false, "OrbeAzul.png"},     {"3", false, "OrbeCyan.png"},
        {"4", false, "OrbeLaranja.png"},     {"5", false, "OrbeRosa.png"},     {"6", false, "OrbeRoxo.png"},
        {"6", true, "OrbeRoxoShiny.png"},    {"I3", false, "OrbeCyanIce.png"}, {"F5", false, "OrbeRosa.png"},
        {"P0", false, "Potion1.png"},        {"P2", true, "Potion3Shiny.png"}, {"B", false, "BookClosed.png"},
        {"B", true, "MagicBookShiny.png"},   {"T", false, "BatOrb.png"},       {"X4", false, "Wall4.png"},
        {"f3", false, "Frog.png"},           {"s3", false, "Spider.png"},      {"p3", true, "Penguin.png"},
        {"b2:5", false, "OrbeAzul.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        auto rows = kit::quietRows();
        put(rows, 4, 4, c.token);
        Board& b = make(1, rows);
        Orb& o = b.orbAt(4, 4);
        // Must stop the row here on failure, because the next lines dereference the pictures.
        ASSERT_TRUE(o.hasPictures());
        if (c.selected) o.select(true);
        ASSERT_NE(OrbPictures::of(o)->frame, nullptr);
        EXPECT_STREQ(OrbPictures::of(o)->frame, c.frame);
        EXPECT_EQ(o.getSprite()->getScale(), c.selected ? 1.25f : 1.0f);
        // Also runs on pieces that were never selected, which must stay at scale 1.
        o.unselect();
        EXPECT_EQ(o.getSprite()->getScale(), 1.0f);
    }
}

// Each token stands alone on a diagonal cell, so an overlay found there can only come from that
// token. The frog at 3,3 also serves for the position check: 76 units per cell give 228 across and
// -228 in y.
TEST_F(OrbPictureTest, OverlaysShowWhatTheCellHolds) {
    auto rows = kit::quietRows(2);
    put(rows, 1, 1, "K");
    put(rows, 2, 2, "V1");
    put(rows, 3, 3, "f4");
    put(rows, 4, 4, "b1:2");
    put(rows, 5, 5, "h1");
    put(rows, 6, 6, "0");
    put(rows, 7, 7, "I1");
    Board& b = make(12, rows); // a time level: hourglasses show
    auto* cocoon = OrbPictures::of(b.orbAt(1, 1));
    EXPECT_TRUE(cocoon->webBack->isVisible());
    EXPECT_FALSE(b.orbAt(1, 1).getSprite()->isVisible()) << "the cocoon hides its piece";
    EXPECT_TRUE(OrbPictures::of(b.orbAt(2, 2))->web2->isVisible());
    EXPECT_TRUE(OrbPictures::of(b.orbAt(3, 3))->heart->isVisible());
    EXPECT_EQ(OrbPictures::of(b.orbAt(3, 3))->lifeLabel->getString(), "4");
    EXPECT_TRUE(OrbPictures::of(b.orbAt(4, 4))->bomb->isVisible());
    // In "b1:2" the number after the colon is the count on the label, and at 2 the warning is
    // already on.
    EXPECT_EQ(OrbPictures::of(b.orbAt(4, 4))->bombLabel->getString(), "2");
    EXPECT_TRUE(OrbPictures::of(b.orbAt(4, 4))->bombWarning);
    EXPECT_TRUE(OrbPictures::of(b.orbAt(5, 5))->hourglass->isVisible());
    EXPECT_FALSE(OrbPictures::of(b.orbAt(6, 6))->tile->isVisible()) << "a hole has no floor";
    EXPECT_TRUE(OrbPictures::of(b.orbAt(7, 7))->ice->isVisible());
    // Ice lies over a piece that still shows, unlike the cocoon, which hides it.
    EXPECT_TRUE(b.orbAt(7, 7).getSprite()->isVisible());
    // Pictures stand on their cells.
    EXPECT_EQ(b.orbAt(3, 3).getSprite()->getPosition(), engine::Vec2(3 * 76, -3 * 76));
    // Floor and web hang under different layers, so moving one to the other's parent would change
    // what covers what.
    EXPECT_EQ(OrbPictures::of(b.orbAt(3, 3))->tile->getParent(), b.boardLayer());
    EXPECT_EQ(OrbPictures::of(b.orbAt(3, 3))->web1->getParent(), b.overLayer());
}
