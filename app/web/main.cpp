// The game in the browser: the SDL backend on the page's canvas, the game's
// loop on the browser's frame callback, progress in the browser's storage.
//
// The page (app/web/shell.html) turns its address into arguments:
//   --size WxH        the canvas in pixels (the page's window)
//   --seed N          seed the random source (repeatable boards)
//   --level N         start straight in level N after loading
//   --script FILE     play the steps in FILE (the page fetched it from the
//                     address's script=URL), as `nocturna --script` does
//   --verbose         copy the game's log to the console
//   --profile-taken   another tab plays on this profile: play, save nothing
// The saved game lives in /save, the browser's IndexedDB (IDBFS), written
// back whenever the game has written its file.

#include "app/desktop/ScriptPlayer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/DesktopBridge.h"
#include "game/board/Board.h"
#include "game/flow/GameManager.h"
#include "game/level/GameLayer.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/SaveGame.h"
#include "game/online/BadRequestManager.h"
#include "game/online/DataSource.h"
#include "game/online/GameHttpClient.h"
#include "game/online/OnlineConfig.h"
#include "game/start/GameApp.h"
#include "game/ui/Notice.h"
#include "game/ui/WorldMap.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kSaveFolder = "/save";

struct Page {
    std::shared_ptr<ScriptPlayer> script;
    bool reportedMap = false;
    // What the settings file looked like when last copied to IndexedDB.
    long long savedStamp = -1;
    // A tab that does not hold the profile never writes the browser's
    // storage (its copy may be older than the other tab's).
    bool saves = true;
    bool ended = false;
    // The last turns: when each began and how long the game's work took
    // (milliseconds), for the page's figures.
    static constexpr int kTurns = 120;
    double turnStart[kTurns] = {};
    double turnWork[kTurns] = {};
    long long turns = 0;
};
Page page;

// What tells one written settings file from the next: the game writes a
// new file and renames it over the old one, so each write is a new inode
// (the modification time alone may repeat within a millisecond).
long long fileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return (static_cast<long long>(st.st_ino) << 40) ^ (static_cast<long long>(st.st_mtim.tv_sec) * 1000LL +
                                                        st.st_mtim.tv_nsec / 1000000) ^ (st.st_size << 20);
}

// Copies the save folder to IndexedDB when the game wrote its file since
// the last copy (the game writes at the moments the desktop does).
void syncSavesIfWritten() {
    if (!page.saves) return;
    const long long stamp = fileStamp(std::string(kSaveFolder) + "/" + engine::SettingsStore::kFileName);
    if (stamp == page.savedStamp) return;
    page.savedStamp = stamp;
    EM_ASM({ if (Module.nocturnaSyncSaves) Module.nocturnaSyncSaves(); });
}

double pageMs() { return emscripten_get_now(); }

void turn() {
    auto& director = engine::Director::getInstance();
    const double began = pageMs();
    const bool going = director.runLoopTurn();
    const int slot = static_cast<int>(page.turns % Page::kTurns);
    page.turnStart[slot] = began;
    page.turnWork[slot] = pageMs() - began;
    ++page.turns;
    GameManager* gm = GameManager::GetInstance();
    if (!page.reportedMap && gm->inWorldMap() && !director.isInTransition()) {
        page.reportedMap = true;
        std::printf("nocturna-timing map %.1f\n", pageMs());
        EM_ASM({ Module.nocturnaMapShown = true; });
    }
    syncSavesIfWritten();
    if (going || page.ended) return;
    page.ended = true;
    engine::SettingsStore::shared().flush();
    syncSavesIfWritten();
    engine::AudioEngine::getInstance().end();
    GameHttpClient::destroyInstance();
    emscripten_cancel_main_loop();
    if (page.script && !page.script->failure().empty()) {
        std::fprintf(stderr, "nocturna: --script %s\n", page.script->failure().c_str());
        std::printf("nocturna-ended 3\n");
    } else {
        std::printf("nocturna-ended 0\n");
    }
    EM_ASM({ if (Module.nocturnaEnded) Module.nocturnaEnded(); });
}

bool parseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    const long a = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) return false;
    const long b = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || a < 100 || b < 100 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

} // namespace

