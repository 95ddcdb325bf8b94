/*
 * Plays a script of steps against the running game, mostly through the touches and keys a player
 * would use. load() checks the whole file before anything runs; start() hooks frame() into the
 * director, and frame() then tries the current step once per frame until it reports done. A step
 * is therefore written as a question that is asked again, not as a wait. A step that sets failure_
 * or exceeds its time limit ends the game, and no later step runs. The steps share the counters
 * for stillness, settling and idleness, which are reset when a step begins.
 */
#include "ScriptPlayer.h"

#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/input/GameKey.h"
#include "engine/input/TouchDispatcher.h"
#include "game/board/Board.h"
#include "game/bridge/CppCaller.h"
#include "game/bridge/DesktopBridge.h"
#include "game/bridge/DesktopSocial.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/flow/GameManager.h"
#include "game/level/GameLayer.h"
#include "game/leveldata/Tutorial.h"
#include "game/online/GameHttpClient.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using engine::Node;
using engine::Vec2;

namespace {

constexpr double kStepTimeout = 90;   // seconds of wall time per step
constexpr int kStillFrames = 10;      // a button at rest this long is tapped
constexpr int kIdleFrames = 30;       // "idle" must hold this long
constexpr int kSettleFrames = 12;     // the board at rest before the next drag
constexpr float kDrag = 40;           // points: past the 30 a swipe needs

// A steady clock, so setting the system's time cannot shorten or stretch a step's time limit.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool parsePath(const std::string& text, std::vector<int>& path) {
    path.clear();
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, '/')) {
        // Nine characters at most keep std::stoi within an int, as 999999999 still fits. An empty
        // part is refused, so 7731//9471 fails; a single slash at the very end yields no part and
        // passes.
        if (part.empty() || part.size() > 9) return false;
        size_t i = part[0] == '-' ? 1 : 0;
        if (i == part.size()) return false;
        for (size_t k = i; k < part.size(); ++k)
            if (part[k] < '0' || part[k] > '9') return false;
        path.push_back(std::stoi(part));
    }
    return !path.empty();
}

// Every node at the tag path below `n`, in drawing order (the last drawn last).
void collect(Node* n, const std::vector<int>& path, size_t i, std::vector<Node*>& out) {
    for (const auto& child : n->getChildren()) {
        Node* c = child.get();
        if (c->getTag() == path[i]) {
            if (i + 1 == path.size()) out.push_back(c);
            else collect(c, path, i + 1, out);
        }
        // The search goes on below with the same tag still wanted, so a path may skip levels:
        // 7731/9471 finds a 9471 at any depth under a 7731. A node can be listed more than once
        // this way.
        collect(c, path, i, out);
    }
}

Vec2 centreOf(const Node* n) {
    const engine::Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

bool onScreen(Vec2 p) {
    const engine::Size v = engine::Director::getInstance().getVisibleSize();
    return p.x >= 0 && p.y >= 0 && p.x <= v.width && p.y <= v.height;
}

// The topmost shown node at `path` that passes `fits`, or null.
template <class Fits>
Node* findShown(const std::vector<int>& path, Fits fits) {
    Node* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    std::vector<Node*> found;
    collect(scene, path, 0, found);
    // Backwards, so the node drawn last, on top, is tried first. fits is asked last and sees only
    // shown nodes whose centre is on the screen.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if ((*it)->isVisibleInTree() && onScreen(centreOf(*it)) && fits(*it)) return *it;
    return nullptr;
}

engine::TouchDispatcher& touch() { return engine::Director::getInstance().getTouchDispatcher(); }

void tap(Vec2 p) {
    touch().touchBegan(1, p);
    touch().touchEnded(1, p);
}

void drag(Vec2 from, Vec2 to) {
    touch().touchBegan(2, from);
    touch().touchMoved(2, to);
    touch().touchEnded(2, to);
}

// A swap of two neighbours that lines up three of a colour, or false.
bool findSwap(const Board& board, int& sx, int& sy, int& dx, int& dy) {
    // A copy of the colours, with 0 for a piece that cannot be switched or has no colour from 1 to
    // 6. Swaps are tried here, so the board itself stays untouched.
    std::array<std::array<int, 9>, 9> c{};
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const Orb& o = board.orbAt(x, y);
            c[x][y] = o.canSwitch() && o.color >= 1 && o.color <= 6 ? o.color : 0;
        }
    auto runAt = [&c](int x, int y) {
        const int k = c[x][y];
        if (k == 0) return false;
        int h = 1, v = 1;
        for (int i = x - 1; i >= 0 && c[i][y] == k; --i) ++h;
        for (int i = x + 1; i < 9 && c[i][y] == k; ++i) ++h;
        for (int j = y - 1; j >= 0 && c[x][j] == k; --j) ++v;
        for (int j = y + 1; j < 9 && c[x][j] == k; ++j) ++v;
        return h >= 3 || v >= 3;
    };
    // Two directions are enough: the opposite ones would meet the same pairs from their other
    // side.
    static const int kDirs[2][2] = {{1, 0}, {0, 1}};
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            for (const auto& d : kDirs) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx > 8 || ny > 8 || c[x][y] == 0 || c[nx][ny] == 0 || c[x][y] == c[nx][ny]) continue;
                std::swap(c[x][y], c[nx][ny]);
                // Either moved piece may complete a run, so both places are checked. With 1 1 2 1
                // in a row, swapping the last two gives 1 1 1 2, and runAt counts h = 3 at the
                // third place. The swap is taken back before the result is used.
                const bool run = runAt(x, y) || runAt(nx, ny);
                std::swap(c[x][y], c[nx][ny]);
                if (run) {
                    sx = x, sy = y, dx = d[0], dy = d[1];
                    return true;
                }
            }
    return false;
}

} // namespace

