// Every completion of the web service with any status and any body: the
// token answer aside, each call's completion runs as the HTTP client would
// run it (the daily-gift popup open or not, its wait run out or not), over
// a saved game with progress. Never a crash; the saved progress never goes
// down: no unlocked level locks again, no best score or star count falls,
// no life or booster goes.
//
// Input: byte 0 picks the completion, byte 1 the status, byte 2 the flags
// (bit 0: the transfer succeeded when the status is 200; bit 1: the gift
// popup is open; bit 2: its wait ran out); the rest is the body.

#include "FuzzSupport.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/JavaBridge.h"
#include "game/flow/GameManager.h"
#include "game/online/DataSource.h"
#include "game/online/OnlineConfig.h"
#include "game/online/OnlineTargets.h"
#include "game/online/SynchronizePlayer.h"
#include "game/online/WebService.h"
#include "game/progress/SaveGame.h"
#include "game/social/LeaderboardManager.h"
#include "game/social/RequestManager.h"
#include "game/social/SocialManager.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class SilentJava : public JavaBackend {
public:
    JavaValue call(const JavaCall& c) override {
        JavaValue v;
        if (std::strcmp(c.method, "getIsLoggedIn") == 0) v.z = true;
        if (std::strcmp(c.method, "getPlayerID") == 0) v.j = 1000001;
        return v;
    }
};

class Gift : public DailyGiftTarget {
public:
    bool isWorldMapShown() override { return true; }
    bool isGiftPopUpOpen() override { return open; }
    bool checkTimeOut() override { return timedOut; }
    void cancelPrize() override {}
    void givePrize() override {}
    void checkTimeRemainingCallback(int64_t) override {}
    bool open = false, timedOut = false;
};
Gift gift;

struct Progress {
    std::vector<int> values;
};

Progress progressOf() {
    const SaveGame* s = SaveGame::GetInstance();
    Progress p;
    for (int i = 0; i < SaveRecord::kUnlockEntries; ++i) p.values.push_back(s->getLevelUnlocked(i));
    for (int i = 0; i < SaveRecord::kLevels; ++i) {
        p.values.push_back(s->getHighScore(i));
        p.values.push_back(s->getStars(i));
    }
    for (int i = 0; i < SaveRecord::kSecretLevels; ++i) {
        p.values.push_back(s->getSecretLevelUnlocked(i));
        p.values.push_back(s->getSecretLevelCompleted(i));
        p.values.push_back(s->getHighScoresSecret(i));
        p.values.push_back(s->getStarsSecret(i));
    }
    p.values.push_back(s->getLives());
    for (int type = 1; type <= 9; ++type) p.values.push_back(s->getBoosterQuantity(type));
    return p;
}

const long kStatuses[] = {200, 200, 200, 404, 500, 401, 0, -1, 302, 204};

double slowest = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    JavaBridge::setBackend(std::make_shared<SilentJava>());
    engine::DataDir::setOverride(fuzz::scratch());
    engine::WallClock::set(1772892000);
    OnlineConfig::setConfigHost("");
    engine::SettingsStore::reopenShared();
    GameManager::installSyncHandlers();
    SynchronizePlayer::install();
    SocialManager::install();
    RequestManager::install();
    OnlineTargets::setDailyGift(&gift);
    // Off: what a completion would send next stays unsent.
    DataSource::GetInstance()->isWebServiceOn = false;
    for (const char* f : {"11", "12", "9223372036854775807"})
        SocialManager::GetInstance()->addFriend(FBFriend::create(f, false));
    LeaderboardManager::Hooks& hooks = LeaderboardManager::getInstance()->hooks();
    hooks.currentLevel = [] { return 5; };
    hooks.popUpOpen = [] { return true; };
    std::atexit([] { std::fprintf(stderr, "fuzz: the slowest completion took %.1f ms\n", slowest * 1000); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const std::vector<WebService::Completion> all = [] {
        std::vector<WebService::Completion> out;
        for (const auto& c : WebService::completions())
            if (std::string(c.path) != WebService::kTokenPath) out.push_back(c);
        return out;
    }();
    const WebService::Completion& which = all[data[0] % all.size()];
    const long status = kStatuses[data[1] % (sizeof kStatuses / sizeof kStatuses[0])];
    gift.open = data[2] & 2;
    gift.timedOut = data[2] & 4;

    // The failed-call queue fills with every refusal; a store that grew
    // large starts empty again, so each input costs what a game's would.
    if (engine::SettingsStore::shared().size() > 400) {
        std::error_code ec;
        std::filesystem::remove(fuzz::scratch() + "/settings.json", ec);
        engine::SettingsStore::reopenShared();
    }

    // A player part-way through world 1.
    SaveGame* save = SaveGame::GetInstance();
    for (int i = 0; i < SaveRecord::kUnlockEntries; ++i) save->setLevelUnlocked(i, i < 12);
    for (int i = 0; i < SaveRecord::kLevels; ++i) {
        save->setHighScore(i, i < 11 ? 1000 * (i + 1) : 0);
        save->setStars(i, i < 11 ? 1 + i % 3 : 0);
    }
    for (int i = 0; i < SaveRecord::kSecretLevels; ++i) {
        save->setSecretLevelUnlocked(i, i < 2);
        save->setHighScoresSecret(i, i < 1 ? 700 : 0);
        save->setStarsSecret(i, i < 1 ? 2 : 0);
    }
    const Progress before = progressOf();

    auto request = GameHttpRequest::create();
    GameHttpResponse response(request);
    response.setResponseCode(status);
    response.setSucceed(status == 200 && (data[2] & 1));
    if (!response.isSucceed()) response.setErrorBuffer("fuzzed failure");
    response.responseData().assign(reinterpret_cast<const char*>(data) + 3, reinterpret_cast<const char*>(data) + size);
    auto call = std::make_shared<WebService>(which.path, WebService::RequestType::POST,
                                             "{\"level\": 5, \"idFacebookFriendList\": [11]}", which.callback,
                                             data[2] >> 4);
    const auto start = std::chrono::steady_clock::now();
    call->complete(nullptr, &response);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (took > slowest) slowest = took;
    if (took > 0.05)
        std::fprintf(stderr, "fuzz: %s took %.1f ms for %zu bytes (status %ld)\n", which.path, took * 1000, size - 3,
                     status);

    const Progress after = progressOf();
    FUZZ_CHECK(after.values.size() == before.values.size());
    for (size_t i = 0; i < before.values.size(); ++i) {
        if (after.values[i] < before.values[i])
            std::fprintf(stderr, "fuzz: progress value %zu went from %d to %d\n", i, before.values[i], after.values[i]);
        FUZZ_CHECK(after.values[i] >= before.values[i]);
    }
    for (int i = 0; i < SaveRecord::kLevels; ++i) FUZZ_CHECK(save->getStars(i) >= 0 && save->getStars(i) <= 3);
    return 0;
}
