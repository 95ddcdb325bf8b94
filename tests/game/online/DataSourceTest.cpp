// The remote configuration: the document fetched from the development web
// service over loopback, merged by key, kept through a restart; wrong types
// and a forged server address keep the stored values.

#include "OnlineWorld.h"

#include <fstream>
#include <set>

namespace {

// Each test writes a document with serve(), fetches it with download() and compares what config()
// then holds. Every test begins with the service switch stored as off, so a switch that reads true
// afterwards can only have come from a document.
class RemoteConfiguration : public OnlineWorld {
protected:
    void SetUp() override {
        ServerOptions o;
        o.configPath = "data.json";
        setUpWith(o);
        // Level 5 is a moves level, level 6 a time level; every level's own
        // target is 1000 x its number.
        DataSource::setLevelDefaults([this](int level) {
            // The callback looks at timeLevels each time it is asked, so a test can turn a level
            // into a time level by inserting it and loading again. Level 5 gets a target of 5000
            // and 25 moves; level 6 gets 6000 and 90 seconds.
            DataSource::LevelDefaults d;
            d.timeLimited = level == 6 || timeLevels.count(level) > 0;
            d.targetScore = 1000 * level;
            d.limit = d.timeLimited ? 90 : 25;
            return d;
        });
        // Loading comes after the level defaults are installed, because levels with nothing usable
        // in the store take their target and limit from them.
        config()->load();
        config()->isWebServiceOn = false;
        config()->save();
    }
    void TearDown() override {
        // The installed callback holds a pointer to this fixture, so it has to be removed before
        // the fixture is destroyed.
        DataSource::setLevelDefaults(nullptr);
        OnlineWorld::TearDown();
    }
    void serve(const std::string& document) {
        // The temporary stream is closed at the end of this statement, so the whole document is on
        // disk before a download can ask for it. Truncating keeps the tail of a longer earlier
        // document from staying behind a shorter one.
        std::ofstream(folder.file("data.json"), std::ios::trunc) << document;
    }
    // One download through the game's client.
    void download() {
        // connect() only starts the fetch, and the values are ready to check once settle() has
        // returned true. A failed ASSERT leaves this helper alone; the calling test still runs its
        // own checks.
        config()->connect();
        ASSERT_TRUE(settle());
    }
    void restart() {
        // The store is reopened before the load, so what load() reads is what was really saved and
        // not what the old store object still held in memory.
        engine::SettingsStore::reopenShared();
        config()->load();
    }

    std::set<int> timeLevels;
};

} // namespace

// The stored delay of 45 differs from the built-in 30, so the check tells a value left alone from
// one reset to its default. The target was never stored and still reads 1000 x 5.
TEST_F(RemoteConfiguration, DocumentWithOnlyTheSwitchLeavesEverythingElseAsStored) {
    config()->playerSyncDelay = 45;
    config()->serverAddress = "https://stored.example.org";
    config()->save();
    serve("{\"iwso\": true}");
    download();
    EXPECT_TRUE(config()->isWebServiceOn);
    EXPECT_EQ(config()->playerSyncDelay, 45);
    EXPECT_EQ(config()->serverAddress, "https://stored.example.org");
    EXPECT_EQ(config()->getTargetScore(5), 5000);
    EXPECT_TRUE(java->logged("the configuration arrived"));
}

TEST_F(RemoteConfiguration, LimitGoesToMovesOrSecondsByTheLevelsLimiter) {
    struct Case {
        const char* doc;
        int level;
        int moves, seconds;
    };
    // The cases run in order and build on each other: the first sets 40 moves for level 5, and the
    // last, which carries just a target, must still find them. A limit of -1 means the level is
    // not limited that way. The key "slm3" is read back as level 10003.
    const Case cases[] = {
        {"{\"lm5\": 40}", 5, 40, -1},
        {"{\"lm6\": 40}", 6, -1, 40},
        {"{\"slm3\": 33}", 10003, 33, -1},
        {"{\"ts5\": 7777}", 5, 40, -1}, // the limit stays as the first document left it
    };
    for (const Case& c : cases) {
        serve(c.doc);
        download();
        EXPECT_EQ(config()->getMaxMoves(c.level), c.moves) << c.doc;
        EXPECT_EQ(config()->getTime(c.level), c.seconds) << c.doc;
    }
    EXPECT_EQ(config()->getTargetScore(5), 7777);
    // The same document for a level whose limiter is time.
    timeLevels.insert(5);
    // The limiter of level 5 has just changed, and this load makes the configuration take it up.
    // The same "lm5": 40 that gave 40 moves before now gives 40 seconds and -1 moves.
    config()->load();
    serve("{\"lm5\": 40}");
    download();
    EXPECT_EQ(config()->getMaxMoves(5), -1);
    EXPECT_EQ(config()->getTime(5), 40);
}

