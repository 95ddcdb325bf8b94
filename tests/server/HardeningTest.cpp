// nocturna-server as real players' service would be hit: strangers acting
// as someone else, bodies and arrays too large, calls too often, idle and
// slow connections, input built to throw, resent calls, a standard OAuth 2
// client, faults on the social routes, browsers from other origins.

#include "Server.h"
#include "TempFolder.h"

#include <httplib.h>
#include <json/reader.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* kBasic = "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"; // nocturnaapp:devsecret

Json::Value parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

class Hardened : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override { stop(); }
    void start(ServerOptions o) {
        stop();
        o.dbPath = folder.file("db.sqlite");
        o.clientId = "nocturnaapp";
        o.clientSecret = "devsecret";
        o.logRequests = false;
        o.social = true;
        server = std::make_unique<NocturnaServer>();
        std::string err;
        ASSERT_TRUE(server->start(o, err)) << err;
        thread = std::thread([this] { server->run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    void stop() {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        server.reset();
    }
    std::string token() {
        auto r = client->Get("/oauth/token?grant_type=client_credentials", {{"Authorization", kBasic}});
        return r && r->status == 200 ? parse(r->body)["access_token"].asString() : std::string();
    }
    // A player's session from the social role's own login.
    std::string session(const std::string& name) {
        auto r = client->Post("/social/login", "{\"name\": \"" + name + "\"}", "application/json");
        return r && r->status == 200 ? parse(r->body)["token"].asString() : std::string();
    }
    static Json::Value body(const std::string& session, Json::Value b = Json::Value(Json::objectValue)) {
        b["deviceInformation"]["corvelId"] = "c-1";
        b["deviceInformation"]["persistentId"] = "p-1";
        b["deviceInformation"]["model"] = "Pixel Witch";
        b["playerInformation"]["accessToken"] = session;
        b["playerInformation"]["facebookInfo"]["name"] = "Somebody";
        return b;
    }
    httplib::Result call(const std::string& path, const std::string& text, const std::string& tok,
                         const httplib::Headers& headers = {}, bool put = false) {
        const std::string url = path + "?access_token=" + tok;
        return put ? client->Put(url.c_str(), headers, text, "application/json")
                   : client->Post(url.c_str(), headers, text, "application/json");
    }

    TempFolder folder{"nocturna-hardened"};
    std::unique_ptr<NocturnaServer> server;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
};

} // namespace

TEST_F(Hardened, ThePlayerIsOnlyWhomAValidSessionNames) {
    const std::string t = token();
    const std::string alice = session("Alice"), bob = session("Bob");
    ASSERT_FALSE(alice.empty());
    // Bob plays: level 5, a best score, a request waiting for him.
    Json::Value lv(Json::objectValue);
    lv["level"] = 5;
    lv["score"] = 100;
    ASSERT_EQ(call("/players/level", body(bob, lv).toStyledString(), t)->status, 200);
    const std::string bobId = bob.substr(0, bob.find('.'));

    // A stranger with the client's own credentials and Bob's id in front
    // of a made-up session, or Bob's expired session, gets nowhere.
    server->store().putSession(bobId + ".expired", std::atoll(bobId.c_str()), server->now() - 1);
    for (const std::string& forged : {bobId + ".not-a-session", bobId, bobId + ".expired", alice + "x"}) {
        struct Case {
            const char* path;
            Json::Value extra;
            bool put;
        };
        Json::Value high(Json::objectValue);
        high["level"] = 1;
        high["score"] = 999999;
        Json::Value gifts(Json::objectValue);
        gifts["action"] = "GIVE";
        gifts["idItemFK"] = 11;
        gifts["idFacebookFriendList"].append(Json::Int64(1000009));
        Json::Value take(Json::objectValue);
        take["idRequestList"].append(1);
        const Case cases[] = {{"/players/load", Json::Value(Json::objectValue), false},
                              {"/players/highscores", high, false},
                              {"/players/level", lv, false},
                              {"/players/requests", gifts, false},
                              {"/players/requests", take, true},
                              {"/statistics/facebookInfo", Json::Value(Json::objectValue), false},
                              {"/devices/dailygift/check", Json::Value(Json::objectValue), false}};
        for (const Case& c : cases) {
            auto r = call(c.path, body(forged, c.extra).toStyledString(), t, {}, c.put);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 401) << c.path << " as " << forged;
            EXPECT_EQ(parse(r->body)["response"], 401) << c.path;
        }
    }
    EXPECT_EQ(server->store().highscores(std::atoll(bobId.c_str()))[0]["score"], 100);
    EXPECT_EQ(server->store().countRows("requests"), 0);
    EXPECT_EQ(server->store().findAccount(std::atoll(bobId.c_str()))->name, "Bob");
    // Alice's own session acts as Alice.
    auto own = call("/players/load", body(alice).toStyledString(), t);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
}

