/*
 * Calls the CppCaller entry points and checks what arrives on the game's side. One Recorder fills
 * five of the NativeTargets slots, installed before a test and removed after it, and turns the
 * calls it gets into lines of text. Scene calls travel through MainThreadQueue::shared() and
 * arrive when frames() drains it with an advancing clock, while the friend data and web service
 * calls deliver at once. Saved values and game state are checked against the real objects of the
 * ProgressWorld fixture. Later tests take the targets away to check the fallback answers, and the
 * last one exercises a queue of its own.
 */
#include "game/progress/ProgressWorld.h"

#include "game/bridge/CppCaller.h"
#include "game/bridge/NativeTargets.h"

#include <json/writer.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

// One recorder for every narrow interface: each call appends a line.
struct Recorder : SocialCalls, RequestCalls, WebServiceCalls, LeaderboardCalls, ScreenCalls, RemoteSwitches {
    std::vector<std::string> seen;
    // Holds the list of the latest insertNewRequests call only; each call replaces it.
    std::vector<IncomingFriendRequest> requests;
    // Starts at -2 because -1 is what an empty request list reports, so a call that never came can
    // be told from an empty one.
    int lastIndex = -2;
    std::vector<int64_t> ids;
    std::string json;

    void loginFinished() override { seen.push_back("loginFinished"); }
    void logoutFinished() override { seen.push_back("logoutFinished"); }
    void userLoggedIn(const std::string& id) override { seen.push_back("userLoggedIn " + id); }
    void syncronizePlayerLevel(const std::string& id, int l) override {
        seen.push_back("syncronizePlayerLevel " + id + " " + std::to_string(l));
    }
    // The parts are joined with plain spaces, so an empty last name leaves a trailing space:
    // "setPlayer 1001 Hex ".
    void setPlayer(const std::string& id, const std::string& f, const std::string& l) override {
        seen.push_back("setPlayer " + id + " " + f + " " + l);
    }
    void addFriend(const std::string& id, const std::string& f, const std::string& l) override {
        seen.push_back("addFriend " + id + " " + f + " " + l);
    }
    void addFriendLevel(const std::string& id, int l) override {
        seen.push_back("addFriendLevel " + id + " " + std::to_string(l));
    }
    void friendsInfoDownloadFinished() override { seen.push_back("friendsInfoDownloadFinished"); }
    // Differs from the 0 answered when no target is installed, so a test can tell which of the two
    // replied.
    int friendsQuantity() override { return 17; }
    bool isActiveFriend(const std::string& id) override { return id == "42"; }
    void reactiveAskForLivesButtons() override { seen.push_back("reactiveAskForLivesButtons"); }
    void reactiveFacebookButtons() override { seen.push_back("reactiveFacebookButtons"); }

    // The line carries the player alone; the list and its last index are kept in fields so tests
    // can look at them entry by entry.
    void insertNewRequests(int64_t player, const std::vector<IncomingFriendRequest>& r, int last) override {
        seen.push_back("insertNewRequests " + std::to_string(player));
        requests = r;
        lastIndex = last;
    }
    void loadRequests(int64_t player) override { seen.push_back("loadRequests " + std::to_string(player)); }
    void eraseConsumedRequests() override { seen.push_back("eraseConsumedRequests"); }
    void showRequestsLoading() override { seen.push_back("showRequestsLoading"); }
    void showAskFriendsPopUp() override { seen.push_back("showAskFriendsPopUp"); }
    void updateOwlLabel() override { seen.push_back("updateOwlLabel"); }

    void sendRequestToFriends(const std::string& a, int item, const std::vector<int64_t>& i) override {
        seen.push_back("sendRequestToFriends " + a + " " + std::to_string(item));
        ids = i;
    }
    void statisticSendInvitedFriends(const Json::Value& v) override {
        // An empty indentation makes the writer put everything on one line, so the result compares
        // as a short string such as "[5,100001234567890]".
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        json = Json::writeString(b, v);
        seen.push_back("statisticSendInvitedFriends");
    }
    void saveFacebookInfo() override { seen.push_back("saveFacebookInfo"); }

    void disableButtonByTag(int tag) override { seen.push_back("disableButtonByTag " + std::to_string(tag)); }

