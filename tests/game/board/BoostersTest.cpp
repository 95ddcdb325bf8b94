// Boosters: the broom (refusals, its timing, a special piece it sets off),
// the wizard spell's waves, the magic wand's order, the bats' targets, the
// pre-level boosters with the inventory, and the bounded placement loops
// on boards without a free cell.

#include "EffectsTestKit.h"

#include "game/progress/TypeOfBuy.h"

using fx::EffectsTest;
using fx::Event;
using kit::put;
using kit::quietRows;

// Checks what boosters do to a board and at which second they do it. A test typically lays cell
// tokens over a filler of three colours that has no ready-made run, starts a booster by a direct
// call and lets runHoldingRefills play the clock. It then compares two records: the timed events
// of the host (points, sounds, effect ends) and the pieces still marked for deletion. The times in
// refills tie the two together: a booster's run must end in a single refill, however many effects
// it set off.
class BoostersTest : public EffectsTest {
protected:
    BoosterAction& boosters() { return *BoosterAction::GetInstance(); }
    // Adds up flags, not score events, so a cell hit by several effects still counts once.
    int markedCells() const {
        int n = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) n += board->orbAt(x, y).markedToDelete;
        return n;
    }
};

TEST_F(BoostersTest, TheBroomRefusesHolesAndInvulnerablePieces) {
    for (const char* token : {"0", "P0", "T", "B"}) {
        SCOPED_TRACE(token);
        auto rows = quietRows();
        put(rows, 2, 2, token);
        // make starts the recording after the board is built, so an event found below can only
        // come from the refused call.
        Board& b = make(1, rows);
        EXPECT_FALSE(b.breakingWithHammer(2, 2));
        EXPECT_FALSE(b.locked);
        EXPECT_FALSE(boosters().isAnimating());
        EXPECT_TRUE(host.events.empty());
    }
    Board& b = make(1, quietRows());
    // Columns and rows run from 0 to 8: 9 is one past the last column and -1 one before the first,
    // and both must be refused like a bad piece.
    EXPECT_FALSE(b.breakingWithHammer(9, 2));
    EXPECT_FALSE(b.breakingWithHammer(-1, 0));
}

TEST_F(BoostersTest, TheBroomSweepsForTwoSecondsAndSetsOffWhatItHits) {
    struct Case {
        const char* token;
        double refillAt;
    };
    // A plain piece: the board refills when the broom ends; a magic fire
    // burns on and its end refills.
    for (Case c : {Case{"1", 2.2}, Case{"F1", 3.0}}) {
        SCOPED_TRACE(c.token);
        auto rows = quietRows();
        put(rows, 2, 2, c.token);
        Board& b = make(1, rows, "\"movesLeft\": 5");
        // The host is shared by both passes and make does not replace it, so the count has to
        // start from zero here.
        host.boostersStarted = 0;
        ASSERT_TRUE(b.breakingWithHammer(2, 2));
        EXPECT_TRUE(b.locked);
        EXPECT_EQ(host.boostersStarted, 1);
        runHoldingRefills();
        EXPECT_NEAR(scoredAt(2, 2), 2.0, 1e-6);
        // timeOf gives only the first event with a text, so both sweeps are collected by hand.
        std::vector<double> sweeps;
        for (const auto& e : host.events)
            if (e.kind == Event::Sound && e.text == "Broom.mp3") sweeps.push_back(e.t);
        ASSERT_EQ(sweeps.size(), 2u);
        EXPECT_NEAR(sweeps[0], 0.5, 1e-6);
        EXPECT_NEAR(sweeps[1], 1.7, 1e-6);
        EXPECT_NEAR(timeOf(Event::EffectEnd, "broom"), 2.2, 1e-6);
        ASSERT_EQ(refills.size(), 1u);
        EXPECT_NEAR(refills[0], c.refillAt, 1e-6);
        // No move spent, no enemies' turn, no countdown.
        EXPECT_EQ(host.values.movesLeft, 5);
        EXPECT_TRUE(b.enemiesPlayed());
        EXPECT_TRUE(b.bombsDecreased());
    }
}

