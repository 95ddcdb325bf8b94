#include "game/progress/LifeClock.h"

#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/progress/SaveGame.h"
#include "game/progress/SystemTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The latest Unix time the life clock has seen, remembered in the save. The
// clock never runs ahead of it: a device clock set back does not move a
// period's start back with it (putting the clock right again would pay the
// difference in lives); the lives simply wait until the clock passes the
// start again. A save from before this key counts from now.
int64_t latestSeen(int64_t now) {
    const int64_t stored = store().getInt64(LifeClock::kLatestSeenKey, INT64_MIN);
    if (now > stored) {
        // Written with the next flush; every write of a period start flushes.
        store().setInt64(LifeClock::kLatestSeenKey, now);
        return now;
    }
    return stored;
}

// The start of the running period as the rule may use it. A damaged save
// can hold anything here: a time before 1970 loads as the default (0, the
// far past), and a time more than one period ahead of the latest time seen
// (no start the game wrote can be there) as that time, so lives are never
// held away for longer than one period past it. A corrected value is stored
// and logged.
int64_t periodStart() {
    const int64_t stored = LifeClock::getTimeWithKey(LifeClock::kKey);
    const int64_t latest = latestSeen(SystemTime::getUnixTime());
    int64_t start = stored;
    if (stored < 0) start = 0;
    else if (latest <= INT64_MAX - LifeClock::kPeriodSeconds && stored > latest + LifeClock::kPeriodSeconds)
        start = latest;
    if (start != stored) {
        CorvelLog::uLog("[LifeClock] stored period start %lld is out of range; using %lld",
                        static_cast<long long>(stored), static_cast<long long>(start));
        store().setInt64(LifeClock::kKey, start);
        store().flushInBackground();
    }
    return start;
}

// Seconds into the running period; never negative for the countdown, which
// so shows at most one period even while the clock stands before the start.
int64_t elapsed() { return SystemTime::getUnixTime() - periodStart(); }
int64_t shownElapsed() { return std::max<int64_t>(0, elapsed()); }

std::function<void()>& lifeGiver() {
    static std::function<void()> give;
    return give;
}

void giveLife() {
    if (lifeGiver()) {
        lifeGiver()();
        return;
    }
    SaveGame* save = SaveGame::GetInstance();
    save->setUpLives(1);
    save->flush();
}

int clampInt(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

constexpr LifeLabelStyle kLives{LifeClock::kLivesLabelTag, "Magic School One.ttf", 60, 255, 255, 255, 0.1f, 0.926f};
constexpr LifeLabelStyle kCountdown{-1, "Magic School One.ttf", 30, 132, 72, 0, 0.25f, 0.93f};
constexpr LifeLabelStyle kPopupCountdown{-1, "Lucida Calligraphy.ttf", 40, 255, 255, 255, 0.5f, 0.14f};

} // namespace

void LifeClock::setLifeGiver(std::function<void()> give) { lifeGiver() = std::move(give); }

int64_t LifeClock::getTimeWithKey(const std::string& key) { return store().getInt64(key, 0); }

void LifeClock::saveCurrentTimeWithKey(const std::string& key) {
    // A period starts no earlier than the latest time seen, so losing a life
    // under a clock set back does not bring the next one closer.
    store().setInt64(key, latestSeen(SystemTime::getUnixTime()));
    store().flushInBackground();
}

int64_t LifeClock::getCurrentTime() { return SystemTime::getUnixTime(); }

int64_t LifeClock::compareWithCurrentTime(int64_t t) { return getCurrentTime() - t; }

void LifeClock::nextClock() {
    store().setInt64(kKey, periodStart() + kPeriodSeconds);
    store().flushInBackground();
}

void LifeClock::checkLifes() {
    // Giving a life refreshes the labels, which may ask again from inside
    // this loop; only the outer call credits, or one period would pay twice.
    static bool crediting = false;
    if (crediting) return;
    crediting = true;
    // Each round credits one life, so this ends after at most kMaxLives
    // rounds; a clock set back before the start credits nothing.
    while (elapsed() >= kPeriodSeconds) {
        if (SaveGame::GetInstance()->getLives() > kMaxLives - 1) break;
        // The period moves on and the life arrives in one flush (giveLife's),
        // so a kill can never leave the life paid without the clock moved.
        store().setInt64(kKey, periodStart() + kPeriodSeconds);
        giveLife();
    }
    crediting = false;
}

int LifeClock::getRemainMinutes() { return clampInt(29 - floorDiv(shownElapsed(), 60)); }

int LifeClock::getRemainSeconds() {
    int64_t e = shownElapsed();
    return static_cast<int>(59 - (e - floorDiv(e, 60) * 60));
}

int LifeClock::secondsUntilFull() {
    int lives = SaveGame::GetInstance()->getLives();
    if (lives > kMaxLives - 1) return 0;
    return clampInt(int64_t{kMaxLives - 1 - lives} * kPeriodSeconds + int64_t{getRemainMinutes()} * 60 +
                    getRemainSeconds());
}

std::string LifeClock::countdownText(int minutes, int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d ", minutes, seconds);
    return buf;
}

const LifeLabelStyle& LifeClock::livesLabelStyle() { return kLives; }
const LifeLabelStyle& LifeClock::countdownLabelStyle() { return kCountdown; }
const LifeLabelStyle& LifeClock::popupCountdownLabelStyle() { return kPopupCountdown; }

LifeClock::LifeClock(View view) : view_(std::move(view)) {
    const int lives = SaveGame::GetInstance()->getLives();
    lives_ = std::to_string(lives);
    countdown_ = popupCountdown_ = countdownText(minutes_, seconds_);
    if (lives > kMaxLives - 1) {
        countdown_ = popupCountdown_ = "MAX";
        show();
        return;
    }
    ticking_ = true;
    adjustTime();
}

void LifeClock::adjustTime() {
    checkLifes();
    const int64_t e = shownElapsed();
    const int lives = SaveGame::GetInstance()->getLives();
    lives_ = std::to_string(lives);
    if (lives > kMaxLives - 1) {
        countdown_ = popupCountdown_ = "MAX";
        ticking_ = false;
    } else {
        seconds_ = static_cast<int>(59 - (e - floorDiv(e, 60) * 60));
        minutes_ = clampInt(29 - floorDiv(e, 60));
        countdown_ = popupCountdown_ = countdownText(minutes_, seconds_);
    }
    show();
}

void LifeClock::update(double dt) {
    if (!ticking_ || !(dt > 0)) return;
    pending_ += dt;
    if (pending_ < 1.0) return;
    // One update catches up any number of seconds: it reads the clock.
    pending_ = std::fmod(pending_, 1.0);
    adjustTime();
}

void LifeClock::setView(View view) {
    view_ = std::move(view);
    show();
}

void LifeClock::show() {
    if (view_) view_(*this);
}
