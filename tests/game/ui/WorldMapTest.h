/*
 * Runs map tests against the real GameManager, with scene builders swapped in so that asking for a
 * scene builds the map or an empty level. A test writes progress into the save, calls openMap,
 * then finds nodes by level or tag and taps them. Progress comes first because the map takes its
 * buttons from the save when it is built. The lookup helpers ask GameManager for the current map
 * on each call, so they follow a change of world, while pointers a test has kept do not. Much of
 * the state touched here is global, so TearDown has to undo what SetUp and the tests put in place.
 */
#pragma once
// A sandbox for the world map and its popups: the flow sandbox (temporary
// data folder, frozen clock, recording Java side, headless 768 x 1024
// director, null audio) plus plain pictures of the right sizes for every
// picture the map and its popups load, the real level table, and helpers to
// open the map, find its buttons and tap them.

#include "game/flow/FlowWorld.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"
#include "game/ui/LifeClockNode.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/PanZoomLayer.h"
#include "game/ui/PopUp.h"
#include "game/ui/WorldMap.h"
#include "game/ui/WorldMapPositions.h"

#include <memory>
#include <string>
#include <vector>

class WorldMapWorld : public FlowWorld {
protected:
    // Leads from the test data folder to the table the game itself ships, so tests of missions and
    // star prices depend on the contents of that file.
    static std::string levelsFile() { return std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt"; }

    void SetUp() override {
        // The base goes first, because the lines below already use its folder, game and save.
        FlowWorld::SetUp();
        engine::Resources::setSearchPaths({resources->path(), art().path()});
        // The positions live outside the fixture, so they are loaded again once the search paths
        // have changed, and once more in TearDown.
        WorldMapPositions::reload();
        LevelDesign::loadTable(levelsFile());
        // The lambda runs when the scene is asked for, not here, so the map class follows whatever
        // currentWorld openMap has set by then.
        game()->setSceneBuilder(SceneWorldMap, [] { return WorldMap::sceneForCurrentWorld(); });
        // The level scene is a plain stand-in that counts how often it is built.
        game()->setSceneBuilder(SceneGame, [this] {
            ++levelScenes;
            auto s = engine::Scene::create();
            auto l = engine::Layer::create();
            s->addChild(l);
            game()->setGameLayer(l);
            return s;
        });
        // A fixed starting number of lives. A test that needs another one sets it afterwards,
        // before opening the map, as the top bar test does with 3.
        save()->setValueLives(5);
    }

    void TearDown() override {
        // Builders, services and the level table would otherwise carry over into the next test.
        // They are cleared while the base sandbox still stands, so FlowWorld::TearDown comes last.
        game()->setSceneBuilder(SceneWorldMap, nullptr);
        game()->setSceneBuilder(SceneGame, nullptr);
        WorldMap::setServices({});
        LevelDesign::resetTable();
        WorldMapPositions::reload();
        FlowWorld::TearDown();
    }

    // ---- progress
    // Levels 1..n open (n + 1 too: the next one to play), with stars.
    void completeLevels(int n, int stars = 3) {
        // Stars and scores go to entry i - 1, the level itself, while the unlock goes to entry i,
        // the level after it. With n = 4, entries 0 to 3 get stars and entries 1 to 4 are
        // unlocked, which are levels 2 to 5. Level 1 needs no unlock, and n = 0 changes nothing.
        for (int i = 1; i <= n; ++i) {
            save()->setStars(i - 1, stars);
            save()->setHighScore(i - 1, kTarget * 2);
            save()->setLevelUnlocked(i, true); // entry i + 1
        }
    }

    // ---- the map
    WorldMap* openMap(int world = 1) {
        game()->currentWorld = world;
        // Puts the game back on the loading scene, so a second openMap in the same test starts
        // from the same state as the first.
        game()->currentScene = SceneLoading;
        game()->runSceneWithID(SceneWorldMap);
        // This second counts towards timers that run on the map, so the times in a test start
        // about 1 s late.
        runFor(1); // the fade
        return map();
    }
    static WorldMap* map() { return dynamic_cast<WorldMap*>(GameManager::GetInstance()->getWorldMapLayer()); }
    static engine::MenuItemSprite* button(int level) { return map() ? map()->getLevelButton(level) : nullptr; }
    // The number is a child of its button, tagged with the level plus an offset. The result is
    // null if there is no map, no button or no such label.
    static engine::Label* labelOf(int level) {
        engine::MenuItemSprite* b = button(level);
        return b ? dynamic_cast<engine::Label*>(b->getChildByTag(level + WorldMap::kTagLevelLabelOffset)) : nullptr;
    }
    // Null means either that no child has the tag or that it is of another type than T. To prove
    // that no popup is there, leave T at its default.
    template <class T = PopUp> static T* mapPopUp(int tag) {
        return map() ? dynamic_cast<T*>(map()->getChildByTag(tag)) : nullptr;
    }
    template <class T = PopUp> static T* scenePopUp(int tag) {
        engine::Scene* s = engine::Director::getInstance().getRunningScene();
        return s ? dynamic_cast<T*>(s->getChildByTag(tag)) : nullptr;
    }
    static engine::Node* menuItem(PopUp* p, int tag) { return p ? p->getMenu()->getChildByTag(tag) : nullptr; }
    // Toggles sit in a menu of their own under kToggleMenuTag, so menuItem, which searches the
    // popup's main menu, does not look there.
    static engine::Node* toggle(PopUp* p, int tag) {
        engine::Node* m = p ? p->getChildByTag(PopUp::kToggleMenuTag) : nullptr;
        return m ? m->getChildByTag(tag) : nullptr;
    }
    // Taps a node that sits inside the map, after putting it on the screen.
    static void tapOnMap(engine::Node* node) {
        // A failed ASSERT leaves this helper only; the calling test carries on, so its own checks
        // still run.
        ASSERT_NE(node, nullptr);
        PanZoomLayer* c = map()->getContainer();
        // The node must be a direct child of the map container, since its position is taken as a
        // point on the map.
        const engine::Vec2 t = map()->cameraTarget(node->getPosition());
        c->setPosition(t);
        tap(node);
    }
    static void backKey() { engine::Director::getInstance().getTouchDispatcher().backKey(); }
    static void drag(engine::Vec2 from, engine::Vec2 to, int steps = 10) {
        auto& t = engine::Director::getInstance().getTouchDispatcher();
        t.touchBegan(0, from);
        for (int i = 1; i <= steps; ++i) {
            // Equal steps, the last one exactly at the end point, with a clock tick after each so
            // that the map can react along the way. With steps at 0 the finger goes down and up
            // without moving.
            t.touchMoved(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            clock().tick();
        }
        t.touchEnded(0, to);
    }

    int levelScenes = 0;

private:
    struct Picture {
        const char* name;
        int w, h;
    };
    // One folder of plain pictures for the whole test program.
    static TempFolder& art() {
        // Created on first use and kept until the program ends. The pictures are drawn once and
        // shared, as writing them for each test would be slow.
        static TempFolder folder;
        static bool made = false;
        if (!made) {
            made = true;
            for (const Picture& p : mapPictures()) writePlain(folder.file(p.name), p.w, p.h);
        }
        return folder;
    }
    static void writePlain(const std::string& path, int w, int h) {
        engine::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = img.at(x, y);
                // The same opaque colour for all pixels: tests look at sizes and frame names,
                // never at what a picture shows.
                p[0] = 60, p[1] = 120, p[2] = 90, p[3] = 255;
            }
        engine::savePng(path, img);
    }
    static const std::vector<Picture>& mapPictures() {
        // The sizes matter to the tests: 110 x 110 for level buttons is what makes {55, 55} their
        // middle. A picture newly used by the map or its popups needs an entry here.
        static const std::vector<Picture> list{
            // the map
            {"WorldMap1A.png", 512, 1024}, {"WorldMap1B.png", 512, 1024}, {"WorldMap1C.png", 512, 1024},
            {"WorldMap1D.png", 512, 1024}, {"WorldMap2A.png", 512, 1024}, {"MapFrame.png", 64, 64},
            {"MapFrameCorner.png", 96, 96}, {"menu_scroll_back_small.png", 92, 80}, {"menu_scroll_small.png", 60, 92},
            {"ParticleStar.png", 32, 32}, {"StarParticle.png", 32, 32}, {"Smoke.png", 64, 64}, {"NoPhoto.png", 64, 64},
            // top bar and buttons
            {"MapHudHeart.png", 100, 92}, {"MapHudScroll.png", 200, 70}, {"MapHudMail.png", 100, 92},
            {"FacebookButton.png", 200, 72}, {"IconPresent.png", 100, 100}, {"WorldButton.png", 96, 96},
            {"BuyNotifier.png", 40, 40}, {"QuantityNotifier.png", 40, 40}, {"LevelButtonScore.png", 110, 110},
            {"LevelButtonWeb.png", 110, 110}, {"LevelButtonPotions.png", 110, 110},
            {"LevelButtonEnemies.png", 110, 110}, {"LevelButtonIce.png", 110, 110}, {"LevelButtonPink.png", 110, 110},
            {"LevelButtonGold.png", 110, 110}, {"Underconstruction.png", 110, 110}, {"menu_tutorial_hand.png", 100, 124},
            {"WoodPhotoFrame.png", 80, 80},
            // the settings strip
            {"symbol_arrow.png", 72, 72}, {"symbol_help.png", 72, 72}, {"symbol_home.png", 72, 72},
            {"symbol_line.png", 12, 72}, {"symbol_music.png", 72, 72}, {"symbol_music_off.png", 72, 72},
            {"symbol_sound.png", 72, 72}, {"symbol_sound_off.png", 72, 72}, {"SettingsSymbol.png", 72, 72},
            // popups
            {"PopUpStrips.png", 220, 34}, {"TargetPlaceHolder.png", 330, 72}, {"ButtonEndGame.png", 290, 96},
            {"PopDetailLong.png", 600, 90}, {"PopDetailLong2.png", 600, 90}, {"MissionButtonWhite.png", 110, 110},
            {"MissionButtonFront.png", 110, 110}, {"MissionScore.png", 76, 76}, {"MissionSpiderWeb.png", 76, 76},
            {"MissionPotions.png", 76, 76}, {"MissionEnemies.png", 76, 76}, {"MissionIce.png", 76, 76},
            {"MissionOrder.png", 76, 76}, {"BlueSquare.png", 130, 130}, {"BoosterSelected.png", 48, 48},
            {"RedBoosterNotifier1.png", 48, 48}, {"Plus.png", 44, 44}, {"BoosterMagicBook.png", 110, 110},
            {"BoosterFireAndCrystal.png", 110, 110}, {"BoosterBat.png", 110, 110}, {"FacebookIcon.png", 60, 60},
            {"HeartDefeat.png", 150, 140}, {"BannerWorld1.png", 600, 270}, {"BannerWorld2.png", 600, 270},
            {"BannerWorldName.png", 420, 80}, {"HelpPage1.png", 440, 230}, {"HelpPage2.png", 440, 230},
            {"SellWizardSpell.png", 100, 100}, {"SellFreeMove.png", 100, 100}, {"SellBroom.png", 100, 100},
            {"SellMagicWand.png", 100, 100}, {"Sell5Moves.png", 100, 100}, {"SellHourGlass.png", 100, 100},
            {"SellBackgroundBooster.png", 150, 150}, {"SellBackgroundBoosterNumber.png", 150, 150},
            {"SellPlus5Moves.png", 70, 50}, {"SellPlus15Seconds.png", 70, 50}, {"Loading.png", 80, 80},
            // ornaments
            {"WindMill.png", 230, 230}, {"MapHauntedClouds.png", 320, 150}, {"HauntedHouseLight1.png", 110, 110},
            {"HauntedHouseLight2.png", 90, 150}, {"MapHauntedBat1.png", 64, 44}, {"MapHauntedBat2.png", 64, 44},
            {"FlyingCastle.png", 380, 420}, {"MapClouds.png", 420, 180}, {"NewBolt1.png", 570, 48},
            {"ferris_base.png", 300, 300}, {"ferris_circle.png", 400, 400}, {"ferris_center.png", 64, 64},
            {"ferris_cart.png", 60, 64}, {"rollercoaster.png", 520, 300}, {"rollercoaster_lights.png", 520, 300},
            {"rollercoaster_pumpkim_lights.png", 520, 300}, {"bridge.png", 320, 130}, {"bridge_lights.png", 320, 130},
            {"fun_sign.png", 220, 130}, {"fun_sign_lights.png", 220, 130}, {"paddle_boat.png", 130, 96},
            {"all_other_lights.png", 512, 512},
        };
        return list;
    }
};
