// nocturna-server, the development web service: its calls, its tokens and
// their expiry, its injected faults (over real loopback HTTP), and the
// program's command line and clean stop.

#include "Server.h"

#include <httplib.h>
#include <json/reader.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string tempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-server-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

Json::Value parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

class Service : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void start(ServerOptions o) {
        if (dir.empty()) dir = tempDir();
        o.dbPath = dir + "/db.sqlite";
        o.clientId = "nocturnaapp";
        o.clientSecret = "devsecret";
        o.logRequests = false;
        server = std::make_unique<NocturnaServer>();
        std::string err;
        ASSERT_TRUE(server->start(o, err)) << err;
        thread = std::thread([this] { server->run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        // The players' sessions, as the social network issued them.
        for (const char* session : {"1000001.t", "1000001.a", "1000002.b", "2000002.t", "3000003.friend"})
            server->store().putSession(session, std::atoll(session), server->now() + 86400);
    }
    void stop() {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        server.reset();
    }
    std::string token() {
        auto r = client->Get("/oauth/token?grant_type=client_credentials",
                             {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}});
        if (!r || r->status != 200) return std::string();
        return parse(r->body)["access_token"].asString();
    }
    httplib::Result post(const std::string& path, const Json::Value& body, const std::string& tok, bool put = false) {
        const std::string url = path + "?access_token=" + tok;
        return put ? client->Put(url.c_str(), body.toStyledString(), "application/json")
                   : client->Post(url.c_str(), body.toStyledString(), "application/json");
    }
    static Json::Value device(bool full) {
        Json::Value d(Json::objectValue);
        d["corvelId"] = "c-1";
        d["persistentId"] = "p-1";
        if (full) {
            d["model"] = "Pixel Witch";
            d["operSystem"] = "ANDROID";
            d["timezone"] = 5.5;
        }
        return d;
    }
    static Json::Value player(const std::string& token, bool profile) {
        Json::Value p(Json::objectValue);
        p["accessToken"] = token;
        if (profile) {
            p["facebookInfo"]["name"] = "Morgana Fay";
            p["facebookInfo"]["timeZone"] = 1;
        }
        return p;
    }
    static Json::Value withBoth(Json::Value body, const std::string& social = "1000001.t", bool full = true) {
        body["deviceInformation"] = device(full);
        body["playerInformation"] = player(social, true);
        return body;
    }

    std::string dir;
    std::unique_ptr<NocturnaServer> server;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
};

} // namespace

TEST_F(Service, TokenNeedsTheClientsBasicCredentials) {
    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"good", "/oauth/token?grant_type=client_credentials", {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}}, 200, ""},
        {"no credentials", "/oauth/token?grant_type=client_credentials", {}, 401, "invalid_client"},
        {"wrong secret", "/oauth/token?grant_type=client_credentials", {{"Authorization", "Basic bm9jdHVybmFhcHA6d3Jvbmc="}}, 401, "invalid_client"},
        {"not base64", "/oauth/token?grant_type=client_credentials", {{"Authorization", "Basic %%%"}}, 401, "invalid_client"},
        {"other grant", "/oauth/token?grant_type=password", {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}}, 400, "unsupported_grant_type"},
    };
    for (const Case& c : cases) {
        auto r = client->Get(c.path.c_str(), c.headers);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name;
        const Json::Value doc = parse(r->body);
        if (c.status == 200) {
            EXPECT_EQ(doc["access_token"].asString().size(), 32u);
            EXPECT_EQ(doc["token_type"], "bearer");
            EXPECT_EQ(doc["expires_in"], 3600);
        } else {
            EXPECT_EQ(doc["error"], c.error) << c.name;
        }
    }
}

