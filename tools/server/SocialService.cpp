/*
 * Plays a small social network: accounts, sessions, friendships and requests between friends live
 * in SQLite, and avatar pictures are drawn on demand. login() finds or makes the account for a
 * name and issues a token; the other handlers, except picture(), turn that token into an account
 * id through sessionOf() and answer 401 when it gives 0. Handlers share one connection guarded by
 * mutex_. The lookup helpers lock that mutex themselves and it is not recursive, so a handler must
 * call them before it takes the lock or after releasing it.
 */
#include "SocialService.h"

#include "art/Avatar.h"

#include "RandomHex.h"
#include "Sqlite.h"

#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>


#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// A friendship is two rows, one for each direction, and the primary key keeps a pair from being
// stored twice. Requests are marked as taken instead of being deleted, and AUTOINCREMENT never
// hands out an old id again. IF NOT EXISTS lets the text run at each opening.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS social_accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    "  first_name TEXT NOT NULL, last_name TEXT NOT NULL, level INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS social_tokens (token TEXT PRIMARY KEY, account INTEGER NOT NULL,"
    "  expires_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS social_friends (account INTEGER NOT NULL, friend INTEGER NOT NULL,"
    "  since INTEGER NOT NULL, PRIMARY KEY (account, friend));"
    "CREATE TABLE IF NOT EXISTS social_requests (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  sender INTEGER NOT NULL, receiver INTEGER NOT NULL, type TEXT NOT NULL, item_id INTEGER NOT NULL,"
    "  date TEXT NOT NULL, taken INTEGER NOT NULL DEFAULT 0);";

using sqlitedb::Stmt;

// The real clock, without the offset that NocturnaServer::now() adds, so moving the service's
// clock doesn't expire sessions here.
int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// "2026-12-24 23:30:05": the dates of requests compare as text.
std::string dateText() {
    const std::time_t t = static_cast<std::time_t>(nowSeconds());
    std::tm tm{};
    // gmtime_r writes into the caller's struct, where gmtime would share one buffer between the
    // threads that handle requests. The text is in UTC.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void answer(httplib::Response& res, int status, const Json::Value& doc) {
    res.status = status;
    res.set_content(doc.toStyledString(), "application/json");
}

// Returns nothing, so a handler can write "return fail(...)" to answer and leave in one statement.
void fail(httplib::Response& res, int status, const std::string& text) {
    Json::Value e(Json::objectValue);
    e["response"] = status;
    e["error"] = text;
    answer(res, status, e);
}

// True only for a JSON object. Handlers depend on that: body["key"] gives null for a missing key
// of an object, but may not be used on an array or a string.
bool parseObject(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder b;
    std::istringstream in(text);
    std::string errs;
    return Json::parseFromStream(b, in, &out, &errs) && out.isObject();
}

// A decimal id given as a number or as text; 0 when it is neither.
int64_t idOf(const Json::Value& v) {
    if (v.isIntegral()) return v.asInt64();
    if (!v.isString()) return 0;
    const std::string s = v.asString();
    // Eighteen digits always fit in int64_t, so stoll below cannot throw for range, and the digit
    // check keeps out signs, spaces and letters: "12a" gives 0.
    if (s.empty() || s.size() > 18) return 0;
    for (char c : s)
        if (c < '0' || c > '9') return 0;
    return std::stoll(s);
}

Json::Value ok() {
    Json::Value v(Json::objectValue);
    v["response"] = 200;
    return v;
}

} // namespace

SocialService::~SocialService() { close(); }

bool SocialService::exec(const char* sql, std::string* error) { return sqlitedb::exec(db_, sql, error); }

bool SocialService::open(const std::string& dbPath, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Opening again replaces the earlier connection instead of leaking it.
    if (db_) sqlite3_close(db_);
    // Write-ahead logging lets other connections to the same file, such as the store's, go on
    // reading while one of them writes.
    const std::string setup = std::string("PRAGMA journal_mode=WAL;") + kSchema;
    db_ = sqlitedb::open(dbPath, setup.c_str(), error);
    return db_ != nullptr;
}

