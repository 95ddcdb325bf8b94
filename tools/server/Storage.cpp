/*
 * Turns the Storage calls into SQL on one db::Database, with values passed as $n parameters, so
 * the HTTP handlers above it see only plain types and JSON. SqlStorage::open must bring the schema
 * up to date before an instance exists, so the other methods can count on their tables. Most
 * writes are upserts or guarded updates, which lets a resent call run again without lowering a
 * level or score. No clock is read here: callers pass the time in, and a missing row comes back as
 * 0, -1, false or an empty result.
 */
#include "Storage.h"

#include <algorithm>
#include <map>
#include <filesystem>

namespace {

using db::Params;
using db::Sql;

// A missing member or one of another JSON type becomes an empty string, so a client record with
// odd fields is still stored instead of making asString throw.
std::string text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

} // namespace

// The object is built only after the migration has succeeded; on failure the local unique_ptr
// closes the database and the caller gets null with the reason. The constructor is private, which
// is why plain new is used and not make_unique.
std::unique_ptr<SqlStorage> SqlStorage::open(const std::string& address, std::string& error, int connections) {
    std::unique_ptr<db::Database> d = db::Database::open(address, error, connections);
    if (!d) return nullptr;
    try {
        schema::migrate(*d);
    } catch (const db::Error& e) {
        error = std::string("cannot bring the schema up to date: ") + e.what();
        return nullptr;
    }
    return std::unique_ptr<SqlStorage>(new SqlStorage(std::move(d)));
}

// Opens its own database with a single connection and drops it on return, so it can run without a
// SqlStorage. The -1 stands for both a failed open and a failed migration; `error` tells them
// apart.
int SqlStorage::migrate(const std::string& address, std::string& error) {
    std::unique_ptr<db::Database> d = db::Database::open(address, error, 1);
    if (!d) return -1;
    try {
        return schema::migrate(*d);
    } catch (const db::Error& e) {
        error = e.what();
        return -1;
    }
}

int SqlStorage::latestVersion() { return schema::latest(); }

bool SqlStorage::reachable() { return db_->ping(); }

void SqlStorage::atomically(const std::function<void()>& body) { db_->transaction(body); }

// Adds up the rows removed by three separate deletes. Expiry uses <=, matching tokenState and
// sessionAccount, which accept a token only while expires_at > now: with now = 100 a token
// expiring at 100 is already invalid and goes. Call answers use a strict <, so one done exactly at
// `keptSince` stays.
int64_t SqlStorage::purge(int64_t now, int64_t keptSince) {
    int64_t n = 0;
    n += db_->run("DELETE FROM tokens WHERE expires_at <= $1", {now}).changed;
    n += db_->run("DELETE FROM social_tokens WHERE expires_at <= $1", {now}).changed;
    n += db_->run("DELETE FROM done_calls WHERE done_at < $1", {keptSince}).changed;
    return n;
}

// ---------------------------------------------------------------- tokens

void SqlStorage::putToken(const std::string& token, int64_t expiresAt) {
    db_->run("INSERT INTO tokens (token, expires_at) VALUES ($1, $2)"
             " ON CONFLICT (token) DO UPDATE SET expires_at = excluded.expires_at",
             {token, expiresAt});
}

// An empty token is answered as unknown without a query. An expired token gives -1 only while its
// row exists; once purge has removed it, the same token gives 0.
int SqlStorage::tokenState(const std::string& token, int64_t now) {
    if (token.empty()) return 0;
    const db::Rows r = db_->run("SELECT expires_at FROM tokens WHERE token = $1", {token});
    if (r.empty()) return 0;
    return r.i64(0, 0) > now ? 1 : -1;
}

// ---------------------------------------------------------------- devices

bool SqlStorage::deviceKnown(const std::string& corvelId, const std::string& persistentId) {
    return !db_->run("SELECT 1 FROM devices WHERE corvel_id = $1 AND persistent_id = $2", {corvelId, persistentId})
                .empty();
}

