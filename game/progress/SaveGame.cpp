/*
 * Keeps the player's progress and settings in one in-memory record, backed by the engine's
 * settings store. load() fills the record key by key, replacing numbers that are out of range.
 * From then on getters answer from the record alone, while setters change the record and the
 * matching store key together. Reaching the disk is a separate step: flush() asks for a background
 * write, or only notes the wish while a Batch is open, and commit() writes and waits. The block at
 * the end gives the Java side access to a few of the same values through the singleton.
 */
#include "game/progress/SaveGame.h"

#include "engine/core/Motion.h"

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/GeneralCaller.h"
#include "game/bridge/NativeTargets.h"
#include "engine/core/BusyFlag.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>

#ifndef NOCTURNA_VERSION
// This text becomes a settings key when load() gets no version from the platform, so a build that
// defines its own value also gets its own new-version flag.
#define NOCTURNA_VERSION "0.0.0"
#endif

namespace {

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

// A key of one level: the pattern with its "%i" replaced by the number.
// Loading the saved game builds several hundred of these.
std::string key(const char* pattern, int n) {
    // For key("StarsLevel%i", 12) the part before the mark is "StarsLevel", the digits are "12"
    // and nothing follows, which gives "StarsLevel12". A pattern without a mark gets the number at
    // its end. These texts are the save format: changing a pattern makes existing values read as
    // missing.
    const char* mark = std::strstr(pattern, "%i");
    std::string out(pattern, mark ? static_cast<size_t>(mark - pattern) : std::strlen(pattern));
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room
    // and its error code is not looked at. to_chars writes no terminator, which is why the digits
    // are appended by pointer range.
    char digits[16];
    const auto done = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, done.ptr);
    if (mark) out.append(mark + 2);
    return out;
}

// Brings a 64-bit result back into int by stopping at the limits: 2147483648 becomes 2147483647
// instead of turning negative.
int clampToInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// An integer from a JSON value of the web service: a number, or a text of
// digits. JsonCpp's as*() would throw on other types.
bool jsonToInt(const Json::Value& v, int& out) {
    // Integers that fit are taken here. A larger one, such as 3000000000, fails this test, counts
    // as a double in the next one and is refused there by its range.
    if (v.isInt()) {
        out = v.asInt();
        return true;
    }
    if (v.isDouble()) {
        double d = v.asDouble();
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined behaviour. NaN fails both comparisons and is refused too. A fraction is cut
        // off: 12.9 gives 12.
        if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(d);
            return true;
        }
        return false;
    }
    if (v.isString()) {
        const std::string s = v.asString();
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so a value left by an
        // earlier call would make a good number look bad.
        errno = 0;
        long long n = std::strtoll(s.c_str(), &end, 10);
        // An empty text needs its own test, since strtoll returns 0 for it with the end pointer on
        // the terminator, just as for a valid "0". A text like "12a" leaves the pointer on the 'a'
        // and is refused.
        if (s.empty() || *end != '\0' || errno != 0 || n < std::numeric_limits<int>::min() ||
            n > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(n);
        return true;
    }
    return false;
}

// Gives a pointer into the object, or null when the name is absent, without adding the member as
// JsonCpp's non-const operator[] would. Callers check isObject() first, because find() is not
// meant for arrays or plain values. The pointer is good only as long as the JSON it came from.
const Json::Value* member(const Json::Value& object, const char* name) {
    return object.find(name, name + std::strlen(name));
}

// Ties a store key to the record field it fills, so that loading can walk the boosters in a loop.
// The order of the table below matters as well: getBoosterQuantity() uses type - 1 as the index,
// so a row moved or inserted in the middle would renumber the types.
struct Counter {
    const char* key;
    int SaveRecord::*field;
};

// The counts of the boosters by type 1-9 (the item numbering of the game).
constexpr Counter kBoosterCounters[] = {
    {"upMagicBookPack", &SaveRecord::magicBookPack},
    {"upFirePlusCrystalPack", &SaveRecord::firePlusCrystalPack},
    {"upBatPack", &SaveRecord::batPack},
    {"upBroomPack", &SaveRecord::broomPack},
    {"upFreeMovePack", &SaveRecord::freeMovePack},
    {"upExtraMovesPack", &SaveRecord::extraMovesPack},
    {"upExtraSecondsPack", &SaveRecord::extraSecondsPack},
    {"upMagicWandPack", &SaveRecord::magicWandPack},
    {"upWizardSpellPack", &SaveRecord::wizardSpellPack},
};

