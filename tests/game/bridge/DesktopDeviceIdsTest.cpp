// The desktop stand-in of the Android side: both device ids made once per
// profile and kept, and the connectivity answer with its override.

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/DesktopBridge.h"
#include "game/bridge/GeneralCaller.h"
#include "game/progress/SaveGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

class DesktopDeviceIds : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-ids-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = ::mkdtemp(buf.data());
        useProfile(dir + "/a");
        JavaBridge::setBackend(std::make_shared<DesktopBridge>());
    }
    void TearDown() override {
        JavaBridge::setBackend(nullptr);
        ::unsetenv("NOCTURNA_CONNECTIVITY");
        engine::DataDir::clearOverride();
        std::filesystem::remove_all(dir);
    }
    void useProfile(const std::string& folder) {
        std::filesystem::create_directories(folder);
        engine::DataDir::setOverride(folder);
        engine::SettingsStore::reopenShared();
        SaveGame::GetInstance()->reload();
    }
    std::string dir;
};

} // namespace

TEST_F(DesktopDeviceIds, MadeOncePerProfileAndKept) {
    DesktopBridge::supplyDeviceIds();
    const std::string persistent = SaveGame::GetInstance()->getPersistentId();
    const std::string corvel = SaveGame::GetInstance()->getCorvelId();
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(persistent, uuid)) << persistent;
    EXPECT_TRUE(std::regex_match(corvel.substr(8), uuid)) << corvel;
    EXPECT_NE(persistent, corvel.substr(8));

    // Asked again (the return to the foreground asks for the advertising id): the same ids.
    GeneralCaller::fetchAdvertisingId();
    EXPECT_EQ(SaveGame::GetInstance()->getPersistentId(), persistent);
    // Kept on disk: a restart reads them back.
    engine::SettingsStore::reopenShared();
    SaveGame::GetInstance()->reload();
    EXPECT_EQ(SaveGame::GetInstance()->getPersistentId(), persistent);
    EXPECT_EQ(SaveGame::GetInstance()->getCorvelId(), corvel);

    // Another profile gets ids of its own.
    useProfile(dir + "/b");
    DesktopBridge::supplyDeviceIds();
    EXPECT_NE(SaveGame::GetInstance()->getPersistentId(), persistent);
    EXPECT_FALSE(SaveGame::GetInstance()->getCorvelId().empty());
}

TEST_F(DesktopDeviceIds, ConnectivityOverride) {
    const bool detected = DesktopBridge::hasConnectivity();
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"maybe", detected}};
    for (const auto& [value, expected] : cases) {
        ::setenv("NOCTURNA_CONNECTIVITY", value, 1);
        EXPECT_EQ(DesktopBridge::hasConnectivity(), expected) << value;
    }
}
