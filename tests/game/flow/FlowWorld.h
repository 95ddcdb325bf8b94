/*
 * Gives a test a running scene whose time, touches and pictures it controls itself. A test acts
 * through tap and runFor, then reads what came of it from the handed list, the recorded audio
 * calls and the recorded Java calls. A test that needs the level screen calls registerLevelScreen
 * first, since SetUp does not. Director, caches, search paths and level sources are shared by the
 * whole process, so SetUp replaces them and TearDown clears them again.
 */
#pragma once
// A sandbox for the game-flow and popup tests: the progress sandbox (a
// temporary data folder, a frozen clock, a recording Java side), plus a
// headless director on a 768 x 1024 frame, plain pictures of the popup
// frames and buttons in a temporary resource folder, the recording audio
// backend, a level table where every level aims at 1000 points, and a
// running scene with a layer registered as the level screen.

#include "game/progress/ProgressWorld.h"

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/Platform.h"
#include "engine/render/Image.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/leveldata/LevelDesign.h"

#include <algorithm>
#include <string>
#include <vector>

class FlowWorld : public ProgressWorld {
protected:
    static constexpr int kTarget = 1000;

    void SetUp() override {
        ProgressWorld::SetUp();
        // The reset comes before the reference is taken, so d belongs to the fresh director and
        // nothing from an earlier test is still scheduled.
        engine::Director::reset();
        auto& d = engine::Director::getInstance();
        engine::BackendConfig config;
        config.width = 768;
        config.height = 1024;
        d.setBackend(engine::createHeadlessBackend(config));
        // Frame, design size and scale agree, so one point is one pixel and tap positions can be
        // read straight off the layout.
        d.setDesignResolutionSize(768, 1024);
        d.setContentScaleFactor(1);
        setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);

        resources.emplace();
        // Pictures are on disk before the search path names their folder. The caches are emptied
        // because they could still hold a picture of the same name from an earlier test.
        for (const auto& [name, w, h] : pictures()) writePicture(name, w, h);
        engine::TextureCache::getInstance().removeAll();
        engine::SpriteFrameCache::getInstance().removeAll();
        engine::Resources::setSearchPaths({resources->path()});

        // Ignores the level number: the target is the constant, and the second value is the first
        // entry of the level's own record.
        LevelDesign::setEffectiveSource(
            [](int, const LevelDesign::Record& r) { return LevelDesign::Effective{kTarget, r[0]}; });
        // Asks the game manager each time, so a test can change currentLevel at any moment and the
        // level data follows.
        LevelDesign::setCurrentLevelSource([] { return GameManager::GetInstance()->currentLevel; });

