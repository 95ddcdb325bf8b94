/*
 * The tests drive a SaveGame through its setters, flush it and rebuild it with restart(), so what
 * the getters then return has come back from settings.json. Some tests write that file by hand
 * before the restart, to feed in an old, damaged or out-of-range save. Two views are compared
 * throughout: store() shows the keys as they are stored, save() the typed values made from them. A
 * change that is not flushed before restart() is lost, which the batch test relies on. The last
 * test leaves the save alone and checks BusyFlag with two threads and a Java backend of its own.
 */
#include "game/progress/ProgressWorld.h"

#include "engine/core/BusyFlag.h"

#include <json/reader.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// The result of parse() and the error text are dropped, so callers must pass well-formed JSON: a
// typing slip in a literal shows only as a failed expectation later on.
Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string err;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    r->parse(text.data(), text.data() + text.size(), &v, &err);
    return v;
}

// The stream is a temporary that closes at the end of the statement, so the whole text is in the
// file before a following restart() reads it. Earlier content is cut off first.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

} // namespace

using SaveGameTest = ProgressWorld;

TEST_F(SaveGameTest, AFreshInstallStartsWithLevelOneOpenAndEverythingElseAtItsDefault) {
    const SaveGame& s = *save();
    EXPECT_TRUE(s.getLevelUnlocked(0));
    // The unlock table has its own bound because it is one entry longer than the level tables:
    // index 120 is a valid unlock entry but no valid level index. Entry 0 is left out of the loop
    // as the one that starts open.
    for (int i = 1; i < SaveRecord::kUnlockEntries; ++i) EXPECT_FALSE(s.getLevelUnlocked(i)) << "entry " << i + 1;
    for (int i = 0; i < SaveRecord::kLevels; ++i) {
        EXPECT_EQ(s.getHighScore(i), 0);
        EXPECT_EQ(s.getStars(i), 0);
        EXPECT_FALSE(s.getUniqueLevelStarted(i));
        // The mirror getter takes a level number counted from 1, while the getters above take an
        // index counted from 0, hence the + 1.
        EXPECT_EQ(s.getHighscoreMirrorForLevel(i + 1), 0);
    }
    for (int i = 0; i < SaveRecord::kSecretLevels; ++i) {
        EXPECT_FALSE(s.getSecretLevelUnlocked(i));
        EXPECT_FALSE(s.getSecretLevelCompleted(i));
        EXPECT_EQ(s.getStarsSecret(i), 0);
        EXPECT_EQ(s.getHighScoresSecret(i), 0);
    }
    EXPECT_EQ(s.getLives(), 0);
    for (int type = 1; type <= 9; ++type) EXPECT_EQ(s.getBoosterQuantity(type), 0);
    EXPECT_EQ(s.getGiftPack(), 0);
    EXPECT_TRUE(s.getSoundState());
    EXPECT_TRUE(s.getMusicState());
    EXPECT_TRUE(s.getNotificationState());
    EXPECT_FALSE(s.getUserSawRatingPopUp());
    EXPECT_FALSE(s.getShowWizardTutorial());
    EXPECT_FALSE(s.getTutorialWizardGift());
    EXPECT_TRUE(s.getHasToSendReferrer());
    EXPECT_EQ(s.getLastFacebookID(), "default");
    EXPECT_EQ(s.getPersistentId(), "");
    EXPECT_EQ(s.getCorvelId(), "");
    EXPECT_FALSE(s.getAdvertisingTrackingEnabled());
    EXPECT_EQ(s.getLastDailyGiftTime(), 0);
    EXPECT_EQ(s.getAppVersion(), "1.6.1");
    // The flag is stored under the version string itself, so with no key "1.6.1" in the store the
    // version counts as new.
    EXPECT_TRUE(s.getNewVersion());
    // Loading reads; it writes nothing.
    EXPECT_FALSE(std::filesystem::exists(folder.file("settings.json")));
}