// The pair of corvelId and persistentId is the key, so saving the same device again overwrites its
// other columns with the new record, including with empty text where the new record lacks a field.
bool SqlStorage::saveDevice(const Json::Value& d, int64_t now) {
    // isObject must come first, because isMember on an array or a string is an error in JsonCpp.
    // The record is const, so the lookups below yield a null value for a missing member and add
    // nothing to it.
    if (!d.isObject() || !d.isMember("model")) return false;
    const Json::Value& tz = d["timezone"];
    const Json::Value& ad = d["advertisingTrackingEnabled"];
    // A time zone that is not a number is stored as 0.0, and the tracking flag is 1 only for a
    // JSON true; a number or a string counts as 0.
    db_->run("INSERT INTO devices (corvel_id, persistent_id, model, oper_system, system_version, language,"
             " timezone, country, advertising_tracking, referrer, updated_at)"
             " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)"
             " ON CONFLICT (corvel_id, persistent_id) DO UPDATE SET model = excluded.model,"
             " oper_system = excluded.oper_system, system_version = excluded.system_version,"
             " language = excluded.language, timezone = excluded.timezone, country = excluded.country,"
             " advertising_tracking = excluded.advertising_tracking, referrer = excluded.referrer,"
             " updated_at = excluded.updated_at",
             {text(d["corvelId"]), text(d["persistentId"]), text(d["model"]), text(d["operSystem"]),
              text(d["systemVersion"]), text(d["language"]), tz.isNumeric() ? tz.asDouble() : 0.0, text(d["country"]),
              static_cast<int64_t>(ad.isBool() && ad.asBool()), text(d["referrer"]), now});
    return true;
}

// ---------------------------------------------------------------- players

bool SqlStorage::playerKnown(int64_t socialId) {
    return !db_->run("SELECT 1 FROM players WHERE social_id = $1", {socialId}).empty();
}

// Level 1 is given only when the row is first made. The update part leaves the level out, so a
// player at level 30 who logs in again keeps 30 while name, e-mail and the rest are refreshed. A
// time zone that is not an integer becomes 0.
void SqlStorage::savePlayer(int64_t socialId, const Json::Value& fb, int64_t now) {
    const Json::Value& tz = fb["timeZone"];
    db_->run("INSERT INTO players (social_id, name, gender, locale, time_zone, email, birthday, level, updated_at)"
             " VALUES ($1, $2, $3, $4, $5, $6, $7, 1, $8)"
             " ON CONFLICT (social_id) DO UPDATE SET name = excluded.name, gender = excluded.gender,"
             " locale = excluded.locale, time_zone = excluded.time_zone, email = excluded.email,"
             " birthday = excluded.birthday, updated_at = excluded.updated_at",
             {socialId, text(fb["name"]), text(fb["gender"]), text(fb["locale"]),
              static_cast<int64_t>(tz.isInt() ? tz.asInt() : 0), text(fb["email"]), text(fb["birthday"]), now});
}

// 0 means the player has no row; savePlayer starts players at 1.
int SqlStorage::playerLevel(int64_t socialId) {
    const db::Rows r = db_->run("SELECT level FROM players WHERE social_id = $1", {socialId});
    return r.empty() ? 0 : static_cast<int>(r.i64(0, 0));
}

// The comparison is inside the UPDATE, so two calls at once cannot lower the level: with 12
// stored, 9 changes nothing and 15 is written. A player without a row is not created.
void SqlStorage::raiseLevel(int64_t socialId, int level) {
    db_->run("UPDATE players SET level = $2 WHERE social_id = $1 AND level < $2", {socialId, level});
}

// The first score of a level is inserted; later ones replace it only when higher. With 500 stored,
// 450 or 500 leaves the row alone and 700 replaces it.
void SqlStorage::raiseHighscore(int64_t socialId, int level, int score) {
    db_->run("INSERT INTO highscores (social_id, level, score) VALUES ($1, $2, $3)"
             " ON CONFLICT (social_id, level) DO UPDATE SET score = excluded.score"
             " WHERE excluded.score > highscores.score",
             {socialId, level, score});
}

