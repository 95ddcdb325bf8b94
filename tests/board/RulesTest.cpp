// The board's rules on their own: this program links the rules library and
// gtest and nothing of the engine's scene graph, drawing or sound, so every
// board here is values only, on a timeline of its own. It plays swaps,
// every combination, the enemies' turn and every booster through
// PlayerAction, as the game does.

#include "game/board/Board.h"
#include "game/board/BoardClock.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/PlayerAction.h"
#include "game/board/SpecialCombos.h"
#include "game/board/ValueBoardHost.h"
#include "game/leveldata/LevelDesign.h"

#include "engine/platform/Platform.h"

#include "../game/board/BoardTokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class RulesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LevelDesign::loadTable(kit::repoLevels()));
        LevelDesign::setEffectiveSource(nullptr);
        SpecialCombos::install();
    }

    // A board of values from token rows, recording its events.
    Board& make(std::vector<std::string> rows, int level = 1, const std::string& session = "\"movesLeft\":20") {
        BoardSnapshot snap;
        std::string error;
        EXPECT_TRUE(BoardSnapshot::parse(kit::snapshotJson(level, rows, session, 7), snap, error)) << error;
        engine::Random::seed(snap.seed);
        LevelDesign::setCurrentLevel(level);
        board = Board::createFromSnapshot(host, snap, Board::Options{}, {std::make_unique<BoardTimeline>(), nullptr});
        board->recordEvents(true);
        return *board;
    }

    // Plays the action to a board at rest.
    void play(const PlayerAction& action) {
        ASSERT_TRUE(action.apply(*board)) << action.text();
        ASSERT_TRUE(board->settle()) << action.text() << ": the board never came to rest";
        EXPECT_FALSE(board->locked) << action.text();
    }

    int count(BoardEvent::Kind kind) const {
        const auto& e = board->events();
        return static_cast<int>(std::count_if(e.begin(), e.end(), [kind](const BoardEvent& x) { return x.kind == kind; }));
    }
    bool ended(const std::string& what) const {
        for (const BoardEvent& e : board->events())
            if (e.kind == BoardEvent::EffectEnd && e.text == what) return true;
        return false;
    }

    ValueBoardHost host;
    std::shared_ptr<Board> board;
};

// The filler with one move of colour 3 in the bottom row: (3, 8) to the
// left makes 3 3 3.
const PlayerAction kBottomRun = PlayerAction::swap(3, 8, -1, 0);

TEST_F(RulesTest, ABoardOfValuesHasNoViewAndNoLayers) {
    Board& b = make(kit::movableRows());
    EXPECT_EQ(b.view(), nullptr);
    EXPECT_EQ(b.orbLayer(), nullptr);
    EXPECT_FALSE(b.showsPictures());
    EXPECT_EQ(b.orbAt(0, 0).getSprite(), nullptr);
}

TEST_F(RulesTest, ABuiltLevelHasNoReadyRunAndAMove) {
    LevelDesign::setCurrentLevel(3);
    engine::Random::seed(11);
    board = Board::create(host, Board::Options{}, {std::make_unique<BoardTimeline>(), nullptr});
    EXPECT_EQ(kit::cellsInRuns(*board), 0);
    Board::Move m;
    EXPECT_TRUE(board->findPossibleMove(m));
    EXPECT_FALSE(board->legalSwaps().empty());
}

TEST_F(RulesTest, ASwapScoresRefillsAndSpendsAMove) {
    Board& b = make(kit::movableRows());
    play(kBottomRun);
    EXPECT_EQ(count(BoardEvent::Destroyed), 3);
    EXPECT_GT(host.values.score, 0);
    EXPECT_EQ(host.values.movesLeft, 19);
    EXPECT_EQ(kit::cellsInRuns(b), 0);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_FALSE(b.orbAt(x, y).markedToDelete) << x << "," << y;
}

TEST_F(RulesTest, ASwapWithoutARunIsUndone) {
    Board& b = make(kit::movableRows());
    const int before = b.orbAt(4, 4).color;
    play(PlayerAction::swap(4, 4, 1, 0));
    EXPECT_TRUE(b.lastSwapUndone);
    EXPECT_EQ(b.orbAt(4, 4).color, before);
    EXPECT_EQ(host.values.movesLeft, 20);
}

