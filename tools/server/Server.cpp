/*
 * Answers the game's web calls over HTTP: start() opens the database, registers the handlers and
 * binds the socket, then run() serves until stop(). A web-service request first passes applyFault,
 * which may answer it in place of the handler. Otherwise handleToken issues an access token,
 * handleConfig sends the configuration file, or handleCall checks token, path, method and body,
 * then the device and player the call needs, before doing its work. Small helpers turn a missing
 * or wrongly typed field into an empty value, so handlers test for emptiness. Handlers run on
 * several threads, so the fault counters and the list of seen requests each have a mutex.
 */
#include "Server.h"

#include "RandomHex.h"

#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

// Length of the daily gift's wait, in the same unit as now(): 86400 seconds are 24 hours.
constexpr int64_t kGiftPeriod = 86400;

std::string styled(const Json::Value& v) { return v.toStyledString(); }

void answer(httplib::Response& res, int status, const Json::Value& doc) {
    res.status = status;
    res.set_content(styled(doc), "application/json");
}

// The status is repeated in the body as "response". answer() sets the HTTP status separately, so
// callers pass the same number to both.
Json::Value error(int status, const std::string& text) {
    Json::Value e(Json::objectValue);
    e["response"] = status;
    e["error"] = text;
    return e;
}

// The "message" answers the game acts on: 5 unknown device, 6 unknown profile.
Json::Value unknown(const char* message, const std::string& text) {
    Json::Value e(Json::objectValue);
    e["response"] = 404;
    e["message"] = message;
    e["error"] = text;
    return e;
}

Json::Value ok() {
    Json::Value v(Json::objectValue);
    v["response"] = 200;
    return v;
}

// Accepts any JSON value, not just an object, so a caller that needs an object must also test
// isObject(). The parser's own messages are dropped; the caller words the error.
bool parseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    return r->parse(text.data(), text.data() + text.size(), &out, &errors);
}

// A missing, null or non-string value gives "", so one test for emptiness covers all of these
// cases.
std::string text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

// Looks a key up without throwing and without adding it to the document. A missing key gives a
// shared static null, so calls can be nested, as in member(member(body, "a"), "b"). The result is
// a reference into the document, which must outlive it.
const Json::Value& member(const Json::Value& doc, const char* key) {
    static const Json::Value null;
    // find() may only be used on an object or null, so arrays, numbers and strings are turned away
    // first.
    if (!doc.isObject()) return null;
    const Json::Value* v = doc.find(key, key + std::char_traits<char>::length(key));
    return v ? *v : null;
}

// Keeps the integers in their order, duplicates included, and skips other elements: [5, "6", 7]
// gives 5 and 7. Anything that isn't an array gives an empty list.
std::vector<int64_t> ids(const Json::Value& array) {
    std::vector<int64_t> out;
    if (!array.isArray()) return out;
    for (const Json::Value& v : array)
        if (v.isIntegral()) out.push_back(v.asInt64());
    return out;
}

// Collects 6 bits per character and writes a byte whenever 8 are ready. "TWE=" brings 19, 22 and
// 4: after the second character 12 bits are held, 'M' is written and 4 remain; after the third 'a'
// is written and 2 bits are left over and dropped. Callers must look at ok, because "" is also the
// valid result for empty input.
std::string base64Decode(const std::string& in, bool& ok) {
    ok = true;
    std::string out;
    uint32_t buf = 0;
    int bits = 0;
    size_t pad = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') {
            ++pad;
            continue;
        } else {
            ok = false;
            return std::string();
        }
        // Once a '=' has been seen only more '=' may follow; data after padding makes the input
        // invalid.
        if (pad) {
            ok = false;
            return std::string();
        }
        // Bits already written move up and finally fall off the top. That is well defined for an
        // unsigned type, and only the lowest `bits` bits are still needed.
        buf = (buf << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buf >> bits) & 0xFF);
        }
    }
    // Padding must fill the last group of four, with at most two '='. Decoded bytes may still be
    // returned here, so ok alone tells whether they count.
    if ((in.size() % 4) != 0 || pad > 2) ok = false;
    return out;
}

