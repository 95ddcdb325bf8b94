// Answers no friendly service sends: numbers out of every range, wrong
// types, documents nested past the reader's limit, served over real HTTP
// to the game's own client. None aborts the game, none lowers the saved
// progress, and the usable records of an answer still arrive.

#include "game/online/HostileHost.h"
#include "game/online/OnlineWorld.h"

#include "game/flow/GameManager.h"
#include "game/online/SynchronizePlayer.h"
#include "game/social/LeaderboardManager.h"
#include "game/social/SocialManager.h"

#include <memory>
#include <string>

namespace {

// The id the Java side reports for the logged-in player in these tests; SetUp puts it in place as
// the answer to getPlayerID.
constexpr int64_t kPlayer = 1000001;
// The largest unsigned 64-bit number, which no int64_t can hold. It is kept as text so that it can
// be joined into the JSON bodies without quotes and reach the reader as a number.
const std::string kMax64 = "18446744073709551615";

// The world map with its daily-gift timer, as the completions see it.
class MapGift : public DailyGiftTarget {
public:
    bool isWorldMapShown() override { return true; }
    // Records each call, so that a test can tell an answer that was ignored (nothing recorded)
    // from one that was delivered.
    void checkTimeRemainingCallback(int64_t s) override { remaining.push_back(s); }
    std::vector<int64_t> remaining;
};

// Opens and closes the same number of arrays, so the text is well formed and its depth is the one
// thing wrong with it. deep(2) gives {"response": 200, "x": [[]]}; the object around the arrays
// adds one level more.
std::string deep(int depth) {
    return "{\"response\": 200, \"x\": " + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}";
}

} // namespace

class HostileAnswers : public OnlineWorld {
protected:
    void SetUp() override {
        OnlineWorld::SetUp();
        logIn();
        JavaValue id;
        id.j = kPlayer;
        java->answers["getPlayerID"] = id;
        GameManager::installSyncHandlers();
        SynchronizePlayer::install();
        // The sync remembers which requests it has already taken, and that memory is not tied to a
        // test, so it is emptied first.
        SynchronizePlayer::forgetTakenRequests();
        SocialManager::install();
        SocialManager::GetInstance()->clean();
        OnlineTargets::setDailyGift(&gift);
        host = std::make_unique<HostileHost>();
        // The client takes its address from the configuration, so from here on its calls go to the
        // hostile host.
        config()->serverAddress = host->base();
        SaveGame* save = SaveGame::GetInstance();
        // The baseline that progressIsWhole checks later: ten unlocked levels and 5000 points at
        // index 2.
        for (int i = 0; i < 10; ++i) save->setLevelUnlocked(i, true);
        save->setHighScore(2, 5000);
        save->flush();
        friend11 = FBFriend::create("11", false);
        // The 7 is a marker. It stays when an answer about friends is unusable as a whole, and
        // becomes 0 when an answer names friend 11 with an unusable level.
        friend11->setLevel(7);
        SocialManager::GetInstance()->addFriend(friend11);
        SocialManager::GetInstance()->setFriendsInfoDownloadFinished(true);
    }
    void TearDown() override {
        SocialManager::GetInstance()->clean();
        OnlineTargets::setFriends(nullptr);
        OnlineTargets::setLeaderboards(nullptr);
        OnlineWorld::TearDown();
        // The host goes after the base teardown, so its address is still served while the game's
        // side is taken down.
        host.reset();
    }
    // Every call whose answer the game reads, once, with these answers.
    void callEverything() {
        // The calls are started together and settled once. The ASSERT at the end leaves only this
        // helper when it fails; the test that called it goes on with its own checks.
        WebService::syncPlayerStatus();
        WebService::loadPlayerStatus();
        WebService::updateHighscore(3, 100);
        WebService::loadFriendsLevel();
        WebService::loadLeaderboardForLevel(5);
        WebService::checkDailyGift();
        ASSERT_TRUE(settle());
    }
    void progressIsWhole() {
        SaveGame* save = SaveGame::GetInstance();
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(save->getLevelUnlocked(i)) << i;
        // At least 5000 and not exactly 5000: a score may rise through an answer, but may not
        // fall.
        EXPECT_GE(save->getHighScore(2), 5000);
    }

    MapGift gift;
    std::unique_ptr<HostileHost> host;
    FBFriendPtr friend11;
};

