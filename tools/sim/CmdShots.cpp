// nocturna-sim shots: plays the steps of `move` on a snapshot and draws the
// last one frame by frame with the SDL backend (offscreen), saving a
// picture at each asked time. It is how the board's effects are looked at
// without a window.

#include "Sim.h"

#include "engine/actions/Action.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/RecordingBoardHost.h"
#include "game/leveldata/LevelDesign.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace sim {

namespace {

// Game seconds one step may take. It ends the fast-forward of the steps before the last, and
// parseTimes refuses a picture time beyond it, so the drawing loop has a bound as well.
constexpr double kStepCap = 600;

// Records like the tool's other hosts and also shows the floating messages
// as the level screen does (bitmap font, scaled by size, rising, fading).
struct ShotsHost : RecordingBoardHost {
    // The event is recorded first, so it is kept even when no screen is set and nothing is drawn.
    // A new message takes the place of one still showing.
    void showMessage(const std::string& text, int size) override {
        RecordingBoardHost::showMessage(text, size);
        if (!screen) return;
        if (auto old = message.lock()) old->removeFromParent();
        auto label = engine::Label::createWithBMFont("font.fnt", text, engine::TextHAlign::Center);
        label->setAnchorPoint({0.5f, 0.5f});
        // With sizeM() at 1, a message of size 50 is drawn at a scale of 0.75.
        label->setScale(static_cast<float>(size) * sizeM() * 0.015f);
        engine::Size v = screenSize();
        label->setPosition(v.width * 0.5f, v.height * 0.7f);
        label->runAction(engine::MoveBy::create(1.0, {0, 70 * sizeM()}));
        // Runs alongside the move above: the label rises for 1 second, rests until 1.5, fades
        // until 2 and then removes itself. A picture taken later than that no longer shows it.
        label->runAction(engine::Sequence::of(engine::DelayTime::create(1.5), engine::FadeOut::create(0.5),
                                              engine::RemoveSelf::create()));
        screen->addChild(label, 12);
        message = label;
    }
    // Weak, because the label takes itself off the screen: lock() then gives null and there is
    // nothing left to remove.
    std::weak_ptr<engine::Node> message;
};

// Turns "2,0.5" into {0.5, 2}. The order matters because runShots moves its clock forward from one
// time to the next and cannot go back.
bool parseTimes(const std::string& text, std::vector<double>& out) {
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        char* end = nullptr;
        double t = std::strtod(part.c_str(), &end);
        // strtod accepts an empty part without complaint, so that is tested by itself, which
        // refuses "1,,2". Writing !(t >= 0) rather than t < 0 also refuses NaN, and the cap
        // refuses infinity.
        if (part.empty() || *end != '\0' || !(t >= 0) || t > kStepCap) return false;
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return !out.empty();
}

bool startStep(Board& board, const Step& step) { return step.apply(board); }

} // namespace

// Bad arguments and an unreadable snapshot return through badInput before any drawing is set up.
// From then on a failure returns kFailed, and the JSON is not printed.
int runShots(Args& args) {
    std::string error, snapshotPath, atText, out;
    bool haveSnapshot = false, haveAt = false, haveOut = false;
    std::vector<Step> steps;
    if (!args.take("--snapshot", snapshotPath, haveSnapshot, error) || !takeSteps(args, steps, error) ||
        !args.take("--at", atText, haveAt, error) || !args.take("--out", out, haveOut, error))
        return badInput(error);
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    if (!args.finish(error)) return badInput(error);
    if (!haveSnapshot || !haveAt || !haveOut) return badInput("shots: --snapshot FILE, --at T,... and --out PREFIX are required");
    if (!outputPathUsable("--out", out, error)) return badInput("shots: " + error);
    std::vector<double> times;
    if (!parseTimes(atText, times)) return badInput("bad --at \"" + atText + "\": expected seconds T,T,...");
    if (steps.empty()) return badInput("shots: at least one step is required");
    BoardSnapshot snapshot;
    if (!BoardSnapshot::load(snapshotPath, snapshot, error)) return badInput(snapshotPath + ": " + error);

    // Drawing: the SDL backend offscreen. Pictures loaded headless so far
    // reload for it on their next use.
    engine::BackendConfig config;
    config.offscreen = true;
    config.keepLastFrame = true;
    auto backend = engine::createSdlBackend(config, error);
    if (!backend) {
        std::fprintf(stderr, "nocturna-sim: shots: cannot draw (%s)\n", error.c_str());
        return kFailed;
    }
    engine::Director& director = engine::Director::getInstance();
    // The director takes the backend over, so the screenshots below reach it through getBackend().
    director.setBackend(std::move(backend));
    director.setDesignResolutionSize(768, 1024);
    engine::Scheduler& clock = director.getScheduler();

    // Seeded before the board is built, so that the random draws from here on start from the
    // snapshot's seed.
    engine::Random::seed(snapshot.seed);
    LevelDesign::setCurrentLevel(snapshot.level);
    auto background = engine::Sprite::create(LevelDesign::backgroundPicture(snapshot.level));
    engine::Size visible = director.getVisibleSize();
    engine::Size bs = background->getContentSize();
    if (bs.width > 0 && bs.height > 0) {
        // The larger ratio makes the picture cover the whole screen, cropping what sticks out. A
        // 640 by 960 picture on a visible 768 by 1024 has ratios 1.2 and 1.07; 1.2 makes it 768 by
        // 1152.
        background->setScale(std::max(visible.width / bs.width, visible.height / bs.height));
        background->setPosition(visible.width / 2, visible.height / 2);
        runtime.scene->addChild(background, -10);
    }
    ShotsHost host;
    host.screen = runtime.scene.get();
    auto board = Board::createFromSnapshot(host, snapshot);

    std::vector<std::string> saved;
    for (size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        host.startRecording();
        if (!startStep(*board, steps[i])) {
            std::fprintf(stderr, "nocturna-sim: shots: step %zu was refused\n", i + 1);
            return kFailed;
        }
        // Read after the step was applied: the asked times count from here. If the clock stands at
        // 12.4, --at 0.5 is saved once it reaches 12.9.
        const double start = clock.now();
        if (!last) {
            // Besides the unlocked board, the level's end, the cap and a clock with no finite work
            // left each end the wait. The next step is then tried on the board as it stands.
            while (board->locked && !host.levelOver() && clock.now() - start < kStepCap && clock.hasFiniteWork())
                clock.fastForward();
            continue;
        }
        // The last step, frame by frame, drawn.
        for (double t : times) {
            // start stays the same for all times, so each picture goes on from the one before. The
            // small tolerance keeps a clock that rounding left a hair short of t from running one
            // more frame.
            while (clock.now() - start < t - 1e-9) {
                director.stepFrame();
                director.drawScene();
            }
            char name[64];
            // Six characters with the point, padded with zeros: 1.5 becomes "-001.50.png". The cap
            // keeps times to three whole digits, so the names sort in time order.
            std::snprintf(name, sizeof name, "-%06.2f.png", t);
            std::string path = out + name;
            if (!director.getBackend()->saveScreenshot(path)) {
                std::fprintf(stderr, "nocturna-sim: shots: cannot write %s\n", path.c_str());
                return kFailed;
            }
            saved.push_back(path);
        }
    }
    std::string json = "{\"screenshots\": [";
    for (size_t i = 0; i < saved.size(); ++i) json += (i ? ", " : "") + jsonString(saved[i]);
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
    return kOk;
}

} // namespace sim
