#pragma once
// The desktop's stand-in for the Java side's social-network controller: it
// plays the part of "com/dizoridizaz/nocturna/FacebookController" against
// the development server's social role (nocturna-server --social), and
// answers through the same native entry points (CppCaller) the Java side
// calls, in the same order: after "justLogin", loginCallBack, userLoggedIn,
// syncronizePlayerLevel, setPlayer, addFriend and addFriendLevel for each
// friend, friendsInfoDownloadFinished, then the friends' requests
// (insertNewRequests). The network work runs on a worker thread of its own;
// the entry points are called on the game's main thread (MainThreadQueue),
// as the Java side hands them to the game's thread.
//
// The player logs in by name (the setting `player`, e.g. from
// `scripts/play --online --player NAME`). Without a name or a server, a
// login ends at once without a session (reactiveFacebookButtons).
//
// Asking friends for lives ("tryRequestLives", the network's friend picker)
// opens the game's own ask popup (showAskFriendsPopUp).
//
// Log lines never hold the session's token.

#include "game/bridge/JavaBridge.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DesktopSocial {
public:
    struct Options {
        std::string server;       // "http://127.0.0.1:PORT" of nocturna-server --social
        std::string player;       // the player's name on the stand-in network
        double pollSeconds = 20;  // how often new requests are fetched while logged in
    };

    explicit DesktopSocial(Options options);
    ~DesktopSocial();
    DesktopSocial(const DesktopSocial&) = delete;
    DesktopSocial& operator=(const DesktopSocial&) = delete;

    // One operation of the controller; false when it is not one this
    // stand-in answers (the caller then answers as without a session).
    bool call(const JavaCall& call, JavaValue& out);

    bool isLoggedIn() const;
    int64_t playerId() const;
    // Waits until the worker has nothing left to do (tests).
    void waitIdle();
    // True while the worker has nothing to do.
    bool isIdle() const;

    // The options from the environment: NOCTURNA_SOCIAL_HOST and
    // NOCTURNA_PLAYER; an empty server when the first is unset.
    static Options fromEnvironment();

private:
    struct Session {
        int64_t id = 0;
        std::string token, firstName, lastName;
        int level = 0;
    };
    void post(std::function<void()> job);
    void workerLoop();
    void login();
    void logout();
    void fetchRequests();
    void sendRequests(const std::string& type, int itemId, std::vector<std::string> to, int tag);
    void saveLevel(int level);
    // One HTTP exchange with the server; false when no answer came.
    bool exchange(const std::string& method, const std::string& path, const std::string& body, long& status,
                  std::string& answer);

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, stopping_ = false;
    Session session_;
    std::vector<std::string> askList_, giveList_;
    std::thread worker_;
};