// A stored number outside what play can produce comes from a damaged or
// hand-edited save: it loads as its default, and the log says so.
int readRanged(engine::SettingsStore& s, const std::string& name, int def, int lo, int hi) {
    // Both bounds are inclusive. With 0..3 for stars, a stored 7 loads as 0. Only the returned
    // value is replaced: the store keeps the 7 until something writes that key again.
    const int v = s.getInt(name, def);
    if (v >= lo && v <= hi) return v;
    CorvelLog::uLog("[SaveGame] stored %s %d outside %d..%d, using %d", name.c_str(), v, lo, hi, def);
    return def;
}

// Used as the upper bound where any non-negative number is acceptable, so that readRanged() turns
// down negative ones only.
constexpr int kIntMax = std::numeric_limits<int>::max();

// The guard of the per-level setters. N cannot be deduced from the arguments, so each call names
// the size of the table it is about to write, and it must be the size of that very table.
template <size_t N>
bool inRange(int index, const char* what) {
    if (index >= 0 && index < static_cast<int>(N)) return true;
    CorvelLog::uLog("[SaveGame] %s: index %d outside 0..%d, ignored", what, index, static_cast<int>(N) - 1);
    return false;
}

// The reading counterpart of inRange(): the size comes from the array itself, and a bad index
// quietly gives 0 or false instead of a log line.
template <typename T, size_t N>
T at(const std::array<T, N>& a, int index) {
    return index >= 0 && index < static_cast<int>(N) ? a[static_cast<size_t>(index)] : T{};
}

} // namespace

SaveGame* SaveGame::GetInstance() {
    static BusyFlag busy("[SaveGame]");
    static SaveGame* instance = nullptr;
    BusyFlag::Hold hold(busy);
    if (!instance) {
        // Published before loading, so code reached from the loading (which
        // must not, but might) finds the record rather than a null.
        instance = new SaveGame();
        // Until load() reaches its last statement the published record holds the defaults from
        // SaveRecord, and that is what a nested caller would see. The object is never deleted, so
        // the pointer stays valid for the rest of the run.
        instance->load();
    }
    return instance;
}

void SaveGame::reload() { load(); }

