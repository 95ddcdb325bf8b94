/*
 * Draws a level editor as one scene and builds that whole scene anew after an edit, a brush pick
 * or an arrow key. The state lives in a single Model: buttons and keys copy its record, alter the
 * copy and hand it to change(), which keeps the old record for undo, rebuilds the scene and asks
 * for an estimate. The estimate runs a simulator as a child process from a detached thread; a
 * generation number under the model's mutex decides whose answer counts, and the text reaches the
 * label through the main thread's queue. open() must fill the model first, since buildScene()
 * reads everything from it.
 */
#include "LevelEditor.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/input/GameKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/Platform.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/flow/GameManager.h"
#include "game/leveldata/LevelDesign.h"
#include "game/ui/Notice.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

using namespace engine;

namespace LevelEditor {

namespace {

constexpr const char* kFont = "Arial-BoldMT.ttf";
// A moment after the last change the estimate is asked again.
constexpr double kSettleSeconds = 0.3;

struct Code {
    int code;
    const char* name;
    Color4B colour;
};
// The order here is the palette's, three to a row, and also the one Tab and the number keys go by,
// so key 1 picks the first entry, code 0. codeOf() draws an unlisted code as the second entry, so
// "piece" has to keep that place.
const Code kCodes[] = {
    {0, "hole", {20, 20, 28}},       {1, "piece", {120, 110, 160}},   {2, "web", {170, 170, 190}},
    {3, "web 2", {200, 200, 215}},   {4, "cocoon", {230, 225, 200}},  {5, "potion", {80, 180, 90}},
    {6, "fire", {230, 110, 40}},     {7, "crystal", {90, 160, 230}},  {8, "bat", {60, 50, 70}},
    {9, "ice", {150, 210, 240}},     {10, "ice web", {170, 220, 235}}, {11, "ice web2", {190, 230, 240}},
    {12, "frog", {60, 150, 60}},     {13, "spider", {110, 60, 110}},  {14, "penguin", {40, 40, 60}},
    {15, "wall 1", {140, 100, 70}},  {16, "wall 2", {125, 88, 60}},   {17, "wall 3", {110, 76, 50}},
    {18, "wall 4", {95, 64, 42}},    {19, "wall 5", {80, 52, 34}},    {20, "bomb", {200, 40, 40}},
};

// Header values with - and +.
struct Field {
    const char* name;
    // index is the value's place in the record. A click moves the value by step and then clamps it
    // to lo..hi, which can leave the step's raster: a target of 100 goes down to 60, not 0, and
    // the next + makes it 160.
    int index, step, lo, hi;
};
const Field kFields[] = {
    {"limit", 0, 1, 1, 250},          {"seconds (1) / moves (0)", 3, 1, 0, 1},
    {"target", 1, 100, 60, 100000},   {"mission 1-6", 2, 1, 1, 6},
    {"colours", 4, 1, 4, 6},          {"frog life", 5, 1, 0, 999},
    {"spider life", 6, 1, 0, 999},    {"penguin life", 7, 1, 0, 999},
    {"potions kind 0", 8, 1, -9, 99}, {"potions kind 1", 9, 1, -9, 99},
    {"potions kind 2", 10, 1, -9, 99}, {"potion spacing", 11, 1, 0, 9999},
    {"bomb chance %", 12, 1, -1, 100}, {"bomb countdown min", 13, 1, 0, 99},
    {"bomb countdown max", 14, 1, 0, 99}, {"order 1 quantity", 15, 1, -1, 999},
    {"order 1 kind", 18, 1, -1, 7},   {"order 1 colour", 21, 1, -1, 6},
};

// The mutex covers estimate, running and generation, which the estimate threads share with the
// main thread. The other members are used without it and so must stay on the main thread.
struct Model {
    int level = 1;
    LevelTable::Record record{};
    std::vector<LevelTable::Record> undo, redo;
    int brush = 1;
    // The keyboard's cell on the grid, framed once a key was used.
    int cursorX = 0, cursorY = 0;
    bool keysUsed = false;
    std::string saveTo;
    // The estimate: its text, and the run under way.
    std::mutex mutex;
    std::string estimate = "Estimating...";
    pid_t running = -1;
    // Counts the estimates asked for. A thread keeps the number it was started with and drops its
    // result once this one has moved on.
    uint64_t generation = 0;
    std::weak_ptr<Label> estimateLabel;
    std::weak_ptr<Node> screen;
};

// Never destroyed: an estimate's thread may still be reading its answer
// while the game ends.
Model& model() {
    static Model* m = new Model;
    return *m;
}

// A non-empty NOCTURNA_SIM wins. Otherwise the path follows from the running program's own:
// /b/desktop/nocturna gives /b/tools/sim/nocturna-sim. If the link cannot be read, the result is
// the relative path tools/sim/nocturna-sim. Whether the program exists shows only when it is
// started.
std::string simProgram() {
    if (const char* p = std::getenv("NOCTURNA_SIM"); p && *p) return p;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "tools" / "sim" / "nocturna-sim").string();
}

// Searches for the key's text instead of parsing, so the first match wins and exactly one space
// must follow the colon. A missing key gives "?". A string comes back with its quotes. The 4 added
// below counts two quotes, the colon and the space: the value of winRate starts 7 + 4 = 11
// characters after the match.
std::string fieldText(const std::string& json, const std::string& key) {
    const auto at = json.find("\"" + key + "\": ");
    if (at == std::string::npos) return "?";
    size_t b = at + key.size() + 4, e = b;
    if (b < json.size() && json[b] == '"') {
        // A string (ours hold no escaped quotes): up to its closing quote.
        const auto close = json.find('"', b + 1);
        return close == std::string::npos ? "?" : json.substr(b, close - b + 1);
    }
    // Commas inside brackets belong to the value. In [5, 20, 75, 100] the opening bracket makes
    // depth 1, so the commas are passed; after the closing one it is 0 again and the next comma or
    // brace ends the value.
    int depth = 0;
    while (e < json.size() && (depth > 0 || (json[e] != ',' && json[e] != '}'))) {
        if (json[e] == '[') ++depth;
        if (json[e] == ']') --depth;
        ++e;
    }
    return json.substr(b, e - b);
}

std::string describe(const std::string& json, const std::string& botJson, const char* bot) {
    return std::string(bot) + ": wins " + fieldText(botJson, "winRate") + ", median score/target " +
           fieldText(botJson, "medianScoreOverTarget") + ", moves used " + fieldText(botJson, "meanMovesUsed") +
           "\n  stars 0/1/2/3: " + fieldText(botJson, "stars") + (json.empty() ? "" : "");
}

// Breaks `text` at spaces into lines of at most `width` characters.
std::string wrap(const std::string& text, size_t width) {
    std::string out, line;
    std::istringstream words(text);
    for (std::string w; words >> w;) {
        // The 1 is the space that would join the word to the line. At width 10, "one two three"
        // breaks before "three", since 7 + 1 + 5 = 13. A word longer than the width stands whole
        // on a line of its own.
        if (!line.empty() && line.size() + 1 + w.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    return out + line;
}

// For the main thread, as it writes to a label of the scene. It locks the mutex itself, and one
// thread cannot lock a std::mutex twice, so callers must have let go of it.
void showEstimate() {
    Model& m = model();
    if (auto label = m.estimateLabel.lock()) {
        std::lock_guard<std::mutex> lock(m.mutex);
        label->setString(m.estimate);
    }
}

// Runs nocturna-sim estimate on the record as it stands, in the
// background; a newer change stops it.
void askEstimate() {
    Model& m = model();
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        generation = ++m.generation;
        // The test is needed because kill with a pid of -1 would signal every process the user may
        // signal. The stopped run's own thread still waits for it and removes its file.
        if (m.running > 0) ::kill(m.running, SIGTERM);
        m.running = -1;
        m.estimate = "Estimating...";
    }
    showEstimate();
    // The process id and the generation make this name the run's own, so a stopped run that is
    // still cleaning up cannot remove the file of the next one.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("nocturna-edit-" + std::to_string(::getpid()) + "-" +
                                                   std::to_string(generation) + ".txt"))
            .string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the thread starts. The record is read here, on the main thread; the thread itself
    // gets only the file's name and its generation.
    std::ofstream(file) << LevelTable::format(m.level, m.record);
    std::thread([file, generation] {
        // Wait for the changes to settle; a newer one takes over.
        std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
        Model& st = model();
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1 /*O_WRONLY*/, 0);
        const std::string sim = simProgram();
        std::vector<std::string> args = {sim, "estimate", file, "--games", "200", "--jobs", "2"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        {
            // The check, the start and the storing of the pid share one lock. A newer change thus
            // comes either before them, and this run never starts, or after them, and finds the
            // pid to stop.
            std::lock_guard<std::mutex> lock(st.mutex);
            if (generation != st.generation) {
                posix_spawn_file_actions_destroy(&actions);
                ::close(out[0]);
                ::close(out[1]);
                std::filesystem::remove(file);
                return;
            }
            if (posix_spawn(&pid, sim.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
            st.running = pid;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string json;
        char buf[4096];
        // The parent's copy of the pipe's write end is closed by now; while it stayed open, read
        // would never report the end of the output.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) json.append(buf, size_t(n));
        ::close(out[0]);
        int status = 0;
        // The output is read to its end before this wait: a child with more to write than the pipe
        // holds would block, and waiting for it first would hang both. Stopped runs pass here too,
        // so they are reaped as well.
        if (pid > 0) ::waitpid(pid, &status, 0);
        std::filesystem::remove(file);
        std::string text;
        if (pid <= 0) text = "The estimate could not start (" + sim + ")";
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text = "";
        else {
            // Both bots' figures use the same keys and fieldText() takes the first match, so the
            // answer is cut here: the greedy bot reads the part before, the random bot the part
            // from here on. Without a random part, that bot's fields show "?".
            const auto random = json.find("\"random\": {");
            text = describe(json, json.substr(0, random), "Greedy bot") + "\n" +
                   describe(json, random == std::string::npos ? "" : json.substr(random), "Random bot") +
                   "\n(200 games each, " + fieldText(json, "seconds") + " s)";
            const std::string warning = fieldText(json, "warning");
            if (warning != "?") text += "\n" + wrap("WARNING: " + warning.substr(1, warning.size() - 2), 60);
        }
        {
            std::lock_guard<std::mutex> lock(st.mutex);
            if (generation != st.generation) return; // stopped: a newer run answers
            // Cleared only by the run that still counts. An older thread would wipe out the pid of
            // the newer run, which could then no longer be stopped.
            st.running = -1;
            if (!text.empty()) st.estimate = text;
            else st.estimate = "The estimate failed: the level cannot be played as it stands";
        }
        // The thread only stores the text and leaves the label to the main thread. The scene may
        // have been rebuilt by then; showEstimate() looks up the label current at that moment.
        MainThreadQueue::shared().post([] { showEstimate(); });
        Director::wakeUp();
    }).detach();
}

std::shared_ptr<Scene> buildScene();

// The level table of the checkout the game was built from, when it is there.
std::string checkoutTable() {
#ifdef NOCTURNA_SOURCE_DIR
    const std::string path = std::string(NOCTURNA_SOURCE_DIR) + "/assets/levels/levels.txt";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
#endif
    return "";
}

// Replaces the record of `level` in the table at `path` (from its "level N"
// line to its "end"), or adds it at the end; the rest stays as written.
bool replaceInTable(const std::string& path, int level, const LevelTable::Record& record, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "Could not read " + path;
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Cuts a # comment and the blanks around the rest, for comparing only: "  level 12  # new"
    // counts as "level 12", while lines that are kept go back untrimmed.
    auto trimmed = [](std::string s) {
        s = s.substr(0, s.find('#'));
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
        // On a blank line the search gives npos, on which substr would throw; min brings it down
        // to the string's size and the result is empty.
        return s.substr(std::min(s.size(), s.find_first_not_of(" \t")));
    };
    std::string text;
    bool replaced = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!replaced && trimmed(lines[i]) == "level " + std::to_string(level)) {
            size_t end = i;
            while (end < lines.size() && trimmed(lines[end]) != "end") ++end;
            if (end == lines.size()) break;
            text += LevelTable::format(level, record);
            i = end;
            replaced = true;
            continue;
        }
        text += lines[i] + "\n";
    }
    if (!replaced) text += "\n" + LevelTable::format(level, record);
    // The new text goes to a file beside the table and takes over its name only once it is
    // written, so a failed write leaves the old table as it was.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << text;
        out.flush();
        // Tested after the flush, since a full disk may show only when the buffer is written out.
        if (!out) {
            error = "Could not write " + path;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        error = "Could not write " + path;
        return false;
    }
    return true;
}

void rebuild() {
    if (auto s = buildScene()) Director::getInstance().replaceScene(s);
}

// New edits come in here. An equal record is ignored, so painting a cell with its own code or
// pressing + at the upper bound adds no undo step and starts no estimate. The old record must be
// pushed before it is overwritten.
void change(const LevelTable::Record& next) {
    Model& m = model();
    if (next == m.record) return;
    m.undo.push_back(m.record);
    m.redo.clear();
    m.record = next;
    rebuild();
    askEstimate();
}

// Undo and redo hand the current record from one stack to the other, so no state is lost. With A
// edited into B, undo puts B on redo and brings back A; redo does the reverse.
void undoChange() {
    Model& m = model();
    if (m.undo.empty()) return;
    m.redo.push_back(m.record);
    m.record = m.undo.back();
    m.undo.pop_back();
    rebuild();
    askEstimate();
}

void redoChange() {
    Model& m = model();
    if (m.redo.empty()) return;
    m.undo.push_back(m.record);
    m.record = m.redo.back();
    m.redo.pop_back();
    rebuild();
    askEstimate();
}

// Cells lie row by row from kBoardStart, nine to a row: x = 2, y = 1 is entry kBoardStart + 11.
// Callers must keep x and y within 0 to 8.
void paint(int x, int y) {
    LevelTable::Record next = model().record;
    next[size_t(LevelTable::kBoardStart + 9 * y + x)] = model().brush;
    change(next);
}

// The keyboard: arrows move over the grid, Space or Enter paints the
// cell, Tab and Shift+Tab (or 1-9, the palette's first nine) pick the
// brush, Ctrl+Z and Ctrl+Y undo and redo.
bool onKey(const GameKey& k) {
    Model& m = model();
    m.keysUsed = true;
    const int brushes = int(std::size(kCodes));
    int at = 0;
    while (at < brushes && kCodes[at].code != m.brush) ++at;
    switch (k.kind) {
    case GameKey::Undo: undoChange(); return true;
    case GameKey::Redo: redoChange(); return true;
    case GameKey::Activate: paint(m.cursorX, m.cursorY); return true;
    case GameKey::Next: m.brush = kCodes[(at + 1) % brushes].code; break;
    // Adding brushes before taking 1 away keeps the sum from going below zero: from place 0, (0 +
    // 21 - 1) % 21 is 20, the last brush.
    case GameKey::Previous: m.brush = kCodes[(at + brushes - 1) % brushes].code; break;
    case GameKey::Number:
        if (k.number < 1 || k.number > brushes) return true;
        m.brush = kCodes[k.number - 1].code;
        break;
    default:
        m.cursorX = std::clamp(m.cursorX + k.dx(), 0, 8);
        m.cursorY = std::clamp(m.cursorY + k.dy(), 0, 8);
        break;
    }
    rebuild();
    return true;
}

LabelPtr caption(const std::string& text, float size, Color4B colour = {255, 255, 255}) {
    auto label = Label::createWithTTF(text, kFont, size);
    label->setTextColor(colour);
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

// A coloured box with a caption that does `fn` when clicked.
MenuItemPtr box(int tag, float w, float h, Color4B colour, const std::string& text, float size,
                std::function<void()> fn, Color4B textColour = {255, 255, 255}) {
    // Dark text on light boxes.
    if (textColour.r == 255 && colour.r + colour.g + colour.b > 560) textColour = {30, 20, 40};
    auto normal = LayerColor::create(colour, w, h);
    auto pressed = LayerColor::create({uint8_t(colour.r / 2), uint8_t(colour.g / 2), uint8_t(colour.b / 2)}, w, h);
    for (auto* n : {normal.get(), pressed.get()}) {
        auto label = caption(text, size, textColour);
        label->setPosition(w / 2, h / 2);
        n->addChild(label);
    }
    auto item = MenuItemSprite::create(normal, pressed, [fn](MenuItem*) { fn(); });
    // Positions given to a box are those of its lower left corner, which is why the rows in
    // buildScene() subtract y + 1 and not y.
    item->setAnchorPoint({0, 0});
    item->setTag(tag);
    return item;
}

const Code& codeOf(int c) {
    for (const Code& k : kCodes)
        if (k.code == c) return k;
    return kCodes[1];
}

std::shared_ptr<Scene> buildScene() {
    Model& m = model();
    auto scene = Scene::create();
    const Size v = Director::getInstance().getVisibleSize();
    auto layer = LayerColor::create({34, 24, 52}, v.width, v.height);
    scene->addChild(layer);
    m.screen = layer;
    std::vector<MenuItemPtr> items;
    const float pad = v.width * 0.02f;
    // The grid takes the left 62% of the width, left margin included. At a width of 1000 the pad
    // is 20, a cell is (620 - 20) / 9 = 66.7 and the grid ends at 620.
    const float cell = (v.width * 0.62f - pad) / 9;
    const float top = v.height - pad;
    auto title = caption("Level " + std::to_string(m.level) + " - editor", v.width * 0.035f);
    title->setPosition(v.width * 0.5f, top - v.width * 0.025f);
    layer->addChild(title);
    const float gridTop = top - v.width * 0.06f;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const size_t at = size_t(LevelTable::kBoardStart + 9 * y + x);
            const Code& c = codeOf(m.record[at]);
            auto item = box(kTagCell + 9 * y + x, cell - 2, cell - 2, c.colour, c.name, cell * 0.2f,
                            [x, y] { paint(x, y); });
            item->setPosition(pad + x * cell, gridTop - (y + 1) * cell);
            items.push_back(item);
        }
    if (m.keysUsed) {
        // The keyboard's cell: a gold frame around it.
        const float x0 = pad + m.cursorX * cell - 2, y0 = gridTop - (m.cursorY + 1) * cell - 2, side = cell + 2;
        for (const Rect& bar : {Rect{x0, y0, side, 3}, Rect{x0, y0 + side - 3, side, 3}, Rect{x0, y0, 3, side},
                                Rect{x0 + side - 3, y0, 3, side}}) {
            auto piece = LayerColor::create({255, 210, 60}, bar.size.width, bar.size.height);
            piece->setPosition(bar.origin.x, bar.origin.y);
            layer->addChild(piece, 2);
        }
    }
    // The palette, right of the grid.
    const float px = pad + 9 * cell + pad, pw = (v.width - px - pad) / 3, ph = cell * 0.7f;
    for (size_t i = 0; i < std::size(kCodes); ++i) {
        const Code& c = kCodes[i];
        const bool chosen = c.code == m.brush;
        auto item = box(kTagBrush + c.code, pw - 3, ph - 3, chosen ? Color4B{255, 220, 90} : c.colour, c.name, ph * 0.3f,
                        [code = c.code] {
                            model().brush = code;
                            rebuild();
                        },
                        chosen ? Color4B{0, 0, 0} : Color4B{255, 255, 255});
        item->setPosition(px + float(i % 3) * pw, gridTop - float(i / 3 + 1) * ph);
        items.push_back(item);
    }
    // The header's values, under the grid in two columns.
    const float fy = gridTop - 9 * cell - pad, fh = v.height * 0.026f, fw = (v.width - 3 * pad) / 2;
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const Field& f = kFields[i];
        const float x = pad + float(i % 2) * (fw + pad), y = fy - float(i / 2 + 1) * fh;
        auto name = Label::createWithTTF(std::string(f.name) + ": " + std::to_string(m.record[size_t(f.index)]), kFont,
                                         fh * 0.55f);
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(x, y + fh / 2);
        layer->addChild(name);
        for (int sign : {-1, 1}) {
            // The target is field 2, so its - has tag 304 and its + has 305. The handler reads the
            // record at the click, so it builds on the latest edit.
            auto item = box(kTagField + 2 * int(i) + (sign > 0), fh * 1.3f, fh - 3, {90, 70, 130}, sign < 0 ? "-" : "+", fh * 0.7f, [f, sign] {
                LevelTable::Record next = model().record;
                int& value = next[size_t(f.index)];
                value = std::clamp(value + sign * f.step, f.lo, f.hi);
                change(next);
            });
            item->setPosition(x + fw - (sign < 0 ? 2.8f : 1.4f) * fh, y);
            items.push_back(item);
        }
    }
    // Undo, Redo, Play, Save.
    const float by = fy - float((std::size(kFields) + 1) / 2 + 1) * fh - pad, bw = (v.width - 5 * pad) / 4,
                bh = v.height * 0.04f;
    const char* names[] = {"Undo", "Redo", "Play", "Save"};
    for (int i = 0; i < 4; ++i) {
        // The tags and the branches below both go by i, so names must keep the order of kTagUndo,
        // kTagRedo, kTagPlay and kTagSave.
        auto item = box(kTagUndo + i, bw, bh, {70, 120, 200}, names[i], bh * 0.45f, [i] {
            Model& st = model();
            if (i == 0) {
                undoChange();
            } else if (i == 1) {
                redoChange();
            } else if (i == 2) {
                GameManager* gm = GameManager::GetInstance();
                // The record is played as it stands, saved or not. The scene builder set in open()
                // calls endPlayRecord() when the editor is built in the map's place again.
                LevelDesign::playRecord(st.level, st.record);
                gm->currentLevel = st.level;
                gm->magicBookSelected = gm->fireCrystalSelected = gm->batSelected = false;
                gm->runSceneWithID(SceneGame);
            } else if (i == 3) {
                std::error_code ec;
                // A path given to open() comes first, then the checkout's table, then a file in
                // the data folder. Only the table keeps its other levels; the other two files are
                // overwritten with this one record.
                if (st.saveTo.empty() && !checkoutTable().empty()) {
                    std::string error;
                    Notice::show(replaceInTable(checkoutTable(), st.level, st.record, error)
                                     ? "Level " + std::to_string(st.level) + " replaced in " + checkoutTable()
                                     : error);
                    return;
                }
                const std::string path = st.saveTo.empty() ? engine::DataDir::path() + "/levels/level-" +
                                                                std::to_string(st.level) + ".txt"
                                                          : st.saveTo;
                const auto parent = std::filesystem::path(path).parent_path();
                // An error here is not shown by itself: the stream then cannot open and the notice
                // below reports it. A bare file name has no parent and needs no folder.
                if (!parent.empty()) std::filesystem::create_directories(parent, ec);
                std::ofstream out(path, std::ios::trunc);
                out << LevelTable::format(st.level, st.record);
                out.flush();
                Notice::show(out ? "Saved to " + path : "Could not write " + path);
            }
        });
        item->setPosition(pad + float(i) * (bw + pad), by - bh);
        items.push_back(item);
    }
    auto menu = Menu::create(items);
    menu->setPosition(0, 0);
    layer->addChild(menu);
    Director::getInstance().getTouchDispatcher().addKeyHandler(layer.get(), [](const GameKey& k) { return onKey(k); });
    // The estimate, at the bottom.
    auto estimate = Label::createWithTTF("", kFont, v.height * 0.016f, {v.width - 2 * pad, 0}, TextHAlign::Left);
    estimate->setAnchorPoint({0, 1});
    estimate->setPosition(pad, by - bh - pad);
    layer->addChild(estimate);
    m.estimateLabel = estimate;
    // The new label starts empty, so the text known so far is put in at once.
    showEstimate();
    return scene;
}

} // namespace

void open(int level, const std::string& saveTo) {
    Model& m = model();
    m.level = level;
    m.record = LevelDesign::recordOf(level);
    m.saveTo = saveTo;
    GameManager* gm = GameManager::GetInstance();
    // Leaving the play screen comes back here; the record played is the
    // one being edited until then.
    gm->setSceneBuilder(SceneWorldMap, [] {
        LevelDesign::endPlayRecord();
        return buildScene();
    });
    // The level, record, save path and builder must be in place before this, as the map's scene is
    // now made by the builder above.
    gm->runSceneWithID(SceneWorldMap);
    askEstimate();
}

// This is the live record, not a copy: a later edit changes what the reference shows.
const LevelTable::Record& record() { return model().record; }

std::string estimateText() {
    std::lock_guard<std::mutex> lock(model().mutex);
    return model().estimate;
}

} // namespace LevelEditor