// The server is stopped before the restart, so the second connect() cannot deliver the values
// again and each one checked must come from the store.
TEST_F(RemoteConfiguration, ValuesSurviveARestartWithoutNetwork) {
    serve("{\"iwso\": true, \"brmt\": 7, \"sa\": \"https://ws.example.org/nocturna\", \"ts12\": 4321, \"lm6\": 75, "
          "\"g1mens\": \"hello\", \"mso\": 2}");
    download();
    stopServer();
    restart();
    config()->connect(); // nobody answers
    settle();
    EXPECT_TRUE(config()->isWebServiceOn);
    EXPECT_EQ(config()->badRequestsMaxTries, 7);
    EXPECT_EQ(config()->serverAddress, "https://ws.example.org/nocturna");
    EXPECT_EQ(config()->getTargetScore(12), 4321);
    EXPECT_EQ(config()->getTime(6), 75);
    EXPECT_EQ(config()->getG1Mens(), "hello");
    EXPECT_EQ(config()->mapSpecialOrnaments, 2);
    // The store keeps a limit under one name whether it counts moves or seconds; the level's
    // limiter decides which getter returns it.
    EXPECT_EQ(store().getInt("LimiterLevel6"), 75);
}

TEST_F(RemoteConfiguration, DocumentThatIsNotJsonBringsBackTheStoredValues) {
    config()->playerSyncDelay = 12; // changed in memory only
    // The three ways to fail are text that is no JSON, valid JSON whose top is an array and not an
    // object, and an object cut off inside a literal.
    const char* documents[] = {"<html>oops</html>", "[1, 2, 3]", "{\"iwso\": tru"};
    for (const char* d : documents) {
        serve(d);
        download();
        EXPECT_EQ(config()->playerSyncDelay, 30) << d;
        EXPECT_FALSE(config()->isWebServiceOn) << d;
        // The download has just put the stored 30 back, so the unsaved 12 is set again; without it
        // the next document would have nothing to undo.
        config()->playerSyncDelay = 12;
    }
}

// A failed download does not go back to the store: the unsaved 12 stays, where an unreadable
// document would have brought back 30. The file on disk would turn the switch on, so the switch
// staying off shows that it was not applied.
TEST_F(RemoteConfiguration, FailedDownloadKeepsTheCurrentValues) {
    ServerOptions o;
    o.configPath = "data.json";
    o.faults.push_back({NocturnaServer::kConfigPath, Fault::Kind::Error500, 1.0});
    restartServer(o);
    serve("{\"iwso\": true}");
    config()->playerSyncDelay = 12;
    download();
    EXPECT_FALSE(config()->isWebServiceOn);
    EXPECT_EQ(config()->playerSyncDelay, 12);
}

