#pragma once
// Shared set-up of the board tests: the headless game (clock, resources
// with real picture sizes when they have been generated, the repository's
// level table) and boards written as small grids of cell tokens
// (BoardTokens.h), turned into JSON snapshots and read by the snapshot
// parser.

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardEffects.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/board/SpecialCombos.h"
#include "game/flow/GameManager.h"
#include "game/leveldata/LevelDesign.h"

#include "BoardTokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kit {

inline std::string resources() { return NOCTURNA_TEST_RESOURCES; }

// The game as every board test starts it.
inline void startGame() {
    engine::setLogSink([](const std::string&) {});
    engine::Director::reset();
    engine::Director& d = engine::Director::getInstance();
    d.setBackend(engine::createHeadlessBackend({}));
    d.setFrameSize({768, 1024});
    d.setDesignResolutionSize(768, 1024);
    d.setContentScaleFactor(1);
    engine::AudioEngine::getInstance().useNullBackend();
    engine::Resources::setSearchPaths({resources() + "/ipad", resources()});
    for (const char* atlas : {"BoardOrbs.plist", "Characters1.plist", "Characters2.plist"})
        if (engine::Resources::exists(atlas)) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
    LevelDesign::setEffectiveSource(nullptr);
    LevelDesign::loadTable(repoLevels());
    GameManager::GetInstance()->reset();
    BoardEffects::install(nullptr);
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        startGame();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        host.screen = scene.get();
    }
    void TearDown() override {
        board.reset();
        engine::Director::reset();
    }

    Board& make(int level, const std::vector<std::string>& rows, const std::string& session = "",
                uint64_t seed = 1) {
        BoardSnapshot snap;
        std::string error;
        EXPECT_TRUE(BoardSnapshot::parse(snapshotJson(level, rows, session, seed), snap, error)) << error;
        engine::Random::seed(snap.seed);
        LevelDesign::setCurrentLevel(level);
        board = Board::createFromSnapshot(host, snap);
        host.startRecording();
        return *board;
    }

    engine::Scheduler& clock() { return engine::Director::getInstance().getScheduler(); }

    // Plays the clock until the board takes input again (or the level
    // ends); false when it never does.
    bool settle(double cap = 120) {
        double start = clock().now();
        while (board->locked && !host.levelOver() && !board->stoppedBeforeRefill) {
            if (clock().now() - start > cap || !clock().hasFiniteWork()) return false;
            clock().fastForward();
        }
        return true;
    }

    bool swap(int x, int y, engine::Vec2 d) { return board->switchOrb(d, x, y); }

    // Time of the first event with this text, or -1.
    double timeOf(const std::string& text) const {
        for (const auto& e : host.events)
            if (e.text == text) return e.t;
        return -1;
    }
    int countOf(const std::string& text) const {
        int n = 0;
        for (const auto& e : host.events) n += e.text == text;
        return n;
    }

    static constexpr engine::Vec2 kRight{1, 0}, kLeft{-1, 0}, kDown{0, 1}, kUp{0, -1};

    std::shared_ptr<engine::Scene> scene;
    RecordingBoardHost host;
    std::shared_ptr<Board> board;
};

// A board test with the game's own special effects, combinations and
// boosters installed.
class GameEffectsTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        SpecialCombos::install();
    }
    void TearDown() override {
        BoardEffects::install(nullptr);
        BoardTest::TearDown();
    }
};

} // namespace kit