TEST_F(Service, CallsWithoutAValidTokenAreRefusedWithJson) {
    const std::string good = token();
    ASSERT_FALSE(good.empty());
    const std::pair<const char*, std::string> cases[] = {{"missing", ""}, {"unknown", "0123456789abcdef0123456789abcdef"}};
    for (const auto& [name, tok] : cases) {
        auto r = post("/statistics/devices", withBoth(Json::Value(Json::objectValue)), tok);
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->status, 401) << name;
        EXPECT_EQ(parse(r->body)["response"], 401) << name;
    }
    // Expiry: the service's clock moves past the token's hour.
    EXPECT_EQ(post("/statistics/devices", withBoth(Json::Value(Json::objectValue)), good)->status, 200);
    server->setClockOffset(3601);
    auto r = post("/statistics/devices", withBoth(Json::Value(Json::objectValue)), good);
    EXPECT_EQ(r->status, 401);
    EXPECT_NE(parse(r->body)["error"].asString().find("expired"), std::string::npos);
}

TEST_F(Service, UnknownDeviceOrProfileAnswersMessageFiveOrSix) {
    const std::string t = token();
    Json::Value idsOnly(Json::objectValue);
    idsOnly["deviceInformation"] = device(false);
    auto r = post("/devices/dailygift/check", idsOnly, t);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(parse(r->body)["message"], "5");

    // The device becomes known with its full record; a token with no profile is not a player.
    Json::Value body(Json::objectValue);
    body["deviceInformation"] = device(true);
    body["playerInformation"] = player("2000002.t", false);
    body["level"] = 3;
    body["score"] = 10;
    r = post("/players/highscores", body, t);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(parse(r->body)["message"], "6");
    EXPECT_EQ(server->store().countRows("devices"), 1);
    r = post("/devices/dailygift/check", idsOnly, t);
    EXPECT_EQ(r->status, 200) << "known now by its ids alone";
}

TEST_F(Service, PlayerCallsKeepLevelsScoresAndRequests) {
    const std::string t = token();
    auto call = [&](const char* path, Json::Value body, bool put = false) {
        auto r = post(path, withBoth(std::move(body)), t, put);
        EXPECT_TRUE(r && r->status == 200) << path << (r ? " " + r->body : std::string(" no answer"));
        return r ? parse(r->body) : Json::Value();
    };
    Json::Value b(Json::objectValue);
    b["level"] = 4;
    b["score"] = 900;
    Json::Value doc = call("/players/highscores", b);
    EXPECT_EQ(doc["response"], 200);
    ASSERT_EQ(doc["highscores"].size(), 1u);
    b["score"] = 500; // lower: the best stays
    doc = call("/players/highscores", b);
    EXPECT_EQ(doc["highscores"][0]["score"], 900);

    Json::Value lv(Json::objectValue);
    lv["level"] = 6; // level 5 won for the first time
    lv["score"] = 1200;
    doc = call("/players/level", lv);
    EXPECT_EQ(doc["highscores"].size(), 2u);

    // A friend sends this player a life.
    Json::Value req(Json::objectValue);
    req["action"] = "sendLife";
    req["idItemFK"] = 11;
    req["dateGenerated"] = "2026-3-7";
    req["idFacebookFriendList"].append(Json::Int64(1000001));
    auto fr = post("/players/requests", withBoth(req, "3000003.friend"), t);
    ASSERT_EQ(fr->status, 200) << fr->body;

    Json::Value sync(Json::objectValue);
    sync["currentLevel"] = 8;
    sync["highscores"].append(Json::Value(Json::objectValue));
    sync["highscores"][0]["level"] = 7;
    sync["highscores"][0]["score"] = 4000;
    sync["requests"] = Json::Value(Json::arrayValue);
    doc = call("/players/sync", sync);
    EXPECT_EQ(doc["currentLevel"], 8);
    EXPECT_EQ(doc["highscores"].size(), 3u);
    ASSERT_EQ(doc["requests"].size(), 1u);
    const Json::Value r0 = doc["requests"][0];
    EXPECT_EQ(r0["action"], "sendLife");
    EXPECT_EQ(r0["idItemFK"], 11);
    EXPECT_EQ(r0["idFriendFacebook"].asInt64(), 3000003);
    EXPECT_TRUE(r0["idRequest"].isIntegral());

    Json::Value del(Json::objectValue);
    del["idRequestList"].append(r0["idRequest"]);
    doc = call("/players/requests", del, true);
    EXPECT_EQ(doc["consumed"], 1);
    doc = call("/players/load", Json::Value(Json::objectValue));
    EXPECT_EQ(doc["currentLevel"], 8);
    EXPECT_TRUE(doc["requests"].empty());
}

