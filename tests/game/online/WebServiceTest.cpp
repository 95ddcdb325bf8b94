// The web-service client against the development web service over real
// loopback HTTP: the token handshake byte for byte, the bodies as sent, the
// device gate, the switch, the mirrors and the "5"/"6" messages.

#include "ByteRelay.h"
#include "OnlineWorld.h"

#include "game/online/Mirror.h"

#include <json/reader.h>

namespace {

Json::Value parsed(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

std::vector<std::string> lines(const std::string& block) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < block.size()) {
        size_t end = block.find("\r\n", at);
        if (end == std::string::npos) end = block.size();
        out.push_back(block.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

class WebServiceCalls : public OnlineWorld {};

} // namespace

TEST(WebServiceBase64, FollowsRfc4648) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},   {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"nocturnaapp:devsecret", "bm9jdHVybmFhcHA6ZGV2c2VjcmV0"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WebService::base64(in), out) << in;
    EXPECT_EQ(WebService::base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST_F(WebServiceCalls, HandshakeSendsExactlyTheThreeHeaderLinesInOrder) {
    ByteRelay relay(server->port());
    config()->serverAddress = "http://127.0.0.1:" + std::to_string(relay.port());
    WebService::statisticSendDevice();
    ASSERT_TRUE(settle());

    const std::string wire = relay.sent();
    const size_t headEnd = wire.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    std::vector<std::string> head = lines(wire.substr(0, headEnd));
    ASSERT_FALSE(head.empty());
    EXPECT_EQ(head[0], "GET /oauth/token?grant_type=client_credentials HTTP/1.1");
    std::vector<std::string> ours;
    for (size_t i = 1; i < head.size(); ++i)
        if (head[i].rfind("Host:", 0) != 0) ours.push_back(head[i]);
    const std::vector<std::string> expected = {"Content-Type: application/json", "Accept: application/json",
                                               "Authorization: Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"};
    EXPECT_EQ(ours, expected);

    // Then the call itself, with the token the service issued in the query.
    auto tokens = seenOn(NocturnaServer::kTokenPath);
    auto calls = seenOn("/statistics/devices");
    ASSERT_EQ(tokens.size(), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "POST");
    EXPECT_EQ(calls[0].contentType, "application/json");
    EXPECT_EQ(calls[0].status, 200);
    EXPECT_EQ(calls[0].accessToken.size(), 32u);
    EXPECT_NE(wire.find("POST /statistics/devices?access_token=" + calls[0].accessToken + " HTTP/1.1"),
              std::string::npos);
}

TEST_F(WebServiceCalls, DeviceReportIsTheFullRecordOnceThenNothing) {
    WebService::statisticSendDevice();
    ASSERT_TRUE(settle());
    auto calls = seenOn("/statistics/devices");
    ASSERT_EQ(calls.size(), 1u);
    // Members sorted by key, styled as JsonCpp writes them.
    EXPECT_EQ(calls[0].body,
              "{\n"
              "\t\"deviceInformation\" : \n"
              "\t{\n"
              "\t\t\"advertisingTrackingEnabled\" : false,\n"
              "\t\t\"corvelId\" : \"corvel-1\",\n"
              "\t\t\"country\" : \"GB\",\n"
              "\t\t\"language\" : \"en\",\n"
              "\t\t\"model\" : \"Pixel Witch\",\n"
              "\t\t\"operSystem\" : \"ANDROID\",\n"
              "\t\t\"persistentId\" : \"persistent-1\",\n"
              "\t\t\"referrer\" : \"\",\n"
              "\t\t\"systemVersion\" : \"13\",\n"
              "\t\t\"timezone\" : 5.5\n"
              "\t},\n"
              "\t\"playerInformation\" : \n"
              "\t{\n"
              "\t\t\"accessToken\" : \"\"\n"
              "\t}\n"
              "}\n");
    // Accepted: the mirror now holds the device and the referrer went out.
    EXPECT_EQ(store().getString("MirrorDeviceModel"), "Pixel Witch");
    EXPECT_FLOAT_EQ(store().getFloat("MirrorDeviceTimeZone"), 5.5f);
    EXPECT_FALSE(SaveGame::GetInstance()->getHasToSendReferrer());

    server->clearSeen();
    WebService::statisticSendDevice();
    settle();
    EXPECT_TRUE(server->seen().empty()) << "an unchanged device is not reported, not even a token is asked";
}

TEST_F(WebServiceCalls, BodiesOfEachShape) {
    logIn();
    SaveGame::GetInstance()->setLastDailyGiftTime(static_cast<int>(kNow - SaveGame::kDailyGiftEpoch - 600));
    struct FriendsStandIn : FriendsTarget {
        std::vector<int64_t> friendsIds() override { return {1000001, 9007199254740993LL, 42}; }
        int friendsCount() override { return 2; }
    } friends;
    OnlineTargets::setFriends(&friends);

    struct Case {
        const char* path;
        const char* method;
        std::function<void()> call;
        std::vector<std::string> keys; // the body's members, in the order sent
        std::function<void(const Json::Value&)> check;
    };
    const Case cases[] = {
        {"/players/highscores", "POST", [] { WebService::updateHighscore(7, 12345); },
         {"deviceInformation", "level", "playerInformation", "score"},
         [](const Json::Value& b) {
             EXPECT_EQ(b["level"], 7);
             EXPECT_EQ(b["score"], 12345);
         }},
        {"/players/requests", "POST", [] { WebService::sendRequestToFriends("askLife", 11, {9007199254740993LL, 5}); },
         {"action", "dateGenerated", "deviceInformation", "idFacebookFriendList", "idItemFK", "playerInformation"},
         [](const Json::Value& b) {
             EXPECT_EQ(b["action"], "askLife");
             EXPECT_EQ(b["idItemFK"], 11);
             EXPECT_EQ(b["dateGenerated"], "2026-3-7") << "no zero padding";
             ASSERT_EQ(b["idFacebookFriendList"].size(), 2u);
             EXPECT_TRUE(b["idFacebookFriendList"][0].isIntegral()) << "64-bit ids are numbers, not texts";
             EXPECT_EQ(b["idFacebookFriendList"][0].asInt64(), 9007199254740993LL);
         }},
        {"/leaderboard", "POST", [] { WebService::loadLeaderboardForLevel(12); }, {"friendsIds", "level"},
         [](const Json::Value& b) {
             ASSERT_EQ(b["friendsIds"].size(), 3u);
             EXPECT_EQ(b["friendsIds"][0].asInt64(), 1000001) << "the player first";
             EXPECT_EQ(b["level"], 12);
         }},
        {"/players/requests", "PUT", [] { WebService::deleteProcessedRequests({77, 78}); },
         {"deviceInformation", "idRequestList", "playerInformation"},
         [](const Json::Value& b) { EXPECT_EQ(b["idRequestList"].size(), 2u); }},
        {"/devices/dailygift/save", "POST", [] { WebService::resendSaveDailyGift(1); },
         {"deviceInformation", "playerInformation", "secondsPassed"},
         [](const Json::Value& b) { EXPECT_EQ(b["secondsPassed"], 600); }},
        {"/players/sync", "POST", [] { WebService::syncPlayerStatus(); },
         {"currentLevel", "deviceInformation", "highscores", "playerInformation", "requests"},
         [](const Json::Value& b) {
             EXPECT_TRUE(b["highscores"].isArray());
             EXPECT_TRUE(b["requests"].isArray() && b["requests"].empty());
         }},
    };
    bool first = true;
    for (const Case& c : cases) {
        server->clearSeen();
        c.call();
        ASSERT_TRUE(settle()) << c.path;
        auto got = seenOn(c.path);
        ASSERT_EQ(got.size(), 1u) << c.path;
        EXPECT_EQ(got[0].method, c.method) << c.path;
        EXPECT_EQ(got[0].status, 200) << c.path << " " << got[0].body;
        const Json::Value body = parsed(got[0].body);
        EXPECT_EQ(body.getMemberNames(), c.keys) << c.path;
        EXPECT_EQ(got[0].body, body.toStyledString()) << "sent as JsonCpp's styled text";
        c.check(body);
        if (body.isMember("playerInformation")) {
            const Json::Value& p = body["playerInformation"];
            if (first) {
                // The profile goes whole the first time, then only the token.
                EXPECT_EQ(p["facebookInfo"]["name"], "Morgana Fay") << c.path;
                EXPECT_EQ(p["level"], 1) << c.path;
                first = false;
            } else {
                EXPECT_EQ(p.getMemberNames(), std::vector<std::string>{"accessToken"}) << c.path;
            }
            EXPECT_EQ(p["accessToken"], kPlayerToken);
        }
    }
    OnlineTargets::setFriends(nullptr);
}

TEST_F(WebServiceCalls, MissingDeviceIdsDropEveryCallThatCarriesThem) {
    logIn();
    const std::pair<const char*, const char*> ids[] = {{"", "persistent-1"}, {"corvel-1", ""}};
    const std::function<void()> calls[] = {
        [] { WebService::statisticSendDevice(); },
        [] { WebService::statisticSendInvitedFriends(Json::Value(Json::arrayValue)); },
        [] { WebService::sendRequestToFriends("askLife", 11, {5}); },
        [] { WebService::saveDailyGift(); },
        [] { WebService::checkDailyGift(); },
        [] { WebService::updateHighscore(3, 100); },
        [] { WebService::updatePlayerLevel(4, 100); },
        [] { WebService::syncPlayerStatus(); },
        [] { WebService::loadPlayerStatus(); },
        [] { WebService::deleteProcessedRequests({1}); },
        [] { WebService::saveFacebookInfo(); },
    };
    for (const auto& [corvel, persistent] : ids) {
        SaveGame::GetInstance()->setCorvelId(corvel);
        SaveGame::GetInstance()->setPersistentId(persistent);
        for (const auto& call : calls) call();
        settle();
        EXPECT_TRUE(server->seen().empty()) << "corvel '" << corvel << "' persistent '" << persistent << "'";
    }
    EXPECT_EQ(java->callCount("removeLoading"), 2) << "only the sync hides the loading overlay";
}

TEST_F(WebServiceCalls, SwitchedOffSendsNothingAtAll) {
    logIn();
    config()->isWebServiceOn = false;
    WebService::statisticSendDevice();
    WebService::sendRequestToFriends("askLife", 11, {5});
    WebService::resendRequestToFriends("{}", 1);
    WebService::loadLeaderboardForLevel(3);
    WebService::syncPlayerStatus();
    WebService::create("/statistics/devices", WebService::RequestType::POST, "{}");
    settle();
    EXPECT_TRUE(server->seen().empty());
    EXPECT_FALSE(GameHttpClient::hasInstance() && GameHttpClient::getInstance()->outstanding() > 0);
}

TEST_F(WebServiceCalls, UnknownDeviceClearsTheMirrorAndTheNextReportIsWhole) {
    // The mirror says the server knows this device; the server does not.
    Mirror::getInstance()->saveDeviceMirror(WebService::getDeviceInfo());
    SaveGame::GetInstance()->setHasToSendReferrer(false);
    java->text("getInstallReferrer", "utm_source=moonlight");
    WebService::checkDailyGift();
    ASSERT_TRUE(settle());
    auto check = seenOn("/devices/dailygift/check");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(parsed(check[0].body)["deviceInformation"].getMemberNames(),
              (std::vector<std::string>{"corvelId", "persistentId"}));
    EXPECT_EQ(check[0].status, 404);
    EXPECT_EQ(store().getString("MirrorDeviceModel", "?"), "") << "message 5 deletes the device mirror";
    EXPECT_TRUE(SaveGame::GetInstance()->getHasToSendReferrer());

    WebService::statisticSendDevice();
    ASSERT_TRUE(settle());
    auto report = seenOn("/statistics/devices");
    ASSERT_EQ(report.size(), 1u);
    const Json::Value device = parsed(report[0].body)["deviceInformation"];
    EXPECT_EQ(device["model"], "Pixel Witch");
    EXPECT_EQ(device["referrer"], "utm_source=moonlight");
}

TEST_F(WebServiceCalls, UnknownProfileClearsTheProfileMirror) {
    // The device is known; the profile mirror claims the server has the profile.
    WebService::statisticSendDevice();
    ASSERT_TRUE(settle());
    logIn();
    Json::Value profile = WebService::getPlayerInfo()["facebookInfo"];
    Mirror::getInstance()->saveFacebookInfoMirror(profile);
    ASSERT_TRUE(Mirror::getInstance()->compareFacebookInfo(profile));
    WebService::updateHighscore(2, 500);
    ASSERT_TRUE(settle());
    auto got = seenOn("/players/highscores");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, 404);
    EXPECT_EQ(store().getString("MirrorFacebookInfoName", "?"), "") << "message 6 deletes the profile mirror";
    EXPECT_FALSE(Mirror::getInstance()->compareFacebookInfo(profile));
}

TEST_F(WebServiceCalls, RefusedAnswerSavesNoMirrorAndDoesNotFlush) {
    ServerOptions o;
    o.faults.push_back({"/statistics/devices", Fault::Kind::Error500, 1.0});
    restartServer(o);
    store().flush();
    WebService::statisticSendDevice();
    ASSERT_TRUE(settle());
    ASSERT_EQ(seenOn("/statistics/devices").size(), 1u);
    EXPECT_EQ(WebService::pendingDeviceMirror()["model"], "Pixel Witch") << "the record waits as pending";
    EXPECT_EQ(store().getString("MirrorDeviceModel", "none"), "none");
    EXPECT_TRUE(SaveGame::GetInstance()->getHasToSendReferrer());
    EXPECT_FALSE(store().isDirty()) << "nothing was written, nothing flushed";
}

TEST_F(WebServiceCalls, RefusedTokenStillSendsTheCallWithAnEmptyTokenAndQueuesIt) {
    OnlineConfig::setClientCredentials("nocturnaapp", "wrongsecr");
    logIn();
    WebService::sendRequestToFriends("askLife", 11, {5});
    ASSERT_TRUE(settle());
    auto tokens = seenOn(NocturnaServer::kTokenPath);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].status, 401);
    // The refusal is a JSON document without "access_token": the call goes
    // with an empty token, is refused in turn, and waits in the queue.
    auto calls = seenOn("/players/requests");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].accessToken, "");
    EXPECT_EQ(calls[0].status, 401);
    EXPECT_EQ(BadRequestManager::getInstance()->kindAt(0), BadRequestManager::kFriendsRequest);
    EXPECT_EQ(BadRequestManager::getInstance()->bodyAt(0), calls[0].body);
}
