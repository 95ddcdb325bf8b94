// The failed-request queue against the development web service: what is
// queued, with which count, what is resent and in which order, and what a
// kill in the middle of a resend leaves behind.

#include "ByteRelay.h"
#include "LimitFront.h"
#include "OnlineWorld.h"

#include <json/reader.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

class FailedRequests : public OnlineWorld {
protected:
    BadRequestManager* queue() { return BadRequestManager::getInstance(); }

    // The service cuts every connection on `path` (rate 1).
    void failOn(const std::string& path, Fault::Kind kind = Fault::Kind::Drop) {
        ServerOptions o;
        o.faults.push_back({path, kind, 1.0});
        o.slowMillis = 1500;
        restartServer(o);
    }
    void put(int slot, int kind, int count, const std::string& body) {
        store().setInt(BadRequestManager::typeKey(slot), kind);
        store().setInt(BadRequestManager::countKey(slot), count);
        store().setString(BadRequestManager::dataKey(slot), body);
        store().flush();
    }
    // What a restart of the game reads back from disk.
    void restart() {
        engine::SettingsStore::reopenShared();
        SaveGame::GetInstance()->reload();
    }
    // The Idempotency-Key of every request in the bytes a client sent, by
    // request line ("POST /players/requests"), in order; "" for none.
    static std::vector<std::pair<std::string, std::string>> keysOnWire(const std::string& wire) {
        std::vector<std::pair<std::string, std::string>> out;
        std::istringstream in(wire);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            for (const char* method : {"GET ", "POST ", "PUT "}) {
                if (line.rfind(method, 0) == 0) {
                    const size_t query = line.find_first_of("? ", std::string(method).size());
                    out.emplace_back(line.substr(0, query), "");
                }
            }
            const std::string key = "Idempotency-Key: ";
            if (line.rfind(key, 0) == 0 && !out.empty()) out.back().second = line.substr(key.size());
        }
        return out;
    }
    static std::vector<std::string> keysOn(const std::string& wire, const std::string& requestLine) {
        std::vector<std::string> keys;
        for (const auto& [request, key] : keysOnWire(wire))
            if (request == requestLine) keys.push_back(key);
        return keys;
    }
    // The settings file as it is on disk now, without waiting for any writer.
    Json::Value onDisk() {
        std::ifstream in(store().path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        Json::Value v;
        Json::Reader().parse(ss.str(), v);
        return v;
    }
    static std::string friendsBody(const std::string& marker) {
        return "{\n\t\"action\" : \"" + marker + "\",\n\t\"deviceInformation\" : {\"corvelId\" : \"corvel-1\", "
               "\"persistentId\" : \"persistent-1\", \"model\" : \"m\"},\n\t\"idFacebookFriendList\" : [5],\n"
               "\t\"idItemFK\" : 11,\n\t\"playerInformation\" : {\"accessToken\" : \"1000001.t\", "
               "\"facebookInfo\" : {\"name\" : \"Morgana Fay\"}}\n}\n";
    }
};

} // namespace

TEST_F(FailedRequests, FirstFailureIsStoredWithCountZeroAndResentWithOne) {
    // The fault is set on this path alone, so that the login that follows is not cut off.
    failOn("/players/requests");
    logIn();
    WebService::sendRequestToFriends("askLife", 11, {5});
    ASSERT_TRUE(settle());
    ASSERT_EQ(queue()->kindAt(0), BadRequestManager::kFriendsRequest);
    EXPECT_EQ(queue()->countAt(0), 0);
    const std::string body = queue()->bodyAt(0);
    // The server records a request even when it cuts the connection, which allows the stored body
    // to be compared with the one sent.
    EXPECT_EQ(body, seenOn("/players/requests").at(0).body);

    // Still failing: the resend carries count 1 and queues itself with it.
    server->clearSeen();
    queue()->resendBadRequests();
    ASSERT_TRUE(settle());
    ASSERT_EQ(seenOn("/players/requests").size(), 1u);
    EXPECT_EQ(seenOn("/players/requests")[0].body, body) << "the stored body goes unchanged";
    EXPECT_EQ(queue()->kindAt(0), BadRequestManager::kFriendsRequest);
    // The count goes up with the resend and not with the first failure: 0 when first stored, 1
    // after one resend has failed.
    EXPECT_EQ(queue()->countAt(0), 1);
    EXPECT_EQ(queue()->kindAt(1), 0) << "requeued in the lowest free slot, its own";

    // The service works again: the resend succeeds and the slot is free, on disk too.
    restartServer(ServerOptions{});
    queue()->resendBadRequests();
    ASSERT_TRUE(settle());
    EXPECT_EQ(seenOn("/players/requests").at(0).status, 200);
    // Reads the store again from disk, so a slot freed only in memory would be found out.
    restart();
    EXPECT_EQ(queue()->kindAt(0), 0);
    EXPECT_EQ(queue()->bodyAt(0), "");
}