TEST_F(Service, LevelsAndScoresTheGameDoesNotHaveAreNotKept) {
    const std::string t = token();
    // A sync keeps what fits and ignores the rest.
    Json::Value sync(Json::objectValue);
    sync["currentLevel"] = 500;
    const int bad[][2] = {{130, 900}, {0, 900}, {10021, 900}, {9, -50}, {10003, 600}};
    for (const auto& b : bad) {
        Json::Value e(Json::objectValue);
        e["level"] = b[0];
        e["score"] = b[1];
        sync["highscores"].append(e);
    }
    auto r = post("/players/sync", withBoth(sync), t);
    ASSERT_TRUE(r && r->status == 200);
    Json::Value doc = parse(r->body);
    EXPECT_EQ(doc["currentLevel"], 1) << "a new player's first level";
    ASSERT_EQ(doc["highscores"].size(), 1u);
    EXPECT_EQ(doc["highscores"][0]["level"], 10003);

    // A single call with one is refused.
    struct Case {
        const char* path;
        int level, score;
        int status;
    } cases[] = {{"/players/highscores", 121, 10, 400}, {"/players/highscores", 5, -1, 400},
                 {"/players/level", 122, 10, 400},      {"/players/level", 0, 10, 400},
                 {"/players/level", 121, 5000, 200},    {"/players/highscores", 10020, 1, 200}};
    for (const Case& c : cases) {
        Json::Value b(Json::objectValue);
        b["level"] = c.level;
        b["score"] = c.score;
        auto a = post(c.path, withBoth(b), t);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, c.status) << c.path << " " << c.level << " " << c.score;
    }
    EXPECT_EQ(server->store().playerLevel(1000001), 121);
}

TEST_F(Service, FriendsLeaderboardAndDailyGift) {
    const std::string t = token();
    // Two players with scores on level 2.
    for (const char* who : {"1000001.a", "1000002.b"}) {
        Json::Value b(Json::objectValue);
        b["level"] = 2;
        b["score"] = who[6] == '1' ? 300 : 700;
        ASSERT_EQ(post("/players/highscores", withBoth(b, who), t)->status, 200);
    }
    Json::Value lb(Json::objectValue);
    lb["friendsIds"].append(Json::Int64(1000001));
    lb["friendsIds"].append(Json::Int64(1000002));
    lb["friendsIds"].append(Json::Int64(1000009)); // no score
    lb["level"] = 2;
    Json::Value doc = parse(post("/leaderboard", lb, t)->body);
    EXPECT_EQ(doc["level"], 2);
    ASSERT_EQ(doc["records"].size(), 2u);
    EXPECT_EQ(doc["records"][1]["facebookId"].asInt64(), 1000002);
    EXPECT_EQ(doc["records"][1]["score"], 700);

    Json::Value fl(Json::objectValue);
    fl["friendsIds"] = lb["friendsIds"];
    doc = parse(post("/friends/levels", fl, t)->body);
    ASSERT_EQ(doc["friendsLevels"].size(), 1u) << "the player is left out, the unknown friend too";
    EXPECT_EQ(doc["friendsLevels"][0]["facebookId"].asInt64(), 1000002);

    Json::Value gift(Json::objectValue);
    gift["deviceInformation"] = device(true);
    doc = parse(post("/devices/dailygift/check", gift, t)->body);
    EXPECT_EQ(doc["timeRemaining"], 0) << "never given: due now";
    gift["secondsPassed"] = 600;
    ASSERT_EQ(post("/devices/dailygift/save", gift, t)->status, 200);
    gift.removeMember("secondsPassed");
    gift["playerInformation"] = player("1000001.a", false);
    doc = parse(post("/devices/dailygift/check", gift, t)->body);
    EXPECT_NEAR(doc["timeRemaining"].asInt64(), 86400 - 600, 2);
    EXPECT_TRUE(doc["friendsLevels"].empty()) << "no friends on the social network yet: the ids named above are not taken";
    server->store().befriend(1000001, 1000002, 0);
    doc = parse(post("/devices/dailygift/check", gift, t)->body);
    ASSERT_EQ(doc["friendsLevels"].size(), 1u) << "the friends the social network lists";
    EXPECT_EQ(doc["friendsLevels"][0]["facebookId"].asInt64(), 1000002);
}