void SocialService::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_) sqlite3_close(db_);
    // Cleared so that a second close(), for example from the destructor, does nothing.
    db_ = nullptr;
}

// Works on bytes and admits only ASCII, so accented letters are refused. Spaces may stand inside a
// name but not at either end.
bool SocialService::validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        const bool good = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '-' || c == '_' || c == '.';
        if (!good) return false;
    }
    return true;
}

// Finds the account of a name or makes one; 0 means a bad name, a closed database or a failed
// insert. Lookup, choice of id and insert happen under one lock, so two logins with the same new
// name can't both try to create it.
int64_t SocialService::account(const std::string& name) {
    if (!validName(name)) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return 0;
    {
        Stmt q(db_, "SELECT id FROM social_accounts WHERE name = ?");
        q.bind(1, name);
        if (q.step()) return q.i64(0);
    }
    int64_t next = kFirstId;
    {
        Stmt q(db_, "SELECT MAX(id) FROM social_accounts");
        // MAX over an empty table still returns a row, so the comparison, not the row, tells
        // whether there is an id to continue from. The first account gets kFirstId, and later ones
        // the highest id plus 1.
        if (q.step() && q.i64(0) >= kFirstId) next = q.i64(0) + 1;
    }
    // Splits at the first space: "Red Old Fox" becomes "Red" and "Old Fox". A name without a space
    // is all first name, with an empty last name.
    const size_t space = name.find(' ');
    const std::string first = name.substr(0, space);
    const std::string last = space == std::string::npos ? std::string() : name.substr(space + 1);
    Stmt ins(db_, "INSERT INTO social_accounts (id, name, first_name, last_name) VALUES (?, ?, ?, ?)");
    ins.bind(1, next).bind(2, name).bind(3, first).bind(4, last);
    if (!ins.run()) return 0;
    return next;
}

bool SocialService::befriend(const std::string& a, const std::string& b, std::string& error) {
    // Both names are checked before account() is called, because a bad second name would otherwise
    // leave the first account newly made.
    if (!validName(a) || !validName(b)) {
        error = "a player name is 1 to 40 letters, digits, spaces, '-', '_' or '.'";
        return false;
    }
    const int64_t x = account(a), y = account(b);
    if (x == 0 || y == 0) {
        error = "cannot make the accounts";
        return false;
    }
    if (x == y) {
        error = "a player cannot befriend themself";
        return false;
    }
    // Taken only now because account() locks the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t t = nowSeconds();
    // Writes x to y and y to x with the same time, so later queries need to look in one direction
    // only. For an existing pair OR IGNORE keeps the old rows and their date.
    for (auto [p, q] : {std::pair{x, y}, std::pair{y, x}}) {
        Stmt ins(db_, "INSERT OR IGNORE INTO social_friends (account, friend, since) VALUES (?, ?, ?)");
        ins.bind(1, p).bind(2, q).bind(3, t);
        ins.run();
    }
    return true;
}

