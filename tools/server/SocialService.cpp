/*
 * Answers the JSON calls of a small social network: login, own profile, friends, level, requests
 * between friends and drawn pictures. Login stores a token with an expiry time, and the other JSON
 * handlers turn that token back into an account id through sessionOf before they touch any data.
 * Accounts, friendships, sessions and requests live in the storage object, while the picture cache
 * is held in memory behind its own mutex. Friendships come in through befriend, which both the
 * seed file and the command line use, and sendRequests later checks them for each receiver.
 */
#include "SocialService.h"

#include "engine/core/JsonRead.h"

#include "art/Avatar.h"

#include "RandomHex.h"

#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>


#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Unix time in whole seconds from the wall clock. Login computes a session's expiry from it and
// sessionOf checks against it, so both must stay on this same clock.
int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// "2026-12-24 23:30:05": the dates of requests compare as text.
std::string dateText() {
    const std::time_t t = static_cast<std::time_t>(nowSeconds());
    std::tm tm{};
    // UTC keeps the dates in one order whatever time zone the process runs in. The fixed-width
    // fields put the largest unit first, and that is what makes a text comparison follow time.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void answer(httplib::Response& res, int status, const Json::Value& doc) {
    res.status = status;
    res.set_content(doc.toStyledString(), "application/json");
}

// Puts the status in the HTTP reply and again in the body, so a 401 carries "response": 401 beside
// its error text. Handlers return right after it, since a later answer would replace the reply.
void fail(httplib::Response& res, int status, const std::string& text) {
    Json::Value e(Json::objectValue);
    e["response"] = status;
    e["error"] = text;
    answer(res, status, e);
}

// Valid JSON that is an array or a plain value is refused too, because the handlers go on to index
// the result by name and JsonCpp allows that only on an object or null.
bool parseObject(const std::string& text, Json::Value& out) {
    std::string error;
    return engine::readOutsideJson(text, out, error) && out.isObject();
}

// A decimal id given as a number or as text; 0 when it is neither.
int64_t idOf(const Json::Value& v) {
    if (v.isInt64()) return v.asInt64() > 0 ? v.asInt64() : 0;
    if (!v.isString()) return 0;
    const std::string s = v.asString();
    // Eighteen digits are at most 999999999999999999, which fits in 64 bits, so stoll below cannot
    // overflow. The digit check also turns "-5" and "12a" into 0, while "42" and the number 42
    // both give 42.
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


// Checks bytes, not characters, so a letter outside ASCII is refused. Spaces may stand inside a
// name but not at its ends: "Ann Lee" passes and " Ann" does not.
bool SocialService::validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        const bool good = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '-' || c == '_' || c == '.';
        if (!good) return false;
    }
    return true;
}

int64_t SocialService::account(const std::string& name) {
    if (!validName(name)) return 0;
    return storage_.account(name);
}

bool SocialService::befriend(const std::string& a, const std::string& b, std::string& error) {
    if (!validName(a) || !validName(b)) {
        error = "a player name is 1 to 40 letters, digits, spaces, '-', '_' or '.'";
        return false;
    }
    const int64_t x = account(a), y = account(b);
    if (x == 0 || y == 0) {
        error = "cannot make the accounts";
        return false;
    }
    // Compares account ids, not the names as typed, so two names that lead to one account are
    // refused as well.
    if (x == y) {
        error = "a player cannot befriend themself";
        return false;
    }
    storage_.befriend(x, y, nowSeconds());
    return true;
}