TEST_F(RulesTest, EveryCombinationPlaysToItsEnd) {
    struct Case {
        const char* a;
        const char* b;
        const char* name;
    };
    const Case cases[] = {
        {"F1", "F1", "MagicFireAndMagicFire"},   {"F1", "C2", "MagicFireAndCrystalBall"},
        {"C1", "C2", "CrystalBallAndCrystalBall"}, {"F1", "B", "MagicFireAndMagicBook"},
        {"C1", "B", "CrystalBallAndMagicBook"},  {"B", "B", "MagicBookAndMagicBook"},
        {"B", "T", "batAndMagicBook"},           {"B", "4", "MagicBook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = kit::movableRows();
        kit::put(rows, 4, 4, c.a);
        kit::put(rows, 5, 4, c.b);
        kit::put(rows, 2, 2, "W1"); // a web for the bats and the books' storms
        Board& b = make(rows);
        play(PlayerAction::swap(4, 4, 1, 0));
        EXPECT_TRUE(ended(c.name));
        EXPECT_GT(count(BoardEvent::Destroyed), 2);
        EXPECT_EQ(b.inFlight, Board::EffectsInFlight{});
        EXPECT_FALSE(b.specialsAnimating);
        EXPECT_EQ(host.values.movesLeft, 19);
    }
}

TEST_F(RulesTest, AFrogEatsTheSpecialPieceBesideItInTheEnemiesTurn) {
    auto rows = kit::movableRows();
    kit::put(rows, 6, 2, "f3");
    kit::put(rows, 7, 2, "F1");
    Board& b = make(rows, 1, "\"movesLeft\":20");
    play(kBottomRun);
    ASSERT_EQ(count(BoardEvent::EnemyAte), 1);
    for (const BoardEvent& e : b.events())
        if (e.kind == BoardEvent::EnemyAte) {
            EXPECT_EQ(e.x, 6);
            EXPECT_EQ(e.y, 2);
            EXPECT_EQ(e.toX, 7);
            EXPECT_EQ(e.toY, 2);
        }
    EXPECT_EQ(b.orbAt(6, 2).type, OrbType::Frog);
    EXPECT_EQ(b.orbAt(6, 2).life, 4) << "a frog that eats gains a life";
}

TEST_F(RulesTest, ASpiderBesideARunLosesItsLastLife) {
    auto rows = kit::movableRows();
    kit::put(rows, 1, 7, "s1");
    Board& b = make(rows);
    ASSERT_EQ(b.enemiesLeft, 1);
    play(kBottomRun);
    EXPECT_EQ(b.enemiesLeft, 0);
    EXPECT_EQ(b.spidersLeft, 0);
    EXPECT_GE(count(BoardEvent::Hit), 1);
}

TEST_F(RulesTest, EveryBoosterPlaysToItsEnd) {
    std::vector<engine::Vec2> wand;
    for (int x = 0; x < 8; ++x) wand.push_back({static_cast<float>(x), 4});
    struct Case {
        PlayerAction action;
        const char* name;
    };
    const Case cases[] = {
        {PlayerAction::broom(4, 4), "broom"},
        {PlayerAction::wizard(), "wizard"},
        {PlayerAction::wand(wand), "wand"},
        {PlayerAction::bat(6, 6), "bats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = kit::movableRows();
        kit::put(rows, 6, 6, "T");
        Board& b = make(rows);
        play(c.action);
        EXPECT_TRUE(ended(c.name));
        EXPECT_GE(count(BoardEvent::Destroyed), 1);
        EXPECT_FALSE(b.inFlight.booster);
        EXPECT_EQ(host.values.movesLeft, 20) << "a booster costs no move";
    }
}

// The move's steps come one after another, each when the animation in
// front of it is over: the first pass after the swap's slide, the refill
// after the destruction, the next pass when the last piece has landed
// (whole rows of the fall), the enemies' pass when the frog has eaten,
// and the end of the move last. (A pass that ends the cascade runs the
// enemies' turn or the end of the move in the same call: the step seen
// after that call is the one it led to.)
TEST_F(RulesTest, AMoveTakesItsStepsInOrderEachAfterItsAnimation) {
    auto rows = kit::movableRows();
    kit::put(rows, 6, 2, "f3");
    kit::put(rows, 7, 2, "F1");
    Board& b = make(rows);
    auto& timeline = static_cast<BoardTimeline&>(b.clock());
    ASSERT_TRUE(kBottomRun.apply(b));
    std::vector<std::pair<MoveStep, double>> steps{{b.step, 0.0}};
    while (timeline.runNext())
        if (b.step != steps.back().first) steps.push_back({b.step, timeline.now()});

    auto wholeRows = [](double seconds) {
        const double fallen = seconds / MoveTiming::kFallStep;
        return fallen >= 1 - 1e-9 && std::abs(fallen - std::round(fallen)) < 1e-9;
    };
    int enemyTurns = 0;
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(steps[1].first, MoveStep::FirstPass);
    EXPECT_NEAR(steps[1].second, MoveTiming::kSwap, 1e-9);
    EXPECT_EQ(steps.back().first, MoveStep::EndOfMove);
    for (size_t i = 2; i < steps.size(); ++i) {
        const auto [step, t] = steps[i];
        const auto [before, t0] = steps[i - 1];
        SCOPED_TRACE(testing::Message() << "step " << i << " at " << t);
        switch (step) {
        case MoveStep::Refill:
            EXPECT_TRUE(before == MoveStep::FirstPass || before == MoveStep::Pass || before == MoveStep::EnemiesPass);
            EXPECT_NEAR(t - t0, MoveTiming::kRefill, 1e-9);
            break;
        case MoveStep::Pass:
        case MoveStep::EnemiesTurn:
        case MoveStep::EndOfMove:
            // After a fall; the end of the move may also follow an enemies'
            // pass that found nothing.
            if (before == MoveStep::Refill) EXPECT_TRUE(wholeRows(t - t0)) << t - t0;
            else EXPECT_TRUE(step == MoveStep::EndOfMove && before == MoveStep::EnemiesPass);
            enemyTurns += step == MoveStep::EnemiesTurn;
            break;
        case MoveStep::EnemiesPass:
            EXPECT_EQ(before, MoveStep::EnemiesTurn);
            EXPECT_NEAR(t - t0, MoveTiming::kEnemiesAte, 1e-9);
            break;
        default: ADD_FAILURE() << "unexpected step " << static_cast<int>(step);
        }
    }
    EXPECT_EQ(enemyTurns, 1) << "once a move";
    EXPECT_TRUE(b.enemiesPlayed());
    EXPECT_TRUE(b.bombsDecreased());
    EXPECT_FALSE(b.locked);
}

TEST_F(RulesTest, TheSameSeedAndActionsGiveTheSameBoardAndEvents) {
    auto rows = kit::movableRows();
    kit::put(rows, 4, 4, "F1");
    kit::put(rows, 5, 4, "C2");
    const std::vector<PlayerAction> game = {PlayerAction::swap(4, 4, 1, 0), PlayerAction::broom(0, 0)};
    std::vector<std::vector<BoardEvent>> runs;
    std::vector<std::shared_ptr<Board>> boards;
    for (int run = 0; run < 2; ++run) {
        make(rows);
        for (const PlayerAction& a : game) play(a);
        runs.push_back(board->events());
        boards.push_back(board);
    }
    EXPECT_TRUE(boards[0]->sameValues(*boards[1]));
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].kind, runs[1][i].kind) << i;
        EXPECT_DOUBLE_EQ(runs[0][i].t, runs[1][i].t) << i;
        EXPECT_EQ(runs[0][i].text, runs[1][i].text) << i;
    }
}