void SaveGame::load() {
    // Everything is read into a local record that replaces rec_ in one move at the end. On a
    // reload() the old values therefore stay readable until the new ones are complete, and none of
    // them is left over afterwards.
    SaveRecord r;
    engine::SettingsStore& s = store();

    for (int n = 1; n <= SaveRecord::kLevels; ++n) {
        size_t i = static_cast<size_t>(n - 1);
        r.highScore[i] = readRanged(s, key("HighScoreLevel%i", n), 0, 0, kIntMax);
        r.stars[i] = readRanged(s, key("StarsLevel%i", n), 0, 0, 3);
        r.uniqueLevelStarted[i] = s.getBool(key("UniqueLevelStarted%i", n), false);
        r.mirrorHighscore[i] = readRanged(s, key("MirrorHighscore%i", n), 0, 0, kIntMax);
    }
    for (int n = 1; n <= SaveRecord::kSecretLevels; ++n) {
        size_t i = static_cast<size_t>(n - 1);
        r.secretHighScore[i] = readRanged(s, key("HighScoreSecretLevel%i", n), 0, 0, kIntMax);
        r.secretStars[i] = readRanged(s, key("StarsSecretLevel%i", n), 0, 0, 3);
        r.secretUnlocked[i] = s.getBool(key("SecretLevelUnlocked%i", n), false);
        r.secretCompleted[i] = s.getBool(key("SecretLevelCompleted%i", n), false);
        r.secretUniqueStarted[i] = s.getBool(key("SpecialUniqueLevelStarted%i", n), false);
        r.secretMirrorHighscore[i] = readRanged(s, key("SecretMirrorHighscore%i", n), 0, 0, kIntMax);
    }

    // No upper limit is applied: a stored count above the life clock's cap of 5 loads as it is.
    r.lives = s.getInt("Lifes", 0);
    if (r.lives < 0) {
        // Only a damaged save holds this; the life clock would otherwise
        // have to credit its way up from there.
        CorvelLog::uLog("[SaveGame] stored lives %d below 0, starting from 0", r.lives);
        r.lives = 0;
    }
    // Member access binds tighter than .*, so this reads as r.*(c.field), the record field named
    // by the table row.
    for (const Counter& c : kBoosterCounters) r.*c.field = readRanged(s, c.key, 0, 0, kIntMax);
    r.giftPack = readRanged(s, "upGiftPack", 0, 0, kIntMax);

    r.soundState = s.getBool("soundState", true);
    r.musicState = s.getBool("musicState", true);
    r.notificationState = s.getBool("notificationState", true);
    r.reduceMotion = s.getBool("reduceMotion", false);
    r.userSawRatingPopUp = s.getBool("userSawRatingPopUp", false);
    r.showWizardTutorial = s.getBool("ShowWizardTutorial", false);
    // The key text differs from the field's name. setTutorialWizardGift() writes the same text,
    // and the two have to stay equal.
    r.tutorialWizardGift = s.getBool("TutorialCompleted10", false);
    r.hasToSendReferrer = s.getBool("hasToSendReferrer", true);

    r.lastFacebookID = s.getString("lastFacebookID", "default");
    r.persistentId = s.getString("devicePersistentId", "");
    r.corvelId = s.getString("deviceCorvelId", "");
    r.advertisingTrackingEnabled = s.getBool("advertisingTrackingEnabled", false);

    // Zero is accepted for month and day although no calendar has it, because it is the default of
    // a save in which no date was stored.
    r.dailyLastYear = readRanged(s, "dailyLastYear", 0, 0, 9999);
    r.dailyLastMonth = readRanged(s, "dailyLastMonth", 0, 0, 12);
    r.dailyLastDay = readRanged(s, "dailyLastDay", 0, 0, 31);
    r.dailyLastHour = readRanged(s, "dailyLastHour", 0, 0, 23);
    r.dailyLastMinute = readRanged(s, "dailyLastMinute", 0, 0, 59);
    // The limit is 60, not 59, matching the range C gives tm_sec to allow for a leap second.
    r.dailyLastSecond = readRanged(s, "dailyLastSecond", 0, 0, 60);
    r.lastDailyGiftTime = readRanged(s, "lastDailyGiftTime", 0, 0, kIntMax);

    // Unlock flags: every entry defaults to locked, then level 1 is read
    // again with "unlocked" as its default, so a fresh install can play it.
    for (int n = 1; n <= SaveRecord::kLevels; ++n)
        r.levelUnlocked[static_cast<size_t>(n - 1)] = s.getBool(key("levelUnlocked%i", n), false);
    // The unlock table has one entry more than there are levels. The loop above ends at index 119,
    // so index 120, key "levelUnlocked121", is read here.
    r.levelUnlocked[SaveRecord::kUnlockEntries - 1] =
        s.getBool(key("levelUnlocked%i", SaveRecord::kUnlockEntries), false);
    // The default counts only while the key is missing; a stored false still wins.
    r.levelUnlocked[0] = s.getBool("levelUnlocked1", true);

    // The new-version flag is kept under the application's version text.
    r.appVersion = GeneralCaller::getAppVersion();
    if (r.appVersion.empty()) {
        // A Java side that cannot tell still needs a key that is this build's.
        r.appVersion = NOCTURNA_VERSION;
    }
    // A version that has not stored its flag yet finds no key and reads true. After
    // setNewVersion(false) it reads false, until a different version text leads to a different
    // key.
    r.newVersion = s.getBool(r.appVersion, true);

    // The friend requests' 50 in-memory slots belong to RequestManager,
    // which starts them empty when it is created.
    rec_ = std::move(r);
}

// ---- plain values

