#include "Server.h"

#include "engine/core/JsonRead.h"

#include "RandomHex.h"

#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Length of the daily gift's wait, in the same unit as now(): 86400 seconds are 24 hours.
constexpr int64_t kGiftPeriod = 86400;

void answer(httplib::Response& res, int status, const Json::Value& doc) {
    res.status = status;
    res.set_content(doc.toStyledString(), "application/json");
}

// The status is repeated in the body as "response". answer() sets the HTTP status separately, so
// callers pass the same number to both.
Json::Value error(int status, const std::string& text) {
    Json::Value e(Json::objectValue);
    e["response"] = status;
    e["error"] = text;
    return e;
}

void fail(httplib::Response& res, int status, const std::string& text) { answer(res, status, error(status, text)); }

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

// A bad body is refused, never thrown at: the game's own reader for
// outside bytes (its nesting and size limits, no exception escapes).
bool parseJson(const std::string& text, Json::Value& out) {
    std::string error;
    return engine::readOutsideJson(text, out, error);
}

// A missing, null or non-string value gives "", so one test for emptiness covers all of these
// cases.
std::string text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

const Json::Value& member(const Json::Value& doc, const char* key) { return engine::jsonMember(doc, key); }

// The 64-bit ids of an array; others (texts, 2^64 and beyond) are skipped.
std::vector<int64_t> ids(const Json::Value& array) {
    std::vector<int64_t> out;
    if (!array.isArray()) return out;
    for (const Json::Value& v : array)
        if (v.isInt64()) out.push_back(v.asInt64());
    return out;
}

size_t arraySize(const Json::Value& v) { return v.isArray() ? v.size() : 0; }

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

// "%41%42+c" -> "AB c" (form fields; RFC 6749 appendix B).
std::string formDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') out += ' ';
        else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += s[i];
    }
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

// What the game holds: levels 1-121 (121: the last one completed), best
// scores of levels 1-120 and secret levels 10001-10020, never below 0.
bool playableLevel(int level) { return level >= 1 && level <= 121; }
bool scoredLevel(int level, int score) {
    return score >= 0 && ((level >= 1 && level <= 120) || (level >= 10001 && level <= 10020));
}

// An idempotency key: 1 to 64 of [A-Za-z0-9-].
bool validKey(const std::string& k) {
    if (k.empty() || k.size() > 64) return false;
    for (char c : k)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// Connections are served by threads made as they are needed (up to a
// cap), so that idle and slow clients, each holding one, never leave a
// well-behaved request waiting for a free one.
class ElasticPool : public httplib::TaskQueue {
public:
    explicit ElasticPool(size_t max) : max_(max < 1 ? 1 : max) {}
    ~ElasticPool() override { shutdown(); }
    void enqueue(std::function<void()> fn) override {
        std::unique_lock<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(fn));
        if (idle_ == 0 && threads_.size() < max_) threads_.emplace_back([this] { work(); });
        else cond_.notify_one();
    }
    void shutdown() override {
        std::vector<std::thread> all;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            all.swap(threads_);
        }
        cond_.notify_all();
        for (auto& t : all)
            if (t.joinable()) t.join();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            const bool woken = cond_.wait_for(lock, std::chrono::seconds(30), [this] { return stop_ || !jobs_.empty(); });
            --idle_;
            if (!woken && threads_.size() > kKept) {
                // Idle for a while after a crowd: the thread goes (its
                // handle is let go here; nothing of it is touched after).
                const auto self = std::this_thread::get_id();
                for (auto it = threads_.begin(); it != threads_.end(); ++it) {
                    if (it->get_id() != self) continue;
                    it->detach();
                    threads_.erase(it);
                    return;
                }
            }
            if (!woken) continue;
            if (jobs_.empty()) return; // stopping, nothing left
            std::function<void()> fn = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }
    static constexpr size_t kKept = 16; // threads kept however idle
    size_t max_;
    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stop_ = false;
};

// When and as what the request this thread serves began (for its log line).
struct Started {
    std::chrono::steady_clock::time_point at{};
    std::string id;
    bool set = false;
};
thread_local Started tStarted;

std::string utcNow() {
    using namespace std::chrono;
    const auto t = system_clock::now();
    const std::time_t s = system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&s, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf,
                  static_cast<int>(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000));
    return out;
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
NocturnaServer::~NocturnaServer() {
    stop();
    {
        std::lock_guard<std::mutex> lock(purgeMutex_);
        purgeStop_ = true;
    }
    purgeWake_.notify_all();
    if (purger_.joinable()) purger_.join();
}

