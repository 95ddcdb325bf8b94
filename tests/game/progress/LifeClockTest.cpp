#include "game/progress/ProgressWorld.h"

#include "game/progress/ItemsManager.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SystemTime.h"

class LifeClockTest : public ProgressWorld {
protected:
    void setLives(int lives) { save()->setValueLives(lives); }
    void setPeriodStart(int64_t t) { store().setInt64(LifeClock::kKey, t); }
    int64_t periodStart() { return store().getInt64(LifeClock::kKey, -1); }
    int lives() { return save()->getLives(); }
    void at(int64_t t) { engine::WallClock::set(t); }
};

TEST_F(LifeClockTest, AFreshInstallIsToppedUpToFiveAtTheFirstCheck) {
    EXPECT_EQ(lives(), 0);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 5);
    EXPECT_EQ(periodStart(), 9000);
    restart();
    EXPECT_EQ(lives(), 5) << "credited lives must be flushed";
}

TEST_F(LifeClockTest, StartingAtFiveStartsAPeriodAndAWinGivesTheLifeBack) {
    const int64_t T = kNow;
    setLives(5);
    setPeriodStart(100);
    game()->reduceLifes();
    EXPECT_EQ(lives(), 4);
    EXPECT_EQ(periodStart(), T);
    at(T + 300);
    game()->giveLife();
    EXPECT_EQ(lives(), 5);
}

TEST_F(LifeClockTest, ALossRestartsThePeriodSoTheNextLifeComesHalfAnHourAfterIt) {
    const int64_t T = kNow;
    setLives(5);
    game()->reduceLifes();
    at(T + 600);
    game()->resetLastLifeTime();
    EXPECT_EQ(lives(), 4);
    EXPECT_EQ(periodStart(), T + 600);
    at(T + 2399);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 4);
    at(T + 2400);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 5);
    restart();
    EXPECT_EQ(lives(), 5);
}

TEST_F(LifeClockTest, LivesTheClockCreditsGoThroughTheGlobalStateSoTheMapShowsThem) {
    int refreshed = 0;
    game()->setLivesChangedHandler([&] { ++refreshed; });
    game()->currentScene = SceneWorldMap;
    setLives(2);
    setPeriodStart(kNow - 2 * LifeClock::kPeriodSeconds - 5);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 4);
    EXPECT_EQ(refreshed, 2);
    game()->setLivesChangedHandler(nullptr);
}

TEST_F(LifeClockTest, TheCountdownShowsTheTimeLeftOfTheRunningPeriod) {
    setLives(2);
    setPeriodStart(kNow - 4000);
    LifeClock clock;
    EXPECT_EQ(lives(), 4);
    EXPECT_EQ(periodStart(), kNow - 400);
    EXPECT_EQ(clock.getLifesText(), "4");
    EXPECT_EQ(clock.getTimeText(), "23:19 ");
    EXPECT_EQ(clock.getTimePopUpText(), "23:19 ");
    EXPECT_EQ(clock.shownMinutes(), 23);
    EXPECT_EQ(clock.shownSeconds(), 19);
    EXPECT_TRUE(clock.isTicking());
    EXPECT_EQ(LifeClock::getRemainMinutes(), 23);
    EXPECT_EQ(LifeClock::getRemainSeconds(), 19);
    EXPECT_EQ(LifeClock::secondsUntilFull(), 23 * 60 + 19);
}

TEST_F(LifeClockTest, FullLivesShowMaxAndNothingTicks) {
    setLives(5);
    setPeriodStart(kNow - 100);
    int shown = 0;
    LifeClock clock([&](const LifeClock&) { ++shown; });
    EXPECT_EQ(clock.getLifesText(), "5");
    EXPECT_EQ(clock.getTimeText(), "MAX");
    EXPECT_EQ(clock.getTimePopUpText(), "MAX");
    EXPECT_FALSE(clock.isTicking());
    EXPECT_EQ(shown, 1);
    at(kNow + 5000);
    clock.update(10.0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LifeClock::secondsUntilFull(), 0);
}

TEST_F(LifeClockTest, TheOncePerSecondUpdateCountsDownAndStopsAtMax) {
    setLives(4);
    setPeriodStart(kNow - 1790);
    std::vector<std::string> shown;
    LifeClock clock([&](const LifeClock& c) { shown.push_back(c.getTimeText()); });
    EXPECT_EQ(clock.getTimeText(), "00:09 ");
    at(kNow + 1);
    clock.update(0.5);
    EXPECT_EQ(clock.getTimeText(), "00:09 ") << "updated before a whole second";
    clock.update(0.5);
    EXPECT_EQ(clock.getTimeText(), "00:08 ");
    at(kNow + 10);
    clock.update(1.0);
    EXPECT_EQ(lives(), 5);
    EXPECT_EQ(clock.getLifesText(), "5");
    EXPECT_EQ(clock.getTimeText(), "MAX");
    EXPECT_FALSE(clock.isTicking());
    EXPECT_EQ(shown, (std::vector<std::string>{"00:09 ", "00:08 ", "MAX"}));
}