// Each row pins the exact key text used on disk. Renaming a key in SaveGame fails here, as it
// would make existing saves lose that value.
TEST_F(SaveGameTest, EverySetterWritesItsKeyAtOnceAndSurvivesARestart) {
    struct Case {
        const char* key;
        std::function<void(SaveGame&)> set;
        // The check gets a const SaveGame, so it can only read; the same check runs before and
        // after the restart.
        std::function<bool(const SaveGame&)> check;
    };
    // The values differ from the defaults on purpose: sound is set to false because it starts
    // true, counters to numbers other than 0. A value equal to its default would pass even if it
    // had never been stored. Rows that call two setters show that setValue replaces and setUp
    // adds: lives go to 3, then up by 2 to 5, and the fire pack goes to 4, then by -1 to 3.
    const std::vector<Case> cases = {
        {"lastFacebookID", [](SaveGame& s) { s.setLastFacebookID("1234567890"); },
         [](const SaveGame& s) { return s.getLastFacebookID() == "1234567890"; }},
        {"notificationState", [](SaveGame& s) { s.setNotificationState(false); },
         [](const SaveGame& s) { return !s.getNotificationState(); }},
        {"soundState", [](SaveGame& s) { s.setSoundState(false); }, [](const SaveGame& s) { return !s.getSoundState(); }},
        {"musicState", [](SaveGame& s) { s.setMusicState(false); }, [](const SaveGame& s) { return !s.getMusicState(); }},
        {"userSawRatingPopUp", [](SaveGame& s) { s.setUserSawRatingPopUp(true); },
         [](const SaveGame& s) { return s.getUserSawRatingPopUp(); }},
        {"TutorialCompleted10", [](SaveGame& s) { s.setTutorialWizardGift(true); },
         [](const SaveGame& s) { return s.getTutorialWizardGift(); }},
        {"ShowWizardTutorial", [](SaveGame& s) { s.setShowWizardTutorial(true); },
         [](const SaveGame& s) { return s.getShowWizardTutorial(); }},
        {"hasToSendReferrer", [](SaveGame& s) { s.setHasToSendReferrer(false); },
         [](const SaveGame& s) { return !s.getHasToSendReferrer(); }},
        {"1.6.1", [](SaveGame& s) { s.setNewVersion(false); }, [](const SaveGame& s) { return !s.getNewVersion(); }},
        {"devicePersistentId", [](SaveGame& s) { s.setPersistentId("p-1"); },
         [](const SaveGame& s) { return s.getPersistentId() == "p-1"; }},
        {"deviceCorvelId", [](SaveGame& s) { s.setCorvelId("c-2"); },
         [](const SaveGame& s) { return s.getCorvelId() == "c-2"; }},
        {"advertisingTrackingEnabled", [](SaveGame& s) { s.setAdvertisingTrackingEnabled(true); },
         [](const SaveGame& s) { return s.getAdvertisingTrackingEnabled(); }},
        {"dailyLastYear", [](SaveGame& s) { s.setDailyLastYear(2026); },
         [](const SaveGame& s) { return s.getDailyLastYear() == 2026; }},
        {"dailyLastMonth", [](SaveGame& s) { s.setDailyLastMonth(3); },
         [](const SaveGame& s) { return s.getDailyLastMonth() == 3; }},
        {"dailyLastDay", [](SaveGame& s) { s.setDailyLastDay(7); }, [](const SaveGame& s) { return s.getDailyLastDay() == 7; }},
        {"dailyLastHour", [](SaveGame& s) { s.setDailyLastHour(23); },
         [](const SaveGame& s) { return s.getDailyLastHour() == 23; }},
        {"dailyLastMinute", [](SaveGame& s) { s.setDailyLastMinute(59); },
         [](const SaveGame& s) { return s.getDailyLastMinute() == 59; }},
        {"dailyLastSecond", [](SaveGame& s) { s.setDailyLastSecond(58); },
         [](const SaveGame& s) { return s.getDailyLastSecond() == 58; }},
        {"lastDailyGiftTime", [](SaveGame& s) { s.setLastDailyGiftTime(385308000); },
         [](const SaveGame& s) { return s.getLastDailyGiftTime() == 385308000; }},
        {"Lifes", [](SaveGame& s) { s.setValueLives(3); s.setUpLives(2); }, [](const SaveGame& s) { return s.getLives() == 5; }},
        {"upMagicBookPack", [](SaveGame& s) { s.setValueMagicBookPack(2); s.setUpMagicBookPack(1); },
         [](const SaveGame& s) { return s.getBoosterQuantity(1) == 3; }},
        {"upFirePlusCrystalPack", [](SaveGame& s) { s.setValueFirePlusCrystalPack(4); s.setUpFirePlusCrystalPack(-1); },
         [](const SaveGame& s) { return s.getBoosterQuantity(2) == 3; }},
        {"upBatPack", [](SaveGame& s) { s.setUpBatPack(2); }, [](const SaveGame& s) { return s.getBoosterQuantity(3) == 2; }},
        {"upBroomPack", [](SaveGame& s) { s.setValueBroomPack(9); }, [](const SaveGame& s) { return s.getBoosterQuantity(4) == 9; }},
        {"upFreeMovePack", [](SaveGame& s) { s.setUpFreeMovePack(1); },
         [](const SaveGame& s) { return s.getBoosterQuantity(5) == 1; }},
        {"upExtraMovesPack", [](SaveGame& s) { s.setValueExtraMovesPack(6); },
         [](const SaveGame& s) { return s.getBoosterQuantity(6) == 6; }},
        {"upExtraSecondsPack", [](SaveGame& s) { s.setUpExtraSecondsPack(7); },
         [](const SaveGame& s) { return s.getBoosterQuantity(7) == 7; }},
        {"upMagicWandPack", [](SaveGame& s) { s.setValueMagicWandPack(8); },
         [](const SaveGame& s) { return s.getBoosterQuantity(8) == 8; }},
        {"upWizardSpellPack", [](SaveGame& s) { s.setValueWizardSpellPack(1); s.setUpWizardSpellPack(1); },
         [](const SaveGame& s) { return s.getBoosterQuantity(9) == 2; }},
        {"upGiftPack", [](SaveGame& s) { s.setUpGiftPack(2); }, [](const SaveGame& s) { return s.getGiftPack() == 2; }},
    };
    for (const Case& c : cases) {
        // The key must be absent before its own setter runs, which also proves that no earlier row
        // wrote it by mistake.
        EXPECT_FALSE(store().has(c.key)) << c.key;
        c.set(*save());
        // No flush has happened yet: the setter puts the key into the store, and only flush()
        // carries the store to the file.
        EXPECT_TRUE(store().has(c.key)) << c.key << " not written at once";
        EXPECT_TRUE(c.check(*save())) << c.key;
    }
    // A failed write stops the test here, since otherwise each row below would report a loss whose
    // real cause is the write.
    ASSERT_TRUE(save()->flush());
    restart();
    for (const Case& c : cases) EXPECT_TRUE(c.check(*save())) << c.key << " lost by a restart";
}