// Reads one "friends NAME NAME" per line and stops at the first bad one, reporting it as
// path:line: reason. Pairs from earlier lines have already been stored by then and stay.
bool SocialService::loadSeed(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the seed file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        // A name can never hold '#', so cutting the line there cannot shorten a valid one.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb, a, b, extra;
        words >> verb;
        if (verb.empty()) continue;
        // Words split at white space, so a name with a space in it cannot be given here: "friends
        // Ann Lee Bob" fills extra and is refused.
        words >> a >> b >> extra;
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

// Returns the account id behind the query's access_token, or 0 when the token is absent or empty.
// Handlers treat 0 as not logged in and answer 401.
int64_t SocialService::sessionOf(const httplib::Request& req) {
    const std::string token = req.has_param("access_token") ? req.get_param_value("access_token") : std::string();
    return token.empty() ? 0 : storage_.sessionAccount(token, nowSeconds());
}

void SocialService::addRoutes(const AddRoute& add) {
    // Wraps a member function as a plain request handler. The wrapper keeps a raw pointer to this
    // object, so the service must outlive the routes registered here.
    auto on = [this](void (SocialService::*h)(const httplib::Request&, httplib::Response&)) {
        return [this, h](const httplib::Request& req, httplib::Response& res) { (this->*h)(req, res); };
    };
    add("POST", "/social/login", on(&SocialService::login));
    add("GET", "/social/me", on(&SocialService::me));
    add("GET", "/social/friends", on(&SocialService::friends));
    add("POST", "/social/level", on(&SocialService::level));
    add("POST", "/social/requests", on(&SocialService::sendRequests));
    add("GET", "/social/requests", on(&SocialService::pendingRequests));
    add("PUT", "/social/requests", on(&SocialService::takeRequests));
    // The group captures the id for picture to read as match 1. Its limit of 18 digits is the same
    // as the one in idOf.
    add("GET", R"(/(\d{1,18})/picture)", on(&SocialService::picture));
}

void SocialService::login(const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!parseObject(req.body, body)) return fail(res, 400, "the body is not a JSON object");
    const std::string name = body.get("name", "").isString() ? body.get("name", "").asString() : std::string();
    if (!validName(name)) return fail(res, 400, "a player name is 1 to 40 letters, digits, spaces, '-', '_' or '.'");
    const int64_t id = account(name);
    const auto a = id == 0 ? std::nullopt : storage_.findAccount(id);
    if (!a) return fail(res, 500, "cannot make the account");
    // The token is the account id, a dot and random hex, so account 42 gets a token starting with
    // "42.". It is stored before the reply goes out, so the client can use it at once.
    const std::string token = std::to_string(id) + "." + randomHex32();
    storage_.putSession(token, id, nowSeconds() + tokenSeconds_);
    Json::Value doc = ok();
    doc["id"] = std::to_string(id);
    doc["token"] = token;
    doc["firstName"] = a->firstName;
    doc["lastName"] = a->lastName;
    answer(res, 200, doc);
}

void SocialService::me(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    // An unknown session and a session whose account is not found end in the same 401.
    const auto a = id == 0 ? std::nullopt : storage_.findAccount(id);
    if (!a) return fail(res, 401, "invalid_token");
    Json::Value doc = ok();
    doc["id"] = std::to_string(a->id);
    doc["firstName"] = a->firstName;
    doc["lastName"] = a->lastName;
    doc["level"] = a->level;
    answer(res, 200, doc);
}

void SocialService::friends(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value doc = ok();
    Json::Value list(Json::arrayValue);
    for (int64_t f : friendsOf(id)) {
        const auto a = storage_.findAccount(f);
        // A friend whose account is not found is left out, and the rest of the list is still sent.
        if (!a) continue;
        Json::Value e(Json::objectValue);
        e["id"] = std::to_string(a->id);
        e["firstName"] = a->firstName;
        e["lastName"] = a->lastName;
        e["level"] = a->level;
        list.append(e);
    }
    doc["friends"] = list;
    answer(res, 200, doc);
}

void SocialService::level(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value body;
    // JsonCpp's operator[] yields a null value for a missing key, so one type test covers both an
    // absent level and one of the wrong type.
    if (!parseObject(req.body, body) || !body["level"].isInt64()) return fail(res, 400, "level is missing");
    const int64_t lv = body["level"].asInt64();
    // The range is checked on the 64-bit value, before the cast to int below could change a huge
    // number.
    if (lv < 0 || lv > 100000) return fail(res, 400, "level is out of range");
    Json::Value doc = ok();
    // The reply carries the level that storage returns, which need not be the one sent.
    doc["level"] = storage_.raiseSocialLevel(id, static_cast<int>(lv));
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
    if (!type.isString() || type.asString().empty() || type.asString().size() > 16 || !item.isInt64() ||
        !to.isArray())
        return fail(res, 400, "want type, itemId and to");
    if (to.size() > maxRecipients_) return fail(res, 400, "to holds more than " + std::to_string(maxRecipients_));
    int sent = 0;
    const std::string date = dateText();
    storage_.atomically([&] {
        // The count starts inside the callback, so if the block is ever run more than once, only
        // its last run is counted.
        sent = 0;
        for (const Json::Value& r : to) {
            const int64_t receiver = idOf(r);
            // Only friends reach each other.
            if (receiver == 0 || !areFriends(id, receiver)) continue;
            storage_.addSocialRequest(id, receiver, type.asString(), item.asInt64(), date);
            ++sent;
        }
    });
    Json::Value doc = ok();
    doc["sent"] = sent;
    answer(res, 200, doc);
}

