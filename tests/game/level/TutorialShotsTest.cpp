// Pictures of the tutorial's pages (levels 1, 7 and 15, and level 1's last
// page) drawn offscreen with the generated art at each resolution class,
// and what a picture shows: the page's texts stay on the scroll and on the
// screen.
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
#include "engine/input/TouchDispatcher.h"
#include "game/board/Board.h"
#include "game/board/OrbPictures.h"
#include "game/board/SpecialCombos.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/level/GameLayer.h"
#include "game/level/QuitGamePopUp.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "game/ui/PopUp.h"
#include "game/ui/Settings.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

const std::string kArt = NOCTURNA_TEST_RESOURCES;

struct ScreenClass {
    int width, height;
    const char* name;
};

class TutorialShotsTest : public ProgressWorld {
protected:
    void TearDown() override {
        layer.reset();
        game()->setSceneBuilder(SceneWorldMap, nullptr);
        game()->setSceneBuilder(SceneGame, nullptr);
        engine::Director::reset();
        LevelDesign::resetTable();
        Tutorial::resetStep();
        engine::Resources::setSearchPaths({});
        engine::TextureCache::getInstance().removeAll();
        engine::SpriteFrameCache::getInstance().removeAll();
        ProgressWorld::TearDown();
    }

    // A screen of one class with the game's art; false (and the test is
    // skipped) without art or video.
    bool screen(const ScreenClass& c) {
        if (!std::filesystem::exists(kArt + "/ipad/WorldMap1A.png")) return false;
        engine::Director::reset();
        auto& d = engine::Director::getInstance();
        const ResolutionClass rc = chooseResolutionClass(c.width, c.height);
        engine::BackendConfig config;
        config.width = c.width;
        config.height = c.height;
        config.offscreen = true;
        config.keepLastFrame = true;
        std::string error;
        auto backend = engine::createSdlBackend(config, error);
        if (!backend) return false;
        d.setBackend(std::move(backend));
        d.setDesignResolutionSize(float(rc.designWidth), float(rc.designHeight));
        d.setContentScaleFactor(1);
        const engine::Size visible = d.getVisibleSize();
        setScreenGlobals(rc, int(visible.width), int(visible.height));
        engine::TextureCache::getInstance().removeAll();
        engine::SpriteFrameCache::getInstance().removeAll();
        engine::Resources::setSearchPaths({kArt + "/" + rc.folder, kArt});
        for (const char* atlas : {"MapHud.plist", "PopUps1.plist", "Help.plist", "BoardOrbs.plist", "BoardHud.plist",
                                  "BoardRollingSphere.plist", "BigBoosters1.plist", "BigBoosters2.plist",
                                  "Characters1.plist", "Characters2.plist"})
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
        LevelDesign::loadTable(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt");
        engine::AudioEngine::getInstance().useNullBackend();
        SoundManager::GetInstance()->applySwitches();
        SpecialCombos::install();
        game()->setSceneBuilder(SceneWorldMap, [] { return engine::Scene::create(); });
        game()->setSceneBuilder(SceneGame, [] { return createSceneGame(); });
        save()->setValueLives(5);
        const char* dir = std::getenv("NOCTURNA_SHOTS_DIR");
        if (dir && *dir) {
            outDir = dir;
            std::filesystem::create_directories(outDir);
        } else {
            if (!temp) temp.emplace();
            outDir = temp->path();
        }
        return true;
    }

    GameLayer* open(int level) {
        Tutorial::resetStep();
        game()->currentLevel = level;
        game()->currentScene = SceneGame;
        LevelDesign::setCurrentLevel(level);
        auto scene = createSceneGame();
        if (!scene) return nullptr;
        engine::Director::getInstance().runWithScene(scene);
        layer.reset();
        for (auto& child : scene->getChildren())
            if (auto l = std::dynamic_pointer_cast<GameLayer>(child)) layer = l;
        clock().runFor(1.2);
        return layer.get();
    }

    static engine::Scheduler& clock() { return engine::Director::getInstance().getScheduler(); }

    void shot(const std::string& name) {
        auto& d = engine::Director::getInstance();
        d.drawScene();
        const std::string path = outDir + "/" + name + ".png";
        EXPECT_TRUE(d.getBackend()->saveScreenshot(path)) << path;
    }

    static engine::Rect worldBox(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        const engine::Vec2 a = n->convertToWorldSpace({0, 0}), b = n->convertToWorldSpace({s.width, s.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }

    // The page's lesson text lies on the scroll, its other texts on the screen.
    void expectTextsPlaced(PopUp* page) {
        ASSERT_NE(page, nullptr);
        const engine::Rect bg = worldBox(page->getBackground());
        const engine::Size screenSize = engine::Director::getInstance().getVisibleSize();
        int lessons = 0;
        for (const auto& child : page->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child.get());
            if (!label || label->getString().empty()) continue;
            const engine::Rect r = worldBox(label);
            SCOPED_TRACE(label->getString());
            EXPECT_GE(r.minX(), 0);
            EXPECT_LE(r.maxX(), screenSize.width);
            if (label->getString().rfind("Tap anywhere", 0) == 0) continue;
            ++lessons;
            EXPECT_GE(r.minX(), bg.minX());
            EXPECT_LE(r.maxX(), bg.maxX());
            EXPECT_GE(r.minY(), bg.minY());
            EXPECT_LE(r.maxY(), bg.maxY());
        }
        EXPECT_EQ(lessons, 1);
    }

    // The scroll hides neither the lesson's cells nor the score and the
    // moves, and stays on the screen (drawn smaller where the room is short).
    void expectBoardClear(PopUp* page) {
        ASSERT_NE(page, nullptr);
        const engine::Rect bg = worldBox(page->getBackground());
        const Board& board = *layer->getBoard();
        std::vector<engine::Vec2> lit = Tutorial::getHighlight();
        for (engine::Vec2 e : {Tutorial::getExampleOrb1Pos(), Tutorial::getExampleOrb2Pos()})
            if (e.x >= 0) lit.push_back(e);
        const float half = board.cellSize / 2.0f;
        for (engine::Vec2 c : lit) {
            const engine::Vec2 at = board.cellScreenPosition(int(c.x), int(c.y));
            const engine::Rect cell{at.x - half, at.y - half, 2 * half, 2 * half};
            EXPECT_FALSE(overlaps(bg, cell)) << "covers cell " << c.x << "," << c.y;
        }
        // The bottom display stands at its place once it has slid in.
        for (engine::Label* label : {layer->getScoreLabel(), layer->getLimiterLabel()}) {
            ASSERT_NE(label, nullptr);
            engine::Rect r = worldBox(label);
            r.origin.y -= label->getParent()->convertToWorldSpace({0, 0}).y;
            EXPECT_FALSE(overlaps(bg, r)) << "covers " << label->getString();
        }
        EXPECT_GE(bg.minY(), -0.5f);
        EXPECT_LE(bg.maxY(), engine::Director::getInstance().getVisibleSize().height + 0.5f);
    }
    static bool overlaps(const engine::Rect& a, const engine::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    }

    std::shared_ptr<GameLayer> layer;
    std::optional<TempFolder> temp;
    std::string outDir;
};

} // namespace

TEST_F(TutorialShotsTest, TheFirstPagesOfLevelsOneSevenAndFifteenAtEachClass) {
    const ScreenClass classes[] = {{640, 960, "small"}, {768, 1024, "middle"}, {1536, 2048, "large"}};
    for (const ScreenClass& c : classes) {
        SCOPED_TRACE(c.name);
        if (!screen(c)) GTEST_SKIP() << "no generated art or no SDL video";
        save()->setValueBroomPack(1); // level 7 teaches the broom to a player who holds one
        for (int level : {1, 7, 15}) {
            SCOPED_TRACE("level " + std::to_string(level));
            ASSERT_NE(open(level), nullptr);
            ASSERT_TRUE(Tutorial::showTutorial());
            expectTextsPlaced(layer->getTutorialPage());
            expectBoardClear(layer->getTutorialPage());
            shot("tutorial-" + std::to_string(level) + "-" + c.name);
        }
        // Level 1's last page, after the two taught swipes.
        ASSERT_NE(open(1), nullptr);
        auto& touch = engine::Director::getInstance().getTouchDispatcher();
        Board& board = *layer->getBoard();
        for (auto [x, y, dx, dy] : {std::array<int, 4>{5, 2, 1, 0}, std::array<int, 4>{5, 3, 0, 1}}) {
            const engine::Vec2 from = board.cellScreenPosition(x, y);
            touch.touchBegan(0, from);
            touch.touchMoved(0, from + engine::Vec2{dx * 40.0f, -dy * 40.0f});
            touch.touchEnded(0, from + engine::Vec2{dx * 40.0f, -dy * 40.0f});
            clock().runFor(6);
        }
        ASSERT_EQ(Tutorial::getCurrentStep(), 3u);
        expectTextsPlaced(layer->getTutorialPage());
        shot(std::string("tutorial-1-last-") + c.name);
    }
}

// The settings strip pulled out on the play screen, at each class: its four
// buttons stand on the screen, clear of the board's bottom row.
TEST_F(TutorialShotsTest, TheSettingsStripOnThePlayScreenAtEachClass) {
    const ScreenClass classes[] = {{640, 960, "small"}, {768, 1024, "middle"}, {1536, 2048, "large"}};
    for (const ScreenClass& c : classes) {
        SCOPED_TRACE(c.name);
        if (!screen(c)) GTEST_SKIP() << "no generated art or no SDL video";
        ASSERT_NE(open(11), nullptr);
        Settings* s = layer->getSettings();
        ASSERT_NE(s, nullptr);
        s->openSettings();
        clock().runFor(0.3);
        ASSERT_TRUE(s->isFullyOpen());
        const engine::Size screenSize = engine::Director::getInstance().getVisibleSize();
        for (int tag : {Settings::kTagSound, Settings::kTagMusic, Settings::kTagHelp, Settings::kTagHome}) {
            engine::Node* b = s->getStripMenu()->getChildByTag(tag);
            ASSERT_NE(b, nullptr) << tag;
            const engine::Rect r = worldBox(b);
            EXPECT_GE(r.minX(), 0) << tag;
            EXPECT_LE(r.maxX(), screenSize.width) << tag;
            EXPECT_GE(r.minY(), 0) << tag;
        }
        shot(std::string("settings-strip-") + c.name);
    }
}

// The tutorial's lit cells show as bright frames on a dark board; they go
// when their lesson ends, by Skip or by the last lesson's move, and never
// stay for the rest of the level.
TEST_F(TutorialShotsTest, TheLitCellsFramesGoWhenTheLessonEnds) {
    if (!screen({768, 1024, "middle"})) GTEST_SKIP() << "no generated art or no SDL video";
    auto darkTiles = [this] {
        int dark = 0;
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y) {
                const OrbPictures* p = OrbPictures::of(layer->getBoard()->orbAt(x, y));
                if (!p || !p->tile) continue;
                if (p->tile->getColor() != engine::Color3B::white() || p->main->getColor() != engine::Color3B::white())
                    ++dark;
            }
        return dark;
    };
    for (int level : {2, 3, 4, 5}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_NE(open(level), nullptr);
        ASSERT_TRUE(Tutorial::showTutorial());
        EXPECT_GT(darkTiles(), 0) << "the lesson darkens the board";
        clock().runFor(0.6);
        expectTextsPlaced(layer->getTutorialPage());
        expectBoardClear(layer->getTutorialPage());
        shot("tutorial-" + std::to_string(level) + "-lesson");
        layer->skipTutorialInGame();
        clock().runFor(4);
        EXPECT_FALSE(Tutorial::showTutorial());
        EXPECT_EQ(darkTiles(), 0);
        if (level == 3) shot("tutorial-3-skipped");
    }
    // Level 4's two lessons played to the end.
    ASSERT_NE(open(4), nullptr);
    auto& touch = engine::Director::getInstance().getTouchDispatcher();
    Board& board = *layer->getBoard();
    for (auto [x, y, dx, dy] : {std::array<int, 4>{5, 3, 0, 1}, std::array<int, 4>{5, 4, 0, -1}}) {
        const engine::Vec2 from = board.cellScreenPosition(x, y);
        touch.touchBegan(0, from);
        touch.touchMoved(0, from + engine::Vec2{dx * 40.0f, -dy * 40.0f});
        touch.touchEnded(0, from + engine::Vec2{dx * 40.0f, -dy * 40.0f});
        clock().runFor(8);
    }
    EXPECT_FALSE(Tutorial::showTutorial());
    EXPECT_EQ(darkTiles(), 0);
    shot("tutorial-4-done");
}

