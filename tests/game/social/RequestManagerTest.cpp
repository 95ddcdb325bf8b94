// The inbox's 50 slots: what an insert keeps, the order of dates, what the
// inbox's accept turns into items and dialogs, and what is erased when.

#include "SocialWorld.h"

#include "game/online/DataSource.h"
#include "game/online/SynchronizePlayer.h"
#include "game/progress/ItemsManager.h"
#include "game/social/RequestManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr int64_t kPlayer = 1234;

// Fills in the four fields the inbox sorts and compares by; the rest keep their defaults.
FBFriendRequest req(const std::string& sender, const std::string& type, int item, const std::string& date) {
    FBFriendRequest r;
    r.senderId = sender;
    r.type = type;
    r.itemId = item;
    r.date = date;
    return r;
}

class RequestManagerTest : public SocialWorld {
protected:
    void SetUp() override {
        SocialWorld::SetUp();
        // The manager is a single instance shared by the tests, so it is emptied before a test as
        // well as after it.
        rm()->unload();
        // Off is the starting state here because cleanUnfriendRequests drops more requests when
        // the service is on. Setting it at the start also undoes the test that switches it on.
        DataSource::GetInstance()->isWebServiceOn = false;
        JavaValue id;
        id.j = kPlayer;
        java->answers["getPlayerID"] = id;
        // These three are the friends; any other sender, such as "99", counts as a stranger when
        // the inbox is cleaned.
        for (const char* f : {"11", "12", "13"}) social()->addFriend(FBFriend::create(f, false));
    }
    void TearDown() override {
        rm()->unload();
        SocialWorld::TearDown();
    }
    static RequestManager* rm() { return RequestManager::getInstance(); }
    static void insert(std::vector<FBFriendRequest> list) {
        // The manager wants the index of the last entry, not the count: three requests give 2. It
        // is worked out before the list is moved away, since the size of a moved-from list cannot
        // be relied on.
        const int last = static_cast<int>(list.size()) - 1;
        rm()->insertNewRequests(kPlayer, std::move(list), last);
    }
    static std::vector<std::string> dates() {
        std::vector<std::string> d;
        // In spite of its name, requestsEnd(i) is true while slot i is filled: with three requests
        // it is true for 0 to 2 and false for 3. The walk stops at the first empty slot, so it
        // sees everything only if the filled slots stand together at the front.
        for (int i = 0; rm()->requestsEnd(i); ++i) d.push_back(rm()->slot(i).date);
        return d;
    }
    static void selectAll() {
        // The inbox's process methods act on selected slots, so this stands for the player ticking
        // every row.
        for (int i = 0; rm()->requestsEnd(i); ++i) rm()->slot(i).selected = true;
    }
};

TEST_F(RequestManagerTest, SlotsSortNewestFirstByTheDatesText) {
    insert({req("11", "GIVE", 11, "2014-3-10"), req("12", "GIVE", 11, "2014-3-9"), req("13", "ASK", 11, "2015-1-1")});
    // As text, "2014-3-9" is after "2014-3-10".
    EXPECT_EQ(dates(), (std::vector<std::string>{"2015-1-1", "2014-3-9", "2014-3-10"}));
    EXPECT_EQ(rm()->getRequestCount(), 3);
    EXPECT_FALSE(rm()->requestsEnd(3));
}

