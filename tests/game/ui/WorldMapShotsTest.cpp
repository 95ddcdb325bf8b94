// Pictures of the maps and of every popup around them, drawn offscreen with
// the generated art at 768 x 1024 (the middle resolution class), and the
// layout facts a picture shows: every text stays inside its popup and every
// level number inside its button.
//
// The pictures go to $NOCTURNA_SHOTS_DIR when it is set (to look at them),
// else to a temporary folder. Without the generated art or an SDL video
// driver the tests are skipped.

#include "game/progress/ProgressWorld.h"

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/leveldata/LevelDesign.h"
#include "game/social/SocialManager.h"
#include "game/ui/AskLifesPopUp.h"
#include "game/ui/CannotSavePopUp.h"
#include "game/ui/Congratulations.h"
#include "game/ui/DamagedSavePopUp.h"
#include "game/ui/FeedbackPopUp.h"
#include "game/ui/LevelPopUp.h"
#include "game/ui/Notice.h"
#include "game/bridge/DesktopBridge.h"
#include "game/ui/PanZoomLayer.h"
#include "game/ui/PopUpShareRating.h"
#include "game/ui/RatingPopUp.h"
#include "game/ui/SelectWorldPopUp.h"
#include "game/ui/Settings.h"
#include "game/ui/WorldCompletedPopUp.h"
#include "game/ui/WorldMap.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// Draws the real maps and popups with an offscreen SDL backend and measures where their texts lie.
// Each test writes progress into the save, opens a map, runs the scheduler until movements have
// settled, then checks boxes and saves a picture. The order matters: maps and popups are built
// from the progress and current level they find, so a change needs a new one. The pictures are not
// compared with anything; a test fails on a box out of place, a missing node or a picture that
// cannot be written.
const std::string kArt = NOCTURNA_TEST_RESOURCES;

// Builds on ProgressWorld and sets up drawing, art and level table itself, so the helpers for
// completing levels and opening maps are its own.
class WorldMapShotsTest : public ProgressWorld {
protected:
    // Checks for art and video driver before the test body runs. GoogleTest calls TearDown even
    // after a skip here, so TearDown has to work when only part of this was done.
    void SetUp() override {
        ProgressWorld::SetUp();
        if (!std::filesystem::exists(kArt + "/ipad/WorldMap1A.png")) GTEST_SKIP() << "no generated art in " << kArt;
        // Reset comes before the reference is taken, or the reference would point at the old
        // Director.
        engine::Director::reset();
        auto& d = engine::Director::getInstance();
        engine::BackendConfig config;
        config.width = 768;
        config.height = 1024;
        config.offscreen = true;
        // shot() saves the picture after drawScene has returned, so the frame must still be there.
        config.keepLastFrame = true;
        std::string error;
        auto backend = engine::createSdlBackend(config, error);
        if (!backend) GTEST_SKIP() << "no SDL video: " << error;
        d.setBackend(std::move(backend));
        d.setDesignResolutionSize(768, 1024);
        d.setContentScaleFactor(1);
        setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);
        // Emptied before the search paths change, so that no texture or frame loaded earlier under
        // the same name is drawn instead of this art.
        engine::TextureCache::getInstance().removeAll();
        engine::SpriteFrameCache::getInstance().removeAll();
        // The folder of the middle resolution class is searched first, then the common one. The
        // atlases below are found through these paths.
        engine::Resources::setSearchPaths({kArt + "/ipad", kArt});
        for (const char* atlas : {"MapHud.plist", "PopUps1.plist", "Help.plist", "BoardOrbs.plist", "BoardHud.plist",
                                  "BigBoosters1.plist", "BigBoosters2.plist", "RequestPopUp.plist",
                                  "SelectWorldPopUp.plist", "HalloweenSale.plist", "Characters1.plist",
                                  "BoardRollingSphere.plist", "MapOrnaments1.plist"})
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
        LevelDesign::loadTable(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt");
        engine::AudioEngine::getInstance().useNullBackend();
        SoundManager::GetInstance()->applySwitches();
        // Lets the game itself go back to a map during a test; TearDown takes the builder out
        // again.
        game()->setSceneBuilder(SceneWorldMap, [] { return WorldMap::sceneForCurrentWorld(); });
        const char* dir = std::getenv("NOCTURNA_SHOTS_DIR");
        // A variable that is set but empty counts as unset and leads to the temporary folder.
        if (dir && *dir) {
            outDir = dir;
            std::filesystem::create_directories(outDir);
        } else {
            temp.emplace();
            outDir = temp->path();
        }
        // A fixed number of lives and a clock started 400 seconds before the test's present give
        // the maps the same state on each run.
        save()->setValueLives(4);
        store().setInt64("LifeClock", kNow - 400);
    }
    // Puts back the process-wide state that later tests share. The Director goes before the caches
    // are emptied, so the scene using the textures is gone by then.
    void TearDown() override {
        game()->setSceneBuilder(SceneWorldMap, nullptr);
        engine::Director::reset();
        LevelDesign::resetTable();
        engine::Resources::setSearchPaths({});
        engine::TextureCache::getInstance().removeAll();
        engine::SpriteFrameCache::getInstance().removeAll();
        ProgressWorld::TearDown();
    }

