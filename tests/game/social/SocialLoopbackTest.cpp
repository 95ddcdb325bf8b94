// Social play on one machine, end to end over real loopback HTTP: the
// development server's social role (nocturna-server --social, in this
// process on a free port), the desktop's stand-in social controller
// answering through the native entry points, photos downloaded by the
// game's HTTP client, and the world map showing them.

#include "SocialWorld.h"

#include "game/online/HostileHost.h"

#include "Server.h"
#include "game/bridge/DesktopBridge.h"
#include "game/bridge/DesktopSocial.h"
#include "game/bridge/FacebookCaller.h"
#include "game/social/RequestManager.h"
#include "game/ui/AskLifesPopUp.h"
#include "game/ui/MailPopUp.h"

#include <httplib.h>
#include <json/reader.h>

#include <chrono>
#include <thread>

namespace {

Json::Value parse(const std::string& text) {
    // Starts as a null value. Looking up a key in it gives null again, which reads as an empty
    // string or a size of 0, so callers need no check of their own for a field that is absent.
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

class SocialLoopbackTest : public SocialWorld {
protected:
    void SetUp() override {
        SocialWorld::SetUp();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server reads it. The accounts get their ids in the order they are first named:
        // Morgana is 1000001 and Dan, named last, is 1000004.
        std::ofstream(resources->file("seed.txt")) << "friends Morgana Bob\nfriends Morgana Carol\nfriends Bob Dan\n";
        ServerOptions o;
        o.dbPath = resources->file("server.sqlite");
        o.clientId = "id";
        o.clientSecret = "secret";
        o.logRequests = false;
        o.social = true;
        o.socialSeed = resources->file("seed.txt");
        server = std::make_unique<NocturnaServer>();
        std::string err;
        // The server has to be started before its port is asked for, as the free port is chosen
        // then.
        ASSERT_TRUE(server->start(o, err)) << err;
        // run() blocks until stop(), so it needs a thread of its own.
        serverThread = std::thread([this] { server->run(); });
        base = "http://127.0.0.1:" + std::to_string(server->port());
        http = std::make_unique<httplib::Client>("127.0.0.1", server->port());

        // Photos are fetched for real in these tests, from the same local server that plays the
        // social network.
        PhotoDownloader::setEnabled(true);
        PhotoDownloader::setGraphHost(base);
        // Replaces the recorded Java side of the base fixture with the desktop's bridge, which
        // passes social calls to the controller set on the next line.
        JavaBridge::setBackend(std::make_shared<DesktopBridge>());
        DesktopBridge::setSocial(std::make_shared<DesktopSocial>(DesktopSocial::Options{base, "Morgana", 0}));
    }
    void TearDown() override {
        // The order matters: the controller and the game's HTTP client go while the server still
        // answers, then the server stops, its thread is joined, and only then is the object that
        // thread runs on destroyed. The two checks cover a SetUp that ended early.
        DesktopBridge::setSocial(nullptr);
        GameHttpClient::destroyInstance();
        if (server) server->stop();
        if (serverThread.joinable()) serverThread.join();
        server.reset();
        SocialWorld::TearDown();
    }

    // A session of another player, straight on the service.
    std::string tokenOf(const std::string& name) {
        // A name is all this login needs. The result is tested before it is used, because it holds
        // no response when the connection fails; any failure gives an empty token.
        auto r = http->Post("/social/login", "{\"name\": \"" + name + "\"}", "application/json");
        return r && r->status == 200 ? parse(r->body)["token"].asString() : std::string();
    }
    void setSocialLevel(const std::string& name, int level) {
        // The level is set in that player's own session, so each call logs in again.
        auto r = http->Post(("/social/level?access_token=" + tokenOf(name)).c_str(),
                            "{\"level\": " + std::to_string(level) + "}", "application/json");
        ASSERT_TRUE(r && r->status == 200);
    }

    // Real frames (the HTTP client's answers come in them) until `done`.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        // Measured on the steady clock because the answers come from real sockets in real time,
        // not on the game's clock.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            // The condition is tested before the time limit, so one that already holds succeeds
            // without a frame. Passing a condition that is always false makes this a plain wait.
            if (std::chrono::steady_clock::now() > end) return false;
            // Work queued for the main thread runs before the frame, so the frame already sees its
            // results.
            MainThreadQueue::shared().drain(clock().now());
            engine::Director::getInstance().stepFrame();
            // Gives the server's and the client's threads time to run between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // With no friends yet the loop finds nothing missing, so callers also wait until the friends'
    // list has finished.
    static bool allPhotosHere() {
        for (const FBFriendPtr& f : social()->getFriends())
            if (!f->hasPhoto()) return false;
        return social()->getPlayer() && social()->getPlayer()->hasPhoto();
    }

    std::unique_ptr<NocturnaServer> server;
    std::thread serverThread;
    std::string base;
    // The test's own client, with which it acts as the other players, apart from the client the
    // game uses.
    std::unique_ptr<httplib::Client> http;
};

TEST_F(SocialLoopbackTest, TheMapsLoginBringsThePlayerAndFriendsWithTheirPhotosToTheirLevels) {
    // Levels are set before the login, because that is when the game fetches them.
    setSocialLevel("Bob", 3);
    setSocialLevel("Carol", 6);
    completeLevels(8);
    openMap();
    EXPECT_FALSE(FacebookCaller::isLoggedIn());
    testing::internal::CaptureStderr(); // the game's log, to look for the session's secret
    map()->loginButtonPressed();
    ASSERT_TRUE(pumpUntil([] { return social()->getFriendsInfoDownloadFinished() && allPhotosHere(); }));
    EXPECT_TRUE(FacebookCaller::isLoggedIn());
    EXPECT_EQ(FacebookCaller::getPlayerID(), 1000001); // the seed's first account
    EXPECT_EQ(social()->getPlayer()->getFirstName(), "Morgana");
    ASSERT_EQ(social()->getFriends().size(), 2u); // Dan is Bob's friend, not hers
    EXPECT_EQ(social()->getFriendAtIndex(0)->getFirstName(), "Bob");
    EXPECT_EQ(social()->getFriendAtIndex(0)->getLevel(), 3);
    EXPECT_EQ(social()->getFriendAtIndex(1)->getLevel(), 6);
    EXPECT_EQ(FacebookCaller::getUserInformation("name"), "Morgana");
    const std::string token = FacebookCaller::getAccessToken();
    // A token begins with the player's id and a dot, eight characters here. What follows is the
    // secret part, which the log must not hold.
    EXPECT_EQ(token.rfind("1000001.", 0), 0u);
    pumpUntil([] { return false; }, 0.3); // the map's photo call after 0.1 s
    EXPECT_FALSE(map()->getTopBar()->getChildByTag(WorldMap::kTagLoginButton)->isVisible());
    EXPECT_EQ(friendPhotosOnMap(), 2);
    // The photos on the map are the downloaded pictures, not the placeholder.
    for (const auto& c : map()->getContainer()->getChildren()) {
        if (c->getTag() != WorldMap::kTagFriendPhoto) continue;
        // The cast gives null for a node that is no sprite, so the test fails there instead of
        // reading a texture that does not exist.
        auto* s = dynamic_cast<engine::Sprite*>(c.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTexture()->name().rfind("photo:", 0), 0u) << s->getTexture()->name();
    }

    const std::string log = testing::internal::GetCapturedStderr();
    // Shows first that the log was really captured; without this, finding no token in an empty
    // text would prove nothing.
    EXPECT_NE(log.find("[DesktopSocial] GET /social/friends: 200"), std::string::npos);
    EXPECT_EQ(log.find(token.substr(8)), std::string::npos) << "a log line holds the session's token";
    FacebookCaller::logout();
    ASSERT_TRUE(pumpUntil([] { return !FacebookCaller::isLoggedIn() && social()->getFriends().empty(); }));
    // A few more frames after the session has ended, so that the map can take the photos down
    // before they are counted.
    pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(friendPhotosOnMap(), 0);
    EXPECT_TRUE(map()->getTopBar()->getChildByTag(WorldMap::kTagLoginButton)->isVisible());
}

TEST_F(SocialLoopbackTest, ALoginThatCannotHappenGivesTheButtonsBack) {
    // "BASE" stands for the running server's address, which is known only at run time. The cases
    // are no server, no player, a name with a slash in it, and an address expected to refuse the
    // connection.
    struct Case {
        std::string server, player;
    } cases[] = {{"", "Morgana"}, {"BASE", ""}, {"BASE", "Bad/Name"}, {"http://127.0.0.1:1", "Morgana"}};
    openMap();
    for (const Case& c : cases) {
        DesktopBridge::setSocial(
            std::make_shared<DesktopSocial>(DesktopSocial::Options{c.server == "BASE" ? base : c.server, c.player, 0}));
        map()->loginButtonPressed();
        // The login must be under way at once; otherwise the wait below would succeed without
        // having waited for its end.
        EXPECT_TRUE(map()->isLoginInProgress());
        EXPECT_TRUE(pumpUntil([&] { return !map()->isLoginInProgress(); })) << c.server << " " << c.player;
        EXPECT_FALSE(FacebookCaller::isLoggedIn());
        EXPECT_TRUE(social()->getFriends().empty());
    }
}

TEST_F(SocialLoopbackTest, AsksForLivesReachFriendsOnly) {
    openMap();
    map()->loginButtonPressed();
    ASSERT_TRUE(pumpUntil([] { return social()->getFriendsInfoDownloadFinished(); }));
    // Out of lives: the social network's picker is the game's ask popup.
    FacebookCaller::tryRequestLives();
    AskLifesPopUp* ask = nullptr;
    // The popup opens in a later frame, so it is looked up by its tag until it is there.
    ASSERT_TRUE(pumpUntil([&] {
        ask = dynamic_cast<AskLifesPopUp*>(map()->getChildByTag(SocialScreens::kTagAskLifesPopUp));
        return ask != nullptr;
    }));
    ASSERT_EQ(ask->buttons().size(), 2u);
    EXPECT_TRUE(ask->allSelected());
    // Everyone starts out selected, so a press on index 1 takes Carol out and leaves Bob.
    ask->facebookFriendSelected(1); // not Carol
    ask->sendAskLifesRequest();
    ask->sendAskLifesRequest(); // once per opening
    // Dan is no friend of hers: his copy of an ask is not delivered.
    FacebookCaller::sendAskLifesRequestToSelectedFriends({"1000004", "not-an-id"});
    std::string bob = tokenOf("Bob");
    Json::Value pending;
    // Sending takes a moment, so the service is asked again until Bob's ask is there. A failed
    // call counts as no requests and is tried again; the last answer stays in `pending` for the
    // checks.
    ASSERT_TRUE(pumpUntil([&] {
        auto r = http->Get(("/social/requests?access_token=" + bob).c_str());
        pending = r ? parse(r->body)["requests"] : Json::Value();
        return pending.size() == 1;
    }));
    EXPECT_EQ(pending[0]["from"].asString(), "1000001");
    EXPECT_EQ(pending[0]["type"].asString(), "ASK");
    EXPECT_EQ(pending[0]["itemId"].asInt(), 11);
    // Looked at only after Bob's ask has arrived, since before that an empty list could mean that
    // nothing had been sent yet.
    for (const char* other : {"Dan", "Carol"}) {
        auto r = http->Get(("/social/requests?access_token=" + tokenOf(other)).c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(parse(r->body)["requests"].size(), 0u) << other;
    }
}

TEST_F(SocialLoopbackTest, AFriendsGiftWaitsInTheInboxAndAcceptingItGivesTheLife) {
    // The gift is sent before Morgana logs in, so it has to wait on the service. `to` is a list,
    // and the append turns the new member into an array.
    Json::Value gift(Json::objectValue);
    gift["type"] = "GIVE";
    gift["itemId"] = 11;
    gift["to"].append("1000001");
    auto sent = http->Post(("/social/requests?access_token=" + tokenOf("Bob")).c_str(), gift.toStyledString(),
                           "application/json");
    ASSERT_TRUE(sent && sent->status == 200);
    openMap();
    map()->loginButtonPressed();
    ASSERT_TRUE(pumpUntil([] { return RequestManager::getInstance()->getRequestCount() == 1; }));
    pumpUntil([] { return false; }, 0.5); // the inbox icon comes 0.3 s after the login
    engine::Node* inbox = map()->getTopBar()->getChildByTag(WorldMap::kTagInboxButton);
    ASSERT_NE(inbox, nullptr);
    map()->showMailPopUp();
    auto* mail = dynamic_cast<MailPopUp*>(map()->getChildByTag(SocialScreens::kTagMailPopUp));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->rowCount(), 1);
    // Read just before accepting, so the check is on the one life gained and not on a fixed
    // number.
    const int lives = save()->getLives();
    mail->selectAllRequests();
    mail->processSelectedRequest();
    // No frame runs between accepting and these checks: the life is given and the slot erased
    // within the call itself.
    EXPECT_EQ(save()->getLives(), lives + 1);
    EXPECT_EQ(RequestManager::getInstance()->getRequestCount(), 0);
    // The service handed the gift over once: a second login brings nothing new.
    auto again = http->Get(("/social/requests?access_token=" + tokenOf("Morgana")).c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(parse(again->body)["requests"].size(), 0u);
}

} // namespace

namespace {

// A social host that answers with wrong types and numbers out of range:
// the login still completes, unusable fields read their defaults, unusable
// records are skipped (and stay on the host), and nothing aborts.
TEST_F(SocialLoopbackTest, ASocialHostsWrongTypesReadTheirDefaultsAndUnusableRecordsAreSkipped) {
    HostileHost hostile;
    // The last name is a number, which reads as the empty name, while the usable id and token
    // still let the login go through.
    hostile.answer("/social/login", 200, R"({"id": "1000001", "token": "tok-1", "firstName": "Morgana", "lastName": 7})");
    hostile.answer("/social/me", 200, R"({"level": "high"})");
    // Five entries, three of them usable: one has an object for an id and one is a bare number.
    // Friends 11 and 12 stay with level 0, because "high" and the oversized number cannot be read,
    // and only 13 keeps its 6.
    hostile.answer("/social/friends", 200,
                   R"({"friends": [{"id": "11", "firstName": 5, "level": "high"}, {"id": {"a": 1}}, 7,
                                   {"id": "12", "firstName": "Bob", "level": 18446744073709551615},
                                   {"id": "13", "firstName": "Carol", "level": 6}]})");
    // Each of the first three requests has one fault: an item that is text, an id too large for 64
    // signed bits, and a sender given as a number.
    hostile.answer("/social/requests", 200,
                   R"({"requests": [{"from": "11", "itemId": "x", "type": "GIVE", "date": "2026-1-5", "idRequest": 3},
                                    {"from": "12", "itemId": 11, "type": "GIVE", "date": "!", "idRequest": 18446744073709551615},
                                    {"from": 13, "itemId": 11, "type": "GIVE", "date": "2026-1-5", "idRequest": 5},
                                    {"from": "13", "itemId": 11, "type": "GIVE", "date": " 2026-1-5", "idRequest": 4}]})");
    // No picture can arrive, so the wait below is for the friends' list alone and not for their
    // photos.
    hostile.answer("/social/picture", 404, "{}");
    DesktopBridge::setSocial(std::make_shared<DesktopSocial>(DesktopSocial::Options{hostile.base(), "Morgana", 0}));
    openMap();
    map()->loginButtonPressed();
    ASSERT_TRUE(pumpUntil([] { return social()->getFriendsInfoDownloadFinished(); }));
    EXPECT_TRUE(FacebookCaller::isLoggedIn());
    EXPECT_EQ(social()->getPlayer()->getLastName(), "");
    ASSERT_EQ(social()->getFriends().size(), 3u);
    EXPECT_EQ(social()->getFriendAtIndex(0)->getFirstName(), "");
    EXPECT_EQ(social()->getFriendAtIndex(0)->getLevel(), 0);
    EXPECT_EQ(social()->getFriendAtIndex(1)->getLevel(), 0);
    EXPECT_EQ(social()->getFriendAtIndex(2)->getLevel(), 6);
    // Only the last request is whole; its odd date sorts it as the oldest.
    ASSERT_TRUE(pumpUntil([] { return RequestManager::getInstance()->getRequestCount() == 1; }));
    EXPECT_EQ(RequestManager::getInstance()->slot(0).senderId, "13");
}

} // namespace