TEST_F(LifeClockTest, ClockSetBackCreditsNothingUntilItPassesTheStoredStart) {
    setLives(2);
    setPeriodStart(kNow + 1000); // the clock was put back after the period began
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 2);
    LifeClock clock;
    // The wait is longer than a period, but the countdown never shows more.
    EXPECT_EQ(clock.getTimeText(), "29:59 ");
    EXPECT_EQ(LifeClock::getRemainMinutes(), 29);
    at(kNow + 1000 + 1799);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 2);
    at(kNow + 1000 + 1800);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 3);
}

// Out of lives, the player sets the clock back a day and starts the game,
// then puts the clock right: the lives come as real time gives them, never
// all at once.
TEST_F(LifeClockTest, AClockSetBackWaitsAndAClockPutRightGivesWhatRealTimeGives) {
    setLives(5);
    game()->reduceLifes(); // a period starts at kNow
    at(kNow + 60);
    game()->resetLastLifeTime(); // lost: the period restarts at kNow + 60
    for (int i = 0; i < 4; ++i) game()->reduceLifes();
    ASSERT_EQ(lives(), 0);
    ASSERT_EQ(periodStart(), kNow + 60);

    at(kNow + 200 - 86400); // the clock set back a day
    restart();
    {
        LifeClock clock;
        EXPECT_EQ(lives(), 0);
        EXPECT_EQ(clock.getTimeText(), "29:59 ");
    }
    EXPECT_EQ(periodStart(), kNow + 60) << "the start must not follow the clock back";
    ASSERT_TRUE(store().flush());

    at(kNow + 300); // the clock put right, the game started again
    restart();
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 0);
    at(kNow + 60 + 1800);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 1);
    at(kNow + 60 + 5 * 1800);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 5);
}

// A life lost under a clock set back starts its period at the latest time
// seen, not at the false time.
TEST_F(LifeClockTest, APeriodStartedUnderAClockSetBackStartsAtTheLatestTimeSeen) {
    setLives(5);
    LifeClock::checkLifes();
    ASSERT_TRUE(store().flush());
    at(kNow - 86400);
    restart();
    game()->reduceLifes();
    EXPECT_EQ(lives(), 4);
    EXPECT_EQ(periodStart(), kNow);
    game()->resetLastLifeTime();
    EXPECT_EQ(periodStart(), kNow);
    at(kNow + 10);
    restart();
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 4);
    at(kNow + 1800);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 5);
}

// A damaged or far-future start ("LifeClock" 4102444800 once showed a
// countdown of 38405005:23): more than one period ahead of the latest time
// the clock has seen (here now) counts as that time, before 1970 as the
// fresh-install default; either is stored back.
TEST_F(LifeClockTest, AStoredStartOutOfRangeIsTakenAsNowOrTheDefault) {
    struct Case {
        int64_t stored;
        int64_t usedStart;
        int livesAfterCheck;
        const char* countdown;
    };
    const Case cases[] = {
        {kNow + 1800, kNow + 1800, 2, "29:59 "}, // one period ahead is still believed
        {kNow + 1801, kNow, 2, "29:59 "},
        {4102444800, kNow, 2, "29:59 "},
        {INT64_MAX, kNow, 2, "29:59 "},
        {-1, 5400, 5, "MAX"}, // three periods credited from 0
        {INT64_MIN, 5400, 5, "MAX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        at(kNow);
        store().erase(LifeClock::kLatestSeenKey); // the last case's clock ran ahead
        setLives(2);
        setPeriodStart(c.stored);
        ASSERT_TRUE(store().flush()); // the damaged save, as the game finds it
        restart();
        LifeClock clock;
        EXPECT_EQ(lives(), c.livesAfterCheck);
        EXPECT_EQ(clock.getTimeText(), c.countdown);
        EXPECT_EQ(periodStart(), c.usedStart);
        if (c.livesAfterCheck < 5) {
            EXPECT_EQ(LifeClock::getRemainMinutes(), 29);
            EXPECT_EQ(LifeClock::secondsUntilFull(), 2 * 1800 + 29 * 60 + 59);
        }
        restart();
        EXPECT_EQ(periodStart(), c.usedStart) << "the corrected start is saved";
        if (c.livesAfterCheck < 5) {
            at(c.usedStart + 1800);
            LifeClock::checkLifes();
            EXPECT_EQ(lives(), 3) << "the next life comes one period after the start used";
        }
    }
}

// A kill between the life and the clock's step would pay one period twice:
// whenever a credited life is on disk, the moved clock is there with it.
TEST_F(LifeClockTest, ACreditedLifeAndTheClockStepReachTheDiskTogether) {
    setLives(2);
    setPeriodStart(kNow - 4000);
    game()->currentScene = SceneWorldMap;
    std::vector<std::pair<int, int64_t>> onDisk;
    game()->setLivesChangedHandler([&] {
        engine::SettingsStore disk(store().path());
        onDisk.emplace_back(disk.getInt("Lifes", -1), disk.getInt64(LifeClock::kKey, -1));
    });
    LifeClock::checkLifes();
    game()->setLivesChangedHandler(nullptr);
    EXPECT_EQ(onDisk, (std::vector<std::pair<int, int64_t>>{{3, kNow - 2200}, {4, kNow - 400}}));
}

TEST_F(LifeClockTest, ClockSetFarForwardCreditsAtMostTheCap) {
    setLives(1);
    setPeriodStart(kNow);
    at(kNow + int64_t{10} * 365 * 86400);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 5);
}