TEST_F(BoostersTest, TheWizardSpellClearsTheBoardColourByColour) {
    // Level 10 has 4 colours: five waves half a second apart.
    auto rows = quietRows(2);
    put(rows, 0, 0, "K");
    put(rows, 8, 0, "X2");
    put(rows, 8, 8, "f3");
    put(rows, 1, 1, "B");
    put(rows, 2, 2, "P0");
    put(rows, 4, 7, "T");
    put(rows, 6, 6, "0");
    put(rows, 5, 5, "1");
    // Colour 1 exists only at (5, 5), since the filler uses 2 to 4. A wave for colour c is due at
    // 1.5 + 0.5 * c seconds: (3, 0) holds (3 mod 3) + 2 = 2 and goes at 2.5 s.
    Board& b = make(10, rows);
    boosters().wizardSpellBooster(b);
    runHoldingRefills();
    struct Wave {
        int x, y;
        double at;
    };
    // Colour 7 targets (cocoon) at 1.5 s, then colours 1, 2, 3, 4.
    for (Wave w : {Wave{0, 0, 1.5}, Wave{5, 5, 2.0}, Wave{3, 0, 2.5}, Wave{1, 0, 3.0}, Wave{2, 0, 3.5}})
        EXPECT_NEAR(scoredAt(w.x, w.y), w.at, 1e-6) << w.x << "," << w.y;
    EXPECT_EQ(b.orbAt(8, 0).type, OrbType::Wall1);
    // Both neighbours of the frog are cleared, (8, 7) in the wave of colour 3 and (7, 8) in that
    // of colour 4, yet it loses one life in total, from 3 to 2.
    EXPECT_EQ(b.orbAt(8, 8).life, 2);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{4, 7}, std::pair{6, 6}})
        EXPECT_FALSE(b.orbAt(x, y).markedToDelete) << x << "," << y;
    // That makes 75, with the cocoon at (0, 0) among them.
    EXPECT_EQ(markedCells(), 81 - 4 - 2); // all but those and the wall and the frog
    EXPECT_NEAR(timeOf(Event::Sound, "WizardSpell1.mp3"), 0.25, 1e-6);
    EXPECT_EQ(count(Event::Sound, "WizardSpell2.mp3"), 5);
    EXPECT_NEAR(timeOf(Event::EffectEnd, "wizard"), 6.0, 1e-6);
    ASSERT_EQ(refills.size(), 1u);
    EXPECT_NEAR(refills[0], 6.0, 1e-6);
}

TEST_F(BoostersTest, TheMagicWandTakesItsPiecesInSelectionOrder) {
    Board& b = make(1, quietRows());
    std::vector<engine::Vec2> cells;
    // Gives (0,0), (7,1), (1,0), (6,1), (2,0), (5,1), (3,0), (4,1). Jumping between two rows from
    // opposite ends makes selection order differ from any plain scan of the board, so a wand that
    // sorted its cells would fail.
    for (int i = 0; i < 8; ++i) cells.push_back({static_cast<float>(i % 2 ? 7 - i / 2 : i / 2), static_cast<float>(i % 2)});
    boosters().magicWandBooster(b, cells);
    runHoldingRefills();
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_NEAR(scoredAt(static_cast<int>(cells[i].x), static_cast<int>(cells[i].y)), 0.3 * static_cast<double>(i),
                    1e-6)
            << i;
    EXPECT_EQ(markedCells(), 8);
    EXPECT_EQ(count(Event::Sound, "MagicWand.mp3"), 1);
    ASSERT_EQ(refills.size(), 1u);
    // The eighth piece goes at 7 * 0.3 = 2.1 s, and the refill follows one more interval later.
    EXPECT_NEAR(refills[0], 2.4, 1e-6);
}

TEST_F(BoostersTest, BatsHitThreeWebsOrMakeUpTheNumberWithPieces) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> webs;
        int websHit;
        // Web cells count too. With one web, the other two draws may pick the same piece, which
        // gives 1 + 1 = 2 cells, or different ones, which gives 1 + 2 = 3.
        int destroyedAtLeast, destroyedAtMost; // the bat's own cell aside
    };
    const Case cases[] = {
        {"five webs: three of them", {{0, 0}, {8, 0}, {0, 8}, {8, 8}, {2, 6}}, 3, 3, 3},
        {"one web: it and two pieces, maybe the same", {{1, 7}}, 1, 2, 3},
    };
    for (const Case& c : cases) {
        // Targets are drawn at random, so the bounds are tried with several seeds instead of
        // expecting fixed cells.
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            auto rows = quietRows();
            for (auto [x, y] : c.webs) put(rows, x, y, "V1");
            put(rows, 4, 4, "T");
            put(rows, 5, 4, "f3");
            Board& b = make(6, rows, "", seed);
            ASSERT_TRUE(boosters().batsBooster(b, 4, 4));
            // The bat goes at once as a plain piece: 5 points, and the
            // enemy beside it takes a hit.
            EXPECT_EQ(scoredAt(4, 4, 5), 0);
            EXPECT_EQ(b.orbAt(5, 4).life, 2);
            runHoldingRefills();
            int hit = 0;
            // The webs start with two layers, so OneLayer means exactly one hit; an untouched web
            // keeps both.
            for (auto [x, y] : c.webs) hit += b.orbAt(x, y).webState == WebState::OneLayer;
            EXPECT_EQ(hit, c.websHit);
            const int destroyed = markedCells() - 1;
            EXPECT_GE(destroyed, c.destroyedAtLeast);
            EXPECT_LE(destroyed, c.destroyedAtMost);
            EXPECT_EQ(refills.size(), 1u);
        }
    }
    Board& b = make(6, quietRows());
    EXPECT_FALSE(boosters().batsBooster(b, 4, 4)); // no bat there
    EXPECT_FALSE(b.locked);
}

