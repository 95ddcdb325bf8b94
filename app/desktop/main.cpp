// The desktop game: a window through SDL2 (a screenshot with no display is
// drawn offscreen), or `--headless` to run the real game code without drawing.

#include "LevelEditor.h"
#include "ScriptPlayer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/backend/DesktopWindow.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Version.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/DesktopBridge.h"
#include "game/bridge/DesktopSocial.h"
#include "game/bridge/FacebookCaller.h"
#include "game/social/PhotoDownloader.h"
#include "game/flow/GameManager.h"
#include "game/level/GameLayer.h"
#include "game/level/ReplayStore.h"
#include "game/board/Board.h"
#include "game/board/BoardSnapshot.h"
#include "game/start/GameApp.h"
#include "game/start/ResourceCheck.h"
#include "game/online/GameHttpClient.h"
#include "game/online/OnlineConfig.h"
#include "game/ui/Notice.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpGallery.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <ctime>
#include <string>

#include <unistd.h>

namespace {

// Printed to stdout by --help. The ranges and popup names here are typed by hand, while parse
// checks against isLevelId, kMaxFrames and PopUpGallery::names(), so a changed limit has to be
// edited in both places.
const char* kUsage =
    "Usage: nocturna [options]\n"
    "  --headless          run without a window (nothing is drawn)\n"
    "  --frames N          run N frames, then exit\n"
    "  --screenshot FILE   after the last frame, save it as a PNG (implies a\n"
    "                      drawing backend; offscreen when there is no display).\n"
    "                      Every frame is then drawn, so the picture is repeatable\n"
    "  --size WxH          window size in pixels (default 720x1280); a size larger\n"
    "                      than the screen is shrunk to fit it, keeping its shape\n"
    "  --level N           start straight in level N (1-120, or 10001-10020) after loading\n"
    "  --realtime          with --headless: pace frames at 60 per second of wall\n"
    "                      time (so a headless run can wait for the network)\n"
    "  --verbose           copy the game's log to stderr (it always goes to\n"
    "                      nocturna.log in the data folder)\n"
    "  --popup NAME        after loading, open a sample popup over the first scene:\n"
    "                      style1..style5, win0..win3, winbest, lose, congratulations,\n"
    "                      pleasewait, dailygift, dailygiftwon, dailygiftwait,\n"
    "                      levelstart; over a logged-in map mail, asklives\n"
    "  --seed N            seed the random source (repeatable boards)\n"
    "  --script FILE       play the steps in FILE, as touches through the same\n"
    "                      input path as the mouse (end-to-end runs; the steps\n"
    "                      are listed in app/desktop/ScriptPlayer.h): map, wait PATH,\n"
    "                      press PATH, see PATH TEXT, call NAME, play, key NAME,\n"
    "                      online-idle, wait-file FILE, quit. A step that waits 90 s in vain\n"
    "                      ends the game with status 3\n"
    "  --replay FILE       after loading, play the replay FILE (a tap changes the\n"
    "                      speed, the back key ends it); when it is over its score\n"
    "                      and board are printed (and a headless run ends)\n"
    "  --edit [LEVEL]      after loading, open the level editor on LEVEL (1)\n"
    "  --save FILE         where the editor's Save writes the level (by default it\n"
    "                      replaces the level in the checkout's assets/levels/levels.txt,\n"
    "                      else writes levels/level-N.txt in the data folder)\n"
    "  --timings           print start-up times, frames shown and memory to\n"
    "                      stderr (lines starting \"nocturna-timing\")\n"
    "  --version           print the game's version (and revision) and exit\n"
    "  --help              show this help\n"
    "Online: NOCTURNA_CONFIG_HOST (base URL of the configuration document),\n"
    "NOCTURNA_CLIENT_ID, NOCTURNA_CLIENT_SECRET, NOCTURNA_CA_FILE (a CA bundle),\n"
    "NOCTURNA_CONNECTIVITY (1 or 0) override the build's settings.\n";

// Filled by parse, then adjusted by main: offscreen is decided there, and fitToDisplay may shrink
// width and height. Each default also means "not asked for", so parse must refuse values that
// would look like a default.
struct Options {
    bool headless = false;
    bool verbose = false;
    bool realtime = false;
    // 0 means the option was not given; parse refuses an explicit --frames 0 to keep the two
    // apart.
    long frames = 0;
    std::string screenshot;
    int width = 720, height = 1280;
    // An explicit size wins over the remembered window place, and makes fitToDisplay say so when
    // it has to shrink it.
    bool sizeGiven = false;
    int level = 0;
    std::string popup;
    bool timings = false;
    bool offscreen = false; // a screenshot with no display: drawn offscreen
    // -1 asks for a seed from the system. Typed seeds carry no sign, so they can never be -1.
    long seed = -1;
    // Loaded during parse, started once the game has launched, and asked for its failure after the
    // main loop, so it has to live as long as main's Options.
    std::shared_ptr<ScriptPlayer> script;
    std::shared_ptr<const Replay> replay;
    int edit = 0; // the level the editor opens on (0: no editor)
    std::string saveTo;
};

// Takes a long so that a huge number is judged before it is narrowed to int. 0 is in neither
// range, which lets Options::level and Options::edit use it for "none".
bool isLevelId(long v) { return (v >= 1 && v <= 120) || (v >= 10001 && v <= 10020); }

// The longest run --frames may ask for (about 190 days at 60 frames a second).
constexpr long kMaxFrames = 1000000000;

// Plain decimal digits only (no sign, no blanks), at most `hi`.
bool parseCount(const char* s, long hi, long& out) {
    // An empty argument is refused here; otherwise the loop would not run and it would count as 0.
    if (!s || !*s) return false;
    long v = 0;
    for (const char* p = s; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const int d = *p - '0';
        // Tested before multiplying, so v can neither pass hi nor overflow. With hi = 8192 and v =
        // 819, a digit 2 gives (8192 - 2) / 10 = 819 and is accepted (8192), while a digit 3 gives
        // 818 and is refused. hi must be at least 9: for a smaller limit the division rounds to 0
        // and a first digit above hi would pass.
        if (v > (hi - d) / 10) return false;
        v = v * 10 + d;
    }
    // Written only on success, so the caller's default survives a refused value.
    out = v;
    return true;
}

bool parseLong(const char* s, long& out) { return parseCount(s, std::numeric_limits<long>::max(), out); }

// An output file must be writable before the run starts, not found out
// about after it: its folder has to exist and take files.
bool outputPathUsable(const std::string& path, std::string& why) {
    namespace fs = std::filesystem;
    // The error_code overloads report trouble as false instead of throwing, so an unreadable path
    // ends in one of the messages below.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        why = "is a folder";
        return false;
    }
    // A bare name such as "shot.png" has an empty parent, which stands for the current folder.
    const fs::path parent = fs::path(path).parent_path();
    const std::string folder = parent.empty() ? "." : parent.string();
    if (!fs::is_directory(folder, ec)) {
        why = "is in a folder that does not exist (" + folder + ")";
        return false;
    }
    // Existence alone is not enough: a folder on a read-only disk, or one owned by someone else,
    // is caught here.
    if (::access(folder.c_str(), W_OK) != 0) {
        why = "is in a folder that cannot be written (" + folder + ")";
        return false;
    }
    return true;
}