bool sameText(const std::string& a, const std::string& b) {
    // Compares all bytes whatever the first difference, so the time taken
    // says nothing about the secret.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    // The loop runs over a and reads 0 where b has ended. The size test above has already set
    // diff, so "ab" against "abc" stays unequal although both bytes match.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

// The development service cannot ask the social network whom a token
// belongs to: the decimal digits the token starts with are the player's id.
int64_t socialIdOf(const std::string& token) {
    int64_t id = 0;
    size_t i = 0;
    // Stops at the first non-digit: "1234.9f" gives 1234. Eighteen digits are at most 10^18 - 1,
    // which fits in int64_t, so the sum cannot overflow. A token without leading digits gives 0,
    // which callers treat as no player.
    for (; i < token.size() && i < 18 && token[i] >= '0' && token[i] <= '9'; ++i) id = id * 10 + (token[i] - '0');
    return i == 0 ? 0 : id;
}

// What the game holds: levels 1-121 (121: the last one completed), best
// scores of levels 1-120 and secret levels 10001-10020, never below 0.
bool playableLevel(int level) { return level >= 1 && level <= 121; }
bool scoredLevel(int level, int score) {
    return score >= 0 && ((level >= 1 && level <= 120) || (level >= 10001 && level <= 10020));
}

} // namespace

// Splits at the last two colons, so "/a:b:slow:0.5" has the path "/a:b", the kind "slow" and the
// rate 0.5. On failure err holds the reason, and out may already be partly filled.
bool Fault::parse(const std::string& t, Fault& out, std::string& err) {
    const size_t last = t.rfind(':');
    // With the last colon at position 0, last - 1 would wrap to the largest size_t and the search
    // would find the same colon again, so that case counts as having no second colon.
    const size_t mid = last == std::string::npos || last == 0 ? std::string::npos : t.rfind(':', last - 1);
    if (mid == std::string::npos) {
        err = "a fault is PATH:KIND:RATE, not '" + t + "'";
        return false;
    }
    out.path = t.substr(0, mid);
    const std::string kind = t.substr(mid + 1, last - mid - 1);
    const std::string rate = t.substr(last + 1);
    if (out.path.empty() || (out.path != "*" && out.path[0] != '/')) {
        err = "a fault's path starts with '/' (or is '*'): '" + out.path + "'";
        return false;
    }
    if (kind == "slow") out.kind = Kind::Slow;
    else if (kind == "500") out.kind = Kind::Error500;
    else if (kind == "notjson") out.kind = Kind::NotJson;
    else if (kind == "drop") out.kind = Kind::Drop;
    else {
        err = "a fault's kind is slow, 500, notjson or drop, not '" + kind + "'";
        return false;
    }
    char* end = nullptr;
    const double r = std::strtod(rate.c_str(), &end);
    // *end must be the terminating zero, so "0.5x" is refused. The range test is written as a
    // negation because NaN fails both comparisons and is refused that way too.
    if (rate.empty() || *end != '\0' || !(r >= 0.0 && r <= 1.0)) {
        err = "a fault's rate is a number from 0 to 1, not '" + rate + "'";
        return false;
    }
    out.rate = r;
    return true;
}

NocturnaServer::NocturnaServer() : http_(std::make_unique<httplib::Server>()) {}
// Handlers use the store, so the listener is stopped before the database is closed.
NocturnaServer::~NocturnaServer() {
    stop();
    store_.close();
}

// Adds the test offset to the real time. Token expiry and gift times both come from here, so
// moving the offset moves them together.
int64_t NocturnaServer::now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + clockOffset_.load();
}

