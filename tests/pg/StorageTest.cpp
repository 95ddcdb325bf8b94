// The development service's storage and its processes on both database
// engines: an SQLite file and a real PostgreSQL cluster made for this
// program (PgCluster.h). The same cases run on each: the schema and its
// migrations, what both roles keep, ids given by the database under
// concurrent first logins from two processes' worth of connections, calls
// done once whatever the resends, and two servers on one database.

#include "PgCluster.h"
#include "Server.h"
#include "Storage.h"
#include "TempFolder.h"

#include <httplib.h>
#include <json/reader.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>

namespace {

Json::Value parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

class Engines : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::Sqlite) {
            address = "sqlite:" + folder.file("server.sqlite");
        } else {
            PgCluster& pg = PgCluster::shared();
            ASSERT_TRUE(pg.ok()) << "PostgreSQL did not start: " << pg.error();
            address = pg.freshDatabase();
            ASSERT_FALSE(address.empty()) << pg.error();
        }
    }
    std::unique_ptr<SqlStorage> openStorage(int connections = 4) {
        std::string err;
        auto s = SqlStorage::open(address, err, connections);
        EXPECT_TRUE(s) << err;
        return s;
    }

    TempFolder folder{"nocturna-storage"};
    std::string address;
};

std::string engineName(const ::testing::TestParamInfo<db::Engine>& p) {
    return p.param == db::Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

} // namespace

TEST_P(Engines, TheSchemaIsVersionedAndItsMigrationsRunOnce) {
    auto s = openStorage();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->database().engine(), GetParam());
    std::string err;
    EXPECT_EQ(SqlStorage::migrate(address, err), SqlStorage::latestVersion()) << err;
    const db::Rows v = s->database().run("SELECT version FROM schema_version ORDER BY version");
    ASSERT_EQ(v.size(), static_cast<size_t>(SqlStorage::latestVersion())) << "one row per migration, none twice";
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v.i64(i, 0), static_cast<int64_t>(i + 1));
    for (const char* table : {"tokens", "devices", "players", "highscores", "requests", "invites", "daily_gifts",
                              "done_calls", "social_accounts", "social_tokens", "social_friends", "social_requests"})
        EXPECT_EQ(s->countRows(table), 0) << table;
    EXPECT_EQ(s->countRows("sqlite_master"), -1) << "only the schema's own tables are counted";
}