    void showFriendsPhotos() override { seen.push_back("showFriendsPhotos"); }
    void reloadWorldMap() override { seen.push_back("reloadWorldMap"); }
    void backToWorldMap() override { seen.push_back("backToWorldMap"); }
    void setGameWinShareButtonPressed(bool p) override { seen.push_back(std::string("gameWinShare ") + (p ? "1" : "0")); }
    void setUnlockedBoosterShareButtonPressed(bool p) override {
        seen.push_back(std::string("boosterShare ") + (p ? "1" : "0"));
    }
};

} // namespace

class CppCallerTest : public ProgressWorld {
protected:
    // The base fixture is set up first and torn down last, so the targets are installed and
    // removed while its world exists.
    void SetUp() override {
        ProgressWorld::SetUp();
        NativeTargets::setSocial(&rec);
        NativeTargets::setRequests(&rec);
        NativeTargets::setWebService(&rec);
        NativeTargets::setLeaderboards(&rec);
        NativeTargets::setScreens(&rec);
    }
    // rec is a member and dies with the fixture. A slot left pointing at it would dangle once the
    // next test begins, so every slot set in SetUp() is cleared here.
    void TearDown() override {
        NativeTargets::setSocial(nullptr);
        NativeTargets::setRequests(nullptr);
        NativeTargets::setWebService(nullptr);
        NativeTargets::setLeaderboards(nullptr);
        NativeTargets::setScreens(nullptr);
        ProgressWorld::TearDown();
    }
    // Runs frames of 1/60 s for `seconds` of game time.
    void frames(double seconds) {
        // The small tolerance keeps rounding in the repeated 1/60 additions from adding a frame:
        // 0.1 s is meant to be six frames, not seven.
        for (double end = clock + seconds; clock < end - 1e-9;) {
            // The clock moves before the drain, so work posted between frames is first looked at
            // one frame later.
            clock += 1.0 / 60.0;
            MainThreadQueue::shared().drain(clock);
        }
    }
    std::vector<std::string> seen() { return rec.seen; }

    Recorder rec;
    // Game time in seconds as handed to drain(). It runs on from one frames() call to the next, so
    // waits within a test add up.
    double clock = 100.0;
};

// Each call must leave no trace until a frame is drained, then produce its one line.
TEST_F(CppCallerTest, SceneCallsWaitForTheNextFrame) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {CppCaller::loginCallBack, "loginFinished"},
        {CppCaller::logoutCallBack, "logoutFinished"},
        {CppCaller::friendsInfoDownloadFinished, "friendsInfoDownloadFinished"},
        {CppCaller::eraseConsumedRequests, "eraseConsumedRequests"},
        {CppCaller::showFacebookRequestsLoading, "showRequestsLoading"},
        {CppCaller::reactiveAskForLivesButtons, "reactiveAskForLivesButtons"},
        {CppCaller::reactiveFacebookButtons, "reactiveFacebookButtons"},
        {[] { CppCaller::disableLeaderboardButtonByTag(31); }, "disableButtonByTag 31"},
        {[] { CppCaller::loadFBRequests(9007199254740993LL); }, "loadRequests 9007199254740993"},
    };
    for (const auto& [call, effect] : cases) {
        rec.seen.clear();
        call();
        EXPECT_TRUE(rec.seen.empty()) << effect << " ran on the calling thread";
        frames(1.0 / 60.0);
        // Comparing the whole list catches a call delivered twice as well as one that is lost.
        EXPECT_EQ(seen(), std::vector<std::string>{effect});
    }
    // The id is 2 to the power 53 plus 1, which a double can't hold; passing through one would
    // give ...992. Loading requests also stores the player id in the game state.
    EXPECT_EQ(game()->socialPlayerId, 9007199254740993LL);
}

