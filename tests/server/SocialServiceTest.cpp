// nocturna-server's social role over real loopback HTTP: logins by name,
// sessions, friendships from the seed file and the command line, requests
// between friends only, and the accounts' pictures.

#include "Server.h"

#include <httplib.h>
#include <json/reader.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

// Checks a running server's answers as a client sees them. Each test gets a fresh temporary
// directory for the seed files and the database; start() opens the server on it, runs its loop on
// a second thread and points the client at the port it got. login() then yields the token that
// get() puts in the query. A test has to call start() before it sends a request, since the client
// does not exist until then.
Json::Value parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

class SocialRole : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the X's in place, so it needs a writable, NUL-terminated copy rather
        // than the string itself.
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-social-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = ::mkdtemp(buf.data());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a server reads it. The comment line, the blank line and the trailing comment are there
        // for the seed parser to get past.
        std::ofstream(dir + "/seed.txt") << "# who knows whom\nfriends Alice Bob\n\nfriends Alice Carol  # two\n";
    }
    void TearDown() override {
        // The order matters: stop() lets run() return, join() waits for that, and only then may
        // the server the thread uses be destroyed. After a failed start there is no thread, hence
        // the joinable() test.
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        server.reset();
        std::filesystem::remove_all(dir);
    }
    // When the server refuses to start, this returns false before a thread or client is made, and
    // a later call may simply replace the server. After a success it must not be called again in
    // the same test: assigning to a std::thread that is still joinable ends the program.
    bool start(const std::string& seed, std::string& err) {
        ServerOptions o;
        o.dbPath = dir + "/db.sqlite";
        o.clientId = "id";
        o.clientSecret = "secret";
        o.logRequests = false;
        o.social = true;
        o.socialSeed = seed;
        server = std::make_unique<NocturnaServer>();
        if (!server->start(o, err)) return false;
        thread = std::thread([this] { server->run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        return true;
    }
    Json::Value login(const std::string& name, int* status = nullptr) {
        Json::Value body(Json::objectValue);
        body["name"] = name;
        auto r = client->Post("/social/login", body.toStyledString(), "application/json");
        // -1 stands for no HTTP answer at all, so it cannot match an expected status.
        if (status) *status = r ? r->status : -1;
        return r ? parse(r->body) : Json::Value();
    }
    // The path must not carry a query of its own, because the token is added after a question
    // mark.
    httplib::Result get(const std::string& path, const std::string& token) {
        return client->Get((path + "?access_token=" + token).c_str());
    }

    std::string dir;
    std::unique_ptr<NocturnaServer> server;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(SocialRole, ALoginByNameIssuesOneIdPerNameAndATokenThatStartsWithIt) {
    std::string err;
    ASSERT_TRUE(start(dir + "/seed.txt", err)) << err;
    // The length is probed on both sides of its limit: 40 letters pass, 41 do not. A space is
    // accepted inside a name but not in front of it.
    struct Case {
        std::string name;
        int status;
    } cases[] = {{"Alice", 200},          {"Zoe Quill", 200},       {"", 400},
                 {" Alice", 400},         {std::string(41, 'a'), 400}, {"Robert'); DROP TABLE x;--", 400},
                 {"../../etc", 400},      {std::string(40, 'a'), 200}};
    for (const Case& c : cases) {
        int status = 0;
        login(c.name, &status);
        EXPECT_EQ(status, c.status) << c.name;
    }
    Json::Value a = login("Alice"), again = login("Alice"), z = login("Zoe Quill");
    EXPECT_EQ(a["id"].asString(), "1000001"); // the seed made Alice first
    EXPECT_EQ(again["id"], a["id"]);
    EXPECT_NE(again["token"], a["token"]);
    // rfind from position 0 can match only at the start, so a result of 0 means the token begins
    // with the id and a dot.
    EXPECT_EQ(a["token"].asString().rfind("1000001.", 0), 0u);
    EXPECT_EQ(z["firstName"].asString(), "Zoe");
    EXPECT_EQ(z["lastName"].asString(), "Quill");
    auto noToken = client->Get("/social/friends");
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->status, 401);
    // The id of a real account in front is not enough; what follows the dot counts too.
    EXPECT_EQ(get("/social/me", "1000001.forged")->status, 401);
}

TEST_F(SocialRole, FriendsComeFromTheSeedAndRequestsReachFriendsOnly) {
    std::string err;
    ASSERT_TRUE(start(dir + "/seed.txt", err)) << err;
    const std::string alice = login("Alice")["token"].asString();
    const std::string bob = login("Bob")["token"].asString();
    const std::string dan = login("Dan")["token"].asString();
    Json::Value friends = parse(get("/social/friends", alice)->body)["friends"];
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0]["firstName"].asString(), "Bob");
    EXPECT_EQ(friends[1]["firstName"].asString(), "Carol");
    EXPECT_EQ(parse(get("/social/friends", dan)->body)["friends"].size(), 0u);

    Json::Value ask(Json::objectValue);
    ask["type"] = "GIVE";
    ask["itemId"] = 11;
    // Of four recipients one counts: 1000002 is Bob, while 1000004 is no friend of Alice, x1 is
    // not a number and 1000001 is Alice herself.
    for (const char* to : {"1000002", "1000004", "x1", "1000001"}) ask["to"].append(to);
    auto sent = client->Post(("/social/requests?access_token=" + alice).c_str(), ask.toStyledString(), "application/json");
    ASSERT_TRUE(sent);
    EXPECT_EQ(parse(sent->body)["sent"].asInt(), 1); // Bob only
    Json::Value pending = parse(get("/social/requests", bob)->body)["requests"];
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["from"].asString(), "1000001");
    EXPECT_EQ(pending[0]["type"].asString(), "GIVE");
    // Someone else cannot take Bob's request; Bob can, once.
    Json::Value take(Json::objectValue);
    take["ids"].append(pending[0]["idRequest"]);
    // Dan has to try before Bob: the 1 that Bob gets below also shows that Dan's attempt left the
    // request in place.
    auto byDan = client->Put(("/social/requests?access_token=" + dan).c_str(), take.toStyledString(), "application/json");
    EXPECT_EQ(parse(byDan->body)["taken"].asInt(), 0);
    auto byBob = client->Put(("/social/requests?access_token=" + bob).c_str(), take.toStyledString(), "application/json");
    EXPECT_EQ(parse(byBob->body)["taken"].asInt(), 1);
    EXPECT_EQ(parse(get("/social/requests", bob)->body)["requests"].size(), 0u);
}