// Runs before run(), which serves the socket bound here. A false return leaves bound_ unset, and
// stop() then returns at once instead of waiting for a listener.
bool NocturnaServer::start(const ServerOptions& options, std::string& err) {
    options_ = options;
    // One counter per fault, at the same index as in options_.faults; applyFault relies on the two
    // having equal length.
    faultHits_.assign(options_.faults.size(), 0);
    if (!store_.open(options_.dbPath, err)) {
        err = "cannot open the database " + options_.dbPath + ": " + err;
        return false;
    }
    // The social role opens the same database file through its own connection, with its own
    // tables. It must exist before routes() is called, which adds its handlers only if social_ is
    // set.
    if (options_.social) {
        social_ = std::make_unique<SocialService>();
        social_->setTokenSeconds(options_.tokenSeconds);
        if (!social_->open(options_.dbPath, err)) {
            err = "cannot open the social tables in " + options_.dbPath + ": " + err;
            return false;
        }
        if (!options_.socialSeed.empty() && !social_->loadSeed(options_.socialSeed, err)) return false;
    }
    routes();
    // Port 0 lets the system choose a free port; port_ then holds the real number for callers to
    // read.
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.host);
        if (port_ <= 0) {
            err = "cannot bind " + options_.host;
            return false;
        }
    } else {
        if (!http_->bind_to_port(options_.host, options_.port)) {
            err = "cannot bind " + options_.host + ":" + std::to_string(options_.port);
            return false;
        }
        port_ = options_.port;
    }
    bound_ = true;
    return true;
}

void NocturnaServer::run() {
    // Set before listening starts, so that stop() can tell a listener that is about to run from
    // one nobody started.
    runCalled_.store(true);
    http_->listen_after_bind();
    // Lets a later stop() return at once, and ends the wait of one that is still polling.
    runEnded_.store(true);
}

void NocturnaServer::stop() {
    // A server whose start failed holds no socket: nothing to wait for.
    if (!http_ || !bound_ || runEnded_.load()) return;
    // The bound socket is closed only by stopping a listener that runs, so
    // wait for a run() that is about to start listening (a thread just
    // started); a server that never runs is left after a few seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!runEnded_.load() && !http_->is_running()) {
        // The five-second limit applies only while run() has not been called. Once it has, the
        // loop waits until the listener is running or has ended.
        if (!runCalled_.load() && std::chrono::steady_clock::now() > giveUp) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    http_->stop();
}

// Returns a copy made under the lock, so a test can walk through it while further requests are
// being recorded.
std::vector<SeenRequest> NocturnaServer::seen() const {
    std::lock_guard<std::mutex> lock(seenMutex_);
    return seen_;
}

void NocturnaServer::clearSeen() {
    std::lock_guard<std::mutex> lock(seenMutex_);
    seen_.clear();
}

// Called by the server's logger with the final status, so requests answered by a fault are kept as
// well. The record is filled before the lock is taken, which keeps the locked part to a single
// move.
void NocturnaServer::record(const httplib::Request& req, int status) {
    SeenRequest s;
    s.method = req.method;
    s.path = req.path;
    s.accessToken = req.has_param("access_token") ? req.get_param_value("access_token") : std::string();
    s.authorization = req.get_header_value("Authorization");
    s.contentType = req.get_header_value("Content-Type");
    s.body = req.body;
    s.status = status;
    {
        std::lock_guard<std::mutex> lock(seenMutex_);
        seen_.push_back(std::move(s));
    }
    if (options_.logRequests) std::fprintf(stderr, "nocturna-server: %s %s %d\n", req.method.c_str(), req.path.c_str(), status);
}

// Returns true when the response is already filled in and the handler must not run. Faults are
// tried in the order they were given, and each matching one counts requests for itself; one that
// answers ends the loop, so later faults don't count that request.
bool NocturnaServer::applyFault(const httplib::Request& req, httplib::Response& res) {
    for (size_t i = 0; i < options_.faults.size(); ++i) {
        const Fault& f = options_.faults[i];
        if (f.path != "*" && f.path != req.path) continue;
        bool fire = false;
        {
            // Deterministic: the n-th matching request gets the fault when
            // floor(n * rate) steps up, so rate 0.5 hits every second one.
            std::lock_guard<std::mutex> lock(faultMutex_);
            const uint64_t n = faultHits_[i]++;
            // With rate 0.25 the products for n = 0 to 4 are 0, 0.25, 0.5, 0.75 and 1, so the
            // floor first steps up on the fourth request. Rate 1 steps up each time and rate 0
            // never does.
            fire = std::floor((n + 1) * f.rate) > std::floor(n * f.rate);
        }
        if (!fire) continue;
        switch (f.kind) {
        case Fault::Kind::Slow:
            // The mutex was released above, so a delayed request doesn't hold up the fault
            // counting of others.
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.slowMillis));
            // This leaves only the switch. The loop goes on, so a later fault in the list can
            // still answer the delayed request.
            break; // then answered normally
        case Fault::Kind::Error500:
            answer(res, 500, error(500, "injected server error"));
            return true;
        case Fault::Kind::NotJson:
            res.status = 200;
            res.set_content("<html><body>Service temporarily unavailable</body></html>", "text/html");
            return true;
        case Fault::Kind::Drop:
            // Headers promise a body that never comes: the connection is cut.
            res.status = 200;
            // 64 bytes are announced but the provider returns false at once, which makes httplib
            // give up on the response and close the connection.
            res.set_content_provider(
                64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return true;
        }
    }
    return false;
}

