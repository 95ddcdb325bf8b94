// The level table plays the remote configuration's targets and limits: the
// configuration starts from the table's own values and a document retunes
// them by the level's limiter kind.

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/leveldata/LevelDesign.h"
#include "game/online/DataSource.h"
#include "game/online/OnlineConfig.h"

#include <json/reader.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks level limits and targets before and after a configuration document is applied. The
// fixture loads the repository's level table, switches LevelDesign to the remote configuration and
// works in a temporary data folder; the test then passes JSON to DataSource and reads the result
// back through LevelDesign's getters.
std::string repoLevels() { return std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt"; }

class LevelDesignRemote : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([](const std::string&) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-level-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs a writable,
        // null-terminated copy.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = ::mkdtemp(buf.data());
        // Set before the shared store is reopened, so that the store does not keep using the
        // previous folder.
        engine::DataDir::setOverride(dir);
        engine::SettingsStore::reopenShared();
        ASSERT_TRUE(LevelDesign::loadTable(repoLevels()));
        OnlineConfig::setConfigHost(""); // no download here
        LevelDesign::useRemoteConfiguration();
    }
    void TearDown() override {
        LevelDesign::setEffectiveSource(nullptr);
        DataSource::setLevelDefaults(nullptr);
        OnlineConfig::resetToDefaults();
        engine::DataDir::clearOverride();
        std::filesystem::remove_all(dir);
        engine::setLogSink(nullptr);
    }
    std::string dir;
};

} // namespace

TEST_F(LevelDesignRemote, TableValuesUntilADocumentRetunesThem) {
    // Level 3: 20 moves, target 700; level 12: 60 seconds.
    EXPECT_EQ(LevelDesign::getMaxMoves(3), 20);
    EXPECT_EQ(LevelDesign::getTargetScore(3), 700);
    EXPECT_EQ(LevelDesign::getTime(12), 60);

    Json::Value doc;
    // The number in a key is the level. The lm value counts moves or seconds by the level's kind:
    // lm3 gives level 3 33 moves, lm12 gives level 12 45 seconds.
    std::istringstream in("{\"lm3\": 33, \"ts3\": 1234, \"lm12\": 45}");
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, nullptr));
    DataSource::GetInstance()->applyDocument(doc);
    EXPECT_EQ(LevelDesign::getMaxMoves(3), 33);
    // The limit a level does not use reads -1, here the time of a moves level.
    EXPECT_EQ(LevelDesign::getTime(3), -1);
    EXPECT_EQ(LevelDesign::getTargetScore(3), 1234);
    EXPECT_EQ(LevelDesign::getTime(12), 45);
    EXPECT_EQ(LevelDesign::getMaxMoves(12), -1);
    EXPECT_EQ(LevelDesign::getDefaultMaxMoves(3), 20) << "the record keeps its own";
    EXPECT_EQ(LevelDesign::getDefaultTargetScore(3), 700);
}