// Each call goes through three stages: made outside the map, made on the map and allowed to come
// due, and made on the map which then closes.
TEST_F(CppCallerTest, WorldMapCallsRunAfterTheirDelayOnlyWhileTheMapIsShown) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {CppCaller::showFriendsPhotoOnWorldMap, "showFriendsPhotos"},
        {CppCaller::reloadWorldMap, "reloadWorldMap"},
        {CppCaller::updateOwlLabel, "updateOwlLabel"},
    };
    for (const auto& [call, effect] : cases) {
        game()->currentScene = SceneGame;
        rec.seen.clear();
        call();
        // A full second is well past the 0.1 s delay, so work that was merely late would show up
        // here.
        frames(1.0);
        EXPECT_TRUE(rec.seen.empty()) << effect << " outside the map";

        game()->currentScene = SceneWorldMap;
        call();
        // One frame is about 0.017 s, before the delay is over; the further 0.1 s brings the total
        // to about 0.117 s.
        frames(1.0 / 60.0);
        EXPECT_TRUE(rec.seen.empty()) << effect << " before 0.1 s";
        frames(0.1);
        EXPECT_EQ(seen(), std::vector<std::string>{effect});

        // The map went away before the work was due.
        rec.seen.clear();
        call();
        // The scene changes between the call and its due time, so checking the scene only when the
        // call is made would not be enough: it has to hold when the work runs.
        game()->currentScene = SceneGame;
        frames(0.2);
        EXPECT_TRUE(rec.seen.empty()) << effect << " after the map closed";
    }
    game()->currentScene = SceneWorldMap;
    CppCaller::showAskFriendsPopUp();
    // The pop-up needs a single frame, with no 0.1 s wait.
    frames(1.0 / 60.0);
    EXPECT_EQ(seen(), std::vector<std::string>{"showAskFriendsPopUp"});
}

TEST_F(CppCallerTest, LevelPlayCallsReachTheLevelScreenOnly) {
    game()->currentScene = SceneWorldMap;
    CppCaller::backToWorldMap();
    CppCaller::setGameWinShareButtonPressed(true);
    // Longer than the 3 s delay of backToWorldMap, so nothing can still be waiting when the level
    // screen is set below.
    frames(4.0);
    EXPECT_TRUE(rec.seen.empty());

    game()->currentScene = SceneGame;
    CppCaller::backToWorldMap();
    CppCaller::setGameWinShareButtonPressed(true);
    CppCaller::setUnlockedBoosterShareButtonPressed(false);
    frames(1.0 / 60.0);
    // backToWorldMap was called first but is not in the list: work with a delay does not hold up
    // what was posted after it.
    EXPECT_EQ(seen(), (std::vector<std::string>{"gameWinShare 1", "boosterShare 0"}));
    // Together with the first frame this makes about 2.917 s, still short of 3 s; the next 0.2 s
    // crosses it.
    frames(2.9);
    EXPECT_EQ(rec.seen.size(), 2u) << "back to the map before 3 s";
    frames(0.2);
    EXPECT_EQ(rec.seen.back(), "backToWorldMap");
}

// No frame is drained here, so these calls must reach the recorder directly.
TEST_F(CppCallerTest, SocialCallsHandTheirDataOnAndSkipNullIds) {
    CppCaller::userLoggedIn(std::string("1001"));
    CppCaller::syncronizePlayerLevel(std::string("1001"), 37);
    // A null name is no reason to drop the call; it arrives as an empty text. Only a null id does
    // that.
    CppCaller::setPlayer(std::string("1001"), std::string("Hex"), std::nullopt);
    CppCaller::addFriend(std::string("42"), std::string("Morgana"), std::string("Le Fay"));
    CppCaller::addFriendLevel(std::string("42"), 12);
    CppCaller::userLoggedIn(std::nullopt);
    CppCaller::addFriend(std::nullopt, std::string("No"), std::string("Id"));
    CppCaller::addFriendLevel(std::nullopt, 3);
    // The exact list also shows that the three calls with a null id left no line.
    EXPECT_EQ(seen(), (std::vector<std::string>{"userLoggedIn 1001", "syncronizePlayerLevel 1001 37",
                                                "setPlayer 1001 Hex ", "addFriend 42 Morgana Le Fay",
                                                "addFriendLevel 42 12"}));
    EXPECT_EQ(CppCaller::getFriendsQuantity(), 17);
    EXPECT_TRUE(CppCaller::isActiveFriend(std::string("42")));
    EXPECT_FALSE(CppCaller::isActiveFriend(std::nullopt));
    EXPECT_TRUE(java->logged("userLoggedIn: the id is null"));
}