    // Asked for anew on each call, since SetUp and TearDown replace the Director.
    static engine::Scheduler& clock() { return engine::Director::getInstance().getScheduler(); }

    // Stars and scores use slots counted from 0, while slot i of the unlocked flags is level i +
    // 1: after 44 completed levels, level 45 is open. The stars vary by level: level 1 gets 2,
    // level 2 gets 3, level 3 gets 1. Calls add up; a smaller n locks nothing again.
    void completeLevels(int n) {
        for (int i = 1; i <= n; ++i) {
            save()->setStars(i - 1, 1 + (i * 7) % 3);
            save()->setHighScore(i - 1, 5000);
            save()->setLevelUnlocked(i, true);
        }
        // One secret level for every six completed, up to 20: 30 levels open 5 of them, 44 open 7.
        for (int s = 1; s <= 20; ++s)
            if (s <= n / 6) save()->setSecretLevelUnlocked(s - 1, true);
    }
    // The world is set first because the scene is built from it. The new scene replaces the old
    // map, so pointers from an earlier call must not be used afterwards.
    WorldMap* openMap(int world) {
        game()->currentWorld = world;
        game()->currentScene = SceneWorldMap;
        auto scene = WorldMap::sceneForCurrentWorld();
        engine::Director::getInstance().replaceScene(scene);
        clock().runFor(0.8);
        return dynamic_cast<WorldMap*>(game()->getWorldMapLayer());
    }
    // Draws one frame without moving the clock, so the picture shows exactly the state just
    // measured. A failed save is reported and the test carries on with its other pictures.
    void shot(const std::string& name) {
        auto& d = engine::Director::getInstance();
        d.drawScene();
        const std::string path = outDir + "/" + name + ".png";
        EXPECT_TRUE(d.getBackend()->saveScreenshot(path)) << path;
    }
    // The node's content rectangle in world points.
    static engine::Rect worldBox(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        const engine::Vec2 a = n->convertToWorldSpace({0, 0}), b = n->convertToWorldSpace({s.width, s.height});
        // Minimum and absolute difference keep the rectangle valid when a node is mirrored and its
        // corners change sides.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    // Collects depth first and appends to out. A hidden node ends the search for its whole branch,
    // since its children are not drawn either, and empty labels are left out because they show
    // nothing.
    static void labels(engine::Node* n, std::vector<engine::Label*>& out) {
        if (!n->isVisible()) return;
        if (auto* l = dynamic_cast<engine::Label*>(n); l && !l->getString().empty()) out.push_back(l);
        for (const auto& c : n->getChildren()) labels(c.get(), out);
    }
    // Every text of the popup lies on its background.
    static void expectTextsInside(PopUp* p) {
        // Callers pass the result of a dynamic_cast, so a popup that never opened is reported
        // here. The assertion leaves this helper only; the calling test goes on.
        ASSERT_NE(p, nullptr);
        const engine::Rect bg = worldBox(p->getBackground());
        std::vector<engine::Label*> all;
        labels(p, all);
        for (engine::Label* l : all) {
            const engine::Rect r = worldBox(l);
            // One point of slack on each side allows for rounding: on a background from 100 to
            // 668, a text may reach from 99 to 669.
            EXPECT_GE(r.minX(), bg.minX() - 1) << l->getString();
            EXPECT_LE(r.maxX(), bg.maxX() + 1) << l->getString();
            EXPECT_GE(r.minY(), bg.minY() - 1) << l->getString();
            EXPECT_LE(r.maxY(), bg.maxY() + 1) << l->getString();
        }
    }
    // Shows a popup on the current map, checks its texts, takes the picture and removes it at once
    // so that it is not in the next one. A map must be open. Popups that need a further step
    // before their picture are added by hand in the tests instead.
    void popUpShot(const std::shared_ptr<PopUp>& p, const std::string& name) {
        ASSERT_TRUE(p && p->isBuilt());
        game()->getWorldMapLayer()->addChild(p, 20);
        clock().runFor(0.7);
        expectTextsInside(p.get());
        shot(name);
        p->closePopUp(PopUp::CloseAtOnce);
    }

    // Filled only when no folder was asked for. As a member it keeps the folder alive for the
    // whole test.
    std::optional<TempFolder> temp;
    std::string outDir;
};

} // namespace

