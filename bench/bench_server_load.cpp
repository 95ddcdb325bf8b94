// The development service under load: N simulated players on loopback
// against K nocturna-server processes sharing one database (SQLite or a
// throw-away PostgreSQL cluster). Each player is set up as the game would
// be (a session from the social role, the device report, the profile);
// then client threads, each standing for many players, run the game's call
// mix closed-loop for a few seconds, as a load balancer would spread it
// over the K processes: a token, a sync of 140 levels (the call the game
// makes most), and now and then an ask to a friend (a write, acknowledged
// with 200) and the load of a player. Reported: completed calls per second,
// syncs per second, p50 and p99 latency and errors.
//
// KillOne runs 4 processes and kills one with SIGKILL halfway; its clients
// go on to the others. Every write that was answered 200 must be in the
// database afterwards ("lost" counts those that are not).
//
// NOCTURNA_BENCH_FRAMES (the brief run of CI) shrinks every case to a few
// dozen players for a fraction of a second.

#include "Database.h"
#include "PgCluster.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool brief() { return std::getenv("NOCTURNA_BENCH_FRAMES") != nullptr; }

Json::Value parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

struct Process {
    pid_t pid = -1;
    int port = 0;
};

// One nocturna-server on `db`, its port read from its first line.
Process startServer(const std::string& db, const std::string& folder, int index) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    Process p;
    p.pid = ::fork();
    if (p.pid == 0) {
        ::dup2(fds[1], 1);
        const int log = ::open((folder + "/server" + std::to_string(index) + ".log").c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) ::dup2(log, 2);
        ::close(fds[0]);
        ::execl(NOCTURNA_SERVER_BIN, NOCTURNA_SERVER_BIN, "--port", "0", "--db", db.c_str(), "--social", "--quiet",
                "--rate", "0", "--db-connections", "16", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string first;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') first += c;
    ::close(fds[0]);
    p.port = std::atoi(first.c_str());
    return p;
}

void stopServer(Process& p, bool hard) {
    if (p.pid <= 0) return;
    ::kill(p.pid, hard ? SIGKILL : SIGTERM);
    ::waitpid(p.pid, nullptr, 0);
    p.pid = -1;
}

struct Player {
    std::string session;
    int64_t id = 0;
    Json::Value device;
};

struct Figures {
    std::atomic<int64_t> calls{0}, syncs{0}, errors{0};
    std::mutex mutex;
    std::vector<double> latencies; // ms
    std::vector<std::string> acknowledged; // markers of writes answered 200
};

// The load of one benchmark case.
class Load {
public:
    Load(bool postgres, int processes, int players) : folder_("nocturna-load") {
        if (postgres) {
            PgCluster& pg = PgCluster::shared();
            if (!pg.ok()) {
                error_ = "PostgreSQL did not start: " + pg.error();
                return;
            }
            db_ = pg.freshDatabase();
        } else {
            db_ = "sqlite:" + folder_.path + "/server.sqlite";
        }
        // The schema is made once, before the processes start together.
        const std::string migrate = std::string(NOCTURNA_SERVER_BIN) + " migrate --db '" + db_ + "' >/dev/null";
        if (db_.empty() || std::system(migrate.c_str()) != 0) {
            error_ = "cannot make the database";
            return;
        }
        for (int i = 0; i < processes; ++i) {
            servers_.push_back(startServer(db_, folder_.path, i));
            if (servers_.back().port <= 0) {
                error_ = "a server did not start";
                return;
            }
        }
        setUp(players);
    }
    ~Load() {
        for (Process& p : servers_) stopServer(p, false);
    }
    const std::string& error() const { return error_; }

    // Runs the call mix for `seconds` with `threads` clients; kills process
    // 0 halfway when `killOne`.
    void run(double seconds, int threads, bool killOne, Figures& f) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int t = 0; t < threads; ++t) clients.emplace_back([&, t] { client(t, stop, f); });
        const auto half = std::chrono::duration<double>(seconds / 2);
        std::this_thread::sleep_for(half);
        if (killOne) {
            stopServer(servers_[0], true);
            dead_.store(0);
        }
        std::this_thread::sleep_for(half);
        stop = true;
        for (auto& c : clients) c.join();
    }

    // Markers of acknowledged writes that are not in the database.
    int64_t lost(const std::vector<std::string>& acknowledged) {
        std::string err;
        auto d = db::Database::open(db_, err, 1);
        if (!d) return static_cast<int64_t>(acknowledged.size());
        std::set<std::string> stored;
        const db::Rows r = d->run("SELECT date_generated FROM requests");
        for (size_t i = 0; i < r.size(); ++i) stored.insert(r.text(i, 0));
        int64_t missing = 0;
        for (const std::string& m : acknowledged) missing += stored.count(m) == 0;
        return missing;
    }

