// Player synchronisation: the merge of the service's answer into the saved
// game (levels and best scores only raised, what the game does not have is
// ignored), the high-score mirrors, the service's requests taken once, and
// a new device taking the player's progress from the service, all through
// the real client and the development service on loopback.

#include "OnlineWorld.h"

#include "game/flow/GameManager.h"
#include "game/leveldata/LevelDesign.h"
#include "game/online/SynchronizePlayer.h"

#include <json/reader.h>

namespace {

constexpr int64_t kPlayer = 1000001;

Json::Value parse(const std::string& text) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    Json::Value v;
    std::string errors;
    r->parse(text.data(), text.data() + text.size(), &v, &errors);
    return v;
}

// The request store of the social layer as this layer sees it: keeps what
// it is handed.
class KeptRequests : public ServerRequestSink {
public:
    int heldRequests() override { return held + static_cast<int>(kept.size()); }
    bool insertNewRequests(int64_t, const std::vector<ServerRequest>& r, int lastIndex) override {
        EXPECT_EQ(lastIndex, static_cast<int>(r.size()) - 1);
        kept.insert(kept.end(), r.begin(), r.end());
        return true;
    }
    int held = 0;
    std::vector<ServerRequest> kept;
};

void unlockUpTo(int entries) {
    SaveGame* save = SaveGame::GetInstance();
    for (int i = 0; i < SaveRecord::kUnlockEntries; ++i) save->setLevelUnlocked(i, i < entries);
}

int unlocked() { return OnlineTargets::playerFacts().lastUnlockedLevel(); }

} // namespace

class Sync : public OnlineWorld {
protected:
    void SetUp() override {
        OnlineWorld::SetUp();
        GameManager::installSyncHandlers();
        SynchronizePlayer::install();
        SynchronizePlayer::setRequestSink(&requests);
        SynchronizePlayer::forgetTakenRequests();
        JavaValue id;
        id.j = kPlayer;
        java->answers["getPlayerID"] = id;
    }
    void TearDown() override {
        SynchronizePlayer::setRequestSink(nullptr);
        OnlineWorld::TearDown();
    }
    // A new device: its own data folder, ids and empty mirrors.
    void moveToNewDevice(const std::string& name) {
        std::filesystem::create_directories(folder.file(name));
        engine::DataDir::setOverride(folder.file(name));
        engine::SettingsStore::reopenShared();
        SaveGame::GetInstance()->reload();
        SaveGame::GetInstance()->setCorvelId("corvel-" + name);
        SaveGame::GetInstance()->setPersistentId("persistent-" + name);
        WebService::resetPendingMirrors();
    }
    KeptRequests requests;
};

TEST_F(Sync, LevelsOnlyRiseAndOnlyToLevelsTheGameHas) {
    struct Case {
        int local, server, social, expected;
        bool unchanged;
    } cases[] = {
        {1, 12, 15, 15, false},  // the larger of the service's and the social network's
        {10, 5, 0, 10, false},   // never lowered (re-read, nothing lost)
        {10, 10, 0, 10, true},
        {3, 500, 0, 3, true},    // beyond the table: ignored
        {3, -4, 0, 3, true},
        {3, 0, 122, 3, true},
        {5, 121, 0, 121, false}, // the last level completed
    };
    for (const Case& c : cases) {
        unlockUpTo(c.local);
        java->number("getPlayerLevel", c.social);
        Json::Value doc(Json::objectValue);
        doc["currentLevel"] = c.server;
        EXPECT_EQ(SynchronizePlayer::synchronizeLevels(doc), c.unchanged) << c.local << " " << c.server;
        EXPECT_EQ(unlocked(), c.expected) << c.local << " " << c.server << " " << c.social;
    }
    // The secret level that level 6 opens comes with the levels after it.
    for (int n = 0; n < SaveRecord::kSecretLevels; ++n) SaveGame::GetInstance()->setSecretLevelUnlocked(n, false);
    unlockUpTo(1);
    java->number("getPlayerLevel", 0);
    SynchronizePlayer::synchronizeLevels(parse(R"({"currentLevel": 7})"));
    EXPECT_TRUE(SaveGame::GetInstance()->getSecretLevelUnlocked(LevelDesign::secretLevelUnlock(6) - 1));
    EXPECT_FALSE(SaveGame::GetInstance()->getSecretLevelUnlocked(LevelDesign::secretLevelUnlock(15) - 1));
}

