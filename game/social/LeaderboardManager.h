#pragma once
// The friends' leaderboard of a level, shown under the level start popup
// and the won and lost popups: the web service's scores of the player and
// the friends ("/leaderboard"), ranked, at most six rows (the top three and
// the player's neighbours when the player is further down), each friend's
// row with a button that sends them a life. The last ten answers are kept
// so reopening a popup does not ask again.
//
// The logic lives here; the strip under the popup is drawn by the screens
// through the Hooks. Main thread only.

#include "game/online/OnlineTargets.h"
#include "game/social/FBFriend.h"

#include <json/value.h>

#include <deque>
#include <functional>
#include <vector>

struct LeaderboardRecord {
    FBFriendPtr fbFriend; // the player's own record for the player's row
    int score = 0;
    int rank = 0; // 1-based
};

struct Leaderboard {
    Json::Value document;
    int level = 0;
};

class LeaderboardManager : public LeaderboardTarget {
public:
    static constexpr size_t kCacheSize = 10;
    static constexpr int kMaxRows = 6;

    // What the popup's strip shows; each may be empty.
    struct Hooks {
        std::function<int()> currentLevel;
        std::function<bool()> popUpOpen; // a popup that shows a leaderboard is open
        std::function<void()> showLoggedOut;
        std::function<void()> showSpinner;
        std::function<void(const std::vector<LeaderboardRecord>& rows)> showRows;
        std::function<void()> showBeTheFirst;
        std::function<void()> showConnectionError;
        std::function<void(int tag)> disableButton;
    };

    static LeaderboardManager* getInstance();
    // Registers with OnlineTargets and NativeTargets.
    static void install();
    Hooks& hooks() { return hooks_; }

    // A popup that shows the leaderboard opened.
    void requestLeaderboardInfo();
    void checkForLeaderboard();
    // The answer of "/leaderboard": cached, and shown when its popup is open.
    void saveAndCreateLeaderboard(const Json::Value& doc) override;
    void createLeaderboard(const Json::Value& doc);
    void connectionError(int level) override;
    // The friend list is complete (after a login).
    void facebookLoggedInCallback();
    void facebookLogin();
    // The current level's answer is stale (the level was won).
    void deleteLeaderboardFromLevel(int level);
    void disableButtonByTag(int tag);
    // "Give" on a row: a life to that friend through the social network.
    void sendLive(int row);
    void cleanUp();

    // Highest score first; equal scores keep their order.
    static void shellSort(std::vector<LeaderboardRecord>& records);
    // Ranks the sorted records and picks the rows.
    void createFilteredArray();

    const std::deque<Leaderboard>& cache() const { return leaderboards_; }
    const std::vector<LeaderboardRecord>& records() const { return records_; }
    const std::vector<LeaderboardRecord>& rows() const { return rows_; }
    int playerIndex() const { return playerIndex_; }
    // Whether the strip shows rows (or a message) now.
    bool isShowing() const { return showing_; }

private:
    LeaderboardManager() = default;
    int currentLevel() const { return hooks_.currentLevel ? hooks_.currentLevel() : 0; }
    bool popUpOpen() const { return hooks_.popUpOpen && hooks_.popUpOpen(); }

    std::deque<Leaderboard> leaderboards_;
    std::vector<LeaderboardRecord> records_, rows_;
    int playerIndex_ = 0;
    bool showing_ = false;
    Hooks hooks_;
};