// The matching pass starts at the first cell that can act and passes over
// the cells that cannot; on every board it must leave the same values and
// events as a pass that asks every cell in turn. Boards of few colours (so
// runs cross and touch the edges) with holes, crystal balls awaiting their
// second explosion, walls, ice, webs, cocoons, books and enemies among them.
TEST_F(RulesTest, TheMatchingPassLeavesWhatAPassOverEveryCellLeaves) {
    const std::vector<std::string> kinds = {"0", "S1", "S2", "X2", "I1", "W2", "V3", "K", "B", "f2", "F1", "C2", "h3", "b2:3"};
    // Every cell in the pass's order, then the flags a pass spends.
    auto everyCell = [](Board& b) {
        b.comboSoundPending = true;
        bool any = false;
        for (int y = 0; y < Board::kSize; ++y)
            for (int x = 0; x < Board::kSize; ++x) any |= b.destroyMatchedCandies(x, y);
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y) {
                Orb& o = b.orbAt(x, y);
                o.transformable = true;
                o.webHit = o.enemyHit = o.wallHit = false;
                if (o.markedToDelete) o.color = OrbColor::None;
            }
        return any;
    };
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        uint32_t r = seed * 2654435761u;
        auto next = [&r](uint32_t n) {
            r ^= r << 13, r ^= r >> 17, r ^= r << 5;
            return r % n;
        };
        std::vector<std::string> rows(9);
        for (auto& row : rows)
            for (int x = 0; x < 9; ++x)
                row += (x ? " " : "") + (next(6) == 0 ? kinds[next(static_cast<uint32_t>(kinds.size()))]
                                                      : std::to_string(1 + next(3)));
        std::vector<std::shared_ptr<Board>> boards;
        std::vector<bool> found;
        for (int way = 0; way < 2; ++way) {
            make(rows);
            engine::Random::seed(seed);
            found.push_back(way == 0 ? board->destroyAllMatchedCandies() : everyCell(*board));
            boards.push_back(board);
        }
        SCOPED_TRACE("board " + std::to_string(seed));
        EXPECT_EQ(found[0], found[1]);
        EXPECT_TRUE(boards[0]->sameValues(*boards[1]));
        const auto& a = boards[0]->events();
        const auto& b = boards[1]->events();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind) << i;
            EXPECT_EQ(a[i].text, b[i].text) << i;
            EXPECT_EQ(a[i].x, b[i].x) << i;
            EXPECT_EQ(a[i].y, b[i].y) << i;
        }
    }
}

} // namespace