// Any date a friend can send ends the sort: readable dates first, newest
// text first, then the unreadable ones, then the empty slots. A sort that
// does not end within seconds fails the whole run at once.
TEST_F(RequestManagerTest, TheSortEndsForAnyDateAndUnreadableDatesAreOldest) {
    const std::vector<std::vector<std::string>> cases = {
        {"!", "2026-1-5"},
        {" 2026-1-5", "2026-1-4", "2025-12-31"},
        {"", "2026-1-5", "!"},
        {"\xff\xfe", "0", "2014-3-9", "-2", "*", "2014-3-10"},
        {"!", "!", " ", "", "-1x", "\x01"},
    };
    for (const auto& c : cases) {
        rm()->unload();
        // The slots are loaded for the player and then written directly, past the checks of an
        // insert. The step of 7 puts six entries in slots 0, 7, 14, 21, 28 and 35, and no two
        // share a slot, since 7 and 50 have no common factor.
        rm()->loadFBRequest(kPlayer);
        // Spread over the slots with empty ones between, as a store can hold them.
        for (size_t i = 0; i < c.size(); ++i) rm()->slot(static_cast<int>(i * 7 % 50)) = req("11", "GIVE", 11, c[i]);
        // Shared with the thread, because a detached thread may still be using the promise after
        // this scope has ended.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        // Detached and not joined: joining a sort that never ends would hang the test too, and the
        // time limit below could not act.
        std::thread([done] {
            rm()->sortRequests();
            done->set_value();
        }).detach();
        if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the sort of the requests did not end";
            // Leaves without running destructors, since the stuck thread is still working on the
            // slots they would take down.
            std::_Exit(1);
        }
        // The expected order is built apart from the manager's own comparison. In the fourth case
        // the readable dates give "2014-3-9", "2014-3-10", "0", and the others follow as
        // "\xff\xfe", "-2", "*", because std::string compares bytes as unsigned.
        std::vector<std::string> readable, unreadable;
        for (const std::string& d : c) {
            const bool ok = !d.empty() && d[0] >= '0' && d[0] <= '9' && d.find_first_not_of("0123456789-") == std::string::npos;
            (ok ? readable : unreadable).push_back(d);
        }
        // Sorting through reverse iterators puts the largest text first.
        std::sort(readable.rbegin(), readable.rend());
        std::sort(unreadable.rbegin(), unreadable.rend());
        std::vector<std::string> want = readable;
        want.insert(want.end(), unreadable.begin(), unreadable.end());
        EXPECT_EQ(dates(), want);
        // A slot with an empty date still counts as filled: the case with "" must give three
        // filled slots, and the empty ones begin at index 3.
        for (int i = static_cast<int>(c.size()); i < 50; ++i) EXPECT_TRUE(rm()->slot(i).isEmpty()) << i;
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = 0; j < c.size(); ++j) {
                // If a could come before b and b before a, a sort would have no final order to
                // reach. With i equal to j this also checks that a request never comes before
                // itself.
                const FBFriendRequest a = req("11", "GIVE", 11, c[i]), b = req("11", "GIVE", 11, c[j]);
                EXPECT_FALSE(RequestManager::sortsBefore(a, b) && RequestManager::sortsBefore(b, a));
            }
    }
}

TEST_F(RequestManagerTest, ARepeatRefreshesItsDateAndBadRequestsAreSkipped) {
    insert({req("11", "GIVE", 11, "2014-01-01")});
    // Sender, type and item together make a repeat, so the first entry only moves the date on,
    // while item 4 from the same sender takes a slot of its own. Items 99 and -1 are out of range,
    // and the type "-1" is what an erased slot holds in the store.
    insert({req("11", "GIVE", 11, "2014-02-02"), req("11", "GIVE", 4, "2014-01-05"), req("12", "GIVE", 99, "2014-03-03"),
            req("12", "GIVE", -1, "2014-03-03"), req("13", "-1", 11, "2014-03-03")});
    EXPECT_EQ(rm()->getRequestCount(), 2);
    EXPECT_EQ(rm()->slot(0).date, "2014-02-02");
    EXPECT_EQ(rm()->slot(1).itemId, 4);
}

