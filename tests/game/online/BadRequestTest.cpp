// The failed-request queue against the development web service: what is
// queued, with which count, what is resent and in which order, and what a
// kill in the middle of a resend leaves behind.

#include "OnlineWorld.h"

#include <json/reader.h>

namespace {

class FailedRequests : public OnlineWorld {
protected:
    BadRequestManager* queue() { return BadRequestManager::getInstance(); }

    // The service cuts every connection on `path` (rate 1).
    void failOn(const std::string& path, Fault::Kind kind = Fault::Kind::Drop) {
        ServerOptions o;
        o.faults.push_back({path, kind, 1.0});
        // The delay matters to the Slow kind only; it keeps an answer back long enough to act
        // while the request is under way.
        o.slowMillis = 1500;
        restartServer(o);
    }
    // Writes a slot straight into the store, past saveBadRequest, so neither the limit of tries
    // nor the choice of a free slot applies. The flush puts it on disk, where restart() will look.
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
    // The marker travels as the action, which the service stores, so a test can tell which slot a
    // request came from. Friend 5 is the one whose pending requests are read later.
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
