#pragma once
// The parts above the online layer that the web service's completions hand
// their answers to: the player sync, the social manager (friends and their
// levels), the friends leaderboards, the daily gift on the world map, and
// two facts of the game's state. Each of those parts installs its handler
// when it is created; until then the defaults stand in: they log that the
// answer was not taken and do nothing (answers: empty, 0, false), except
// PlayerFacts, whose default reads the saved game directly.
//
// Handlers are process-wide objects that live until the end; installing
// nullptr goes back to the default. Main thread only.

#include <json/value.h>

#include <cstdint>
#include <vector>

// The player synchronisation ("/players/sync", "/players/load", high scores).
class SyncTarget {
public:
    virtual ~SyncTarget() = default;
    virtual void sync(const Json::Value& doc);
    virtual void synchronizeHighscores(const Json::Value& doc);
    // Array of {"level", "score"} the server does not know yet.
    virtual Json::Value getNewHighscores();
};

// The social manager: friends' ids and levels.
class FriendsTarget {
public:
    virtual ~FriendsTarget() = default;
    virtual void updateFriendsLevels(const Json::Value& doc);
    // The player's own id first, then each friend's, in friend-list order.
    virtual std::vector<int64_t> friendsIds();
    virtual int friendsCount();
};

// The friends leaderboards.
class LeaderboardTarget {
public:
    virtual ~LeaderboardTarget() = default;
    virtual void saveAndCreateLeaderboard(const Json::Value& doc);
    virtual void connectionError(int level);
};

// The world map's daily-gift popup and timer.
class DailyGiftTarget {
public:
    virtual ~DailyGiftTarget() = default;
    virtual bool isWorldMapShown();
    // The world map is shown and its daily-gift popup is open.
    virtual bool isGiftPopUpOpen();
    virtual bool checkTimeOut();
    virtual void cancelPrize();
    virtual void givePrize();
    virtual void checkTimeRemainingCallback(int64_t secondsRemaining);
};

// Facts of the game's state the records carry.
class PlayerFacts {
public:
    virtual ~PlayerFacts() = default;
    // The highest unlocked level (default: from the saved game's unlock flags).
    virtual int lastUnlockedLevel();
};

class OnlineTargets {
public:
    static void setSync(SyncTarget* handler);
    static void setFriends(FriendsTarget* handler);
    static void setLeaderboards(LeaderboardTarget* handler);
    static void setDailyGift(DailyGiftTarget* handler);
    static void setPlayerFacts(PlayerFacts* handler);

    static SyncTarget& sync();
    static FriendsTarget& friends();
    static LeaderboardTarget& leaderboards();
    static DailyGiftTarget& dailyGift();
    static PlayerFacts& playerFacts();
};