void SaveGame::setLastFacebookID(const std::string& id) {
    rec_.lastFacebookID = id;
    store().setString("lastFacebookID", id);
}
void SaveGame::setReduceMotion(bool on) {
    rec_.reduceMotion = on;
    store().setBool("reduceMotion", on);
    // Unlike the setters around it, this one also passes the value on to the engine. load() fills
    // the record only and does not make this call.
    engine::Motion::setReduced(on);
}
void SaveGame::setNotificationState(bool on) {
    rec_.notificationState = on;
    store().setBool("notificationState", on);
}
void SaveGame::setSoundState(bool on) {
    rec_.soundState = on;
    store().setBool("soundState", on);
}
void SaveGame::setMusicState(bool on) {
    rec_.musicState = on;
    store().setBool("musicState", on);
}
void SaveGame::setUserSawRatingPopUp(bool seen) {
    rec_.userSawRatingPopUp = seen;
    store().setBool("userSawRatingPopUp", seen);
}
void SaveGame::setTutorialWizardGift(bool given) {
    rec_.tutorialWizardGift = given;
    store().setBool("TutorialCompleted10", given);
}
void SaveGame::setShowWizardTutorial(bool pending) {
    rec_.showWizardTutorial = pending;
    store().setBool("ShowWizardTutorial", pending);
}
void SaveGame::setHasToSendReferrer(bool pending) {
    rec_.hasToSendReferrer = pending;
    store().setBool("hasToSendReferrer", pending);
}
void SaveGame::setNewVersion(bool pending) {
    rec_.newVersion = pending;
    // The key is the version text load() put into the record, so this must be the same string the
    // flag was read under.
    store().setBool(rec_.appVersion, pending);
}
void SaveGame::setPersistentId(const std::string& id) {
    rec_.persistentId = id;
    store().setString("devicePersistentId", id);
}
void SaveGame::setCorvelId(const std::string& id) {
    rec_.corvelId = id;
    store().setString("deviceCorvelId", id);
}
void SaveGame::setAdvertisingTrackingEnabled(bool enabled) {
    rec_.advertisingTrackingEnabled = enabled;
    store().setBool("advertisingTrackingEnabled", enabled);
}
void SaveGame::setDailyLastYear(int v) {
    rec_.dailyLastYear = v;
    store().setInt("dailyLastYear", v);
}
void SaveGame::setDailyLastMonth(int v) {
    rec_.dailyLastMonth = v;
    store().setInt("dailyLastMonth", v);
}
void SaveGame::setDailyLastDay(int v) {
    rec_.dailyLastDay = v;
    store().setInt("dailyLastDay", v);
}
void SaveGame::setDailyLastHour(int v) {
    rec_.dailyLastHour = v;
    store().setInt("dailyLastHour", v);
}
void SaveGame::setDailyLastMinute(int v) {
    rec_.dailyLastMinute = v;
    store().setInt("dailyLastMinute", v);
}
void SaveGame::setDailyLastSecond(int v) {
    rec_.dailyLastSecond = v;
    store().setInt("dailyLastSecond", v);
}
void SaveGame::setLastDailyGiftTime(int v) {
    rec_.lastDailyGiftTime = v;
    store().setInt("lastDailyGiftTime", v);
}

// ---- per level

bool SaveGame::getLevelUnlocked(int index) const { return at(rec_.levelUnlocked, index); }
bool SaveGame::getUniqueLevelStarted(int index) const { return at(rec_.uniqueLevelStarted, index); }
int SaveGame::getHighScore(int index) const { return at(rec_.highScore, index); }
int SaveGame::getStars(int index) const { return at(rec_.stars, index); }
bool SaveGame::getSecretLevelUnlocked(int index) const { return at(rec_.secretUnlocked, index); }
bool SaveGame::getSecretLevelCompleted(int index) const { return at(rec_.secretCompleted, index); }
bool SaveGame::getSpecialUniqueLevelStarted(int index) const { return at(rec_.secretUniqueStarted, index); }
int SaveGame::getHighScoresSecret(int index) const { return at(rec_.secretHighScore, index); }
int SaveGame::getStarsSecret(int index) const { return at(rec_.secretStars, index); }

