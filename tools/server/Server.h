#pragma once
// nocturna-server: the development web service of the game. It answers the
// token request and every call of the game's web-service client, keeps its
// data in SQLite (Store), serves the remote configuration document from a
// JSON file, and can inject faults for tests. See README.md.

#include "SocialService.h"
#include "Store.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string dbPath;
    std::string configPath; // the configuration document; empty: none
    std::vector<Fault> faults;
    int64_t tokenSeconds = 3600; // lifetime of an issued token
    int slowMillis = 3000;       // the delay of a "slow" fault
    std::string clientId;
    std::string clientSecret;
    bool logRequests = true; // one line per request on stderr
    bool social = false;     // the stand-in social network's role too
    std::string socialSeed;  // its seed file of friendships; empty: none
};

// One request as it arrived (tests look at exactly what the game sent).
struct SeenRequest {
    std::string method;
    std::string path;
    std::string accessToken; // the query's access_token ("" when absent)
    std::string authorization;
    std::string contentType;
    std::string body;
    int status = 0;
};

class NocturnaServer {
public:
    static constexpr const char* kConfigPath = "/Nocturna/Android/161/data.json";
    static constexpr const char* kTokenPath = "/oauth/token";

    NocturnaServer();
    ~NocturnaServer();

    // Opens the database and binds; false with `error` when it cannot.
    bool start(const ServerOptions& options, std::string& error);
    int port() const { return port_; }
    // Serves until stop() (blocking).
    void run();
    void stop();

    Store& store() { return store_; }
    // The social role; null unless options.social.
    SocialService* social() { return social_.get(); }
    std::vector<SeenRequest> seen() const;
    void clearSeen();
    // Wall clock of the service (seconds); tests move it to expire tokens.
    void setClockOffset(int64_t seconds) { clockOffset_ = seconds; }
    int64_t now() const;

private:
    void routes();
    bool applyFault(const httplib::Request& req, httplib::Response& res);
    void handleToken(const httplib::Request& req, httplib::Response& res);
    void handleConfig(const httplib::Request& req, httplib::Response& res);
    void handleCall(const httplib::Request& req, httplib::Response& res);
    void record(const httplib::Request& req, int status);

    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    Store store_;
    std::unique_ptr<SocialService> social_;
    int port_ = 0;
    std::atomic<int64_t> clockOffset_{0};
    std::atomic<bool> runCalled_{false}, runEnded_{false};
    bool bound_ = false; // start() succeeded: a socket waits for run()
    mutable std::mutex seenMutex_;
    std::vector<SeenRequest> seen_;
    std::mutex faultMutex_;
    std::vector<uint64_t> faultHits_; // per fault: matching requests so far
};