TEST_F(CppCallerTest, RequestsAreBuiltUpToLastIndexSkippingBadEntries) {
    using T = CppCaller::Text;
    // The last index is inclusive, so 4 covers all five entries. Entry 2 has a null id, entry 3 an
    // id that is no number and entry 4 a null type, which leaves entries 0 and 1.
    CppCaller::insertNewRequests(
        77, 4, std::vector<T>{T("10"), T("11"), T(), T("x12"), T("13")}, std::vector<int>{11, 4, 5, 6, 8},
        std::vector<T>{T("ASK"), T("GIVE"), T("GIVE"), T("GIVE"), T()},
        std::vector<T>{T("2026-03-01"), T("2026-03-02"), T("2026-03-03"), T("2026-03-04"), T("2026-03-05")});
    ASSERT_EQ(rec.requests.size(), 2u);
    // The index handed on is counted again from the kept entries, two minus one, and is not the 4
    // that was passed in.
    EXPECT_EQ(rec.lastIndex, 1);
    EXPECT_EQ(rec.requests[0].senderId, "10");
    EXPECT_EQ(rec.requests[0].itemId, 11);
    EXPECT_EQ(rec.requests[0].type, "ASK");
    EXPECT_EQ(rec.requests[1].date, "2026-03-02");

    struct Case {
        int lastIndex;
        CppCaller::TextArray ids;
        CppCaller::IntArray items;
        size_t expected;
    };
    const std::vector<T> three = {T("1"), T("2"), T("3")};
    // The number read is the smaller of lastIndex + 1 and the shortest array: 9 with three entries
    // gives 3, 1 gives 2, and a single item id gives 1. A null array counts as empty, and so does
    // a negative index.
    for (const Case& c : std::vector<Case>{{9, three, std::vector<int>{1, 2, 3}, 3},  // arrays shorter
                                           {1, three, std::vector<int>{1, 2, 3}, 2},  // arrays longer
                                           {2, three, std::vector<int>{1}, 1},        // one array short
                                           {2, std::nullopt, std::vector<int>{1, 2, 3}, 0},
                                           {2, three, std::nullopt, 0},
                                           {-1, three, std::vector<int>{1, 2, 3}, 0},
                                           {-7, three, std::vector<int>{1, 2, 3}, 0}}) {
        CppCaller::insertNewRequests(1, c.lastIndex, c.ids, c.items, three, three);
        EXPECT_EQ(rec.requests.size(), c.expected) << "lastIndex " << c.lastIndex;
        // For an empty result this expects -1, whatever index was passed: -7 also comes out as -1.
        EXPECT_EQ(rec.lastIndex, static_cast<int>(c.expected) - 1);
    }
}

TEST_F(CppCallerTest, FriendIdsAreParsedAsDecimal64BitNumbers) {
    using T = CppCaller::Text;
    // 9223372036854775807 is the largest signed 64-bit value and is kept; the next number up is
    // dropped, not wrapped or clamped. "12 " is dropped too, because the whole text has to be a
    // number.
    CppCaller::sendRequestToFriends(std::string("ask_life"), 11,
                                    std::vector<T>{T("100001234567890"), T("abc"), T(), T("9223372036854775807"),
                                                   T("9223372036854775808"), T(""), T("12 ")});
    EXPECT_EQ(seen(), std::vector<std::string>{"sendRequestToFriends ask_life 11"});
    EXPECT_EQ(rec.ids, (std::vector<int64_t>{100001234567890LL, 9223372036854775807LL}));

    CppCaller::sendRequestToFriends(std::nullopt, 11, std::vector<T>{T("1")});
    // A null list still sends the request, with no ids, and so replaces the two ids recorded
    // above.
    CppCaller::sendRequestToFriends(std::string("give"), 4, std::nullopt);
    EXPECT_EQ(rec.seen.back(), "sendRequestToFriends give 4");
    EXPECT_TRUE(rec.ids.empty());

    // The bad entry is left out of the array instead of leaving a null or a zero in its place.
    CppCaller::statisticSendInvitedFriends(std::vector<T>{T("5"), T("bad"), T("100001234567890")});
    EXPECT_EQ(rec.json, "[5,100001234567890]");
    CppCaller::statisticSendInvitedFriends(std::nullopt);
    // A null list is written as an empty array, not as JSON null.
    EXPECT_EQ(rec.json, "[]");
    CppCaller::saveFacebookInfo();
    EXPECT_EQ(rec.seen.back(), "saveFacebookInfo");
}