TEST_F(RemoteConfiguration, WrongTypesKeepTheStoredValueAndAreLogged) {
    struct Case {
        const char* doc;
        const char* key;
    };
    // No value is converted to fit: 1 and 1.5 are not booleans, "7" is not a number and 2.5 is not
    // a count. The last number is a whole one but larger than a 32-bit int can hold.
    const Case cases[] = {
        {"{\"brmt\": \"7\"}", "brmt"},  {"{\"psd\": {\"a\": 1}}", "psd"}, {"{\"iwso\": 1.5}", "iwso"},
        {"{\"iwso\": 1}", "iwso"},      {"{\"sa\": 5}", "sa"},            {"{\"ltcr\": 2.5}", "ltcr"},
        {"{\"ts5\": \"x\"}", "ts5"},    {"{\"lm5\": [40]}", "lm5"},       {"{\"dgto\": null}", "dgto"},
        {"{\"brmt\": 99999999999}", "brmt"},
    };
    for (const Case& c : cases) {
        serve(c.doc);
        download();
        // All values are checked after every case, so a bad entry that spilled into another
        // setting would show as well.
        EXPECT_FALSE(config()->isWebServiceOn) << c.doc;
        EXPECT_EQ(config()->badRequestsMaxTries, 100) << c.doc;
        EXPECT_EQ(config()->playerSyncDelay, 30) << c.doc;
        EXPECT_EQ(config()->levelToCallRating, 3) << c.doc;
        EXPECT_EQ(config()->dailyGiftTimeOut, 10) << c.doc;
        EXPECT_EQ(config()->getTargetScore(5), 5000) << c.doc;
        EXPECT_EQ(config()->getMaxMoves(5), 25) << c.doc;
        // For the key brmt the text looked for is "brmt" is, with the quotes around the key.
        EXPECT_TRUE(java->logged(std::string("\"") + c.key + "\" is")) << c.doc;
    }
    // Good values next to a bad one still arrive.
    serve("{\"brmt\": \"7\", \"psd\": 60}");
    download();
    EXPECT_EQ(config()->playerSyncDelay, 60);
}

// Counts, times, targets and limits the game cannot play with keep what
// was there: "lm1": 0 would start a level with no moves that never ends.
TEST_F(RemoteConfiguration, ValuesOutOfTheirRangeKeepTheStoredOnesAndAreLogged) {
    // These valid values all differ from the built-in ones (30 moves against 25, 80 seconds
    // against 90, 6000 against 5000), so a bad entry that reset a setting to its default would not
    // pass for one that was ignored.
    serve("{\"lm5\": 30, \"lm6\": 80, \"ts5\": 6000, \"psd\": 60, \"brmt\": 50, \"dgto\": 20}");
    download();
    // 2147483647 still fits a 32-bit int, so it has to be refused by the range and not by the
    // type. The last three are too large in size for such an int.
    const char* bad[] = {
        "{\"lm5\": 0}",       "{\"lm5\": -5}",      "{\"lm5\": 10000}",  "{\"lm6\": 0}",
        "{\"lm6\": -90}",     "{\"ts5\": 0}",       "{\"ts5\": -1}",     "{\"ts5\": 2147483647}",
        "{\"psd\": 0}",       "{\"psd\": -30}",     "{\"brmt\": 0}",     "{\"brmt\": -1}",
        "{\"dgto\": 0}",      "{\"dgto\": 86400}",  "{\"ltcr\": -1}",    "{\"fpl\": 0}",
        "{\"lm5\": 1e10}",    "{\"ts5\": -1e300}",  "{\"psd\": 18446744073709551615}",
    };
    for (const char* doc : bad) {
        {
            // The log is emptied for each document, so the line found below belongs to this one.
            // The inner block gives the mutex back before the download starts.
            std::lock_guard<std::mutex> lock(java->mutex);
            java->logLines.clear();
        }
        serve(doc);
        download();
        EXPECT_EQ(config()->getMaxMoves(5), 30) << doc;
        EXPECT_EQ(config()->getTime(6), 80) << doc;
        EXPECT_EQ(config()->getTargetScore(5), 6000) << doc;
        EXPECT_EQ(config()->playerSyncDelay, 60) << doc;
        EXPECT_EQ(config()->badRequestsMaxTries, 50) << doc;
        EXPECT_EQ(config()->dailyGiftTimeOut, 20) << doc;
        EXPECT_EQ(config()->levelToCallRating, 3) << doc;
        EXPECT_EQ(config()->friendsPerLive, 3) << doc;
        // The key starts after the opening brace and quote, at index 2, and runs to the next
        // quote. In {"lm5": 0} that quote is at index 5, so 5 - 2 = 3 characters give lm5.
        const std::string key = std::string(doc).substr(2, std::string(doc).find('"', 2) - 2);
        EXPECT_TRUE(java->logged("\"" + key + "\" is")) << doc;
    }
    // What was written stays good through a restart, and a store holding a
    // value out of range (edited by hand) reads the built-in one.
    restart();
    EXPECT_EQ(config()->getMaxMoves(5), 30);
    engine::SettingsStore::shared().setInt("LimiterLevel5", -5);
    engine::SettingsStore::shared().setInt("TargetScoreLevel5", 0);
    engine::SettingsStore::shared().setInt("playerSyncDelay", 0);
    // The values written straight into the store did not pass the check made on documents, so the
    // load has to catch them. It falls back to 25, 5000 and 30, not to the 30, 6000 and 60
    // downloaded earlier.
    config()->load();
    EXPECT_EQ(config()->getMaxMoves(5), 25);
    EXPECT_EQ(config()->getTargetScore(5), 5000);
    EXPECT_EQ(config()->playerSyncDelay, 30);
}