// Setters take an index from 0 and keys carry a number from 1, so index 4 is written as
// HighScoreLevel5. Mixing the two up would shift a player's progress by one level.
TEST_F(SaveGameTest, PerLevelSettersWriteTheKeyOfLevelIndexPlusOne) {
    struct Case {
        std::function<void(SaveGame&)> set;
        const char* key;
        std::function<bool(const SaveGame&)> check;
    };
    // Several rows sit at the ends of the tables: 119 is the last level index, 120 the last unlock
    // entry, 19 the last secret level and 0 the first entry.
    const std::vector<Case> cases = {
        {[](SaveGame& s) { s.setHighScore(4, 900); }, "HighScoreLevel5", [](const SaveGame& s) { return s.getHighScore(4) == 900; }},
        {[](SaveGame& s) { s.setStars(119, 3); }, "StarsLevel120", [](const SaveGame& s) { return s.getStars(119) == 3; }},
        {[](SaveGame& s) { s.setUniqueLevelStarted(0, true); }, "UniqueLevelStarted1",
         [](const SaveGame& s) { return s.getUniqueLevelStarted(0); }},
        {[](SaveGame& s) { s.setLevelUnlocked(61, true); }, "levelUnlocked62",
         [](const SaveGame& s) { return s.getLevelUnlocked(61); }},
        {[](SaveGame& s) { s.setLevelUnlocked(120, true); }, "levelUnlocked121",
         [](const SaveGame& s) { return s.getLevelUnlocked(120); }},
        {[](SaveGame& s) { s.setSecretLevelUnlocked(0, true); }, "SecretLevelUnlocked1",
         [](const SaveGame& s) { return s.getSecretLevelUnlocked(0); }},
        {[](SaveGame& s) { s.setSecretLevelCompleted(19, true); }, "SecretLevelCompleted20",
         [](const SaveGame& s) { return s.getSecretLevelCompleted(19); }},
        {[](SaveGame& s) { s.setSpecialUniqueLevelStarted(2, true); }, "SpecialUniqueLevelStarted3",
         [](const SaveGame& s) { return s.getSpecialUniqueLevelStarted(2); }},
        {[](SaveGame& s) { s.setHighScoresSecret(2, 4400); }, "HighScoreSecretLevel3",
         [](const SaveGame& s) { return s.getHighScoresSecret(2) == 4400; }},
        {[](SaveGame& s) { s.setStarsSecret(2, 2); }, "StarsSecretLevel3", [](const SaveGame& s) { return s.getStarsSecret(2) == 2; }},
    };
    for (const Case& c : cases) {
        c.set(*save());
        EXPECT_TRUE(store().has(c.key)) << c.key;
    }
    save()->flush();
    restart();
    for (const Case& c : cases) EXPECT_TRUE(c.check(*save())) << c.key;
}