TEST_F(Hardened, TheRequestLogForTestsKeepsOnlyTheNewest) {
    ServerOptions o;
    o.seenCapacity = 50;
    start(o);
    for (int i = 0; i < 80; ++i) client->Get(("/health?n=" + std::to_string(i)).c_str());
    const auto seen = server->seen();
    ASSERT_EQ(seen.size(), 50u);
    EXPECT_EQ(seen.back().path, "/health");
}

TEST_F(Hardened, BodiesArraysAndCallRatesHaveLimits) {
    const std::string t = token(), who = session("Alice");
    // A body larger than the limit: 413, before it is read.
    const std::string huge = "{\"pad\": \"" + std::string(300 * 1024, 'x') + "\"}";
    auto big = call("/players/sync", huge, t);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(parse(big->body)["response"], 413);

    // Arrays longer than the game ever sends.
    auto many = [](int n) {
        Json::Value a(Json::arrayValue);
        for (int i = 0; i < n; ++i) a.append(Json::Int64(2000000 + i));
        return a;
    };
    Json::Value scores(Json::arrayValue);
    for (int i = 0; i < 141; ++i) {
        Json::Value e(Json::objectValue);
        e["level"] = 1;
        e["score"] = i;
        scores.append(e);
    }
    struct Case {
        const char* path;
        const char* member;
        Json::Value value;
    };
    const Case cases[] = {{"/friends/levels", "friendsIds", many(5002)},
                          {"/leaderboard", "friendsIds", many(5002)},
                          {"/players/requests", "idFacebookFriendList", many(5001)},
                          {"/statistics/requests", "idFriendList", many(5001)},
                          {"/players/sync", "highscores", scores}};
    for (const Case& c : cases) {
        Json::Value b = body(who);
        b[c.member] = c.value;
        b["action"] = "GIVE";
        b["idItemFK"] = 11;
        b["level"] = 1;
        auto r = call(c.path, b.toStyledString(), t);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, 400) << c.path << " " << c.member;
    }
    EXPECT_EQ(server->store().countRows("requests"), 0);
    EXPECT_EQ(server->store().countRows("invites"), 0);
    Json::Value to(Json::objectValue);
    to["type"] = "GIVE";
    to["itemId"] = 11;
    to["to"] = many(5001);
    auto social = client->Post(("/social/requests?access_token=" + who).c_str(), to.toStyledString(), "application/json");
    ASSERT_TRUE(social);
    EXPECT_EQ(social->status, 400);

    // Calls per token: a burst, then 429 with Retry-After.
    ServerOptions o;
    o.limits.callsPerSecond = 2;
    o.limits.burst = 5;
    start(o);
    const std::string t2 = token(), who2 = session("Alice");
    int ok = 0, limited = 0;
    std::string retry;
    for (int i = 0; i < 12; ++i) {
        auto r = call("/players/load", body(who2).toStyledString(), t2);
        ASSERT_TRUE(r);
        if (r->status == 200) ++ok;
        if (r->status == 429) {
            ++limited;
            retry = r->get_header_value("Retry-After");
            EXPECT_EQ(parse(r->body)["response"], 429);
        }
    }
    EXPECT_GE(ok, 5);
    EXPECT_LE(ok, 7) << "the burst and what refilled meanwhile";
    EXPECT_GE(limited, 5);
    EXPECT_GE(std::atoi(retry.c_str()), 1);

    // A fresh client token for every call (as the game does) does not get
    // a player round the limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ok = limited = 0;
    for (int i = 0; i < 12; ++i) {
        auto r = call("/players/load", body(who2).toStyledString(), token());
        ASSERT_TRUE(r);
        ok += r->status == 200;
        limited += r->status == 429;
    }
    EXPECT_LE(ok, 7);
    EXPECT_GE(limited, 5);
}