// Has the same effect as calling raiseHighscore for each pair, in one statement. The pairs may
// come in any order and repeat a level.
void SqlStorage::raiseHighscores(int64_t socialId, const std::vector<std::pair<int, int>>& levelScores) {
    // The best of each level once (one statement may touch a row once).
    std::map<int, int> best;
    for (const auto& [level, score] : levelScores) {
        // emplace leaves an existing entry untouched and reports made = false, so a repeated level
        // falls through to the max: (3, 500) then (3, 400) keeps 500.
        auto [it, made] = best.emplace(level, score);
        if (!made) it->second = std::max(it->second, score);
    }
    // With no pairs there would be nothing after VALUES, which is not valid SQL.
    if (best.empty()) return;
    std::string sql = "INSERT INTO highscores (social_id, level, score) VALUES ";
    // The social id is parameter $1 and is shared by all the rows, so it is bound once; the level
    // and score pairs follow from $2.
    Params params{socialId};
    for (const auto& [level, score] : best) {
        // The count of parameters so far gives the next placeholder numbers. For two levels the
        // first round has n = 1 and adds "($1, $2, $3)"; the second has n = 3 and adds ", ($1, $4,
        // $5)". The level must be pushed before the score to match that order, and n > 1 tells
        // when a comma is needed.
        const size_t n = params.size();
        sql += (n > 1 ? ", ($1, $" : "($1, $") + std::to_string(n + 1) + ", $" + std::to_string(n + 2) + ")";
        params.emplace_back(level);
        params.emplace_back(score);
    }
    sql += " ON CONFLICT (social_id, level) DO UPDATE SET score = excluded.score"
           " WHERE excluded.score > highscores.score";
    db_->run(sql.c_str(), params);
}

Json::Value SqlStorage::highscores(int64_t socialId) {
    Json::Value out(Json::arrayValue);
    const db::Rows r = db_->run("SELECT level, score FROM highscores WHERE social_id = $1 ORDER BY level", {socialId});
    for (size_t i = 0; i < r.size(); ++i) {
        Json::Value e(Json::objectValue);
        e["level"] = static_cast<int>(r.i64(i, 0));
        e["score"] = static_cast<int>(r.i64(i, 1));
        out.append(e);
    }
    return out;
}

// ---------------------------------------------------------------- requests

void SqlStorage::addRequest(int64_t from, int64_t to, const std::string& action, int idItem, const std::string& date) {
    db_->run("INSERT INTO requests (from_id, to_id, action, id_item, date_generated) VALUES ($1, $2, $3, $4, $5)",
             {from, to, action, idItem, date});
}

// Reading does not consume: the same requests come back until consumeRequests marks them.
Json::Value SqlStorage::pendingRequests(int64_t to) {
    Json::Value out(Json::arrayValue);
    const db::Rows r = db_->run("SELECT id_request, id_item, action, date_generated, from_id FROM requests"
                                " WHERE to_id = $1 AND consumed = 0 ORDER BY id_request",
                                {to});
    for (size_t i = 0; i < r.size(); ++i) {
        Json::Value e(Json::objectValue);
        e["idRequest"] = Json::Int64(r.i64(i, 0));
        e["idItemFK"] = static_cast<int>(r.i64(i, 1));
        e["action"] = r.text(i, 2);
        e["dateGenerated"] = r.text(i, 3);
        e["idFriendFacebook"] = Json::Int64(r.i64(i, 4));
        out.append(e);
    }
    return out;
}

// The receiver is part of the condition, so a player cannot consume someone else's request by its
// id. Only rows that really change are counted: ids {5, 5, 8}, where 8 belongs to another player,
// give 1. The ids run as separate statements; wrap the call in atomically when they must succeed
// or fail together.
int SqlStorage::consumeRequests(int64_t to, const std::vector<int64_t>& ids) {
    int n = 0;
    for (int64_t id : ids)
        n += static_cast<int>(
            db_->run("UPDATE requests SET consumed = 1 WHERE id_request = $1 AND to_id = $2 AND consumed = 0", {id, to})
                .changed);
    return n;
}

// ---------------------------------------------------------------- friends' levels and scores

