#pragma once
// The development web service's storage: devices, players and their levels
// and high scores, friends' requests, friend lists, invitations, daily-gift
// times and the issued tokens, in one SQLite file. Every statement is
// prepared with bound parameters and plain portable SQL, so the same calls
// would run against a managed relational database. Thread-safe (one
// connection behind a mutex).

#include <json/value.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when needed) the file and its tables.
    bool open(const std::string& path, std::string& error);
    void close();

    // ---- tokens
    void putToken(const std::string& token, int64_t expiresAt);
    // True for a known token that has not expired at `now`.
    bool tokenValid(const std::string& token, int64_t now);

    // ---- devices, by both ids
    bool deviceKnown(const std::string& corvelId, const std::string& persistentId);
    // Stores the full record (its "model" present) and answers true;
    // answers false when it is not a full record.
    bool saveDevice(const Json::Value& record, int64_t now);

    // ---- players, by social-network id
    bool playerKnown(int64_t socialId);
    void savePlayer(int64_t socialId, const Json::Value& facebookInfo, int64_t now);
    // Creates the player's row when missing (a profile may come later).
    void ensurePlayer(int64_t socialId, int64_t now);
    int playerLevel(int64_t socialId);
    void raiseLevel(int64_t socialId, int level);
    void raiseHighscore(int64_t socialId, int level, int score);
    // [{"level", "score"}] by level.
    Json::Value highscores(int64_t socialId);

    // ---- requests between friends
    void addRequest(int64_t from, int64_t to, const std::string& action, int idItem, const std::string& date);
    // Unconsumed requests to `to`: [{"idRequest", "idItemFK", "action",
    // "dateGenerated", "idFriendFacebook"}], oldest first.
    Json::Value pendingRequests(int64_t to);
    // Marks the player's own requests as consumed; answers how many.
    int consumeRequests(int64_t to, const std::vector<int64_t>& ids);

    // ---- friends, leaderboards, invitations
    void setFriends(int64_t socialId, const std::vector<int64_t>& friendIds);
    std::vector<int64_t> friendsOf(int64_t socialId);
    // [{"facebookId", "level"}] of the known players among `ids`.
    Json::Value friendsLevels(const std::vector<int64_t>& ids);
    // [{"facebookId", "score"}] of `ids` that hold a score on `level`.
    Json::Value leaderboard(const std::vector<int64_t>& ids, int level);
    void addInvites(const std::string& corvelId, const Json::Value& ids, int64_t now);
    int inviteCount();

    // ---- daily gift, by device
    void saveGiftTime(const std::string& corvelId, const std::string& persistentId, int64_t time);
    // -1 when the device never saved one.
    int64_t giftTime(const std::string& corvelId, const std::string& persistentId);

    // Rows of a table (tests, the README's examples).
    int64_t countRows(const std::string& table);

private:
    bool exec(const char* sql, std::string* error = nullptr);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};