// Returns -1 to go on, or an exit code.
int parse(int argc, char** argv, Options& o) {
    // Options are handled left to right: a repeated option overwrites the earlier one, and --help
    // or --version ends the run at once, so a mistake after it is not reported but one before it
    // is.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next word as the option's value and moves i past it, so the loop does not read
        // it as an option. The word is taken even if it starts with a dash: in "--frames
        // --headless" the value is "--headless", which the digit check then refuses.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "nocturna: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("%s\n", engine::versionLine("nocturna").c_str());
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return 2;
            if (!parseCount(v, kMaxFrames, o.frames) || o.frames == 0) {
                std::fprintf(stderr, "nocturna: --frames wants a whole number from 1 to %ld, not '%s'\n", kMaxFrames, v);
                return 2;
            }
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return 2;
            // outputPathUsable would accept an empty name (its parent becomes "."), and main reads
            // an empty screenshot name as no screenshot at all.
            if (!*v) {
                std::fprintf(stderr, "nocturna: --screenshot wants a file name\n");
                return 2;
            }
            if (std::string why; !outputPathUsable(v, why)) {
                std::fprintf(stderr, "nocturna: --screenshot %s %s\n", v, why.c_str());
                return 2;
            }
            o.screenshot = v;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v) return 2;
            const std::string text = v;
            // Splits at the first 'x': "720x1280" gives 720 and 1280. "720x" fails on its empty
            // second half, and "720x1280x2" fails because "1280x2" is not all digits.
            const size_t x = text.find('x');
            long w = 0, h = 0;
            // The npos test has to come first, since the substr calls rely on x being a real
            // position. The lower bound of 100 is checked last, once both numbers have been
            // parsed.
            if (x == std::string::npos || !parseCount(text.substr(0, x).c_str(), 8192, w) ||
                !parseCount(text.substr(x + 1).c_str(), 8192, h) || w < 100 || h < 100) {
                std::fprintf(stderr, "nocturna: --size wants WxH in pixels (100..8192), not '%s'\n", v);
                return 2;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeGiven = true;
        } else if (a == "--level") {
            const char* v = value("--level");
            if (!v) return 2;
            long level = 0;
            if (!parseLong(v, level) || !isLevelId(level)) {
                std::fprintf(stderr, "nocturna: --level wants 1-120 or 10001-10020, not '%s'\n", v);
                return 2;
            }
            o.level = static_cast<int>(level);
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return 2;
            if (!parseLong(v, o.seed)) {
                std::fprintf(stderr, "nocturna: --seed wants a whole number, not '%s'\n", v);
                return 2;
            }
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return 2;
            // The whole script is read here, so one that cannot be run ends with status 2 before a
            // window opens or the profile is locked.
            auto script = std::make_shared<ScriptPlayer>();
            if (std::string why; !script->load(v, why)) {
                std::fprintf(stderr, "nocturna: --script %s %s\n", v, why.c_str());
                return 2;
            }
            o.script = std::move(script);
        } else if (a == "--replay") {
            const char* v = value("--replay");
            if (!v) return 2;
            // Filled through a writable pointer, then handed over as a pointer to const: from here
            // on the replay is read-only for everyone who shares it.
            auto replay = std::make_shared<Replay>();
            if (std::string why; !ReplayStore::load(v, *replay, why)) {
                std::fprintf(stderr, "nocturna: --replay %s\n", why.c_str());
                return 2;
            }
            o.replay = std::move(replay);
        } else if (a == "--edit") {
            long level = 1;
            // The level is optional, so the next word is taken only if it does not start with a
            // dash: "--edit 12" opens level 12, "--edit --verbose" opens level 1. The ++i inside
            // the condition has already run when the message is printed, so argv[i] is the refused
            // word.
            if (i + 1 < argc && argv[i + 1][0] != '-' && (!parseLong(argv[++i], level) || !isLevelId(level))) {
                std::fprintf(stderr, "nocturna: --edit wants 1-120 or 10001-10020, not '%s'\n", argv[i]);
                return 2;
            }
            o.edit = static_cast<int>(level);
        } else if (a == "--save") {
            const char* v = value("--save");
            if (!v) return 2;
            if (std::string why; !outputPathUsable(v, why)) {
                std::fprintf(stderr, "nocturna: --save %s %s\n", v, why.c_str());
                return 2;
            }
            o.saveTo = v;
        } else if (a == "--timings") {
            o.timings = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--popup") {
            const char* v = value("--popup");
            if (!v) return 2;
            const auto& names = PopUpGallery::names();
            // An unknown name is refused now, because the popup itself is made only after loading.
            if (std::find(names.begin(), names.end(), v) == names.end()) {
                std::fprintf(stderr, "nocturna: --popup does not know '%s' (try --help)\n", v);
                return 2;
            }
            o.popup = v;
        } else {
            std::fprintf(stderr, "nocturna: unknown option '%s' (try --help)\n", a.c_str());
            return 2;
        }
    }
    // Combinations are checked after the loop, so the order of the options on the command line
    // does not matter.
    if (o.realtime && !o.headless) {
        std::fprintf(stderr, "nocturna: --realtime paces headless frames; add --headless\n");
        return 2;
    }
    if (o.headless && !o.screenshot.empty()) {
        std::fprintf(stderr, "nocturna: --screenshot needs drawing; leave out --headless\n");
        return 2;
    }
    return -1;
}