// The indexes are the nearest ones beyond each table, such as 120 for levels, 121 for unlock
// entries and 20 for secret levels, along with negative ones.
TEST_F(SaveGameTest, IndexesOutsideTheTablesAreIgnored) {
    save()->setHighScore(120, 5);
    save()->setHighScore(-1, 5);
    save()->setLevelUnlocked(121, true);
    save()->setStarsSecret(20, 3);
    save()->setSecretLevelUnlocked(-3, true);
    // An empty store shows that a refused setter leaves no stray key behind, such as a
    // HighScoreLevel121.
    EXPECT_EQ(store().size(), 0u);
    // Getters accept the same bad indexes and answer with 0 or false instead of reading past the
    // table.
    EXPECT_EQ(save()->getHighScore(120), 0);
    EXPECT_FALSE(save()->getLevelUnlocked(500));
    EXPECT_EQ(save()->getStarsSecret(-1), 0);
}

TEST_F(SaveGameTest, SaveLevelsForAndroidRewritesTheTablesEditedInMemory) {
    // record() hands out the tables themselves. Writing to them bypasses the setters, so the store
    // learns nothing of these edits until saveLevelsForAndroid() copies them over.
    SaveRecord& r = save()->record();
    r.highScore[9] = 12345;
    r.stars[9] = 2;
    r.levelUnlocked[10] = true;
    r.levelUnlocked[120] = true;
    r.secretStars[4] = 3;
    r.secretCompleted[4] = true;
    r.mirrorHighscore[9] = 777;
    // This call only brings the store up to date; the flush after it is still needed for the
    // values to outlive the restart.
    save()->saveLevelsForAndroid();
    save()->flush();
    restart();
    EXPECT_EQ(save()->getHighScore(9), 12345);
    EXPECT_EQ(save()->getStars(9), 2);
    EXPECT_TRUE(save()->getLevelUnlocked(10));
    EXPECT_TRUE(save()->getLevelUnlocked(120));
    EXPECT_EQ(save()->getStarsSecret(4), 3);
    EXPECT_TRUE(save()->getSecretLevelCompleted(4));
    // The mirror table is indexed from 0 like the others, so the 777 put in slot 9 belongs to
    // level 10.
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(10), 777);
    // Entry 0 was not edited above; rewriting the whole unlock table must not close the first
    // level.
    EXPECT_TRUE(save()->getLevelUnlocked(0));
}

