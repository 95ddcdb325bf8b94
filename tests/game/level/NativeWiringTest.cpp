// What the Android side's native calls reach once the game's handlers are
// installed: the play screen, the rating's remote switches and the values
// the world map asks about.

#include "GameLayerWorld.h"

#include "engine/settings/SettingsStore.h"
#include "game/bridge/NativeTargets.h"
#include "game/start/NativeWiring.h"
#include "game/ui/RatingPopUp.h"
#include "game/ui/WorldMap.h"

// Installs the real handlers over a playable level, then works them from the native side. Calls
// made through NativeTargets::screens() are checked on the layer and the game's current scene,
// while values written to the shared settings store are checked through RatingPopUp::switches()
// and WorldMap::services(). The handlers sit behind static setters, so they outlive a test object,
// and TearDown empties them before the base class takes its world down.
class NativeWiringTest : public GameLayerWorld {
protected:
    void SetUp() override {
        GameLayerWorld::SetUp();
        NativeWiring::install();
    }
    void TearDown() override {
        NativeTargets::setScreens(nullptr);
        RatingPopUp::setSwitchesSource(nullptr);
        WorldMap::setServices({});
        GameLayerWorld::TearDown();
    }
    static engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
};

TEST_F(NativeWiringTest, TheShareAnswersAndTheWayBackReachThePlayScreen) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    NativeTargets::screens().setGameWinShareButtonPressed(true);
    EXPECT_TRUE(layer->isShareInFlight());
    // The answer comes from a different share button than the one above, yet it must clear the
    // same in-flight state.
    NativeTargets::screens().setUnlockedBoosterShareButtonPressed(false);
    EXPECT_FALSE(layer->isShareInFlight());
    NativeTargets::screens().backToWorldMap();
    EXPECT_EQ(game()->currentScene, SceneWorldMap);
    // Nothing of the map is running: the map's calls reach nothing.
    NativeTargets::screens().reloadWorldMap();
    NativeTargets::screens().showFriendsPhotos();
}

TEST_F(NativeWiringTest, TheRatingAndTheMapReadTheRemoteValuesKeptInTheStore) {
    struct Case {
        const char* what;
        bool stored;
        int level;
        bool newRating, dummy, dailyGift;
        int syncDelay;
    } cases[] = {
        {"nothing stored: the defaults", false, 3, true, true, false, 30},
        {"values from the configuration", true, 7, false, false, true, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row has to run before anything is stored, since it expects the defaults; the
        // second row's values then stay in the store.
        if (c.stored) {
            store().setInt("levelToCallRating", c.level);
            store().setBool("newRating", c.newRating);
            store().setBool("Dummy", c.dummy);
            store().setBool("ShowDailyGift", c.dailyGift);
            store().setInt("playerSyncDelay", c.syncDelay);
            store().setBool("isWebServiceOn", true);
        }
        // Asked again for each row: install() ran in SetUp, before the second row was stored, so
        // level 7 shows up here only if the store is read at call time.
        const RatingPopUp::Switches s = RatingPopUp::switches();
        EXPECT_EQ(s.levelToCallRating, c.level);
        EXPECT_EQ(s.newRating, c.newRating);
        EXPECT_EQ(s.dummy, c.dummy);
        const WorldMapServices& map = WorldMap::services();
        // Stops the test if a service was not installed, before the lines below call it.
        ASSERT_TRUE(map.isWebServiceOn && map.showDailyGift && map.playerSyncDelay);
        EXPECT_EQ(map.isWebServiceOn(), c.stored);
        EXPECT_EQ(map.showDailyGift(), c.dailyGift);
        EXPECT_EQ(map.playerSyncDelay(), c.syncDelay);
    }
}
