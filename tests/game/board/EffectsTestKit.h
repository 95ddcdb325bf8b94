#pragma once
// Set-up shared by the tests of special effects, combinations, obstacles,
// enemies and boosters: the board kit's headless game and snapshot
// tokens (BoardTestKit.h) with the game's real effects installed, a host
// that also records the level screen's pauses, and clock helpers that
// watch when the board's refill starts.

#include "BoardTestKit.h"

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/board/BoardAnimation.h"
#include "game/board/BoosterAction.h"
#include "game/board/SpecialCombos.h"
#include "game/level/GameBoardHost.h"
#include "game/progress/SaveGame.h"

#include <filesystem>

namespace fx {

using Event = RecordingBoardHost::Event;

struct EffectsHost : RecordingBoardHost {
    bool paused = false;
    int pauses = 0, resumes = 0;
    void pauseLevel() override {
        paused = true;
        ++pauses;
    }
    void resumeLevel() override {
        paused = false;
        ++resumes;
    }
    // The pre-level boosters as the play screen chooses and spends them.
    PreLevelChoice preLevelBoosters() const override { return GameBoardHost::chosenPreLevelBoosters(); }
    void preLevelBoostersUsed(const std::array<bool, 3>& placed) override {
        GameBoardHost::spendPreLevelBoosters(placed, *this);
    }
};

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::startGame();
        SpecialCombos::install();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        host.screen = scene.get();
    }
    void TearDown() override {
        board.reset();
        BoardEffects::install(nullptr);
        engine::Director::reset();
        if (!dataDir.empty()) {
            engine::DataDir::clearOverride();
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
        }
    }

    Board& make(int level, const std::vector<std::string>& rows, const std::string& session = "",
                uint64_t seed = 1) {
        BoardSnapshot snap;
        std::string error;
        EXPECT_TRUE(BoardSnapshot::parse(kit::snapshotJson(level, rows, session, seed), snap, error)) << error;
        engine::Random::seed(snap.seed);
        LevelDesign::setCurrentLevel(level);
        board.reset();
        board = Board::createFromSnapshot(host, snap);
        host.startRecording();
        refills.clear();
        return *board;
    }

    // The saved game of tests that spend boosters lives in a folder of
    // their own.
    void useTemporaryDataDir() {
        dataDir = std::filesystem::temp_directory_path() /
                  ("nocturna-effects-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dataDir);
        engine::DataDir::setOverride(dataDir.string());
        engine::SettingsStore::reopenShared();
        SaveGame::GetInstance()->reload();
    }

    engine::Scheduler& clock() { return engine::Director::getInstance().getScheduler(); }
    double now() const { return engine::Director::getInstance().getScheduler().now() - host.origin; }

    // Plays the clock until only endless work is left (or `cap` seconds),
    // holding every refill (Board::stopBeforeRefill) and noting when each
    // one was asked for.
    void runHoldingRefills(double cap = 30) {
        board->stopBeforeRefill = true;
        const double end = clock().now() + cap;
        while (clock().hasFiniteWork() && clock().now() < end) {
            clock().fastForward();
            if (board->stoppedBeforeRefill) {
                refills.push_back(now());
                board->stoppedBeforeRefill = false;
            }
        }
    }

    // Plays until the board takes input again or the level ends.
    bool settle(double cap = 120) {
        board->stopBeforeRefill = false;
        const double end = clock().now() + cap;
        while (board->locked && !host.levelOver()) {
            if (clock().now() > end || !clock().hasFiniteWork()) return false;
            clock().fastForward();
        }
        return true;
    }
    void runFor(double seconds) { clock().fastForwardFor(seconds); }
    // Plays everything out: refills and passes included.
    void runAll(double cap = 60) {
        board->stopBeforeRefill = false;
        const double end = clock().now() + cap;
        while (clock().hasFiniteWork() && clock().now() < end) clock().fastForward();
    }

    bool swap(int x, int y, engine::Vec2 d) { return board->switchOrb(d, x, y); }

    // When (x, y) was destroyed: the time of its first score award, -1.
    double scoredAt(int x, int y, int points = -1) const {
        for (const auto& e : host.events)
            if (e.kind == Event::Score && e.x == x && e.y == y && (points < 0 || e.points == points)) return e.t;
        return -1;
    }
    const Event* find(Event::Kind kind, const std::string& text = "") const {
        for (const auto& e : host.events)
            if (e.kind == kind && (text.empty() || e.text == text)) return &e;
        return nullptr;
    }
    double timeOf(Event::Kind kind, const std::string& text) const {
        const Event* e = find(kind, text);
        return e ? e->t : -1;
    }
    int count(Event::Kind kind, const std::string& text = "") const {
        int n = 0;
        for (const auto& e : host.events) n += e.kind == kind && (text.empty() || e.text == text);
        return n;
    }

    // Timers fire on the frame they fall due in (1/60 s frames).
    static constexpr double kFrame = 1.0 / 60 + 1e-6;
    static constexpr engine::Vec2 kRight{1, 0}, kLeft{-1, 0}, kDown{0, 1}, kUp{0, -1};

    std::shared_ptr<engine::Scene> scene;
    EffectsHost host;
    std::shared_ptr<Board> board;
    std::vector<double> refills;
    std::filesystem::path dataDir;
};

} // namespace fx