void NocturnaServer::routes() {
    // Answers go out at once, not held back waiting for an acknowledgement.
    http_->set_tcp_nodelay(true);
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) { record(req, res.status); });
    // Faults strike after the request has been read whole, as a failing
    // service would.
    auto withFaults = [this](void (NocturnaServer::*handler)(const httplib::Request&, httplib::Response&)) {
        // The inner lambda copies the member pointer, since it is called long after this wrapper
        // has returned.
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            if (!applyFault(req, res)) (this->*handler)(req, res);
        };
    };
    // httplib takes the first registered pattern that matches, so the fixed paths and the social
    // routes must be added before the catch-all "/.*" below, which would otherwise swallow them.
    http_->Get(kTokenPath, withFaults(&NocturnaServer::handleToken));
    http_->Get(kConfigPath, withFaults(&NocturnaServer::handleConfig));
    // The social handlers are added without withFaults, so the fault rules do not touch them.
    if (social_) social_->addRoutes(*http_);
    const auto call = withFaults(&NocturnaServer::handleCall);
    http_->Post(R"(/.*)", call);
    http_->Put(R"(/.*)", call);
    http_->Get(R"(/.*)", call);
    http_->Delete(R"(/.*)", call);
}

// Issues an access token for HTTP Basic credentials. The grant type is checked first (400), then
// the credentials (401), and a token is stored only after both pass.
void NocturnaServer::handleToken(const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("grant_type") != "client_credentials") {
        Json::Value e = error(400, "unsupported_grant_type");
        answer(res, 400, e);
        return;
    }
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Basic ";
    // Stays false when the header is missing or has another scheme, since base64Decode isn't
    // called then. The test below therefore refuses that case just like undecodable text.
    bool decoded = false;
    const std::string pair =
        auth.compare(0, prefix.size(), prefix) == 0 ? base64Decode(auth.substr(prefix.size()), decoded) : std::string();
    if (!decoded || !sameText(pair, options_.clientId + ":" + options_.clientSecret)) {
        res.set_header("WWW-Authenticate", "Basic realm=\"nocturna\"");
        answer(res, 401, error(401, "invalid_client"));
        return;
    }
    const std::string token = randomHex32();
    // The store gets the absolute expiry time, while the client is told the lifetime in seconds
    // and needs no clock in step with the server's.
    store_.putToken(token, now() + options_.tokenSeconds);
    Json::Value doc(Json::objectValue);
    doc["access_token"] = token;
    doc["token_type"] = "bearer";
    doc["expires_in"] = Json::Int64(options_.tokenSeconds);
    answer(res, 200, doc);
}

