/*
 * Persists tokens, devices, players, scores, requests, friend lists, invites and gift times in one
 * SQLite file, behind a single connection guarded by `mutex_`. `open` makes the connection and its
 * tables and must succeed before the other calls are useful. A typical method locks, prepares a
 * `Stmt`, binds its values, steps it and returns plain values or JSON. The lock is declared before
 * the statement, so the statement is finalized before the lock is released. Because the mutex is
 * not recursive, a method holding it must not call another method that locks.
 */
#include "Store.h"

#include "Sqlite.h"

#include <algorithm>
#include <cstring>

namespace {

using sqlitedb::Stmt;

// Runs at each `open`, hence IF NOT EXISTS: changing a column here does not alter a table already
// in the file. The composite primary keys carry logic too, since the REPLACE, IGNORE and ON
// CONFLICT statements below rely on them to detect an existing row.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, expires_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS devices (corvel_id TEXT NOT NULL, persistent_id TEXT NOT NULL,"
    "  model TEXT, oper_system TEXT, system_version TEXT, language TEXT, timezone REAL, country TEXT,"
    "  advertising_tracking INTEGER, referrer TEXT, updated_at INTEGER,"
    "  PRIMARY KEY (corvel_id, persistent_id));"
    "CREATE TABLE IF NOT EXISTS players (social_id INTEGER PRIMARY KEY, name TEXT, gender TEXT, locale TEXT,"
    "  time_zone INTEGER, email TEXT, birthday TEXT, level INTEGER NOT NULL DEFAULT 1, updated_at INTEGER);"
    "CREATE TABLE IF NOT EXISTS highscores (social_id INTEGER NOT NULL, level INTEGER NOT NULL,"
    "  score INTEGER NOT NULL, PRIMARY KEY (social_id, level));"
    "CREATE TABLE IF NOT EXISTS requests (id_request INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  from_id INTEGER NOT NULL, to_id INTEGER NOT NULL, action TEXT NOT NULL, id_item INTEGER NOT NULL,"
    "  date_generated TEXT NOT NULL, consumed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS friends (social_id INTEGER NOT NULL, friend_id INTEGER NOT NULL,"
    "  position INTEGER NOT NULL, PRIMARY KEY (social_id, friend_id));"
    "CREATE TABLE IF NOT EXISTS invites (corvel_id TEXT NOT NULL, friend_id INTEGER NOT NULL, at INTEGER);"
    "CREATE TABLE IF NOT EXISTS daily_gifts (corvel_id TEXT NOT NULL, persistent_id TEXT NOT NULL,"
    "  gift_time INTEGER NOT NULL, PRIMARY KEY (corvel_id, persistent_id));";

// Missing, null and non-string values become an empty string, so a JSON number sent for a text
// field is stored as empty rather than converted.
std::string text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

} // namespace

Store::~Store() { close(); }

// Calling this again drops the earlier connection first, so after a failed reopen `db_` is null
// and the old database is no longer in use.
bool Store::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_) sqlite3_close(db_);
    // WAL mode stays with the file, but `synchronous` belongs to the connection and so has to be
    // set at each open. In WAL mode NORMAL may lose the last commits on a power cut, without
    // corrupting the database.
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") + kSchema;
    db_ = sqlitedb::open(path, setup.c_str(), error);
    return db_ != nullptr;
}

void Store::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_) sqlite3_close(db_);
    // Clearing the pointer makes a second close harmless, as when the destructor runs after an
    // explicit `close`.
    db_ = nullptr;
}

// Takes no lock itself: the caller must already hold `mutex_`, as `setFriends` does.
bool Store::exec(const char* sql, std::string* error) { return sqlitedb::exec(db_, sql, error); }

void Store::putToken(const std::string& token, int64_t expiresAt) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt(db_, "INSERT OR REPLACE INTO tokens (token, expires_at) VALUES (?1, ?2)").bind(1, token).bind(2, expiresAt).run();
}

