// Launch: the resolution class of a frame, the search paths, the start-up
// sequence, the saved game's new-version update, and what going to the
// background schedules.

#include "game/flow/FlowWorld.h"

#include "engine/core/Resources.h"
#include "game/progress/LifeClock.h"
#include "game/start/GameApp.h"
#include "game/start/Loading.h"

#include <cstdlib>

namespace {

struct ClassCase {
    int w, h;
    int device;
    const char* folder;
    int designW, designH;
    float sizeM;
};

} // namespace

TEST(ResolutionClass, FramesPickTheirClassInTableOrder) {
    const ClassCase cases[] = {
        {768, 1280, 3, "ipad", 768, 1024, 1.2f},    {720, 1280, 3, "ipad", 768, 1024, 1.2f},
        {640, 1136, 2, "ipad", 768, 1024, 1.2f},    {480, 800, 1, "iphone4", 640, 960, 1.0f},
        {800, 1280, 4, "ipadhd", 1536, 2048, 2.4f}, {1536, 2048, 4, "ipadhd", 1536, 2048, 2.4f},
        {769, 1024, 4, "ipadhd", 1536, 2048, 2.4f}, {768, 1024, 3, "ipad", 768, 1024, 1.2f},
        {641, 960, 3, "ipad", 768, 1024, 1.2f},     {640, 961, 2, "ipad", 768, 1024, 1.2f},
        {640, 960, 1, "iphone4", 640, 960, 1.0f},   {0, 0, 1, "iphone4", 640, 960, 1.0f},
    };
    for (const ClassCase& c : cases) {
        const ResolutionClass rc = chooseResolutionClass(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(rc.device, c.device);
        EXPECT_STREQ(rc.folder, c.folder);
        EXPECT_EQ(rc.designWidth, c.designW);
        EXPECT_EQ(rc.designHeight, c.designH);
        EXPECT_FLOAT_EQ(rc.sizeM, c.sizeM);
    }
}

TEST(ResolutionClass, ALandscapeWindowIsChosenForByItsPortraitArea) {
    struct Case {
        int w, h, device;
    };
    // Wider than 3:4: the class of a (h * 3/4) x h area; portrait as it is.
    for (const Case& c : {Case{1280, 720, 1}, Case{1920, 1080, 4}, Case{1366, 1000, 3}, Case{720, 1280, 3},
                          Case{640, 960, 1}, Case{1536, 2048, 4}})
        EXPECT_EQ(chooseResolutionClassForWindow(c.w, c.h).device, c.device) << c.w << "x" << c.h;
}

TEST(ResolutionClass, SearchPathsAreTheClassFolderThenTheRoot) {
    const auto paths = GameApp::searchPathsFor(chooseResolutionClass(1536, 2048), "/opt/nocturna/resources/");
    EXPECT_EQ(paths, (std::vector<std::string>{"/opt/nocturna/resources/ipadhd", "/opt/nocturna/resources"}));
}

TEST(ResolutionClass, AnInstalledCopyIsFoundThroughTheEnvironment) {
    ::setenv("NOCTURNA_RESOURCES", "/somewhere/else", 1);
    EXPECT_EQ(GameApp::resourceRoot(), "/somewhere/else");
    ::unsetenv("NOCTURNA_RESOURCES");
    EXPECT_EQ(GameApp::resourceRoot(), NOCTURNA_RESOURCE_DIR);
}

using StartUpTest = FlowWorld;

TEST_F(StartUpTest, LaunchSetsTheScreenAndShowsTheLoadingSceneAtOnce) {
    engine::Director::reset();
    auto& d = engine::Director::getInstance();
    engine::BackendConfig config;
    config.width = 1536;
    config.height = 2304;
    d.setBackend(engine::createHeadlessBackend(config));
    GameApp::Options o;
    o.resourceDir = resources->path();
    ASSERT_TRUE(GameApp::getInstance().applicationDidFinishLaunching(o));

    EXPECT_EQ(device, 4);
    EXPECT_FLOAT_EQ(sizeM, 2.4f);
    EXPECT_EQ(screenW, 1536);
    EXPECT_EQ(screenH, 2304); // the height follows the frame's aspect
    EXPECT_EQ(engine::Resources::searchPaths().front(), resources->path() + "/ipadhd");
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(javaCalls("cancelNotifications").size(), 1u);
    EXPECT_TRUE(game()->inLoading());
    ASSERT_NE(game()->getLoadingLayer(), nullptr);
    EXPECT_EQ(game()->getCurrentScene(), game()->getLoadingLayer());
    EXPECT_FALSE(save()->getNewVersion());
}

// ------------------------------------------------------- new-version update

TEST_F(StartUpTest, NewVersionUpdateOpensTheSecretLevelsOfLevelsAlreadyWon) {
    for (int i = 0; i <= 20; ++i) save()->setLevelUnlocked(i, true); // levels 1-21 open: 1-20 won
    GameApp::runNewVersionUpdate();
    EXPECT_TRUE(save()->getSecretLevelUnlocked(0));  // level 6
    EXPECT_TRUE(save()->getSecretLevelUnlocked(1));  // level 15
    EXPECT_FALSE(save()->getSecretLevelUnlocked(3)); // level 21 is open but not won
    EXPECT_FALSE(save()->getNewVersion());
    restart();
    EXPECT_TRUE(save()->getSecretLevelUnlocked(1));
    EXPECT_FALSE(save()->getNewVersion());
}

TEST_F(StartUpTest, NewVersionUpdateStopsAtTheFirstLockedLevel) {
    // Only level 1 open: nothing. A gap before level 6 stops the walk too.
    GameApp::runNewVersionUpdate();
    for (int n = 0; n < SaveRecord::kSecretLevels; ++n) EXPECT_FALSE(save()->getSecretLevelUnlocked(n));

    save()->setNewVersion(true);
    for (int i : {1, 2, 6, 7, 8}) save()->setLevelUnlocked(i, true); // entry 4 (level 4) stays locked
    GameApp::runNewVersionUpdate();
    EXPECT_FALSE(save()->getSecretLevelUnlocked(0));
}

TEST_F(StartUpTest, NewVersionUpdateMarksTheLastLevelsAndRunsOnce) {
    save()->setStars(119, 2); // level 120
    save()->setStars(59, 1);  // level 60
    GameApp::runNewVersionUpdate();
    EXPECT_TRUE(save()->getLevelUnlocked(120)); // entry 121
    EXPECT_TRUE(save()->getLevelUnlocked(61));  // level 62
    restart();
    EXPECT_TRUE(save()->getLevelUnlocked(61));

    // The flag is down: a second launch changes nothing.
    save()->setLevelUnlocked(61, false);
    GameApp::runNewVersionUpdate();
    EXPECT_FALSE(save()->getLevelUnlocked(61));
}

// ----------------------------------------------------------- notifications

TEST(NotificationPlan, TheThreeWindowsOfTheDay) {
    struct Case {
        int lives, minutes, seconds, secondOfDay, hour, minute;
        GameApp::NotificationPlan want;
    };
    const Case cases[] = {
        // 0 lives, 10 minutes into a period, at 20:00: full after 21:00 -> night delay.
        {0, 19, 59, 72000, 20, 0, {true, 0, 0, 43200}},
        // 4 lives, 20 minutes left, at 14:30: full in the day -> in t seconds, at the next minute.
        {4, 20, 0, 52200, 14, 30, {true, 14, 31, 1200}},
        // 3 lives at 05:00: full before 09:00 -> at 09:00 today.
        {3, 29, 59, 18000, 5, 0, {true, 0, 0, 32400 - 18000}},
        // Full at 08:59:59: still the morning window.
        {4, 0, 0, 32399, 8, 59, {true, 0, 0, 1}},
        // Full: no lives notice.
        {5, 29, 59, 40000, 11, 6, {false, 0, 0, 0}},
        // A damaged save's countdown or lives: full long after tonight.
        {0, 38405005, 23, 36000, 10, 0, {true, 0, 0, 43200}},
        {INT_MIN, 29, 59, 36000, 10, 0, {true, 0, 0, 43200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lives " + std::to_string(c.lives) + " at second " + std::to_string(c.secondOfDay));
        const auto p = GameApp::planNotifications(c.lives, c.minutes, c.seconds, c.secondOfDay, c.hour, c.minute);
        EXPECT_EQ(p.livesNotice, c.want.livesNotice);
        EXPECT_EQ(p.hour, c.want.hour);
        EXPECT_EQ(p.minute, c.want.minute);
        EXPECT_EQ(p.delaySeconds, c.want.delaySeconds);
    }
}

TEST_F(StartUpTest, GoingAwayWithFullLivesSchedulesOnlyTheReminders) {
    save()->setValueLives(5);
    GameApp::getInstance().applicationDidEnterBackground();
    EXPECT_TRUE(javaCalls("notifications").empty());
    EXPECT_EQ(javaCalls("scheduleRemindNotifications").size(), 1u);
    EXPECT_TRUE(engine::Director::getInstance().isPaused());
    EXPECT_FALSE(sounds("pauseAll").empty());

    GameApp::getInstance().applicationWillEnterForeground();
    EXPECT_FALSE(engine::Director::getInstance().isPaused());
    EXPECT_FALSE(sounds("resumeAll").empty());
    EXPECT_EQ(javaCalls("cancelNotifications").size(), 1u);
}

TEST_F(StartUpTest, GoingAwayWithNoLivesAtEightInTheEveningWaitsForTheMorning) {
    // kNow is 14:00 UTC; the test clock runs in UTC. Move to 20:00.
    engine::WallClock::set(kNow + 6 * 3600);
    save()->setValueLives(0);
    store().setInt64(LifeClock::kKey, engine::WallClock::now() - 600);
    GameApp::scheduleNotifications();
    ASSERT_EQ(javaCalls("notifications").size(), 1u);
    EXPECT_EQ(javaCalls("notifications")[0], "0, 0, 43200");
    EXPECT_EQ(javaCalls("scheduleRemindNotifications").size(), 1u);
}

TEST_F(StartUpTest, NothingIsScheduledWhenThePlayerTurnedNotificationsOff) {
    save()->setValueLives(2);
    save()->setNotificationState(false);
    GameApp::getInstance().applicationDidEnterBackground();
    EXPECT_TRUE(javaCalls("notifications").empty());
    EXPECT_TRUE(javaCalls("scheduleRemindNotifications").empty());
}