TEST_F(LifeClockTest, LivesFromFriendsGoAboveFiveAndHoldRegenerationUntilFourOrFewer) {
    setLives(5);
    setPeriodStart(kNow - 100000);
    ItemsManager::incrementPlayerBoosters(11, 2);
    EXPECT_EQ(lives(), 7);
    LifeClock::checkLifes();
    EXPECT_EQ(lives(), 7);
    EXPECT_EQ(LifeClock().getTimeText(), "MAX");

    game()->reduceLifes();
    EXPECT_EQ(lives(), 6);
    EXPECT_EQ(periodStart(), kNow - 100000) << "a period starts only when a life is taken at exactly 5";
    game()->reduceLifes();
    EXPECT_EQ(lives(), 5);
    game()->reduceLifes();
    EXPECT_EQ(lives(), 4);
    EXPECT_EQ(periodStart(), kNow);
}

TEST_F(LifeClockTest, NoLifeIsTakenAtZero) {
    setLives(0);
    setPeriodStart(kNow - 10);
    game()->reduceLifes();
    EXPECT_EQ(lives(), 0);
    EXPECT_EQ(periodStart(), kNow - 10);
}

TEST_F(LifeClockTest, SecondsUntilFullCountsTheWholePeriodsStillMissing) {
    // 0 lives, 10 minutes into a period: 4 more periods plus 19:59.
    setLives(0);
    setPeriodStart(kNow - 600);
    EXPECT_EQ(LifeClock::secondsUntilFull(), 4 * 1800 + 19 * 60 + 59);
}

TEST_F(LifeClockTest, GivingALifeRefreshesTheWorldMapOnlyWhileItRuns) {
    int refreshed = 0;
    game()->setLivesChangedHandler([&] { ++refreshed; });
    game()->currentScene = SceneGame;
    game()->giveLife();
    EXPECT_EQ(refreshed, 0);
    game()->currentScene = SceneWorldMap;
    game()->giveLife();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(lives(), 2);
    game()->setLivesChangedHandler(nullptr);
}

TEST(LifeClockLabels, StylesOfTheThreeLabels) {
    EXPECT_EQ(LifeClock::livesLabelStyle().tag, 7462);
    EXPECT_STREQ(LifeClock::livesLabelStyle().font, "Magic School One.ttf");
    EXPECT_EQ(LifeClock::livesLabelStyle().baseSize, 60);
    EXPECT_EQ(LifeClock::countdownLabelStyle().r, 132);
    EXPECT_EQ(LifeClock::countdownLabelStyle().g, 72);
    EXPECT_STREQ(LifeClock::popupCountdownLabelStyle().font, "Lucida Calligraphy.ttf");
    EXPECT_EQ(LifeClock::popupCountdownLabelStyle().y, 0.14f);
}

using ItemsTest = ProgressWorld;