TEST_F(WorldMapShotsTest, TheFirstWorldNewAndPlayedZoomedInAndOut) {
    WorldMap* m = openMap(1);
    ASSERT_NE(m, nullptr);
    clock().runFor(1);
    shot("map1-new");

    completeLevels(44);
    // Opened again because the map on screen was built before these levels were completed.
    m = openMap(1);
    clock().runFor(1.5);
    shot("map1-played");
    // Every number sits on its button.
    for (int level = 1; level <= 45; ++level) {
        // Up to 45, which is the level opened by completing 44. Only the horizontal fit is
        // checked.
        engine::MenuItemSprite* b = m->getLevelButton(level);
        auto* label = dynamic_cast<engine::Label*>(b->getChildByTag(level + WorldMap::kTagLevelLabelOffset));
        ASSERT_NE(label, nullptr);
        const engine::Rect face = worldBox(b), text = worldBox(label);
        EXPECT_GE(text.minX(), face.minX()) << level;
        EXPECT_LE(text.maxX(), face.maxX()) << level;
    }
    PanZoomLayer* c = m->getContainer();
    // The scale is set before the position, because the bounds depend on it.
    c->setScale(c->getMinScale());
    c->setPosition(c->clampToBounds({0, 0}));
    clock().runFor(0.5);
    shot("map1-out-bottom");
    // A value far beyond the map, which the clamp turns into its top edge. At the smallest scale,
    // 768 / 2048 = 0.375, the map is 1536 points tall on a 1024 point screen, so the lowest
    // position is 1024 - 1536 = -512.
    c->setPosition(c->clampToBounds({0, -99999}));
    clock().runFor(0.5);
    shot("map1-out-top");
    // The castle with its three secret levels.
    for (int s = 16; s <= 18; ++s) save()->setSecretLevelUnlocked(s - 1, true);
    m = openMap(1);
    c = m->getContainer();
    // Secret levels are numbered from 10001, so 10017 is the middle one of 16 to 18. The clamp
    // keeps the view on the map.
    c->setPosition(c->clampToBounds(m->cameraTarget(m->getLevelButton(10017)->getPosition())));
    clock().runFor(0.5);
    shot("map1-castle");
    c->setPosition(c->clampToBounds(m->cameraTarget({1030, 2860})));
    clock().runFor(3.3);
    shot("map1-haunted-house");
}

TEST_F(WorldMapShotsTest, TheSecondWorldZoomedInAndOut) {
    // The second world begins at level 106, so nine of its levels are completed here.
    completeLevels(114);
    WorldMap* m = openMap(2);
    ASSERT_NE(m, nullptr);
    clock().runFor(1.5);
    shot("map2-in");
    PanZoomLayer* c = m->getContainer();
    c->setScale(c->getMinScale());
    c->setPosition(c->clampToBounds({0, 0}));
    clock().runFor(0.5);
    shot("map2-out");
    completeLevels(120);
    m = openMap(2);
    clock().runFor(1);
    shot("map2-end");
}