        engine::AudioEngine::getInstance().useNullBackend();
        // A fixed seed makes random choices the same in every run.
        engine::Random::seed(7);
        SoundManager::GetInstance()->applySwitches();
        SoundManager::GetInstance()->stopBackgroundMusic(); // a track of an earlier test
        // Cleared last, so calls made by the set-up itself are not counted as sounds of the test.
        engine::AudioEngine::getInstance().clearCalls();

        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        d.runWithScene(scene);
        game()->currentScene = SceneGame;
    }

    // The director goes first, while the pictures and their folder still exist; the search path is
    // emptied before the folder is removed, and the base sandbox is taken down last.
    void TearDown() override {
        engine::Director::reset();
        LevelDesign::setEffectiveSource(nullptr);
        engine::Resources::setSearchPaths({});
        engine::TextureCache::getInstance().removeAll();
        engine::SpriteFrameCache::getInstance().removeAll();
        resources.reset();
        ProgressWorld::TearDown();
    }

    // Registers `layer` as the level screen with hooks that count what the
    // bookkeeping and the popups hand over.
    void registerLevelScreen() {
        // The hooks refer to this fixture and write to one list, so a test can check the order
        // across different hooks as well as the number of calls.
        LevelScreenHooks h;
        h.showGameWin = [this] { handed.push_back("showGameWin"); };
        h.loserGiveUp = [this] { handed.push_back("loserGiveUp"); };
        h.showGameLosePopUp = [this] { handed.push_back("showGameLosePopUp"); };
        h.setBoardLocked = [this](bool on) { handed.push_back(on ? "lock" : "unlock"); };
        h.callBackToWorldMap = [this] { handed.push_back("worldMap"); };
        h.openLevelPopUp = [this] { handed.push_back("levelPopUp"); };
        // Copies the counters at the moment of asking, so a test may change them after
        // registering.
        h.matchCounters = [this] { return counters; };
        game()->setGameLayer(layer, std::move(h));
    }

    // ---- what reached the outside
    std::vector<std::string> sounds(const std::string& what = "play ") {
        std::vector<std::string> out;
        // rfind with position 0 is a test for "starts with"; it does not search further into the
        // text.
        for (const std::string& c : engine::AudioEngine::getInstance().calls())
            if (c.rfind(what, 0) == 0) out.push_back(c);
        return out;
    }
    int played(const std::string& name) {
        // Compares the whole entry, so "play " plus the name must match exactly and a longer name
        // with the same beginning is not counted.
        const auto s = sounds();
        return static_cast<int>(std::count(s.begin(), s.end(), "play " + name));
    }
    // Java calls of `method`, as their argument text.
    std::vector<std::string> javaCalls(const std::string& method) {
        std::vector<std::string> out;
        for (const std::string& c : java->calls) {
            // The bracket is part of the comparison, so "level" does not also match "levelScore(".
            if (c.rfind(method + "(", 0) != 0) continue;
            // The signature has no spaces, so the first one marks the start of the arguments:
            // "levelScore(Ljava/lang/String;)V L5_1200" gives "L5_1200". A call without arguments
            // gives empty text and still counts.
            const size_t space = c.find(' ');
            out.push_back(space == std::string::npos ? "" : c.substr(space + 1));
        }
        return out;
    }
    int count(const std::string& hand) const {
        return static_cast<int>(std::count(handed.begin(), handed.end(), hand));
    }

    // ---- the clock
    static engine::Scheduler& clock() { return engine::Director::getInstance().getScheduler(); }
    // Steps the scheduler directly, not through the director's main loop.
    static void runFor(double seconds) { clock().runFor(seconds); }

    // ---- touches (world points)
    static void tap(engine::Vec2 at) {
        auto& t = engine::Director::getInstance().getTouchDispatcher();
        // Press and release share one touch id and one point with no game time between them, so
        // this is neither a drag nor a long press.
        t.touchBegan(0, at);
        t.touchEnded(0, at);
    }
    static void tap(engine::Node* node) {
        // A failed ASSERT leaves only this helper; the test itself goes on after it.
        ASSERT_NE(node, nullptr);
        engine::Size s = node->getContentSize();
        // Aims at the middle in the node's own coordinates and lets the node convert it, so its
        // place in the tree is accounted for. A button of 300 x 110 is touched at (150, 55).
        tap(node->convertToWorldSpace({s.width / 2, s.height / 2}));
    }

    // Optional so that SetUp decides when the folder appears and TearDown when it goes, instead of
    // the fixture's own lifetime.
    std::optional<TempFolder> resources;
    engine::ScenePtr scene;
    std::shared_ptr<engine::Layer> layer;
    std::vector<std::string> handed;
    MatchCounters counters;

private:
    struct Picture {
        const char* name;
        int w, h;
    };
    // A picture used by a popup under test must be listed here to be found in the resource folder;
    // name and size are all that sets one apart from another.
    static const std::vector<Picture>& pictures() {
        static const std::vector<Picture> list{
            {"menu_popup_small.png", 600, 440}, {"menu_popup_big.png", 690, 760}, {"PopUpPremium.png", 690, 800},
            {"ScrollTutorialFull.png", 560, 260}, {"PopUpScroll.png", 690, 800},  {"CloseButton.png", 72, 72},
            {"ButtonUnlockGreen.png", 290, 96},   {"ButtonPlay.png", 300, 110},   {"ButtonBlue.png", 290, 96},
            {"Star1.png", 150, 150},              {"Star2.png", 150, 150},        {"Star3.png", 150, 150},
            {"WitchWin.png", 300, 400},           {"WitchDefeat.png", 300, 400},  {"TargetNumberBack.png", 110, 50},
            {"LevelButtonScore.png", 110, 110},   {"LevelButtonWeb.png", 110, 110}, {"LevelButtonPink.png", 110, 110},
        };
        return list;
    }
    void writePicture(const std::string& name, int w, int h) {
        engine::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = img.at(x, y);
                // One opaque colour for every pixel, four bytes each, with the last byte as full
                // alpha.
                p[0] = 120, p[1] = 60, p[2] = 160, p[3] = 255;
            }
        ASSERT_TRUE(engine::savePng(resources->file(name), img)) << name;
    }
};
