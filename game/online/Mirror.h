#pragma once
// The identity mirror: the device record and the social-network profile as
// the web server last accepted them, kept in the settings store, so that a
// call sends the full records only when something changed.

#include <json/value.h>

class Mirror {
public:
    static Mirror* getInstance();

    // The first differing field wins: model, operSystem, systemVersion,
    // language (texts, when present and not empty), timezone (float, when
    // present), country, corvelId, persistentId, advertisingTrackingEnabled.
    bool isDeviceChanged(const Json::Value& record) const;
    void saveDeviceMirror(const Json::Value& record);
    // Blanks the device fields (the ids stay) and asks for the referrer
    // again, so the next record is sent whole.
    void deleteDeviceMirror();

    // True when equal; a profile without "name" is different.
    bool compareFacebookInfo(const Json::Value& profile) const;
    void saveFacebookInfoMirror(const Json::Value& profile);
    void deleteFacebookInfoMirror();

private:
    Mirror() = default;
};