Json::Value SqlStorage::friendsLevels(const std::vector<int64_t>& ids) {
    Json::Value out(Json::arrayValue);
    for (int64_t id : ids) {
        const db::Rows r = db_->run("SELECT level FROM players WHERE social_id = $1", {id});
        // An id without a player row is left out, so the answer can be shorter than `ids`; match
        // entries by facebookId, not by position.
        if (r.empty()) continue;
        Json::Value e(Json::objectValue);
        e["facebookId"] = Json::Int64(id);
        e["level"] = static_cast<int>(r.i64(0, 0));
        out.append(e);
    }
    return out;
}

// The entries follow the order of `ids` and are not ranked by score. Ids without a score on this
// level are skipped.
Json::Value SqlStorage::leaderboard(const std::vector<int64_t>& ids, int level) {
    Json::Value out(Json::arrayValue);
    for (int64_t id : ids) {
        const db::Rows r = db_->run("SELECT score FROM highscores WHERE social_id = $1 AND level = $2", {id, level});
        if (r.empty()) continue;
        Json::Value e(Json::objectValue);
        e["facebookId"] = Json::Int64(id);
        e["score"] = static_cast<int>(r.i64(0, 0));
        out.append(e);
    }
    return out;
}

void SqlStorage::addInvites(const std::string& corvelId, const std::vector<int64_t>& ids, int64_t now) {
    for (int64_t id : ids)
        db_->run("INSERT INTO invites (corvel_id, friend_id, at) VALUES ($1, $2, $3)", {corvelId, id, now});
}

// ---------------------------------------------------------------- daily gift

void SqlStorage::saveGiftTime(const std::string& corvelId, const std::string& persistentId, int64_t time) {
    db_->run("INSERT INTO daily_gifts (corvel_id, persistent_id, gift_time) VALUES ($1, $2, $3)"
             " ON CONFLICT (corvel_id, persistent_id) DO UPDATE SET gift_time = excluded.gift_time",
             {corvelId, persistentId, time});
}

// -1 keeps "never saved" distinct from a stored time of 0.
int64_t SqlStorage::giftTime(const std::string& corvelId, const std::string& persistentId) {
    const db::Rows r = db_->run("SELECT gift_time FROM daily_gifts WHERE corvel_id = $1 AND persistent_id = $2",
                                {corvelId, persistentId});
    return r.empty() ? -1 : r.i64(0, 0);
}

// ---------------------------------------------------------------- calls done

bool SqlStorage::claimCall(const std::string& caller, const std::string& key, int64_t now, Answer& first) {
    // The claim is a row of its own: a second claim of the same key waits
    // on it (PostgreSQL: the row's lock; SQLite: the file's write lock)
    // until the first transaction ends, then finds it taken.
    const db::Rows claimed = db_->run("INSERT INTO done_calls (caller, call_key, done_at) VALUES ($1, $2, $3)"
                                      " ON CONFLICT (caller, call_key) DO NOTHING RETURNING done_at",
                                      {caller, key, now});
    // RETURNING gives a row only when the insert took place, so a row here means this caller owns
    // the key and must do the call, then store its result with keepAnswer.
    if (!claimed.empty()) return true;
    // The claim itself writes no status or body; keepAnswer fills them later. Claim, work and
    // keepAnswer therefore belong in one transaction, or a second caller could read the row before
    // the answer is in it.
    const db::Rows r =
        db_->run("SELECT status, body FROM done_calls WHERE caller = $1 AND call_key = $2", {caller, key});
    if (r.empty()) return true; // purged in between: do it as a new call
    first.status = static_cast<int>(r.i64(0, 0));
    first.body = r.text(0, 1);
    return false;
}

// Only updates, so claimCall must have made the row first; without one nothing is stored.
void SqlStorage::keepAnswer(const std::string& caller, const std::string& key, const Answer& answer) {
    db_->run("UPDATE done_calls SET status = $3, body = $4 WHERE caller = $1 AND call_key = $2",
             {caller, key, answer.status, answer.body});
}

// Removes the claim along with any kept answer, so the next claimCall with this key returns true.
void SqlStorage::forgetCall(const std::string& caller, const std::string& key) {
    db_->run("DELETE FROM done_calls WHERE caller = $1 AND call_key = $2", {caller, key});
}

// ---------------------------------------------------------------- social role