// Adds the test offset to the real time. Token expiry and gift times both come from here, so
// moving the offset moves them together.
int64_t NocturnaServer::now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + clockOffset_.load();
}

bool NocturnaServer::start(const ServerOptions& options, std::string& err) {
    options_ = options;
    faultHits_.assign(options_.faults.size(), 0);
    idPrefix_ = randomHex32().substr(0, 8);
    storage_ = SqlStorage::open(options_.dbPath, err, options_.dbConnections);
    if (!storage_) {
        err = "cannot open the database " + db::Database::printable(options_.dbPath) + ": " + err;
        return false;
    }
    identity_ = std::make_unique<SessionIdentity>(*storage_);
    if (options_.social) {
        social_ = std::make_unique<SocialService>(*storage_);
        social_->setTokenSeconds(options_.tokenSeconds);
        social_->setLimits(options_.limits.recipients, options_.limits.requestIds);
        if (!options_.socialSeed.empty() && !social_->loadSeed(options_.socialSeed, err)) return false;
    }
    routes();
    // Our own socket set-up: the address may be reused at once, and the
    // socket is remembered to lengthen the queue of waiting connections.
    http_->set_socket_options([this](int fd) {
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenFd_ = fd;
    });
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
    // Hundreds of clients connecting at once wait in the kernel's queue
    // instead of being turned away (listen() again sets its length).
    if (listenFd_ >= 0) ::listen(listenFd_, 4096);
    bound_ = true;
    if (options_.purgeSeconds > 0) purger_ = std::thread([this] { purgeLoop(); });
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

std::vector<SeenRequest> NocturnaServer::seen() const {
    std::lock_guard<std::mutex> lock(seenMutex_);
    return std::vector<SeenRequest>(seen_.begin(), seen_.end());
}

void NocturnaServer::clearSeen() {
    std::lock_guard<std::mutex> lock(seenMutex_);
    seen_.clear();
}

int64_t NocturnaServer::purgeNow() {
    try {
        const int64_t t = now();
        return storage_->purge(t, t - options_.keepCallsSeconds);
    } catch (const db::Error& e) {
        if (options_.logRequests) std::fprintf(stderr, "nocturna-server: purge failed: %s\n", e.what());
        return -1;
    }
}

void NocturnaServer::purgeLoop() {
    std::unique_lock<std::mutex> lock(purgeMutex_);
    while (!purgeStop_) {
        lock.unlock();
        const int64_t n = purgeNow();
        if (n > 0 && options_.logRequests) std::fprintf(stderr, "nocturna-server: purged %lld expired rows\n", (long long)n);
        lock.lock();
        purgeWake_.wait_for(lock, std::chrono::seconds(options_.purgeSeconds), [this] { return purgeStop_; });
    }
}

void NocturnaServer::record(const httplib::Request& req, const httplib::Response& res) {
    const double ms = tStarted.set ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                                tStarted.at)
                                         .count()
                                   : 0.0;
    const std::string id = tStarted.set ? tStarted.id : std::string("-");
    tStarted.set = false;
    if (options_.seenCapacity > 0) {
        SeenRequest s;
        s.method = req.method;
        s.path = req.path;
        s.accessToken = req.has_param("access_token") ? req.get_param_value("access_token") : std::string();
        s.authorization = req.get_header_value("Authorization");
        s.contentType = req.get_header_value("Content-Type");
        s.idempotencyKey = req.get_header_value("Idempotency-Key");
        s.body = req.body;
        s.status = res.status;
        std::lock_guard<std::mutex> lock(seenMutex_);
        seen_.push_back(std::move(s));
        while (seen_.size() > options_.seenCapacity) seen_.pop_front();
    }
    // Time, request id, method, path (never the query: it holds the
    // token), status and latency; never a body, a token or a secret.
    if (options_.logRequests)
        std::fprintf(stderr, "%s nocturna-server: %s %s %s %d %.1fms\n", utcNow().c_str(), id.c_str(),
                     req.method.c_str(), req.path.c_str(), res.status, ms);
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

bool NocturnaServer::rateLimited(const std::string& key, httplib::Response& res) {
    const Limits& l = options_.limits;
    if (l.callsPerSecond <= 0 || key.empty()) return false;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> lock(rateMutex_);
    // Buckets that have filled up again are forgotten, so the table stays
    // as small as the set of tokens in use.
    if (buckets_.size() > 50000) {
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = it->second.tokens + (t - it->second.at) * l.callsPerSecond >= l.burst ? buckets_.erase(it)
                                                                                      : std::next(it);
    }
    auto [it, made] = buckets_.try_emplace(key, Bucket{l.burst, t});
    Bucket& b = it->second;
    b.tokens = std::min(l.burst, b.tokens + (t - b.at) * l.callsPerSecond);
    b.at = t;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return false;
    }
    const int wait = static_cast<int>(std::ceil((1.0 - b.tokens) / l.callsPerSecond));
    res.set_header("Retry-After", std::to_string(std::max(1, wait)));
    fail(res, 429, "too many calls; try again later");
    return true;
}