TEST_F(Hardened, AWellBehavedRequestIsAnsweredWhileHundredsOfConnectionsStall) {
    // 250 idle connections and 250 that trickle half a request line.
    std::vector<int> stalled;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server->port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 500; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << i;
        if (i % 2) {
            const char part[] = "POST /players/sync HTTP/1.1\r\nHost: x\r\n";
            ASSERT_GT(::send(fd, part, sizeof part - 1, 0), 0);
        }
        stalled.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto begin = std::chrono::steady_clock::now();
    httplib::Client fresh("127.0.0.1", server->port());
    fresh.set_connection_timeout(5);
    auto r = fresh.Get("/health");
    const auto took = std::chrono::steady_clock::now() - begin;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_LT(took, std::chrono::seconds(1));
    for (int fd : stalled) ::close(fd);
}

TEST_F(Hardened, InputBuiltToThrowIsABadRequestWithoutTheExceptionsText) {
    const std::string t = token(), who = session("Alice");
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const std::string device = "\"deviceInformation\": {\"corvelId\": \"c\", \"persistentId\": \"p\", \"model\": \"m\"}, "
                               "\"playerInformation\": {\"accessToken\": \"" + who + "\", \"facebookInfo\": {\"name\": \"A\"}}";
    struct Case {
        const char* path;
        std::string body;
        bool put;
    };
    const Case cases[] = {
        {"/players/sync", deep, false},
        {"/players/sync", "{\"a\": " + deep + "}", false},
        {"/friends/levels", "{\"friendsIds\": [18446744073709551616, 1]}", false},
        {"/friends/levels", "{\"friendsIds\": [18446744073709551615]}", false},
        {"/leaderboard", "{\"friendsIds\": [1], \"level\": 18446744073709551615}", false},
        {"/players/requests", "{" + device + ", \"idRequestList\": [18446744073709551615, -1, 1e300]}", true},
        {"/players/requests", "{" + device + ", \"action\": \"GIVE\", \"idItemFK\": 4294967296, "
                              "\"idFacebookFriendList\": [18446744073709551615]}", false},
        {"/players/highscores", "{" + device + ", \"level\": 1e400, \"score\": 1}", false},
        {"/devices/dailygift/save", "{" + device + ", \"secondsPassed\": 18446744073709551615}", false},
        {"/players/sync", "{" + device + ", \"currentLevel\": 4294967297, \"highscores\": [{\"level\": 1, \"score\": 1e20}, 7]}", false},
        {"/social/level", "{\"level\": 18446744073709551615}", false},
        {"/social/requests", "{\"type\": \"GIVE\", \"itemId\": 18446744073709551615, \"to\": [1]}", false},
        {"/social/requests", "{\"type\": \"GIVE\", \"itemId\": 1, \"to\": [18446744073709551615, \"99999999999999999999\"]}", false},
        {"/social/requests", deep, true},
        {"/social/login", deep, false},
    };
    for (const Case& c : cases) {
        const bool socialPath = std::string(c.path).rfind("/social/", 0) == 0;
        auto r = call(c.path, c.body, socialPath ? who : t, {}, c.put);
        ASSERT_TRUE(r) << c.path << " " << c.body.substr(0, 80);
        EXPECT_TRUE(r->status == 200 || r->status == 400) << c.path << " " << r->status << " " << c.body.substr(0, 80);
        EXPECT_FALSE(r->has_header("EXCEPTION_WHAT")) << c.path << " " << c.body.substr(0, 80);
        const Json::Value doc = parse(r->body);
        EXPECT_TRUE(doc.isObject()) << c.path << " answers JSON";
        if (r->status == 400) EXPECT_LT(doc["error"].asString().size(), 80u) << "a short reason";
    }
}