int64_t SqlStorage::account(const std::string& name) {
    // Splits at the first space only: "Ana Maria Silva" gives "Ana" and "Maria Silva". Without a
    // space, substr(0, npos) takes the whole name as the first name and the last name stays empty.
    const size_t space = name.find(' ');
    const std::string first = name.substr(0, space);
    const std::string last = space == std::string::npos ? std::string() : name.substr(space + 1);
    // The id comes from the database. PostgreSQL: the identity column's
    // sequence. SQLite lets one writer in at a time, so the next id read
    // and written in one statement cannot be taken twice, by any process.
    static const Sql kInsert(
        "INSERT INTO social_accounts (id, name, first_name, last_name)"
        " SELECT COALESCE(MAX(id), 1000000) + 1, $1, $2, $3 FROM social_accounts WHERE true"
        " ON CONFLICT (name) DO NOTHING RETURNING id",
        "INSERT INTO social_accounts (name, first_name, last_name) VALUES ($1, $2, $3)"
        " ON CONFLICT (name) DO NOTHING RETURNING id");
    // In the SQLite text an empty table has a null MAX, so COALESCE gives 1000000 and the first id
    // is 1000001; after 1000007 comes 1000008. Its WHERE true is needed because SQLite would
    // otherwise read ON CONFLICT as the start of a join's ON clause. An existing name returns no
    // row, and the lookup below then finds its id.
    const db::Rows made = db_->run(kInsert, {name, first, last});
    if (!made.empty()) return made.i64(0, 0);
    const db::Rows r = db_->run("SELECT id FROM social_accounts WHERE name = $1", {name});
    return r.empty() ? 0 : r.i64(0, 0);
}

std::optional<Storage::Account> SqlStorage::findAccount(int64_t id) {
    const db::Rows r =
        db_->run("SELECT id, name, first_name, last_name, level FROM social_accounts WHERE id = $1", {id});
    if (r.empty()) return std::nullopt;
    Account a;
    a.id = r.i64(0, 0);
    a.name = r.text(0, 1);
    a.firstName = r.text(0, 2);
    a.lastName = r.text(0, 3);
    a.level = static_cast<int>(r.i64(0, 4));
    return a;
}

// Storing a token that already exists moves it to the given account and expiry time instead of
// failing.
void SqlStorage::putSession(const std::string& token, int64_t account, int64_t expiresAt) {
    db_->run("INSERT INTO social_tokens (token, account, expires_at) VALUES ($1, $2, $3)"
             " ON CONFLICT (token) DO UPDATE SET account = excluded.account, expires_at = excluded.expires_at",
             {token, account, expiresAt});
}

// Unlike tokenState, this does not tell an expired token from an unknown one: both give 0, which
// is not an id that account hands out.
int64_t SqlStorage::sessionAccount(const std::string& token, int64_t now) {
    if (token.empty()) return 0;
    const db::Rows r =
        db_->run("SELECT account FROM social_tokens WHERE token = $1 AND expires_at > $2", {token, now});
    return r.empty() ? 0 : r.i64(0, 0);
}

// A friendship is two rows, one per direction, written in one transaction so that it can never be
// stored half. An existing row is left as it is, so befriending again keeps the original `since`
// and with it the place in socialFriends. Whether a and b differ is not checked here.
void SqlStorage::befriend(int64_t a, int64_t b, int64_t since) {
    db_->transaction([&] {
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, a}})
            db_->run("INSERT INTO social_friends (account, friend, since) VALUES ($1, $2, $3)"
                     " ON CONFLICT (account, friend) DO NOTHING",
                     {p, q, since});
    });
}

// Friendships made in the same second or batch can share a `since`; the friend id then breaks the
// tie and keeps the order stable.
std::vector<int64_t> SqlStorage::socialFriends(int64_t account) {
    std::vector<int64_t> out;
    const db::Rows r =
        db_->run("SELECT friend FROM social_friends WHERE account = $1 ORDER BY since, friend", {account});
    for (size_t i = 0; i < r.size(); ++i) out.push_back(r.i64(i, 0));
    return out;
}