NocturnaServer::Handler NocturnaServer::guarded(Handler h) {
    // Faults strike after the request has been read whole, as a failing
    // service would. No exception leaves: a database that fails is a 503,
    // anything else a 500, both with a short JSON body and nothing of the
    // exception's text.
    return [this, h](const httplib::Request& req, httplib::Response& res) {
        try {
            if (!applyFault(req, res)) h(req, res);
        } catch (const db::Error& e) {
            if (options_.logRequests) std::fprintf(stderr, "nocturna-server: %s: storage: %s\n", req.path.c_str(), e.what());
            res.headers.clear();
            fail(res, 503, "storage unavailable");
            res.set_header("Retry-After", "1");
        } catch (...) {
            res.headers.clear();
            fail(res, 500, "internal error");
        }
    };
}

void NocturnaServer::routes() {
    // Answers go out at once, not held back waiting for an acknowledgement.
    http_->set_tcp_nodelay(true);
    // Short time-outs: a client that sends nothing for a while loses its
    // connection; an idle kept-alive one is closed soon.
    http_->set_read_timeout(options_.readTimeoutSeconds, 0);
    http_->set_write_timeout(options_.readTimeoutSeconds, 0);
    http_->set_keep_alive_timeout(options_.keepAliveSeconds);
    http_->set_keep_alive_max_count(100);
    http_->set_payload_max_length(options_.limits.bodyBytes);
    const size_t workers = options_.maxWorkers;
    http_->new_task_queue = [workers] { return new ElasticPool(workers); };
    http_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        tStarted.at = std::chrono::steady_clock::now();
        tStarted.id = idPrefix_ + "-" + std::to_string(++requestCount_);
        tStarted.set = true;
        res.set_header("X-Request-Id", tStarted.id);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) { addCors(req, res); });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Answers the HTTP layer makes itself (413 for a body too large, 400
        // for a bad request line) get a JSON body like the others.
        if (res.body.empty()) {
            const int st = res.status;
            fail(res, st, st == 413 ? "the body is too large" : st == 404 ? "no such call" : "bad request");
        }
    });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) { record(req, res); });

    auto member = [this](void (NocturnaServer::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) { (this->*handler)(req, res); };
    };
    addRoute("GET", kTokenPath, member(&NocturnaServer::handleToken));
    addRoute("POST", kTokenPath, member(&NocturnaServer::handleToken));
    addRoute("GET", kConfigPath, member(&NocturnaServer::handleConfig));
    addRoute("GET", kHealthPath, member(&NocturnaServer::handleHealth));
    if (social_)
        social_->addRoutes([this](const char* method, const char* pattern, Handler h) { addRoute(method, pattern, std::move(h)); });
    for (const char* method : {"POST", "PUT", "GET", "DELETE"}) addRoute(method, R"(/.*)", member(&NocturnaServer::handleCall));
    addRoute("OPTIONS", R"(/.*)", member(&NocturnaServer::handleOptions));
}

void NocturnaServer::addRoute(const char* method, const char* pattern, Handler h) {
    Handler g = guarded(std::move(h));
    routes_.push_back({method, std::regex(pattern), g});
    const std::string m = method;
    if (m == "GET") http_->Get(pattern, g);
    else if (m == "POST") http_->Post(pattern, g);
    else if (m == "PUT") http_->Put(pattern, g);
    else if (m == "DELETE") http_->Delete(pattern, g);
    else if (m == "OPTIONS") http_->Options(pattern, g);
}

void NocturnaServer::serve(httplib::Request& req, httplib::Response& res) {
    for (const Route& r : routes_) {
        if (r.method != req.method) continue;
        if (!std::regex_match(req.path, req.matches, r.pattern)) continue;
        r.handler(req, res);
        addCors(req, res);
        return;
    }
    fail(res, 404, "no such call");
}

