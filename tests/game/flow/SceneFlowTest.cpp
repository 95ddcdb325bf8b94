// Switching scenes, the layers scenes register, the loading scene's five
// steps, the delayed save, the "Please Wait" notice and fitting text.

#include "game/flow/FlowWorld.h"

#include "engine/backend/Backend.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/start/Loading.h"
#include "game/ui/PopUp.h"

namespace {

class SceneFlowTest : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        // Stand-in scenes that register their layer as the real ones do.
        game()->setSceneBuilder(SceneWorldMap, [this] {
            ++mapsBuilt;
            auto s = engine::Scene::create();
            auto l = engine::Layer::create();
            s->addChild(l);
            // The game manager does not own the layer, so it is the scene that keeps it alive
            // after this builder returns.
            game()->setWorldMapLayer(l);
            return s;
        });
        game()->setSceneBuilder(SceneGame, [this]() -> engine::ScenePtr {
            if (!levelBuilds) return nullptr;
            auto s = engine::Scene::create();
            auto l = engine::Layer::create();
            s->addChild(l);
            game()->setGameLayer(l);
            return s;
        });
    }
    void TearDown() override {
        // The builders capture this fixture, so they must be gone before it is destroyed.
        game()->setSceneBuilder(SceneWorldMap, nullptr);
        game()->setSceneBuilder(SceneGame, nullptr);
        FlowWorld::TearDown();
    }
    int mapsBuilt = 0;
    bool levelBuilds = true;
};

} // namespace

TEST_F(SceneFlowTest, SwitchingFadesToTheNewSceneAndRemembersWhereWeWere) {
    game()->currentScene = SceneLoading;
    game()->runSceneWithID(SceneWorldMap);
    // The ids change at once, while the picture follows through the fade: until its middle the
    // director still runs the old scene.
    EXPECT_EQ(game()->currentScene, SceneWorldMap);
    EXPECT_EQ(game()->previousScene, SceneLoading);
    auto& d = engine::Director::getInstance();
    EXPECT_TRUE(d.isInTransition());
    EXPECT_EQ(d.getRunningScene(), scene.get()); // the old scene until the fade's middle
    runFor(GameManager::kSceneFadeSeconds + 0.05);
    EXPECT_FALSE(d.isInTransition());
    EXPECT_NE(d.getRunningScene(), scene.get());
    EXPECT_EQ(game()->getCurrentScene(), game()->getWorldMapLayer());

    game()->runSceneWithID(SceneGame);
    EXPECT_EQ(game()->previousScene, SceneWorldMap);
    EXPECT_TRUE(game()->inGameLayer());
}

TEST_F(SceneFlowTest, UnknownIdsAndScenesThatCannotBeBuiltChangeNothing) {
    game()->currentScene = SceneWorldMap;
    game()->previousScene = SceneLoading;
    game()->runSceneWithID(static_cast<SceneTypes>(7));
    // The loading scene has an id but cannot be switched to this way, so it is refused like the
    // unknown 7.
    game()->runSceneWithID(SceneLoading);
    EXPECT_EQ(game()->currentScene, SceneWorldMap);
    EXPECT_EQ(game()->previousScene, SceneLoading);
    EXPECT_TRUE(java->logged("Unknow ID, cannot switch scenes"));

    // The builder now returns null. The ids have to stay as they are and no fade may start, or the
    // game would name a scene that is not on screen.
    levelBuilds = false;
    game()->runSceneWithID(SceneGame);
    EXPECT_EQ(game()->currentScene, SceneWorldMap);
    EXPECT_EQ(game()->previousScene, SceneLoading);
    EXPECT_FALSE(engine::Director::getInstance().isInTransition());
}

TEST_F(SceneFlowTest, TheCurrentSceneIsOnlyALayerThatIsStillAlive) {
    game()->currentScene = SceneWorldMap;
    EXPECT_EQ(game()->getCurrentScene(), nullptr);
    {
        auto map = engine::Layer::create();
        game()->setWorldMapLayer(map);
        EXPECT_EQ(game()->getCurrentScene(), map.get());
        game()->currentScene = SceneGame;
        EXPECT_EQ(game()->getCurrentScene(), nullptr); // the level has not registered
        // The id goes back to the map so that the null below can come only from the layer's death
        // at the closing brace, where its last owner goes.
        game()->currentScene = SceneWorldMap;
    }
    EXPECT_EQ(game()->getCurrentScene(), nullptr); // released with its scene
}

