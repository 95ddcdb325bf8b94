/*
 * Holds the remotely tunable values and the level targets and limits in memory, backed by the
 * settings store. The first GetInstance() loads them from the store and then starts a download.
 * Its answer reaches onHttpRequestCompleted(), which merges a usable document through
 * applyDocument() and saves, or reloads the stored values when the body cannot be read. The
 * kEntries table ties document key, settings key, field and range together for merging, saving and
 * loading numbers. Level limits need the installed defaults source to tell moves from seconds, so
 * installing one reloads everything.
 */
#include "game/online/DataSource.h"

#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/online/LogMask.h"
#include "game/online/OnlineConfig.h"
#include "engine/core/BusyFlag.h"
#include "engine/core/JsonRead.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <memory>

namespace {

BusyFlag busy("DataSource");
DataSource* instance = nullptr;

// A function-local static is built on first use, so a source can be installed even while other
// globals are still being initialised.
DataSource::LevelDefaultsSource& defaultsSource() {
    static DataSource::LevelDefaultsSource s;
    return s;
}

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

std::function<void()>& switchedOn() {
    static std::function<void()> f;
    return f;
}

// With no source installed every level reads as a moves level with target 0 and limit 0;
// setLevelDefaults() reloads to replace these placeholders.
DataSource::LevelDefaults defaultsOf(int levelId) {
    const auto& source = defaultsSource();
    return source ? source(levelId) : DataSource::LevelDefaults{};
}

// The format must hold exactly one integer conversion. Anything past 63 characters would be cut
// off; the longest key made here, "TargetScoreSecretLevel20", has 24.
std::string keyOf(const char* format, int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, i);
    return buf;
}

enum class Kind { Bool, Int, Text };

// One remote value: its document key, its settings key, its field and, for
// a number, the range the game can use it in.
struct Entry {
    const char* docKey;
    const char* settingsKey;
    Kind kind;
    // Of the three member pointers only the one matching `kind` is set; the others are null and
    // must not be followed, so check `kind` first.
    bool DataSource::*flag;
    int DataSource::*number;
    std::string DataSource::*text;
    // Both bounds are inclusive. Only Int entries use these three; defaults for flags and texts
    // are spelled out in load().
    int lo = INT_MIN, hi = INT_MAX, fallback = 0;
};

constexpr Entry flag(const char* d, const char* s, bool DataSource::*f) { return {d, s, Kind::Bool, f, nullptr, nullptr}; }
// The fallback comes before the range in this parameter list but after it in Entry, so keep the
// two orders apart when adding a value.
constexpr Entry number(const char* d, const char* s, int DataSource::*n, int fallback, int lo = INT_MIN,
                       int hi = INT_MAX) {
    return {d, s, Kind::Int, nullptr, n, nullptr, lo, hi, fallback};
}
constexpr Entry text(const char* d, const char* s, std::string DataSource::*t) { return {d, s, Kind::Text, nullptr, nullptr, t}; }

// The table's values, then the stored-only ones: the order save() writes.
// Counts, times and limits have the ranges the game can live with: a
// resend limit of 0 would drop every failed call, a sync delay of 0 would
// call the service every frame, a gift wait of an hour would hold the popup.
const Entry kEntries[] = {
    flag("iwso", "isWebServiceOn", &DataSource::isWebServiceOn),
    text("sa", "serverAddress", &DataSource::serverAddress),
    number("brmt", "badRequestsMaxTries", &DataSource::badRequestsMaxTries, 100, 1, 1000),
    number("psd", "playerSyncDelay", &DataSource::playerSyncDelay, 30, 1, 86400),
    number("dgto", "dailyGiftTimeOut", &DataSource::dailyGiftTimeOut, 10, 1, 120),
    flag("sdg", "ShowDailyGift", &DataSource::showDailyGift),
    number("ltcr", "levelToCallRating", &DataSource::levelToCallRating, 3, 1, 121),
    flag("nr", "newRating", &DataSource::newRating),
    flag("dummy", "Dummy", &DataSource::dummy),
    flag("cfp", "isCustomFriendPickerOn", &DataSource::isCustomFriendPickerOn),
    number("adaloc", "Adaloc", &DataSource::adaloc, 0),
    text("g1mens", "G1Mens", &DataSource::g1Mens),
    number("fpl", "friendsPerLive", &DataSource::friendsPerLive, 3, 1, 100),
    number("mso", "mapSpecialOrnaments", &DataSource::mapSpecialOrnaments, 0),
};