// A call is queued while its count is below the limit: 99 of 100 still is, 100 of 100 is not, and
// a limit of 0 queues nothing.
TEST_F(FailedRequests, LimitOfTriesDropsTheCall) {
    struct Case {
        int limit, count;
        bool queued;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {100, 99, true}, {100, 100, false}};
    for (const Case& c : cases) {
        config()->badRequestsMaxTries = c.limit;
        queue()->saveBadRequest(BadRequestManager::kFriendsRequest, c.count, "{}");
        EXPECT_EQ(queue()->kindAt(0) != 0, c.queued) << "limit " << c.limit << " count " << c.count;
        // Frees slot 0 for the next case, which looks at the same slot.
        queue()->deleteBadRequest(0);
    }
}

TEST_F(FailedRequests, SlotsAreResentLowestFirst) {
    logIn();
    // Written out of order, so that resending in the order of writing would not pass.
    for (int slot : {9, 2, 5}) put(slot, BadRequestManager::kFriendsRequest, 0, friendsBody("slot" + std::to_string(slot)));
    queue()->resendBadRequests();
    ASSERT_TRUE(settle());
    ASSERT_EQ(seenOn("/players/requests").size(), 3u);
    // The service numbers the requests as it takes them in.
    const Json::Value stored = server->store().pendingRequests(5);
    ASSERT_EQ(stored.size(), 3u);
    std::vector<std::string> order;
    for (const auto& r : stored) order.push_back(r["action"].asString());
    EXPECT_EQ(order, (std::vector<std::string>{"slot2", "slot5", "slot9"}));
    for (int slot : {2, 5, 9}) EXPECT_EQ(queue()->kindAt(slot), 0) << slot;
}

TEST_F(FailedRequests, OffOrWithoutNetworkTheQueueWaits) {
    struct Case {
        const char* name;
        bool on, connected;
    };
    const Case cases[] = {{"web service off", false, true}, {"no connectivity", true, false}};
    for (const Case& c : cases) {
        // Filled again for each case, and each case switches off just one of the two conditions.
        put(0, BadRequestManager::kFriendsRequest, 3, friendsBody("waiting"));
        config()->isWebServiceOn = c.on;
        java->flag("hasConnectivity", c.connected);
        queue()->resendBadRequests();
        // The result is not checked, since nothing should be under way.
        settle();
        EXPECT_TRUE(server->seen().empty()) << c.name;
        EXPECT_EQ(queue()->kindAt(0), BadRequestManager::kFriendsRequest) << c.name;
        // Waiting does not use up a try.
        EXPECT_EQ(queue()->countAt(0), 3) << c.name;
    }
}

