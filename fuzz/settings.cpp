// The saved game over any settings file: the store opens it (a damaged file
// is moved aside), the saved game loads from it, the life clock credits and
// counts down from it, and the world map's totals are summed from it. Never
// a crash or an overflow; loaded values stay in their ranges; the countdown
// never shows more than one period.

#include "FuzzSupport.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/JavaBridge.h"
#include "game/start/GameApp.h"
#include "game/flow/GameManager.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// A Java side that answers nothing and logs nowhere.
class SilentJava : public JavaBackend {
public:
    JavaValue call(const JavaCall&) override { return {}; }
};

const int64_t kNow = 1772892000; // 2026-03-07 14:00:00 UTC

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    JavaBridge::setBackend(std::make_shared<SilentJava>());
    engine::DataDir::setOverride(fuzz::scratch());
    engine::WallClock::set(kNow);
    engine::WallClock::setUtcOffsetOverride(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh profile holding only this file.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fuzz::scratch(), ec))
        std::filesystem::remove_all(e.path(), ec);
    fuzz::writeFile(fuzz::scratch() + "/settings.json", data, size);
    engine::WallClock::set(kNow);
    engine::SettingsStore::reopenShared();
    GameManager::GetInstance()->reset();
    SaveGame* save = SaveGame::GetInstance();
    save->reload();

    for (int i = 0; i < SaveRecord::kLevels; ++i) {
        FUZZ_CHECK(save->getStars(i) >= 0 && save->getStars(i) <= 3);
        FUZZ_CHECK(save->getHighScore(i) >= 0);
    }
    for (int type = 1; type <= 9; ++type) FUZZ_CHECK(save->getBoosterQuantity(type) >= 0);
    FUZZ_CHECK(save->getLives() >= 0);
    const int total = GameManager::GetInstance()->getTotalStars();
    FUZZ_CHECK(total >= 0 && total <= 3 * (SaveRecord::kLevels + SaveRecord::kSecretLevels));

    // The life clock as the world map runs it, now and a while later.
    for (int64_t later : {int64_t{0}, int64_t{1799}, int64_t{86400}}) {
        engine::WallClock::set(kNow + later);
        LifeClock clock;
        if (save->getLives() < LifeClock::kMaxLives) {
            FUZZ_CHECK(clock.shownMinutes() >= 0 && clock.shownMinutes() <= 29);
            FUZZ_CHECK(clock.shownSeconds() >= 0 && clock.shownSeconds() <= 59);
            FUZZ_CHECK(LifeClock::secondsUntilFull() <= LifeClock::kMaxLives * LifeClock::kPeriodSeconds);
        }
        const auto plan = GameApp::planNotifications(save->getLives(), LifeClock::getRemainMinutes(),
                                                     LifeClock::getRemainSeconds(), 36000, 10, 0);
        FUZZ_CHECK(plan.delaySeconds >= 0);
    }
    return 0;
}