// What a level can be played with (the level table's own bounds).
constexpr int kMinTarget = 1, kMaxTarget = 10000000;
// One range serves moves and seconds alike. Its minimum of 1 keeps an accepted limit distinct from
// -1, which marks the limiter a level does not use.
constexpr int kMinLimit = 1, kMaxLimit = 9999;

const char* typeName(const Json::Value& v) {
    switch (v.type()) {
    case Json::nullValue: return "null";
    case Json::intValue:
    case Json::uintValue: return "an integer";
    case Json::realValue: return "a number";
    case Json::stringValue: return "a text";
    case Json::booleanValue: return "a flag";
    case Json::arrayValue: return "an array";
    case Json::objectValue: return "an object";
    }
    return "something else";
}

void logWrongType(const char* key, const Json::Value& v, const char* wanted) {
    CorvelLog::uLog("[DataSource] \"%s\" is %s, not %s; the stored value stays", key, typeName(v), wanted);
}

// A whole number (40.0 counts as 40) within [lo, hi]; anything else is
// logged and leaves `out` as it was.
bool readNumber(const char* key, const Json::Value& v, int lo, int hi, int& out) {
    if (!v.isNumeric()) {
        logWrongType(key, v, "an integer");
        return false;
    }
    // An empty result covers both a fraction and a number out of range, so one log line names both
    // conditions. With a range of 1 to 120, 12.5 and 500 are refused alike.
    const std::optional<int> n = engine::jsonInt(v, lo, hi);
    if (!n) {
        CorvelLog::uLog("[DataSource] \"%s\" is %g, not a whole number from %d to %d; the stored value stays", key,
                        v.asDouble(), lo, hi);
        return false;
    }
    out = *n;
    return true;
}

// A stored number outside its range (a store edited by hand, or written by
// an older build that took anything) reads its default; a default stored as
// it was is not worth a line.
int storedNumber(const engine::SettingsStore& s, const std::string& key, int fallback, int lo, int hi) {
    if (!s.has(key)) return fallback;
    const int v = s.getInt(key, fallback);
    // An out-of-range value equal to the fallback passes silently. A target saved as 0 with no
    // defaults source reads back as 0 while there is still none; once a source gives 5000, the 0
    // is logged and 5000 is used.
    if ((v >= lo && v <= hi) || v == fallback) return v;
    CorvelLog::uLog("[DataSource] the stored \"%s\" (%d) is out of its range %d to %d; %d is used", key.c_str(), v,
                    lo, hi, fallback);
    return fallback;
}

} // namespace

void DataSource::setSwitchedOnListener(std::function<void()> listener) { switchedOn() = std::move(listener); }

void DataSource::setLevelDefaults(LevelDefaultsSource source) {
    defaultsSource() = std::move(source);
    // The stored limit does not say whether it counts moves or seconds, so values loaded before
    // the source was known must be sorted again. The reload reads every value from the store, not
    // just the levels.
    if (instance) instance->load();
}

DataSource* DataSource::GetInstance() {
    bool created = false;
    {
        BusyFlag::Hold hold(busy);
        if (!instance) {
            instance = new DataSource();
            instance->load();
            created = true;
        }
    }
    // Runs after the hold has ended and `instance` is set and loaded, so code reached from
    // connect() can call GetInstance() and gets the finished object without a second download.
    if (created) instance->connect();
    return instance;
}

bool DataSource::hasInstance() { return instance != nullptr; }

void DataSource::load() {
    const engine::SettingsStore& s = store();
    // These settings keys repeat the ones in kEntries, under which save() writes. Change a name in
    // both places, or the saved value is not found at the next launch.
    isWebServiceOn = s.getBool("isWebServiceOn", false);
    serverAddress = s.getString("serverAddress", OnlineConfig::defaultServerAddress());
    showDailyGift = s.getBool("ShowDailyGift", false);
    newRating = s.getBool("newRating", true);
    dummy = s.getBool("Dummy", true);
    isCustomFriendPickerOn = s.getBool("isCustomFriendPickerOn", false);
    g1Mens = s.getString("G1Mens", "");
    for (const Entry& e : kEntries)
        if (e.kind == Kind::Int) this->*e.number = storedNumber(s, e.settingsKey, e.fallback, e.lo, e.hi);
    loadLevels();
}