// A document nested past the reader's limit is a document that is not
// JSON: the stored values are used and the game goes on.
TEST_F(RemoteConfiguration, ADocumentNestedTooDeepIsNotJsonAndTheStoredValuesStay) {
    // 45 is neither the built-in 30 nor the document's 50, so the check below tells the stored
    // value from both.
    config()->playerSyncDelay = 45;
    config()->save();
    for (int depth : {65, 1001, 100000}) {
        {
            std::lock_guard<std::mutex> lock(java->mutex);
            java->logLines.clear();
        }
        // The switch and the delay stand before the deep part and are well formed, yet neither may
        // be applied: a document is taken only once all of it has been read.
        serve("{\"iwso\": true, \"psd\": 50, \"x\": " + std::string(static_cast<size_t>(depth), '[') +
              std::string(static_cast<size_t>(depth), ']') + "}");
        download();
        EXPECT_FALSE(config()->isWebServiceOn) << depth;
        EXPECT_EQ(config()->playerSyncDelay, 45) << depth;
        EXPECT_TRUE(java->logged("the configuration is not JSON")) << depth;
    }
    // Modest nesting under an unknown key is harmless, and the switch turning on shows the rest of
    // the document was used.
    serve("{\"iwso\": true, \"x\": [[[[1]]]]}");
    download();
    EXPECT_TRUE(config()->isWebServiceOn);
}

TEST_F(RemoteConfiguration, ServerAddressMustBeHttpsOrLocalHttp) {
    struct Case {
        const char* address;
        bool taken;
    };
    const Case cases[] = {
        {"https://ws.example.org/nocturna", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.8.9.10", true},
        {"http://[::1]:9000/x", true},
        {"http://localhost:8080", true},
        {"HTTPS://WS.EXAMPLE.ORG", true},
        {"http://ws.example.org", false},
        {"http://127.0.0.1.attacker.example", false},
        {"http://127.0.0.1@attacker.example", false},
        {"http://10.0.0.8", false},
        {"ftp://127.0.0.1", false},
        {"https://", false},
        {"https://ws.example.org/a b", false},
        {"", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        // An accepted address replaces the stored one, so each case puts the known address back
        // first; a refused case would otherwise find the previous winner.
        config()->serverAddress = "https://stored.example.org";
        config()->save();
        Json::Value doc(Json::objectValue);
        doc["sa"] = c.address;
        serve(doc.toStyledString());
        download();
        EXPECT_EQ(config()->serverAddress, c.taken ? std::string(c.address) : "https://stored.example.org")
            << c.address;
    }
}

TEST_F(RemoteConfiguration, UnknownKeysAreIgnored) {
    // "ts121" is formed like the level keys "ts5" and "ts12", yet it must leave no target in the
    // store.
    serve("{\"zz\": 1, \"ts121\": 5, \"lm0\": 3, \"sts21\": 9, \"nr\": false}");
    download();
    EXPECT_FALSE(config()->newRating);
    EXPECT_FALSE(store().has("zz"));
    EXPECT_FALSE(store().has("TargetScoreLevel121"));
}