void SocialService::pendingRequests(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = sessionOf(req);
    if (id == 0) return fail(res, 401, "invalid_token");
    Json::Value list(Json::arrayValue);
    for (const Storage::SocialRequest& q : storage_.pendingSocialRequests(id)) {
        Json::Value e(Json::objectValue);
        e["idRequest"] = Json::Int64(q.id);
        e["from"] = std::to_string(q.from);
        e["type"] = q.type;
        e["itemId"] = Json::Int64(q.itemId);
        e["date"] = q.date;
        list.append(e);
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
    // The limit applies to the array as sent, before entries that are not integers are dropped
    // below.
    if (body["ids"].size() > maxIds_) return fail(res, 400, "ids holds more than " + std::to_string(maxIds_));
    std::vector<int64_t> ids;
    for (const Json::Value& v : body["ids"])
        if (v.isInt64()) ids.push_back(v.asInt64());
    // The caller's own id goes along with the list, so storage knows whose requests are being
    // taken.
    const int taken = storage_.takeSocialRequests(id, ids);
    Json::Value doc = ok();
    doc["taken"] = taken;
    answer(res, 200, doc);
}

void SocialService::picture(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = idOf(Json::Value(req.matches[1].str()));
    const auto a = id == 0 ? std::nullopt : storage_.findAccount(id);
    if (!a) return fail(res, 404, "no such account");
    const std::string name = a->name;
    std::string png;
    {
        // Held while drawing too, so simultaneous calls for one new picture draw it once and the
        // others find it in the map. Requests for other pictures wait meanwhile.
        std::lock_guard<std::mutex> lock(pictureMutex_);
        auto it = pictures_.find(id);
        if (it == pictures_.end()) {
            std::string err;
            png = assetgen::avatarPng(name, kPictureSize, err);
            if (png.empty()) return fail(res, 500, "cannot draw the picture");
            // Drawn pictures are kept for the accounts asked about lately only.
            if (pictures_.size() >= 1024) pictures_.clear();
            pictures_[id] = png;
        } else {
            png = it->second;
        }
    }
    res.status = 200;
    res.set_content(png, "image/png");
}

// Returns 0 on success, 1 when the database cannot be opened, and 2 for wrong usage or a pair that
// befriend refuses.
int SocialService::command(int argc, char** argv, const std::string& defaultDb) {
    // friends add A B [--db FILE]
    std::vector<std::string> words;
    std::string db = defaultDb;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The option may stand anywhere among the words. A final --db without a value counts as a
        // word, so a complete command followed by it has five words and gets the usage text.
        if (a == "--db" && i + 1 < argc) db = argv[++i];
        else words.push_back(a);
    }
    if (words.size() != 4 || words[0] != "friends" || words[1] != "add") {
        std::fprintf(stderr, "Usage: nocturna-server friends add NAME NAME [--db ADDRESS]\n");
        return 2;
    }
    std::string err;
    if (!db.empty()) makeFolderOf(db);
    std::unique_ptr<SqlStorage> storage = db.empty() ? nullptr : SqlStorage::open(db, err, 1);
    if (!storage) {
        std::fprintf(stderr, "nocturna-server: cannot open the database %s: %s\n",
                     db::Database::printable(db).c_str(), err.c_str());
        return 1;
    }
    // Works on the storage opened above, which is declared first and so is destroyed after the
    // service.
    SocialService s(*storage);
    if (!s.befriend(words[2], words[3], err)) {
        std::fprintf(stderr, "nocturna-server: %s\n", err.c_str());
        return 2;
    }
    std::printf("%s and %s are friends\n", words[2].c_str(), words[3].c_str());
    return 0;
}