void DataSource::loadLevels() {
    const engine::SettingsStore& s = store();
    // The single stored limit goes to the field the level's kind selects and the other gets -1. A
    // limit of 40 gives time 40 and maxMoves -1 on a time level, and the reverse on a moves level.
    auto fill = [&](LevelValues& v, int levelId, const std::string& targetKey, const std::string& limitKey) {
        const LevelDefaults d = defaultsOf(levelId);
        v.targetScore = storedNumber(s, targetKey, d.targetScore, kMinTarget, kMaxTarget);
        const int limit = storedNumber(s, limitKey, d.limit, kMinLimit, kMaxLimit);
        v.time = d.timeLimited ? limit : -1;
        v.maxMoves = d.timeLimited ? -1 : limit;
    };
    for (int i = 1; i <= kLevels; ++i)
        fill(levels_[i - 1], i, keyOf("TargetScoreLevel%i", i), keyOf("LimiterLevel%i", i));
    for (int i = 1; i <= kSecretLevels; ++i)
        fill(secretLevels_[i - 1], kSecretLevelBase + i, keyOf("TargetScoreSecretLevel%i", i),
             keyOf("LimiterSecretLevel%i", i));
}

void DataSource::connect() {
    const std::string host = OnlineConfig::configHost();
    if (host.empty()) {
        CorvelLog::uLog("[DataSource] no configuration host is set; the stored configuration stays");
        return;
    }
    auto request = GameHttpRequest::create();
    request->setRequestType(GameHttpRequest::Type::GET);
    request->setUrl(OnlineConfig::configUrl());
    request->setTag("configuration");
    // The callback keeps a bare `this`; that relies on the singleton staying alive, and nothing
    // here deletes it.
    request->setResponseCallback([this](GameHttpClient* c, GameHttpResponse* r) { onHttpRequestCompleted(c, r); });
    CorvelLog::uLog("[DataSource] fetching the configuration from %s", LogMask::apply(request->getUrl()).c_str());
    GameHttpClient::getInstance()->send(request);
}

void DataSource::onHttpRequestCompleted(GameHttpClient*, GameHttpResponse* response) {
    // The client reports success only for status 200 with a complete body. Any other outcome
    // leaves the values in memory untouched.
    if (!response || !response->isSucceed()) {
        if (!response) {
            CorvelLog::uLog("[DataSource] no answer to the configuration request; the values stay");
            return;
        }
        CorvelLog::uLog("[DataSource] the configuration did not arrive: %s (status %ld); body %s; header %s",
                        response->getErrorBuffer().c_str(), response->getResponseCode(),
                        LogMask::apply(response->getResponseDataString()).c_str(),
                        LogMask::apply(response->getResponseHeaderString()).c_str());
        return;
    }
    const std::string body = response->getResponseDataString();
    Json::Value doc;
    std::string errors;
    if (!engine::readOutsideJson(body, doc, errors)) {
        CorvelLog::uLog("[DataSource] the configuration is not JSON (%s); the stored values are used",
                        errors.c_str());
        load();
        return;
    }
    if (!doc.isObject()) {
        CorvelLog::uLog("[DataSource] the configuration is %s, not an object; the stored values are used",
                        typeName(doc));
        load();
        return;
    }
    // Taken before the merge, because applyDocument() overwrites the flag and the change from off
    // to on could no longer be seen.
    const bool wasOn = isWebServiceOn;
    applyDocument(doc);
    CorvelLog::uLog("[DataSource] the configuration arrived: web service %s", isWebServiceOn ? "on" : "off");
    // Called after the merge and save, so the listener sees the new address and limits. Once "on"
    // is stored, the next launch loads it as already on and the same document does not call the
    // listener again.
    if (!wasOn && isWebServiceOn && switchedOn()) switchedOn()();
}

void DataSource::applyDocument(const Json::Value& doc) {
    if (!doc.isObject()) return;
    for (const Entry& e : kEntries) {
        // A document may be partial: a missing key keeps its current value, and one refused value
        // does not stop the others from being applied.
        if (!doc.isMember(e.docKey)) continue;
        const Json::Value& v = engine::jsonMember(doc, e.docKey);
        switch (e.kind) {
        case Kind::Bool:
            if (v.isBool()) this->*e.flag = v.asBool();
            else logWrongType(e.docKey, v, "a flag");
            break;
        case Kind::Int: readNumber(e.docKey, v, e.lo, e.hi, this->*e.number); break;
        case Kind::Text:
            if (!v.isString()) {
                logWrongType(e.docKey, v, "a text");
            } else if (e.text == &DataSource::serverAddress && !OnlineConfig::isAcceptableServerAddress(v.asString())) {
                CorvelLog::uLog("[DataSource] \"sa\" is not an https address (or http on this machine); "
                                "the web server stays at %s",
                                serverAddress.c_str());
            } else {
                this->*e.text = v.asString();
            }
            break;
        }
    }
    auto merge = [&](int levelId, const std::string& targetKey, const std::string& limitKey) {
        // Not checked for null because both loops below pass only ids that slot() knows.
        LevelValues* lv = slot(levelId);
        if (doc.isMember(targetKey))
            readNumber(targetKey.c_str(), engine::jsonMember(doc, targetKey.c_str()), kMinTarget, kMaxTarget,
                       lv->targetScore);
        // The limit is read into a temporary because its target field depends on the level's kind;
        // setLimit() picks it, and only after the number was accepted.
        int n = 0;
        if (doc.isMember(limitKey) &&
            readNumber(limitKey.c_str(), engine::jsonMember(doc, limitKey.c_str()), kMinLimit, kMaxLimit, n))
            setLimit(levelId, n);
    };
    for (int i = 1; i <= kLevels; ++i) merge(i, keyOf("ts%i", i), keyOf("lm%i", i));
    for (int i = 1; i <= kSecretLevels; ++i) merge(kSecretLevelBase + i, keyOf("sts%i", i), keyOf("slm%i", i));
    // Counts every merged object, even one whose values were all refused or absent.
    ++downloadsApplied_;
    save();
}

