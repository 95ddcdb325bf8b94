// The development service over any request body, on every route: the first
// byte picks the route (and whether the call carries an idempotency key),
// the rest is the body. The request goes through the same routing, fault
// check and error answers as one from the network, with a valid client
// token and a valid player session so that the bodies reach every call.
// Never a crash or a sanitizer report; every answer is JSON whose
// "response" is its status (the picture excepted), never 5xx, never an
// exception's text in a header.

#include "Server.h"

#include <httplib.h>
#include <json/reader.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

struct Route {
    const char* method;
    const char* path;
};
const Route kRoutes[] = {
    {"POST", "/statistics/devices"},      {"POST", "/statistics/requests"},   {"POST", "/statistics/facebookInfo"},
    {"POST", "/players/requests"},        {"PUT", "/players/requests"},       {"POST", "/players/highscores"},
    {"POST", "/players/level"},           {"POST", "/players/sync"},          {"POST", "/players/load"},
    {"POST", "/devices/dailygift/save"},  {"POST", "/devices/dailygift/check"}, {"POST", "/leaderboard"},
    {"POST", "/friends/levels"},          {"POST", "/oauth/token"},           {"GET", "/oauth/token"},
    {"POST", "/social/login"},            {"GET", "/social/me"},              {"GET", "/social/friends"},
    {"POST", "/social/level"},            {"POST", "/social/requests"},       {"GET", "/social/requests"},
    {"PUT", "/social/requests"},          {"GET", "/1000001/picture"},        {"GET", "/health"},
    {"OPTIONS", "/players/sync"},
};
constexpr size_t kRouteCount = sizeof kRoutes / sizeof kRoutes[0];

const char* kToken = "0123456789abcdef0123456789abcdef";
const char* kSession = "1000001.fuzz";

std::unique_ptr<NocturnaServer> server;
std::string folder;
uint64_t inputs = 0;

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz: %s does not hold: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/nocturna-fuzz-server-XXXXXX";
    folder = ::mkdtemp(pattern.data());
    std::atexit([] {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    ServerOptions o;
    o.dbPath = folder + "/server.sqlite";
    o.clientId = "nocturnaapp";
    o.clientSecret = "devsecret";
    o.logRequests = false;
    o.social = true;
    o.seenCapacity = 0;
    o.purgeSeconds = 0;
    o.limits.callsPerSecond = 0;
    o.allowOrigins = {"https://play.example"};
    server = std::make_unique<NocturnaServer>();
    std::string err;
    if (!server->start(o, err)) broken("the server's start", err);
    server->store().putToken(kToken, server->now() + 365 * 86400);
    server->store().account("Morgana Fay");
    server->store().account("Bob");
    server->store().befriend(1000001, 1000002, 0);
    server->store().putSession(kSession, 1000001, server->now() + 365 * 86400);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Route& route = kRoutes[data[0] % kRouteCount];
    httplib::Request req;
    req.method = route.method;
    req.path = route.path;
    req.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool social = req.path.rfind("/social/", 0) == 0;
    req.params.emplace("access_token", social ? kSession : kToken);
    req.headers.emplace("Content-Type", req.path == "/oauth/token" ? "application/x-www-form-urlencoded"
                                                                    : "application/json");
    req.headers.emplace("Origin", "https://play.example");
    if (req.path == "/oauth/token") req.headers.emplace("Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0");
    if (data[0] & 0x80) req.headers.emplace("Idempotency-Key", "k" + std::to_string(size % 7));
    httplib::Response res;
    server->serve(req, res);

    if (res.status >= 500) broken("no 5xx", std::to_string(res.status) + " " + res.body);
    if (res.has_header("EXCEPTION_WHAT")) broken("no exception text", res.get_header_value("EXCEPTION_WHAT"));
    const bool picture = req.path.find("/picture") != std::string::npos && res.status == 200;
    if (!picture && res.status != 204) {
        Json::Value doc;
        std::istringstream in(res.body);
        std::string errs;
        if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, &errs) || !doc.isObject())
            broken("a JSON answer", req.path + " " + res.body.substr(0, 200));
        if (doc.isMember("response") && doc["response"] != res.status)
            broken("\"response\" is the status", req.path + " " + std::to_string(res.status) + " " + res.body.substr(0, 200));
    }
    // What the calls keep is emptied now and then, so a long run stays small.
    if (++inputs % 20000 == 0) {
        db::Database& d = static_cast<SqlStorage&>(server->store()).database();
        for (const char* sql : {"DELETE FROM requests", "DELETE FROM highscores", "DELETE FROM invites",
                                "DELETE FROM done_calls", "DELETE FROM social_requests", "DELETE FROM devices",
                                "DELETE FROM daily_gifts", "DELETE FROM tokens WHERE token <> $1"})
            d.run(sql, std::string(sql).find("$1") != std::string::npos ? db::Params{kToken} : db::Params{});
    }
    return 0;
}