TEST_F(ItemsTest, NamesAndPicturesByItemNumberWithALifeForAnythingElse) {
    struct Case { int type; const char* name; const char* image; };
    for (const Case& c : std::vector<Case>{
             {1, "Magic Book", "BoosterMagicBook.png"},
             {2, "Magic Fire and Crystal Ball", "BoosterFireAndCrystal.png"},
             {3, "Bat", "BoosterBat.png"},
             {4, "Broom", "SellBroom.png"},
             {5, "Free Move", "SellFreeMove.png"},
             {6, "Extra Moves", "Sell5Moves.png"},
             {7, "Extra Seconds", "SellHourGlass.png"},
             {8, "Magic Wand", "SellMagicWand.png"},
             {9, "Wizard Spell", "SellWizardSpell.png"},
             {11, "Life", "Heart.png"},
             {10, "Life", "Heart.png"},
             {12, "Life", "Heart.png"},
             {0, "Life", "Heart.png"},
             {-5, "Life", "Heart.png"}}) {
        EXPECT_EQ(ItemsManager::getItemName(c.type), c.name) << c.type;
        EXPECT_EQ(ItemsManager::getItemImage(c.type), c.image) << c.type;
    }
}

TEST_F(ItemsTest, CountsChangeThroughTheSavedGameAndAreNotFlushed) {
    for (int type = 1; type <= 9; ++type) {
        ItemsManager::setValuePlayerBoosters(type, type * 2);
        ItemsManager::incrementPlayerBoosters(type, 1);
        EXPECT_EQ(save()->getBoosterQuantity(type), type * 2 + 1) << type;
    }
    ItemsManager::setValuePlayerBoosters(11, 3);
    ItemsManager::incrementPlayerBoosters(11, 2);
    EXPECT_EQ(save()->getLives(), 5);
    EXPECT_TRUE(store().isDirty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("settings.json")));
}

TEST_F(ItemsTest, NegativeAmountsAndUnknownItemsChangeNothing) {
    ItemsManager::setValuePlayerBoosters(4, 2);
    ItemsManager::incrementPlayerBoosters(4, -1);
    ItemsManager::setValuePlayerBoosters(4, -3);
    EXPECT_EQ(save()->getBoosterQuantity(4), 2);
    const size_t keys = store().size();
    for (int type : {0, 10, 12, 99, -1}) {
        ItemsManager::incrementPlayerBoosters(type, 5);
        ItemsManager::setValuePlayerBoosters(type, 5);
    }
    EXPECT_EQ(store().size(), keys);
    EXPECT_EQ(save()->getLives(), 0);
}

using SystemTimeTest = ProgressWorld;

TEST_F(SystemTimeTest, LocalCalendarOfTheWallClock) {
    engine::WallClock::set(1772852827); // 2026-03-07 03:07:07 UTC
    EXPECT_EQ(SystemTime::getYear(), 2026);
    EXPECT_EQ(SystemTime::getMonth(), 3);
    EXPECT_EQ(SystemTime::getDay(), 7);
    EXPECT_EQ(SystemTime::getHour(), 3);
    EXPECT_EQ(SystemTime::getMinute(), 7);
    EXPECT_EQ(SystemTime::getSecond(), 7);
    EXPECT_EQ(SystemTime::getSecondOfDay(), 3 * 3600 + 7 * 60 + 7);
    EXPECT_EQ(SystemTime::getFullDate(), "2026-3-7");
    EXPECT_EQ(SystemTime::getCurrentTimeStamp(), int64_t{1772852827} * 1000);
    engine::WallClock::setUtcOffsetOverride(-5 * 3600);
    EXPECT_EQ(SystemTime::getFullDate(), "2026-3-6");
    EXPECT_EQ(SystemTime::getHour(), 22);
}

TEST(SystemTime, DateDiffCountsCalendarDays) {
    struct Case { int d1, m1, y1, d2, m2, y2, expected; };
    for (const Case& c : std::vector<Case>{
             {7, 3, 2026, 7, 3, 2026, 0},
             {7, 3, 2026, 8, 3, 2026, 1},
             {8, 3, 2026, 7, 3, 2026, -1},
             {31, 12, 2025, 1, 1, 2026, 1},
             {28, 2, 2024, 1, 3, 2024, 2},   // leap year
             {28, 2, 2026, 1, 3, 2026, 1},
             {21, 12, 2013, 7, 3, 2026, 4459},
             {28, 3, 2026, 30, 3, 2026, 2},  // across a clock change in Europe
             {30, 2, 2026, 1, 3, 2026, 0},   // no such day
             {29, 2, 2026, 1, 3, 2026, 0},
             {1, 13, 2026, 1, 1, 2026, 0},
             {0, 1, 2026, 1, 1, 2026, 0},
             {1, 1, 2026, 1, 0, 2026, 0}}) {
        EXPECT_EQ(SystemTime::dateDiff(c.d1, c.m1, c.y1, c.d2, c.m2, c.y2), c.expected)
            << c.d1 << "." << c.m1 << "." << c.y1 << " -> " << c.d2 << "." << c.m2 << "." << c.y2;
    }
}
