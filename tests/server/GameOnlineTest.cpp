// The desktop game, headless and paced in real time, pointed at the
// development web service by NOCTURNA_CONFIG_HOST: the configuration
// arrives, the device is registered, the next launch knows the device is
// registered, and the game's log holds no secret.

#include "Server.h"
#include "SqliteRows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


} // namespace

TEST(GameOnline, HeadlessLaunchRegistersTheDeviceOnce) {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-game-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string dir = ::mkdtemp(buf.data());

    NocturnaServer server;
    ServerOptions o;
    o.dbPath = dir + "/server.sqlite";
    o.configPath = dir + "/data.json";
    o.clientId = "nocturnaapp";
    o.clientSecret = "devsecret";
    o.logRequests = false;
    std::string err;
    ASSERT_TRUE(server.start(o, err)) << err;
    std::thread t([&] { server.run(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    std::ofstream(o.configPath) << "{\"iwso\": true, \"sa\": \"" << base << "\"}";

    const std::string command = "NOCTURNA_DATA_DIR=" + dir + "/profile NOCTURNA_CONFIG_HOST=" + base +
                                " NOCTURNA_CONNECTIVITY=1 " + NOCTURNA_GAME_BIN +
                                " --headless --realtime --frames 180 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> calls;
    for (const auto& s : server.seen()) calls.push_back(s.method + " " + s.path + " " + std::to_string(s.status));
    EXPECT_EQ(calls, (std::vector<std::string>{"GET /Nocturna/Android/161/data.json 200", "GET /oauth/token 200",
                                               "POST /statistics/devices 200"}));
    const auto models = firstColumn(o.dbPath, "SELECT model FROM devices");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_FALSE(models[0].empty());

    // The second launch: the stored switch is on, the device is as the
    // server knows it, so only the configuration is fetched.
    server.clearSeen();
    ASSERT_EQ(std::system(command.c_str()), 0);
    calls.clear();
    for (const auto& s : server.seen()) calls.push_back(s.method + " " + s.path);
    EXPECT_EQ(calls, (std::vector<std::string>{"GET /Nocturna/Android/161/data.json"}));

    const std::string log = readAll(dir + "/profile/nocturna.log");
    EXPECT_NE(log.find("the configuration arrived: web service on"), std::string::npos);
    EXPECT_NE(log.find("the device report was answered (taken)"), std::string::npos);
    EXPECT_EQ(log.find("devsecret"), std::string::npos);
    EXPECT_EQ(log.find("bm9jdHVybmFhcHA6ZGV2c2VjcmV0"), std::string::npos);
    for (const std::string& token : firstColumn(o.dbPath, "SELECT token FROM tokens"))
        EXPECT_EQ(log.find(token), std::string::npos) << "token in the log";

    server.stop();
    t.join();
    std::filesystem::remove_all(dir);
}

TEST(GameOnline, ABuildWithoutAConfiguredHostPlaysOfflineAndContactsNobody) {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-game-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string dir = ::mkdtemp(buf.data());
    // No NOCTURNA_CONFIG_HOST: the build's own setting decides.
    const std::string command = "env -u NOCTURNA_CONFIG_HOST NOCTURNA_DATA_DIR=" + dir +
                                "/profile NOCTURNA_CONNECTIVITY=1 " + NOCTURNA_GAME_BIN +
                                " --headless --frames 30 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string log = readAll(dir + "/profile/nocturna.log");
    if (std::string(NOCTURNA_CONFIG_HOST_SETTING).empty()) {
        EXPECT_NE(log.find("no configuration host is set"), std::string::npos) << log;
        EXPECT_EQ(log.find("fetching the configuration"), std::string::npos) << log;
        EXPECT_EQ(log.find("http"), std::string::npos) << "no address at all in the log:\n" << log;
    } else {
        EXPECT_NE(log.find(std::string("fetching the configuration from ") + NOCTURNA_CONFIG_HOST_SETTING),
                  std::string::npos)
            << log;
    }
    std::filesystem::remove_all(dir);
}