// One level number covers both kinds: 1 to 120 are normal levels, 10001 to 10020 are secret ones.
// 10005 loses its 10000 and is stored as SecretMirrorHighscore5, apart from MirrorHighscore5.
TEST_F(SaveGameTest, HighScoreMirrorSplitsNormalAndSecretLevels) {
    save()->setHighscoreMirror(5, 1500);
    save()->setHighscoreMirror(10005, 2500);
    EXPECT_EQ(store().getInt("MirrorHighscore5", 0), 1500);
    EXPECT_EQ(store().getInt("SecretMirrorHighscore5", 0), 2500);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(5), 1500);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(10005), 2500);

    // These numbers lie just outside the two ranges. 10000 is the trap among them, as it would
    // turn into secret level 0.
    for (int bad : {0, 121, 10000, 10021, -4}) save()->setHighscoreMirror(bad, 1);
    EXPECT_EQ(store().size(), 2u);

    save()->deleteHighscoreMirror();
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(5), 0);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(10005), 0);
    // Deleting writes zeros instead of removing keys. The fallback of -1 tells the two apart: a
    // missing key would give -1, a stored zero gives 0.
    EXPECT_EQ(store().getInt("MirrorHighscore120", -1), 0);
    EXPECT_EQ(store().getInt("SecretMirrorHighscore20", -1), 0);
}

// Numbers sent as text are accepted, so level "7" with score "700" is stored. A score that is no
// number leaves level 8 at 0 and the reading goes on to level 9. An element with no level ends the
// list, so level 4 after it stays unread.
TEST_F(SaveGameTest, MirrorIngestionStopsAtTheFirstElementWithoutALevel) {
    save()->saveWebServiceHighscoreMirror(parse(R"({"highscores": [
        {"level": 3, "score": 300},
        {"level": 10002, "score": 200},
        {"level": "7", "score": "700"},
        {"level": 8, "score": {"not": "a number"}},
        {"level": 9, "score": 900},
        {"score": 400},
        {"level": 4, "score": 400}
    ]})"));
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(3), 300);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(10002), 200);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(7), 700);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(8), 0);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(9), 900);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(4), 0) << "read past the element without a level";

    // Shapes that hold nothing change nothing, and never throw.
    for (const char* doc : {R"({})", R"({"highscores": null})", R"({"highscores": {"level": 1}})", R"([1, 2])",
                            R"("text")", R"({"highscores": [null, {"level": 5, "score": 1}]})",
                            R"({"highscores": [{"level": null, "score": 1}, {"level": 6, "score": 1}]})"}) {
        save()->saveWebServiceHighscoreMirror(parse(doc));
    }
    // Levels 5 and 6 each follow an element that is null or has a null level. Both count as having
    // no level and end the list before the good element is reached.
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(5), 0);
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(6), 0);
}

TEST_F(SaveGameTest, SaveTimeRemainingStoresWhenTheLastGiftWasTaken) {
    // A full day remains: the gift was taken now.
    save()->saveTimeRemaining(86400);
    // The stored value is the moment of the last gift in seconds since kDailyGiftEpoch, worked out
    // as now - epoch - (86400 - remaining). With 86400 remaining the last term is 0.
    const int64_t takenNow = kNow - SaveGame::kDailyGiftEpoch;
    EXPECT_EQ(save()->getLastDailyGiftTime(), takenNow);
    EXPECT_EQ(store().getInt("lastDailyGiftTime", 0), takenNow);

    // The map offers the gift when value + 86400 < now - epoch.
    auto available = [&](int64_t at) { return save()->getLastDailyGiftTime() + 86400 < at - SaveGame::kDailyGiftEpoch; };
    // The comparison is strict. At exactly 86400 seconds after the gift both sides are equal and
    // nothing is offered; one second later it is.
    EXPECT_FALSE(available(kNow + 86400));
    EXPECT_TRUE(available(kNow + 86401));

    // Nothing remains: the gift counts as taken a day ago.
    save()->saveTimeRemaining(0);
    EXPECT_EQ(save()->getLastDailyGiftTime(), takenNow - 86400);
    // With the value a day back, adding 86400 gives takenNow, so the gift is still held back at
    // kNow itself and offered from kNow + 1.
    EXPECT_TRUE(available(kNow + 1));
}

