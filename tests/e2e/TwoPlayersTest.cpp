// Two players on one machine, end to end: two real game processes
// (headless, paced in real time, driven by --script through the touch
// dispatcher and the native entry points) and the real development service
// with its stand-in social network, on a free loopback port.
//
// Morgana asks her friend Bob for a life; Bob's sync takes the ask in, he
// accepts it and so gives her one; her next sync brings the gift and she
// takes it. She beats level 1, and Bob's leaderboard for level 1 shows her
// score. On a second profile (a new device) she gets her progress back.
//
// Every wait is on something observable (a process ending, the service's
// database); each game run has a generous deadline of its own. The whole
// story runs with the service on SQLite and again on PostgreSQL.

#include "engine/settings/SettingsStore.h"
#include "Database.h"
#include "PgCluster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRunSeconds = 150; // one game run, however loaded the machine

// The first column of every row `sql` answers, as text (none when the
// database cannot be reached).
std::vector<std::string> firstColumn(const std::string& address, const std::string& sql) {
    std::vector<std::string> out;
    std::string err;
    auto d = db::Database::open(address, err, 1);
    if (!d) return out;
    try {
        const db::Rows r = d->run(db::Sql(sql.c_str()));
        for (size_t i = 0; i < r.size(); ++i) out.push_back(r.text(i, 0));
    } catch (const db::Error&) {
    }
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


// A program started with extra environment, its output in `log`.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
            int stdoutPipe = -1) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ::dup2(stdoutPipe >= 0 ? stdoutPipe : fd, 1);
        ::dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The exit status of `pid`, killing it when it outlives the deadline (-1).