TEST_F(RequestManagerTest, WithTheSlotsFullTheNewestReplaceTheOldestAndARepeatNeverTakesASecondSlot) {
    std::vector<FBFriendRequest> fill;
    char date[32];
    for (int i = 0; i < RequestManager::kSlots; ++i) {
        // Zero-padded, so that text order is also time order, and different for each i: 0 gives
        // "2014-01-01 00" and 49 gives "2014-01-03 01".
        std::snprintf(date, sizeof date, "2014-01-%02d %02d", 1 + i / 24, i % 24);
        // Items run from 1 to 9, all within the range an insert accepts.
        fill.push_back(req(i % 2 ? "11" : "12", "GIVE", 1 + i % 9, date));
        // The changed ids are no friends' ids; an insert keeps them all the same, as friendship is
        // looked at in cleanUnfriendRequests.
        fill.back().senderId += "-" + std::to_string(i); // 50 different senders
    }
    insert(fill);
    ASSERT_EQ(rm()->getRequestCount(), 50);
    // Copied before the next insert changes the slots. Newest first means that slot 49 holds the
    // entry made with i = 0 and slot 48 the one with i = 1.
    const std::string oldest = rm()->slot(49).date, second = rm()->slot(48).date;
    // A repeat of a kept one first, then two new ones.
    insert({req(rm()->slot(10).senderId, "GIVE", rm()->slot(10).itemId, "2019-01-01"), req("11", "ASK", 11, "2020-01-01"),
            req("12", "ASK", 11, "2020-01-02")});
    EXPECT_EQ(rm()->getRequestCount(), 50);
    EXPECT_EQ(rm()->slot(0).date, "2020-01-02");
    EXPECT_EQ(rm()->slot(1).date, "2020-01-01");
    EXPECT_EQ(rm()->slot(2).date, "2019-01-01");
    for (int i = 0; i < 50; ++i) {
        // Two new requests push out exactly these two; the repeat was given a newer date in the
        // slot it already had.
        EXPECT_NE(rm()->slot(i).date, oldest);
        EXPECT_NE(rm()->slot(i).date, second);
    }
}

TEST_F(RequestManagerTest, AcceptingTwoLifeGiftsGivesBothAtOnceAboveFiveAndErasesThem) {
    save()->setValueLives(5);
    insert({req("11", "GIVE", 11, "2014-01-02"), req("12", "GIVE", 11, "2014-01-01"), req("13", "GIVE", 4, "2014-01-03")});
    // Item 4 is a booster and is counted against what the save already had, while item 11 adds to
    // the lives: 5 and two gifts make 7.
    const int fires = save()->getBoosterQuantity(4);
    selectAll();
    rm()->processGiveRequests();
    // Giving and erasing are two steps, and this one clears only the type it is told, after the
    // items have been given.
    rm()->eraseConsumedRequests("GIVE");
    EXPECT_EQ(save()->getLives(), 7);
    EXPECT_EQ(save()->getBoosterQuantity(4), fires + 1);
    EXPECT_EQ(rm()->getRequestCount(), 0);
    // Written through under the player's id.
    EXPECT_EQ(engine::SettingsStore::shared().getString("1234ReqType0", "x"), "-1");
}

TEST_F(RequestManagerTest, AnAcceptedAskOpensTheGiveDialogAndStaysUntilTheJavaSideIsDone) {
    insert({req("11", "ASK", 11, "2014-01-02"), req("12", "ASK", 11, "2014-01-01"), req("13", "GIVE", 11, "2014-01-03")});
    rm()->slot(1).selected = true; // 11's ask
    rm()->slot(2).selected = true; // 12's ask
    const std::vector<std::string> to = rm()->processAskRequests();
    EXPECT_EQ(to, (std::vector<std::string>{"11", "12"}));
    // Java calls are logged as name, signature and argument; counting whole lines also catches a
    // call made twice.
    auto called = [this](const std::string& line) { return std::count(java->calls.begin(), java->calls.end(), line); };
    EXPECT_EQ(called("addIdToSendItemsArray(Ljava/lang/String;)V 11"), 1);
    EXPECT_EQ(called("addIdToSendItemsArray(Ljava/lang/String;)V 12"), 1);
    EXPECT_EQ(called("openUIFacebookToGiveItems(I)V 1"), 1);
    rm()->eraseConsumedRequests("GIVE");
    EXPECT_EQ(rm()->getRequestCount(), 3); // the asks wait for the dialog
    rm()->eraseRequestsDirizaruRududa();
    deliver(0.1);
    EXPECT_EQ(rm()->getRequestCount(), 1);
    // The gift was never selected, so it outlives both erasures and moves up to the first slot.
    EXPECT_EQ(rm()->slot(0).type, "GIVE");
}