// Looks at one direction only, which is enough because befriend stores both.
bool SqlStorage::areFriends(int64_t a, int64_t b) {
    return !db_->run("SELECT 1 FROM social_friends WHERE account = $1 AND friend = $2", {a, b}).empty();
}

// The level is read back after the guarded update, so the answer is the stored one and not the one
// asked for: with 12 stored, asking for 9 answers 12. An unknown account gives 0.
int SqlStorage::raiseSocialLevel(int64_t account, int level) {
    db_->run("UPDATE social_accounts SET level = $1 WHERE id = $2 AND level < $1", {level, account});
    const db::Rows r = db_->run("SELECT level FROM social_accounts WHERE id = $1", {account});
    return r.empty() ? 0 : static_cast<int>(r.i64(0, 0));
}

void SqlStorage::addSocialRequest(int64_t from, int64_t to, const std::string& type, int64_t itemId,
                                  const std::string& date) {
    db_->run("INSERT INTO social_requests (sender, receiver, type, item_id, date) VALUES ($1, $2, $3, $4, $5)",
             {from, to, type, itemId, date});
}

// Lists the untaken requests by ascending id without marking them, so they are listed again until
// takeSocialRequests is called.
std::vector<Storage::SocialRequest> SqlStorage::pendingSocialRequests(int64_t to) {
    std::vector<SocialRequest> out;
    const db::Rows r = db_->run("SELECT id, sender, type, item_id, date FROM social_requests"
                                " WHERE receiver = $1 AND taken = 0 ORDER BY id",
                                {to});
    for (size_t i = 0; i < r.size(); ++i) {
        SocialRequest q;
        q.id = r.i64(i, 0);
        q.from = r.i64(i, 1);
        q.type = r.text(i, 2);
        q.itemId = r.i64(i, 3);
        q.date = r.text(i, 4);
        out.push_back(q);
    }
    return out;
}

// Works like consumeRequests on the social role's table: an id that repeats, was taken before or
// belongs to another receiver adds nothing to the count.
int SqlStorage::takeSocialRequests(int64_t to, const std::vector<int64_t>& ids) {
    int n = 0;
    for (int64_t id : ids)
        n += static_cast<int>(
            db_->run("UPDATE social_requests SET taken = 1 WHERE id = $1 AND receiver = $2 AND taken = 0", {id, to})
                .changed);
    return n;
}

int64_t SqlStorage::countRows(const std::string& table) {
    // Table names cannot be bound: only the schema's own are taken, each
    // with its own statement text.
    static const std::pair<const char*, const char*> kTables[] = {
        {"tokens", "SELECT COUNT(*) FROM tokens"},
        {"devices", "SELECT COUNT(*) FROM devices"},
        {"players", "SELECT COUNT(*) FROM players"},
        {"highscores", "SELECT COUNT(*) FROM highscores"},
        {"requests", "SELECT COUNT(*) FROM requests"},
        {"invites", "SELECT COUNT(*) FROM invites"},
        {"daily_gifts", "SELECT COUNT(*) FROM daily_gifts"},
        {"done_calls", "SELECT COUNT(*) FROM done_calls"},
        {"social_accounts", "SELECT COUNT(*) FROM social_accounts"},
        {"social_tokens", "SELECT COUNT(*) FROM social_tokens"},
        {"social_friends", "SELECT COUNT(*) FROM social_friends"},
        {"social_requests", "SELECT COUNT(*) FROM social_requests"},
    };
    // COUNT(*) yields one row even for an empty table, so reading cell (0, 0) needs no check for
    // an empty result.
    for (const auto& [name, sql] : kTables)
        if (table == name) return db_->run(sql).i64(0, 0);
    return -1;
}

// Meant to run before the database is opened, since SQLite creates a missing file but not its
// folder. The prefix "sqlite:" is 7 characters long, so "sqlite:data/dev.db" leads to the folder
// "data"; a bare "dev.db" has no parent path and nothing is made.
void makeFolderOf(const std::string& address) {
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) return;
    const std::string path = address.rfind("sqlite:", 0) == 0 ? address.substr(7) : address;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // The error_code overload does not throw on a file system error, and the code is not reported;
    // a folder that could not be made shows up when the database is opened.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
}
