// The desktop game with a level table that holds no level: it says so on
// stderr and ends before it shows anything, instead of playing every level
// on a made-up record.

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {

const std::string kGame = std::string(NOCTURNA_BINARY_DIR) + "/app/nocturna";

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(LevelTableStart, ATableWithoutALevelStopsTheGameWithOneLine) {
    TempFolder data, resources;
    const std::string table = resources.file("levels.txt");
    std::ofstream(table) << "# the levels were lost\n\n";
    const std::string err = data.file("err.txt");
    const std::string cmd = "NOCTURNA_DATA_DIR='" + data.path() + "' NOCTURNA_RESOURCES='" + resources.path() +
                            "' SDL_AUDIODRIVER=dummy '" + kGame + "' --headless --frames 30 >/dev/null 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // One line, and the table's fault comes first (the folder lacks the rest too).
    const std::string said = slurp(err);
    EXPECT_EQ(said.rfind("nocturna: cannot start: no level to play: " + table + ": holds no level", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