TEST_F(SaveGameTest, BoosterQuantityOutsideOneToNineIsZeroAndLogged) {
    save()->setValueBroomPack(4);
    EXPECT_EQ(save()->getBoosterQuantity(4), 4);
    // 0 and 10 are the direct neighbours of the valid range; the others lie further out.
    for (int type : {0, 10, 11, -1, 99}) {
        // The log is emptied for each type, or the line logged for the previous one would satisfy
        // the check below.
        java->logLines.clear();
        EXPECT_EQ(save()->getBoosterQuantity(type), 0) << type;
        EXPECT_TRUE(java->logged("[SaveGame] DEFAULT NO GETBOOSTERQUANTITY!!!")) << type;
    }
}

// Because the version string is the key, a new version finds no flag and counts as new, without
// anyone resetting the flag of the old one.
TEST_F(SaveGameTest, EachApplicationVersionHasItsOwnNewVersionFlag) {
    EXPECT_TRUE(save()->getNewVersion());
    save()->setNewVersion(false);
    save()->flush();
    restart();
    EXPECT_FALSE(save()->getNewVersion());

    // The answer must be changed before the restart, as the version is picked up when the save is
    // built again.
    java->answerText("getAppVersion", "1.7.0");
    restart();
    EXPECT_EQ(save()->getAppVersion(), "1.7.0");
    EXPECT_TRUE(save()->getNewVersion()) << "a new version must run its update once";
    // The fallback is true, so false can only come from the flag stored earlier: the old version's
    // key is still there after the update.
    EXPECT_FALSE(store().getBool("1.6.1", true));

    // A Java side that cannot tell its version still gets this build's key.
    java->answers.erase("getAppVersion");
    restart();
    EXPECT_EQ(save()->getAppVersion(), NOCTURNA_VERSION);
}

TEST_F(SaveGameTest, ASaveOfAnOlderBuildLoadsWithDefaultsForTheKeysItLacks) {
    // The text mixes known keys, gaps and one key whose name and array value this build does not
    // use.
    writeText(folder.file("settings.json"), R"({"Lifes": 3, "StarsLevel1": 3, "HighScoreLevel1": 4200,
        "levelUnlocked2": true, "soundState": false, "aKeyOfANewerBuild": [1, 2]})");
    restart();
    EXPECT_EQ(save()->getLives(), 3);
    EXPECT_EQ(save()->getStars(0), 3);
    EXPECT_EQ(save()->getHighScore(0), 4200);
    // The file says nothing about levelUnlocked1; the first level is open all the same.
    EXPECT_TRUE(save()->getLevelUnlocked(0));
    EXPECT_TRUE(save()->getLevelUnlocked(1));
    EXPECT_FALSE(save()->getSoundState());
    EXPECT_TRUE(save()->getMusicState());
    EXPECT_EQ(save()->getLastFacebookID(), "default");
    // A real change comes first, so the flush has something to write and the file is produced anew
    // from the store.
    save()->setValueLives(4);
    save()->flush();
    // A second SettingsStore reads the file itself, so this checks what is on disk and not what
    // the running store remembers. Dropping unknown keys would cost a player data after going back
    // to an older build.
    EXPECT_TRUE(engine::SettingsStore(folder.file("settings.json")).has("aKeyOfANewerBuild"));
}

// The flushes of one step are made as one write when its outermost batch
// closes, and that write holds every change of the step; a batch in which
// nothing asked for a write writes nothing.
TEST_F(SaveGameTest, ABatchWritesOnceWhenItsOutermostScopeCloses) {
    {
        SaveGame::Batch step;
        save()->setValueLives(3);
        // Inside a batch flush() returns true although the write is only noted for later, so
        // callers cannot take true as proof that the file is up to date.
        EXPECT_TRUE(save()->flush());
        {
            SaveGame::Batch inner;
            save()->setStars(0, 2);
            EXPECT_TRUE(save()->flush());
        }
        // The inner batch has closed by now, yet the store is still dirty: only the outermost
        // scope writes.
        EXPECT_TRUE(store().isDirty()) << "written before the step was over";
        // This change comes after the last flush() of the step and must still be part of its
        // write, as the score read after the restart shows.
        save()->setHighScore(0, 900);
    }
    EXPECT_FALSE(store().isDirty()) << "the step ended unwritten";
    {
        // No flush() is called in this scope, so closing it must leave the store dirty.
        SaveGame::Batch quiet;
        save()->setValueLives(4);
    }
    EXPECT_TRUE(store().isDirty()) << "a batch wrote what nobody asked to write";
    restart();
    // Lives are 3 and not 4: the 4 from the quiet batch never reached the file and went with the
    // restart.
    EXPECT_EQ(save()->getLives(), 3);
    EXPECT_EQ(save()->getStars(0), 2);
    EXPECT_EQ(save()->getHighScore(0), 900);
}

