// nocturna-sim board --level N [--seed S]: the board construction builds.

#include "Sim.h"

#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/level/GameBoardHost.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"

#include <cstdio>

namespace sim {

int runBoard(Args& args) {
    std::string error, levelText, seedText;
    bool haveLevel = false, haveSeed = false;
    if (!args.take("--level", levelText, haveLevel, error) || !args.take("--seed", seedText, haveSeed, error))
        return badInput(error);
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    if (!takePreLevelBoosters(args, error)) return badInput(error);
    if (!args.finish(error)) return badInput(error);
    long long level = 0, seed = 0;
    if (!haveLevel) return badInput("board: --level N is required");
    if (!parseInt(levelText, -1000000000, 1000000000, level) || !LevelTable::isValidLevelNumber(static_cast<int>(level)))
        return badInput("board: bad level \"" + levelText + "\" (1-120, 10001-10020)");
    if (haveSeed && !parseInt(seedText, 0, INT64_MAX, seed)) return badInput("board: bad seed \"" + seedText + "\"");
    // As autoplay: a level the table lacks is no board at all (not the
    // default record's).
    if (!LevelDesign::hasRecord(static_cast<int>(level))) return badInput("board: there is no level " + levelText);

    engine::Random::seed(static_cast<uint64_t>(seed));
    LevelDesign::setCurrentLevel(static_cast<int>(level));
    // The chosen pre-level boosters are placed and spent as the play
    // screen does it (from the tool's own saved game), and a tutorial level
    // starts as a new player meets it: on its script's fixed colours.
    struct ChoosingHost : RecordingBoardHost {
        PreLevelChoice preLevelBoosters() const override { return GameBoardHost::chosenPreLevelBoosters(); }
        void preLevelBoostersUsed(const std::array<bool, 3>& placed) override {
            GameBoardHost::spendPreLevelBoosters(placed, *this);
        }
        std::vector<int> tutorialColors() const override { return Tutorial::getLevelColors(); }
        std::vector<engine::Vec2> tutorialHighlight() const override { return Tutorial::getHighlight(); }
        std::vector<engine::Vec2> tutorialSpecialElements() const override {
            return Tutorial::containSpecialElement() ? std::vector<engine::Vec2>{{5, 5}} : std::vector<engine::Vec2>{};
        }
    } host;
    Tutorial::resetStep();
    host.tutorial = Tutorial::haveTutorial();
    host.screen = runtime.scene.get();
    host.setSessionValues(0, LevelDesign::getMaxMoves(), static_cast<float>(LevelDesign::getTime()));
    auto board = Board::create(host);
    std::fputs(BoardSnapshot::capture(*board, static_cast<uint64_t>(seed)).toJson().c_str(), stdout);
    return kOk;
}

} // namespace sim