// The window plays a 720 x 1280 phone unless --size says otherwise; a
// window larger than the screen is shrunk, keeping its shape, to fit it.
// Without a real screen (offscreen, dummy) the size stays.
void fitToDisplay(Options& o) {
    // These SDL drivers have no real screen, so any size they report is no reason to shrink the
    // picture.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) return;
    int dw = 0, dh = 0;
    // With no usable display size to compare with, the asked size stands.
    if (!engine::sdlUsableDisplaySize(dw, dh)) return;
    const engine::Size want{static_cast<float>(o.width), static_cast<float>(o.height)};
    const engine::Size got = engine::Director::fitWindowSize(want, {static_cast<float>(dw), static_cast<float>(dh)});
    if (got.width == want.width && got.height == want.height) return;
    // Cutting to whole pixels may lose a fraction, and the result is held to 100, the same minimum
    // parse sets for --size.
    o.width = std::max(100, static_cast<int>(got.width));
    o.height = std::max(100, static_cast<int>(got.height));
    // Only a size the player typed is worth a message; the default size or a remembered one
    // shrinks silently.
    if (o.sizeGiven)
        std::fprintf(stderr, "nocturna: %dx%d does not fit the screen (%dx%d); the window is %dx%d\n",
                     static_cast<int>(want.width), static_cast<int>(want.height), dw, dh, o.width, o.height);
}