TEST_F(HostileAnswers, NumbersTheGameCannotHoldAreSkippedAndProgressStays) {
    // A usable token, so that the calls get as far as their own hostile answers.
    host->answer("/oauth/token", 200, "{\"access_token\": \"t\"}");
    // The answer counts levels from 1 and the save from 0: level 3 with 1e10 aims at index 2,
    // which holds the 5000. Only the last score, level 2 with 700, has two usable numbers, and it
    // lands at index 1.
    host->answer("/players/", 200,
                 "{\"response\": 200, \"currentLevel\": " + kMax64 +
                     ", \"highscores\": [{\"level\": 3, \"score\": 1e10}, {\"level\": " + kMax64 +
                     ", \"score\": 9}, {\"level\": 4, \"score\": -1e300}, {\"level\": 2, \"score\": 700}],"
                     " \"requests\": [{\"idRequest\": " +
                     kMax64 + ", \"idItemFK\": 11, \"action\": \"GIVE\", \"dateGenerated\": \"!\", \"idFriendFacebook\": " +
                     kMax64 + "}, {\"idRequest\": 1e10, \"idItemFK\": 1e300, \"action\": 5, \"dateGenerated\": [1], "
                     "\"idFriendFacebook\": " + kMax64 + "}]}");
    // Friend 11 is named twice, once by number and once by text, and both times with a level that
    // cannot be read, so the level goes from 7 to 0.
    host->answer("/friends/levels", 200,
                 "{\"friendsLevels\": [{\"facebookId\": " + kMax64 + ", \"level\": 3}, {\"facebookId\": 11, \"level\": " +
                     kMax64 + "}, {\"facebookId\": \"11\", \"level\": \"high\"}]}");
    host->answer("/leaderboard", 200, "{\"level\": " + kMax64 + ", \"records\": []}");
    host->answer("/devices/dailygift/check", 200, "{\"response\": 200, \"timeRemaining\": " + kMax64 + "}");
    callEverything();
    progressIsWhole();
    EXPECT_EQ(SaveGame::GetInstance()->getHighScore(1), 700) << "the usable score of the answer arrived";
    EXPECT_EQ(friend11->getLevel(), 0) << "a level the game does not have reads 0";
    EXPECT_TRUE(gift.remaining.empty());
    // The log lines show that the answers were read and refused at these points; untouched
    // progress alone could also mean that the calls had failed earlier.
    EXPECT_TRUE(java->logged("a \"timeRemaining\" the game cannot use was ignored"));
    EXPECT_TRUE(java->logged("a request without a usable id was skipped"));
    EXPECT_TRUE(java->logged("an answer without a usable level was dropped"));

    // 1e10 and -1 where a day's seconds are expected: the first is ignored,
    // the second means the gift is due.
    host->answer("/devices/dailygift/check", 200, "{\"response\": 200, \"timeRemaining\": 1e10}");
    WebService::checkDailyGift();
    ASSERT_TRUE(settle());
    // A whole number written with a decimal point is still usable: 3600.0 arrives as 3600.
    host->answer("/devices/dailygift/check", 200, "{\"response\": 200, \"timeRemaining\": 3600.0}");
    WebService::checkDailyGift();
    ASSERT_TRUE(settle());
    // Exactly one entry also shows that neither the 64-bit maximum nor 1e10 reached the callback
    // in a shortened form.
    EXPECT_EQ(gift.remaining, (std::vector<int64_t>{3600}));
}

TEST_F(HostileAnswers, DocumentsNestedPastTheLimitAndWrongShapesAreFailures) {
    host->answer("/oauth/token", 200, "{\"access_token\": \"t\"}");
    // One body just over the limit, one far deeper, two whose root is no object, and an object in
    // which each list has the wrong type.
    for (const std::string& body : {deep(1001), deep(100000), std::string("[1, 2]"), std::string("\"text\""),
                                    std::string("{\"response\": 200, \"highscores\": {\"level\": 1}, \"requests\": 7, "
                                                "\"friendsLevels\": \"x\", \"records\": {\"a\": 1}, \"level\": 5}")}) {
        for (const char* path : {"/players/", "/friends/levels", "/leaderboard", "/devices/dailygift/check"})
            host->answer(path, 200, body);
        callEverything();
        progressIsWhole();
        // The level keeps its 7 because these answers hold no friend's record to read, unlike a
        // record with a bad level, which sets 0.
        EXPECT_EQ(friend11->getLevel(), 7);
    }
    // And the token answer itself nested too deep: the calls fail as without a token.
    host->answer("/oauth/token", 500, deep(1001));
    callEverything();
    progressIsWhole();
}