TEST_F(CppCallerTest, SavedValuesAreReadAndWrittenThroughTheSavedGame) {
    EXPECT_FALSE(CppCaller::hasDeviceCorvelId());
    CppCaller::setDevicePersistentId(std::string("persist-1"));
    CppCaller::setDeviceCorvelId(std::string("corvel-9"));
    CppCaller::setAdvertisingTrackingEnabled(true);
    // A null id must not overwrite the stored one: after the restart the value is still
    // "persist-1".
    CppCaller::setDevicePersistentId(std::nullopt);
    // The reads come after the restart, so they show that the values were kept and not merely held
    // in memory.
    restart();
    EXPECT_EQ(CppCaller::getDevicePersistentId(), "persist-1");
    EXPECT_TRUE(CppCaller::hasDeviceCorvelId());
    EXPECT_EQ(save()->getCorvelId(), "corvel-9");
    EXPECT_TRUE(save()->getAdvertisingTrackingEnabled());
    EXPECT_EQ(CppCaller::getLastFacebookID(), "default");

    // Both switches are off while the store has no value for them, and later answers follow the
    // store without another restart.
    EXPECT_FALSE(CppCaller::isWebServiceOn());
    EXPECT_FALSE(CppCaller::getIsCustomFriendPickerOn());
    store().setBool("isWebServiceOn", true);
    store().setBool("isCustomFriendPickerOn", true);
    EXPECT_TRUE(CppCaller::isWebServiceOn());
    EXPECT_TRUE(CppCaller::getIsCustomFriendPickerOn());
}

// Saved levels are indexed from 0 while the game counts from 1. Level 3 therefore reads the score
// saved under 2, and indexes 1 and 2 unlocked give 3 as the last unlocked level; index 4 lies
// beyond the gap at 3.
TEST_F(CppCallerTest, GameQuestionsAnswerFromTheGameState) {
    save()->setLevelUnlocked(1, true);
    save()->setLevelUnlocked(2, true);
    save()->setLevelUnlocked(4, true); // not consecutive: does not count
    save()->setHighScore(2, 3100);
    save()->setHighScoresSecret(4, 5200);
    game()->currentLevel = 3;
    game()->session().score = 1234;
    EXPECT_EQ(CppCaller::getLevel(), 3);
    EXPECT_EQ(CppCaller::getScore(), 1234);
    EXPECT_EQ(CppCaller::getHighscore(), 3100);
    EXPECT_EQ(CppCaller::getLastUnlockedLevel(), 3);
    // Secret levels start above 10000: 10005 minus 10000 is secret level 5, whose score is saved
    // under index 4.
    game()->currentLevel = 10005;
    EXPECT_EQ(CppCaller::getHighscore(), 5200);
    // Level 999 is beyond the 120 levels and not a secret one, so the answer is 0.
    game()->currentLevel = 999;
    EXPECT_EQ(CppCaller::getHighscore(), 0);
    EXPECT_EQ(CppCaller::getMaxLevels(), 120);
    EXPECT_EQ(CppCaller::getKSLAdd(), 10000);
    EXPECT_FALSE(CppCaller::getEngineDebug());
    // No scene has been set yet at this point, and that counts as loading.
    EXPECT_TRUE(CppCaller::inLoading());
    EXPECT_FALSE(CppCaller::inWorldMap());
    game()->currentScene = SceneWorldMap;
    EXPECT_TRUE(CppCaller::inWorldMap());
    EXPECT_FALSE(CppCaller::inLoading());
}

TEST_F(CppCallerTest, CallsWhoseHandlersDoNotExistYetAreSafeNoOps) {
    NativeTargets::setSocial(nullptr);
    NativeTargets::setRequests(nullptr);
    NativeTargets::setWebService(nullptr);
    NativeTargets::setLeaderboards(nullptr);
    NativeTargets::setScreens(nullptr);
    // With the map shown, reloadWorldMap gets past its scene check and reaches the empty slot,
    // which is what the log line below expects.
    game()->currentScene = SceneWorldMap;
    CppCaller::loginCallBack();
    CppCaller::userLoggedIn(std::string("1"));
    CppCaller::insertNewRequests(1, 0, std::vector<CppCaller::Text>{std::string("1")}, std::vector<int>{11},
                                 std::vector<CppCaller::Text>{std::string("ASK")},
                                 std::vector<CppCaller::Text>{std::string("d")});
    CppCaller::sendRequestToFriends(std::string("a"), 1, std::vector<CppCaller::Text>{});
    CppCaller::reloadWorldMap();
    CppCaller::disableLeaderboardButtonByTag(3);
    CppCaller::playerPhotoDownloadFinished();
    CppCaller::downloadPhotoFinished(std::nullopt);
    CppCaller::reorderFBRequests();
    CppCaller::removeFacebookRequestsLoading();
    CppCaller::sendReferrer(std::nullopt);
    // Runs the queued work too, including the 0.1 s map delay, so the empty slots are met at the
    // time the work runs.
    frames(0.5);
    EXPECT_EQ(CppCaller::getFriendsQuantity(), 0);
    EXPECT_FALSE(CppCaller::isActiveFriend(std::string("1")));
    EXPECT_TRUE(java->logged("loginCallBack: nothing handles it yet"));
    EXPECT_TRUE(java->logged("reloadWorldMap: nothing handles it yet"));
    // The recorder still exists but is no longer installed, so a line here would mean that a call
    // used an old pointer.
    EXPECT_TRUE(rec.seen.empty());
}

