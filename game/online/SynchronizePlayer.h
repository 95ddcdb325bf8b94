#pragma once
// Player synchronisation: merges the web service's copy of the player's
// progress into the saved game. Levels and best scores are only ever
// raised; the service's pending friend requests are handed to the request
// store and then deleted on the service. Static operations over the saved
// game; main thread only.
//
// What the merge needs from the layers above (the level table, the global
// state, the world map, the friend-request store) comes through two hooks
// they install: SyncLevelHooks (the game's flow) and ServerRequestSink (the
// social layer's request store). Until they are installed the defaults
// stand in: no secret levels, no target scores (a passed level without a
// score keeps 0), and requests are left on the service for a later sync.

#include "game/progress/SaveGame.h"
#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

// One request from a friend as the service keeps it.
struct ServerRequest {
    int64_t idRequest = 0;
    int idItemFK = 0;
    std::string action;
    std::string dateGenerated;
    std::string idFriendFacebook; // the sender's id in decimal
};

class SyncLevelHooks {
public:
    virtual ~SyncLevelHooks() = default;
    // The secret level (1-20) that completing `level` opens; 0 for none.
    virtual int secretLevelUnlock(int level);
    // Whether secret level id `level` (10000 + n) opens secret level n + 1.
    virtual bool secretLevelHaveNextLevel(int level);
    // The target score of a level id (1-120, 10001-10020); 0 when unknown.
    virtual int targetScore(int level);
    // The world map must not play an unlock animation for synced levels.
    virtual void clearUnlockAnimation();
    // The merge is written: the world map re-reads the levels (changed) or
    // shows the player's photo; the Android loading overlay goes.
    virtual void reloadScene(bool changed);
};

class ServerRequestSink {
public:
    virtual ~ServerRequestSink() = default;
    // How many requests the store holds now.
    virtual int heldRequests();
    // Takes the requests (lastIndex = requests.size() - 1). Answers false
    // when nobody keeps them: they stay on the service. The store matches
    // a request it already holds from the social network by sender,
    // action, item and date, so one request is taken once.
    virtual bool insertNewRequests(int64_t playerId, const std::vector<ServerRequest>& requests, int lastIndex);
};

class SynchronizePlayer {
public:
    static constexpr int kMaxRequestsPerSync = 50;
    static constexpr int kMaxHeldRequests = 49;
    static constexpr int kHighestLevelEntry = 121; // 121: level 120 completed
    static constexpr int kSecretBase = SaveGame::kSecretLevelBase;
    // How many taken request ids are remembered, so the same request
    // answered again (its delete was lost) is not taken twice.
    static constexpr int kRememberedRequests = 200;
    static constexpr const char* kTakenRequestsKey = "SyncTakenRequestIds";

    // Installs the sync as the web service's answer handler.
    static void install();
    static void setLevelHooks(SyncLevelHooks* hooks);
    static void setRequestSink(ServerRequestSink* sink);

    // The social-network login finished for player `id` (decimal text).
    static void userLoggedIn(const std::string& id);

    // The answer of "/players/sync" or "/players/load".
    static void sync(const Json::Value& doc);
    // True when nothing changed.
    static bool synchronizeLevels(const Json::Value& doc);
    static bool synchronizeHighscores(const Json::Value& doc);
    static void synchronizeRequests(const Json::Value& doc);
    // [{"level", "score"}] of the local best scores the service does not
    // hold yet (above their mirrors): normal levels, then secret levels.
    static Json::Value getNewHighscores();
    static Json::Value getNewRequests() { return Json::Value(Json::arrayValue); }
    static void reloadScene(bool changed);

    // Stars of `score` on a level with this target: 3 at 200 %, 2 at 150 %,
    // 1 at 100 %, else 0 (and 0 for a target that is not above 0).
    static int starsFor(int score, int targetScore);
    // A level id the saved game holds: 1-120 or 10001-10020.
    static bool isKnownLevel(int level);

    // Forgets the remembered request ids (a second profile, tests).
    static void forgetTakenRequests();
};