TEST_F(SceneFlowTest, LoadingRunsOneStepPerFrameThenOpensTheWorldOfTheLastUnlockedLevel) {
    // Indexes 0 to 105 are levels 1 to 106, and 106 is the first level of world two, hence
    // currentWorld 2 at the end.
    for (int i = 0; i < 106; ++i) save()->setLevelUnlocked(i, true); // level 106 open
    game()->currentScene = SceneLoading;
    auto loadingScene = Loading::scene();
    engine::Director::getInstance().replaceScene(loadingScene);
    auto* loading = static_cast<Loading*>(game()->getLoadingLayer());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->stepsDone(), 0);
    for (int i = 0; i < Loading::kSteps; ++i) {
        EXPECT_EQ(loading->star(i)->getColor(), Loading::kStarOff);
        EXPECT_FLOAT_EQ(loading->star(i)->getScale(), Loading::kStarOffScale);
    }
    // One tick runs one step and lights the star at index frame - 1; the last step also opens the
    // map.
    for (int frame = 1; frame <= Loading::kSteps; ++frame) {
        clock().tick();
        ASSERT_EQ(loading->stepsDone(), frame);
        EXPECT_EQ(loading->star(frame - 1)->getColor(), engine::Color3B::white());
        EXPECT_FLOAT_EQ(loading->star(frame - 1)->getScale(), Loading::kStarOnScale);
    }
    EXPECT_EQ(mapsBuilt, 1);
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_EQ(game()->currentWorld, 2);
    EXPECT_FALSE(sounds("preload ").empty());
    EXPECT_EQ(sounds("preload ButtonPressed.mp3").size(), 1u);
}

TEST_F(SceneFlowTest, LoadingPreloadsEveryEffectButStreamsTheMusic) {
    game()->currentScene = SceneLoading;
    engine::Director::getInstance().replaceScene(Loading::scene());
    for (int frame = 0; frame < Loading::kSteps; ++frame) clock().tick();
    ASSERT_TRUE(game()->inWorldMap());
    for (const auto& step : Loading::steps()) {
        for (const char* name : step.sounds) {
            const std::string n = name;
            // These three tracks must not be preloaded; the other names listed by the steps are
            // loaded exactly once.
            const bool music = n == "NocturnaTheme.mp3" || n == "LevelMoves.mp3" || n == "LevelTime.mp3";
            EXPECT_EQ(sounds("preload " + n).size(), music ? 0u : 1u) << n;
        }
    }
}

TEST_F(SceneFlowTest, WithAScreenLoadingTakesOneStepPerFrameShownEvenWhenTheClockCatchesUp) {
    engine::BackendConfig config;
    config.width = 192;
    config.height = 320;
    config.offscreen = true;
    std::string error;
    auto backend = engine::createSdlBackend(config, error);
    if (!backend) GTEST_SKIP() << "no SDL video: " << error;
    auto& director = engine::Director::getInstance();
    // With a backend set, a step waits for a drawn picture, not just for a clock frame as in the
    // headless tests.
    director.setBackend(std::move(backend));
    game()->currentScene = SceneLoading;
    director.replaceScene(Loading::scene());
    auto* loading = static_cast<Loading*>(game()->getLoadingLayer());
    ASSERT_NE(loading, nullptr);
    // Before the first picture no step runs, however many frames pass.
    for (int i = 0; i < 4; ++i) clock().tick();
    EXPECT_EQ(loading->stepsDone(), 0);
    for (int shown = 1; shown <= Loading::kSteps; ++shown) {
        director.drawScene();
        // Three ticks follow one picture but just one step may run; otherwise a catch-up would use
        // up the steps before their stars were seen.
        for (int i = 0; i < 3; ++i) clock().tick(); // a catch-up of three frames
        EXPECT_EQ(loading->stepsDone(), shown);
    }
    EXPECT_TRUE(game()->inWorldMap());
    // The director is a singleton that later tests share, so the headless state is restored.
    director.setBackend(nullptr);
}

