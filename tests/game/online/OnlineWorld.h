#pragma once
// A sandbox for the online tests: a temporary data folder behind the shared
// settings store, a fresh clock, the development web service running in
// this process on a free loopback port (real HTTP through the game's own
// client), and a Java side that answers the device and social-network
// questions from a table and keeps every log line.

#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/JavaBridge.h"
#include "game/online/BadRequestManager.h"
#include "game/online/DataSource.h"
#include "game/online/GameHttpClient.h"
#include "game/online/LogMask.h"
#include "game/online/OnlineConfig.h"
#include "game/online/OnlineTargets.h"
#include "game/online/WebService.h"
#include "game/progress/SaveGame.h"

#include "Server.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The Java side: answers by method (and, for getUserInformation, by the
// field asked), records every other call and keeps the log lines.
class TableJava : public JavaBackend {
public:
    JavaValue call(const JavaCall& c) override {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string method = c.method;
        if (method == "logCrashLytics") {
            logLines.push_back(c.args.empty() || !c.args[0].text ? "" : c.args[0].text);
            return {};
        }
        calls.push_back(method);
        std::string key = method;
        if (method == "getUserInformation" && !c.args.empty() && c.args[0].text) key += ":" + std::string(c.args[0].text);
        auto it = answers.find(key);
        return it == answers.end() ? JavaValue{} : it->second;
    }
    void text(const std::string& key, const std::string& v) {
        JavaValue j;
        j.s = v;
        answers[key] = j;
    }
    void flag(const std::string& key, bool v) {
        JavaValue j;
        j.z = v;
        answers[key] = j;
    }
    void number(const std::string& key, int v) {
        JavaValue j;
        j.i = v;
        answers[key] = j;
    }
    void real(const std::string& key, float v) {
        JavaValue j;
        j.f = v;
        answers[key] = j;
    }
    int callCount(const std::string& method) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& c : calls) n += c == method;
        return n;
    }
    std::vector<std::string> log() {
        std::lock_guard<std::mutex> lock(mutex);
        return logLines;
    }
    bool logged(const std::string& part) {
        for (const auto& l : log())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
    std::map<std::string, JavaValue> answers;
};

class OnlineWorld : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1772892000; // 2026-03-07 14:00:00 UTC
    static constexpr const char* kPlayerToken = "1000001.social-token-of-the-player";

    void SetUp() override { setUpWith(ServerOptions{}); }

    // Starts the service with these options (the database and the client
    // credentials are filled in).
    void setUpWith(ServerOptions options) {
        engine::Director::reset();
        engine::DataDir::setOverride(folder.path());
        engine::WallClock::set(kNow);
        engine::WallClock::setUtcOffsetOverride(0);
        java = std::make_shared<TableJava>();
        java->text("getDeviceModel", "Pixel Witch");
        java->text("getSystemVersion", "13");
        java->text("getDeviceLanguage", "en");
        java->text("getDeviceCountry", "GB");
        java->real("getTimeZone", 5.5f);
        java->flag("hasConnectivity", true);
        JavaBridge::setBackend(java);
        CorvelLog::install();
        engine::SettingsStore::reopenShared();
        SaveGame::GetInstance()->reload();
        SaveGame::GetInstance()->setCorvelId("corvel-1");
        SaveGame::GetInstance()->setPersistentId("persistent-1");
        WebService::resetPendingMirrors();

        startServer(options);

        // No download at the singleton's creation: tests ask for it.
        OnlineConfig::setConfigHost("");
        DataSource* ds = DataSource::GetInstance();
        ds->load();
        ds->isWebServiceOn = true;
        ds->serverAddress = base;
        ds->badRequestsMaxTries = 100;
        OnlineConfig::setConfigHost(base);
    }

    // The service on a free port with these options, on the same database.
    void startServer(ServerOptions options) {
        options.dbPath = folder.file("server.sqlite");
        options.clientId = OnlineConfig::clientId();
        options.clientSecret = OnlineConfig::clientSecret();
        options.logRequests = false;
        if (!options.configPath.empty() && options.configPath[0] != '/') options.configPath = folder.file(options.configPath);
        server = std::make_unique<NocturnaServer>();
        std::string err;
        ASSERT_TRUE(server->start(options, err)) << err;
        serverThread = std::thread([this] { server->run(); });
        // The player's session, as the social network issued it.
        for (const char* session : {kPlayerToken, "1000001.t"})
            server->store().putSession(session, 1000001, server->now() + 86400);
        base = "http://127.0.0.1:" + std::to_string(server->port());
        if (DataSource::hasInstance()) DataSource::GetInstance()->serverAddress = base;
        if (!OnlineConfig::configHost().empty()) OnlineConfig::setConfigHost(base);
    }
    void stopServer() {
        if (server) server->stop();
        if (serverThread.joinable()) serverThread.join();
        server.reset();
    }
    void restartServer(ServerOptions options) {
        stopServer();
        startServer(std::move(options));
    }

    void TearDown() override {
        GameHttpClient::destroyInstance();
        stopServer();
        // What a test installed (OnlineServices::install puts the player
        // sync in place) goes, so the next one starts without owners.
        OnlineTargets::setSync(nullptr);
        OnlineTargets::setDailyGift(nullptr);
        CorvelLog::uninstall();
        JavaBridge::setBackend(nullptr);
        OnlineConfig::resetToDefaults();
        engine::WallClock::setUtcOffsetOverride(std::nullopt);
        engine::WallClock::useSystem();
        engine::DataDir::clearOverride();
        engine::Director::reset();
    }

    void logIn() {
        java->flag("getIsLoggedIn", true);
        java->text("getAccessToken", kPlayerToken);
        java->text("getUserInformation:name", "Morgana Fay");
        java->text("getUserInformation:gender", "female");
        java->text("getUserInformation:locale", "en_GB");
        java->text("getUserInformation:email", "morgana@example.org");
        java->text("getUserInformation:birthday", "10/31/1990");
        java->number("getUserTimeZone", 1);
    }

    // Runs frames (as the game's loop does) until `done` or ten seconds.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Director::getInstance().stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until every request sent has had its completion.
    bool settle(double seconds = 10) {
        return pumpUntil([] { return !GameHttpClient::hasInstance() || GameHttpClient::getInstance()->outstanding() == 0; },
                         seconds);
    }

    // The requests the service saw on `path`.
    std::vector<SeenRequest> seenOn(const std::string& path) const {
        std::vector<SeenRequest> out;
        for (const auto& s : server->seen())
            if (s.path == path) out.push_back(s);
        return out;
    }

    static engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
    static DataSource* config() { return DataSource::GetInstance(); }

    TempFolder folder;
    std::shared_ptr<TableJava> java;
    std::unique_ptr<NocturnaServer> server;
    std::thread serverThread;
    std::string base;
};