TEST_F(SaveGameTest, ADamagedSaveIsKeptAsideAndTheGameGoesOnFromDefaults) {
    // The text breaks off inside a key, as a write cut short would leave it. The complete entries
    // before the break are not salvaged, so lives load as 0 and not 3.
    const std::string damaged = R"({"Lifes": 3, "StarsLevel1": 3, "HighSc)";
    writeText(folder.file("settings.json"), damaged);
    restart();
    EXPECT_EQ(store().loadState(), engine::SettingsStore::LoadState::Recovered);
    EXPECT_TRUE(java->logged("damaged"));
    EXPECT_EQ(save()->getLives(), 0);
    EXPECT_TRUE(save()->getLevelUnlocked(0));

    const std::string aside = store().movedAsidePath();
    save()->setValueLives(5);
    // The new save goes to the usual path. The old text must survive that, so it is read back only
    // after this write.
    ASSERT_TRUE(save()->flush());
    std::ifstream in(aside);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared, so the copy kept aside must be the damaged file unchanged, not a
    // repaired form of it.
    EXPECT_EQ(kept, damaged);
}

TEST_F(SaveGameTest, NegativeStoredLivesLoadAsZero) {
    writeText(folder.file("settings.json"), R"({"Lifes": -2000000000})");
    restart();
    EXPECT_EQ(save()->getLives(), 0);
}