// Opens the sample popup once the first scene after loading has faded in.
void openPopUpWhenReady(const std::string& name) {
    // Its address, together with the name "samplePopUp", identifies the scheduled callback. It is
    // static because the callback runs long after this function has returned.
    static int token = 0;
    auto& scheduler = engine::Director::getInstance().getScheduler();
    scheduler.schedule(
        [name](float) {
            auto& director = engine::Director::getInstance();
            GameManager* gm = GameManager::GetInstance();
            engine::Node* layer = gm->getCurrentScene();
            // Checked on each tick until all of it holds. ready() is asked by name because some
            // samples need more than a scene: mail and asklives want a logged-in map.
            if (gm->inLoading() || !layer || director.isInTransition() || !PopUpGallery::ready(name)) return;
            // Unscheduled before the popup is made, so that only one is ever opened, and no second
            // try follows if make returns nothing.
            director.getScheduler().unschedule("samplePopUp", &token);
            if (auto popup = PopUpGallery::make(name)) layer->addChild(popup, 20);
        },
        &token, 0, engine::Scheduler::kRepeatForever, 0, false, "samplePopUp");
}

// Monotonic nanoseconds (the same clock for every process, so a launcher
// can subtract its own reading taken before exec).
long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The LL factor keeps the product in 64 bits: 5 s and 250 ns become 5000000250.
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// "VmRSS:" and friends from a /proc file, in kB (0 when missing).
long procKb(const char* file, const char* key) {
    FILE* f = std::fopen(file, "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        // The key must start the line and include its colon, so "Pss:" matches neither "SwapPss:"
        // nor "Pss_Anon:". strtol then skips the blanks and stops at the unit: "VmRSS:   51200 kB"
        // gives 51200.
        if (std::strncmp(line, key, n) == 0) {
            kb = std::strtol(line + n, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// Plays the replay once the first scene after loading is on screen, and
// prints how it ended when it is over.
void watchWhenReady(std::shared_ptr<const Replay> replay, bool endWhenOver) {
    // Separate from the token in openPopUpWhenReady, so that --popup and --replay can wait side by
    // side.
    static int token = 0;
    auto& scheduler = engine::Director::getInstance().getScheduler();
    scheduler.schedule(
        [replay](float) {
            auto& director = engine::Director::getInstance();
            GameManager* gm = GameManager::GetInstance();
            if (gm->inLoading() || !gm->getCurrentScene() || director.isInTransition()) return;
            // Without this the replay would be started again on later ticks.
            director.getScheduler().unschedule("watchReplay", &token);
            GameLayer::watch(replay);
        },
        &token, 0, engine::Scheduler::kRepeatForever, 0, false, "watchReplay");
    // This hook is not removed, so its own `printed` flag limits it to one report; the lambda is
    // mutable for that reason. It also keeps the replay alive, whose seed goes into the board
    // snapshot.
    engine::Director::getInstance().addFrameStartHook([replay, endWhenOver, printed = false]() mutable {
        // Null when there is no game layer yet or the layer is of another type, so `layer` is
        // tested below before it is used.
        auto* layer = dynamic_cast<GameLayer*>(GameManager::GetInstance()->getGameLayer());
        if (printed || !layer || !layer->isReplaying() || !layer->isReplayOver() || !layer->getBoard()) return;
        printed = true;
        // One JSON object on stdout; this program's own messages and timings go to stderr, so a
        // caller can read the result by itself.
        std::printf("{\n  \"score\": %d,\n  \"played\": %zu,\n  \"board\": %s}\n", GameManager::GetInstance()->score(),
                    layer->replayPlayed(), BoardSnapshot::capture(*layer->getBoard(), replay->seed).toJson().c_str());
        // stdout is held back when it goes to a pipe or file; flushing lets a reader have the
        // result while a windowed game stays open.
        std::fflush(stdout);
        if (endWhenOver) engine::Director::getInstance().end();
    }, engine::Director::HookWaking::Polls);
}

void reportTiming(const char* what, long long ns) { std::fprintf(stderr, "nocturna-timing %s %lld\n", what, ns); }

} // namespace

// Runs in a fixed order: options, resource check, display and size, profile lock, random seed,
// bridge and settings, backend, game launch, then the callbacks for --popup, --replay, --edit and
// --script. These only wait; their work happens inside mainLoop. Afterwards settings are flushed,
// the screenshot is written and services are shut down. Exit status is 0 for a good run, 1 when
// the game cannot start or the screenshot cannot be written, 2 for bad options and 3 for a script
// that stopped short.
int main(int argc, char** argv) {
    // A file-size limit makes a save fail (told as for a full disk), not end the game.
    engine::ignoreFileSizeSignal();
    Options o;
    int code = parse(argc, argv, o);
    // 0 also ends here: --help and --version have done their work.
    if (code >= 0) return code;
    // Without its pictures the game would show a black window: say what is
    // missing and where it looked, before any window opens.
    if (std::string problem; !ResourceCheck::check(GameApp::resourceRoot(), problem)) {
        std::fprintf(stderr, "nocturna: cannot start: %s (looked in %s)\n",
                     problem.c_str(), GameApp::resourceRootOrigin().c_str());
        return 1;
    }
    if (!o.headless && !engine::sdlHasDisplay()) {
        // Offscreen drawing only when asked for (a screenshot); a game that
        // nobody can see is no game.
        if (o.screenshot.empty()) {
            std::fprintf(stderr,
                         "nocturna: there is no display (DISPLAY and WAYLAND_DISPLAY are not set): play in a virtual "
                         "screen with 'xvfb-run -a scripts/play', or run without drawing with 'scripts/play --headless'\n");
            return 1;
        }
        o.offscreen = true;
    }
    // Done before BackendConfig is filled, which copies the fitted size. An offscreen picture
    // keeps exactly the size asked for.
    if (!o.headless && !o.offscreen) fitToDisplay(o);

    // One game per profile: a second copy plays, but saves nothing, so it
    // can never overwrite the first copy's progress; the player is told on
    // the map, and here.
    std::string notSaving;
    if (engine::ProfileLock::acquire(engine::DataDir::path(), notSaving) != engine::ProfileLock::Result::Held)
        std::fprintf(stderr, "nocturna: progress will not be saved: %s\n", notSaving.c_str());

    // Seeded before the game is launched, so that everything it draws at random follows from the
    // seed.
    if (o.seed >= 0) {
        engine::Random::seed(static_cast<uint64_t>(o.seed));
    } else {
        engine::Random::seedFromOS();
    }
    // The desktop stand-in for the Android side: the log file, the analytics
    // file, device facts; CorvelLog becomes the engine's log.
    // What the desktop cannot do (share, log in) and where feedback goes is
    // told to the player in a notice.
    const char* feedbackTo = std::getenv("NOCTURNA_FEEDBACK_ADDRESS");
    // An unset and an empty NOCTURNA_FEEDBACK_ADDRESS both fall back to the default address. Mail
    // is not opened in a headless or screenshot run.
    DesktopBridge::start({.writeFiles = true,
                          .verbose = o.verbose,
                          .openMail = !o.headless && o.screenshot.empty(),
                          .feedbackAddress = feedbackTo && *feedbackTo ? feedbackTo
                                                                       : DesktopBridge::kDefaultFeedbackAddress,
                          .notice = [](const std::string& text) { Notice::show(text); }});
    // Set before the game is launched, so a second copy is already refused when the game first
    // wants to save.
    if (!notSaving.empty()) engine::SettingsStore::shared().refuseSaving(notSaving);
    // The disk's wait stays off the frame; leaving the game waits for it.
    engine::SettingsStore::shared().setBackgroundWrites(true);
    DesktopBridge::supplyDeviceIds();
    OnlineConfig::loadFromEnvironment();
    // The stand-in social network, when a server for it is given.
    const DesktopSocial::Options social = DesktopSocial::fromEnvironment();
    // The network and the host for its photos are switched together, and before launch, because
    // FacebookCaller::login below may use them straight away.
    if (!social.server.empty()) {
        DesktopBridge::setSocial(std::make_shared<DesktopSocial>(social));
        PhotoDownloader::setGraphHost(social.server);
    }
    auto& director = engine::Director::getInstance();
    engine::BackendConfig config;
    config.width = o.width;
    config.height = o.height;
    // The picture is saved only after the main loop has ended, so the backend must still hold the
    // last frame then.
    config.keepLastFrame = !o.screenshot.empty();
    config.offscreen = o.offscreen;
    // A window the player plays in opens where it was last time (a run for
    // a picture, or with its size given, opens as asked).
    const bool playerWindow = !o.headless && !o.offscreen && o.screenshot.empty() && !o.script && o.frames == 0;
    // The screens may have changed since the place was stored, so the remembered size goes through
    // fitToDisplay again. That works on a copy, which leaves `o` as it was asked for; sizeGiven is
    // false on this path, so no message appears.
    if (playerWindow && !o.sizeGiven && engine::desktop::loadWindowPlace(engine::SettingsStore::shared(), config)) {
        Options kept = o; // shrunk to the screens present, keeping its shape
        kept.width = config.width;
        kept.height = config.height;
        fitToDisplay(kept);
        config.width = kept.width;
        config.height = kept.height;
    }
    // Drawing and sound are chosen as a pair: a headless run opens no audio device either.
    if (o.headless) {
        director.setBackend(engine::createHeadlessBackend(config));
        engine::AudioEngine::getInstance().useNullBackend();
    } else {
        std::string error;
        auto backend = engine::createSdlBackend(config, error);
        if (!backend) {
            std::fprintf(stderr, "nocturna: cannot open a window (%s); try --headless\n", error.c_str());
            return 1;
        }
        director.setBackend(std::move(backend));
        if (o.timings) reportTiming("window", monotonicNs());
        engine::AudioEngine::getInstance().useSdlBackend();
    }
    if (o.timings) {
        // The hook is called with the running count of presented frames; only the first is of
        // interest for start-up time.
        director.setPresentHook([](int64_t n) {
            if (n == 1) reportTiming("first-frame", monotonicNs());
        });
    }

    GameApp::Options start;
    // 0 when --level was not given, which is no level's number.
    start.startLevel = o.level;
    start.onlineServices = true;
    director.setHeadlessRealtime(o.realtime);
    if (!GameApp::getInstance().applicationDidFinishLaunching(start)) {
        std::fprintf(stderr, "nocturna: %s\n", GameApp::getInstance().startFailure().c_str());
        return 1;
    }
    // A player named for the stand-in social network is logged in at start,
    // as the Java side restores its session.
    if (!social.server.empty() && !social.player.empty()) FacebookCaller::login();
    // This and the next two return at once: no scene is ready before mainLoop runs, so each leaves
    // a callback that waits for one.
    if (!o.popup.empty()) openPopUpWhenReady(o.popup);
    // Only a headless run ends with its replay; in a window the player can still look at the final
    // board.
    if (o.replay) watchWhenReady(o.replay, o.headless);
    if (o.edit > 0) {
        // The editor waits on the same conditions as the popup and the replay, with a token of its
        // own.
        static int token = 0;
        director.getScheduler().schedule(
            [level = o.edit, saveTo = o.saveTo](float) {
                auto& d = engine::Director::getInstance();
                GameManager* gm = GameManager::GetInstance();
                if (gm->inLoading() || !gm->getCurrentScene() || d.isInTransition()) return;
                // Removed first, so the editor opens once and not again on the next tick.
                d.getScheduler().unschedule("openEditor", &token);
                LevelEditor::open(level, saveTo);
            },
            &token, 0, engine::Scheduler::kRepeatForever, 0, false, "openEditor");
    }
    // Comes after launch because the script plays on the running game's clock.
    if (o.script) o.script->start();
    // F12: the frame on screen into the data folder's screenshots/.
    director.setScreenshotHandler([] {
        // An empty path means the file could not be written. The notice otherwise shows just the
        // name under screenshots/, not the full path to the data folder.
        const std::string path = engine::desktop::saveScreenshot(
            *engine::Director::getInstance().getBackend(), engine::DataDir::path(),
            engine::WallClock::localTime(engine::WallClock::now()));
        Notice::show(path.empty() ? "The screenshot could not be saved"
                                  : "Screenshot saved: screenshots/" + std::filesystem::path(path).filename().string(),
                     1.0);
    });
    // Lockstep is for pictures only: every frame is drawn, so the same seed and --frames give the
    // same image.
    director.setLockstep(!o.screenshot.empty());
    // Returns after o.frames frames, or when something ends the director: a quit, a finished
    // headless replay or a script. With 0 there is no frame limit.
    director.mainLoop(o.frames);
    const char* driver = std::getenv("SDL_VIDEODRIVER"); // set to offscreen without a screen
    // Only a window the player used is remembered; a scripted, counted or screenshot run must not
    // replace that place. It has to be stored before the flush below to reach the disk.
    if (playerWindow && !(driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")))
        engine::desktop::storeWindowPlace(engine::SettingsStore::shared(), *director.getBackend());
    // What the writer thread still holds reaches the disk before the game ends.
    engine::SettingsStore::shared().flush();
    // Taken after the flush, so the "end" time includes the wait for the disk.
    if (o.timings) {
        reportTiming("end", monotonicNs());
        std::fprintf(stderr, "nocturna-timing presented %lld\n", static_cast<long long>(director.framesPresented()));
        std::fprintf(stderr, "nocturna-timing rests %lld\n", static_cast<long long>(director.rests()));
        std::fprintf(stderr, "nocturna-timing scene %d\n", GameManager::GetInstance()->currentScene);
        std::fprintf(stderr, "nocturna-timing rss-kb %ld\n", procKb("/proc/self/status", "VmRSS:"));
        // Pss divides each shared page among the processes using it, so it is usually below the
        // VmRSS figure, which counts shared pages in full.
        std::fprintf(stderr, "nocturna-timing pss-kb %ld\n", procKb("/proc/self/smaps_rollup", "Pss:"));
    }
    if (!o.screenshot.empty()) {
        // Needs the backend still open, and the frame that keepLastFrame asked it to hold.
        if (!director.getBackend()->saveScreenshot(o.screenshot)) {
            std::fprintf(stderr, "nocturna: could not write the screenshot %s\n", o.screenshot.c_str());
            return 1;
        }
    }
    engine::AudioEngine::getInstance().end();
    GameHttpClient::destroyInstance();
    DesktopBridge::setSocial(nullptr);
    // Checked last, after settings are on disk and services are shut down, so a failed script
    // still leaves a complete profile. If the screenshot could not be written either, status 1 has
    // already been returned.
    if (o.script && !o.script->failure().empty()) {
        std::fprintf(stderr, "nocturna: --script %s\n", o.script->failure().c_str());
        return 3;
    }
    return 0;
}