void NocturnaServer::handleConfig(const httplib::Request&, httplib::Response& res) {
    // The file is opened on each request, so an edited document is served without a restart. Its
    // text is sent as it is, without a check that it is valid JSON.
    std::ifstream in(options_.configPath, std::ios::binary);
    if (options_.configPath.empty() || !in) {
        answer(res, 404, error(404, "no configuration document"));
        return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    res.status = 200;
    res.set_content(all.str(), "application/json");
}

// Checks go from general to specific: token (401), path (404), method (405), body (400), then
// device and player. Each failure answers and returns, so the branches at the end can rely on all
// that was checked before.
void NocturnaServer::handleCall(const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.has_param("access_token") ? req.get_param_value("access_token") : std::string();
    if (!store_.tokenValid(token, now())) {
        answer(res, 401, error(401, token.empty() ? "invalid_token: no access token" : "invalid_token: unknown or expired"));
        return;
    }
    const std::string& path = req.path;
    const std::string& method = req.method;
    static const char* const kPaths[] = {"/statistics/devices",     "/statistics/requests",    "/statistics/facebookInfo",
                                         "/players/requests",       "/players/highscores",     "/players/level",
                                         "/players/sync",           "/players/load",           "/devices/dailygift/save",
                                         "/devices/dailygift/check", "/leaderboard",            "/friends/levels"};
    bool known = false;
    for (const char* p : kPaths) known = known || path == p;
    if (!known) {
        answer(res, 404, error(404, "no such call"));
        return;
    }
    const bool put = method == "PUT";
    // All calls are POST, except that /players/requests also takes PUT: POST sends requests to
    // friends, PUT consumes received ones.
    if (method != "POST" && !(put && path == "/players/requests")) {
        answer(res, 405, error(405, "method not allowed"));
        return;
    }
    Json::Value body;
    if (!parseJson(req.body, body) || !body.isObject()) {
        answer(res, 400, error(400, "the body is not a JSON object"));
        return;
    }
    const int64_t t = now();

    // ---- the calls without a device
    if (path == "/leaderboard" || path == "/friends/levels") {
        // The first id is the player and the rest are friends. [7, 8, 9] stores 8 and 9 as friends
        // of 7; the leaderboard is asked for all three, the friends' levels only for 8 and 9. Ids
        // given as text are skipped by ids(), so a list of only those is answered as missing.
        const std::vector<int64_t> list = ids(member(body, "friendsIds"));
        if (list.empty()) {
            answer(res, 400, error(400, "friendsIds is missing"));
            return;
        }
        std::vector<int64_t> friends(list.begin() + 1, list.end());
        store_.setFriends(list[0], friends);
        Json::Value doc = ok();
        if (path == "/leaderboard") {
            const Json::Value& level = member(body, "level");
            if (!level.isInt()) {
                answer(res, 400, error(400, "level is missing"));
                return;
            }
            doc["level"] = level.asInt();
            doc["records"] = store_.leaderboard(list, level.asInt());
        } else {
            doc["friendsLevels"] = store_.friendsLevels(friends);
        }
        answer(res, 200, doc);
        return;
    }

    // ---- the device: a full record is stored, ids alone must be known
    const Json::Value& device = member(body, "deviceInformation");
    const std::string corvel = text(member(device, "corvelId"));
    const std::string persistent = text(member(device, "persistentId"));
    if (corvel.empty() || persistent.empty()) {
        answer(res, 400, error(400, "deviceInformation needs corvelId and persistentId"));
        return;
    }
    // The "model" field tells a full record from bare ids. The 404 with message "5" lets the game
    // know that this device has no record here.
    if (device.isMember("model")) {
        store_.saveDevice(device, t);
    } else if (!store_.deviceKnown(corvel, persistent)) {
        answer(res, 404, unknown("5", "unknown device"));
        return;
    }

    // ---- the player: a profile is stored, a token alone must be known
    const Json::Value& player = member(body, "playerInformation");
    // 0 when no token was sent or it doesn't start with digits. Calls outside /players/ may go on
    // without a player, so later code must test for it.
    const int64_t playerId = socialIdOf(text(member(player, "accessToken")));
    const Json::Value& profile = member(player, "facebookInfo");
    // rfind with position 0 can only match at the start, so this is a "begins with" test.
    const bool needsPlayer = path.rfind("/players/", 0) == 0 || path == "/statistics/facebookInfo";
    bool playerKnown = false;
    // A profile counts only if it has a name. Without one the player must already be in the store,
    // just as if the token had come alone.
    if (playerId > 0 && profile.isObject() && !text(member(profile, "name")).empty()) {
        store_.savePlayer(playerId, profile, t);
        playerKnown = true;
    } else if (playerId > 0) {
        playerKnown = store_.playerKnown(playerId);
    }
    if (needsPlayer && !playerKnown) {
        answer(res, 404, unknown("6", "unknown profile"));
        return;
    }

    Json::Value doc = ok();
    if (path == "/statistics/devices" || path == "/statistics/facebookInfo") {
        // The records above were all there is to keep.
    } else if (path == "/statistics/requests") {
        store_.addInvites(corvel, member(body, "idFriendList"), t);
    } else if (path == "/players/requests" && put) {
        doc["consumed"] = store_.consumeRequests(playerId, ids(member(body, "idRequestList")));
    } else if (path == "/players/requests") {
        const std::string action = text(member(body, "action"));
        const Json::Value& item = member(body, "idItemFK");
        // Checked before the loop, so a bad request stores nothing for any friend.
        if (action.empty() || !item.isInt()) {
            answer(res, 400, error(400, "action and idItemFK are needed"));
            return;
        }
        for (int64_t to : ids(member(body, "idFacebookFriendList")))
            store_.addRequest(playerId, to, action, item.asInt(), text(member(body, "dateGenerated")));
    } else if (path == "/players/highscores" || path == "/players/level") {
        const Json::Value& level = member(body, "level");
        const Json::Value& score = member(body, "score");
        if (!level.isInt() || !score.isInt()) {
            answer(res, 400, error(400, "level and score are needed"));
            return;
        }
        if (path == "/players/level") {
            // The level just unlocked; the score is the won level's.
            if (!playableLevel(level.asInt())) {
                answer(res, 400, error(400, "no such level"));
                return;
            }
            store_.raiseLevel(playerId, level.asInt());
            // Unlocking level 8 with score 5000 records 5000 for level 7. Unlocking level 1 would
            // mean level 0, which scoredLevel refuses, so only the level is kept. A score out of
            // range is likewise left out without an error.
            if (scoredLevel(level.asInt() - 1, score.asInt()))
                store_.raiseHighscore(playerId, level.asInt() - 1, score.asInt());
        } else {
            // Here the score is the whole point of the call, so a bad one is answered with 400
            // instead of being skipped.
            if (!scoredLevel(level.asInt(), score.asInt())) {
                answer(res, 400, error(400, "no such level or score"));
                return;
            }
            store_.raiseHighscore(playerId, level.asInt(), score.asInt());
        }
        doc["highscores"] = store_.highscores(playerId);
    } else if (path == "/players/sync" || path == "/players/load") {
        // Sync first takes in the game's progress and then answers exactly as load does, so the
        // game gets back the state after its own data went in.
        if (path == "/players/sync") {
            const Json::Value& current = member(body, "currentLevel");
            if (current.isInt() && playableLevel(current.asInt())) store_.raiseLevel(playerId, current.asInt());
            const Json::Value& scores = member(body, "highscores");
            if (scores.isArray()) {
                // Each entry is judged alone: one that is malformed or out of range is skipped and
                // the rest are still stored.
                for (const Json::Value& s : scores) {
                    const Json::Value& l = member(s, "level");
                    const Json::Value& v = member(s, "score");
                    if (l.isInt() && v.isInt() && scoredLevel(l.asInt(), v.asInt()))
                        store_.raiseHighscore(playerId, l.asInt(), v.asInt());
                }
            }
        }
        doc["currentLevel"] = store_.playerLevel(playerId);
        doc["highscores"] = store_.highscores(playerId);
        doc["requests"] = store_.pendingRequests(playerId);
    } else if (path == "/devices/dailygift/save") {
        const Json::Value& passed = member(body, "secondsPassed");
        // The game sends the age of the gift, not a date, so its own clock doesn't matter: at t =
        // 1000000 a gift taken 3600 seconds ago is stored as 996400. A missing or negative age
        // counts as now.
        const int64_t at = passed.isIntegral() && passed.asInt64() >= 0 ? t - passed.asInt64() : t;
        store_.saveGiftTime(corvel, persistent, at);
    } else if (path == "/devices/dailygift/check") {
        const int64_t last = store_.giftTime(corvel, persistent);
        // A negative stored time means there is nothing to wait for. A gift taken 3600 seconds ago
        // leaves 86400 - 3600 = 82800 seconds; after a full day the difference would go negative
        // and is held at 0.
        const int64_t remaining = last < 0 ? 0 : std::max<int64_t>(0, last + kGiftPeriod - t);
        doc["timeRemaining"] = Json::Int64(remaining);
        // Without a player the list is sent as an empty array, so the field keeps its type.
        doc["friendsLevels"] = playerId > 0 ? store_.friendsLevels(store_.friendsOf(playerId))
                                            : Json::Value(Json::arrayValue);
    }
    answer(res, 200, doc);
}
