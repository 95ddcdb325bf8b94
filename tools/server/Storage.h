#pragma once
// Everything the development service keeps, for both its roles (the web
// service and the stand-in social network), behind one interface: the HTTP
// handlers hold no SQL. SqlStorage implements it on SQLite and PostgreSQL
// (Database.h) with one versioned schema (Schema.cpp) whose numbered
// migrations are applied at start.
//
// Web service: issued tokens, devices, players with their level and best
// scores, requests between friends, invitations, daily-gift times and the
// answers to calls already done (by the call's idempotency key).
// Social role: accounts (ids from the database, from 1000001), sessions,
// friendships and requests.

#include "Database.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Storage {
public:
    virtual ~Storage() = default;

    // Whether the database answers now.
    virtual bool reachable() = 0;
    // Runs `body` as one transaction (everything it stores, or nothing).
    virtual void atomically(const std::function<void()>& body) = 0;
    // Removes tokens and sessions expired at `now` and call answers kept
    // since before `keptSince`; answers how many rows went.
    virtual int64_t purge(int64_t now, int64_t keptSince) = 0;

    // ---- the web service's client tokens
    virtual void putToken(const std::string& token, int64_t expiresAt) = 0;
    // 1: valid at `now`; 0: unknown; -1: expired.
    virtual int tokenState(const std::string& token, int64_t now) = 0;
    bool tokenValid(const std::string& token, int64_t now) { return tokenState(token, now) == 1; }

    // ---- devices, by both ids
    virtual bool deviceKnown(const std::string& corvelId, const std::string& persistentId) = 0;
    // Stores a full record (its "model" present); false for another.
    virtual bool saveDevice(const Json::Value& record, int64_t now) = 0;

    // ---- players, by social-network id
    virtual bool playerKnown(int64_t socialId) = 0;
    virtual void savePlayer(int64_t socialId, const Json::Value& facebookInfo, int64_t now) = 0;
    virtual int playerLevel(int64_t socialId) = 0;
    virtual void raiseLevel(int64_t socialId, int level) = 0;
    virtual void raiseHighscore(int64_t socialId, int level, int score) = 0;
    // Many at once (a sync): one statement for all of them.
    virtual void raiseHighscores(int64_t socialId, const std::vector<std::pair<int, int>>& levelScores) = 0;
    // [{"level", "score"}] by level.
    virtual Json::Value highscores(int64_t socialId) = 0;

    // ---- requests between players
    virtual void addRequest(int64_t from, int64_t to, const std::string& action, int idItem,
                            const std::string& date) = 0;
    // Unconsumed requests to `to`, oldest first: [{"idRequest", "idItemFK",
    // "action", "dateGenerated", "idFriendFacebook"}].
    virtual Json::Value pendingRequests(int64_t to) = 0;
    // Marks the player's own requests as consumed; answers how many.
    virtual int consumeRequests(int64_t to, const std::vector<int64_t>& ids) = 0;

    // ---- levels and scores of players, invitations
    // [{"facebookId", "level"}] of the known players among `ids`, in order.
    virtual Json::Value friendsLevels(const std::vector<int64_t>& ids) = 0;
    // [{"facebookId", "score"}] of `ids` that hold a score on `level`.
    virtual Json::Value leaderboard(const std::vector<int64_t>& ids, int level) = 0;
    virtual void addInvites(const std::string& corvelId, const std::vector<int64_t>& ids, int64_t now) = 0;
    int inviteCount() { return static_cast<int>(countRows("invites")); }

    // ---- daily gift, by device
    virtual void saveGiftTime(const std::string& corvelId, const std::string& persistentId, int64_t time) = 0;
    // -1 when the device never saved one.
    virtual int64_t giftTime(const std::string& corvelId, const std::string& persistentId) = 0;

    // ---- answers of calls done, by who called and the call's key
    struct Answer {
        int status = 0;
        std::string body;
    };
    // Claims the key for this caller: true when it was free (the call is
    // to be done now); false with the first answer when it was done. Inside
    // a transaction, a second claim of a key another transaction holds
    // waits for that one to end.
    virtual bool claimCall(const std::string& caller, const std::string& key, int64_t now, Answer& first) = 0;
    virtual void keepAnswer(const std::string& caller, const std::string& key, const Answer& answer) = 0;
    // Lets the key go again (a call that was refused is done anew when resent).
    virtual void forgetCall(const std::string& caller, const std::string& key) = 0;

    // ---- the social role
    struct Account {
        int64_t id = 0;
        std::string name, firstName, lastName;
        int level = 0;
    };
    // The account of `name`, made when missing (id from the database).
    virtual int64_t account(const std::string& name) = 0;
    virtual std::optional<Account> findAccount(int64_t id) = 0;
    virtual void putSession(const std::string& token, int64_t account, int64_t expiresAt) = 0;
    // The account a session belongs to while it is valid at `now`; 0 otherwise.
    virtual int64_t sessionAccount(const std::string& token, int64_t now) = 0;
    virtual void befriend(int64_t a, int64_t b, int64_t since) = 0;
    // Oldest friendship first.
    virtual std::vector<int64_t> socialFriends(int64_t account) = 0;
    virtual bool areFriends(int64_t a, int64_t b) = 0;
    // Raises the level kept on the network; answers the level now.
    virtual int raiseSocialLevel(int64_t account, int level) = 0;
    struct SocialRequest {
        int64_t id = 0, from = 0, itemId = 0;
        std::string type, date;
    };
    virtual void addSocialRequest(int64_t from, int64_t to, const std::string& type, int64_t itemId,
                                  const std::string& date) = 0;
    virtual std::vector<SocialRequest> pendingSocialRequests(int64_t to) = 0;
    virtual int takeSocialRequests(int64_t to, const std::vector<int64_t>& ids) = 0;

    // Rows of one of the schema's tables (tests, tools); -1 for another name.
    virtual int64_t countRows(const std::string& table) = 0;
};