TEST_F(FailedRequests, KillDuringAResendKeepsTheSlotAndASecondResendDoesNotDoubleIt) {
    failOn("/players/requests", Fault::Kind::Slow);
    put(3, BadRequestManager::kFriendsRequest, 4, friendsBody("killed"));
    queue()->resendBadRequests();
    // The first call has marked slot 3 as being resent, so this one has to pass over it.
    queue()->resendBadRequests(); // a return to the foreground while the first is on its way
    EXPECT_TRUE(queue()->isResending(3));
    // The resend asks for a token before it sends the stored body, so the token path is where a
    // doubled resend would show first.
    ASSERT_TRUE(pumpUntil([&] { return seenOn(NocturnaServer::kTokenPath).size() >= 1; }));
    // Leaves a second request time to reach the server before the count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(seenOn(NocturnaServer::kTokenPath).size(), 1u) << "one resend, not two";

    // The game dies before the answer: nothing of it ever completes.
    GameHttpClient::destroyInstance();
    restart();
    EXPECT_EQ(queue()->kindAt(3), BadRequestManager::kFriendsRequest) << "the entry survives on disk";
    EXPECT_EQ(queue()->countAt(3), 4);
    // The mark must not outlive the restart, or the slot would be passed over at the next launch.
    EXPECT_FALSE(queue()->isResending(3));

    // Next launch: sent again, and freed once its completion has run.
    restartServer(ServerOptions{});
    queue()->resendBadRequests();
    ASSERT_TRUE(settle());
    ASSERT_EQ(seenOn("/players/requests").size(), 1u);
    EXPECT_NE(seenOn("/players/requests")[0].body.find("killed"), std::string::npos);
    restart();
    EXPECT_EQ(queue()->kindAt(3), 0);
}

// A daily gift is resent only within a day and with a device id. Otherwise the entry is dropped,
// unlike one that waits for the network, because a later try could not succeed either.
TEST_F(FailedRequests, DailyGiftResendTooLateOrWithoutIdsFreesItsSlotAndSendsNothing) {
    struct Case {
        const char* name;
        int64_t giftAgo;
        const char* corvel;
        bool sent;
    };
    const Case cases[] = {
        {"within a day", 3600, "corvel-1", true},
        {"a day and a second", 86401, "corvel-1", false},
        {"no device id", 3600, "", false},
    };
    for (const Case& c : cases) {
        server->clearSeen();
        SaveGame::GetInstance()->setCorvelId(c.corvel);
        // The save holds the time as seconds since its own epoch, so that epoch is taken off as
        // well. With 86401, one second more than 24 * 3600, the gift is just too old.
        SaveGame::GetInstance()->setLastDailyGiftTime(static_cast<int>(kNow - SaveGame::kDailyGiftEpoch - c.giftAgo));
        put(0, BadRequestManager::kDailyGiftSave, 0, "{\"old\" : true}");
        queue()->resendBadRequests();
        ASSERT_TRUE(settle()) << c.name;
        EXPECT_EQ(seenOn("/devices/dailygift/save").size(), c.sent ? 1u : 0u) << c.name;
        EXPECT_EQ(queue()->kindAt(0), 0) << c.name;
    }
}

TEST_F(FailedRequests, AllSlotsTakenOverwritesTheLast) {
    // The kind alone marks a slot as taken, so counts and bodies can stay unset.
    for (int slot = 0; slot < BadRequestManager::kSlots; ++slot)
        store().setInt(BadRequestManager::typeKey(slot), BadRequestManager::kFriendsRequest);
    // A full queue answers 999, the same number as when only the last slot is free. The caller
    // cannot tell the two apart, and the save replaces what the slot held.
    EXPECT_EQ(queue()->getEmptyNumber(), 999);
    queue()->saveBadRequest(BadRequestManager::kFriendsRequest, 2, "newest");
    EXPECT_EQ(queue()->bodyAt(999), "newest");
    queue()->deleteBadRequest(417);
    EXPECT_EQ(queue()->getEmptyNumber(), 417);
}

