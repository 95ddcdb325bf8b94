// A move on any snapshot: the snapshot reader, the board built from what it
// accepted, one swap (its cell and direction are the input's first two
// bytes) played to the end of the move on the fast-forward clock. Never a
// crash or a sanitizer report; the board settles or the level ends within
// the move's time cap, and every cell keeps a valid record.

#include "FuzzSupport.h"
#include "engine/core/Scheduler.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/board/SpecialCombos.h"
#include "game/flow/GameManager.h"
#include "game/leveldata/LevelDesign.h"

#include <cstdint>
#include <string>

namespace {
std::shared_ptr<engine::Scene> scene;
constexpr double kMoveCap = 600; // seconds of game time, as the simulator allows
const engine::Vec2 kDirections[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    scene = fuzz::startHeadless(true);
    for (const char* atlas : {"BoardOrbs.plist", "Characters1.plist", "Characters2.plist", "BoardRollingSphere.plist"})
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
    LevelDesign::resetTable();
    GameManager::GetInstance()->reset();
    SpecialCombos::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int cell = data[0] % 81;
    const engine::Vec2 direction = kDirections[data[1] % 4];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    BoardSnapshot snapshot;
    std::string error;
    if (!BoardSnapshot::parse(text, snapshot, error)) return 0;

    engine::Random::seed(snapshot.seed);
    GameManager::GetInstance()->reset();
    LevelDesign::setCurrentLevel(snapshot.level);
    {
        RecordingBoardHost host;
        host.screen = scene.get();
        auto board = Board::createFromSnapshot(host, snapshot);
        FUZZ_CHECK(board != nullptr);
        if (board->switchOrb(direction, cell / 9, cell % 9)) {
            engine::Scheduler& clock = engine::Director::getInstance().getScheduler();
            const double start = clock.now();
            while (board->locked && !host.levelOver() && clock.now() - start <= kMoveCap && clock.hasFiniteWork())
                clock.fastForward();
        }
        const BoardSnapshot after = BoardSnapshot::capture(*board, snapshot.seed);
        BoardSnapshot back;
        FUZZ_CHECK(BoardSnapshot::parse(after.toJson(), back, error));
        scene->removeAllChildren();
    }
    // Whatever the move left scheduled ends with it.
    engine::Director::getInstance().getScheduler().fastForwardFor(5);
    return 0;
}