TEST_F(SocialRole, EveryAccountHasItsOwnPictureAndUnknownOnesHaveNone) {
    std::string err;
    ASSERT_TRUE(start(dir + "/seed.txt", err)) << err;
    auto a = client->Get("/1000001/picture?width=64&height=64");
    auto b = client->Get("/1000002/picture?width=64&height=64");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(a->get_header_value("Content-Type"), "image/png");
    // The first four bytes of the PNG signature; the hex escape stops before the P, which is no
    // hex digit.
    EXPECT_EQ(a->body.compare(0, 4, "\x89PNG"), 0);
    EXPECT_NE(a->body, b->body);
    // Asked without a size, the picture must still match the 64 by 64 one byte for byte.
    EXPECT_EQ(client->Get("/1000001/picture")->body, a->body); // drawn once, the same every time
    EXPECT_EQ(client->Get("/1009999/picture?width=64&height=64")->status, 404);
}

TEST_F(SocialRole, ABadSeedLineStopsTheStartAndNamesTheLine) {
    std::ofstream(dir + "/bad.txt") << "friends Alice Bob\nfriends Alice\n";
    std::string err;
    EXPECT_FALSE(start(dir + "/bad.txt", err));
    EXPECT_NE(err.find("bad.txt:2"), std::string::npos) << err;
    std::ofstream(dir + "/self.txt") << "friends Alice Alice\n";
    // The file is well formed this time, but a player cannot be their own friend.
    EXPECT_FALSE(start(dir + "/self.txt", err));
}

TEST_F(SocialRole, TheFriendsCommandBefriendsTwoPlayersInTheDatabase) {
    const std::string bin = NOCTURNA_SERVER_BIN;
    // The same file start() opens, so the server later finds what the command wrote.
    const std::string db = dir + "/db.sqlite";
    EXPECT_EQ(std::system((bin + " friends add Eve Frank --db " + db + " >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((bin + " friends add Eve --db " + db + " 2>/dev/null").c_str()), 0);
    std::string err;
    ASSERT_TRUE(start("", err)) << err;
    Json::Value friends = parse(get("/social/friends", login("Eve")["token"].asString())->body)["friends"];
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]["firstName"].asString(), "Frank");
}

} // namespace