// Reads lines of the form "friends NAME NAME", where '#' starts a comment. It stops at the first
// bad line, and friendships from the lines before it stay stored. Loading the same file again adds
// nothing new.
bool SocialService::loadSeed(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the seed file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in an error matches what an editor
        // shows.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb, a, b, extra;
        words >> verb;
        if (verb.empty()) continue;
        // A fourth word lands in extra and makes the line invalid. Names are split at white space,
        // so a seed file cannot hold one with a space in it.
        words >> a >> b >> extra;
        // befriend() fills this only on failure, so an empty text means the line was accepted and
        // its return value isn't needed.
        std::string why;
        if (verb != "friends" || b.empty() || !extra.empty()) why = "want 'friends NAME NAME'";
        else befriend(a, b, why);
        if (!why.empty()) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

// Ordered by the time of befriending, then by id, so that friends made within the same second
// still come in a fixed order. The list is complete before the lock is released, so callers may
// look up each friend afterwards.
std::vector<int64_t> SocialService::friendsOf(int64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int64_t> out;
    Stmt q(db_, "SELECT friend FROM social_friends WHERE account = ? ORDER BY since, friend");
    q.bind(1, id);
    while (q.step()) out.push_back(q.i64(0));
    return out;
}

// One direction is enough, since befriend() stores both.
bool SocialService::areFriends(int64_t a, int64_t b) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt q(db_, "SELECT 1 FROM social_friends WHERE account = ? AND friend = ?");
    q.bind(1, a).bind(2, b);
    return q.step();
}

// Leaves out untouched when there is no such account.
bool SocialService::findAccount(int64_t id, Account& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt q(db_, "SELECT id, first_name, last_name, level FROM social_accounts WHERE id = ?");
    q.bind(1, id);
    if (!q.step()) return false;
    out.id = q.i64(0);
    out.firstName = q.text(1);
    out.lastName = q.text(2);
    out.level = static_cast<int>(q.i64(3));
    return true;
}

// Gives 0 for a missing, unknown or expired token, and callers answer 401 without telling these
// apart. A session whose expires_at equals the current second has already ended.
int64_t SocialService::sessionOf(const httplib::Request& req) {
    const std::string token = req.has_param("access_token") ? req.get_param_value("access_token") : std::string();
    if (token.empty()) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    Stmt q(db_, "SELECT account FROM social_tokens WHERE token = ? AND expires_at > ?");
    q.bind(1, token).bind(2, nowSeconds());
    return q.step() ? q.i64(0) : 0;
}

// The handlers keep a pointer to this object, so it must live as long as the server may call them.
// They have to be registered before any catch-all route on the same server.
void SocialService::addRoutes(httplib::Server& http) {
    auto on = [this](void (SocialService::*h)(const httplib::Request&, httplib::Response&)) {
        return [this, h](const httplib::Request& req, httplib::Response& res) { (this->*h)(req, res); };
    };
    http.Post("/social/login", on(&SocialService::login));
    http.Get("/social/me", on(&SocialService::me));
    http.Get("/social/friends", on(&SocialService::friends));
    http.Post("/social/level", on(&SocialService::level));
    http.Post("/social/requests", on(&SocialService::sendRequests));
    http.Get("/social/requests", on(&SocialService::pendingRequests));
    http.Put("/social/requests", on(&SocialService::takeRequests));
    // The pattern allows as many digits as idOf() accepts, and its group becomes matches[1] in
    // picture().
    http.Get(R"(/(\d{1,18})/picture)", on(&SocialService::picture));
}

// An unknown name gets a new account, so the first login also signs the player up.
void SocialService::login(const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!parseObject(req.body, body)) return fail(res, 400, "the body is not a JSON object");
    // The type is tested first because asString() throws for arrays and objects; a name that isn't
    // a string becomes "", which validName() refuses.
    const std::string name = body.get("name", "").isString() ? body.get("name", "").asString() : std::string();
    if (!validName(name)) return fail(res, 400, "a player name is 1 to 40 letters, digits, spaces, '-', '_' or '.'");
    const int64_t id = account(name);
    Account a;
    if (id == 0 || !findAccount(id, a)) return fail(res, 500, "cannot make the account");
    // The token starts with the account id because the web service reads the player from its
    // leading digits. The dot ends that number; without it, digits at the start of the random part
    // would be read as part of the id.
    const std::string token = std::to_string(id) + "." + randomHex32();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Stmt ins(db_, "INSERT INTO social_tokens (token, account, expires_at) VALUES (?, ?, ?)");
        ins.bind(1, token).bind(2, id).bind(3, nowSeconds() + tokenSeconds_);
        if (!ins.run()) return fail(res, 500, "cannot keep the session");
    }
    Json::Value doc = ok();
    // Ids are sent as text, and idOf() accepts that form when they come back.
    doc["id"] = std::to_string(id);
    doc["token"] = token;
    doc["firstName"] = a.firstName;
    doc["lastName"] = a.lastName;
    answer(res, 200, doc);
}