// Every call carries an id from when it is first made: the header
// "Idempotency-Key" on the call itself (not on its token request), kept in
// the queued slot and sent unchanged with every resend. A slot queued before
// ids existed gets one when it is loaded, and keeps it.
TEST_F(FailedRequests, EveryCallCarriesAnIdThatItsResendsSendUnchanged) {
    failOn("/players/requests");
    auto relay = std::make_unique<ByteRelay>(server->port());
    config()->serverAddress = "http://127.0.0.1:" + std::to_string(relay->port());
    logIn();
    WebService::sendRequestToFriends("askLife", 11, {5});
    WebService::sendRequestToFriends("sendLife", 11, {6});
    ASSERT_TRUE(settle());
    const std::string first = queue()->idAt(0), second = queue()->idAt(1);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_TRUE(std::regex_match(second, std::regex("[0-9a-f]{32}"))) << second;
    EXPECT_NE(first, second) << "each call its own id";
    EXPECT_EQ(keysOn(relay->sent(), "POST /players/requests"), (std::vector<std::string>{first, second}));
    for (const std::string& key : keysOn(relay->sent(), "GET /oauth/token")) EXPECT_EQ(key, "") << "token requests";

    // A slot from before ids: it gets one as it is loaded, on disk before
    // its call can go out.
    put(5, BadRequestManager::kFriendsRequest, 2, friendsBody("from an older game"));
    store().erase(BadRequestManager::idKey(5));
    ASSERT_TRUE(store().flush());
    relay = std::make_unique<ByteRelay>(server->port());
    config()->serverAddress = "http://127.0.0.1:" + std::to_string(relay->port());
    queue()->resendBadRequests();
    const std::string given = engine::SettingsStore(store().path()).getString(BadRequestManager::idKey(5));
    EXPECT_TRUE(BadRequestManager::isValidRequestId(given)) << "'" << given << "'";
    ASSERT_TRUE(settle());
    EXPECT_EQ(keysOn(relay->sent(), "POST /players/requests"), (std::vector<std::string>{first, second, given}));
    EXPECT_EQ(queue()->idAt(0), first);
    EXPECT_EQ(queue()->idAt(1), second);
    EXPECT_EQ(queue()->idAt(2), given) << "queued again (in the lowest free slot) with its id";
    EXPECT_EQ(queue()->countAt(2), 3);

    // Once more, through the next launch: the same three ids.
    restart();
    relay = std::make_unique<ByteRelay>(server->port());
    config()->serverAddress = "http://127.0.0.1:" + std::to_string(relay->port());
    queue()->resendBadRequests();
    ASSERT_TRUE(settle());
    EXPECT_EQ(keysOn(relay->sent(), "POST /players/requests"), (std::vector<std::string>{first, second, given}));
}

TEST(RequestIds, WhatCountsAsAnId) {
    for (const std::string& good :
         {std::string("a"), std::string("0123456789abcdef0123456789ABCDEF"), std::string("call-1"), std::string(64, 'x')})
        EXPECT_TRUE(BadRequestManager::isValidRequestId(good)) << good;
    for (const std::string& bad : {std::string(), std::string(65, 'x'), std::string("a b"), std::string("a_b"),
                                   std::string("id\r\nX-Evil: 1"), std::string("caf\xc3\xa9")})
        EXPECT_FALSE(BadRequestManager::isValidRequestId(bad)) << bad;
    const std::string a = BadRequestManager::newRequestId();
    engine::Random::seed(1);
    const std::string b = BadRequestManager::newRequestId();
    engine::Random::seed(1);
    EXPECT_NE(a, b);
    EXPECT_NE(BadRequestManager::newRequestId(), b) << "ids never follow the game's seeded random source";
}