bool Store::tokenValid(const std::string& token, int64_t now) {
    if (token.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_, "SELECT expires_at FROM tokens WHERE token = ?1");
    s.bind(1, token);
    // An unknown token yields no row and is refused. The expiry second itself no longer counts:
    // with expires_at 1000 the token holds at 999 and fails at 1000.
    return s.step() && s.i64(0) > now;
}

bool Store::deviceKnown(const std::string& corvelId, const std::string& persistentId) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_, "SELECT 1 FROM devices WHERE corvel_id = ?1 AND persistent_id = ?2");
    s.bind(1, corvelId).bind(2, persistentId);
    return s.step();
}

bool Store::saveDevice(const Json::Value& d, int64_t now) {
    // The object test has to come first, because JsonCpp's `isMember` may only be asked of an
    // object or null.
    if (!d.isObject() || !d.isMember("model")) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // REPLACE rewrites the whole row for this pair of ids, so a field absent from `d` overwrites
    // the stored value with an empty string or 0 instead of keeping it.
    Stmt s(db_,
           "INSERT OR REPLACE INTO devices (corvel_id, persistent_id, model, oper_system, system_version, language,"
           " timezone, country, advertising_tracking, referrer, updated_at)"
           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    s.bind(1, text(d["corvelId"])).bind(2, text(d["persistentId"])).bind(3, text(d["model"]));
    s.bind(4, text(d["operSystem"])).bind(5, text(d["systemVersion"])).bind(6, text(d["language"]));
    s.bindDouble(7, d["timezone"].isNumeric() ? d["timezone"].asDouble() : 0.0);
    s.bind(8, text(d["country"]));
    // Only a JSON true stores 1; a missing field, a number or a string stores 0.
    s.bind(9, static_cast<int64_t>(d["advertisingTrackingEnabled"].isBool() && d["advertisingTrackingEnabled"].asBool()));
    s.bind(10, text(d["referrer"])).bind(11, now);
    return s.run();
}

bool Store::playerKnown(int64_t socialId) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_, "SELECT 1 FROM players WHERE social_id = ?1");
    s.bind(1, socialId);
    return s.step();
}

void Store::savePlayer(int64_t socialId, const Json::Value& fb, int64_t now) {
    // The UPDATE below needs an existing row to match. This call must stay above the lock, since
    // `ensurePlayer` takes the same mutex and would deadlock under it.
    ensurePlayer(socialId, now);
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_,
           "UPDATE players SET name = ?2, gender = ?3, locale = ?4, time_zone = ?5, email = ?6, birthday = ?7,"
           " updated_at = ?8 WHERE social_id = ?1");
    s.bind(1, socialId).bind(2, text(fb["name"])).bind(3, text(fb["gender"])).bind(4, text(fb["locale"]));
    s.bind(5, static_cast<int64_t>(fb["timeZone"].isInt() ? fb["timeZone"].asInt() : 0));
    s.bind(6, text(fb["email"])).bind(7, text(fb["birthday"])).bind(8, now);
    s.run();
}

// An existing row is left untouched, level and updated_at included; a new player starts at level
// 1.
void Store::ensurePlayer(int64_t socialId, int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt(db_, "INSERT OR IGNORE INTO players (social_id, level, updated_at) VALUES (?1, 1, ?2)")
        .bind(1, socialId)
        .bind(2, now)
        .run();
}

// 0 means there is no such player: rows start at level 1 and `raiseLevel` only moves them up.
int Store::playerLevel(int64_t socialId) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_, "SELECT level FROM players WHERE social_id = ?1");
    s.bind(1, socialId);
    return s.step() ? static_cast<int>(s.i64(0)) : 0;
}

void Store::raiseLevel(int64_t socialId, int level) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Comparing inside the UPDATE makes check and write one step. With 7 stored, 5 changes nothing
    // and 9 is written; an unknown player matches no row and is not created.
    Stmt(db_, "UPDATE players SET level = ?2 WHERE social_id = ?1 AND level < ?2").bind(1, socialId).bind(2, level).run();
}