TEST_F(RequestManagerTest, RequestsOfExFriendsAndWithTheServiceOnAskLifeOnesGoWhenTheInboxShows) {
    insert({req("11", "GIVE", 11, "2014-01-05"), req("99", "GIVE", 11, "2014-01-04"), req("12", "ask_life", 11, "2014-01-03")});
    // The service is still off here, so the ask_life request from friend 12 stays and only the
    // stranger's goes.
    rm()->cleanUnfriendRequests();
    EXPECT_EQ(rm()->getRequestCount(), 2); // 99 is no friend
    DataSource::GetInstance()->isWebServiceOn = true;
    rm()->cleanUnfriendRequests();
    EXPECT_EQ(rm()->getRequestCount(), 1);
    EXPECT_EQ(rm()->slot(0).senderId, "11");
}

TEST_F(RequestManagerTest, TheSlotsComeBackFromTheStoreForTheSamePlayerOnly) {
    insert({req("11", "GIVE", 11, "2014-01-05")});
    deliver(0.1); // the save after an insert
    // Empties the slots in memory, so that what the next load shows can only have come from the
    // store.
    rm()->unload();
    rm()->loadFBRequest(kPlayer);
    EXPECT_EQ(rm()->getRequestCount(), 1);
    EXPECT_EQ(rm()->slot(0).senderId, "11");
    // The stored keys begin with the player's id, so another player finds none of these slots.
    rm()->loadFBRequest(999);
    EXPECT_EQ(rm()->getRequestCount(), 0);
}

} // namespace

// The web service's player sync hands its waiting requests to the inbox's
// slots; the same request answered again (its delete was lost) is taken
// once.
TEST_F(RequestManagerTest, RequestsTheServiceSyncsInLandInTheInboxOnce) {
    RequestManager::install();
    SynchronizePlayer::forgetTakenRequests();
    Json::Value doc(Json::objectValue);
    // Builds one record in the form the service sends, with the sender's id as text.
    auto add = [&doc](int64_t id, int item, const char* action, const char* date, const char* from) {
        Json::Value r(Json::objectValue);
        r["idRequest"] = static_cast<Json::Int64>(id);
        r["idItemFK"] = item;
        r["action"] = action;
        r["dateGenerated"] = date;
        r["idFriendFacebook"] = from;
        doc["requests"].append(r);
    };
    add(501, 11, "gift", "2026-12-24 10:00:00", "11");
    add(502, 11, "ask", "2026-12-24 11:00:00", "12");
    SynchronizePlayer::synchronizeRequests(doc);
    // The action arrives as the slot's type unchanged, so "ask" stays in lower case.
    ASSERT_EQ(rm()->getRequestCount(), 2);
    EXPECT_EQ(rm()->slot(0).senderId, "12"); // newest first
    EXPECT_EQ(rm()->slot(0).type, "ask");
    EXPECT_EQ(rm()->slot(1).senderId, "11");
    EXPECT_EQ(rm()->slot(1).itemId, 11);
    // Answered again: nothing new.
    SynchronizePlayer::synchronizeRequests(doc);
    EXPECT_EQ(rm()->getRequestCount(), 2);
    // The sink and the memory of taken requests outlast the test, so both are put back for the
    // next one.
    SynchronizePlayer::setRequestSink(nullptr);
    SynchronizePlayer::forgetTakenRequests();
}