namespace {
bool holdsTag(const engine::Node* n, int tag) {
    for (const auto& c : n->getChildren())
        if ((c->getTag() == tag && c->isVisible()) || holdsTag(c.get(), tag)) return true;
    return false;
}
} // namespace

// What the page (and a test driving it) may ask of the game, as JSON:
// the scene, whether a fade runs, the level played, which of levels 1-3 are
// open, and on a tutorial's swipe page at rest the taught swipe in canvas
// pixels (y down), for a player's finger to play.
extern "C" EMSCRIPTEN_KEEPALIVE const char* nocturna_state() {
    static std::string text;
    auto& director = engine::Director::getInstance();
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    char buf[512];
    std::snprintf(buf, sizeof buf, "{\"scene\":%d,\"fading\":%s,\"level\":%d,\"open\":[%s,%s,%s]",
                  static_cast<int>(gm->currentScene), director.isInTransition() ? "true" : "false",
                  gm->currentLevel, save->getLevelUnlocked(0) ? "true" : "false",
                  save->getLevelUnlocked(1) ? "true" : "false", save->getLevelUnlocked(2) ? "true" : "false");
    text = buf;
    auto* layer = gm->inGameLayer() ? dynamic_cast<GameLayer*>(gm->getCurrentScene()) : nullptr;
    Board* board = layer ? layer->getBoard() : nullptr;
    if (board && Tutorial::showTutorial() && layer->getTutorialPage() && !Tutorial::isTapPage() && !board->locked &&
        layer->isBannerRemoved() && !director.isInTransition()) {
        const engine::Vec2 at = Tutorial::getExampleOrb1Pos();
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        static const engine::Vec2 kDirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const engine::Vec2& d : kDirs) {
            if (!Board::onBoard(x + static_cast<int>(d.x), y + static_cast<int>(d.y)) || !Tutorial::acceptsSwipe(x, y, d))
                continue;
            const engine::Affine toPixels = director.worldToPixels();
            const engine::Vec2 from = board->cellScreenPosition(x, y);
            const engine::Vec2 to = board->cellScreenPosition(x + static_cast<int>(d.x), y + static_cast<int>(d.y));
            const engine::Vec2 a = toPixels.apply(from), b = toPixels.apply(to);
            std::snprintf(buf, sizeof buf, ",\"swipe\":{\"cell\":[%d,%d],\"from\":[%.1f,%.1f],\"to\":[%.1f,%.1f]}", x, y,
                          a.x, a.y, b.x, b.y);
            text += buf;
            break;
        }
    }
    if (layer) {
        std::snprintf(buf, sizeof buf, ",\"tutorialPage\":%s,\"won\":%s,\"movesLeft\":%d,\"score\":%d",
                      layer->getTutorialPage() ? "true" : "false", layer->isGameWinPopUpOpen() ? "true" : "false",
                      gm->movesLeft(), gm->score());
        text += buf;
    }
    // Frames a second and the game's work a frame over the last turns, and
    // the size of the wasm heap.
    const int n = static_cast<int>(std::min<long long>(page.turns, Page::kTurns));
    if (n >= 2) {
        const int last = static_cast<int>((page.turns - 1) % Page::kTurns);
        const int first = static_cast<int>((page.turns - n) % Page::kTurns);
        double work = 0;
        for (int i = 0; i < n; ++i) work += page.turnWork[i];
        const double span = page.turnStart[last] - page.turnStart[first];
        std::snprintf(buf, sizeof buf, ",\"fps\":%.1f,\"workMs\":%.3f", span > 0 ? (n - 1) * 1000.0 / span : 0.0, work / n);
        text += buf;
    }
    // Online: whether the configuration turned the web service on, and
    // how many failed calls wait to be sent again.
    std::snprintf(buf, sizeof buf, ",\"webServiceOn\":%s,\"failedCalls\":%d",
                  DataSource::hasInstance() && DataSource::GetInstance()->isWebServiceOn ? "true" : "false",
                  BadRequestManager::getInstance()->getEmptyNumber());
    text += buf;
    // The frame in pixels, and whether the map's quit popup is open (the
    // back key on the bare map opens it).
    const engine::Size frame = director.getBackend() ? director.getBackend()->frameSize() : engine::Size{};
    engine::Node* scene = director.getRunningScene();
    std::snprintf(buf, sizeof buf, ",\"frame\":[%d,%d],\"quitOpen\":%s", static_cast<int>(frame.width),
                  static_cast<int>(frame.height), scene && holdsTag(scene, WorldMap::kTagQuitPopUp) ? "true" : "false");
    text += buf;
    std::snprintf(buf, sizeof buf, ",\"heapBytes\":%zu", emscripten_get_heap_size());
    text += buf;
    text += "}";
    return text.c_str();
}