// Indexes count from 0 and keys from 1: index 0 is stored as "levelUnlocked1". This setter takes
// the larger table size, so index 120 is valid here, while the other normal-level setters stop at
// 119.
void SaveGame::setLevelUnlocked(int index, bool unlocked) {
    if (!inRange<SaveRecord::kUnlockEntries>(index, "setLevelUnlocked")) return;
    rec_.levelUnlocked[static_cast<size_t>(index)] = unlocked;
    store().setBool(key("levelUnlocked%i", index + 1), unlocked);
}
void SaveGame::setUniqueLevelStarted(int index, bool started) {
    if (!inRange<SaveRecord::kLevels>(index, "setUniqueLevelStarted")) return;
    rec_.uniqueLevelStarted[static_cast<size_t>(index)] = started;
    store().setBool(key("UniqueLevelStarted%i", index + 1), started);
}
// Stores the score as given, without comparing it to the old one. Keeping the best result is up to
// the caller.
void SaveGame::setHighScore(int index, int score) {
    if (!inRange<SaveRecord::kLevels>(index, "setHighScore")) return;
    rec_.highScore[static_cast<size_t>(index)] = score;
    store().setInt(key("HighScoreLevel%i", index + 1), score);
}
// The star count is not checked, but load() accepts only 0 to 3, so callers must stay within that
// range for the value to survive a restart.
void SaveGame::setStars(int index, int stars) {
    if (!inRange<SaveRecord::kLevels>(index, "setStars")) return;
    rec_.stars[static_cast<size_t>(index)] = stars;
    store().setInt(key("StarsLevel%i", index + 1), stars);
}
void SaveGame::setSecretLevelUnlocked(int index, bool unlocked) {
    if (!inRange<SaveRecord::kSecretLevels>(index, "setSecretLevelUnlocked")) return;
    rec_.secretUnlocked[static_cast<size_t>(index)] = unlocked;
    store().setBool(key("SecretLevelUnlocked%i", index + 1), unlocked);
}
void SaveGame::setSecretLevelCompleted(int index, bool completed) {
    if (!inRange<SaveRecord::kSecretLevels>(index, "setSecretLevelCompleted")) return;
    rec_.secretCompleted[static_cast<size_t>(index)] = completed;
    store().setBool(key("SecretLevelCompleted%i", index + 1), completed);
}
void SaveGame::setSpecialUniqueLevelStarted(int index, bool started) {
    if (!inRange<SaveRecord::kSecretLevels>(index, "setSpecialUniqueLevelStarted")) return;
    rec_.secretUniqueStarted[static_cast<size_t>(index)] = started;
    store().setBool(key("SpecialUniqueLevelStarted%i", index + 1), started);
}
void SaveGame::setHighScoresSecret(int index, int score) {
    if (!inRange<SaveRecord::kSecretLevels>(index, "setHighScoresSecret")) return;
    rec_.secretHighScore[static_cast<size_t>(index)] = score;
    store().setInt(key("HighScoreSecretLevel%i", index + 1), score);
}
void SaveGame::setStarsSecret(int index, int stars) {
    if (!inRange<SaveRecord::kSecretLevels>(index, "setStarsSecret")) return;
    rec_.secretStars[static_cast<size_t>(index)] = stars;
    store().setInt(key("StarsSecretLevel%i", index + 1), stars);
}

// ---- counts

int SaveGame::getBoosterQuantity(int type) const {
    if (type < 1 || type > 9) {
        CorvelLog::uLog("[SaveGame] DEFAULT NO GETBOOSTERQUANTITY!!!");
        return 0;
    }
    // Type 1 picks row 0, the magic books, and type 9 picks row 8, the wizard spells. Gift packs
    // are not in the table and have their own getter.
    return rec_.*kBoosterCounters[type - 1].field;
}

namespace {
// Clamps first and then stores the field itself, so record and store hold the same number. There
// is no floor at zero: with 0 held, a change of -1 gives -1. Code that takes something away has to
// check beforehand that enough is there.
void storeCount(SaveRecord& rec, int SaveRecord::*field, const char* k, int64_t value) {
    rec.*field = clampToInt(value);
    store().setInt(k, rec.*field);
}
} // namespace