// Stops at the first bad line and names it in error. Blank and comment-only lines are skipped but
// still counted, so the numbers match the file.
bool ScriptPlayer::load(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    file_ = file;
    steps_.clear();
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string text = raw.substr(0, raw.find('#'));
        std::stringstream words(text);
        Step s;
        s.line = line;
        s.text = text;
        while (!s.text.empty() && (s.text.back() == ' ' || s.text.back() == '\t' || s.text.back() == '\r'))
            s.text.pop_back();
        if (!(words >> s.command)) continue;
        // Uses up what is left of the line, so it can be asked once per line. Blanks inside the
        // text stay: "see 7731/9471 Game over" looks for "Game over".
        auto rest = [&words] {
            std::string r;
            std::getline(words, r);
            const size_t b = r.find_first_not_of(" \t");
            if (b == std::string::npos) return std::string();
            r = r.substr(b);
            while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r')) r.pop_back();
            return r;
        };
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line) + ": " + why;
            return false;
        };
        const std::string& c = s.command;
        if (c == "map" || c == "play" || c == "online-idle" || c == "quit") {
            if (!rest().empty()) return fail("'" + c + "' takes nothing after it");
        } else if (c == "wait" || c == "press" || c == "see") {
            std::string path;
            if (!(words >> path) || !parsePath(path, s.path)) return fail("'" + c + "' wants a tag path like 7731/9471");
            s.argument = rest();
            if (c == "see" && s.argument.empty()) return fail("'see' wants the text to look for");
            if (c != "see" && !s.argument.empty()) return fail("'" + c + "' takes only a tag path");
        } else if (c == "call") {
            s.argument = rest();
            // Only this name is let through, so runStep() makes the call without looking at the
            // argument.
            if (s.argument != "showAskFriendsPopUp") return fail("'call' knows showAskFriendsPopUp");
        } else if (c == "key") {
            s.argument = rest();
            static const char* keys[] = {"left", "right", "up", "down", "enter", "tab", "back", "fullscreen", "screenshot",
                                         "undo", "redo", "1",  "2",    "3",     "4",   "5",    "6",          "7",
                                         "8",    "9"};
            if (std::find(std::begin(keys), std::end(keys), s.argument) == std::end(keys))
                return fail("'key' wants left, right, up, down, enter, tab, back, fullscreen, screenshot, undo, redo "
                            "or 1-9");
        } else if (c == "wait-file") {
            s.argument = rest();
            if (s.argument.empty()) return fail("'wait-file' wants a file name");
        } else {
            return fail("unknown step '" + c + "'");
        }
        steps_.push_back(std::move(s));
    }
    if (steps_.empty()) {
        error = "holds no step";
        return false;
    }
    return true;
}

// The hook holds a bare pointer to this player, which must therefore outlive it.
void ScriptPlayer::start() {
    // The steps look at the game and the files themselves, while it rests too.
    engine::Director::getInstance().addFrameStartHook([this] { frame(); }, engine::Director::HookWaking::Polls);
}