void NocturnaServer::addCors(const httplib::Request& req, httplib::Response& res) const {
    const std::string origin = req.get_header_value("Origin");
    if (origin.empty()) return;
    for (const std::string& allowed : options_.allowOrigins) {
        if (allowed != origin) continue;
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Vary", "Origin");
        return;
    }
}

void NocturnaServer::handleOptions(const httplib::Request& req, httplib::Response& res) {
    // A browser's preflight: the methods and headers the game's calls use,
    // for an origin the service was told to answer (addCors names it).
    res.status = 204;
    res.set_header("Allow", "GET, POST, PUT, OPTIONS");
    const std::string origin = req.get_header_value("Origin");
    for (const std::string& allowed : options_.allowOrigins) {
        if (allowed != origin) continue;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Idempotency-Key");
        res.set_header("Access-Control-Max-Age", "600");
    }
}

void NocturnaServer::handleHealth(const httplib::Request&, httplib::Response& res) {
    Json::Value doc(Json::objectValue);
    const bool up = storage_->reachable();
    doc["response"] = up ? 200 : 503;
    doc["database"] = up ? "ok" : "unreachable";
    answer(res, up ? 200 : 503, doc);
}

void NocturnaServer::handleToken(const httplib::Request& req, httplib::Response& res) {
    // Token answers are never cached (RFC 6749 5.1), errors included.
    res.set_header("Cache-Control", "no-store");
    res.set_header("Pragma", "no-cache");
    // The game's GET carries everything in the query and the Basic header;
    // the standard form (RFC 6749 4.4) POSTs them as a form, the client's
    // credentials in the Basic header or as the form's client_id and
    // client_secret.
    std::string grant, formId, formSecret;
    bool hasFormId = false;
    if (req.method == "POST") {
        std::istringstream fields(req.body);
        std::string field;
        while (std::getline(fields, field, '&')) {
            const size_t eq = field.find('=');
            const std::string k = formDecode(field.substr(0, eq));
            const std::string v = eq == std::string::npos ? std::string() : formDecode(field.substr(eq + 1));
            if (k == "grant_type") grant = v;
            else if (k == "client_id") formId = v, hasFormId = true;
            else if (k == "client_secret") formSecret = v;
        }
    } else {
        grant = req.get_param_value("grant_type");
    }
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Basic ";
    const bool basic = auth.compare(0, prefix.size(), prefix) == 0;
    if (req.method == "POST" && basic && hasFormId) {
        fail(res, 400, "invalid_request");
        return;
    }
    if (grant.empty()) {
        fail(res, 400, "invalid_request");
        return;
    }
    if (grant != "client_credentials") {
        fail(res, 400, "unsupported_grant_type");
        return;
    }
    std::string pair;
    bool decoded = false;
    if (basic) {
        pair = base64Decode(auth.substr(prefix.size()), decoded);
        // RFC 6749 2.3.1: the id and secret are form-encoded inside Basic.
        const size_t colon = pair.find(':');
        if (decoded && colon != std::string::npos)
            pair = formDecode(pair.substr(0, colon)) + ":" + formDecode(pair.substr(colon + 1));
    } else if (hasFormId) {
        pair = formId + ":" + formSecret;
        decoded = true;
    }
    if (!decoded || !sameText(pair, options_.clientId + ":" + options_.clientSecret)) {
        res.set_header("WWW-Authenticate", "Basic realm=\"nocturna\"");
        fail(res, 401, "invalid_client");
        return;
    }
    const std::string token = randomHex32();
    storage_->putToken(token, now() + options_.tokenSeconds);
    Json::Value doc(Json::objectValue);
    doc["access_token"] = token;
    doc["token_type"] = "bearer";
    doc["expires_in"] = Json::Int64(options_.tokenSeconds);
    answer(res, 200, doc);
}