TEST_F(WorldMapShotsTest, EveryPopUpAroundTheMap) {
    completeLevels(30);
    save()->setValueMagicBookPack(3);
    save()->setValueBatPack(1);
    WorldMap* m = openMap(1);
    ASSERT_NE(m, nullptr);

    // Set before create, because the popup is built for the level that is current at that moment.
    game()->currentLevel = 12;
    game()->magicBookSelected = true;
    auto level = LevelPopUp::create();
    popUpShot(level, "popup-level");
    // A booster with none left: greyed, "0", and a tap says why nothing happens.
    auto spent = LevelPopUp::create();
    m->addChild(spent, 20);
    clock().runFor(0.7);
    // Calls what a tap on this booster does; having none left, it must answer with a notice.
    spent->activeFirePlusCrystal();
    clock().runFor(0.3);
    ASSERT_NE(Notice::current(), nullptr);
    shot("popup-level-none-left");
    spent->closePopUp(PopUp::CloseAtOnce);
    // The notice does not go with the popup, so it is removed separately or it would show in the
    // next picture.
    Notice::current()->removeFromParent();
    game()->currentLevel = 10;
    popUpShot(LevelPopUp::create(), "popup-level-10");
    // The fifth secret level, which is open because 30 completed levels unlock five.
    game()->currentLevel = 10005;
    popUpShot(LevelPopUp::create(), "popup-level-secret");

    game()->currentLevel = 12;
    auto withSub = LevelPopUp::create();
    m->addChild(withSub, 20);
    clock().runFor(0.7);
    withSub->explainLevel();
    clock().runFor(0.7);
    // The explanation is a popup inside the level popup and is measured against its own
    // background. Closing the outer one takes it along.
    expectTextsInside(dynamic_cast<PopUp*>(withSub->getChildByTag(LevelPopUp::kTagExplanation)));
    shot("popup-level-explanation");
    withSub->closePopUp(PopUp::CloseAtOnce);
    game()->currentLevel = 10;
    withSub = LevelPopUp::create();
    m->addChild(withSub, 20);
    clock().runFor(0.7);
    withSub->showBoosterLockedPopUp();
    clock().runFor(0.7);
    expectTextsInside(dynamic_cast<PopUp*>(withSub->getChildByTag(LevelPopUp::kTagBoosterLocked)));
    shot("popup-booster-locked");
    withSub->closePopUp(PopUp::CloseAtOnce);

    auto secret = m->getLevelButton(10005);
    ASSERT_NE(secret, nullptr);
    // Called directly, since this secret level is already open and a tap on its button would not
    // bring up the locked message.
    m->showSecretLevelLockedPopUp(secret);
    clock().runFor(0.7);
    expectTextsInside(dynamic_cast<PopUp*>(m->getChildByTag(WorldMap::kTagLevelLockedPopUp)));
    shot("popup-level-locked");
    dynamic_cast<PopUp*>(m->getChildByTag(WorldMap::kTagLevelLockedPopUp))->closePopUp(PopUp::CloseAtOnce);

    m->showQuitPopUp();
    clock().runFor(0.7);
    expectTextsInside(dynamic_cast<PopUp*>(m->getChildByTag(WorldMap::kTagQuitPopUp)));
    shot("popup-quit");
    dynamic_cast<PopUp*>(m->getChildByTag(WorldMap::kTagQuitPopUp))->closePopUp(PopUp::CloseAtOnce);

    auto select = SelectWorldPopUp::create();
    popUpShot(select, "popup-select-world-locked");
    select->lockedWorldSelected();
    // The map stays as it is; the selection popup created next reads the new progress by itself.
    completeLevels(110);
    popUpShot(SelectWorldPopUp::create(), "popup-select-world-open");
    popUpShot(WorldCompletedPopUp::create(), "popup-world-completed");
    popUpShot(Congratulations::create(), "popup-congratulations");
    popUpShot(RatingPopUp::create(), "popup-rating");
    auto rating = RatingPopUp::create();
    // The star is chosen before the popup is shown, so the picture has the rating already in
    // place.
    rating->selectStar(4);
    popUpShot(rating, "popup-rating-4");
    popUpShot(FeedbackPopUp::create(), "popup-feedback");
    popUpShot(PopUpShareRating::create(), "popup-share-rating");
    // A long path without a single space is a hard text to keep within the background, as there is
    // no word break to wrap at.
    popUpShot(DamagedSavePopUp::create("/home/morgana/.local/share/nocturna/settings.json.corrupt-20260307-140000"),
              "popup-damaged-save");
    popUpShot(CannotSavePopUp::create("the saved game cannot be written in /home/morgana/.local/share/nocturna "
                                      "(File too large)"),
              "popup-not-saving");
}