int finish(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class TwoPlayers : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nocturna-e2e-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        ASSERT_NE(made, nullptr);
        dir = made;
        if (GetParam() == db::Engine::Sqlite) {
            db = dir + "/server.sqlite";
        } else {
            ASSERT_TRUE(PgCluster::shared().ok()) << "PostgreSQL did not start: " << PgCluster::shared().error();
            db = PgCluster::shared().freshDatabase();
            ASSERT_FALSE(db.empty()) << PgCluster::shared().error();
        }
        std::ofstream(dir + "/seed.txt") << "friends Morgana Bob\n";

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        server = spawn({NOCTURNA_SERVER_BIN, "--port", "0", "--db", db, "--config", dir + "/data.json", "--social",
                        "--social-seed", dir + "/seed.txt", "--quiet"},
                       {}, dir + "/server.log", fds[1]);
        ::close(fds[1]);
        std::string first;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') first += c;
        ::close(fds[0]);
        ASSERT_FALSE(first.empty()) << readAll(dir + "/server.log");
        base = "http://127.0.0.1:" + first;
        // The web service on, at this address; a sync every two seconds
        // while the map is shown, so a request crosses over quickly.
        std::ofstream(dir + "/data.json") << "{\"iwso\": true, \"sa\": \"" << base << "\", \"psd\": 2}\n";
    }

    void TearDown() override {
        // A run a failed step left behind does not outlive the test.
        for (pid_t pid : games) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        if (server > 0) {
            ::kill(server, SIGTERM);
            EXPECT_EQ(finish(server, 20), 0) << "the service did not stop cleanly";
        }
        if (!HasFailure()) fs::remove_all(dir);
        else std::printf("the runs' output and the profiles are kept in %s\n", dir.c_str());
    }

    // Starts a game for `player` on the profile folder `profile` playing
    // `script`; `extra` arguments go before it.
    pid_t startGame(const std::string& run, const std::string& player, const std::string& profile,
                    const std::string& script, std::vector<std::string> extra = {}) {
        const std::string file = dir + "/" + run + ".script";
        std::ofstream(file) << script;
        std::vector<std::string> args = {NOCTURNA_GAME_BIN, "--headless", "--realtime", "--seed", "16"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("--script");
        args.push_back(file);
        const pid_t pid = spawn(args,
                     {"NOCTURNA_DATA_DIR=" + dir + "/" + profile, "NOCTURNA_CONFIG_HOST=" + base,
                      "NOCTURNA_CONNECTIVITY=1", "NOCTURNA_SOCIAL_HOST=" + base, "NOCTURNA_PLAYER=" + player,
                      "SDL_AUDIODRIVER=dummy"},
                     dir + "/" + run + ".out");
        games.push_back(pid);
        return pid;
    }

    ::testing::AssertionResult ranWell(const std::string& run, pid_t pid) {
        const int status = finish(pid, kRunSeconds);
        if (status == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << run << " ended with " << status << ":\n" << readAll(dir + "/" + run + ".out");
    }

    int saved(const std::string& profile, const std::string& key) {
        return engine::SettingsStore(dir + "/" + profile + "/settings.json").getInt(key, -1);
    }

    // Waits (up to a minute) until `sql` answers a row.
    bool waitForRow(const std::string& sql) {
        for (int i = 0; i < 600; ++i) {
            if (!firstColumn(db, sql).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string dir, db, base;
    pid_t server = -1;
    std::vector<pid_t> games;
};

// The steps both players share: the map is up and the login has put the
// player's own photo on it.
const char* kLoggedIn = "map\nwait 2465\n";

} // namespace

TEST_P(TwoPlayers, AskALifeAcceptItBeatALevelAndMoveToANewDevice) {
    const std::string ids = "SELECT id FROM social_accounts WHERE name = ";
    ASSERT_EQ(firstColumn(db, ids + "'Morgana'"), std::vector<std::string>{"1000001"});
    ASSERT_EQ(firstColumn(db, ids + "'Bob'"), std::vector<std::string>{"1000002"});
    const std::string morgana = "1000001", bob = "1000002";

    // 1. Bob plays on; the inbox button shows once a request is his. He
    //    opens the inbox, ticks everything and accepts: the asked life
    //    goes to Morgana.
    const pid_t bobRun = startGame("bob-inbox", "Bob", "bob",
                                   std::string(kLoggedIn) + "press 9877\npress 7731/9821\npress 7731/9471\n"
                                                            "online-idle\nquit\n");
    // Bob's first sync has reached the service before Morgana asks, so the
    // ask reaches his game while it runs.
    ASSERT_TRUE(waitForRow("SELECT social_id FROM players WHERE social_id = " + bob)) << readAll(dir + "/bob-inbox.out");

    // 2. Morgana asks her friends (the Android side opens the ask popup
    //    from its friend picker; every friend is ticked) and sends.
    const pid_t askRun = startGame("morgana-ask", "Morgana", "morgana",
                                   std::string(kLoggedIn) + "call showAskFriendsPopUp\npress 7732/9471\n"
                                                            "online-idle\nquit\n");
    ASSERT_TRUE(ranWell("morgana-ask", askRun));
    EXPECT_EQ(firstColumn(db, "SELECT action FROM requests WHERE from_id = " + morgana + " AND to_id = " + bob),
              std::vector<std::string>{"ASK"});
    ASSERT_TRUE(ranWell("bob-inbox", bobRun));
    // Bob's sync took the ask in and told the service it was processed.
    EXPECT_EQ(firstColumn(db, "SELECT consumed FROM requests WHERE action = 'ASK' AND to_id = " + bob),
              std::vector<std::string>{"1"});
    EXPECT_EQ(firstColumn(db, "SELECT id_item FROM requests WHERE action = 'GIVE' AND from_id = " + bob +
                           " AND to_id = " + morgana),
              std::vector<std::string>{"11"});

    // 3. Morgana's next sync brings Bob's life; she takes it from her inbox.
    const int livesBefore = saved("morgana", "Lifes");
    ASSERT_GE(livesBefore, 0);
    ASSERT_TRUE(ranWell("morgana-gift",
                        startGame("morgana-gift", "Morgana", "morgana",
                                  std::string(kLoggedIn) + "press 9877\npress 7731/9821\npress 7731/9471\n"
                                                           "online-idle\nquit\n")));
    EXPECT_EQ(saved("morgana", "Lifes"), livesBefore + 1);
    EXPECT_EQ(firstColumn(db, "SELECT consumed FROM requests WHERE action = 'GIVE' AND to_id = " + morgana),
              std::vector<std::string>{"1"});

    // 4. Morgana beats level 1 (its tutorial's swipes, then any move that
    //    lines up three) and the score reaches the service.
    ASSERT_TRUE(ranWell("morgana-level", startGame("morgana-level", "Morgana", "morgana",
                                                   "play\nonline-idle\nquit\n", {"--level", "1"})));
    const int score = saved("morgana", "HighScoreLevel1");
    ASSERT_GT(score, 0);
    EXPECT_GE(saved("morgana", "StarsLevel1"), 1);
    EXPECT_EQ(firstColumn(db, "SELECT score FROM highscores WHERE level = 1 AND social_id = " + morgana),
              std::vector<std::string>{std::to_string(score)});

    // 5. Bob opens level 1 on his map: its leaderboard shows Morgana and her score.
    ASSERT_TRUE(ranWell("bob-leaderboard",
                        startGame("bob-leaderboard", "Bob", "bob",
                                  std::string(kLoggedIn) + "press 1\nsee 7715/40010 Morgana\nsee 7715/40010 " +
                                      std::to_string(score) + "\nquit\n")));

    // 6. Morgana on a new device (a fresh profile): the login brings her
    //    progress back from the service.
    ASSERT_TRUE(ranWell("morgana-new-device", startGame("morgana-new-device", "Morgana", "morgana-tablet",
                                                        std::string(kLoggedIn) + "online-idle\nquit\n")));
    EXPECT_EQ(saved("morgana-tablet", "HighScoreLevel1"), score);
    EXPECT_EQ(saved("morgana-tablet", "StarsLevel1"), saved("morgana", "StarsLevel1"));
    EXPECT_TRUE(engine::SettingsStore(dir + "/morgana-tablet/settings.json").getBool("levelUnlocked2", false));
}

INSTANTIATE_TEST_SUITE_P(OnBoth, TwoPlayers, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres),
                         [](const ::testing::TestParamInfo<db::Engine>& p) {
                             return std::string(p.param == db::Engine::Sqlite ? "SQLite" : "PostgreSQL");
                         });