void NocturnaServer::handleConfig(const httplib::Request&, httplib::Response& res) {
    std::ifstream in(options_.configPath, std::ios::binary);
    if (options_.configPath.empty() || !in) {
        fail(res, 404, "no configuration document");
        return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    res.status = 200;
    res.set_content(all.str(), "application/json");
}

void NocturnaServer::handleCall(const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.has_param("access_token") ? req.get_param_value("access_token") : std::string();
    const int64_t t = now();
    const int tokenState = storage_->tokenState(token, t);
    if (tokenState != 1) {
        res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        fail(res, 401, token.empty()        ? "invalid_token: no access token"
                       : tokenState == -1 ? "invalid_token: expired"
                                          : "invalid_token: unknown");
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
        fail(res, 404, "no such call");
        return;
    }
    const bool put = method == "PUT";
    if (method != "POST" && !(put && path == "/players/requests")) {
        fail(res, 405, "method not allowed");
        return;
    }
    if (rateLimited("token:" + token, res)) return;
    const std::string key = req.get_header_value("Idempotency-Key");
    if (req.has_header("Idempotency-Key") && !validKey(key)) {
        fail(res, 400, "Idempotency-Key is 1 to 64 letters, digits or '-'");
        return;
    }
    Json::Value body;
    if (!parseJson(req.body, body) || !body.isObject()) {
        fail(res, 400, "the body is not a JSON object");
        return;
    }
    const Limits& lim = options_.limits;
    const struct {
        const char* member;
        size_t max;
    } arrays[] = {{"friendsIds", lim.friends + 1},       {"idFacebookFriendList", lim.recipients},
                  {"idFriendList", lim.friends},          {"highscores", lim.levels},
                  {"idRequestList", lim.requestIds}};
    for (const auto& a : arrays) {
        if (arraySize(member(body, a.member)) > a.max) {
            fail(res, 400, std::string(a.member) + " holds more than " + std::to_string(a.max));
            return;
        }
    }

    // ---- the player: only from a session the social network vouches for
    const Json::Value& player = member(body, "playerInformation");
    const std::string social = text(member(player, "accessToken"));
    int64_t playerId = 0;
    if (!social.empty()) {
        playerId = identity_->playerOf(social, t);
        if (playerId <= 0) {
            res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
            fail(res, 401, "invalid_token: not a valid session of the player");
            return;
        }
        // The game takes a new client token for every call, so the
        // player's own calls are counted too.
        if (rateLimited("player:" + std::to_string(playerId), res)) return;
    }

    // ---- the calls without a device: public levels and scores of ids
    if (path == "/leaderboard" || path == "/friends/levels") {
        const std::vector<int64_t> list = ids(member(body, "friendsIds"));
        if (list.empty()) {
            fail(res, 400, "friendsIds is missing");
            return;
        }
        Json::Value doc = ok();
        if (path == "/leaderboard") {
            const Json::Value& level = member(body, "level");
            if (!level.isInt()) {
                fail(res, 400, "level is missing");
                return;
            }
            doc["level"] = level.asInt();
            doc["records"] = storage_->leaderboard(list, level.asInt());
        } else {
            doc["friendsLevels"] = storage_->friendsLevels(std::vector<int64_t>(list.begin() + 1, list.end()));
        }
        answer(res, 200, doc);
        return;
    }

    const Json::Value& device = member(body, "deviceInformation");
    const std::string corvel = text(member(device, "corvelId"));
    const std::string persistent = text(member(device, "persistentId"));
    if (corvel.empty() || persistent.empty()) {
        fail(res, 400, "deviceInformation needs corvelId and persistentId");
        return;
    }

    // The whole call is one transaction; with a key, a call already taken
    // for this caller is answered as it was the first time.
    const std::string caller =
        playerId > 0 ? "p:" + std::to_string(playerId) : "d:" + corvel + "\n" + persistent;
    storage_->atomically([&] {
        Storage::Answer first;
        if (!key.empty() && !storage_->claimCall(caller, key, t, first)) {
            res.status = first.status;
            res.set_content(first.body, "application/json");
            res.set_header("Idempotent-Replayed", "true");
            return;
        }
        res.status = 0;
        res.body.clear();
        // ---- the device: a full record is stored, ids alone must be known
        Json::Value doc = ok();
        int status = 200;
        if (device.isMember("model")) {
            storage_->saveDevice(device, t);
        } else if (!storage_->deviceKnown(corvel, persistent)) {
            doc = unknown("5", "unknown device");
            status = 404;
        }
        // ---- the player: a profile is stored, a session alone must be known
        const Json::Value& profile = member(player, "facebookInfo");
        const bool needsPlayer = path.rfind("/players/", 0) == 0 || path == "/statistics/facebookInfo";
        bool playerKnown = false;
        if (status == 200) {
            if (playerId > 0 && profile.isObject() && !text(member(profile, "name")).empty()) {
                storage_->savePlayer(playerId, profile, t);
                playerKnown = true;
            } else if (playerId > 0) {
                playerKnown = storage_->playerKnown(playerId);
            }
            if (needsPlayer && !playerKnown) {
                doc = unknown("6", "unknown profile");
                status = 404;
            }
        }
        auto refuse = [&](const std::string& why) {
            doc = error(400, why);
            status = 400;
        };
        if (status != 200) {
        } else if (path == "/statistics/devices" || path == "/statistics/facebookInfo") {
            // The records above were all there is to keep.
        } else if (path == "/statistics/requests") {
            storage_->addInvites(corvel, ids(member(body, "idFriendList")), t);
        } else if (path == "/players/requests" && put) {
            doc["consumed"] = storage_->consumeRequests(playerId, ids(member(body, "idRequestList")));
        } else if (path == "/players/requests") {
            const std::string action = text(member(body, "action"));
            const Json::Value& item = member(body, "idItemFK");
            if (action.empty() || action.size() > 32 || !item.isInt()) {
                refuse("action and idItemFK are needed");
            } else {
                std::string date = text(member(body, "dateGenerated"));
                if (date.size() > 32) date.resize(32);
                for (int64_t to : ids(member(body, "idFacebookFriendList")))
                    storage_->addRequest(playerId, to, action, item.asInt(), date);
            }
        } else if (path == "/players/highscores" || path == "/players/level") {
            const Json::Value& level = member(body, "level");
            const Json::Value& score = member(body, "score");
            if (!level.isInt() || !score.isInt()) {
                refuse("level and score are needed");
            } else if (path == "/players/level") {
                // The level just unlocked; the score is the won level's.
                if (!playableLevel(level.asInt())) {
                    refuse("no such level");
                } else {
                    storage_->raiseLevel(playerId, level.asInt());
                    if (scoredLevel(level.asInt() - 1, score.asInt()))
                        storage_->raiseHighscore(playerId, level.asInt() - 1, score.asInt());
                }
            } else if (!scoredLevel(level.asInt(), score.asInt())) {
                refuse("no such level or score");
            } else {
                storage_->raiseHighscore(playerId, level.asInt(), score.asInt());
            }
            if (status == 200) doc["highscores"] = storage_->highscores(playerId);
        } else if (path == "/players/sync" || path == "/players/load") {
            if (path == "/players/sync") {
                const Json::Value& current = member(body, "currentLevel");
                if (current.isInt() && playableLevel(current.asInt())) storage_->raiseLevel(playerId, current.asInt());
                const Json::Value& scores = member(body, "highscores");
                std::vector<std::pair<int, int>> kept;
                if (scores.isArray()) {
                    for (const Json::Value& s : scores) {
                        const Json::Value& l = member(s, "level");
                        const Json::Value& v = member(s, "score");
                        if (l.isInt() && v.isInt() && scoredLevel(l.asInt(), v.asInt()))
                            kept.emplace_back(l.asInt(), v.asInt());
                    }
                }
                storage_->raiseHighscores(playerId, kept);
            }
            doc["currentLevel"] = storage_->playerLevel(playerId);
            doc["highscores"] = storage_->highscores(playerId);
            doc["requests"] = storage_->pendingRequests(playerId);
        } else if (path == "/devices/dailygift/save") {
            const Json::Value& passed = member(body, "secondsPassed");
            const int64_t at = passed.isInt64() && passed.asInt64() >= 0 ? t - passed.asInt64() : t;
            storage_->saveGiftTime(corvel, persistent, at);
        } else if (path == "/devices/dailygift/check") {
            const int64_t last = storage_->giftTime(corvel, persistent);
            const int64_t remaining = last < 0 ? 0 : std::max<int64_t>(0, last + kGiftPeriod - t);
            doc["timeRemaining"] = Json::Int64(remaining);
            // The friends the social network lists for the player.
            doc["friendsLevels"] = playerId > 0 ? storage_->friendsLevels(identity_->friendsOf(playerId))
                                                : Json::Value(Json::arrayValue);
        }
        answer(res, status, doc);
        // A call taken is answered the same way when resent; a refused one
        // (an unknown device or profile, a bad body) is tried anew, since
        // what it lacked may be there by then.
        if (!key.empty() && status == 200) storage_->keepAnswer(caller, key, {status, res.body});
        else if (!key.empty()) storage_->forgetCall(caller, key);
    });
}