TEST_F(WorldMapShotsTest, TheSettingsStripItsPopUpAndTheHelpPages) {
    WorldMap* m = openMap(1);
    ASSERT_NE(m, nullptr);
    Settings* s = m->getSettings();
    clock().runFor(0.6);
    s->openSettings();
    clock().runFor(0.3);
    shot("settings-strip");
    s->openConfigurations();
    clock().runFor(0.7);
    expectTextsInside(s->getConfigPopUp());
    shot("settings-popup");
    // Both captions of the notifications switch sit on its button.
    for (int press = 0; press < 2; ++press) {
        // Each call flips the switch, so two rounds measure both captions.
        s->setNotifications();
        PopUp* config = s->getConfigPopUp();
        ASSERT_NE(config, nullptr);
        const engine::Node* button = config->getMenu()->getChildByTag(Settings::kTagNotifications);
        // The caption is a child of the popup, not of the menu, at the button's tag plus one.
        const engine::Node* caption = config->getChildByTag(Settings::kTagNotifications + 1);
        ASSERT_TRUE(button && caption);
        const engine::Rect face = worldBox(button), text = worldBox(caption);
        EXPECT_GE(text.minX(), face.minX()) << press;
        EXPECT_LE(text.maxX(), face.maxX()) << press;
    }
    shot("settings-popup-notifications-off");
    // The reduce-motion switch: both captions on its button, which stands
    // clear of the title plate and of the notifications button.
    for (int press = 0; press < 2; ++press) {
        // Flipped twice, which also leaves motion as it was, so the waits further down meet the
        // usual animation times.
        s->setReduceMotion();
        PopUp* config = s->getConfigPopUp();
        const engine::Node* button = config->getMenu()->getChildByTag(Settings::kTagReduceMotion);
        const engine::Node* caption = config->getChildByTag(Settings::kTagReduceMotion + 1);
        const engine::Node* below = config->getMenu()->getChildByTag(Settings::kTagNotifications);
        ASSERT_TRUE(button && caption && below);
        const engine::Rect face = worldBox(button), text = worldBox(caption);
        EXPECT_GE(text.minX(), face.minX()) << press;
        EXPECT_LE(text.maxX(), face.maxX()) << press;
        // The button's lower edge must lie strictly above the upper edge of the notifications
        // button; touching counts as a failure.
        EXPECT_GT(face.minY(), worldBox(below).maxY()) << press;
    }
    shot("settings-popup-reduce-motion");
    s->setNotifications();
    // Feedback's notice keeps clear of the popup's title and buttons.
    Notice::show(DesktopBridge::feedbackNotice(DesktopBridge::kDefaultFeedbackAddress, true));
    // Only the notice's presence is asserted; how clear it keeps is for the eye, in the picture.
    ASSERT_NE(Notice::current(), nullptr);
    clock().runFor(0.1);
    shot("settings-popup-feedback-notice");
    Notice::current()->removeFromParent();
    s->getConfigPopUp()->closePopUp(PopUp::CloseAtOnce);
    s->openTutorialFromRight();
    for (int page = 0; page < Settings::kHelpPages; ++page) {
        // Waits before each page is measured, both for the page to settle and because a call to
        // nextPageHelp during a turn is ignored. The call after the last page has no page to turn
        // to.
        clock().runFor(0.9);
        ASSERT_NE(s->getHelpPopUp(), nullptr) << page;
        expectTextsInside(s->getHelpPopUp());
        shot("help-" + std::to_string(page));
        s->nextPageHelp();
    }
}

// "Send" in the ask-for-lives popup is answered on screen: a notice, and the
// button greyed until the social network is done.
TEST_F(WorldMapShotsTest, TheAskForLivesPopUpAfterSend) {
    WorldMap* m = openMap(1);
    ASSERT_NE(m, nullptr);
    // The friend list belongs to a singleton, so it is emptied before the test and again at the
    // end.
    SocialManager::GetInstance()->clean();
    for (const char* name : {"Agatha", "Bram", "Circe"}) {
        // to_string turns the first letter into its character code, so the ids are "65", "66" and
        // "67". They stay distinct only while the names start with different letters.
        FBFriendPtr f = FBFriend::create(std::to_string(name[0]), false);
        f->setFirstName(name);
        SocialManager::GetInstance()->addFriend(f);
    }
    auto ask = AskLifesPopUp::create();
    ASSERT_TRUE(ask && ask->isBuilt());
    m->addChild(ask, 20);
    clock().runFor(0.7);
    // The three friends start out chosen and this call takes one out, which leaves the two named
    // in the notice.
    ask->facebookFriendSelected(1);
    ask->sendAskLifesRequest();
    clock().runFor(0.3);
    EXPECT_EQ(Notice::currentText(), "Asked 2 friends for lives!");
    shot("popup-ask-lives-sent");
    SocialManager::GetInstance()->clean();
}
