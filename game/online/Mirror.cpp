/*
 * Compares incoming JSON records with text, number and flag values in the settings store, and
 * writes accepted records back to the same keys. Two sets of tables pair a JSON member with its
 * store key, and the compare, save and blank loops walk the same tables, so a field added to one
 * is handled by all of them. The device record is compared and saved member by member, skipping
 * absent ones, while the profile is treated as a whole in which a missing member counts as empty.
 * The object holds no data of its own; its state is in the store.
 */
#include "game/online/Mirror.h"

#include "engine/settings/SettingsStore.h"
#include "engine/core/BusyFlag.h"
#include "game/progress/SaveGame.h"

namespace {

BusyFlag busy("Mirror");

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

struct TextField {
    const char* field;
    const char* key;
};
// The timezone number is compared and written between these texts and those of kLaterTexts.
constexpr TextField kFirstTexts[] = {{"model", "MirrorDeviceModel"},
                                     {"operSystem", "MirrorDeviceOperSystem"},
                                     {"systemVersion", "MirrorDeviceSystemVersion"},
                                     {"language", "MirrorDeviceLanguage"}};
constexpr TextField kLaterTexts[] = {{"country", "MirrorDeviceCountry"},
                                     {"corvelId", "MirrorDeviceCorvelId"},
                                     {"persistentId", "MirrorDevicePersistentId"}};
constexpr const char* kTimeZoneKey = "MirrorDeviceTimeZone";
constexpr const char* kTrackingKey = "MirrorDeviceAdvertisingTrackingEnabled";
constexpr float kNoTimeZone = -300.0f;

constexpr TextField kProfileTexts[] = {{"name", "MirrorFacebookInfoName"},
                                       {"gender", "MirrorFacebookInfoGender"},
                                       {"locale", "MirrorFacebookInfoLocale"},
                                       {"email", "MirrorFacebookInfoEmail"},
                                       {"birthday", "MirrorFacebookInfoBirthday"}};
constexpr const char* kProfileTimeZoneKey = "MirrorFacebookInfoTimeZone";

// A member of another type reads as empty text, so a wrong type in the record does not reach
// asString().
std::string textOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

// An absent, empty or non-text member is not a difference: a record with an empty model against a
// stored "X" gives false here, although saving that record would store the empty text.
bool textDiffers(const Json::Value& record, const TextField& f) {
    if (!record.isMember(f.field)) return false;
    const std::string value = textOf(record[f.field]);
    if (value.empty()) return false;
    return value != store().getString(f.key, "");
}

float floatOf(const Json::Value& v) { return v.isNumeric() ? v.asFloat() : 0.0f; }

} // namespace

Mirror* Mirror::getInstance() {
    // Covers the creation of the static instance; the other methods do not take this flag.
    BusyFlag::Hold hold(busy);
    static Mirror m;
    return &m;
}

bool Mirror::isDeviceChanged(const Json::Value& record) const {
    // A record that is not an object counts as changed, yet saveDeviceMirror() ignores it, so the
    // stored values stay.
    if (!record.isObject()) return true;
    for (const auto& f : kFirstTexts)
        if (textDiffers(record, f)) return true;
    if (record.isMember("timezone") && floatOf(record["timezone"]) != store().getFloat(kTimeZoneKey, kNoTimeZone))
        return true;
    for (const auto& f : kLaterTexts)
        if (textDiffers(record, f)) return true;
    if (record.isMember("advertisingTrackingEnabled")) {
        const Json::Value& t = record["advertisingTrackingEnabled"];
        const bool flag = t.isBool() ? t.asBool() : false;
        if (flag != store().getBool(kTrackingKey, false)) return true;
    }
    return false;
}

void Mirror::saveDeviceMirror(const Json::Value& record) {
    if (!record.isObject()) return;
    for (const auto& f : kFirstTexts)
        if (record.isMember(f.field)) store().setString(f.key, textOf(record[f.field]));
    if (record.isMember("timezone")) store().setFloat(kTimeZoneKey, floatOf(record["timezone"]));
    for (const auto& f : kLaterTexts)
        if (record.isMember(f.field)) store().setString(f.key, textOf(record[f.field]));
    if (record.isMember("advertisingTrackingEnabled")) {
        const Json::Value& t = record["advertisingTrackingEnabled"];
        store().setBool(kTrackingKey, t.isBool() && t.asBool());
    }
}

// Goes through saveDeviceMirror(), which skips absent members. The two ids are left out of the
// blank record, and that is what keeps them. A later record with a non-empty model then differs
// from the store.
void Mirror::deleteDeviceMirror() {
    Json::Value blank(Json::objectValue);
    blank["advertisingTrackingEnabled"] = false;
    for (const auto& f : kFirstTexts) blank[f.field] = "";
    blank["country"] = "";
    blank["timezone"] = 0;
    saveDeviceMirror(blank);
    SaveGame::GetInstance()->setHasToSendReferrer(true);
}

// The result has the opposite sense to isDeviceChanged(): true means nothing changed. A member the
// profile lacks reads as empty text, so an email that has disappeared since the last save makes
// the two differ.
bool Mirror::compareFacebookInfo(const Json::Value& profile) const {
    if (!profile.isObject() || !profile.isMember("name")) return false;
    for (const auto& f : kProfileTexts)
        if (textOf(profile[f.field]) != store().getString(f.key, "")) return false;
    const Json::Value& tz = profile["timeZone"];
    // Anything but an int becomes 0, the same rule saveFacebookInfoMirror() applies, so a profile
    // just saved compares as equal.
    const int zone = tz.isInt() ? tz.asInt() : 0;
    return zone == store().getInt(kProfileTimeZoneKey, 0);
}

void Mirror::saveFacebookInfoMirror(const Json::Value& profile) {
    if (!profile.isObject() || !profile.isMember("name")) return;
    for (const auto& f : kProfileTexts) store().setString(f.key, textOf(profile[f.field]));
    const Json::Value& tz = profile["timeZone"];
    store().setInt(kProfileTimeZoneKey, tz.isInt() ? tz.asInt() : 0);
}

void Mirror::deleteFacebookInfoMirror() {
    for (const auto& f : kProfileTexts) store().setString(f.key, "");
    store().setInt(kProfileTimeZoneKey, 0);
}