// The first score for a level is inserted whatever its value. After that `excluded` is the row
// that could not be inserted, and it wins only if higher: with 500 stored, 400 or 500 changes
// nothing and 650 replaces it.
void Store::raiseHighscore(int64_t socialId, int level, int score) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt(db_,
         "INSERT INTO highscores (social_id, level, score) VALUES (?1, ?2, ?3)"
         " ON CONFLICT (social_id, level) DO UPDATE SET score = excluded.score WHERE excluded.score > highscores.score")
        .bind(1, socialId)
        .bind(2, level)
        .bind(3, score)
        .run();
}

Json::Value Store::highscores(int64_t socialId) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value out(Json::arrayValue);
    Stmt s(db_, "SELECT level, score FROM highscores WHERE social_id = ?1 ORDER BY level");
    s.bind(1, socialId);
    while (s.step()) {
        Json::Value e(Json::objectValue);
        e["level"] = static_cast<int>(s.i64(0));
        e["score"] = static_cast<int>(s.i64(1));
        out.append(e);
    }
    return out;
}

void Store::addRequest(int64_t from, int64_t to, const std::string& action, int idItem, const std::string& date) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt(db_, "INSERT INTO requests (from_id, to_id, action, id_item, date_generated) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, from)
        .bind(2, to)
        .bind(3, action)
        .bind(4, idItem)
        .bind(5, date)
        .run();
}

// Reading does not consume: the same requests come back, oldest id first, until `consumeRequests`
// marks them.
Json::Value Store::pendingRequests(int64_t to) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value out(Json::arrayValue);
    Stmt s(db_,
           "SELECT id_request, id_item, action, date_generated, from_id FROM requests"
           " WHERE to_id = ?1 AND consumed = 0 ORDER BY id_request");
    s.bind(1, to);
    while (s.step()) {
        Json::Value r(Json::objectValue);
        r["idRequest"] = Json::Int64(s.i64(0));
        r["idItemFK"] = static_cast<int>(s.i64(1));
        r["action"] = s.text(2);
        r["dateGenerated"] = s.text(3);
        r["idFriendFacebook"] = Json::Int64(s.i64(4));
        out.append(r);
    }
    return out;
}

// Returns how many requests were really taken. The to_id test keeps a player from taking someone
// else's, and the consumed test counts a repeated id once: for {4, 4, 9}, with 4 pending for `to`
// and 9 addressed to another player, the result is 1.
int Store::consumeRequests(int64_t to, const std::vector<int64_t>& ids) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    Stmt s(db_, "UPDATE requests SET consumed = 1 WHERE id_request = ?1 AND to_id = ?2 AND consumed = 0");
    for (int64_t id : ids) {
        s.bind(1, id).bind(2, to);
        // `sqlite3_changes` reports the last completed write on the connection, so it is read
        // straight after the run, under the lock, and only on success; otherwise it would repeat
        // an older count.
        if (s.run()) n += sqlite3_changes(db_);
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        s.reset();
    }
    return n;
}

// Replaces the whole list, in one direction only: the friends' own lists are not touched. The
// transaction keeps other connections from seeing the gap between the delete and the inserts.
void Store::setFriends(int64_t socialId, const std::vector<int64_t>& friendIds) {
    std::lock_guard<std::mutex> lock(mutex_);
    exec("BEGIN");
    Stmt(db_, "DELETE FROM friends WHERE social_id = ?1").bind(1, socialId).run();
    Stmt s(db_, "INSERT OR IGNORE INTO friends (social_id, friend_id, position) VALUES (?1, ?2, ?3)");
    int64_t position = 0;
    for (int64_t id : friendIds) {
        if (id == socialId) continue;
        // Positions keep the caller's order but may have gaps. For player 5 and {7, 5, 7, 9}, 5 is
        // skipped, 7 gets 0, the second 7 uses up 1 but is ignored by the primary key, and 9 gets
        // 2.
        s.bind(1, socialId).bind(2, id).bind(3, position++);
        s.run();
        s.reset();
    }
    exec("COMMIT");
}