void ScriptPlayer::frame() {
    if (finished() || !failure_.empty()) return;
    const Step& step = steps_[next_];
    // A negative start time marks a step that has not begun. Its counters start from zero, so
    // stillness seen during the step before does not count for it.
    if (stepStarted_ < 0) {
        stepStarted_ = wallSeconds();
        stillFrames_ = idleFrames_ = settleFrames_ = 0;
        bonusTapped_ = false;
    }
    if (runStep(step)) {
        std::fprintf(stderr, "nocturna-script: line %d done: %s\n", step.line, step.text.c_str());
        ++next_;
        stepStarted_ = -1;
        return;
    }
    if (!failure_.empty() || wallSeconds() - stepStarted_ > kStepTimeout) {
        if (failure_.empty()) failure_ = "waited " + std::to_string(static_cast<int>(kStepTimeout)) + " s in vain";
        failure_ = file_ + " line " + std::to_string(step.line) + " (" + step.text + "): " + failure_;
        engine::Director::getInstance().end();
    }
}

// True ends the step; false means ask again next frame, unless failure_ was set. A branch that has
// to count frames must keep its count in a member, as locals are gone by the next call.
bool ScriptPlayer::runStep(const Step& s) {
    auto& director = engine::Director::getInstance();
    GameManager* gm = GameManager::GetInstance();
    const std::string& c = s.command;
    if (c == "map") return gm->inWorldMap() && gm->getCurrentScene() && !director.isInTransition();
    if (c == "wait") return !director.isInTransition() && findShown(s.path, [](Node*) { return true; });
    if (c == "see") {
        if (director.isInTransition()) return false;
        // Runs once at most: only the topmost node at the path is searched, itself included, for a
        // visible label whose text equals the argument exactly.
        for (Node* holder = findShown(s.path, [](Node*) { return true; }); holder;) {
            std::vector<Node*> stack{holder};
            while (!stack.empty()) {
                Node* n = stack.back();
                stack.pop_back();
                auto* label = dynamic_cast<engine::Label*>(n);
                if (label && label->isVisibleInTree() && label->getString() == s.argument) return true;
                for (const auto& child : n->getChildren()) stack.push_back(child.get());
            }
            break;
        }
        return false;
    }
    if (c == "press") {
        if (director.isInTransition()) return false;
        Node* button = findShown(s.path, [](Node* n) {
            auto* item = dynamic_cast<engine::MenuItem*>(n);
            return item && item->isEnabled();
        });
        if (!button) {
            stillFrames_ = 0;
            return false;
        }
        const Vec2 p = centreOf(button);
        // The button must keep its place for kStillFrames frames in a row, the first sighting
        // counting as one, so a button that is still sliding is not tapped. A frame without an
        // enabled button at the path starts the count again.
        if (p.x != lastX_ || p.y != lastY_) stillFrames_ = 0;
        lastX_ = p.x;
        lastY_ = p.y;
        if (++stillFrames_ < kStillFrames) return false;
        tap(p);
        return true;
    }
    if (c == "call") {
        CppCaller::showAskFriendsPopUp();
        return true;
    }
    if (c == "key") {
        // As the window's keys arrive: through the director's key input.
        if (director.isInTransition()) return false;
        const std::string& k = s.argument;
        engine::GameKey press;
        if (k == "back") {
            director.onBackKey();
            return true;
        }
        if (k == "fullscreen") {
            director.getBackend()->toggleFullScreen();
            return true;
        }
        if (k == "screenshot") {
            director.getBackend()->keepNextFrame();
            director.onScreenshotKey();
            return true;
        }
        if (k == "left") press.kind = engine::GameKey::Left;
        else if (k == "right") press.kind = engine::GameKey::Right;
        else if (k == "up") press.kind = engine::GameKey::Up;
        else if (k == "down") press.kind = engine::GameKey::Down;
        else if (k == "enter") press.kind = engine::GameKey::Activate;
        else if (k == "tab") press.kind = engine::GameKey::Next;
        else if (k == "undo") press.kind = engine::GameKey::Undo;
        else if (k == "redo") press.kind = engine::GameKey::Redo;
        else {
            // load() lets through only the names handled above and the digits 1 to 9, so one digit
            // is left here: "7" gives 7.
            press.kind = engine::GameKey::Number;
            press.number = k[0] - '0';
        }
        director.onKey(press);
        return true;
    }
    if (c == "play") return playLevel();
    if (c == "online-idle") return onlineIdle();
    if (c == "wait-file") {
        std::error_code ec;
        return std::filesystem::exists(s.argument, ec);
    }
    if (c == "quit") {
        director.end();
        return true;
    }
    return false;
}