void SocialService::me(const httplib::Request& req, httplib::Response& res) {
    Account a;
    const int64_t id = sessionOf(req);
    if (id == 0 || !findAccount(id, a)) return fail(res, 401, "invalid_token");
    Json::Value doc = ok();
    doc["id"] = std::to_string(a.id);
    doc["firstName"] = a.firstName;
    doc["lastName"] = a.lastName;
    doc["level"] = a.level;
    answer(res, 200, doc);
}

void SocialService::friends(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value doc = ok();
    Json::Value list(Json::arrayValue);
    // friendsOf() has released the lock by now, so findAccount() can take it for each friend. An
    // id without an account is left out of the list.
    for (int64_t f : friendsOf(id)) {
        Account a;
        if (!findAccount(f, a)) continue;
        Json::Value e(Json::objectValue);
        e["id"] = std::to_string(a.id);
        e["firstName"] = a.firstName;
        e["lastName"] = a.lastName;
        e["level"] = a.level;
        list.append(e);
    }
    doc["friends"] = list;
    answer(res, 200, doc);
}

void SocialService::level(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value body;
    // parseObject() must come first: the short circuit keeps body["level"] from being used on
    // something that isn't an object.
    if (!parseObject(req.body, body) || !body["level"].isIntegral()) return fail(res, 400, "level is missing");
    const int64_t lv = body["level"].asInt64();
    // The limit also makes sure that the stored level fits the int that findAccount() casts it to.
    if (lv < 0 || lv > 100000) return fail(res, 400, "level is out of range");
    Account a;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The condition lets a level only rise: with 12 stored, sending 9 changes no row and the
        // answer still says 12.
        Stmt up(db_, "UPDATE social_accounts SET level = ? WHERE id = ? AND level < ?");
        up.bind(1, lv).bind(2, id).bind(3, lv);
        up.run();
    }
    // Reads the level back so that the answer shows what is stored, not what was sent.
    findAccount(id, a);
    Json::Value doc = ok();
    doc["level"] = a.level;
    answer(res, 200, doc);
}

void SocialService::sendRequests(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value body;
    if (!parseObject(req.body, body)) return fail(res, 400, "the body is not a JSON object");
    const Json::Value& type = body["type"];
    const Json::Value& item = body["itemId"];
    const Json::Value& to = body["to"];
    if (!type.isString() || type.asString().empty() || type.asString().size() > 16 || !item.isIntegral() ||
        !to.isArray())
        return fail(res, 400, "want type, itemId and to");
    int sent = 0;
    // Taken once, so all requests of one call carry the same date.
    const std::string date = dateText();
    for (const Json::Value& r : to) {
        const int64_t receiver = idOf(r);
        // Only friends reach each other.
        if (receiver == 0 || !areFriends(id, receiver)) continue;
        // Locked anew for each receiver, because areFriends() above needs the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        Stmt ins(db_, "INSERT INTO social_requests (sender, receiver, type, item_id, date) VALUES (?, ?, ?, ?, ?)");
        ins.bind(1, id).bind(2, receiver).bind(3, type.asString()).bind(4, item.asInt64()).bind(5, date);
        // Counts stored rows, so the answer can be lower than the number of receivers: with two
        // friends and one stranger in the list it is 2.
        if (ins.run()) ++sent;
    }
    Json::Value doc = ok();
    doc["sent"] = sent;
    answer(res, 200, doc);
}

