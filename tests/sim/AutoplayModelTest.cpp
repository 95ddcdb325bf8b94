// The bots' pieces that run without the program: the board model they look
// ahead with, against the real board, and the worker processes.
//
// The tool's sources are compiled into this test as they stand (the test
// programs link the game and the engine only).

#include "tools/sim/BotModel.cpp"
#include "tools/sim/Workers.cpp"

#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/leveldata/LevelDesign.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <set>

namespace {

const std::string kLevels = std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt";

class AutoplayModel : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        ASSERT_TRUE(LevelDesign::loadTable(kLevels));
    }
    void TearDown() override {
        board.reset();
        engine::Director::reset();
        LevelDesign::resetTable();
    }

    // The board level construction builds, values only.
    Board& build(int level, uint64_t seed) {
        board.reset();
        engine::Director::reset();
        engine::Random::seed(seed);
        LevelDesign::setCurrentLevel(level);
        host = std::make_unique<RecordingBoardHost>();
        host->setSessionValues(0, LevelDesign::getMaxMoves(), float(LevelDesign::getTime()));
        Board::Options o;
        o.pictures = false;
        board = Board::create(*host, o);
        return *board;
    }

    std::unique_ptr<RecordingBoardHost> host;
    std::shared_ptr<Board> board;
};

} // namespace

// A swap the model calls legal is one the real board takes and does not
// undo, and the other way round, on boards with holes, webs, cocoons,
// potions, enemies, ice, walls and orders.
TEST_F(AutoplayModel, LegalSwapsAreTheOnesTheBoardKeeps) {
    for (int level : {1, 5, 9, 14, 26, 31, 41, 106}) {
        for (uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            const BoardSnapshot snapshot = BoardSnapshot::capture(build(level, seed), seed);
            const sim::BoardModel model(*board);
            int legal = 0;
            for (int x = 0; x < Board::kSize; ++x) {
                for (int y = 0; y < Board::kSize; ++y) {
                    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                        if (!Board::onBoard(x + dx, y + dy)) continue;
                        // Bats are set free by a touch, never swapped by the bots;
                        // a touch never picks a hole (the board itself would swap
                        // one away when asked to).
                        const int a = board->orbAt(x, y).type, b = board->orbAt(x + dx, y + dy).type;
                        if (a == OrbType::Bat || b == OrbType::Bat || a == OrbType::Hole) continue;
                        const bool expected = model.isLegal({sim::BotMove::Swap, x, y, dx, dy});
                        legal += expected;
                        engine::Director::reset();
                        RecordingBoardHost fresh;
                        Board::Options o;
                        o.pictures = false;
                        auto real = Board::createFromSnapshot(fresh, snapshot, o);
                        const bool taken = real->switchOrb({float(dx), float(dy)}, x, y);
                        engine::Director::getInstance().getScheduler().fastForwardFor(0.3);
                        EXPECT_EQ(taken && !real->lastSwapUndone, expected)
                            << "swap " << x << "," << y << " by " << dx << "," << dy;
                    }
                }
            }
            EXPECT_GT(legal, 0) << "a built board always has a move";
        }
    }
}

// The look-ahead draws its refills from its own stream: the game's random
// source is exactly where it was, so the bot cannot see (or change) the
// pieces that will really fall in.
TEST_F(AutoplayModel, LookingAheadLeavesTheGamesRandomSourceAlone) {
    build(14, 5);
    const uint32_t expected[3] = {engine::Random::next(), engine::Random::next(), engine::Random::next()};
    build(14, 5);
    const sim::BoardModel model(*board);
    const auto moves = model.legalMoves();
    ASSERT_FALSE(moves.empty());
    double points = 0;
    for (const auto& m : moves) {
        sim::BoardModel copy = model;
        sim::BotRandom stream(7);
        points += copy.play(m, stream).points;
    }
    EXPECT_GT(points, 0);
    for (uint32_t e : expected) EXPECT_EQ(engine::Random::next(), e);
}

TEST_F(AutoplayModel, AMoveOfTheModelIsTheSameForTheSameStream) {
    const sim::BoardModel model(build(26, 3));
    for (const auto& m : model.legalMoves()) {
        sim::BoardModel a = model, b = model;
        sim::BotRandom ra(11), rb(11);
        EXPECT_EQ(a.play(m, ra).points, b.play(m, rb).points);
    }
}

// ------------------------------------------------------------------ workers

TEST(AutoplayWorkers, EveryUnitRunsInAProcessOfItsOwnAndAnswersInOrder) {
    for (int jobs : {1, 3}) {
        const auto results = sim::runInWorkers(7, jobs, [](size_t i, const auto& emit) {
            emit("unit " + std::to_string(i));
            emit("pid " + std::to_string(::getpid()));
            return 0;
        });
        ASSERT_EQ(results.size(), 7u);
        std::set<std::string> pids;
        for (size_t i = 0; i < results.size(); ++i) {
            EXPECT_TRUE(results[i].ok) << results[i].failure;
            ASSERT_EQ(results[i].lines.size(), 2u);
            EXPECT_EQ(results[i].lines[0], "unit " + std::to_string(i));
            pids.insert(results[i].lines[1]);
        }
        EXPECT_EQ(pids.size(), 7u) << "one process per unit";
        EXPECT_EQ(pids.count("pid " + std::to_string(::getpid())), 0u) << "never the tool itself";
    }
}

TEST(AutoplayWorkers, AUnitThatCrashesOrFailsIsReportedAndTheOthersStillRun) {
    const auto results = sim::runInWorkers(4, 2, [](size_t i, const auto& emit) {
        emit("started");
        if (i == 1) ::kill(::getpid(), SIGKILL); // dies as a crash would, sanitizers or not
        if (i == 2) return 5;
        emit(std::string(100000, 'x')); // longer than a pipe holds at once
        return 0;
    });
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_FALSE(results[1].ok);
    EXPECT_NE(results[1].failure.find("signal"), std::string::npos) << results[1].failure;
    EXPECT_FALSE(results[2].ok);
    EXPECT_NE(results[2].failure.find("status 5"), std::string::npos) << results[2].failure;
    EXPECT_TRUE(results[3].ok);
    ASSERT_EQ(results[3].lines.size(), 2u);
    EXPECT_EQ(results[3].lines[1].size(), 100000u);
}
