#pragma once
// The saved game: the player's progress and settings, kept in the engine's
// settings store. Every key is read once, when the singleton is created,
// into an in-memory record; every setter updates the record and writes its
// key at once. Setters do not flush: callers flush after a group of changes
// (a level end, a life change, a booster use, a settings switch, a sync).
//
// Keys are only ever added from one version of the game to the next, so a
// save of an older build loads in a newer one (missing keys read as their
// defaults). A save that cannot be read is moved aside by the store and the
// game starts from the defaults below.

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>

struct SaveRecord {
    static constexpr int kLevels = 120;
    static constexpr int kUnlockEntries = 121; // entry 121: level 120 completed
    static constexpr int kSecretLevels = 20;

    std::string lastFacebookID = "default";
    bool newVersion = true;
    std::string appVersion; // the key of the new-version flag

    // Normal levels, indexed by level - 1.
    std::array<int, kLevels> highScore{};
    std::array<int, kLevels> stars{};
    std::array<int, kLevels> mirrorHighscore{};
    std::array<bool, kLevels> uniqueLevelStarted{};
    std::array<bool, kUnlockEntries> levelUnlocked{};

    // Secret levels, indexed by n - 1 (level id 10000 + n).
    std::array<int, kSecretLevels> secretHighScore{};
    std::array<int, kSecretLevels> secretStars{};
    std::array<int, kSecretLevels> secretMirrorHighscore{};
    std::array<bool, kSecretLevels> secretUnlocked{};
    std::array<bool, kSecretLevels> secretCompleted{};
    std::array<bool, kSecretLevels> secretUniqueStarted{};

    int lives = 0;
    int magicBookPack = 0;
    int firePlusCrystalPack = 0;
    int batPack = 0;
    int broomPack = 0;
    int freeMovePack = 0;
    int extraMovesPack = 0;
    int extraSecondsPack = 0;
    int magicWandPack = 0;
    int wizardSpellPack = 0;
    int giftPack = 0;

    bool soundState = true;
    bool musicState = true;
    bool notificationState = true;
    bool reduceMotion = false; // the desktop's "Reduce motion" switch ("reduceMotion")
    bool userSawRatingPopUp = false;
    bool showWizardTutorial = false;
    bool tutorialWizardGift = false;
    bool hasToSendReferrer = true;

    int dailyLastYear = 0;
    int dailyLastMonth = 0;
    int dailyLastDay = 0;
    int dailyLastHour = 0;
    int dailyLastMinute = 0;
    int dailyLastSecond = 0;
    int lastDailyGiftTime = 0;

    std::string persistentId;
    std::string corvelId;
    bool advertisingTrackingEnabled = false;
};

class SaveGame {
public:
    static constexpr int kSecretLevelBase = 10000;
    // "lastDailyGiftTime" counts seconds from 2013-12-21 00:00:00 UTC.
    static constexpr int64_t kDailyGiftEpoch = 1387584000;

    // The singleton, created and loaded on first call.
    static SaveGame* GetInstance();

    // Reads every key again, as at creation, the application version
    // included (after the settings store was reopened: a second profile, a
    // test).
    void reload();

    // The in-memory record. Code that edits the level tables directly calls
    // saveLevelsForAndroid() afterwards.
    const SaveRecord& record() const { return rec_; }
    SaveRecord& record() { return rec_; }

    // ---- plain values
    const std::string& getLastFacebookID() const { return rec_.lastFacebookID; }
    bool getNotificationState() const { return rec_.notificationState; }
    bool getReduceMotion() const { return rec_.reduceMotion; }
    bool getSoundState() const { return rec_.soundState; }
    bool getMusicState() const { return rec_.musicState; }
    bool getUserSawRatingPopUp() const { return rec_.userSawRatingPopUp; }
    bool getTutorialWizardGift() const { return rec_.tutorialWizardGift; }
    bool getShowWizardTutorial() const { return rec_.showWizardTutorial; }
    bool getHasToSendReferrer() const { return rec_.hasToSendReferrer; }
    bool getNewVersion() const { return rec_.newVersion; }
    const std::string& getAppVersion() const { return rec_.appVersion; }
    const std::string& getPersistentId() const { return rec_.persistentId; }
    const std::string& getCorvelId() const { return rec_.corvelId; }
    bool getAdvertisingTrackingEnabled() const { return rec_.advertisingTrackingEnabled; }
    int getDailyLastYear() const { return rec_.dailyLastYear; }
    int getDailyLastMonth() const { return rec_.dailyLastMonth; }
    int getDailyLastDay() const { return rec_.dailyLastDay; }
    int getDailyLastHour() const { return rec_.dailyLastHour; }
    int getDailyLastMinute() const { return rec_.dailyLastMinute; }
    int getDailyLastSecond() const { return rec_.dailyLastSecond; }
    int getLastDailyGiftTime() const { return rec_.lastDailyGiftTime; }

