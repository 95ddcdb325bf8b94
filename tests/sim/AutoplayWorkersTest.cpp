// The bots' worker processes: the tool's source is compiled into this test
// as it stands (the test programs link the game and the engine only).

#include "tools/sim/Workers.cpp"

#include <gtest/gtest.h>

#include <csignal>
#include <set>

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