// Makes at most one tap or drag per call and returns true only once the win pop-up is open. The
// order of the checks matters: a level that has ended is settled first, then a running bonus, and
// only then is the board touched.
bool ScriptPlayer::playLevel() {
    auto& director = engine::Director::getInstance();
    GameManager* gm = GameManager::GetInstance();
    if (!gm->inGameLayer() || director.isInTransition()) return false;
    auto* layer = dynamic_cast<GameLayer*>(gm->getCurrentScene());
    Board* board = layer ? layer->getBoard() : nullptr;
    if (!board) return false;
    if (layer->isGameWinPopUpOpen()) return true;
    if (layer->isGameLosePopUpOpen() || layer->getChildByTag(GameLayer::kTagExtraLimiterPopUp)) {
        failure_ = "the level was lost";
        return false;
    }
    const Vec2 centre = {director.getVisibleSize().width / 2, director.getVisibleSize().height / 2};
    if (layer->isBonusRunning()) {
        // A tap hurries the end-of-level bonus along.
        if (!bonusTapped_ && !layer->isBonusHurried()) {
            // One tap per "play" step is enough; the step itself goes on until the win pop-up
            // shows.
            tap(centre);
            bonusTapped_ = true;
        }
        return false;
    }
    // A tutorial page is exempt from the pop-up test below, because it has to be answered with a
    // tap or a swipe. Other pop-ups hold the play back.
    const bool tutorial = Tutorial::showTutorial() && layer->getTutorialPage();
    if (board->locked || !layer->isBannerRemoved() || (layer->isPopUpOpen() && !tutorial)) {
        settleFrames_ = 0;
        return false;
    }
    // The board has to be at rest for twelve frames in a row. The count returns to zero before
    // each try, so the effects of one gesture can play out before the next.
    if (++settleFrames_ < kSettleFrames) return false;
    settleFrames_ = 0;
    if (tutorial) {
        if (Tutorial::isTapPage()) {
            tap(centre);
            return false;
        }
        // The taught swipe: from the first example piece, the way it accepts.
        const Vec2 at = Tutorial::getExampleOrb1Pos();
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        static const Vec2 kDirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        // Takes the first direction that stays on the board and that the page accepts. For d = (0,
        // 1), the next row, the drag ends 40 points lower in screen y than it began.
        for (const Vec2& d : kDirs) {
            if (!Board::onBoard(x + static_cast<int>(d.x), y + static_cast<int>(d.y)) || !Tutorial::acceptsSwipe(x, y, d))
                continue;
            const Vec2 from = board->cellScreenPosition(x, y);
            drag(from, from + Vec2{d.x * kDrag, -d.y * kDrag}); // rows count downward
            return false;
        }
        failure_ = "the tutorial's page takes no swipe from its example piece";
        return false;
    }
    int x = 0, y = 0, dx = 0, dy = 0;
    if (!findSwap(*board, x, y, dx, dy)) {
        // The board reshuffles itself when no move is left.
        return false;
    }
    const Vec2 from = board->cellScreenPosition(x, y);
    // The sign of dy is turned here as well, for rows count downward. One swap does not finish the
    // step; after the next rest a swap is looked for on the board as it is then.
    drag(from, from + Vec2{dx * kDrag, -dy * kDrag});
    return false;
}

// The main thread's queue must be empty, and so must the HTTP client and the social part where
// they exist. One quiet frame may fall between a reply and the request that follows it, so the
// quiet has to last kIdleFrames frames in a row; a busy frame sets the count back to zero.
bool ScriptPlayer::onlineIdle() {
    bool idle = MainThreadQueue::shared().pending() == 0;
    if (idle && GameHttpClient::hasInstance()) idle = GameHttpClient::getInstance()->outstanding() == 0;
    if (idle) {
        if (auto social = DesktopBridge::social()) idle = social->isIdle();
    }
    idleFrames_ = idle ? idleFrames_ + 1 : 0;
    return idleFrames_ >= kIdleFrames;
}