// The held count is widened before the addition. Adding two ints could overflow, which is
// undefined, and the clamp in storeCount() would come too late. Each setUp function below does the
// same.
void SaveGame::setUpLives(int d) { storeCount(rec_, &SaveRecord::lives, "Lifes", int64_t{rec_.lives} + d); }
void SaveGame::setUpMagicBookPack(int d) {
    storeCount(rec_, &SaveRecord::magicBookPack, "upMagicBookPack", int64_t{rec_.magicBookPack} + d);
}
void SaveGame::setUpFirePlusCrystalPack(int d) {
    storeCount(rec_, &SaveRecord::firePlusCrystalPack, "upFirePlusCrystalPack",
               int64_t{rec_.firePlusCrystalPack} + d);
}
void SaveGame::setUpBatPack(int d) { storeCount(rec_, &SaveRecord::batPack, "upBatPack", int64_t{rec_.batPack} + d); }
void SaveGame::setUpBroomPack(int d) {
    storeCount(rec_, &SaveRecord::broomPack, "upBroomPack", int64_t{rec_.broomPack} + d);
}
void SaveGame::setUpFreeMovePack(int d) {
    storeCount(rec_, &SaveRecord::freeMovePack, "upFreeMovePack", int64_t{rec_.freeMovePack} + d);
}
void SaveGame::setUpExtraMovesPack(int d) {
    storeCount(rec_, &SaveRecord::extraMovesPack, "upExtraMovesPack", int64_t{rec_.extraMovesPack} + d);
}
void SaveGame::setUpExtraSecondsPack(int d) {
    storeCount(rec_, &SaveRecord::extraSecondsPack, "upExtraSecondsPack", int64_t{rec_.extraSecondsPack} + d);
}
void SaveGame::setUpMagicWandPack(int d) {
    storeCount(rec_, &SaveRecord::magicWandPack, "upMagicWandPack", int64_t{rec_.magicWandPack} + d);
}
void SaveGame::setUpWizardSpellPack(int d) {
    storeCount(rec_, &SaveRecord::wizardSpellPack, "upWizardSpellPack", int64_t{rec_.wizardSpellPack} + d);
}
void SaveGame::setUpGiftPack(int d) {
    storeCount(rec_, &SaveRecord::giftPack, "upGiftPack", int64_t{rec_.giftPack} + d);
}

// Replaces the count instead of adding to it. Any int passes the clamp unchanged, so the value is
// stored exactly as given.
void SaveGame::setValueLives(int v) { storeCount(rec_, &SaveRecord::lives, "Lifes", v); }
void SaveGame::setValueMagicBookPack(int v) { storeCount(rec_, &SaveRecord::magicBookPack, "upMagicBookPack", v); }
void SaveGame::setValueFirePlusCrystalPack(int v) {
    storeCount(rec_, &SaveRecord::firePlusCrystalPack, "upFirePlusCrystalPack", v);
}
void SaveGame::setValueBatPack(int v) { storeCount(rec_, &SaveRecord::batPack, "upBatPack", v); }
void SaveGame::setValueBroomPack(int v) { storeCount(rec_, &SaveRecord::broomPack, "upBroomPack", v); }
void SaveGame::setValueFreeMovePack(int v) { storeCount(rec_, &SaveRecord::freeMovePack, "upFreeMovePack", v); }
void SaveGame::setValueExtraMovesPack(int v) {
    storeCount(rec_, &SaveRecord::extraMovesPack, "upExtraMovesPack", v);
}
void SaveGame::setValueExtraSecondsPack(int v) {
    storeCount(rec_, &SaveRecord::extraSecondsPack, "upExtraSecondsPack", v);
}
void SaveGame::setValueMagicWandPack(int v) { storeCount(rec_, &SaveRecord::magicWandPack, "upMagicWandPack", v); }
void SaveGame::setValueWizardSpellPack(int v) {
    storeCount(rec_, &SaveRecord::wizardSpellPack, "upWizardSpellPack", v);
}

// ---- web-service mirrors