TEST_F(Service, BadCallsAreRefused) {
    const std::string t = token();
    struct Case {
        const char* name;
        std::string method, path, body;
        int status;
    };
    const Case cases[] = {
        {"unknown path", "POST", "/players/nothing", "{}", 404},
        {"not JSON", "POST", "/statistics/devices", "{oops", 400},
        {"an array", "POST", "/statistics/devices", "[1]", 400},
        {"no device ids", "POST", "/statistics/devices", "{\"deviceInformation\": {\"corvelId\": \"c\"}}", 400},
        {"wrong method", "PUT", "/players/sync", "{}", 405},
        {"GET of a call", "GET", "/players/sync", "", 405},
    };
    for (const Case& c : cases) {
        const std::string url = c.path + "?access_token=" + t;
        httplib::Result r = c.method == "PUT"   ? client->Put(url.c_str(), c.body, "application/json")
                            : c.method == "GET" ? client->Get(url.c_str())
                                                : client->Post(url.c_str(), c.body, "application/json");
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name;
        EXPECT_EQ(parse(r->body)["response"], c.status) << c.name;
    }
}

TEST_F(Service, ConfigurationDocumentIsServedAsWritten) {
    stop();
    std::ofstream(dir + "/data.json") << "{\"iwso\": true, \"lm5\": 40}";
    ServerOptions o;
    o.configPath = dir + "/data.json";
    start(o);
    auto r = client->Get(NocturnaServer::kConfigPath);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "{\"iwso\": true, \"lm5\": 40}");
    std::ofstream(dir + "/data.json", std::ios::trunc) << "changed";
    EXPECT_EQ(client->Get(NocturnaServer::kConfigPath)->body, "changed") << "read again at every request";
}

TEST_F(Service, FaultsStrikeByPathAndRate) {
    stop();
    ServerOptions o;
    o.faults.push_back({"/oauth/token", Fault::Kind::Error500, 0.5});
    o.faults.push_back({"/statistics/devices", Fault::Kind::NotJson, 1.0});
    o.faults.push_back({"/players/sync", Fault::Kind::Drop, 1.0});
    o.faults.push_back({"/players/load", Fault::Kind::Slow, 1.0});
    o.slowMillis = 300;
    start(o);
    // Rate 0.5: every second token request fails.
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        auto r = client->Get("/oauth/token?grant_type=client_credentials",
                             {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}});
        statuses.push_back(r ? r->status : -1);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 500, 200, 500}));
    const std::string t = token();
    ASSERT_FALSE(t.empty());

    auto notJson = post("/statistics/devices", withBoth(Json::Value(Json::objectValue)), t);
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 200);
    EXPECT_EQ(notJson->body.rfind("<html>", 0), 0u);

    auto dropped = post("/players/sync", withBoth(Json::Value(Json::objectValue)), t);
    EXPECT_FALSE(dropped && dropped->body.size() == 64) << "the promised body never comes";

    const auto begin = std::chrono::steady_clock::now();
    auto slow = post("/players/load", withBoth(Json::Value(Json::objectValue)), t);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->status, 200) << "slow, then answered normally";
    EXPECT_EQ(parse(slow->body)["response"], 200);
}

