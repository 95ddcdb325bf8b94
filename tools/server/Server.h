#pragma once
// nocturna-server: the development web service of the game. It answers the
// token request and every call of the game's web-service client, keeps its
// data through Storage (SQLite or PostgreSQL), serves the remote
// configuration document from a JSON file, and can inject faults for tests.
// Every process is stateless: what a request needs is in the database, so
// several processes can serve one database. See README.md.

#include "Identity.h"
#include "SocialService.h"
#include "Storage.h"

#include <json/value.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

struct Fault {
    enum class Kind { Slow, Error500, NotJson, Drop };
    std::string path; // a request path, or "*" for every path
    Kind kind = Kind::Slow;
    double rate = 1.0; // 0..1: the share of matching requests that get it

    // "PATH:KIND:RATE", KIND one of slow, 500, notjson, drop. The path may
    // itself hold colons; the last two fields are split off.
    static bool parse(const std::string& text, Fault& out, std::string& error);
};

// What the service lets one request carry.
struct Limits {
    size_t bodyBytes = 256 * 1024;   // a larger body answers 413
    size_t friends = 5000;           // ids a player names as friends (the social network's own cap)
    size_t recipients = 5000;        // receivers of one request to friends
    size_t levels = 140;             // scores of one sync: levels 1-120 and the 20 secret levels
    size_t requestIds = 100;         // requests taken in one call
    double callsPerSecond = 20;      // per token and per player; 0: no limit
    double burst = 40;               // calls a token or player may make at once
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    // The database: an SQLite file ("sqlite:PATH" or a plain path) or
    // "postgresql://...".
    std::string dbPath;
    int dbConnections = 8; // pool size per process (PostgreSQL)
    std::string configPath; // the configuration document; empty: none
    std::vector<Fault> faults;
    int64_t tokenSeconds = 3600; // lifetime of an issued token
    int slowMillis = 3000;       // the delay of a "slow" fault
    std::string clientId;
    std::string clientSecret;
    bool logRequests = true; // one line per request on stderr
    bool social = false;     // the stand-in social network's role too
    std::string socialSeed;  // its seed file of friendships; empty: none
    std::vector<std::string> allowOrigins; // browser origins answered with CORS headers
    Limits limits;
    int readTimeoutSeconds = 5;  // a request whose next bytes take longer is dropped
    int keepAliveSeconds = 2;    // an idle connection is closed after this
    size_t maxWorkers = 2048;    // threads serving connections, made as needed
    int64_t purgeSeconds = 600;  // how often expired rows are removed
    int64_t keepCallsSeconds = 2 * 86400; // how long a call's answer is kept for its resends
    size_t seenCapacity = 1000;  // requests kept for tests (the newest)
};

// One request as it arrived (tests look at exactly what the game sent).
struct SeenRequest {
    std::string method;
    std::string path;
    std::string accessToken; // the query's access_token ("" when absent)
    std::string authorization;
    std::string contentType;
    std::string idempotencyKey;
    std::string body;
    int status = 0;
};

class NocturnaServer {
public:
    static constexpr const char* kConfigPath = "/Nocturna/Android/161/data.json";
    static constexpr const char* kTokenPath = "/oauth/token";
    static constexpr const char* kHealthPath = "/health";

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    NocturnaServer();
    ~NocturnaServer();

    // Opens the database and binds; false with `error` when it cannot.
    bool start(const ServerOptions& options, std::string& error);
    int port() const { return port_; }
    // Serves until stop() (blocking).
    void run();
    void stop();

    Storage& store() { return *storage_; }
    // The social role; null unless options.social.
    SocialService* social() { return social_.get(); }
    // The newest requests (at most options.seenCapacity), oldest first.
    std::vector<SeenRequest> seen() const;
    void clearSeen();
    // Wall clock of the service (seconds); tests move it to expire tokens.
    void setClockOffset(int64_t seconds) { clockOffset_ = seconds; }
    int64_t now() const;
    // Removes expired tokens, sessions and old call answers now.
    int64_t purgeNow();

    // One request as the HTTP layer hands it over: routed by method and
    // path as the listener routes it, through the same fault check and the
    // same short JSON answers for every failure (fuzzing drives it).
    void serve(httplib::Request& req, httplib::Response& res);

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    Handler guarded(Handler h);
    void addRoute(const char* method, const char* pattern, Handler h);
    void routes();
    bool applyFault(const httplib::Request& req, httplib::Response& res);
    bool rateLimited(const std::string& key, httplib::Response& res);
    void handleToken(const httplib::Request& req, httplib::Response& res);
    void handleConfig(const httplib::Request& req, httplib::Response& res);
    void handleHealth(const httplib::Request& req, httplib::Response& res);
    void handleCall(const httplib::Request& req, httplib::Response& res);
    void handleOptions(const httplib::Request& req, httplib::Response& res);
    void addCors(const httplib::Request& req, httplib::Response& res) const;
    void record(const httplib::Request& req, const httplib::Response& res);
    void purgeLoop();

    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<SqlStorage> storage_;
    std::unique_ptr<IdentityCheck> identity_;
    std::unique_ptr<SocialService> social_;
    int port_ = 0;
    int listenFd_ = -1;
    std::atomic<int64_t> clockOffset_{0};
    std::atomic<bool> runCalled_{false}, runEnded_{false};
    bool bound_ = false; // start() succeeded: a socket waits for run()
    mutable std::mutex seenMutex_;
    std::deque<SeenRequest> seen_;
    std::mutex faultMutex_;
    std::vector<uint64_t> faultHits_; // per fault: matching requests so far
    struct Bucket {
        double tokens = 0;
        double at = 0;
    };
    std::mutex rateMutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::mutex purgeMutex_;
    std::condition_variable purgeWake_;
    bool purgeStop_ = false;
    std::thread purger_;
    std::vector<Route> routes_;
    std::string idPrefix_;
    std::atomic<uint64_t> requestCount_{0};
};