void SaveGame::saveWebServiceHighscoreMirror(const Json::Value& json) {
    // Nothing is undone when the list ends early: scores taken from earlier elements stay in the
    // record and the store. The caller still has to flush.
    if (!json.isObject()) return;
    const Json::Value* list = member(json, "highscores");
    if (!list || !list->isArray()) return;
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        const Json::Value& e = (*list)[i];
        if (!e.isObject()) return;
        const Json::Value* level = member(e, "level");
        if (!level || level->isNull()) return;
        int levelId = 0, score = 0;
        const Json::Value* scoreValue = member(e, "score");
        // An unreadable number skips just this element, whereas a missing level ends the whole
        // list. With levels 3, "x" and "10002" and good scores, level 3 and secret level 2 are
        // stored and the middle one is logged.
        if (!jsonToInt(*level, levelId) || !scoreValue || !jsonToInt(*scoreValue, score)) {
            CorvelLog::uLog("[SaveGame] high-score mirror: element %u unreadable, skipped", i);
            continue;
        }
        // A level that appears twice ends up with the score of its last element.
        setHighscoreMirror(levelId, score);
    }
}

void SaveGame::setHighscoreMirror(int levelId, int score) {
    // Any number can come from the server; the index arithmetic below must
    // not overflow on the far ends.
    if (levelId < 1 || levelId > kSecretLevelBase + SaveRecord::kSecretLevels) {
        CorvelLog::uLog("[SaveGame] setHighscoreMirror: level %d is no level, ignored", levelId);
        return;
    }
    // Ids from 121 to 9999 pass the first test and come here, where inRange() refuses them. Level
    // 120 is the last one stored, at index 119.
    if (levelId < kSecretLevelBase) {
        if (!inRange<SaveRecord::kLevels>(levelId - 1, "setHighscoreMirror")) return;
        rec_.mirrorHighscore[static_cast<size_t>(levelId - 1)] = score;
        store().setInt(key("MirrorHighscore%i", levelId), score);
    } else {
        // Id 10003 gives n = 3, so index 2 and key "SecretMirrorHighscore3". The base 10000 itself
        // gives n = 0 and index -1, which inRange() turns down.
        const int n = levelId - kSecretLevelBase;
        if (!inRange<SaveRecord::kSecretLevels>(n - 1, "setHighscoreMirror")) return;
        rec_.secretMirrorHighscore[static_cast<size_t>(n - 1)] = score;
        store().setInt(key("SecretMirrorHighscore%i", n), score);
    }
}

int SaveGame::getHighscoreMirrorForLevel(int levelId) const {
    // The same limits as in the setter, but without a log line. Zero therefore means either no
    // mirrored score or no such level; ids 121 to 9999 and 10000 get it from at().
    if (levelId < 1 || levelId > kSecretLevelBase + SaveRecord::kSecretLevels) return 0;
    if (levelId < kSecretLevelBase) return at(rec_.mirrorHighscore, levelId - 1);
    return at(rec_.secretMirrorHighscore, levelId - kSecretLevelBase - 1);
}

void SaveGame::deleteHighscoreMirror() {
    // Overwrites all 140 entries with 0 through the setter and leaves the keys in the store.
    // Nothing is flushed here.
    for (int n = 1; n <= SaveRecord::kLevels; ++n) setHighscoreMirror(n, 0);
    for (int n = 1; n <= SaveRecord::kSecretLevels; ++n) setHighscoreMirror(kSecretLevelBase + n, 0);
}

// The next gift is due one day after the last, so the last one lies at now + remaining - 86400.
// With 3600 seconds remaining that is 82800 seconds, or 23 hours, ago.
void SaveGame::saveTimeRemaining(int secondsRemaining) {
    // now + remaining - one day, counted from the gift epoch.
    const int64_t value = int64_t{secondsRemaining} + engine::WallClock::now() - (kDailyGiftEpoch + 86400);
    // Counting from the gift epoch instead of 1970 leaves an int room for about 68 years after
    // 2013. The sum is made in 64 bits and clamped only here.
    setLastDailyGiftTime(clampToInt(value));
}