    void setLastFacebookID(const std::string& id);
    void setNotificationState(bool on);
    // Also applies it at once (engine::Motion).
    void setReduceMotion(bool on);
    void setSoundState(bool on);
    void setMusicState(bool on);
    void setUserSawRatingPopUp(bool seen);
    void setTutorialWizardGift(bool given);
    void setShowWizardTutorial(bool pending);
    void setHasToSendReferrer(bool pending);
    void setNewVersion(bool pending);
    void setPersistentId(const std::string& id);
    void setCorvelId(const std::string& id);
    void setAdvertisingTrackingEnabled(bool enabled);
    void setDailyLastYear(int v);
    void setDailyLastMonth(int v);
    void setDailyLastDay(int v);
    void setDailyLastHour(int v);
    void setDailyLastMinute(int v);
    void setDailyLastSecond(int v);
    void setLastDailyGiftTime(int v);

    // ---- per level; index = level - 1 (normal) or n - 1 (secret). An index
    // outside the table reads as 0/false and is not written.
    bool getLevelUnlocked(int index) const;
    bool getUniqueLevelStarted(int index) const;
    int getHighScore(int index) const;
    int getStars(int index) const;
    bool getSecretLevelUnlocked(int index) const;
    bool getSecretLevelCompleted(int index) const;
    bool getSpecialUniqueLevelStarted(int index) const;
    int getHighScoresSecret(int index) const;
    int getStarsSecret(int index) const;

    void setLevelUnlocked(int index, bool unlocked);
    void setUniqueLevelStarted(int index, bool started);
    void setHighScore(int index, int score);
    void setStars(int index, int stars);
    void setSecretLevelUnlocked(int index, bool unlocked);
    void setSecretLevelCompleted(int index, bool completed);
    void setSpecialUniqueLevelStarted(int index, bool started);
    void setHighScoresSecret(int index, int score);
    void setStarsSecret(int index, int stars);

    // ---- counts
    int getLives() const { return rec_.lives; }
    int getGiftPack() const { return rec_.giftPack; }
    // The held count of booster type 1-9; any other type is 0 (and logged).
    int getBoosterQuantity(int type) const;

    // Add a signed amount and store the sum.
    void setUpLives(int delta);
    void setUpMagicBookPack(int delta);
    void setUpFirePlusCrystalPack(int delta);
    void setUpBatPack(int delta);
    void setUpBroomPack(int delta);
    void setUpFreeMovePack(int delta);
    void setUpExtraMovesPack(int delta);
    void setUpExtraSecondsPack(int delta);
    void setUpMagicWandPack(int delta);
    void setUpWizardSpellPack(int delta);
    void setUpGiftPack(int delta);

    // Store an absolute amount.
    void setValueLives(int v);
    void setValueMagicBookPack(int v);
    void setValueFirePlusCrystalPack(int v);
    void setValueBatPack(int v);
    void setValueBroomPack(int v);
    void setValueFreeMovePack(int v);
    void setValueExtraMovesPack(int v);
    void setValueExtraSecondsPack(int v);
    void setValueMagicWandPack(int v);
    void setValueWizardSpellPack(int v);

    // ---- web-service mirrors; levelId is 1-120 or 10001-10020
    // Reads {"highscores": [{"level": L, "score": S}, ...]} up to the first
    // element without a "level".
    void saveWebServiceHighscoreMirror(const Json::Value& json);
    void setHighscoreMirror(int levelId, int score);
    int getHighscoreMirrorForLevel(int levelId) const;
    void deleteHighscoreMirror();

    // Records the last-gift time from the seconds the web service says
    // remain until the next daily gift.
    void saveTimeRemaining(int secondsRemaining);

    // Rewrites every per-level and per-secret-level key from the record.
    void saveLevelsForAndroid();

    // Hands the store to the writer thread, off the frame; false when the
    // saved game cannot be written (refused, or the last write failed).
    // While a Batch is open it only notes the write (answering whether
    // saving works so far): the outermost Batch makes it when it closes.
    bool flush();

    // The writes of one step of the game (a level's start, its end), made
    // once when the step is over instead of once per change: open one on
    // the stack around the step. It closes before the step returns, so
    // nothing the step saved can be lost to a later frame.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    // Commits the store to disk and waits for it (leaving for the
    // background, ending the game); false when it could not.
    bool commit();

private:
    SaveGame() = default;
    void load();

    SaveRecord rec_;
    int batches_ = 0;          // Batches open
    bool batchedWrite_ = false; // a flush was asked for in them
};