TEST_P(Engines, BothRolesKeepWhatTheyAreGiven) {
    auto s = openStorage();
    ASSERT_TRUE(s);
    // Tokens and sessions: valid until they expire.
    s->putToken("t1", 1000);
    EXPECT_EQ(s->tokenState("t1", 999), 1);
    EXPECT_EQ(s->tokenState("t1", 1000), -1);
    EXPECT_EQ(s->tokenState("nope", 0), 0);
    const int64_t morgana = s->account("Morgana Fay"), bob = s->account("Bob");
    EXPECT_EQ(morgana, 1000001) << "ids start at 1000001";
    EXPECT_EQ(bob, 1000002);
    EXPECT_EQ(s->account("Morgana Fay"), morgana) << "one account per name";
    const auto acc = s->findAccount(morgana);
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->firstName, "Morgana");
    EXPECT_EQ(acc->lastName, "Fay");
    s->putSession("1000001.s", morgana, 500);
    EXPECT_EQ(s->sessionAccount("1000001.s", 499), morgana);
    EXPECT_EQ(s->sessionAccount("1000001.s", 500), 0);

    // Devices and players; levels and scores only rise.
    Json::Value d(Json::objectValue);
    d["corvelId"] = "c";
    d["persistentId"] = "p";
    d["model"] = "Broom";
    d["timezone"] = 5.5;
    EXPECT_FALSE(s->deviceKnown("c", "p"));
    EXPECT_TRUE(s->saveDevice(d, 1));
    EXPECT_TRUE(s->saveDevice(d, 2)) << "saved again over itself";
    EXPECT_TRUE(s->deviceKnown("c", "p"));
    EXPECT_EQ(s->database().run("SELECT timezone FROM devices").real(0, 0), 5.5);
    Json::Value fb(Json::objectValue);
    fb["name"] = "Morgana Fay";
    s->savePlayer(morgana, fb, 1);
    s->savePlayer(morgana, fb, 2);
    EXPECT_EQ(s->playerLevel(morgana), 1);
    s->raiseLevel(morgana, 9);
    s->raiseLevel(morgana, 4);
    EXPECT_EQ(s->playerLevel(morgana), 9);
    s->raiseHighscore(morgana, 3, 500);
    s->raiseHighscore(morgana, 3, 100);
    s->raiseHighscore(morgana, 10001, 7);
    const Json::Value hs = s->highscores(morgana);
    ASSERT_EQ(hs.size(), 2u);
    EXPECT_EQ(hs[0]["score"], 500);
    EXPECT_EQ(hs[1]["level"], 10001);
    // A sync's many at once, a level named twice among them.
    s->raiseHighscores(morgana, {{3, 400}, {5, 60}, {5, 80}, {120, 1}});
    EXPECT_EQ(s->highscores(morgana).size(), 4u) << "3, 5, 120 and 10001";
    EXPECT_EQ(s->highscores(morgana)[0]["score"], 500) << "a lower score leaves the best";
    EXPECT_EQ(s->highscores(morgana)[1]["score"], 80);
    s->raiseHighscores(morgana, {});
    s->raiseHighscore(morgana, 120, 0);
    s->raiseHighscore(morgana, 5, 90);
    EXPECT_EQ(s->highscores(morgana)[1]["score"], 90);
    EXPECT_EQ(s->leaderboard({bob, morgana}, 3).size(), 1u);
    EXPECT_EQ(s->friendsLevels({bob, morgana})[0]["level"], 9);

    // Requests: ids from the database, taken by their receiver only.
    s->addRequest(bob, morgana, "ASK", 11, "2026-3-7");
    s->addRequest(bob, morgana, "GIVE", 11, "2026-3-7");
    const Json::Value pending = s->pendingRequests(morgana);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_LT(pending[0]["idRequest"].asInt64(), pending[1]["idRequest"].asInt64());
    EXPECT_EQ(s->consumeRequests(bob, {pending[0]["idRequest"].asInt64()}), 0) << "not Bob's to take";
    EXPECT_EQ(s->consumeRequests(morgana, {pending[0]["idRequest"].asInt64(), pending[0]["idRequest"].asInt64()}), 1);
    EXPECT_EQ(s->pendingRequests(morgana).size(), 1u);

    s->addInvites("c", {5, 6}, 1);
    EXPECT_EQ(s->inviteCount(), 2);
    EXPECT_EQ(s->giftTime("c", "p"), -1);
    s->saveGiftTime("c", "p", 77);
    s->saveGiftTime("c", "p", 88);
    EXPECT_EQ(s->giftTime("c", "p"), 88);

    // The social network's friends and requests.
    s->befriend(morgana, bob, 10);
    s->befriend(morgana, bob, 11);
    EXPECT_TRUE(s->areFriends(bob, morgana));
    EXPECT_EQ(s->socialFriends(morgana), std::vector<int64_t>{bob});
    EXPECT_EQ(s->raiseSocialLevel(bob, 12), 12);
    EXPECT_EQ(s->raiseSocialLevel(bob, 3), 12);
    s->addSocialRequest(morgana, bob, "ASK", 11, "2026-12-24 23:30:05");
    const auto social = s->pendingSocialRequests(bob);
    ASSERT_EQ(social.size(), 1u);
    EXPECT_EQ(social[0].from, morgana);
    EXPECT_EQ(s->takeSocialRequests(morgana, {social[0].id}), 0);
    EXPECT_EQ(s->takeSocialRequests(bob, {social[0].id}), 1);

    // Expired tokens and sessions, and answers kept too long, are purged.
    Storage::Answer first;
    ASSERT_TRUE(s->claimCall("p:1", "k", 100, first));
    EXPECT_EQ(s->purge(1000, 50), 2) << "the token and the session";
    EXPECT_EQ(s->countRows("done_calls"), 1);
    EXPECT_EQ(s->purge(1000, 101), 1);
    EXPECT_EQ(s->countRows("done_calls"), 0);
}

TEST_P(Engines, ConcurrentFirstLoginsFromTwoProcessesGetDistinctIds) {
    // Two storages stand for two server processes on one database.
    auto a = openStorage(8), b = openStorage(8);
    ASSERT_TRUE(a && b);
    constexpr int kPlayers = 200;
    std::vector<int64_t> ids(kPlayers, 0);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < kPlayers; i += 16) {
                try {
                    ids[i] = (i % 2 ? *a : *b).account("player " + std::to_string(i));
                } catch (const db::Error&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    const std::set<int64_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kPlayers));
    EXPECT_EQ(distinct.count(0), 0u) << "every login made its account";
    EXPECT_EQ(a->countRows("social_accounts"), kPlayers);
}