TEST_F(Sync, HighScoresOnlyRiseWithTheirStarsAndMirrors) {
    SaveGame* save = SaveGame::GetInstance();
    unlockUpTo(4);
    const int t1 = LevelDesign::getTargetScore(1), t2 = LevelDesign::getTargetScore(2);
    save->setHighScore(0, t1 * 2);
    save->setStars(0, 3);
    save->setHighScore(1, 10);
    save->setHighScore(2, 0);
    save->setSecretLevelUnlocked(1, true);
    save->setSecretLevelUnlocked(2, false);

    Json::Value doc = parse(R"({"highscores": [
        {"level": 1, "score": 5},
        {"level": 2, "score": )" + std::to_string(t2 * 3 / 2) + R"(},
        {"level": 50, "score": -3},
        {"level": 130, "score": 900},
        {"level": 10021, "score": 900},
        {"level": 10002, "score": 777}]})");
    EXPECT_FALSE(SynchronizePlayer::synchronizeHighscores(doc));

    EXPECT_EQ(save->getHighScore(0), t1 * 2) << "a lower score from the service keeps the local one";
    EXPECT_EQ(save->getStars(0), 3);
    EXPECT_EQ(save->getHighScore(1), t2 * 3 / 2);
    EXPECT_EQ(save->getStars(1), 2);
    EXPECT_EQ(save->getHighScore(49), 0) << "a negative score is ignored";
    EXPECT_EQ(save->getHighScore(2), LevelDesign::getTargetScore(3)) << "a passed level without a score";
    EXPECT_EQ(save->getStars(2), 1);
    EXPECT_EQ(save->getHighScore(3), 0) << "the highest unlocked level is not passed yet";
    EXPECT_EQ(save->getHighScoresSecret(1), 777);
    EXPECT_TRUE(save->getSecretLevelCompleted(1));
    EXPECT_EQ(save->getSecretLevelUnlocked(2), LevelDesign::secretLevelHaveNextLevel(10002));
    EXPECT_EQ(save->getHighscoreMirrorForLevel(1), 5);
    EXPECT_EQ(save->getHighscoreMirrorForLevel(2), t2 * 3 / 2);
    EXPECT_EQ(save->getHighscoreMirrorForLevel(50), 0);
    EXPECT_EQ(save->getHighscoreMirrorForLevel(10002), 777);

    // The same answer again raises nothing.
    EXPECT_TRUE(SynchronizePlayer::synchronizeHighscores(doc));

    // Only the best scores above their mirrors are new for the service.
    const Json::Value fresh = SynchronizePlayer::getNewHighscores();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0]["level"].asInt(), 1);
    EXPECT_EQ(fresh[0]["score"].asInt(), t1 * 2);
    EXPECT_EQ(fresh[1]["level"].asInt(), 3);
}

// A higher score from the service under a target the remote configuration
// has raised since never takes stars away.
TEST_F(Sync, AHigherScoreUnderARaisedTargetKeepsTheStarsEarned) {
    SaveGame* save = SaveGame::GetInstance();
    unlockUpTo(4);
    const int t1 = LevelDesign::getTargetScore(1);
    save->setHighScore(0, t1 * 2);
    save->setStars(0, 3);
    save->setSecretLevelUnlocked(0, true);
    save->setHighScoresSecret(0, 500);
    save->setStarsSecret(0, 2);
    LevelDesign::useRemoteConfiguration();
    Json::Value raise(Json::objectValue);
    raise["ts1"] = t1 * 10;
    raise["sts1"] = 100000;
    config()->applyDocument(raise);
    ASSERT_EQ(LevelDesign::getTargetScore(1), t1 * 10);
    EXPECT_FALSE(SynchronizePlayer::synchronizeHighscores(
        parse("{\"highscores\": [{\"level\": 1, \"score\": " + std::to_string(t1 * 2 + 1) +
              "}, {\"level\": 10001, \"score\": 600}]}")));
    EXPECT_EQ(save->getHighScore(0), t1 * 2 + 1);
    EXPECT_EQ(save->getStars(0), 3);
    EXPECT_EQ(save->getHighScoresSecret(0), 600);
    EXPECT_EQ(save->getStarsSecret(0), 2);
    LevelDesign::setEffectiveSource(nullptr);
    DataSource::setLevelDefaults(nullptr);
}

TEST_F(Sync, AnotherPlayerOnTheDeviceResetsTheMirrorsSoEveryScoreIsSent) {
    SaveGame* save = SaveGame::GetInstance();
    unlockUpTo(3);
    save->setHighScore(0, 900);
    save->setHighScore(1, 800);
    save->setHighscoreMirror(1, 900);
    save->setHighscoreMirror(2, 800);
    save->setHighscoreMirror(10001, 50);
    struct Case {
        const char* lastPlayer;
        size_t newScores;
    } cases[] = {{"default", 0}, {"1000001", 0}, {"2000002", 2}};
    for (const Case& c : cases) {
        save->setHighscoreMirror(1, 900);
        save->setHighscoreMirror(2, 800);
        save->setLastFacebookID(c.lastPlayer);
        SynchronizePlayer::userLoggedIn("1000001"); // not logged in: nothing is sent
        EXPECT_EQ(SynchronizePlayer::getNewHighscores().size(), c.newScores) << c.lastPlayer;
    }
    EXPECT_EQ(save->getHighscoreMirrorForLevel(10001), 0);
}