TEST(FaultOption, ParsesPathKindAndRate) {
    struct Case {
        const char* text;
        bool ok;
        const char* path;
        Fault::Kind kind;
        double rate;
    };
    const Case cases[] = {
        {"/players/sync:500:1", true, "/players/sync", Fault::Kind::Error500, 1.0},
        {"*:drop:0.25", true, "*", Fault::Kind::Drop, 0.25},
        {"/a:b:notjson:0", true, "/a:b", Fault::Kind::NotJson, 0.0},
        {"/x:slow:1.5", false, "", Fault::Kind::Slow, 0},
        {"/x:explode:1", false, "", Fault::Kind::Slow, 0},
        {"x:500:1", false, "", Fault::Kind::Slow, 0},
        {"/x:500:", false, "", Fault::Kind::Slow, 0},
        {"/x:500", false, "", Fault::Kind::Slow, 0},
    };
    for (const Case& c : cases) {
        Fault f;
        std::string err;
        EXPECT_EQ(Fault::parse(c.text, f, err), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(err.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(f.path, c.path);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_DOUBLE_EQ(f.rate, c.rate);
    }
}

// ---------------------------------------------------------------- program

namespace {

struct Run {
    int status = -1;
    std::string out;
};

// Runs the program with `args`; returns its exit code and stdout.
Run runProgram(const std::string& args) {
    Run r;
    const std::string cmd = std::string(NOCTURNA_SERVER_BIN) + " " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace

TEST(ServerProgram, CommandLine) {
    const std::string dir = tempDir();
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"--help", 0},
        {"--port 0", 2},                                      // no database
        {"--db " + dir + "/x.sqlite", 2},                     // no port
        {"--port 70000 --db " + dir + "/x.sqlite", 2},
        {"--port 0 --db " + dir + "/x.sqlite --fault nope", 2},
        {"--port 0 --db " + dir + "/x.sqlite --bogus", 2},
        {"--port 0 --db " + dir + "/x.sqlite --token-seconds 0", 2},
        {"--port 0 --db " + dir + "/x.sqlite --allow-origin", 2},
        {"--port 0 --db " + dir + "/x.sqlite --rate fast", 2},
        {"--port 0 --db " + dir + "/x.sqlite --db-connections 0", 2},
        {"--port 0 --db postgresql://nobody@/none?host=" + dir + "/no-socket", 1}, // cannot connect
    };
    for (const Case& c : cases) EXPECT_EQ(runProgram(c.args).status, c.status) << c.args;
    EXPECT_NE(runProgram("--help").out.find("--fault PATH:KIND:RATE"), std::string::npos);
    EXPECT_NE(runProgram("--help").out.find("--allow-origin ORIGIN"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(ServerProgram, PrintsItsPortAndStopsCleanlyOnSigterm) {
    const std::string dir = tempDir();
    const std::string db = dir + "/db.sqlite";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(NOCTURNA_SERVER_BIN, NOCTURNA_SERVER_BIN, "--port", "0", "--db", db.c_str(), "--quiet",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string first;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') first += c;
    const int port = std::atoi(first.c_str());
    ASSERT_GT(port, 0) << "first line: '" << first << "'";

    // It answers on loopback and keeps what it is told.
    httplib::Client client("127.0.0.1", port);
    auto tok = client.Get("/oauth/token?grant_type=client_credentials",
                          {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}});
    ASSERT_TRUE(tok);
    const std::string t = parse(tok->body)["access_token"].asString();
    Json::Value body(Json::objectValue);
    body["deviceInformation"]["corvelId"] = "c-9";
    body["deviceInformation"]["persistentId"] = "p-9";
    body["deviceInformation"]["model"] = "Broomstick";
    auto r = client.Post(("/statistics/devices?access_token=" + t).c_str(), body.toStyledString(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << st;
    ::close(out[0]);

    // The database is whole and holds the device.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT model FROM devices WHERE corvel_id = 'c-9'", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "Broomstick");
    sqlite3_finalize(s);
    sqlite3_close(handle);
    std::filesystem::remove_all(dir);
}

TEST(ServerProgram, FriendsAndMigrateMakeTheDatabasesFolderOnAFreshMachine) {
    const std::string dir = tempDir();
    // No such folder yet, as on a machine that never ran the game.
    const std::string db = dir + "/home/.local/share/nocturna/server.sqlite";
    auto r = runProgram("friends add Alice Bob --db " + db);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Alice and Bob are friends\n");
    r = runProgram("migrate --db sqlite:" + dir + "/other/db.sqlite");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "schema version " + std::to_string(SqlStorage::latestVersion()) + "\n");
    r = runProgram("migrate --db " + db);
    EXPECT_EQ(r.status, 0) << "a second time: nothing left to do";
    EXPECT_EQ(runProgram("migrate").status, 2);
    EXPECT_EQ(runProgram("migrate --db postgresql://nobody@/none?host=" + dir + "/no-socket").status, 1);
    std::filesystem::remove_all(dir);
}

TEST(ServerProgram, LogsOneLinePerRequestWithoutSecretsAndFinishesCallsInFlightOnSigterm) {
    const std::string dir = tempDir();
    const std::string db = dir + "/db.sqlite", log = dir + "/server.log";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        FILE* err = std::fopen(log.c_str(), "w");
        if (err) ::dup2(fileno(err), 2);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(NOCTURNA_SERVER_BIN, NOCTURNA_SERVER_BIN, "--port", "0", "--db", db.c_str(), "--fault",
                "/statistics/devices:slow:1", "--slow-ms", "700", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string first;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') first += c;
    const int port = std::atoi(first.c_str());
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto tok = client.Get("/oauth/token?grant_type=client_credentials",
                          {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}});
    ASSERT_TRUE(tok);
    const std::string t = parse(tok->body)["access_token"].asString();
    Json::Value body(Json::objectValue);
    body["deviceInformation"]["corvelId"] = "c-9";
    body["deviceInformation"]["persistentId"] = "p-9";
    body["deviceInformation"]["model"] = "Broomstick";
    // A slow call is in flight when the signal comes: it is answered.
    int slowStatus = -1;
    std::thread inFlight([&] {
        auto r = client.Post(("/statistics/devices?access_token=" + t).c_str(), body.toStyledString(), "application/json");
        slowStatus = r ? r->status : -1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    inFlight.join();
    EXPECT_EQ(slowStatus, 200);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    ::close(out[0]);

    std::ifstream in(log);
    std::string line, calls;
    int lines = 0;
    while (std::getline(in, line)) {
        if (line.find(" POST /statistics/devices ") == std::string::npos && line.find(" GET /oauth/token ") == std::string::npos)
            continue;
        ++lines;
        calls += line + "\n";
        // 2027-01-05T04:20:00.123Z nocturna-server: <id> POST /statistics/devices 200 701.2ms
        EXPECT_EQ(line.size() > 24 && line[4] == '-' && line[10] == 'T' && line[23] == 'Z', true) << line;
        EXPECT_NE(line.find(" 200 "), std::string::npos) << line;
        EXPECT_EQ(line.back(), 's') << "ends with the latency: " << line;
    }
    EXPECT_EQ(lines, 2) << calls;
    EXPECT_EQ(calls.find(t), std::string::npos) << "no token in the log";
    EXPECT_EQ(calls.find("Broomstick"), std::string::npos) << "no body in the log";
    EXPECT_EQ(calls.find("bm9jdHVybmFhcHA6ZGV2c2VjcmV0"), std::string::npos) << "no credentials";
    std::filesystem::remove_all(dir);
}

TEST(ServerProgram, TheDevelopmentConfigurationTurnsOnEveryFeature) {
    // The document scripts/play --online serves to the game.
    const std::string script = std::string(NOCTURNA_TEST_DATA) + "/../../scripts/dev-config";
    FILE* p = ::popen(("sh " + script + " http://127.0.0.1:4242").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ASSERT_EQ(::pclose(p), 0);
    const Json::Value doc = parse(out);
    ASSERT_TRUE(doc.isObject()) << out;
    EXPECT_EQ(doc["sa"], "http://127.0.0.1:4242");
    for (const char* on : {"iwso", "sdg", "nr", "cfp"}) EXPECT_EQ(doc[on], true) << on;
    EXPECT_EQ(doc["dummy"], false) << "while true the rating popup is never offered";
}
