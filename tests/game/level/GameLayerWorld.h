#pragma once
// A headless play screen for tests: a temporary data folder, a seeded
// random source, the recording audio backend, the game's board effects, a
// small level table of our own and the level scene running on the
// fast-forward clock.

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "game/board/Board.h"
#include "game/board/SpecialCombos.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/level/GameLayer.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/ProgressWorld.h"
#include "game/progress/SaveGame.h"

#include <fstream>
#include <string>
#include <utility>

class GameLayerWorld : public ProgressWorld {
protected:
    // Level numbers of the test table.
    static constexpr int kScoreLevel = 1;   // 10 moves, target 150
    static constexpr int kWebLevel = 20;    // 20 moves, webs in the top row
    static constexpr int kTimeLevel = 12;   // 60 seconds, webs
    static constexpr int kEnemyLevel = 15;  // 35 moves, enemies
    static constexpr int kOrderLevel = 106; // 25 moves, one order

    void SetUp() override {
        ProgressWorld::SetUp();
        engine::Director::reset();
        engine::Director::getInstance().setBackend(engine::createHeadlessBackend({}));
        engine::Director::getInstance().setDesignResolutionSize(768, 1024);
        engine::Random::seed(20261223);
        engine::AudioEngine::getInstance().useNullBackend();
        const std::string res = NOCTURNA_TEST_RESOURCES;
        engine::Resources::setSearchPaths({res + "/ipad", res});
        setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);
        // The game's own special effects, combinations, enemies and boosters.
        SpecialCombos::install();
        writeLevels();
        game()->setSceneBuilder(SceneWorldMap, [] { return engine::Scene::create(); });
        game()->setSceneBuilder(SceneGame, [] { return createSceneGame(); });
        // The small table's level numbers carry tutorials in the game; these
        // sessions are ordinary ones (the tutorial's tests switch them on).
        Tutorial::setScriptsEnabled(false);
        ASSERT_TRUE(LevelDesign::loadTable(folder.file("levels.txt")));
        save()->setValueLives(5);
        save()->flush();
    }

    void TearDown() override {
        layer.reset();
        Tutorial::setScriptsEnabled(true);
        Tutorial::resetStep();
        game()->setSceneBuilder(SceneWorldMap, nullptr);
        game()->setSceneBuilder(SceneGame, nullptr);
        engine::Director::reset();
        LevelDesign::resetTable();
        ProgressWorld::TearDown();
    }

    // Opens the level screen of `level` as the game flow would.
    GameLayer* start(int level) {
        game()->currentLevel = level;
        game()->currentScene = SceneGame;
        LevelDesign::setCurrentLevel(level);
        auto scene = createSceneGame();
        if (!scene) return nullptr;
        engine::Director::getInstance().runWithScene(scene);
        for (auto& child : scene->getChildren())
            if (auto l = std::dynamic_pointer_cast<GameLayer>(child)) layer = l;
        clock().tick();
        return layer.get();
    }

    static engine::Scheduler& clock() { return engine::Director::getInstance().getScheduler(); }
    static engine::TouchDispatcher& touch() { return engine::Director::getInstance().getTouchDispatcher(); }
    Board& board() { return *layer->getBoard(); }
    bool hasChild(int tag) const { return layer && layer->getChildByTag(tag) != nullptr; }

    // Screen point of a cell's centre.
    engine::Vec2 at(int x, int y) { return board().orbLayer()->getPosition() + board().cellPosition(x, y); }

    // Whether swapping (x, y) with (x + dx, y + dy) would line up three.
    bool makesRun(int x, int y, int dx, int dy) { return board().swapMakesRun(x, y, x + dx, y + dy); }

    // The first swap of two plain pieces side by side that lines up three
    // (`run`) or that does not; from the bottom row up.
    bool findSwap(bool run, int& x, int& y) {
        for (int cy = 8; cy >= 0; --cy)
            for (int cx = 0; cx < 8; ++cx) {
                const Orb &a = board().orbAt(cx, cy), &b = board().orbAt(cx + 1, cy);
                if (a.type != OrbType::Normal || b.type != OrbType::Normal) continue;
                if (makesRun(cx, cy, 1, 0) == run) {
                    x = cx;
                    y = cy;
                    return true;
                }
            }
        return false;
    }

    // A finger on (x, y) dragged 40 points right, then lifted.
    void dragRight(int x, int y) {
        touch().touchBegan(0, at(x, y));
        touch().touchMoved(0, at(x, y) + engine::Vec2{40, 0});
        touch().touchEnded(0, at(x, y) + engine::Vec2{40, 0});
    }

    void tap(int x, int y) {
        touch().touchBegan(0, at(x, y));
        touch().touchEnded(0, at(x, y));
    }

    // Runs the clock until the board takes input again (false when it is
    // still locked after `cap` seconds).
    bool settle(double cap = 60) {
        for (double t = 0; t < cap; t += 0.1) {
            if (!board().locked) return true;
            clock().fastForwardFor(0.1);
        }
        return !board().locked;
    }

    std::shared_ptr<GameLayer> layer;

private:
    void writeLevels() {
        std::ofstream out(folder.file("levels.txt"));
        auto record = [&](int n, const char* limit, int target, int mission, const char* extra,
                          const char* firstRow) {
            out << "level " << n << "\nlimit: " << limit << "\ntarget: " << target << "\nmission: " << mission
                << "\ncolours: 6\nenemy-life: 10 10 20\npotions: -9 -9 -9\npotion-spacing: 15\n"
                << extra << "layout:\n" << firstRow << "\n";
            for (int r = 1; r < 9; ++r) out << "1 1 1 1 1 1 1 1 1\n";
            out << "end\n\n";
        };
        const char* plain = "1 1 1 1 1 1 1 1 1";
        const char* noOrders = "bombs: -1 0 0\norder-quantity: -1 -1 -1\norder-kind: -1 -1 -1\norder-colour: -1 -1 -1\n";
        record(kScoreLevel, "10 moves", 150, 1, noOrders, plain);
        record(kWebLevel, "20 moves", 100, 2, noOrders, "2 2 2 1 1 1 1 1 1");
        record(kTimeLevel, "60 seconds", 100, 2, noOrders, "2 2 1 1 1 1 1 1 1");
        record(kEnemyLevel, "35 moves", 1000, 4, noOrders, "1 1 1 1 13 1 1 1 1");
        record(kOrderLevel, "25 moves", 60, 6,
               "bombs: -1 0 0\norder-quantity: 20 -1 -1\norder-kind: 1 -1 -1\norder-colour: 2 -1 -1\n", plain);
    }
};
