#pragma once
// The parts of the game that the Java side's native calls reach, each
// behind a narrow interface so the bridge does not depend on the screens,
// the social layer or the web service. Each part registers its handler when
// it is created; until then the defaults below stand in: they log the call
// and do nothing (answers: 0, false).
//
// Handlers are process-wide objects that live until the end; registering
// nullptr goes back to the default.
//
// The game's global state and the saved game are lower than the screens
// but still above the bridge: they register their handlers themselves as
// soon as they are part of the program (before main), so the Java side
// always reaches them.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

// One friend request as the Java side hands it over.
struct IncomingFriendRequest {
    std::string senderId;
    int itemId = -1;
    std::string type;
    std::string date;
};

// Social-network session, the player and friends (player sync included).
class SocialCalls {
public:
    virtual ~SocialCalls() = default;
    virtual void loginFinished();
    virtual void logoutFinished();
    virtual void userLoggedIn(const std::string& id);
    virtual void syncronizePlayerLevel(const std::string& id, int levelFromSocial);
    virtual void setPlayer(const std::string& id, const std::string& firstName, const std::string& lastName);
    virtual void addFriend(const std::string& id, const std::string& firstName, const std::string& lastName);
    virtual void addFriendLevel(const std::string& id, int level);
    virtual void friendsInfoDownloadFinished();
    virtual int friendsQuantity();
    virtual bool isActiveFriend(const std::string& id);
    virtual void reactiveAskForLivesButtons();
    virtual void reactiveFacebookButtons();
};

// Friend requests and the inbox.
class RequestCalls {
public:
    virtual ~RequestCalls() = default;
    // `lastIndex` is requests.size() - 1 (-1 when there are none).
    virtual void insertNewRequests(int64_t playerId, const std::vector<IncomingFriendRequest>& requests,
                                   int lastIndex);
    virtual void loadRequests(int64_t playerId);
    virtual void eraseConsumedRequests();
    virtual void showRequestsLoading();
    virtual void showAskFriendsPopUp();
    virtual void updateOwlLabel();
};

// The game's own web service.
class WebServiceCalls {
public:
    virtual ~WebServiceCalls() = default;
    virtual void sendRequestToFriends(const std::string& action, int itemId, const std::vector<int64_t>& friendIds);
    // `friendIds` is a JSON array of 64-bit numbers.
    virtual void statisticSendInvitedFriends(const Json::Value& friendIds);
    virtual void saveFacebookInfo();
};

// The remote switches the Java side asks about. The default reads the
// values the remote configuration keeps in the settings store.
class RemoteSwitches {
public:
    virtual ~RemoteSwitches() = default;
    virtual bool isWebServiceOn();
    virtual bool isCustomFriendPickerOn();
};

// Friends leaderboards.
class LeaderboardCalls {
public:
    virtual ~LeaderboardCalls() = default;
    virtual void disableButtonByTag(int tag);
};

// The world map and the level-play screen.
class ScreenCalls {
public:
    virtual ~ScreenCalls() = default;
    virtual void showFriendsPhotos();
    virtual void reloadWorldMap();
    virtual void backToWorldMap();
    virtual void setGameWinShareButtonPressed(bool pressed);
    virtual void setUnlockedBoosterShareButtonPressed(bool pressed);
};

// The game's global state as the Java side asks about it. The defaults
// answer as a game that has not started: loading, level 1, nothing scored.
class GameStateCalls {
public:
    virtual ~GameStateCalls() = default;
    virtual bool inLoading();
    virtual bool inWorldMap();
    virtual bool inGameLayer();
    virtual int currentLevel();
    virtual int lastUnlockedLevel();
    virtual int score();
    virtual int levelHighScore();
    // The social-network player whose requests are handled.
    virtual void setSocialPlayerId(int64_t playerId);
};

// The device's identities and the player's choices in the saved game. The
// setters save and flush.
class SavedValueCalls {
public:
    virtual ~SavedValueCalls() = default;
    virtual std::string persistentId();
    virtual void setPersistentId(const std::string& id);
    virtual std::string corvelId();
    virtual void setCorvelId(const std::string& id);
    virtual void setAdvertisingTrackingEnabled(bool enabled);
    virtual std::string lastFacebookID();
};

class NativeTargets {
public:
    static void setSocial(SocialCalls* handler);
    static void setRequests(RequestCalls* handler);
    static void setWebService(WebServiceCalls* handler);
    static void setRemoteSwitches(RemoteSwitches* handler);
    static void setLeaderboards(LeaderboardCalls* handler);
    static void setScreens(ScreenCalls* handler);
    static void setGameState(GameStateCalls* handler);
    static void setSavedValues(SavedValueCalls* handler);

    static SocialCalls& social();
    static RequestCalls& requests();
    static WebServiceCalls& webService();
    static RemoteSwitches& remoteSwitches();
    static LeaderboardCalls& leaderboards();
    static ScreenCalls& screens();
    static GameStateCalls& gameState();
    static SavedValueCalls& savedValues();
};