// The game is killed right after a resend succeeded: the freed slot is on
// disk already (also with the writer thread on), so the next launch does
// not send the call again.
TEST_F(FailedRequests, ASuccessfulResendsRemovalIsOnDiskWhenItsAnswerHasRun) {
    put(3, BadRequestManager::kFriendsRequest, 4, friendsBody("once"));
    store().setBackgroundWrites(true);
    queue()->resendBadRequests();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto* client = GameHttpClient::getInstance();
    while (client->outstanding() > 0 && std::chrono::steady_clock::now() < end) {
        engine::Director::getInstance().stepFrame();
        if (client->outstanding() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Json::Value disk = onDisk(); // at once: the kill
    store().setBackgroundWrites(false);
    ASSERT_EQ(seenOn("/players/requests").size(), 1u);
    EXPECT_EQ(seenOn("/players/requests")[0].status, 200);
    EXPECT_EQ(disk.get(BadRequestManager::typeKey(3), -1).asInt(), 0) << "the slot is still taken on disk";
    EXPECT_EQ(disk.get(BadRequestManager::dataKey(3), "?").asString(), "");
}

// A call still waiting in the HTTP client when the game ends (behind a slow
// call, or its own token request or its call under way) is queued, on disk,
// and goes out at the next launch with the id it was made with.
TEST_F(FailedRequests, CallsStillWaitingWhenTheGameEndsGoOutAtTheNextLaunch) {
    struct Case {
        const char* name;
        const char* slowPath;
        bool syncFirst; // a slow sync is sent before the ask
    };
    const Case cases[] = {
        {"behind a slow call", "/players/sync", true},
        {"its token request under way", NocturnaServer::kTokenPath, false},
        {"its own call under way", "/players/requests", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerOptions slow;
        slow.faults.push_back({c.slowPath, Fault::Kind::Slow, 1.0});
        slow.slowMillis = 1000;
        restartServer(slow);
        logIn();
        if (c.syncFirst) {
            WebService::syncPlayerStatus();
            ASSERT_TRUE(pumpUntil([&] { return !seenOn(NocturnaServer::kTokenPath).empty(); }));
        }
        WebService::sendRequestToFriends("askLife", 11, {5});
        // Until the slow one is under way (the service has it, or nearly).
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (int i = 0; i < 5; ++i) engine::Director::getInstance().stepFrame();
        ASSERT_EQ(queue()->kindAt(0), 0);

        GameHttpClient::destroyInstance(); // the game ends
        restart();
        ASSERT_EQ(queue()->kindAt(0), BadRequestManager::kFriendsRequest) << "on disk for the next launch";
        EXPECT_EQ(queue()->countAt(0), 0);
        EXPECT_NE(queue()->bodyAt(0).find("askLife"), std::string::npos);
        const std::string id = queue()->idAt(0);
        EXPECT_TRUE(BadRequestManager::isValidRequestId(id));

        restartServer(ServerOptions{});
        auto relay = std::make_unique<ByteRelay>(server->port());
        config()->serverAddress = "http://127.0.0.1:" + std::to_string(relay->port());
        queue()->resendBadRequests();
        ASSERT_TRUE(settle());
        ASSERT_EQ(seenOn("/players/requests").size(), 1u);
        EXPECT_EQ(seenOn("/players/requests")[0].status, 200);
        EXPECT_NE(seenOn("/players/requests")[0].body.find("askLife"), std::string::npos);
        EXPECT_EQ(keysOn(relay->sent(), "POST /players/requests"), (std::vector<std::string>{id}));
        EXPECT_EQ(queue()->kindAt(0), 0);
        relay.reset();
        GameHttpClient::destroyInstance();
    }
}

// "Too large" (413) and "too many" (429) are failed calls whatever their
// body says: never taken as a success, never dropped. A call that queues
// itself is queued; the queue waits the answer's Retry-After before it
// sends anything again.
TEST_F(FailedRequests, RefusalsForTheServicesLimitsAreQueuedAndSentNoSoonerThanAsked) {
    struct Case {
        const char* name;
        LimitFront::Refusal refusal;
        bool dailyGiftResend; // else a first ask
        int countAfter;
        int64_t wait;
    };
    const Case cases[] = {
        {"429 whose body claims success", {429, "30", "{\"response\" : 200}"}, false, 0, 30},
        {"413 with a text body", {413, "", "request body too large", "text/plain"}, false, 0, 0},
        {"429 on a daily-gift resend, no body", {429, "120", ""}, true, 1, 120},
        {"429 with an HTTP date", {429, "Sat, 07 Mar 2026 14:01:00 GMT", "{}"}, false, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WallClock::set(kNow);
        store().erase(BadRequestManager::kNotBeforeKey);
        for (int slot = 0; slot < 3; ++slot) queue()->deleteBadRequest(slot);
        logIn();
        auto front = std::make_unique<LimitFront>("127.0.0.1", server->port(), c.refusal);
        config()->serverAddress = front->base();
        if (c.dailyGiftResend) {
            SaveGame::GetInstance()->setLastDailyGiftTime(static_cast<int>(kNow - SaveGame::kDailyGiftEpoch - 3600));
            put(0, BadRequestManager::kDailyGiftSave, 0, "{\"old\" : true}");
            queue()->resendBadRequests();
        } else {
            WebService::sendRequestToFriends("askLife", 11, {5});
        }
        ASSERT_TRUE(settle());
        ASSERT_EQ(front->refusedPaths().size(), 1u);
        ASSERT_EQ(queue()->kindAt(0), c.dailyGiftResend ? BadRequestManager::kDailyGiftSave
                                                         : BadRequestManager::kFriendsRequest);
        EXPECT_EQ(queue()->countAt(0), c.countAfter);
        EXPECT_EQ(queue()->idAt(0), front->refusedKeys().at(0)) << "queued with the id it was sent with";
        EXPECT_EQ(queue()->deferredFor(), c.wait);

        if (c.wait > 0) {
            engine::WallClock::set(kNow + c.wait - 1);
            queue()->resendBadRequests();
            settle();
            EXPECT_EQ(front->refusedPaths().size(), 1u) << "resent before the service's time";
            engine::WallClock::set(kNow + c.wait);
        }
        queue()->resendBadRequests();
        ASSERT_TRUE(settle());
        EXPECT_EQ(front->refusedPaths().size(), 2u) << "sent again once the wait is over";
        EXPECT_EQ(front->refusedKeys().at(1), front->refusedKeys().at(0));
        EXPECT_NE(queue()->kindAt(0), 0) << "refused again: queued again";
        GameHttpClient::destroyInstance();
    }
}

TEST(RetryAfter, SecondsOrAnHttpDateOfTheLastAnswer) {
    const int64_t now = 1772892000; // 2026-03-07 14:00:00 UTC
    struct Case {
        const char* header;
        int64_t seconds;
    };
    const Case cases[] = {
        {"HTTP/1.1 429 Too Many Requests\r\nRetry-After: 30\r\n\r\n", 30},
        {"HTTP/1.1 429 Too Many Requests\r\nretry-after:\t7 \r\n\r\n", 7},
        {"HTTP/1.1 429 x\r\nRetry-After: Sat, 07 Mar 2026 14:02:00 GMT\r\n\r\n", 120},
        {"HTTP/1.1 429 x\r\nRetry-After: Sat, 07 Mar 2026 13:00:00 GMT\r\n\r\n", 0},
        {"HTTP/1.1 429 x\r\n\r\n", -1},
        {"HTTP/1.1 429 x\r\nRetry-After: soon\r\n\r\n", -1},
        {"HTTP/1.1 429 x\r\nRetry-After: -5\r\n\r\n", -1},
        {"HTTP/1.1 429 x\r\nRetry-After: 99999999999999999999\r\n\r\n", -1},
        {"HTTP/1.1 301 Moved\r\nRetry-After: 5\r\n\r\nHTTP/1.1 429 x\r\nRetry-After: 9\r\n\r\n", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(WebService::retryAfterSeconds(c.header, now), c.seconds) << c.header;
}

TEST_F(FailedRequests, AServiceCannotHoldTheQueueForLongerThanAnHour) {
    queue()->deferResends(int64_t{10} * 365 * 86400);
    EXPECT_EQ(queue()->deferredFor(), BadRequestManager::kLongestDeferral);
    queue()->deferResends(5);
    EXPECT_EQ(queue()->deferredFor(), BadRequestManager::kLongestDeferral) << "a shorter wait does not cut a longer";
    engine::WallClock::set(kNow - 86400); // the clock set back a day
    EXPECT_EQ(queue()->deferredFor(), 0);
}
