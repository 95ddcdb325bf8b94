// A whole online session against the development web service, then the
// log: no client secret, no Basic credentials, no access token and no
// social-network token in any line. Also: the answers whose owners are not
// built yet reach the logged stand-ins, and the bridge's entry points reach
// the web service.

#include "OnlineWorld.h"

#include "game/bridge/CppCaller.h"
#include "game/online/OnlineServices.h"

#include <fstream>

namespace {

// Adds nothing to OnlineWorld; it only names the suite, and every TEST_F below gets its own
// folder, server and Java table.
class OnlineSession : public OnlineWorld {};

} // namespace

// Runs a session that makes many calls, some failing, then searches each kept log line for each
// secret that was in play.
TEST_F(OnlineSession, LogHoldsNoSecretOrToken) {
    logIn();
    OnlineServices::install();
    ServerOptions o;
    o.configPath = folder.file("data.json");
    o.faults.push_back({"/players/requests", Fault::Kind::NotJson, 0.5});
    restartServer(o);
    // Must follow restartServer: the new server takes another free port and startServer rewrites
    // `base`, so a file written earlier would name the old address. The temporary stream closes at
    // the end of this statement, so the file is complete before connect() asks for it.
    std::ofstream(folder.file("data.json")) << "{\"iwso\": true, \"sa\": \"" << base << "\"}";

    config()->connect();
    OnlineServices::sendReports();
    WebService::updatePlayerLevel(5, 3000);
    WebService::updateHighscore(4, 3000);
    WebService::syncPlayerStatus();
    CppCaller::sendRequestToFriends(std::string("askLife"), 11, std::vector<CppCaller::Text>{std::string("42")});
    CppCaller::sendRequestToFriends(std::string("sendLife"), 11, std::vector<CppCaller::Text>{std::string("43")});
    WebService::checkDailyGift();
    ASSERT_TRUE(settle()) << GameHttpClient::getInstance()->outstanding() << " outstanding, "
                          << GameHttpClient::getInstance()->queuedResponses() << " queued";
    // Resending creates new requests, hence the second settle() before anything is read.
    BadRequestManager::getInstance()->resendBadRequests();
    ASSERT_TRUE(settle());
    // Something went wrong on purpose, so failures were logged with bodies too.
    ASSERT_FALSE(seenOn("/players/requests").empty());

    // Basic credentials are the base64 of "id:secret", so that form is searched for besides the
    // bare secret. The last entry is kPlayerToken without its "1000001." prefix, which catches a
    // line holding only the tail.
    std::vector<std::string> secrets = {OnlineConfig::clientSecret(),
                                        WebService::base64(OnlineConfig::clientId() + ":" + OnlineConfig::clientSecret()),
                                        kPlayerToken, "social-token-of-the-player"};
    int tokens = 0;
    // Access tokens are collected from what the server received. Empty ones must be skipped:
    // find("") matches at position 0, so every log line would count as a leak.
    for (const auto& s : server->seen()) {
        if (s.accessToken.empty()) continue;
        secrets.push_back(s.accessToken);
        ++tokens;
    }
    // The lower bounds here and on the log size keep the search from passing merely because there
    // was nothing to search.
    EXPECT_GE(tokens, 6);
    const std::vector<std::string> log = java->log();
    ASSERT_GT(log.size(), 10u);
    for (const std::string& line : log)
        for (const std::string& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << "secret in: " << line;
    // Shows that token-bearing text was logged and masked, not just left out.
    EXPECT_TRUE(java->logged("access_token=***"));
}

TEST(LogMaskRules, HidesTokensInUrlsHeadersAndBodies) {
    LogMask::addSecret("s3cr3t-value");
    // Pairs of input and expected output. A header loses everything up to its line end, scheme
    // included; in the third pair the escaped quote does not end the JSON value, so the x after it
    // is hidden too. The fifth pair depends on the addSecret call above.
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/x?access_token=abc123&y=1", "http://h/x?access_token=***&y=1"},
        {"Authorization: Basic Zm9vOmJhcg==\r\nAccept: x", "Authorization:***\r\nAccept: x"},
        {"{\"accessToken\" : \"EAAB\\\"x\", \"a\": 1}", "{\"accessToken\" : \"***\", \"a\": 1}"},
        {"{\"access_token\":\"t0k\"}", "{\"access_token\":\"***\"}"},
        {"the value s3cr3t-value twice s3cr3t-value", "the value *** twice ***"},
        {"nothing to hide", "nothing to hide"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LogMask::apply(in), out) << in;
}

// OnlineServices::install() is left out on purpose, since it would put a sync owner in place and
// the first answers would no longer go unclaimed.
TEST_F(OnlineSession, AnswersWithoutTheirOwnersYetAreLoggedAndIgnored) {
    logIn();
    struct FriendsStandIn : FriendsTarget {
        std::vector<int64_t> friendsIds() override { return {1000001, 2}; }
        int friendsCount() override { return 1; }
    } friends;
    OnlineTargets::setFriends(&friends);
    WebService::syncPlayerStatus();
    WebService::updateHighscore(3, 100);
    WebService::checkDailyGift();
    WebService::loadLeaderboardForLevel(3);
    ASSERT_TRUE(settle());
    // `friends` lives on this test's stack and TearDown resets only the sync and daily gift
    // targets, so this one is cleared here.
    OnlineTargets::setFriends(nullptr);
    EXPECT_EQ(seenOn("/leaderboard").at(0).status, 200);
    EXPECT_TRUE(java->logged("player sync: nobody takes this answer yet; ignored"));
    EXPECT_TRUE(java->logged("high-score sync: nobody takes this answer yet; ignored"));
    EXPECT_TRUE(java->logged("friends' levels: nobody takes this answer yet; ignored"));
    EXPECT_TRUE(java->logged("leaderboard: nobody takes this answer yet; ignored"));
    // Once an owner is installed, it gets the answer instead.
    struct SyncOwner : SyncTarget {
        Json::Value got;
        // Keeps its own copy, because the document belongs to the caller and is examined after
        // settle() returns.
        void sync(const Json::Value& doc) override { got = doc; }
    } owner;
    OnlineTargets::setSync(&owner);
    WebService::syncPlayerStatus();
    ASSERT_TRUE(settle());
    OnlineTargets::setSync(nullptr);
    EXPECT_EQ(owner.got["response"], 200);
    EXPECT_TRUE(owner.got["highscores"].isArray());
}

TEST_F(OnlineSession, BridgeEntryPointsReachTheWebService) {
    logIn();
    OnlineServices::install();
    // Two invited friends travel in one call: the checks below expect a single request but an
    // invite count of 2.
    CppCaller::statisticSendInvitedFriends(std::vector<CppCaller::Text>{std::string("77"), std::string("78")});
    ASSERT_TRUE(settle());
    CppCaller::saveFacebookInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(seenOn("/statistics/requests").size(), 1u);
    EXPECT_EQ(server->store().inviteCount(), 2);
    EXPECT_EQ(seenOn("/statistics/facebookInfo").size(), 0u) << "the first call already took the profile";
    EXPECT_TRUE(CppCaller::isWebServiceOn());
}
