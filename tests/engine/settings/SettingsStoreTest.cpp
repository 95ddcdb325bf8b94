#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"

#include <gtest/gtest.h>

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

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "nocturna-settings-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        path_ = made ? made : "";
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> corruptFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

} // namespace

TEST(SettingsStore, EveryTypeSurvivesAFlushAndReopen) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
    static const char raw[] = "quote\" back\\slash\nnew line, \xc3\xa9t\xc3\xa9, \xf0\x9f\x8e\x83, nul\0end, bad \xff\xfe";
    const std::string oddText(raw, sizeof raw - 1);
    {
        SettingsStore s(path);
        EXPECT_EQ(s.loadState(), SettingsStore::LoadState::Fresh);
        s.setBool("flagOn", true);
        s.setBool("flagOff", false);
        s.setInt("intMin", std::numeric_limits<int>::min());
        s.setInt("intMax", std::numeric_limits<int>::max());
        s.setInt64("bigId", 1234567890123456789LL);
        s.setFloat("zone", -300.25f);
        s.setFloat("tiny", 1.0e-30f);
        s.setDouble("pi", 3.141592653589793);
        s.setString("empty", "");
        s.setString("odd", oddText);
        s.setString(std::string("key with\0nul", 12), "v");
        ASSERT_TRUE(s.flush());
    }
    SettingsStore s(path);
    EXPECT_EQ(s.loadState(), SettingsStore::LoadState::Loaded);
    EXPECT_TRUE(s.getBool("flagOn", false));
    EXPECT_FALSE(s.getBool("flagOff", true));
    EXPECT_EQ(s.getInt("intMin", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(s.getInt("intMax", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(s.getInt64("bigId", 0), 1234567890123456789LL);
    EXPECT_EQ(s.getFloat("zone", 0), -300.25f);
    EXPECT_EQ(s.getFloat("tiny", 0), 1.0e-30f);
    EXPECT_EQ(s.getDouble("pi", 0), 3.141592653589793);
    EXPECT_TRUE(s.has("empty"));
    EXPECT_EQ(s.getString("empty", "def"), "");
    EXPECT_EQ(s.getString("odd"), oddText);
    EXPECT_EQ(s.getString(std::string("key with\0nul", 12)), "v");
    EXPECT_EQ(s.size(), 11u);
}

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
    EXPECT_EQ(s.getString("seven", "def"), "def");
    EXPECT_EQ(s.getFloat("text", -300.0f), -300.0f);
    EXPECT_EQ(s.getFloat("seven", 0.0f), 7.0f);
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
    s.erase("gone");
    s.setInt("unflushed", 3);
    EXPECT_FALSE(s.has("gone"));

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

TEST(SettingsStore, NonFiniteNumbersAreRefused) {
    TempFolder tmp;
    SettingsStore s(tmp.file("settings.json"));
    s.setDouble("zone", 2.0);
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
    EXPECT_EQ(s.getInt("Lifes", 0), 4);
    EXPECT_FALSE(s.getBool("soundState", true));
    EXPECT_TRUE(s.getBool("musicState", true));
    s.setInt("HighScoreLevel1", 500);
    ASSERT_TRUE(s.flush());
    EXPECT_NE(readFile(path).find("someFutureKey"), std::string::npos);
}

TEST(SettingsStore, ADamagedFileIsMovedAsideAndNeverOverwritten) {
    const std::vector<std::string> damaged = {
        "",                                // empty
        "{\"Lifes\": 3, \"HighScore",       // cut short
        "{\"Lifes\": 3} trailing",          // garbage after the object
        "[1, 2, 3]",                        // not an object
        std::string(4, '\0'),              // zeroed blocks
    };
    for (const std::string& bad : damaged) {
        TempFolder tmp;
        const std::string path = tmp.file("settings.json");
        writeFile(path, bad);
        SettingsStore s(path);
        ASSERT_EQ(s.loadState(), SettingsStore::LoadState::Recovered) << bad;
        EXPECT_EQ(s.size(), 0u);
        EXPECT_EQ(s.getInt("Lifes", -7), -7);
        const std::string aside = s.movedAsidePath();
        EXPECT_EQ(corruptFilesIn(tmp.path()), std::vector<std::string>{aside});
        EXPECT_EQ(readFile(aside), bad);

        s.setInt("Lifes", 5);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(readFile(aside), bad);
        EXPECT_EQ(SettingsStore(path).getInt("Lifes", 0), 5);

        // A second damaged file gets a name of its own.
        writeFile(path, bad);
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
    fs::create_directory(path); // exists, but reading it fails
    SettingsStore s(path);
    EXPECT_EQ(s.loadState(), SettingsStore::LoadState::Unreadable);
    s.setInt("Lifes", 5);
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(SettingsStore, SharedStoreFollowsTheDataFolder) {
    TempFolder one, two;
    engine::DataDir::setOverride(one.path());
    SettingsStore::reopenShared();
    SettingsStore::shared().setInt("profile", 1);
    ASSERT_TRUE(SettingsStore::shared().flush());
    EXPECT_EQ(SettingsStore::shared().path(), one.file("settings.json"));

    engine::DataDir::setOverride(two.path());
    SettingsStore::reopenShared();
    EXPECT_EQ(SettingsStore::shared().getInt("profile", 0), 0);
    engine::DataDir::setOverride(one.path());
    SettingsStore::reopenShared();
    EXPECT_EQ(SettingsStore::shared().getInt("profile", 0), 1);
    engine::DataDir::clearOverride();
}

// A child process flushes in a loop and reports every flush that returned;
// the parent kills it with SIGKILL at a random moment, then checks that the
// file is whole, consistent, and holds at least the last reported flush.
TEST(SettingsStore, AKillAtAnyMomentLeavesTheOldOrTheNewStateAndLosesNothingFlushed) {
    TempFolder tmp;
    const std::string path = tmp.file("settings.json");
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
            if (s.loadState() == SettingsStore::LoadState::Recovered) ::_exit(3);
            for (int i = s.getInt("counter", 0) + 1;; ++i) {
                s.setInt("counter", i);
                s.setInt("a", i);
                s.setString("blob", std::string(static_cast<size_t>(1000 + (i * 37) % 9000), 'a' + i % 26));
                s.setInt("b", i);
                if (s.flush() && ::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        }
        ::close(fds[1]);
        ::usleep(std::uniform_int_distribution<unsigned>(0, 4000)(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;

        int acked = lastSeen, value = 0;
        while (::read(fds[0], &value, sizeof value) == sizeof value) {
            acked = value;
            ++acknowledged;
        }
        ::close(fds[0]);

        SettingsStore check(path);
        if (check.loadState() == SettingsStore::LoadState::Fresh) {
            ASSERT_EQ(acked, 0) << "round " << round;
            continue;
        }
        ASSERT_EQ(check.loadState(), SettingsStore::LoadState::Loaded) << "round " << round;
        const int counter = check.getInt("counter", -1);
        ASSERT_GE(counter, acked) << "round " << round << ": a reported flush was lost";
        ASSERT_LE(counter, acked + 1) << "round " << round;
        ASSERT_EQ(check.getInt("a", -1), counter);
        ASSERT_EQ(check.getInt("b", -1), counter);
        ASSERT_EQ(check.getString("blob"),
                  std::string(static_cast<size_t>(1000 + (counter * 37) % 9000), 'a' + counter % 26));
        lastSeen = counter;
    }
    EXPECT_GT(acknowledged, 0) << "no flush finished in any round; the test exercised nothing";
    EXPECT_TRUE(corruptFilesIn(tmp.path()).empty());
}
