/*
 * Checks the settings store and the profile lock against real files in temporary folders. Many
 * tests write and flush through one store and then open another on the same path, because a
 * reopened store shows what reached the disk rather than what the first one held in memory. The
 * crash tests fork children that flush in a loop and report finished flushes through a pipe; the
 * parent kills them with SIGKILL, waits for them and only then opens the file. Blobs are computed
 * from the counter, so the parent can work out what a whole state must contain.
 */
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {


// Returns the raw bytes, NULs included. A file that cannot be opened also reads as empty text, so
// where "" is expected the test must show by other means that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the old content. The stream closes on return, so a store opened on the next line sees
// the full text.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The order of the result is whatever the folder listing gives, so callers compare the number of
// files or a list of one. Paths start with the folder as passed in.
std::vector<std::string> corruptFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

// The state a writer commits in its flush number i: every key follows i,
// and the blob's size changes with it, so a torn file cannot pass for whole.
void writeState(SettingsStore& s, int writer, int i) {
    s.setInt("writer", writer);
    s.setInt("counter", i);
    s.setInt("a", i);
    // Writer 1 at i = 1 stores 1000 + (37 + 501) % 9000 = 1538 letters 'c', writer 0 stores 1037
    // letters 'b'. Two writers at the same count thus differ in both length and letter.
    s.setString("blob", std::string(static_cast<size_t>(1000 + (i * 37 + writer * 501) % 9000), 'a' + (i + writer) % 26));
    s.setInt("b", i);
}

// Accepts the state of either writer at whatever count, by rebuilding the blob from the two stored
// numbers. The formula has to stay the same as in writeState. A missing counter reads as -1 and
// fails at once.
bool holdsAWholeState(const SettingsStore& s) {
    const int writer = s.getInt("writer", -1), i = s.getInt("counter", -1);
    return i >= 0 && s.getInt("a", -1) == i && s.getInt("b", -1) == i &&
           s.getString("blob") ==
               std::string(static_cast<size_t>(1000 + (i * 37 + writer * 501) % 9000), 'a' + (i + writer) % 26);
}

// Kills `pid`, which flushes in a loop and writes each finished flush's
// number to `ackFd`, at a random moment within its flushing. The moment is
// measured against the child's own first flush, so a slow machine (or
// valgrind) widens the window instead of killing before anything happened.
// The first acknowledgement read here is counted into `lastSeen` and
// `acknowledged`.
template <class Rng>
void killDuringFlushes(pid_t pid, int ackFd, Rng& rng, int& lastSeen, int& acknowledged) {
    const auto start = std::chrono::steady_clock::now();
    int value = 0;
    // Blocks until the child's first report. If the child dies earlier, read() returns 0 instead
    // of hanging, provided the caller has closed its own copy of the pipe's write end; nothing is
    // counted then.
    if (::read(ackFd, &value, sizeof value) == sizeof value) {
        lastSeen = value;
        ++acknowledged;
    }
    const auto firstFlush = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start).count();
    // A first flush seen after 3000 µs gives a kill between 0 and 6000 µs later. The floor of 200
    // µs keeps some spread when the first report arrives almost at once.
    const long window = std::max<long>(200, 2 * static_cast<long>(firstFlush));
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, window)(rng)));
    ::kill(pid, SIGKILL);
}

// Matches both the plain ".tmp" ending and names that carry a process number after it, whichever
// file they belong to.
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    return found;
}

} // namespace