private:
    struct TempDir {
        explicit TempDir(const char* prefix) {
            std::string p = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
            path = ::mkdtemp(p.data());
        }
        ~TempDir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::string path;
    };

    // Logins, device reports and profiles, spread over the processes.
    void setUp(int n) {
        players_.resize(static_cast<size_t>(n));
        std::vector<std::thread> threads;
        const int workers = std::min(n, 32);
        std::atomic<bool> failed{false};
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                httplib::Client c("127.0.0.1", servers_[static_cast<size_t>(w) % servers_.size()].port);
                c.set_tcp_nodelay(true);
                const std::string token = fetchToken(c);
                for (int i = w; i < n; i += workers) {
                    Player& p = players_[static_cast<size_t>(i)];
                    Json::Value login(Json::objectValue);
                    login["name"] = "player " + std::to_string(i);
                    auto r = c.Post("/social/login", compact(login), "application/json");
                    if (!r || r->status != 200) {
                        failed = true;
                        return;
                    }
                    const Json::Value doc = parse(r->body);
                    p.session = doc["token"].asString();
                    p.id = std::atoll(doc["id"].asString().c_str());
                    p.device["corvelId"] = "corvel-" + std::to_string(i);
                    p.device["persistentId"] = "persistent-" + std::to_string(i);
                    Json::Value body(Json::objectValue);
                    body["deviceInformation"] = p.device;
                    body["deviceInformation"]["model"] = "Pixel Witch";
                    body["playerInformation"]["accessToken"] = p.session;
                    body["playerInformation"]["facebookInfo"]["name"] = "player " + std::to_string(i);
                    auto d = c.Post(("/statistics/devices?access_token=" + token).c_str(), compact(body),
                                    "application/json");
                    if (!d || d->status != 200) failed = true;
                }
            });
        }
        for (auto& t : threads) t.join();
        if (failed) error_ = "setting the players up failed";
        // A sync of 140 levels: every regular level and secret level.
        Json::Value scores(Json::arrayValue);
        for (int l = 1; l <= 140; ++l) {
            Json::Value e(Json::objectValue);
            e["level"] = l <= 120 ? l : 10000 + (l - 120);
            e["score"] = 1000 + l;
            scores.append(e);
        }
        scores_ = scores;
    }

    static std::string fetchToken(httplib::Client& c) {
        auto r = c.Get("/oauth/token?grant_type=client_credentials",
                       {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}});
        return r && r->status == 200 ? parse(r->body)["access_token"].asString() : std::string();
    }

    void client(int t, std::atomic<bool>& stop, Figures& f) {
        std::mt19937 rng(static_cast<uint32_t>(t) * 7919u + 1u);
        size_t target = static_cast<size_t>(t) % servers_.size();
        std::unique_ptr<httplib::Client> c;
        auto connect = [&] {
            // A dead process is left for the next, as a balancer would.
            while (static_cast<int>(target) == dead_.load()) target = (target + 1) % servers_.size();
            c = std::make_unique<httplib::Client>("127.0.0.1", servers_[target].port);
            c->set_keep_alive(true);
            c->set_tcp_nodelay(true);
            c->set_connection_timeout(2);
            c->set_read_timeout(5);
        };
        connect();
        std::vector<double> lat;
        std::vector<std::string> acked;
        std::string token;
        int64_t n = 0;
        while (!stop.load()) {
            const Player& p = players_[rng() % players_.size()];
            const auto begin = std::chrono::steady_clock::now();
            int status = -1;
            std::string kind;
            std::string marker;
            if (token.empty() || n % 10 == 0) {
                kind = "token";
                auto r = c->Get("/oauth/token?grant_type=client_credentials",
                                {{"Authorization", "Basic bm9jdHVybmFhcHA6ZGV2c2VjcmV0"}});
                status = r ? r->status : -1;
                if (status == 200) token = parse(r->body)["access_token"].asString();
            } else {
                Json::Value body(Json::objectValue);
                body["deviceInformation"] = p.device;
                body["playerInformation"]["accessToken"] = p.session;
                std::string path;
                if (n % 10 == 5) {
                    // An ask to another player: a write that must not be lost.
                    marker = "w" + std::to_string(t) + "-" + std::to_string(n);
                    path = "/players/requests";
                    body["action"] = "ASK";
                    body["idItemFK"] = 11;
                    body["dateGenerated"] = marker;
                    body["idFacebookFriendList"].append(Json::Int64(players_[rng() % players_.size()].id));
                } else if (n % 10 == 9) {
                    path = "/players/load";
                } else {
                    path = "/players/sync";
                    body["currentLevel"] = static_cast<int>(1 + rng() % 121);
                    body["highscores"] = scores_;
                    body["requests"] = Json::Value(Json::arrayValue);
                }
                kind = path;
                auto r = c->Post((path + "?access_token=" + token).c_str(),
                                 {{"Idempotency-Key", "c" + std::to_string(t) + "-" + std::to_string(n)}},
                                 compact(body), "application/json");
                status = r ? r->status : -1;
            }
            ++n;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            if (status == 200) {
                lat.push_back(ms);
                ++f.calls;
                if (kind == "/players/sync") ++f.syncs;
                if (!marker.empty()) acked.push_back(marker);
            } else {
                ++f.errors;
                if (status == -1) {
                    token.clear();
                    connect();
                }
            }
        }
        std::lock_guard<std::mutex> lock(f.mutex);
        f.latencies.insert(f.latencies.end(), lat.begin(), lat.end());
        f.acknowledged.insert(f.acknowledged.end(), acked.begin(), acked.end());
    }

    TempDir folder_;
    std::string db_, error_;
    std::vector<Process> servers_;
    std::vector<Player> players_;
    Json::Value scores_;
    std::atomic<int> dead_{-1};
};

double percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Args: engine (0 SQLite, 1 PostgreSQL), processes, players, kill one (0/1).
void ServerLoad(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    const int processes = static_cast<int>(state.range(1));
    const int players = brief() ? 40 : static_cast<int>(state.range(2));
    const bool killOne = state.range(3) == 1;
    const double seconds = brief() ? 0.4 : 6.0;
    const int threads = brief() ? 4 : std::min(players, 64);
    for (auto _ : state) {
        Load load(postgres, processes, players);
        if (!load.error().empty()) {
            state.SkipWithError(load.error().c_str());
            return;
        }
        Figures f;
        const auto begin = std::chrono::steady_clock::now();
        load.run(seconds, threads, killOne, f);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(took);
        state.counters["calls/s"] = static_cast<double>(f.calls.load()) / took;
        state.counters["syncs/s"] = static_cast<double>(f.syncs.load()) / took;
        state.counters["p50_ms"] = percentile(f.latencies, 0.50);
        state.counters["p99_ms"] = percentile(f.latencies, 0.99);
        state.counters["errors"] = static_cast<double>(f.errors.load());
        const int64_t lost = load.lost(f.acknowledged);
        state.counters["acked_writes"] = static_cast<double>(f.acknowledged.size());
        state.counters["lost"] = static_cast<double>(lost);
        if (lost > 0) state.SkipWithError("acknowledged writes were lost");
    }
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int engine : {0, 1})
        for (int players : {1000, 10000})
            for (int processes : {1, 4}) b->Args({engine, processes, players, 0});
    for (int engine : {0, 1}) b->Args({engine, 4, 1000, 1});
    b->ArgNames({"postgres", "processes", "players", "kill"});
}

} // namespace

BENCHMARK(ServerLoad)->Apply(Cases)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