std::vector<int64_t> Store::friendsOf(int64_t socialId) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int64_t> out;
    Stmt s(db_, "SELECT friend_id FROM friends WHERE social_id = ?1 ORDER BY position");
    s.bind(1, socialId);
    while (s.step()) out.push_back(s.i64(0));
    return out;
}

// Ids without a player row are left out, so the result can be shorter than `ids`; match entries by
// facebookId, not by index.
Json::Value Store::friendsLevels(const std::vector<int64_t>& ids) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value out(Json::arrayValue);
    Stmt s(db_, "SELECT level FROM players WHERE social_id = ?1");
    for (int64_t id : ids) {
        s.bind(1, id);
        if (s.step()) {
            Json::Value e(Json::objectValue);
            e["facebookId"] = Json::Int64(id);
            e["level"] = static_cast<int>(s.i64(0));
            out.append(e);
        }
        s.reset();
    }
    return out;
}

// Entries follow the order of `ids`, not the score, and players with no score on this level are
// left out.
Json::Value Store::leaderboard(const std::vector<int64_t>& ids, int level) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value out(Json::arrayValue);
    Stmt s(db_, "SELECT score FROM highscores WHERE social_id = ?1 AND level = ?2");
    for (int64_t id : ids) {
        s.bind(1, id).bind(2, level);
        if (s.step()) {
            Json::Value e(Json::objectValue);
            e["facebookId"] = Json::Int64(id);
            e["score"] = static_cast<int>(s.i64(0));
            out.append(e);
        }
        s.reset();
    }
    return out;
}

void Store::addInvites(const std::string& corvelId, const Json::Value& ids, int64_t now) {
    if (!ids.isArray()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_, "INSERT INTO invites (corvel_id, friend_id, at) VALUES (?1, ?2, ?3)");
    for (const Json::Value& id : ids) {
        // Skips single bad entries rather than the whole list: [12, "13", 14.5] stores only 12.
        // The table has no key, so inviting the same friend again adds another row, which
        // `inviteCount` counts.
        if (!id.isIntegral()) continue;
        s.bind(1, corvelId).bind(2, static_cast<int64_t>(id.asInt64())).bind(3, now);
        s.run();
        s.reset();
    }
}

// Does not lock here, because `countRows` takes the mutex itself.
int Store::inviteCount() { return static_cast<int>(countRows("invites")); }

void Store::saveGiftTime(const std::string& corvelId, const std::string& persistentId, int64_t time) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt(db_, "INSERT OR REPLACE INTO daily_gifts (corvel_id, persistent_id, gift_time) VALUES (?1, ?2, ?3)")
        .bind(1, corvelId)
        .bind(2, persistentId)
        .bind(3, time)
        .run();
}

int64_t Store::giftTime(const std::string& corvelId, const std::string& persistentId) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_, "SELECT gift_time FROM daily_gifts WHERE corvel_id = ?1 AND persistent_id = ?2");
    s.bind(1, corvelId).bind(2, persistentId);
    // -1 marks a pair with no gift recorded, which keeps it distinct from a stored time of 0.
    return s.step() ? s.i64(0) : -1;
}

int64_t Store::countRows(const std::string& table) {
    // Table names cannot be bound; only the schema's own names are taken.
    static const char* const kTables[] = {"tokens",  "devices", "players", "highscores",
                                          "requests", "friends", "invites", "daily_gifts"};
    // The match is exact, so "Players" is refused with -1. A table added to the schema must be
    // listed above as well before it can be counted.
    const auto known = std::find_if(std::begin(kTables), std::end(kTables),
                                    [&](const char* t) { return table == t; });
    if (known == std::end(kTables)) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt s(db_, ("SELECT COUNT(*) FROM " + table).c_str());
    // COUNT(*) gives one row even for an empty table, so 0 means empty and -1 here means the query
    // failed.
    return s.step() ? s.i64(0) : -1;
}
