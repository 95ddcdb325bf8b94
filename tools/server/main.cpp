// nocturna-server: the game's development web service (see README.md).

#include "Server.h"

#include "engine/platform/Version.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>

namespace {

// Turns the command line into a one-shot subcommand or a running server. main passes `friends` and
// `migrate` on by the first argument; otherwise it fills a ServerOptions, checks it and starts a
// NocturnaServer with it. Stop signals are blocked before the server starts, then a waiter thread
// turns one into server.stop() while the main thread sits in run(). Bad usage exits with 2 through
// bad(), a failed start or migration with 1.
const char* kUsage =
    "Usage: nocturna-server --port P --db ADDRESS [options]\n"
    "  --port P              port to listen on; 0 picks a free one and prints it\n"
    "                        on the first line of stdout\n"
    "  --db ADDRESS          the database: an SQLite file (sqlite:PATH or a plain\n"
    "                        PATH, created when missing) or postgresql://...\n"
    "  --config FILE         JSON file served as /Nocturna/Android/161/data.json\n"
    "  --fault PATH:KIND:RATE  inject a fault on PATH ('*': every path); KIND is\n"
    "                        slow, 500, notjson or drop; RATE from 0 to 1 (the\n"
    "                        share of those requests that get it); repeatable\n"
    "  --host ADDR           address to bind (default 127.0.0.1)\n"
    "  --token-seconds N     lifetime of an issued token (default 3600)\n"
    "  --slow-ms N           delay of a slow fault in milliseconds (default 3000)\n"
    "  --quiet               no line per request on stderr\n"
    "  --social              also be the stand-in social network (accounts,\n"
    "                        friends, pictures, requests)\n"
    "  --social-seed FILE    lines 'friends NAME NAME' befriended at start\n"
    "  --allow-origin ORIGIN answer this browser origin with CORS headers\n"
    "                        (repeatable; none: no CORS headers)\n"
    "  --rate N              calls per second per token (default 20; 0: no limit)\n"
    "  --db-connections N    database connections per process (default 8)\n"
    "  --version             print the version (and revision) and exit\n"
    "  --help                show this help\n"
    "   or: nocturna-server migrate --db ADDRESS\n"
    "                        brings the database's schema up to date and ends\n"
    "   or: nocturna-server friends add NAME NAME [--db ADDRESS]\n"
    "                        befriends two players (the database defaults to\n"
    "                        $NOCTURNA_SERVER_DB, else the one scripts/play\n"
    "                        --player shares: $XDG_DATA_HOME/nocturna/server.sqlite)\n"
    "The client id and secret are the game's development ones unless\n"
    "NOCTURNA_CLIENT_ID / NOCTURNA_CLIENT_SECRET are set. SIGTERM or SIGINT\n"
    "stops the server cleanly.\n";

// Null fails like bad text, so the result of value() can go straight in. strtol stops at the first
// character it cannot use: "80x" leaves end on 'x' and is refused. A number too big for long comes
// back clamped to the limit of long, which the callers' ranges exclude. `out` is written only on
// success.
bool parseInt(const char* s, long lo, long hi, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A variable set to an empty string counts as unset. `fallback` must not be null, since a
// std::string is made from it.
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string(fallback);
}

// The database every profile's `scripts/play --online --player` shares.
std::string sharedDatabase() {
    // XDG_DATA_HOME goes before HOME; with neither set the result is empty, which leaves `friends`
    // without a default database.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) return std::string(xdg) + "/nocturna/server.sqlite";
    if (home && *home) return std::string(home) + "/.local/share/nocturna/server.sqlite";
    return std::string();
}

int bad(const std::string& text) {
    std::fprintf(stderr, "nocturna-server: %s (try --help)\n", text.c_str());
    return 2;
}

// `nocturna-server migrate --db ADDRESS`: the schema's migrations alone.
int migrate(int argc, char** argv) {
    std::string db;
    // Starts at 2 because argv[1] is the word migrate. A --db without a value fails the i + 1 test
    // and is reported like an unknown argument; a repeated --db replaces the earlier one.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--db") == 0 && i + 1 < argc) db = argv[++i];
        else return bad(std::string("migrate takes --db ADDRESS, not '") + argv[i] + "'");
    }
    if (db.empty()) return bad("migrate needs --db ADDRESS");
    makeFolderOf(db);
    std::string err;
    const int version = SqlStorage::migrate(db, err);
    if (version < 0) {
        // The local string db does not hide the namespace: a name before :: is looked up among
        // namespaces, types and templates only.
        std::fprintf(stderr, "nocturna-server: cannot migrate %s: %s\n", db::Database::printable(db).c_str(),
                     err.c_str());
        return 1;
    }
    std::printf("schema version %d\n", version);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Subcommands count only as the first argument. The temporary string behind c_str() lives
    // until the full expression ends, long enough for envOr to copy it.
    if (argc > 1 && std::strcmp(argv[1], "friends") == 0)
        return SocialService::command(argc, argv, envOr("NOCTURNA_SERVER_DB", sharedDatabase().c_str()));
    if (argc > 1 && std::strcmp(argv[1], "migrate") == 0) return migrate(argc, argv);
    ServerOptions o;
    o.clientId = envOr("NOCTURNA_CLIENT_ID", "nocturnaapp");
    o.clientSecret = envOr("NOCTURNA_CLIENT_SECRET", "devsecret");
    // Port 0 is a valid request, so o.port alone cannot tell whether --port was given.
    bool portGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the value, so the loop's own ++i then skips it; null when the option is
        // the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("%s\n", engine::versionLine("nocturna-server").c_str());
            return 0;
        } else if (a == "--port") {
            if (!parseInt(value(), 0, 65535, n)) return bad("--port wants 0 to 65535");
            o.port = static_cast<int>(n);
            portGiven = true;
        } else if (a == "--db") {
            const char* v = value();
            if (!v || !*v) return bad("--db wants a database address");
            o.dbPath = v;
        } else if (a == "--config") {
            const char* v = value();
            if (!v || !*v) return bad("--config wants a file");
            o.configPath = v;
        } else if (a == "--fault") {
            const char* v = value();
            if (!v) return bad("--fault wants PATH:KIND:RATE");
            Fault f;
            std::string err;
            if (!Fault::parse(v, f, err)) return bad(err);
            o.faults.push_back(f);
        } else if (a == "--host") {
            const char* v = value();
            if (!v || !*v) return bad("--host wants an address");
            o.host = v;
        } else if (a == "--token-seconds") {
            // The upper limit is 31,536,000 seconds, or 365 days.
            if (!parseInt(value(), 1, 365L * 86400, n)) return bad("--token-seconds wants 1 or more");
            o.tokenSeconds = n;
        } else if (a == "--slow-ms") {
            if (!parseInt(value(), 0, 600000, n)) return bad("--slow-ms wants 0 to 600000");
            o.slowMillis = static_cast<int>(n);
        } else if (a == "--social") {
            o.social = true;
        } else if (a == "--social-seed") {
            const char* v = value();
            if (!v || !*v) return bad("--social-seed wants a file");
            o.socialSeed = v;
        } else if (a == "--allow-origin") {
            const char* v = value();
            if (!v || !*v) return bad("--allow-origin wants an origin (scheme://host[:port])");
            o.allowOrigins.push_back(v);
        } else if (a == "--rate") {
            if (!parseInt(value(), 0, 100000, n)) return bad("--rate wants 0 to 100000");
            o.limits.callsPerSecond = static_cast<double>(n);
            // Twice the rate but at least 1: --rate 20 gives 40, and --rate 0 gives max(1, 0) = 1.
            o.limits.burst = std::max(1.0, 2.0 * static_cast<double>(n));
        } else if (a == "--db-connections") {
            if (!parseInt(value(), 1, 256, n)) return bad("--db-connections wants 1 to 256");
            o.dbConnections = static_cast<int>(n);
        } else if (a == "--quiet") {
            o.logRequests = false;
        } else {
            return bad("unknown option '" + a + "'");
        }
    }
    // Checked after the loop so that options may come in any order and --help or --version work
    // alone.
    if (!portGiven) return bad("--port is needed");
    if (o.dbPath.empty()) return bad("--db is needed");

    // Signals go to one waiting thread only, never into the server's threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // New threads inherit this mask, so it must be set before server.start(). A signal that
    // arrives during the start stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // By default, writing to a connection the peer has closed would end the process; with the
    // signal ignored the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    // Requests are not kept for tests here: a long-running service holds
    // no more memory as they come.
    o.seenCapacity = 0;
    makeFolderOf(o.dbPath);
    NocturnaServer server;
    std::string err;
    if (!server.start(o, err)) {
        std::fprintf(stderr, "nocturna-server: %s\n", err.c_str());
        return 1;
    }
    // With --port 0 the number is known only after start(). The flush matters when stdout is a
    // pipe: it is then block-buffered, and the reader would wait for the line while run() goes on.
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    std::fprintf(stderr, "nocturna-server: listening on %s:%d, database %s\n", o.host.c_str(), server.port(),
                 db::Database::printable(o.dbPath).c_str());

    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        std::fprintf(stderr, "nocturna-server: stopping (signal %d)\n", sig);
        server.stop();
    });
    server.run();
    // run() also ends when the listener fails; let the waiter go then too.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // If a signal has already woken the waiter, the extra SIGTERM is blocked in that thread and
    // does not end the process. If run() ended by itself, it wakes sigwait, and stop() is called
    // after run() has returned. The join is required: destroying a joinable std::thread terminates
    // the program.
    waiter.join();
    std::fprintf(stderr, "nocturna-server: stopped\n");
    return 0;
}