// Clears the other limiter to -1 so a level never carries both a move limit and a time limit.
void DataSource::setLimit(int levelId, int limit) {
    LevelValues* lv = slot(levelId);
    if (!lv) return;
    if (defaultsOf(levelId).timeLimited) {
        lv->time = limit;
        lv->maxMoves = -1;
    } else {
        lv->maxMoves = limit;
        lv->time = -1;
    }
}

// Writes every value, including built-in defaults still in use. From then on the keys exist, so a
// later change to a built-in default does not replace an in-range number already stored.
void DataSource::save() {
    engine::SettingsStore& s = store();
    for (const Entry& e : kEntries) {
        switch (e.kind) {
        case Kind::Bool: s.setBool(e.settingsKey, this->*e.flag); break;
        case Kind::Int: s.setInt(e.settingsKey, this->*e.number); break;
        case Kind::Text: s.setString(e.settingsKey, this->*e.text); break;
        }
    }
    auto write = [&](int levelId, const LevelValues& v, const std::string& targetKey, const std::string& limitKey) {
        s.setInt(targetKey, v.targetScore);
        // Must pick the field by the same kind that filled it; the other one holds -1, which the
        // next load would refuse as out of range.
        s.setInt(limitKey, defaultsOf(levelId).timeLimited ? v.time : v.maxMoves);
    };
    for (int i = 1; i <= kLevels; ++i)
        write(i, levels_[i - 1], keyOf("TargetScoreLevel%i", i), keyOf("LimiterLevel%i", i));
    for (int i = 1; i <= kSecretLevels; ++i)
        write(kSecretLevelBase + i, secretLevels_[i - 1], keyOf("TargetScoreSecretLevel%i", i),
              keyOf("LimiterSecretLevel%i", i));
    // A failed flush is only logged; the new values stay in force in memory for this run.
    if (!s.flushInBackground()) CorvelLog::uLog("[DataSource] the configuration could not be written to the store");
}

DataSource::LevelValues* DataSource::slot(int levelId) {
    if (levelId >= 1 && levelId <= kLevels) return &levels_[levelId - 1];
    // Secret ids start one above the base: 10003 gives n = 3 and index 2, while 10000 gives 0 and,
    // like 121, has no slot.
    const int n = levelId - kSecretLevelBase;
    if (n >= 1 && n <= kSecretLevels) return &secretLevels_[n - 1];
    return nullptr;
}

const DataSource::LevelValues* DataSource::slot(int levelId) const {
    // The cast lets both versions share one lookup. The non-const one only works out an address
    // and writes nothing, and the caller gets a pointer to const back.
    return const_cast<DataSource*>(this)->slot(levelId);
}

int DataSource::getTargetScore(int levelId) const {
    const LevelValues* v = slot(levelId);
    // An id without a slot is passed on to the defaults source, so the answer is whatever it
    // gives, or 0 when none is installed.
    return v ? v->targetScore : defaultsOf(levelId).targetScore;
}

int DataSource::getMaxMoves(int levelId) const {
    const LevelValues* v = slot(levelId);
    if (v) return v->maxMoves;
    const LevelDefaults d = defaultsOf(levelId);
    // Applies the same -1 convention as the stored slots, so callers need not tell known ids from
    // others.
    return d.timeLimited ? -1 : d.limit;
}

int DataSource::getTime(int levelId) const {
    const LevelValues* v = slot(levelId);
    if (v) return v->time;
    const LevelDefaults d = defaultsOf(levelId);
    return d.timeLimited ? d.limit : -1;
}