TEST_F(SceneFlowTest, LoadingCanGoStraightToALevel) {
    game()->currentScene = SceneLoading;
    engine::Director::getInstance().replaceScene(Loading::scene(107));
    for (int frame = 0; frame < Loading::kSteps; ++frame) clock().tick();
    EXPECT_TRUE(game()->inGameLayer());
    EXPECT_EQ(game()->currentLevel, 107);
    EXPECT_EQ(game()->currentWorld, 2);
    EXPECT_EQ(mapsBuilt, 0);
}

TEST_F(SceneFlowTest, ALevelThatCannotBeBuiltFallsBackToTheMap) {
    levelBuilds = false;
    game()->currentScene = SceneLoading;
    // The level is asked for and refused at the end of loading, so the map is built in its place,
    // once.
    engine::Director::getInstance().replaceScene(Loading::scene(5));
    for (int frame = 0; frame < Loading::kSteps; ++frame) clock().tick();
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_EQ(mapsBuilt, 1);
}

TEST_F(SceneFlowTest, TheDelayedSaveRunsAtTheStartOfTheNextFrame) {
    registerLevelScreen();
    save()->record().stars[10] = 2; // edited directly, as the sync does
    game()->callSaveWithDelay();
    // Restarting before a frame has passed loses the edit: the save was only scheduled, and
    // stars[10] reads 0 again.
    restart();
    EXPECT_EQ(save()->getStars(10), 0);
    save()->record().stars[10] = 2;
    game()->callSaveWithDelay();
    // The frame runs the scheduled save, so this time the edit survives.
    clock().tick();
    restart();
    EXPECT_EQ(save()->getStars(10), 2);
}

TEST_F(SceneFlowTest, PleaseWaitIsShownOnceOverTheCurrentScene) {
    registerLevelScreen();
    const size_t before = layer->getChildrenCount();
    game()->showFacebookRequestsLoading();
    // A second call must add nothing while the first notice is up.
    game()->showFacebookRequestsLoading();
    ASSERT_EQ(layer->getChildrenCount(), before + 1);
    auto* notice = dynamic_cast<PopUp*>(layer->getChildren().back().get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getStyle(), PopUp::StyleSmall);
    EXPECT_EQ(notice->getOpacity(), PopUp::kFixedDim);
    EXPECT_EQ(notice->getPosition(), engine::Vec2(0, 0));
    game()->removeFacebookRequestsLoading();
    EXPECT_EQ(layer->getChildrenCount(), before);

    // This variant waits for the next frame: no child yet, one after the tick.
    game()->callShowFacebookRequestsLoading();
    EXPECT_EQ(layer->getChildrenCount(), before);
    clock().tick();
    EXPECT_EQ(layer->getChildrenCount(), before + 1);
}

TEST(FitFontInBox, ShrinksToTheTighterSideAndLeavesFittingTextAlone) {
    engine::Director::reset();
    struct Case {
        engine::Size box;
        bool shrinks;
    };
    auto label = engine::Label::createWithTTF("Level 120 Cleared!", "Magic School One.ttf", 60);
    const engine::Size text = label->getContentSize();
    ASSERT_GT(text.width, 0);
    ASSERT_GT(text.height, 0);

    // The boxes are multiples of the measured text, so the results do not depend on the font's
    // metrics. A box twice as large leaves the scale at 1: text is not enlarged.
    GameManager::fitFontInBox(label.get(), {text.width * 2, text.height * 2});
    EXPECT_FLOAT_EQ(label->getScale(), 1);

    GameManager::fitFontInBox(label.get(), {text.width / 2, text.height * 2}); // too wide
    EXPECT_NEAR(label->getScale(), 0.5f, 1e-4);

    // Back to 1, so the earlier 0.5 plays no part. The ratios are then 1/2 for the width and 1/4
    // for the height, and the smaller one wins for both axes.
    label->setScale(1);
    GameManager::fitFontInBox(label.get(), {text.width / 2, text.height / 4}); // the height is tighter
    EXPECT_NEAR(label->getScale(), 0.25f, 1e-4);
    EXPECT_NEAR(label->getScaleY(), 0.25f, 1e-4);

    GameManager::fitFontInBox(nullptr, {1, 1}); // nothing to fit: no crash
}