// Values no play can produce (a damaged or hand-edited save) load as their
// defaults and are logged; sane values next to them load as they are.
TEST_F(SaveGameTest, StoredValuesOutsideTheirRangeLoadAsTheirDefault) {
    // Bad values stand beside values at the edge of what is allowed: 3 stars, day 31 and the
    // largest int as a score must load, while 4 stars, hour 24 and month 13 must not. A count of
    // 12 is accepted for a booster.
    writeText(folder.file("settings.json"), R"({
        "StarsLevel5": 7, "StarsLevel6": -1, "StarsLevel7": 3,
        "HighScoreLevel3": -5, "HighScoreLevel4": 2147483647,
        "StarsSecretLevel2": 4, "HighScoreSecretLevel1": -9,
        "MirrorHighscore9": -1, "SecretMirrorHighscore3": -2147483648,
        "upBatPack": -3, "upBroomPack": 12, "upGiftPack": -1,
        "dailyLastMonth": 13, "dailyLastHour": 24, "dailyLastDay": 31,
        "lastDailyGiftTime": -100
    })");
    restart();
    const SaveGame& s = *save();
    struct Case {
        const char* key;
        int got, want;
    };
    // The values are read while the array is being built, so it must come after the restart. Some
    // are taken straight from record() to see the loaded field without a getter in between.
    const Case cases[] = {
        {"StarsLevel5", s.getStars(4), 0},
        {"StarsLevel6", s.getStars(5), 0},
        {"StarsLevel7", s.getStars(6), 3},
        {"HighScoreLevel3", s.getHighScore(2), 0},
        {"HighScoreLevel4", s.getHighScore(3), 2147483647},
        {"StarsSecretLevel2", s.getStarsSecret(1), 0},
        {"HighScoreSecretLevel1", s.getHighScoresSecret(0), 0},
        {"MirrorHighscore9", s.getHighscoreMirrorForLevel(9), 0},
        {"SecretMirrorHighscore3", s.getHighscoreMirrorForLevel(10003), 0},
        {"upBatPack", s.getBoosterQuantity(3), 0},
        {"upBroomPack", s.getBoosterQuantity(4), 12},
        {"upGiftPack", s.record().giftPack, 0},
        {"dailyLastMonth", s.record().dailyLastMonth, 0},
        {"dailyLastHour", s.record().dailyLastHour, 0},
        {"dailyLastDay", s.record().dailyLastDay, 31},
        {"lastDailyGiftTime", s.record().lastDailyGiftTime, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.key;
    // The log line names the key, the refused value and the allowed range, so a damaged save can
    // be traced from the log.
    EXPECT_TRUE(java->logged("stored StarsLevel5 7 outside 0..3"));
}

// The setters take star counts far above 3; the range is applied when a save is loaded. The true
// sum here is 4294967299, too large for an int, so the total must stop at 2147483647 instead of
// wrapping round to a negative number.
TEST_F(SaveGameTest, TheStarTotalSaturatesInsteadOfOverflowing) {
    save()->setStars(0, 2147483647);
    save()->setStars(1, 2147483647);
    save()->setStarsSecret(0, 5);
    EXPECT_EQ(game()->getTotalStars(), 2147483647);
}

TEST_F(SaveGameTest, MirrorLevelsAtTheEndsOfTheIntegersAreNoLevels) {
    // INT_MIN is included because taking 10000 from it overflows a signed int, which is undefined
    // in C++. The range has to be checked before the number is turned into a secret level.
    for (int level : {INT_MIN, INT_MIN + 1, -1, 0, 121, 10000, 10021, INT_MAX}) {
        // The trace adds the level to each failure message, which the expectation inside the loop
        // would not show by itself.
        SCOPED_TRACE(level);
        save()->setHighscoreMirror(level, 5);
        EXPECT_EQ(save()->getHighscoreMirrorForLevel(level), 0);
    }
    EXPECT_EQ(store().size(), 0u);
    // A level that is present but out of range is skipped and the reading goes on to level 3. That
    // differs from an element with no level, which ends the list.
    save()->saveWebServiceHighscoreMirror(
        parse(R"({"highscores": [{"level": -2147483648, "score": 1}, {"level": 3, "score": 7}]})"));
    EXPECT_EQ(save()->getHighscoreMirrorForLevel(3), 7);
    EXPECT_EQ(store().size(), 1u);
}

TEST(BusyFlag, ASecondThreadLogsTheConflictAndWaitsForTheFlag) {
    auto java = std::make_shared<RecordingJava>();
    // The recording backend goes in before the log is installed, so the conflict message logged by
    // the second thread can be found in it.
    JavaBridge::setBackend(java);
    CorvelLog::install();
    static BusyFlag flag("[Test Manager]");
    std::atomic<bool> secondDone{false};
    // The hold lives in a unique_ptr so that the test can release it by reset() in the middle of
    // the function.
    auto first = std::make_unique<BusyFlag::Hold>(flag);
    std::thread second([&] {
        BusyFlag::Hold hold(flag);
        secondDone = true;
    });
    // The second thread starts at its own pace, so the log is polled for up to 400 times 5 ms,
    // about two seconds, and the loop then gives up instead of hanging.
    for (int i = 0; i < 400 && !java->logged("CRITICAL ERROR! Thread Conflict!"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(java->logged("[Test Manager] CRITICAL ERROR! Thread Conflict!"));
    // The message alone would not prove waiting. The second thread must still be stuck in its
    // constructor while the first hold exists.
    EXPECT_FALSE(secondDone);
    // The release must come before join(), or this thread would wait for one that waits for the
    // flag. The checks before it are EXPECT and not ASSERT, as returning early would destroy a
    // running std::thread and end the process.
    first.reset();
    second.join();
    EXPECT_TRUE(secondDone);

    // The same thread coming back in does not wait for itself.
    BusyFlag::Hold outer(flag);
    // A plain lock taken twice by one thread would hang here, so reaching the next line is the
    // check.
    BusyFlag::Hold inner(flag);
    CorvelLog::uninstall();
    JavaBridge::setBackend(nullptr);
}
