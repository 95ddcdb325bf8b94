#pragma once
// A headless play screen for tests: a temporary data folder, a seeded
// random source, the recording audio backend, a small level table of our
// own and the level scene running on the fast-forward clock.

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "game/board/Board.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/level/GameLayer.h"
#include "game/level/LevelDesign.h"
#include "game/progress/SaveGame.h"
#include "game/progress/ProgressWorld.h"

#include <fstream>
#include <string>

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
        const std::string res = std::string(NOCTURNA_BINARY_DIR) + "/resources";
        engine::Resources::setSearchPaths({res + "/ipad", res});
        setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1024);
        writeLevels();
        game()->setSceneBuilder(SceneWorldMap, [] { return engine::Scene::create(); });
        ASSERT_TRUE(LevelDesign::loadTable(folder.file("levels.txt")));
        save()->setValueLives(5);
        save()->flush();
    }

    void TearDown() override {
        layer.reset();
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
    Board& board() { return *layer->getBoard(); }
    bool hasChild(int tag) const { return layer && layer->getChildByTag(tag) != nullptr; }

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
