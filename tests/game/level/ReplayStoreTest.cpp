// The replays kept in the data folder: the newest twenty and every
// personal best, oldest first; a file that is not a replay is told apart.

#include "game/level/ReplayStore.h"

#include "engine/platform/Platform.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Saves thirty replays into a temporary data folder, then checks which files the store still
// lists, in what order, and how loading answers for a good file and three bad paths.
TEST(ReplayStore, KeepsTheNewestTwentyAndEveryPersonalBest) {
    TempFolder data("nocturna-replays");
    engine::DataDir::setOverride(data.path());
    Replay r;
    r.version = "1.0";
    r.level = 3;
    r.record.fill(1);
    r.record[1] = 1000;
    r.record[3] = 0;
    r.record[4] = 5;
    const int header[] = {10, 10, 20, -9, -9, -9, 15, -1, 0, 0}; // enemy lives, potions, spacing, bombs
    // Slots 5 to 14 take the ten header values (slot 14 reads header[9]) and slots 15 to 26 get
    // -1; later slots keep the 1 from fill.
    for (int i = 5; i < 27; ++i) r.record[size_t(i)] = i < 15 ? header[i - 5] : -1;
    std::vector<std::string> bests;
    for (int i = 1; i <= 30; ++i) {
        r.score = i;
        r.outcome = i % 2 ? Replay::Outcome::Lost : Replay::Outcome::Won;
        // Both bests lie outside the newest twenty, saves 11 to 30, so only their best mark can
        // keep them. Even numbers are wins, hence "won" in the names checked below.
        const bool best = i == 2 || i == 6;
        std::string error;
        const std::string path = ReplayStore::save(r, best, error);
        ASSERT_FALSE(path.empty()) << error;
        if (best) bests.push_back(path);
    }
    // Written after the saves, since an ofstream creates no folders; the temporary stream closes
    // at the end of the statement, so the file is complete before list() runs.
    std::ofstream(data.file("replays/notes.txt")) << "not ours";
    const auto kept = ReplayStore::list();
    // Twenty newest plus saves 2 and 6; the notes file must not add to the count.
    ASSERT_EQ(kept.size(), ReplayStore::kKept + 2);
    EXPECT_EQ(kept[0], bests[0]);
    EXPECT_EQ(kept[1], bests[1]);
    EXPECT_NE(kept[1].find("000006-level-3-won-best.replay"), std::string::npos) << kept[1];
    EXPECT_NE(kept.back().find("000030-level-3-won.replay"), std::string::npos) << kept.back();
    Replay back;
    std::string error;
    ASSERT_TRUE(ReplayStore::load(kept.back(), back, error)) << error;
    EXPECT_EQ(back.score, 30);
    EXPECT_FALSE(ReplayStore::load(data.file("replays/notes.txt"), back, error));
    EXPECT_NE(error.find("is not a replay of this game"), std::string::npos) << error;
    EXPECT_FALSE(ReplayStore::load(data.file("replays"), back, error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_FALSE(ReplayStore::load(data.file("missing.replay"), back, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    engine::DataDir::clearOverride();
}

} // namespace