class SqlStorage : public Storage {
public:
    // Opens the database at `address` (Database::open) and applies the
    // schema's missing migrations; null with `error` when either fails.
    static std::unique_ptr<SqlStorage> open(const std::string& address, std::string& error, int connections = 8);
    // Opens and migrates only; answers the schema version or -1.
    static int migrate(const std::string& address, std::string& error);
    // The schema version this program writes.
    static int latestVersion();

    db::Database& database() { return *db_; }

    bool reachable() override;
    void atomically(const std::function<void()>& body) override;
    int64_t purge(int64_t now, int64_t keptSince) override;
    void putToken(const std::string& token, int64_t expiresAt) override;
    int tokenState(const std::string& token, int64_t now) override;
    bool deviceKnown(const std::string& corvelId, const std::string& persistentId) override;
    bool saveDevice(const Json::Value& record, int64_t now) override;
    bool playerKnown(int64_t socialId) override;
    void savePlayer(int64_t socialId, const Json::Value& facebookInfo, int64_t now) override;
    int playerLevel(int64_t socialId) override;
    void raiseLevel(int64_t socialId, int level) override;
    void raiseHighscore(int64_t socialId, int level, int score) override;
    void raiseHighscores(int64_t socialId, const std::vector<std::pair<int, int>>& levelScores) override;
    Json::Value highscores(int64_t socialId) override;
    void addRequest(int64_t from, int64_t to, const std::string& action, int idItem, const std::string& date) override;
    Json::Value pendingRequests(int64_t to) override;
    int consumeRequests(int64_t to, const std::vector<int64_t>& ids) override;
    Json::Value friendsLevels(const std::vector<int64_t>& ids) override;
    Json::Value leaderboard(const std::vector<int64_t>& ids, int level) override;
    void addInvites(const std::string& corvelId, const std::vector<int64_t>& ids, int64_t now) override;
    void saveGiftTime(const std::string& corvelId, const std::string& persistentId, int64_t time) override;
    int64_t giftTime(const std::string& corvelId, const std::string& persistentId) override;
    bool claimCall(const std::string& caller, const std::string& key, int64_t now, Answer& first) override;
    void keepAnswer(const std::string& caller, const std::string& key, const Answer& answer) override;
    void forgetCall(const std::string& caller, const std::string& key) override;
    int64_t account(const std::string& name) override;
    std::optional<Account> findAccount(int64_t id) override;
    void putSession(const std::string& token, int64_t account, int64_t expiresAt) override;
    int64_t sessionAccount(const std::string& token, int64_t now) override;
    void befriend(int64_t a, int64_t b, int64_t since) override;
    std::vector<int64_t> socialFriends(int64_t account) override;
    bool areFriends(int64_t a, int64_t b) override;
    int raiseSocialLevel(int64_t account, int level) override;
    void addSocialRequest(int64_t from, int64_t to, const std::string& type, int64_t itemId,
                          const std::string& date) override;
    std::vector<SocialRequest> pendingSocialRequests(int64_t to) override;
    int takeSocialRequests(int64_t to, const std::vector<int64_t>& ids) override;
    int64_t countRows(const std::string& table) override;

private:
    explicit SqlStorage(std::unique_ptr<db::Database> d) : db_(std::move(d)) {}
    std::unique_ptr<db::Database> db_;
};

// Makes the folder of an SQLite address's file when missing (a fresh
// machine has no data folder yet); nothing for PostgreSQL.
void makeFolderOf(const std::string& address);

// The schema's migrations, applied in order under a lock that keeps two
// processes starting at once from applying one twice (Schema.cpp).
namespace schema {
int latest();
// Applies what is missing; answers the version now. Throws db::Error.
int migrate(db::Database& d);
} // namespace schema
