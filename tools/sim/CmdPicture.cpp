// nocturna-sim picture --level N [--seed S] | --snapshot FILE, --out FILE.png:
// the board drawn by the SDL backend offscreen, on the level's background,
// saved as a picture to look at.

#include "Sim.h"

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Sprite.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/leveldata/LevelDesign.h"

#include <cstdio>

namespace sim {

int runPicture(Args& args) {
    std::string error, levelText, seedText, snapshotPath, out;
    bool haveLevel = false, haveSeed = false, haveSnapshot = false, haveOut = false;
    if (!args.take("--level", levelText, haveLevel, error) || !args.take("--seed", seedText, haveSeed, error) ||
        !args.take("--snapshot", snapshotPath, haveSnapshot, error) || !args.take("--out", out, haveOut, error))
        return badInput(error);
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    if (!args.finish(error)) return badInput(error);
    if (!haveOut) return badInput("picture: --out FILE.png is required");
    // Checked ahead of loading and drawing, so an unusable path is reported before that work is
    // done.
    if (!outputPathUsable("--out", out, error)) return badInput("picture: " + error);
    // Equal flags mean both options or neither, and one test turns away both cases.
    if (haveLevel == haveSnapshot) return badInput("picture: give either --level N or --snapshot FILE");
    long long level = 0, seed = 0;
    // The parse comes first, and its limits of a billion either way fit an int, so the cast in the
    // second test loses nothing. Which numbers are levels is left to isValidLevelNumber.
    if (haveLevel && (!parseInt(levelText, -1000000000, 1000000000, level) ||
                      !LevelTable::isValidLevelNumber(static_cast<int>(level))))
        return badInput("picture: bad level \"" + levelText + "\"");
    // Without --seed the value stays 0, so repeated runs of one level start from the same seed.
    // Negative seeds are refused, which keeps the later cast to unsigned exact.
    if (haveSeed && !parseInt(seedText, 0, INT64_MAX, seed)) return badInput("picture: bad seed \"" + seedText + "\"");
    BoardSnapshot snapshot;
    if (haveSnapshot && !BoardSnapshot::load(snapshotPath, snapshot, error)) return badInput(snapshotPath + ": " + error);

    engine::Director& director = engine::Director::getInstance();
    engine::BackendConfig config;
    config.offscreen = true;
    config.keepLastFrame = true;
    std::string why;
    auto backend = engine::createSdlBackend(config, why);
    // A missing backend is a failure of the run and not of the options, hence kFailed instead of
    // badInput.
    if (!backend) {
        std::fprintf(stderr, "nocturna-sim: picture: no drawing backend: %s\n", why.c_str());
        return kFailed;
    }
    // Ownership passes to the director here, before the board and the background sprite are made.
    // From now on the backend is reached through getBackend.
    director.setBackend(std::move(backend));

    RecordingBoardHost host;
    host.screen = runtime.scene.get();
    std::shared_ptr<Board> board;
    int shownLevel = haveLevel ? static_cast<int>(level) : snapshot.level;
    // The order matters: getMaxMoves and getTime take no level and read the current one, so
    // setCurrentLevel precedes them, and the host has its score of 0, moves and time before the
    // board is created.
    if (haveLevel) {
        engine::Random::seed(static_cast<uint64_t>(seed));
        LevelDesign::setCurrentLevel(shownLevel);
        host.setSessionValues(0, LevelDesign::getMaxMoves(), static_cast<float>(LevelDesign::getTime()));
        board = Board::create(host);
    } else {
        // A snapshot brings its own seed and level, so both are taken from it.
        engine::Random::seed(snapshot.seed);
        LevelDesign::setCurrentLevel(shownLevel);
        board = Board::createFromSnapshot(host, snapshot);
    }
    auto background = engine::Sprite::create(LevelDesign::backgroundPicture(shownLevel));
    engine::Size screen = director.getVisibleSize();
    // Half the visible size each way: a 640 by 960 screen gives 320, 480.
    background->setPosition(screen.width / 2, screen.height / 2);
    // The negative order puts the background behind the scene's other children, although it is
    // added after the board.
    runtime.scene->addChild(background, -10);

    // One frame is stepped before drawing, and the screenshot is taken only after drawScene has
    // produced a picture to save.
    director.stepFrame();
    director.drawScene();
    if (!director.getBackend()->saveScreenshot(out)) {
        std::fprintf(stderr, "nocturna-sim: picture: cannot write %s\n", out.c_str());
        return kFailed;
    }
    return kOk;
}

} // namespace sim
