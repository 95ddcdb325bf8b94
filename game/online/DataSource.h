#pragma once
// The remote configuration: values the game's makers change without a new
// build (the web service's switch and address, retry and timing constants,
// the rating popup's threshold, every level's target score and limit).
//
// At creation the values come from the settings store (built-in defaults
// where it has none), then the document "/Nocturna/Android/161/data.json"
// is fetched from the configuration host (OnlineConfig). The values it
// carries replace the stored ones and are written back, so the next launch
// starts with them even without a network. The download runs again at every
// return to the foreground.
//
// A value of the wrong type (a text where a number belongs, an object, a
// number for a flag) keeps the current value and is logged. The web server's
// address is taken only as an https URL, or http to a loopback address for
// development; anything else keeps the current address and is logged, so a
// forged document cannot send the client credentials or the player's token
// to another host.
//
// The level arrays need each level's limiter kind and built-in values; the
// level table installs them with setLevelDefaults (this layer sits below
// it). Main thread only.

#include "game/online/GameHttpClient.h"
#include "game/progress/SaveGame.h"

#include <json/value.h>

#include <array>
#include <functional>
#include <string>

class DataSource {
public:
    static constexpr int kLevels = 120;
    static constexpr int kSecretLevels = 20;
    static constexpr int kSecretLevelBase = SaveGame::kSecretLevelBase;

    struct LevelDefaults {
        bool timeLimited = false; // the limiter is seconds, not moves
        int targetScore = 0;
        int limit = 0;            // moves or seconds
    };
    // Answers for level ids 1-120 and 10001-10020.
    using LevelDefaultsSource = std::function<LevelDefaults(int levelId)>;
    // Installs the source and, when the singleton exists, reloads its values.
    static void setLevelDefaults(LevelDefaultsSource source);

    // Called when a downloaded document switches the web service on (it
    // was off): the start-up's device report can then go out at once
    // instead of at the next launch.
    static void setSwitchedOnListener(std::function<void()> listener);

    // Created on first call: load(), then connect().
    static DataSource* GetInstance();
    static bool hasInstance();

    void load();
    void connect();
    void onHttpRequestCompleted(GameHttpClient* client, GameHttpResponse* response);
    void save();
    // Merges a parsed document (the completion's step 3 and 4) and saves.
    void applyDocument(const Json::Value& doc);

    // ---- the values (read directly by the parts that use them)
    bool isWebServiceOn = false;
    std::string serverAddress;
    int badRequestsMaxTries = 100;
    int playerSyncDelay = 30;
    int dailyGiftTimeOut = 10;
    bool showDailyGift = false;
    int levelToCallRating = 3;
    bool newRating = true;
    bool dummy = true;
    bool isCustomFriendPickerOn = false;
    // Kept and written back, no behaviour attached.
    int adaloc = 0;
    std::string g1Mens;
    int friendsPerLive = 3;
    int mapSpecialOrnaments = 0;

    bool getDummy() const { return dummy; }
    int getAdaloc() const { return adaloc; }
    const std::string& getG1Mens() const { return g1Mens; }

    // Level id 1-120 or 10001-10020; other ids answer the defaults' values.
    int getTargetScore(int levelId) const;
    // -1 on a time level.
    int getMaxMoves(int levelId) const;
    // -1 on a moves level.
    int getTime(int levelId) const;

    // Completed downloads since creation (tests and the log).
    int downloadsApplied() const { return downloadsApplied_; }

private:
    DataSource() = default;
    struct LevelValues {
        int targetScore = 0;
        int maxMoves = -1;
        int time = -1;
    };
    LevelValues* slot(int levelId);
    const LevelValues* slot(int levelId) const;
    void loadLevels();
    void setLimit(int levelId, int limit);

    std::array<LevelValues, kLevels> levels_{};
    std::array<LevelValues, kSecretLevels> secretLevels_{};
    int downloadsApplied_ = 0;
};