// Only lists the requests. They come again on each call until takeRequests() marks them.
void SocialService::pendingRequests(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value list(Json::arrayValue);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Stmt q(db_, "SELECT id, sender, type, item_id, date FROM social_requests WHERE receiver = ? AND taken = 0"
                    " ORDER BY id");
        q.bind(1, id);
        while (q.step()) {
            Json::Value e(Json::objectValue);
            e["idRequest"] = Json::Int64(q.i64(0));
            e["from"] = std::to_string(q.i64(1));
            e["type"] = q.text(2);
            e["itemId"] = Json::Int64(q.i64(3));
            e["date"] = q.text(4);
            list.append(e);
        }
    }
    Json::Value doc = ok();
    doc["requests"] = list;
    answer(res, 200, doc);
}

void SocialService::takeRequests(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value body;
    if (!parseObject(req.body, body) || !body["ids"].isArray()) return fail(res, 400, "ids is missing");
    int taken = 0;
    // Held over the whole loop because sqlite3_changes() reports on the connection's latest
    // statement, and another thread's update in between would spoil the count.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Json::Value& v : body["ids"]) {
        if (!v.isIntegral()) continue;
        // Tests the receiver, so a player can take only requests sent to them, and tests taken, so
        // the ids [3, 3] count once.
        Stmt up(db_, "UPDATE social_requests SET taken = 1 WHERE id = ? AND receiver = ? AND taken = 0");
        up.bind(1, v.asInt64()).bind(2, id);
        if (up.run()) taken += sqlite3_changes(db_);
    }
    Json::Value doc = ok();
    doc["taken"] = taken;
    answer(res, 200, doc);
}

// Needs no session: the id in the path is enough.
void SocialService::picture(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = idOf(Json::Value(req.matches[1].str()));
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Stmt q(db_, "SELECT name FROM social_accounts WHERE id = ?");
        q.bind(1, id);
        if (q.step()) name = q.text(0);
    }
    // validName() refuses empty names, so an empty one here can only mean that no row was found.
    if (name.empty()) return fail(res, 404, "no such account");
    std::string png;
    {
        // A second mutex, taken after the first is released, keeps slow drawing from blocking the
        // database. It is held while drawing, so two requests for the same new picture draw it
        // only once.
        std::lock_guard<std::mutex> lock(pictureMutex_);
        auto it = pictures_.find(id);
        if (it == pictures_.end()) {
            std::string err;
            png = assetgen::avatarPng(name, kPictureSize, err);
            // Returns before the cache is filled, so a failed drawing is tried again on the next
            // request.
            if (png.empty()) return fail(res, 500, "cannot draw the picture: " + err);
            pictures_[id] = png;
        } else {
            png = it->second;
        }
    }
    res.status = 200;
    res.set_content(png, "image/png");
}

// Runs the command line's "friends add" without a server. It returns 0 on success, 1 when the
// database can't be opened, and 2 for wrong usage or a refused friendship.
int SocialService::command(int argc, char** argv, const std::string& defaultDb) {
    // friends add A B [--db FILE]
    std::vector<std::string> words;
    std::string db = defaultDb;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The option may stand anywhere among the words, and the last one given wins.
        if (a == "--db" && i + 1 < argc) db = argv[++i];
        else words.push_back(a);
    }
    if (words.size() != 4 || words[0] != "friends" || words[1] != "add") {
        std::fprintf(stderr, "Usage: nocturna-server friends add NAME NAME [--db FILE]\n");
        return 2;
    }
    SocialService s;
    std::string err;
    if (db.empty() || !s.open(db, err)) {
        std::fprintf(stderr, "nocturna-server: cannot open the database %s: %s\n", db.c_str(), err.c_str());
        return 1;
    }
    if (!s.befriend(words[2], words[3], err)) {
        std::fprintf(stderr, "nocturna-server: %s\n", err.c_str());
        return 2;
    }
    std::printf("%s and %s are friends\n", words[2].c_str(), words[3].c_str());
    return 0;
}
