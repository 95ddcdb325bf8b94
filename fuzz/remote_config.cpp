// The remote configuration document as it arrives: the download's
// completion reads it (the guarded reader, a depth limit), merges it over
// the stored values and saves them; then the store is opened again and the
// values loaded back, as at the next launch. Every value the game uses as a
// count, a time, a target or a limit stays in its range, and what was saved
// is what comes back.

#include "FuzzSupport.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/JavaBridge.h"
#include "game/online/DataSource.h"
#include "game/online/GameHttpClient.h"
#include "game/online/OnlineConfig.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class SilentJava : public JavaBackend {
public:
    JavaValue call(const JavaCall&) override { return {}; }
};

// Every third level is a time level; targets and limits as a table has them.
DataSource::LevelDefaults defaultsOf(int level) {
    DataSource::LevelDefaults d;
    d.timeLimited = level % 3 == 0;
    d.targetScore = 1000 + level;
    d.limit = d.timeLimited ? 90 : 25;
    return d;
}

struct Values {
    bool on = false;
    std::string address;
    std::vector<int> numbers;
    bool operator==(const Values&) const = default;
};

Values valuesOf(const DataSource* s) {
    Values v;
    v.on = s->isWebServiceOn;
    v.address = s->serverAddress;
    v.numbers = {s->badRequestsMaxTries, s->playerSyncDelay, s->dailyGiftTimeOut, s->levelToCallRating,
                 s->friendsPerLive,      s->adaloc,          s->mapSpecialOrnaments};
    auto level = [&](int id) {
        v.numbers.push_back(s->getTargetScore(id));
        v.numbers.push_back(s->getMaxMoves(id));
        v.numbers.push_back(s->getTime(id));
    };
    for (int i = 1; i <= DataSource::kLevels; ++i) level(i);
    for (int i = 1; i <= DataSource::kSecretLevels; ++i) level(DataSource::kSecretLevelBase + i);
    return v;
}

void checkRanges(const DataSource* s) {
    FUZZ_CHECK(s->badRequestsMaxTries >= 1 && s->badRequestsMaxTries <= 1000);
    FUZZ_CHECK(s->playerSyncDelay >= 1 && s->playerSyncDelay <= 86400);
    FUZZ_CHECK(s->dailyGiftTimeOut >= 1 && s->dailyGiftTimeOut <= 120);
    FUZZ_CHECK(s->levelToCallRating >= 1 && s->levelToCallRating <= 121);
    FUZZ_CHECK(s->friendsPerLive >= 1 && s->friendsPerLive <= 100);
    FUZZ_CHECK(OnlineConfig::isAcceptableServerAddress(s->serverAddress) ||
               s->serverAddress == OnlineConfig::defaultServerAddress());
    auto level = [&](int id) {
        FUZZ_CHECK(s->getTargetScore(id) >= 1 && s->getTargetScore(id) <= 10000000);
        const int limit = defaultsOf(id).timeLimited ? s->getTime(id) : s->getMaxMoves(id);
        const int other = defaultsOf(id).timeLimited ? s->getMaxMoves(id) : s->getTime(id);
        FUZZ_CHECK(limit >= 1 && limit <= 9999);
        FUZZ_CHECK(other == -1);
    };
    for (int i = 1; i <= DataSource::kLevels; ++i) level(i);
    for (int i = 1; i <= DataSource::kSecretLevels; ++i) level(DataSource::kSecretLevelBase + i);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    JavaBridge::setBackend(std::make_shared<SilentJava>());
    engine::DataDir::setOverride(fuzz::scratch());
    OnlineConfig::setConfigHost(""); // nothing is downloaded: the inputs are the documents
    DataSource::setLevelDefaults(defaultsOf);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The built-in values, stored once, under each document.
    std::error_code ec;
    std::filesystem::remove(fuzz::scratch() + "/settings.json", ec);
    engine::SettingsStore::reopenShared();
    DataSource* config = DataSource::GetInstance();
    config->load();
    config->save();

    auto request = GameHttpRequest::create();
    GameHttpResponse response(request);
    response.setSucceed(true);
    response.setResponseCode(200);
    response.responseData().assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    config->onHttpRequestCompleted(nullptr, &response);
    checkRanges(config);
    const Values merged = valuesOf(config);

    // The next launch, without a network: the same values from the store.
    FUZZ_CHECK(engine::SettingsStore::shared().flush());
    engine::SettingsStore::reopenShared();
    config->load();
    checkRanges(config);
    FUZZ_CHECK(valuesOf(config) == merged);
    return 0;
}