// Needed after edits through the non-const record(), which bypass the setters and so leave the
// store behind. The values go out unchecked, and the caller flushes afterwards.
void SaveGame::saveLevelsForAndroid() {
    engine::SettingsStore& s = store();
    for (int n = 1; n <= SaveRecord::kLevels; ++n) {
        size_t i = static_cast<size_t>(n - 1);
        s.setInt(key("HighScoreLevel%i", n), rec_.highScore[i]);
        s.setInt(key("StarsLevel%i", n), rec_.stars[i]);
        s.setBool(key("UniqueLevelStarted%i", n), rec_.uniqueLevelStarted[i]);
        s.setInt(key("MirrorHighscore%i", n), rec_.mirrorHighscore[i]);
    }
    // A loop of its own, because this table has 121 entries and the others have 120.
    for (int n = 1; n <= SaveRecord::kUnlockEntries; ++n)
        s.setBool(key("levelUnlocked%i", n), rec_.levelUnlocked[static_cast<size_t>(n - 1)]);
    for (int n = 1; n <= SaveRecord::kSecretLevels; ++n) {
        size_t i = static_cast<size_t>(n - 1);
        s.setInt(key("HighScoreSecretLevel%i", n), rec_.secretHighScore[i]);
        s.setInt(key("StarsSecretLevel%i", n), rec_.secretStars[i]);
        s.setBool(key("SecretLevelUnlocked%i", n), rec_.secretUnlocked[i]);
        s.setBool(key("SecretLevelCompleted%i", n), rec_.secretCompleted[i]);
        s.setBool(key("SpecialUniqueLevelStarted%i", n), rec_.secretUniqueStarted[i]);
        s.setInt(key("SecretMirrorHighscore%i", n), rec_.secretMirrorHighscore[i]);
    }
}

bool SaveGame::flush() {
    // Inside a Batch no write is started, so the answer can only tell whether the store has
    // reported a problem up to now. An empty problem text means none.
    if (batches_ > 0) {
        batchedWrite_ = true;
        return store().savingProblem().empty();
    }
    return store().flushInBackground();
}

// Batches nest by counting, so a step that opens one may call another step that does the same.
SaveGame::Batch::Batch() { ++GetInstance()->batches_; }

SaveGame::Batch::~Batch() {
    SaveGame* save = GetInstance();
    // With two open, closing the inner one brings the count from 2 to 1 and returns; closing the
    // outer one brings it to 0 and goes on. If flush() was not called in between, nothing is
    // written, even if setters ran. The count has to drop before the flush() below, which would
    // otherwise just note the wish again.
    if (--save->batches_ > 0 || !save->batchedWrite_) return;
    save->batchedWrite_ = false;
    save->flush();
}

// Goes straight to the store, even with a Batch open. A write noted in that Batch stays noted and
// is still made when it closes.
bool SaveGame::commit() { return store().flush(); }

// ---------------------------------------------------- the Java side's view

namespace {

// What the Java side reads and sets in the saved game (device ids, the
// advertising choice, the last social-network id). Installed before main,
// so it answers from the first native call on.
class SavedValues final : public SavedValueCalls {
public:
    std::string persistentId() override { return SaveGame::GetInstance()->getPersistentId(); }
    // Changes from the Java side do not belong to a group that some caller flushes later, so each
    // setter here asks for the write itself.
    void setPersistentId(const std::string& id) override {
        SaveGame::GetInstance()->setPersistentId(id);
        SaveGame::GetInstance()->flush();
    }
    std::string corvelId() override { return SaveGame::GetInstance()->getCorvelId(); }
    void setCorvelId(const std::string& id) override {
        SaveGame::GetInstance()->setCorvelId(id);
        SaveGame::GetInstance()->flush();
    }
    void setAdvertisingTrackingEnabled(bool enabled) override {
        SaveGame::GetInstance()->setAdvertisingTrackingEnabled(enabled);
        SaveGame::GetInstance()->flush();
    }
    std::string lastFacebookID() override { return SaveGame::GetInstance()->getLastFacebookID(); }
};

// The constant exists for its initializer, which runs during static initialization and registers
// the handler. The handler is a function-local static, so the pointer passed on stays valid after
// the lambda returns. Registering does not load the saved game; the first call to one of the
// handler's methods does, if nothing has before.
const bool savedValuesInstalled = [] {
    static SavedValues values;
    NativeTargets::setSavedValues(&values);
    return true;
}();

} // namespace
