// Flushes handed to the writer thread: the frame does not wait for the
// disk, yet nothing handed over is lost, a failing disk keeps the old file
// whole, and a kill at any moment leaves the old or the new state.

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// A folder for one store's file.
class Folder : public TempFolder {
public:
    Folder() : TempFolder("nocturna-writer") {}
    std::string file() const { return TempFolder::file("settings.json"); }
};

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// State number i: every key follows i, so a torn or mixed file shows.
std::string blobFor(int i) { return std::string(static_cast<size_t>(2000 + (i * 53) % 20000), 'a' + i % 26); }

void writeState(SettingsStore& s, int i) {
    s.setInt("counter", i);
    s.setInt("a", i);
    s.setString("blob", blobFor(i));
    s.setInt("b", i);
}

::testing::AssertionResult holdsState(const SettingsStore& s, int i) {
    if (s.getInt("counter", -1) != i) return ::testing::AssertionFailure() << "counter " << s.getInt("counter", -1);
    if (s.getInt("a", -1) != i || s.getInt("b", -1) != i || s.getString("blob") != blobFor(i))
        return ::testing::AssertionFailure() << "state " << i << " is mixed with another";
    return ::testing::AssertionSuccess();
}

// Runs `body` in a child process and answers its exit status (0: passed).
int inChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

TEST(BackgroundFlush, TheNewestStateLandsAndEveryReaderOfTheFileWaitsForIt) {
    Folder folder;
    SettingsStore s(folder.file());
    s.setBackgroundWrites(true);
    for (int i = 1; i <= 40; ++i) {
        writeState(s, i);
        ASSERT_TRUE(s.flushInBackground());
    }
    {
        // Another store on the same file opens after the queued writes.
        SettingsStore reader(folder.file());
        EXPECT_TRUE(holdsState(reader, 40));
    }
    EXPECT_FALSE(s.isDirty());
    writeState(s, 41);
    EXPECT_TRUE(s.isDirty());
    ASSERT_TRUE(s.flushInBackground());
    writeState(s, 42);
    // flush() waits for 41 and then commits 42 itself: never the other order.
    ASSERT_TRUE(s.flush());
    EXPECT_FALSE(s.isDirty());
    EXPECT_TRUE(holdsState(SettingsStore(folder.file()), 42));
    EXPECT_EQ(s.savingProblem(), "");
}

TEST(BackgroundFlush, AFailingDiskKeepsTheOldFileWholeAndTheNextFlushTriesAgain) {
    struct Fault {
        const char* name;
        std::function<bool(const Folder&)> strike; // false: this fault cannot be made here
        std::function<void(const Folder&)> heal;
    };
    const std::vector<Fault> faults = {
        {"a full disk (the file-size limit refuses the new file's bytes)",
         [](const Folder&) {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit lim{};
             ::getrlimit(RLIMIT_FSIZE, &lim);
             lim.rlim_cur = 1024;
             return ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
         },
         [](const Folder&) {
             rlimit lim{};
             ::getrlimit(RLIMIT_FSIZE, &lim);
             lim.rlim_cur = lim.rlim_max;
             ::setrlimit(RLIMIT_FSIZE, &lim);
         }},
        {"a read-only folder",
         [](const Folder& f) { return ::geteuid() != 0 && ::chmod(f.path().c_str(), 0500) == 0; },
         [](const Folder& f) { ::chmod(f.path().c_str(), 0700); }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        Folder folder;
        const std::string path = folder.file();
        {
            SettingsStore s(path);
            s.setInt("counter", 1);
            s.setInt("a", 1);
            s.setString("blob", "old");
            s.setInt("b", 1);
            ASSERT_TRUE(s.flush());
        }
        const std::string before = readText(path);
        // The fault is made in a child, so the limit stays out of this process.
        const int status = inChild([&] {
            SettingsStore s(path);
            s.setBackgroundWrites(true);
            if (!fault.strike(folder)) return 7;
            writeState(s, 2); // larger than the limit
            s.flushInBackground();
            s.waitForWrites();
            if (s.savingProblem().find("cannot be written") == std::string::npos) return 1;
            if (s.flushInBackground()) return 2; // the failure is told to the next flush
            s.waitForWrites();
            if (!s.isDirty()) return 3;
            if (readText(path) != before) return 4;
            fault.heal(folder);
            if (!s.flushInBackground()) { /* the last failure is still told */ }
            s.waitForWrites();
            if (!s.savingProblem().empty() || s.isDirty()) return 5;
            return holdsState(SettingsStore(path), 2) ? 0 : 6;
        });
        if (status == 7) {
            std::printf("skipped here: %s\n", fault.name);
            continue;
        }
        EXPECT_EQ(status, 0) << "see the return codes in the child";
        EXPECT_TRUE(holdsState(SettingsStore(path), 2));
    }
}

// A child keeps handing states to the writer thread; the parent kills it at
// a random moment. The file is always one whole state, never older than the
// last state a finished flush() stood for.
TEST(BackgroundFlush, AKillDuringABackgroundWriteLeavesTheOldOrTheNewState) {
    Folder folder;
    const std::string path = folder.file();
    std::mt19937 rng(20261225u);
    int lastWhole = 0;
    for (int round = 0; round < 60; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SettingsStore s(path);
            s.setBackgroundWrites(true);
            int i = s.getInt("counter", 0);
            // One state the child vouches for, then background flushes only.
            writeState(s, ++i);
            if (!s.flush() || ::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            for (;;) {
                writeState(s, ++i);
                s.flushInBackground();
            }
        }
        ::close(fds[1]);
        int vouched = -1;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(::read(fds[0], &vouched, sizeof vouched), static_cast<ssize_t>(sizeof vouched));
        const long took = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, std::max(500L, 3 * took))(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;

        SettingsStore check(path);
        ASSERT_EQ(check.loadState(), SettingsStore::LoadState::Loaded) << "round " << round;
        const int counter = check.getInt("counter", -1);
        ASSERT_GE(counter, vouched) << "round " << round << ": a committed state was lost";
        ASSERT_GT(counter, lastWhole) << "round " << round;
        ASSERT_TRUE(holdsState(check, counter)) << "round " << round;
        lastWhole = counter;
    }
}

// What the game does when it ends or leaves for the background: the last
// values are on disk, however the process then goes.
TEST(BackgroundFlush, TheLastValuesSurviveTheEndOfTheProcess) {
    struct Ending {
        const char* name;
        std::function<void()> end;
    };
    const std::vector<Ending> endings = {
        {"background flushes, then a normal exit", [] { std::exit(0); }},
        {"background flushes, then flush() and an abrupt end",
         [] {
             SettingsStore::shared().flush();
             ::_exit(0);
         }},
        {"background flushes, then waiting for the writer and a kill",
         [] {
             SettingsStore::shared().waitForWrites();
             ::kill(::getpid(), SIGKILL);
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Folder folder;
        const int status = inChild([&] {
            engine::DataDir::setOverride(folder.path());
            SettingsStore::reopenShared();
            SettingsStore::shared().setBackgroundWrites(true);
            for (int i = 1; i <= 25; ++i) {
                writeState(SettingsStore::shared(), i);
                SettingsStore::shared().flushInBackground();
            }
            ending.end();
            return 9;
        });
        EXPECT_TRUE(status == 0 || status == 100 + SIGKILL) << status;
        EXPECT_TRUE(holdsState(SettingsStore(folder.file()), 25));
    }
}