TEST_F(Sync, SixtyRequestsTakeFiftyAndDeleteThoseOnTheService) {
    logIn();
    unlockUpTo(2);
    server->store().savePlayer(kPlayer, parse(R"({"name": "Morgana Fay"})"), kNow);
    for (int i = 0; i < 60; ++i) server->store().addRequest(2000000 + i, kPlayer, "askLife", 11, "2026-3-7");
    java->flag("getIsLoggedIn", true);
    WebService::syncPlayerStatus();
    ASSERT_TRUE(settle());
    ASSERT_EQ(requests.kept.size(), 50u);
    EXPECT_EQ(requests.kept.front().idFriendFacebook, "2000000");
    EXPECT_EQ(requests.kept.front().action, "askLife");
    EXPECT_EQ(requests.kept.front().idItemFK, 11);
    const auto deletes = seenOn("/players/requests");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(parse(deletes[0].body)["idRequestList"].size(), 50u);
    EXPECT_EQ(server->store().pendingRequests(kPlayer).size(), 10u);

    // A full store takes none, and leaves them on the service.
    requests.held = 60;
    WebService::syncPlayerStatus();
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests.kept.size(), 50u);
    EXPECT_EQ(server->store().pendingRequests(kPlayer).size(), 10u);
}

TEST_F(Sync, ARequestAnsweredTwiceIsTakenOnce) {
    // The delete of the first sync was lost: the service answers the same
    // request again, and it is deleted, not taken a second time.
    const Json::Value doc = parse(R"({"requests": [
        {"idRequest": 41, "idItemFK": 11, "action": "askLife", "dateGenerated": "2026-3-7", "idFriendFacebook": 2000001},
        {"idRequest": 41, "idItemFK": 11, "action": "askLife", "dateGenerated": "2026-3-7", "idFriendFacebook": 2000001},
        {"idRequest": "x"}]})");
    SynchronizePlayer::synchronizeRequests(doc);
    SynchronizePlayer::synchronizeRequests(doc);
    ASSERT_EQ(requests.kept.size(), 1u);
    EXPECT_EQ(requests.kept[0].idRequest, 41);
    // Still remembered after a restart.
    engine::SettingsStore::shared().flush();
    engine::SettingsStore::reopenShared();
    SynchronizePlayer::synchronizeRequests(doc);
    EXPECT_EQ(requests.kept.size(), 1u);
}

TEST_F(Sync, ANewDeviceTakesThePlayersProgressFromTheService) {
    logIn();
    SaveGame* save = SaveGame::GetInstance();
    unlockUpTo(37);
    for (int i = 0; i < 36; ++i) {
        save->setHighScore(i, 1000 + i);
        save->setStars(i, 2);
    }
    save->setHighScoresSecret(0, 4321);
    SynchronizePlayer::userLoggedIn(std::to_string(kPlayer));
    ASSERT_TRUE(settle());
    ASSERT_EQ(seenOn("/players/sync").size(), 1u);
    EXPECT_EQ(server->store().playerLevel(kPlayer), 37);
    EXPECT_EQ(save->getLastFacebookID(), "1000001");
    EXPECT_TRUE(SynchronizePlayer::getNewHighscores().empty()) << "the mirrors hold what the service took";

    moveToNewDevice("second-device");
    ASSERT_EQ(unlocked(), 1);
    ASSERT_EQ(save->getLastFacebookID(), "default");
    java->number("getPlayerLevel", 0);
    SynchronizePlayer::userLoggedIn(std::to_string(kPlayer));
    ASSERT_TRUE(settle());
    EXPECT_EQ(unlocked(), 37);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(save->getHighScore(i), 1000 + i) << "level " << i + 1;
    EXPECT_EQ(save->getHighScoresSecret(0), 4321);
    EXPECT_TRUE(save->getSecretLevelCompleted(0));
    EXPECT_EQ(save->getLastFacebookID(), "1000001");

    // It was written through: the device's next launch has it.
    engine::SettingsStore::reopenShared();
    SaveGame::GetInstance()->reload();
    EXPECT_EQ(unlocked(), 37);
    EXPECT_EQ(SaveGame::GetInstance()->getHighScore(35), 1035);
}

TEST_F(Sync, WithoutTheServiceTheSocialLevelDecides) {
    config()->isWebServiceOn = false;
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    struct Case {
        const char* last;
        int local, social, expected;
        const char* savedOnSocial; // the level written to the social network, "" none
    } cases[] = {
        {"default", 5, 12, 12, ""},  // first login: raised to the social level
        {"1000001", 12, 8, 12, "12"}, // same player, further here: the social network learns it
        {"1000001", 4, 0, 4, "4"},
        {"2000002", 30, 9, 9, ""},   // another player: that player's level
        {"2000002", 30, 0, 1, ""},
        {"default", 5, 400, 121, ""}, // beyond the table: the last level there is
    };
    for (const Case& c : cases) {
        unlockUpTo(c.local);
        save->setLastFacebookID(c.last);
        java->calls.clear();
        gm->syncronizePlayerLevel("1000001", c.social);
        EXPECT_EQ(unlocked(), c.expected) << c.last << " " << c.local << " " << c.social;
        EXPECT_EQ(java->callCount("saveNewLevelOnFB"), *c.savedOnSocial ? 1 : 0) << c.last << " " << c.local;
        EXPECT_EQ(save->getLastFacebookID(), "1000001");
    }
}