TEST_F(CppCallerTest, WithoutTheGameStateAndTheSavedGameTheAnswersAreThoseOfAGameNotStarted) {
    // The global state and the saved game install themselves; take them out
    // for this test and put them back after it.
    struct Restore {
        // Both addresses are taken while the objects are still installed, so this must be
        // constructed before the slots are cleared. The destructor puts them back even when an
        // ASSERT leaves the test early, and it runs before TearDown().
        GameStateCalls* state = &NativeTargets::gameState();
        SavedValueCalls* saved = &NativeTargets::savedValues();
        ~Restore() {
            NativeTargets::setGameState(state);
            NativeTargets::setSavedValues(saved);
        }
    } restore;
    // These values differ from the fallback answers, so a 7, a 500 or "kept" further down would
    // show that the real objects were still being asked.
    game()->currentScene = SceneWorldMap;
    game()->currentLevel = 7;
    game()->session().score = 500;
    save()->setPersistentId("kept");
    ASSERT_EQ(CppCaller::getLevel(), 7) << "the global state answers while it is installed";
    ASSERT_EQ(CppCaller::getDevicePersistentId(), "kept");

    NativeTargets::setGameState(nullptr);
    NativeTargets::setSavedValues(nullptr);
    // The scene is still the world map in the real state, but with no state installed the answer
    // has to be loading.
    EXPECT_TRUE(CppCaller::inLoading());
    EXPECT_FALSE(CppCaller::inWorldMap());
    EXPECT_EQ(CppCaller::getLevel(), 1);
    EXPECT_EQ(CppCaller::getScore(), 0);
    EXPECT_EQ(CppCaller::getHighscore(), 0);
    EXPECT_EQ(CppCaller::getLastUnlockedLevel(), 0);
    EXPECT_EQ(CppCaller::getDevicePersistentId(), "");
    EXPECT_FALSE(CppCaller::hasDeviceCorvelId());
    CppCaller::setDeviceCorvelId(std::string("corvel-1"));
    CppCaller::loadFBRequests(42);
    CppCaller::reloadWorldMap(); // the map is not shown to a game not started
    frames(0.5);
    // Read from the saved game itself, not through CppCaller: the write had no target and must not
    // have reached it. The player id below is checked the same way.
    EXPECT_EQ(save()->getCorvelId(), "");
    EXPECT_EQ(game()->socialPlayerId, 0);
    EXPECT_TRUE(java->logged("setDeviceCorvelId: nothing handles it yet"));
    // The recorder is still installed here, so only this one line is counted and others are left
    // aside.
    EXPECT_EQ(std::count(rec.seen.begin(), rec.seen.end(), "reloadWorldMap"), 0);
}

// Uses its own queue, so nothing left in the shared one can disturb the counts.
TEST(MainThreadQueue, WorkPostedFromAnotherThreadRunsOnTheDrainingThreadInOrder) {
    MainThreadQueue q;
    std::vector<int> order;
    std::thread::id ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) q.post([&order, &ranOn, i] {
                order.push_back(i);
                ranOn = std::this_thread::get_id();
            });
    });
    // The join makes sure that all 100 jobs are posted before the drain, and that the poster has
    // finished with the queue.
    poster.join();
    // drain() returns how many jobs it ran.
    EXPECT_EQ(q.drain(1.0), 100u);
    // The jobs were created on the poster thread but must run on the one that drains.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    for (int i = 0; i < 100; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i);

    // Work posted while draining waits for the next frame.
    int second = 0;
    // The outer job posts another while it runs. If drain() also took new work, a job that posts
    // itself again would keep it from ever returning.
    q.post([&] { q.post([&] { ++second; }); });
    q.drain(2.0);
    EXPECT_EQ(second, 0);
    // One frame later the inner job runs, exactly once, and the queue is empty.
    q.drain(2.016);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(q.pending(), 0u);
}