// The browser's back button (the page calls it): the game's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void nocturna_back() { engine::Director::getInstance().onBackKey(); }

int main(int argc, char** argv) {
    int width = 720, height = 1280, level = 0;
    long seed = -1;
    bool verbose = false, profileTaken = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--size" && v) {
            if (!parseSize(v, width, height)) std::fprintf(stderr, "nocturna: --size %s is not WxH; 720x1280 it is\n", v);
            ++i;
        } else if (a == "--seed" && v) {
            char* end = nullptr;
            seed = std::strtol(v, &end, 10);
            if (*end != '\0' || seed < 0) seed = -1;
            ++i;
        } else if (a == "--level" && v) {
            level = std::atoi(v);
            if (!((level >= 1 && level <= 120) || (level >= 10001 && level <= 10020))) level = 0;
            ++i;
        } else if (a == "--script" && v) {
            auto script = std::make_shared<ScriptPlayer>();
            if (std::string why; !script->load(v, why)) {
                std::fprintf(stderr, "nocturna: --script %s %s\n", v, why.c_str());
                std::printf("nocturna-ended 2\n");
                return 2;
            }
            page.script = std::move(script);
            ++i;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--profile-taken") {
            profileTaken = true;
        } else {
            std::fprintf(stderr, "nocturna: the page passed an unknown option '%s'\n", a.c_str());
        }
    }

    engine::DataDir::setOverride(kSaveFolder);
    page.savedStamp = fileStamp(std::string(kSaveFolder) + "/" + engine::SettingsStore::kFileName);
    page.saves = !profileTaken;
    if (seed >= 0) {
        engine::Random::seed(static_cast<uint64_t>(seed));
    } else {
        engine::Random::seedFromOS();
    }
    DesktopBridge::start({.writeFiles = true,
                          .verbose = verbose,
                          .openMail = false,
                          .feedbackAddress = DesktopBridge::kDefaultFeedbackAddress,
                          .notice = [](const std::string& text) { Notice::show(text); }});
    // Two tabs on one profile are two copies of the game: the second plays
    // and saves nothing, and says so on the map.
    if (profileTaken) {
        const std::string why = "the game is open in another tab of this browser";
        std::fprintf(stderr, "nocturna: progress will not be saved: %s\n", why.c_str());
        engine::SettingsStore::shared().refuseSaving(why);
    }
    DesktopBridge::supplyDeviceIds();
    OnlineConfig::loadFromEnvironment();

    // The page's canvas (the backend would pick offscreen drawing, as there
    // is no X display).
    setenv("SDL_VIDEODRIVER", "emscripten", 1);
    auto& director = engine::Director::getInstance();
    engine::BackendConfig config;
    config.width = width;
    config.height = height;
    std::string error;
    auto backend = engine::createSdlBackend(config, error);
    if (!backend) {
        std::fprintf(stderr, "nocturna: cannot draw on the page (%s)\n", error.c_str());
        std::printf("nocturna-ended 1\n");
        return 1;
    }
    director.setBackend(std::move(backend));
    engine::AudioEngine::getInstance().useSdlBackend();
    director.setPresentHook([](int64_t n) {
        if (n == 1) {
            std::printf("nocturna-timing first-frame %.1f\n", pageMs());
            EM_ASM({ Module.nocturnaFirstFrame = true; });
        }
    });

    GameApp::Options start;
    start.startLevel = level;
    start.onlineServices = true;
    GameApp::getInstance().applicationDidFinishLaunching(start);
    if (page.script) page.script->start();
    emscripten_set_main_loop(turn, 0, false);
    return 0;
}