TEST(SettingsStore, EveryTypeSurvivesAFlushAndReopen) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    // Mixes characters JSON has to escape, two-byte and four-byte UTF-8, a NUL, and two bytes that
    // are not valid UTF-8. All of them must come back byte for byte.
    static const char raw[] = "quote\" back\\slash\nnew line, \xc3\xa9t\xc3\xa9, \xf0\x9f\x8e\x83, nul\0end, bad \xff\xfe";
    // The length is passed because a plain conversion would stop at the NUL in the middle; minus 1
    // drops just the closing terminator.
    const std::string oddText(raw, sizeof raw - 1);
    {
        // The block ends this store's life before the file is reopened, so the values below can
        // come from the disk alone.
        SettingsStore s(path);
        EXPECT_EQ(s.loadState(), SettingsStore::LoadState::Fresh);
        s.setBool("flagOn", true);
        s.setBool("flagOff", false);
        s.setInt("intMin", std::numeric_limits<int>::min());
        s.setInt("intMax", std::numeric_limits<int>::max());
        // Larger than 2^53, so a trip through a double would change its last digits.
        s.setInt64("bigId", 1234567890123456789LL);
        s.setFloat("zone", -300.25f);
        s.setFloat("tiny", 1.0e-30f);
        s.setDouble("pi", 3.141592653589793);
        s.setString("empty", "");
        s.setString("odd", oddText);
        // 8 characters, the NUL and 3 more make 12. Without the length the key would be cut to
        // "key with".
        s.setString(std::string("key with\0nul", 12), "v");
        ASSERT_TRUE(s.flush());
    }
    SettingsStore s(path);
    EXPECT_EQ(s.loadState(), SettingsStore::LoadState::Loaded);
    // The defaults passed here and below differ from the stored values, so a lost key cannot pass
    // for a saved one.
    EXPECT_TRUE(s.getBool("flagOn", false));
    EXPECT_FALSE(s.getBool("flagOff", true));
    EXPECT_EQ(s.getInt("intMin", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(s.getInt("intMax", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(s.getInt64("bigId", 0), 1234567890123456789LL);
    EXPECT_EQ(s.getFloat("zone", 0), -300.25f);
    // Compared exactly: 1.0e-30 has no exact binary form, so the file must hold enough digits to
    // give back the same float.
    EXPECT_EQ(s.getFloat("tiny", 0), 1.0e-30f);
    EXPECT_EQ(s.getDouble("pi", 0), 3.141592653589793);
    EXPECT_TRUE(s.has("empty"));
    EXPECT_EQ(s.getString("empty", "def"), "");
    EXPECT_EQ(s.getString("odd"), oddText);
    EXPECT_EQ(s.getString(std::string("key with\0nul", 12)), "v");
    EXPECT_EQ(s.size(), 11u);
}

// Nothing is flushed here; the rules for converting between types are checked on values held in
// memory.
TEST(SettingsStore, MissingKeysAndMismatchedTypesReadTheirDefault) {
    TempFolder tmp;
    SettingsStore s(tmp.file("settings.json"));
    s.setString("text", "12");
    s.setInt("seven", 7);
    s.setInt("one", 1);
    s.setBool("yes", true);
    s.setDouble("half", 2.5);
    s.setDouble("whole", 40.0);
    s.setDouble("huge", 1e300);

    struct IntCase { const char* key; int def; int expected; };
    // A number reads as an int if it is whole and fits: 40.0 gives 40, while 2.5 and 1e300 give
    // the default. True counts as 1, but the text "12" is not parsed.
    for (const IntCase& c : std::vector<IntCase>{
             {"missing", -1, -1}, {"text", 5, 5}, {"seven", 0, 7}, {"yes", 0, 1},
             {"half", 9, 9}, {"whole", 0, 40}, {"huge", 3, 3}}) {
        EXPECT_EQ(s.getInt(c.key, c.def), c.expected) << c.key;
    }
    struct BoolCase { const char* key; bool def; bool expected; };
    for (const BoolCase& c : std::vector<BoolCase>{
             {"missing", true, true}, {"text", true, true}, {"one", false, true},
             {"yes", false, true}, {"half", true, true}}) {
        EXPECT_EQ(s.getBool(c.key, c.def), c.expected) << c.key;
    }
    // Numbers are not turned into text either, so the default comes back.
    EXPECT_EQ(s.getString("seven", "def"), "def");
    EXPECT_EQ(s.getFloat("text", -300.0f), -300.0f);
    EXPECT_EQ(s.getFloat("seven", 0.0f), 7.0f);
    // A float ends near 3.4e38; the default is returned rather than infinity.
    EXPECT_EQ(s.getFloat("huge", 1.5f), 1.5f); // does not fit a float
    EXPECT_EQ(s.getDouble("missing", 0.5), 0.5);
}

TEST(SettingsStore, OnlyFlushedChangesReachTheDisk) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    SettingsStore s(path);
    s.setInt("kept", 1);
    s.setInt("gone", 2);
    ASSERT_TRUE(s.flush());
    // An erase is a pending change like a set: this store sees it at once, the file only after the
    // next flush.
    s.erase("gone");
    s.setInt("unflushed", 3);
    EXPECT_FALSE(s.has("gone"));

    // Opened while the first store still holds unflushed changes, so it must show the state of the
    // first flush.
    SettingsStore before(path);
    EXPECT_TRUE(before.has("gone"));
    EXPECT_FALSE(before.has("unflushed"));

    ASSERT_TRUE(s.flush());
    SettingsStore after(path);
    EXPECT_EQ(after.getInt("kept", 0), 1);
    EXPECT_FALSE(after.has("gone"));
    EXPECT_EQ(after.getInt("unflushed", 0), 3);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// JSON has no way to write NaN or infinity, so such a number in the file could make it unreadable
// at the next start.
TEST(SettingsStore, NonFiniteNumbersAreRefused) {
    TempFolder tmp;
    SettingsStore s(tmp.file("settings.json"));
    s.setDouble("zone", 2.0);
    // The refused value leaves the earlier 2.0 in place, and for a key not yet set, as below, no
    // entry is created.
    s.setDouble("zone", std::numeric_limits<double>::quiet_NaN());
    s.setFloat("inf", std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.getDouble("zone", 0), 2.0);
    EXPECT_FALSE(s.has("inf"));
}

TEST(SettingsStore, AFileFromAnotherBuildLoadsAndKeepsKeysItDoesNotKnow) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    // Hand-written, as an older or newer build might have left it.
    writeFile(path, "{\n \"Lifes\": 3,\n \"soundState\": false,\n \"someFutureKey\": {\"nested\": [1, 2]},\n"
                    " \"Lifes\": 4\n}\n");
    SettingsStore s(path);
    ASSERT_EQ(s.loadState(), SettingsStore::LoadState::Loaded);
    // The key stands twice in the file, and the later value wins.
    EXPECT_EQ(s.getInt("Lifes", 0), 4);
    EXPECT_FALSE(s.getBool("soundState", true));
    EXPECT_TRUE(s.getBool("musicState", true));
    s.setInt("HighScoreLevel1", 500);
    ASSERT_TRUE(s.flush());
    // The nested object fits none of the typed getters, yet it has to be written back when another
    // key changes, or moving between builds would lose data.
    EXPECT_NE(readFile(path).find("someFutureKey"), std::string::npos);
}

TEST(SettingsStore, ADamagedFileIsMovedAsideAndNeverOverwritten) {
    // The zeroed entry is built from a count because a literal would end at its first zero byte
    // and merely repeat the empty case.
    const std::vector<std::string> damaged = {
        "",                                // empty
        "{\"Lifes\": 3, \"HighScore",       // cut short
        "{\"Lifes\": 3} trailing",          // garbage after the object
        "[1, 2, 3]",                        // not an object
        std::string(4, '\0'),              // zeroed blocks
    };
    for (const std::string& bad : damaged) {
        // A folder for each kind of damage, so the counts of files moved aside start from zero.
        TempFolder tmp;
        const std::string path = tmp.file("settings.json");
        writeFile(path, bad);
        SettingsStore s(path);
        ASSERT_EQ(s.loadState(), SettingsStore::LoadState::Recovered) << bad;
        EXPECT_EQ(s.size(), 0u);
        // The odd default shows that nothing is salvaged: two of the damaged texts hold a readable
        // "Lifes" of 3, which must not turn up.
        EXPECT_EQ(s.getInt("Lifes", -7), -7);
        const std::string aside = s.movedAsidePath();
        // Shows that the moved file exists under the reported name and is the only one. The
        // comparison of contents alone could not show it for the empty case.
        EXPECT_EQ(corruptFilesIn(tmp.path()), std::vector<std::string>{aside});
        EXPECT_EQ(readFile(aside), bad);

        s.setInt("Lifes", 5);
        // The path is free again after the move, so saving works at once, and it must leave the
        // file set aside untouched.
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(readFile(aside), bad);
        EXPECT_EQ(SettingsStore(path).getInt("Lifes", 0), 5);

        // A second damaged file gets a name of its own.
        writeFile(path, bad);
        // The first damaged file is still there, so reusing its name would destroy it.
        SettingsStore again(path);
        EXPECT_EQ(again.loadState(), SettingsStore::LoadState::Recovered);
        EXPECT_NE(again.movedAsidePath(), aside);
        EXPECT_EQ(readFile(aside), bad);
        EXPECT_EQ(corruptFilesIn(tmp.path()).size(), 2u);
    }
}

TEST(SettingsStore, AFileThatCannotBeReadIsNeverReplaced) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    // Reading a folder as a file fails for every user, root included, which taking away read
    // permission would not achieve.
    fs::create_directory(path); // exists, but reading it fails
    SettingsStore s(path);
    EXPECT_EQ(s.loadState(), SettingsStore::LoadState::Unreadable);
    s.setInt("Lifes", 5);
    // What cannot be read may still be good data, so the store refuses to save rather than start
    // afresh over it. This is the difference from Recovered, where the old file has been moved out
    // of the way.
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(SettingsStore, SharedStoreFollowsTheDataFolder) {
    TempFolder one, two;
    engine::DataDir::setOverride(one.path());
    // The override comes first, then the reopening, which is what makes the shared store use the
    // new folder.
    SettingsStore::reopenShared();
    SettingsStore::shared().setInt("profile", 1);
    ASSERT_TRUE(SettingsStore::shared().flush());
    EXPECT_EQ(SettingsStore::shared().path(), one.file("settings.json"));

    engine::DataDir::setOverride(two.path());
    SettingsStore::reopenShared();
    // The second folder has no file yet, so a 1 here would mean values had leaked from the first
    // profile.
    EXPECT_EQ(SettingsStore::shared().getInt("profile", 0), 0);
    engine::DataDir::setOverride(one.path());
    SettingsStore::reopenShared();
    EXPECT_EQ(SettingsStore::shared().getInt("profile", 0), 1);
    // The override holds for the whole process and would otherwise stay on for the tests that
    // follow.
    engine::DataDir::clearOverride();
}

// A child process flushes in a loop and reports every flush that returned;
// the parent kills it with SIGKILL at a random moment, then checks that the
// file is whole, consistent, and holds at least the last reported flush.
TEST(SettingsStore, AKillAtAnyMomentLeavesTheOldOrTheNewStateAndLosesNothingFlushed) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    // A fixed seed repeats the same draws, though the exact kill moments still vary with the
    // machine's timing.
    std::mt19937 rng(20131221u);
    int lastSeen = 0;
    int acknowledged = 0;

    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SettingsStore s(path);
            // The exit codes 3 and 4 mark a child that gave up. _exit keeps it from running the
            // parent's exit handlers or writing out its copied output buffers.
            if (s.loadState() == SettingsStore::LoadState::Recovered) ::_exit(3);
            // Carries on from the count on disk, so the numbers rise from round to round and a
            // loss in a later round still shows.
            for (int i = s.getInt("counter", 0) + 1;; ++i) {
                s.setInt("counter", i);
                s.setInt("a", i);
                s.setString("blob", std::string(static_cast<size_t>(1000 + (i * 37) % 9000), 'a' + i % 26));
                s.setInt("b", i);
                // The number is sent only after flush() has returned true, so whatever the parent
                // reads from the pipe has to be on disk.
                if (s.flush() && ::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        }
        ::close(fds[1]);
        killDuringFlushes(pid, fds[0], rng, lastSeen, acknowledged);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that ended through _exit was not signalled, so a Recovered state in the child
        // stops the test here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;

        int acked = lastSeen, value = 0;
        // Empties the pipe of reports sent before the kill. The loop ends because both write ends
        // are closed by now, the parent's own and the dead child's.
        while (::read(fds[0], &value, sizeof value) == sizeof value) {
            acked = value;
            ++acknowledged;
        }
        ::close(fds[0]);

        SettingsStore check(path);
        ASSERT_EQ(check.loadState(), SettingsStore::LoadState::Loaded) << "round " << round;
        const int counter = check.getInt("counter", -1);
        // The kill can fall between a finished flush and its report, so the file may be one ahead:
        // with 41 reported, 41 or 42 is right, 40 is a lost flush and 43 cannot happen.
        ASSERT_GE(counter, acked) << "round " << round << ": a reported flush was lost";
        ASSERT_LE(counter, acked + 1) << "round " << round;
        ASSERT_EQ(check.getInt("a", -1), counter);
        ASSERT_EQ(check.getInt("b", -1), counter);
        ASSERT_EQ(check.getString("blob"),
                  std::string(static_cast<size_t>(1000 + (counter * 37) % 9000), 'a' + counter % 26));
        // The next child starts from this count, so it is also the least the file must hold after
        // the next round, even if that child reports nothing.
        lastSeen = counter;
    }
    EXPECT_GT(acknowledged, 0) << "no flush finished in any round; the test exercised nothing";
    EXPECT_TRUE(corruptFilesIn(tmp.path()).empty());
}

// Two copies of the game on one profile, both killed together at a random
// moment of their flushing: the file is always one writer's whole state,
// never torn or empty, and nothing is ever moved aside as damaged.
TEST(SettingsStore, TwoWritersKilledTogetherNeverTearTheFile) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    std::mt19937 rng(20131222u);
    for (int round = 0; round < 200; ++round) {
        pid_t pids[2];
        int acks[2];
        for (int w = 0; w < 2; ++w) {
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            pids[w] = ::fork();
            ASSERT_GE(pids[w], 0);
            if (pids[w] == 0) {
                ::close(fds[0]);
                SettingsStore s(path);
                if (s.loadState() == SettingsStore::LoadState::Recovered) ::_exit(3);
                // Both writers count from 1 in every round and overwrite each other, so the final
                // counter says nothing about order; the test asks just that the state is whole.
                for (int i = 1;; ++i) {
                    writeState(s, w, i);
                    if (s.flush() && ::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
                }
            }
            ::close(fds[1]);
            acks[w] = fds[0];
        }
        // killDuringFlushes needs somewhere to count; this test asserts nothing about the numbers.
        int seen = 0, acknowledged = 0;
        // Both run; the kill comes within the slower one's flushing.
        int value = 0;
        // Waits for writer 1's first finished flush. killDuringFlushes then waits for writer 0's,
        // so both are at work before the kill is timed.
        ASSERT_EQ(::read(acks[1], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        killDuringFlushes(pids[0], acks[0], rng, seen, acknowledged);
        ::kill(pids[1], SIGKILL);
        // Both are reaped before the store is opened. Until then a killed process keeps its number
        // and still looks present, and temporaries are kept or removed by whether their writer
        // runs.
        for (int w = 0; w < 2; ++w) {
            int status = 0;
            ::waitpid(pids[w], &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": writer " << w << " ended by itself";
            ::close(acks[w]);
        }
        SettingsStore check(path);
        ASSERT_EQ(check.loadState(), SettingsStore::LoadState::Loaded) << "round " << round;
        ASSERT_TRUE(holdsAWholeState(check)) << "round " << round << ": a torn state";
    }
    // Checked after the last round, so a file moved aside at any open along the way, by a child or
    // the parent, would still be found.
    EXPECT_TRUE(corruptFilesIn(tmp.path()).empty());
    EXPECT_TRUE(temporariesIn(tmp.path()).empty()) << "the last open removes what the killed writers left";
}

TEST(SettingsStore, EachWriterStagesItsOwnTemporaryAndLeftoversGoAtOpen) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    // A process that has ended, and one that runs (this one's parent).
    pid_t gone = ::fork();
    // Forking a child that ends at once and waiting for it yields a process number that was real
    // but no longer runs.
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // One name without a process number and two from the ended process with different counts; all
    // three have to go.
    const std::string stale[] = {path + ".tmp", path + ".tmp-" + std::to_string(gone) + "-1",
                                 path + ".tmp-" + std::to_string(gone) + "-17"};
    // The parent runs for as long as this test does, which makes its number a dependable example
    // of a live writer.
    const std::string live = path + ".tmp-" + std::to_string(::getppid()) + "-1";
    const std::string other = tmp.file("other.json.tmp-1-1");
    for (const auto& f : stale) writeFile(f, "{\"half\": ");
    writeFile(live, "{}");
    writeFile(other, "{}");

    // Opening alone does the cleaning; no flush is needed.
    SettingsStore s(path);
    for (const auto& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::exists(live)) << "a running writer's commit is not touched";
    EXPECT_TRUE(fs::exists(other)) << "another file's temporaries are not ours";
    s.setInt("Lifes", 4);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(SettingsStore(path).getInt("Lifes", 0), 4);
    // The two left are the live writer's and the other file's, since temporariesIn counts both.
    EXPECT_EQ(temporariesIn(tmp.path()).size(), 2u) << "a finished flush leaves no temporary";
}

// JSON nested deeper than the reader's stack limit makes it throw; the file
// is damaged like any other: moved aside, and the game goes on.
TEST(SettingsStore, AFileNestedTooDeeplyIsMovedAsideLikeAnyDamagedFile) {
    for (int depth : {1001, 5000, 100000}) {
        SCOPED_TRACE(depth);
        TempFolder tmp;
        const std::string path = tmp.file("settings.json");
        // The text is well-formed JSON, with as many closing brackets as opening ones, so depth
        // alone is what makes it unreadable.
        const std::string deep = "{\"k\": " + std::string(static_cast<size_t>(depth), '[') + "1" +
                                 std::string(static_cast<size_t>(depth), ']') + "}";
        writeFile(path, deep);
        SettingsStore s(path);
        ASSERT_EQ(s.loadState(), SettingsStore::LoadState::Recovered);
        // The whole text must be kept, even at 100000 levels.
        EXPECT_EQ(readFile(s.movedAsidePath()), deep);
        s.setInt("Lifes", 2);
        EXPECT_TRUE(s.flush());
    }
}

TEST(SettingsStore, WhyProgressCannotBeSavedIsToldAndClearsWhenSavingWorks) {
    TempFolder tmp;
    {
        SettingsStore s(tmp.file("settings.json"));
        EXPECT_EQ(s.savingProblem(), "");
        // From here on flush() fails although the folder could be written, no file appears, and
        // the given reason comes back word for word.
        s.refuseSaving("another copy of the game is using this profile");
        s.setInt("Lifes", 1);
        EXPECT_FALSE(s.flush());
        EXPECT_FALSE(fs::exists(tmp.file("settings.json")));
        EXPECT_EQ(s.savingProblem(), "another copy of the game is using this profile");
    }
    {
        const std::string inFolder = tmp.file("folder");
        fs::create_directory(inFolder);
        SettingsStore s(inFolder + "/settings.json");
        s.setInt("Lifes", 1);
        fs::remove_all(inFolder);
        // With a plain file in the folder's place nothing can be created below it, whatever rights
        // the user has.
        writeFile(inFolder, "a file where the folder was");
        EXPECT_FALSE(s.flush());
        EXPECT_NE(s.savingProblem().find("cannot be written"), std::string::npos) << s.savingProblem();
        fs::remove(inFolder);
        fs::create_directory(inFolder);
        // The same store saves again once the folder is back, without being reopened or given a
        // new value, and the success clears the message.
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(s.savingProblem(), "");
    }
    {
        const std::string dirAsFile = tmp.file("settings2.json");
        fs::create_directory(dirAsFile);
        SettingsStore s(dirAsFile);
        // The problem is known from opening alone, so a player can be told before anything is
        // lost.
        EXPECT_NE(s.savingProblem().find("cannot be read"), std::string::npos) << s.savingProblem();
    }
}

TEST(ProfileLock, OneHolderPerDataFolder) {
    TempFolder tmp;
    std::string why;
    ASSERT_EQ(engine::ProfileLock::acquire(tmp.path(), why), engine::ProfileLock::Result::Held) << why;
    // Asking again from the process that holds the lock is not a conflict.
    EXPECT_EQ(engine::ProfileLock::acquire(tmp.path(), why), engine::ProfileLock::Result::Held) << "again: still ours";
    // A second copy of the game is another process.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Letting go in the child must not free the parent's lock either; the HeldByAnother answer
        // below depends on that.
        engine::ProfileLock::release(); // the child's copy of our descriptor is not its own lock
        std::string childWhy;
        // The result crosses the pipe as one digit, '0' plus its enum value, because a failed
        // expectation in the child would not be counted in the parent.
        char r = static_cast<char>('0' + static_cast<int>(engine::ProfileLock::acquire(tmp.path(), childWhy)));
        ::_exit(::write(fds[1], &r, 1) == 1 ? 0 : 1);
    }
    ::close(fds[1]);
    char answer = 0;
    // Waits for the child's answer. Were the child to die first, read() would return 0 and fail
    // here rather than hang.
    ASSERT_EQ(::read(fds[0], &answer, 1), 1);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(answer, '0' + static_cast<int>(engine::ProfileLock::Result::HeldByAnother));
    engine::ProfileLock::release();

    // Folders that cannot hold the lock.
    const std::string file = tmp.file("a-file");
    writeFile(file, "x");
    EXPECT_EQ(engine::ProfileLock::acquire(file, why), engine::ProfileLock::Result::NotWritable);
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
    // A path below a plain file cannot be made into a folder, so this too is NotWritable and not a
    // missing folder to create.
    EXPECT_EQ(engine::ProfileLock::acquire(file + "/below", why), engine::ProfileLock::Result::NotWritable);
    engine::ProfileLock::release();
}