TEST_F(Hardened, AResentCallIsAnsweredAsTheFirstTimeAndDoneOnce) {
    const std::string t = token(), bob = session("Bob"), alice = session("Alice");
    const std::string aliceId = alice.substr(0, alice.find('.'));
    Json::Value gift(Json::objectValue);
    gift["action"] = "GIVE";
    gift["idItemFK"] = 11;
    gift["idFacebookFriendList"].append(Json::Int64(std::atoll(aliceId.c_str())));
    const std::string text = body(bob, gift).toStyledString();
    auto first = call("/players/requests", text, t, {{"Idempotency-Key", "give-0001"}});
    auto again = call("/players/requests", text, token(), {{"Idempotency-Key", "give-0001"}});
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(again->status, first->status);
    EXPECT_EQ(again->body, first->body);
    EXPECT_EQ(server->store().countRows("requests"), 1) << "the resend was not done again";
    // Another key is another call; the same key of another player too.
    ASSERT_EQ(call("/players/requests", text, t, {{"Idempotency-Key", "give-0002"}})->status, 200);
    EXPECT_EQ(server->store().countRows("requests"), 2);
    Json::Value back = gift;
    back["idFacebookFriendList"][0] = Json::Int64(std::atoll(bob.c_str()));
    ASSERT_EQ(call("/players/requests", body(alice, back).toStyledString(), t, {{"Idempotency-Key", "give-0001"}})->status, 200);
    EXPECT_EQ(server->store().countRows("requests"), 3);

    // A sync resent after its answer was lost answers what it answered then.
    Json::Value sync(Json::objectValue);
    sync["currentLevel"] = 3;
    auto s1 = call("/players/sync", body(alice, sync).toStyledString(), t, {{"Idempotency-Key", "sync-7"}});
    sync["currentLevel"] = 9;
    auto s2 = call("/players/sync", body(alice, sync).toStyledString(), t, {{"Idempotency-Key", "sync-7"}});
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s2->body, s1->body);
    EXPECT_EQ(parse(s2->body)["currentLevel"], 3);

    // A refused call is done anew when resent: the device it lacked is
    // known by then.
    Json::Value idsOnly(Json::objectValue);
    idsOnly["deviceInformation"]["corvelId"] = "c-new";
    idsOnly["deviceInformation"]["persistentId"] = "p-new";
    idsOnly["playerInformation"]["accessToken"] = alice;
    auto unknown = call("/players/load", idsOnly.toStyledString(), t, {{"Idempotency-Key", "load-1"}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    Json::Value full = idsOnly;
    full["deviceInformation"]["model"] = "Broom";
    ASSERT_EQ(call("/statistics/devices", full.toStyledString(), t)->status, 200);
    auto known = call("/players/load", idsOnly.toStyledString(), t, {{"Idempotency-Key", "load-1"}});
    ASSERT_TRUE(known);
    EXPECT_EQ(known->status, 200);

    // Keys the game never sends are refused.
    for (const std::string bad : {std::string(65, 'a'), std::string("a b"), std::string("key_1")}) {
        auto r = call("/players/load", body(alice).toStyledString(), t, {{"Idempotency-Key", bad}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << "'" << bad << "'";
    }
    // Answers are kept a day at least, then purged.
    server->setClockOffset(86400);
    server->purgeNow();
    EXPECT_GT(server->store().countRows("done_calls"), 0);
    server->setClockOffset(3 * 86400);
    server->purgeNow();
    EXPECT_EQ(server->store().countRows("done_calls"), 0);
    EXPECT_EQ(server->store().countRows("tokens"), 0) << "expired tokens go too";
    EXPECT_EQ(server->store().countRows("social_tokens"), 0) << "and expired sessions";
}

TEST_F(Hardened, TheStandardTokenFormOfOAuth2IsAnswered) {
    struct Case {
        const char* name;
        std::string body;
        httplib::Headers headers;
        int status;
        const char* error;
    };
    const std::string form = "application/x-www-form-urlencoded";
    const Case cases[] = {
        {"Basic", "grant_type=client_credentials", {{"Authorization", kBasic}}, 200, ""},
        {"form fields", "grant_type=client_credentials&client_id=nocturnaapp&client_secret=devsecret", {}, 200, ""},
        {"wrong secret", "grant_type=client_credentials&client_id=nocturnaapp&client_secret=nope", {}, 401, "invalid_client"},
        {"no credentials", "grant_type=client_credentials", {}, 401, "invalid_client"},
        {"other grant", "grant_type=password&username=a&password=b", {{"Authorization", kBasic}}, 400, "unsupported_grant_type"},
        {"no grant", "scope=x", {{"Authorization", kBasic}}, 400, "invalid_request"},
        {"two ways", "grant_type=client_credentials&client_id=nocturnaapp&client_secret=devsecret",
         {{"Authorization", kBasic}}, 400, "invalid_request"},
    };
    for (const Case& c : cases) {
        auto r = client->Post("/oauth/token", c.headers, c.body, form.c_str());
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name;
        EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store") << c.name;
        const Json::Value doc = parse(r->body);
        if (c.status == 200) {
            EXPECT_EQ(doc["access_token"].asString().size(), 32u) << c.name;
            EXPECT_EQ(doc["token_type"], "bearer");
        } else {
            EXPECT_EQ(doc["error"], c.error) << c.name;
        }
        if (c.status == 401) EXPECT_FALSE(r->get_header_value("WWW-Authenticate").empty()) << c.name;
    }
    // The game's own GET is answered as before, and not cached either.
    auto get = client->Get("/oauth/token?grant_type=client_credentials", {{"Authorization", kBasic}});
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->get_header_value("Cache-Control"), "no-store");
}

TEST_F(Hardened, AStandardOAuth2ClientLibraryGetsAToken) {
    // Debian's oauthlib and requests-oauthlib, under Debian's own Python.
    const std::string script = folder.file("client.py");
    std::ofstream(script) << "import sys\n"
                             "from oauthlib.oauth2 import BackendApplicationClient\n"
                             "from requests_oauthlib import OAuth2Session\n"
                             "import os\n"
                             "os.environ['OAUTHLIB_INSECURE_TRANSPORT'] = '1'\n"
                             "s = OAuth2Session(client=BackendApplicationClient(client_id='nocturnaapp'))\n"
                             "t = s.fetch_token(token_url=sys.argv[1], client_id='nocturnaapp', client_secret='devsecret')\n"
                             "print(t['token_type'], len(t['access_token']))\n";
    const std::string cmd = "/usr/bin/python3 " + script + " http://127.0.0.1:" + std::to_string(server->port()) +
                            "/oauth/token 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
    EXPECT_EQ(out, "bearer 32\n") << out;
}

TEST_F(Hardened, FaultsStrikeTheSocialRoutesToo) {
    ServerOptions o;
    o.faults.push_back({"/social/login", Fault::Kind::Error500, 1.0});
    o.faults.push_back({"*", Fault::Kind::NotJson, 1.0});
    start(o);
    auto login = client->Post("/social/login", "{\"name\": \"Alice\"}", "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 500);
    EXPECT_EQ(server->store().countRows("social_accounts"), 0) << "struck before it was done";
    auto me = client->Get("/social/me?access_token=x");
    ASSERT_TRUE(me);
    EXPECT_EQ(me->body.rfind("<html>", 0), 0u) << "'*' reaches them as well";
    auto picture = client->Get("/1000001/picture?width=64&height=64");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body.rfind("<html>", 0), 0u);
}

TEST_F(Hardened, BrowsersOfAllowedOriginsGetCorsHeadersOthersNone) {
    auto preflight = [&](const std::string& origin) {
        return client->Options("/players/sync", {{"Origin", origin},
                                                 {"Access-Control-Request-Method", "POST"},
                                                 {"Access-Control-Request-Headers", "content-type,idempotency-key"}});
    };
    // Without the option: no CORS headers at all.
    auto none = preflight("https://play.example");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_header("Access-Control-Allow-Origin"));
    EXPECT_FALSE(client->Get("/health", {{"Origin", "https://play.example"}})->has_header("Access-Control-Allow-Origin"));

    ServerOptions o;
    o.allowOrigins = {"https://play.example", "http://localhost:8080"};
    start(o);
    auto pre = preflight("http://localhost:8080");
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "http://localhost:8080");
    const std::string headers = pre->get_header_value("Access-Control-Allow-Headers");
    for (const char* h : {"Authorization", "Content-Type", "Idempotency-Key"})
        EXPECT_NE(headers.find(h), std::string::npos) << h;
    const std::string methods = pre->get_header_value("Access-Control-Allow-Methods");
    for (const char* m : {"GET", "POST", "PUT"}) EXPECT_NE(methods.find(m), std::string::npos) << m;
    auto tok = client->Get("/oauth/token?grant_type=client_credentials",
                           {{"Authorization", kBasic}, {"Origin", "https://play.example"}});
    ASSERT_TRUE(tok);
    EXPECT_EQ(tok->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    auto other = preflight("https://elsewhere.example");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin")) << "an origin not named";
}

TEST_F(Hardened, HealthNeedsNoCredentials) {
    auto r = client->Get("/health");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(parse(r->body)["database"], "ok");
    EXPECT_FALSE(r->get_header_value("X-Request-Id").empty());
}