TEST_P(Engines, ACallClaimedByManyAtOnceIsDoneOnce) {
    auto a = openStorage(8), b = openStorage(8);
    ASSERT_TRUE(a && b);
    std::atomic<int> done{0}, replayed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            SqlStorage& s = t % 2 ? *a : *b;
            s.atomically([&] {
                Storage::Answer first;
                if (!s.claimCall("p:1000001", "resend-1", 1, first)) {
                    EXPECT_EQ(first.status, 200);
                    EXPECT_EQ(first.body, "{\"sent\": 1}");
                    ++replayed;
                    return;
                }
                s.addRequest(1000001, 1000002, "GIVE", 11, "2026-3-7");
                s.keepAnswer("p:1000001", "resend-1", {200, "{\"sent\": 1}"});
                ++done;
            });
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(replayed.load(), 7);
    EXPECT_EQ(a->countRows("requests"), 1);
    Storage::Answer other;
    EXPECT_TRUE(a->claimCall("p:1000002", "resend-1", 1, other)) << "keys are the caller's own";
}

TEST_P(Engines, TwoServersShareTokensSessionsAndData) {
    std::unique_ptr<NocturnaServer> servers[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        ServerOptions o;
        o.dbPath = address;
        o.clientId = "nocturnaapp";
        o.clientSecret = "devsecret";
        o.logRequests = false;
        o.social = true;
        servers[i] = std::make_unique<NocturnaServer>();
        std::string err;
        ASSERT_TRUE(servers[i]->start(o, err)) << err;
        threads[i] = std::thread([s = servers[i].get()] { s->run(); });
    }
    httplib::Client a("127.0.0.1", servers[0]->port()), b("127.0.0.1", servers[1]->port());
    // 200 first logins at once, spread over both servers: one account each.
    std::vector<std::string> ids(200);
    std::vector<std::thread> logins;
    for (int t = 0; t < 20; ++t) {
        logins.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", servers[t % 2]->port());
            for (int i = t; i < 200; i += 20) {
                auto r = c.Post("/social/login", "{\"name\": \"p" + std::to_string(i) + "\"}", "application/json");
                if (r && r->status == 200) ids[i] = parse(r->body)["id"].asString();
            }
        });
    }
    for (auto& th : logins) th.join();
    const std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), 200u);
    EXPECT_EQ(distinct.count(""), 0u) << "no login failed";

    // A session from one server and a token from the other.
    auto login = a.Post("/social/login", "{\"name\": \"Morgana\"}", "application/json");
    ASSERT_TRUE(login && login->status == 200);
    const std::string session = parse(login->body)["token"].asString();
    auto tok = b.Get("/oauth/token?grant_type=client_credentials", {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}});
    ASSERT_TRUE(tok && tok->status == 200);
    const std::string token = parse(tok->body)["access_token"].asString();
    Json::Value body(Json::objectValue);
    body["deviceInformation"]["corvelId"] = "c";
    body["deviceInformation"]["persistentId"] = "p";
    body["deviceInformation"]["model"] = "Broom";
    body["playerInformation"]["accessToken"] = session;
    body["playerInformation"]["facebookInfo"]["name"] = "Morgana";
    body["currentLevel"] = 7;
    auto sync = a.Post(("/players/sync?access_token=" + token).c_str(), body.toStyledString(), "application/json");
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->status, 200) << sync->body;
    body.removeMember("currentLevel");
    auto load = b.Post(("/players/load?access_token=" + token).c_str(), body.toStyledString(), "application/json");
    ASSERT_TRUE(load);
    EXPECT_EQ(parse(load->body)["currentLevel"], 7) << "the other server sees the level";
    EXPECT_EQ(b.Get("/health")->status, 200);

    if (GetParam() == db::Engine::Postgres) {
        // The database gone: health says so (and calls fail short), then
        // it comes back.
        ASSERT_TRUE(PgCluster::shared().stop());
        auto down = a.Get("/health");
        ASSERT_TRUE(down);
        EXPECT_EQ(down->status, 503);
        auto failed = a.Post(("/players/load?access_token=" + token).c_str(), body.toStyledString(), "application/json");
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, 503);
        EXPECT_EQ(parse(failed->body)["error"], "storage unavailable");
        EXPECT_FALSE(failed->has_header("EXCEPTION_WHAT"));
        ASSERT_TRUE(PgCluster::shared().start());
        EXPECT_EQ(a.Get("/health")->status, 200);
    }
    for (int i = 0; i < 2; ++i) {
        servers[i]->stop();
        threads[i].join();
    }
}

INSTANTIATE_TEST_SUITE_P(OnBoth, Engines, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres), engineName);