TEST_F(BoostersTest, PreLevelBoostersArePlacedAndTakenFromTheInventoryOnce) {
    useTemporaryDataDir();
    SaveGame* save = SaveGame::GetInstance();
    // The amounts differ on purpose: using one book or bat leaves none, while one fire and crystal
    // pair out of three leaves two. This covers both outcomes for the selection flags below.
    save->setValueMagicBookPack(1);
    save->setValueFirePlusCrystalPack(3);
    save->setValueBatPack(1);
    GameManager* gm = GameManager::GetInstance();
    gm->magicBookSelected = gm->fireCrystalSelected = gm->batSelected = true;
    LevelDesign::setCurrentLevel(1);
    engine::Random::seed(5);
    // Board::create places the chosen boosters and charges the inventory itself; no other call is
    // made before the counts are read.
    board = Board::create(host);
    int books = 0, bats = 0, pairs = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const Orb& o = board->orbAt(x, y);
            books += o.type == OrbType::MagicBook;
            bats += o.type == OrbType::Bat;
            if (o.type == OrbType::MagicFire) {
                // A pair lies side by side with the fire on the left, so a fire in the last column
                // would have no partner, and reading x + 1 would leave the board.
                ASSERT_LT(x, 8);
                pairs += board->orbAt(x + 1, y).type == OrbType::CrystalBall;
            }
        }
    EXPECT_EQ(books, 1);
    EXPECT_EQ(bats, 1);
    EXPECT_EQ(pairs, 1);
    EXPECT_EQ(save->getBoosterQuantity(ItemMagicBook), 0);
    EXPECT_EQ(save->getBoosterQuantity(ItemFireCrystalBall), 2);
    EXPECT_EQ(save->getBoosterQuantity(ItemBat), 0);
    // Chosen again next time only while some are left.
    EXPECT_FALSE(gm->magicBookSelected);
    EXPECT_TRUE(gm->fireCrystalSelected);
    EXPECT_FALSE(gm->batSelected);
}

TEST_F(BoostersTest, PlacementsGiveUpOnABoardWithoutFreeCells) {
    useTemporaryDataDir();
    SaveGame::GetInstance()->setValueBatPack(2);
    // Walls, ice and holes only, and a bat.
    std::vector<std::string> rows(9, "X5 I1 0 I2 X1 I3 0 X2 I4");
    put(rows, 4, 4, "T");
    Board& b = make(1, rows);
    int x = -1, y = -1;
    EXPECT_FALSE(BoosterAction::drawFreeCell(b, x, y));
    EXPECT_FALSE(BoosterAction::drawFreePair(b, x, y));
    // The bat itself is no target, and neither are walls, frozen pieces or holes.
    EXPECT_TRUE(BoosterAction::batTargets(b).empty());
    GameManager* gm = GameManager::GetInstance();
    gm->magicBookSelected = gm->fireCrystalSelected = gm->batSelected = true;
    b.applyBoosters();
    EXPECT_EQ(b.preLevelBoostersPlaced, (std::array<bool, 3>{false, false, false}));
    // Only boosters that were really placed are charged: with all three flags false, the two bats
    // stay in the inventory and the selection stays on.
    b.reduceUsedBoosters();
    EXPECT_EQ(SaveGame::GetInstance()->getBoosterQuantity(ItemBat), 2);
    EXPECT_TRUE(gm->batSelected);
    // The bats fly nowhere and the booster still ends.
    ASSERT_TRUE(boosters().batsBooster(b, 4, 4));
    runHoldingRefills();
    EXPECT_FALSE(boosters().isAnimating());
    EXPECT_EQ(refills.size(), 1u);

    // One free cell, no free pair: the cell is found, the pair is not.
    put(rows, 2, 3, "3");
    // This replaces the board, so b must not be used from here on. The new piece fills a hole
    // between two frozen pieces, (1, 3) and (3, 3), which leaves it without a free neighbour in
    // its row.
    Board& one = make(1, rows);
    EXPECT_TRUE(BoosterAction::drawFreeCell(one, x, y));
    // With a single free cell the result does not depend on the random draw.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 3));
    EXPECT_FALSE(BoosterAction::drawFreePair(one, x, y));
}