// Escape (the back key) asks before leaving at any moment of a level: in a
// lesson, before the first move, after one. "Play On" goes back to where
// the player was; before a move the popup says the life stays.
TEST_F(TutorialShotsTest, EscapeAsksFirstAtAnyMomentOfALevel) {
    if (!screen({768, 1024, "middle"})) GTEST_SKIP() << "no generated art or no SDL video";
    struct Case {
        const char* moment;
        int level;
        bool moveFirst;
        bool free;
        bool lesson;
    };
    const Case cases[] = {
        {"a lesson's page", 2, false, true, true},
        {"before the first move", 11, false, true, false},
        {"after a move", 11, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        ASSERT_NE(open(c.level), nullptr);
        clock().runFor(4.5); // the mission banner has gone
        if (c.lesson) {
            ASSERT_NE(layer->getTutorialPage(), nullptr);
        }
        if (c.moveFirst) game()->session().movesLeft -= 1;
        EXPECT_TRUE(layer->onBackKey());
        auto* quit = dynamic_cast<QuitGamePopUp*>(layer->getChildByTag(GameLayer::kTagQuitPopUp));
        ASSERT_NE(quit, nullptr) << "it asks";
        EXPECT_EQ(quit->leavesForFree(), c.free);
        bool said = false;
        for (const auto& child : quit->getChildren()) {
            auto* l = dynamic_cast<engine::Label*>(child.get());
            if (l && l->getString() == (c.free ? QuitGamePopUp::kTextForFree : QuitGamePopUp::kTextLoseALife)) said = true;
        }
        EXPECT_TRUE(said);
        clock().runFor(0.7);
        if (c.lesson) shot("quit-during-lesson");
        layer->giveUpQuitGame();
        clock().runFor(0.5);
        EXPECT_EQ(layer->getChildByTag(GameLayer::kTagQuitPopUp), nullptr);
        EXPECT_EQ(game()->currentScene, SceneGame);
        EXPECT_EQ(Tutorial::showTutorial(), c.lesson) << "back in the lesson";
    }
}

// The first play of a secret level: the wizard on the mission scroll covers
// no word, and the text stays on the scroll.
TEST_F(TutorialShotsTest, TheSecretLevelsMissionScrollKeepsItsWordsClearOfTheWizard) {
    if (!screen({768, 1024, "middle"})) GTEST_SKIP() << "no generated art or no SDL video";
    for (int level : {10001, 10002}) {
        SCOPED_TRACE(level);
        ASSERT_NE(open(level), nullptr);
        clock().runFor(0.2); // the banner has come in (its move ends 1.2 s after the start)
        engine::Node* banner = layer->getChildByTag(GameLayer::kTagMissionBanner);
        ASSERT_NE(banner, nullptr);
        engine::Node* text = banner->getChildByTag(GameLayer::kTagMissionBannerText);
        engine::Node* wizard = banner->getChildByTag(GameLayer::kTagMissionBannerWizard);
        ASSERT_TRUE(text && wizard);
        const engine::Rect t = worldBox(text), w = worldBox(wizard), b = worldBox(banner);
        EXPECT_TRUE(t.minX() >= w.maxX() || t.maxY() <= w.minY()) << "the wizard covers the text";
        EXPECT_GE(t.minX(), b.minX());
        EXPECT_LE(t.maxX(), b.maxX());
        EXPECT_GE(t.minY(), b.minY());
        EXPECT_LE(t.maxY(), b.maxY());
        shot("secret-banner-" + std::to_string(level));
    }
}

// The prize popups (the first-win boosters, the secret levels' prizes and
// the wizard's consolation after losses): their buttons sit clear of the
// message plates, and no plate stands empty.
TEST_F(TutorialShotsTest, ThePrizePopUpsButtonsKeepClearOfItsPlates) {
    if (!screen({768, 1024, "middle"})) GTEST_SKIP() << "no generated art or no SDL video";
    ASSERT_NE(open(11), nullptr);
    struct Case {
        const char* title;
        float size;
        const char* picture;
        const char* message;
    };
    const Case cases[] = {
        {"Wizard Spell!", 70, "BigSellWizardSpell.png", "Need some help?\nYou've won a new Booster!"},
        {"Broom!", 70, "BigSellBroom.png", "Congratulations!\nYou've won a new Booster!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        layer->instantiatePopUpUnlockBooster(c.title, c.size, c.picture, c.message, 30);
        clock().runFor(0.8);
        auto* popup = dynamic_cast<PopUp*>(layer->getChildByTag(GameLayer::kTagUnlockBoosterPopUp));
        ASSERT_NE(popup, nullptr);
        std::vector<engine::Rect> plates, buttons;
        for (const auto& child : popup->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(child.get());
            if (s && s->getSpriteFrameName() == "PopDetailLong.png") plates.push_back(worldBox(s));
        }
        for (const auto& item : popup->getMenu()->getChildren()) buttons.push_back(worldBox(item.get()));
        ASSERT_FALSE(plates.empty());
        ASSERT_FALSE(buttons.empty());
        for (const engine::Rect& p : plates)
            for (const engine::Rect& b : buttons) EXPECT_FALSE(overlaps(p, b)) << "a button over a plate";
        shot(std::string("prize-") + (c.title[0] == 'W' ? "wizard" : "broom"));
        popup->closePopUp(PopUp::CloseAtOnce);
        clock().runFor(0.1);
    }
}
