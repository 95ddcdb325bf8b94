#pragma once
// Lives come back one every 30 minutes up to 5, also while the game is
// closed: the rule works on the wall clock and the stored start of the
// running period ("LifeClock", Unix seconds), never on a running timer.
//
// A LifeClock instance is what a screen shows: the lives count and the
// countdown to the next life ("MAX" when full), updated once a second. The
// texts are computed here; the screen that owns the clock puts them into its
// labels (styles below) through the view callback.

#include <cstdint>
#include <functional>
#include <string>

struct LifeLabelStyle {
    int tag;          // -1: none
    const char* font;
    float baseSize;   // times sizeM
    uint8_t r, g, b;
    float x, y;       // fractions of screenW, screenH
};

class LifeClock {
public:
    static constexpr const char* kKey = "LifeClock";
    // The latest Unix time the clock has seen (see LifeClock.cpp).
    static constexpr const char* kLatestSeenKey = "LifeClockLatestSeen";
    static constexpr int kPeriodSeconds = 1800;
    static constexpr int kMaxLives = 5;
    static constexpr int kLivesLabelTag = 7462;

    // ---- the rule
    static int64_t getTimeWithKey(const std::string& key);
    // Stores the current Unix seconds under `key` and flushes; under a clock
    // set back, the latest time the clock has seen instead.
    static void saveCurrentTimeWithKey(const std::string& key);
    static int64_t getCurrentTime();
    static int64_t compareWithCurrentTime(int64_t t);
    // Moves the period start on by one period, then flushes.
    static void nextClock();
    // Credits every life the clock owes, up to the cap.
    static void checkLifes();
    // How one life is credited. The game's global state installs its own
    // (GameManager::giveLife, which also refreshes the world map and
    // flushes); without one (null) the saved game gets one more life,
    // flushed.
    static void setLifeGiver(std::function<void()> give);
    // Countdown to the next life: 29 - elapsed / 60 and 59 - elapsed mod 60,
    // never more than one period (a clock set back shows 29:59 until it
    // passes the stored start). A stored start more than one period ahead
    // of the latest time seen is taken as that time; one before 1970 as the
    // far past.
    static int getRemainMinutes();
    static int getRemainSeconds();
    // Seconds until the lives are full again; 0 when they are.
    static int secondsUntilFull();

    // "%02d:%02d " of minutes and seconds.
    static std::string countdownText(int minutes, int seconds);

    static const LifeLabelStyle& livesLabelStyle();
    static const LifeLabelStyle& countdownLabelStyle();
    static const LifeLabelStyle& popupCountdownLabelStyle();

    // ---- the display
    using View = std::function<void(const LifeClock&)>;

    // Builds the texts; when lives are below the cap, starts the
    // once-per-second update and runs it once.
    explicit LifeClock(View view = nullptr);

    const std::string& getLifesText() const { return lives_; }
    const std::string& getTimeText() const { return countdown_; }
    const std::string& getTimePopUpText() const { return popupCountdown_; }
    int shownMinutes() const { return minutes_; }
    int shownSeconds() const { return seconds_; }
    bool isTicking() const { return ticking_; }

    // The once-per-second update.
    void adjustTime();
    // Feeds frame time; runs adjustTime() each whole second while ticking.
    void update(double dt);
    void setView(View view);

private:
    void show();

    View view_;
    std::string lives_;
    std::string countdown_;
    std::string popupCountdown_;
    int minutes_ = 30;
    int seconds_ = 0;
    bool ticking_ = false;
    double pending_ = 0;
};
