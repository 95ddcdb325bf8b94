/*
 * Parses a subcommand's arguments, checks values and output paths, formats JSON text and brings up
 * the headless game. The Args methods remove what they recognise from one shared list, so whatever
 * is still there when finish runs is reported as unexpected. Options with values have to be taken
 * before positionals, or a value could pass for a positional. startRuntime takes its own options
 * from the same list and then sets up the process-wide engine and game singletons. Failures come
 * back as false plus a message in the caller's error string.
 */
#include "Sim.h"

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "game/board/SpecialCombos.h"
#include "game/flow/GameManager.h"
#include "game/leveldata/LevelDesign.h"
#include "game/start/GameApp.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace sim {

// The element after the name is taken as its value whatever it looks like, even another option. On
// a missing value, pairs found earlier have already left the list and are in out.
bool Args::takeAll(const std::string& name, std::vector<std::string>& out, std::string& error) {
    for (size_t i = 0; i < args_.size();) {
        if (args_[i] != name) {
            ++i;
            continue;
        }
        if (i + 1 >= args_.size()) {
            error = name + " needs a value";
            return false;
        }
        out.push_back(args_[i + 1]);
        // Erasing moves the next argument to index i, so i must not advance here.
        args_.erase(args_.begin() + static_cast<long>(i), args_.begin() + static_cast<long>(i) + 2);
    }
    return true;
}

// Repeats are all removed, so finish won't object to them, and the last one wins. When the option
// is absent, out keeps the caller's value.
bool Args::take(const std::string& name, std::string& out, bool& found, std::string& error) {
    std::vector<std::string> all;
    if (!takeAll(name, all, error)) return false;
    found = !all.empty();
    if (found) out = all.back();
    return true;
}

bool Args::takeFlag(const std::string& name) {
    bool any = false;
    for (size_t i = 0; i < args_.size();) {
        if (args_[i] == name) {
            args_.erase(args_.begin() + static_cast<long>(i));
            any = true;
        } else {
            ++i;
        }
    }
    return any;
}

// Only a leading "--" marks an option, so "-5" or "-" counts as positional.
bool Args::takePositional(std::string& out) {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i].rfind("--", 0) == 0) continue;
        out = args_[i];
        args_.erase(args_.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

bool Args::finish(std::string& error) const {
    if (args_.empty()) return true;
    error = "unexpected argument \"" + args_.front() + "\" (try --help)";
    return false;
}

// On failure out is left untouched.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    // strtoll would take " 5" and "+5" too.
    const size_t first = s[0] == '-' ? 1 : 0;
    // Also rejects a lone "-", where first equals the size.
    if (first >= s.size() || s[first] < '0' || s[first] > '9') return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // end stops at the first character that is no digit, so "12x" fails. Too many digits make
    // strtoll clamp its result and set ERANGE, which a lo..hi spanning the whole type would not
    // catch.
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool outputPathUsable(const std::string& option, const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // Passing an error code makes the filesystem calls report failure through their result instead
    // of throwing.
    std::error_code ec;
    if (path.empty()) return (error = option + " needs a file name", false);
    if (fs::is_directory(path, ec)) return (error = option + " " + path + " is a folder", false);
    const fs::path parent = fs::path(path).parent_path();
    // A bare "out.json" has an empty parent, which means the current folder.
    const std::string folder = parent.empty() ? "." : parent.string();
    if (!fs::is_directory(folder, ec))
        return (error = option + " " + path + ": the folder " + folder + " does not exist", false);
    if (::access(folder.c_str(), W_OK) != 0)
        return (error = option + " " + path + ": the folder " + folder + " cannot be written", false);
    return true;
}

bool outputFolderUsable(const std::string& option, const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (dir.empty()) return (error = option + " needs a folder", false);
    fs::create_directories(dir, ec);
    // The result of create_directories is not consulted: what counts is that a folder is there
    // afterwards, whether new or old.
    if (!fs::is_directory(dir, ec)) return (error = option + " " + dir + ": cannot be made", false);
    if (::access(dir.c_str(), W_OK) != 0) return (error = option + " " + dir + ": cannot be written", false);
    return true;
}

int badInput(const std::string& message) {
    std::fprintf(stderr, "nocturna-sim: %s\n", message.c_str());
    return kBadInput;
}

std::string seconds(double t) {
    char buf[32];
    // The four fixed decimals guarantee a point, so stripping zeros stops there: 100 becomes
    // "100.0000", then "100." and "100", while 1.50004 gives "1.5". A tiny negative such as
    // -0.00001 rounds to "-0", which is returned as "0".
    std::snprintf(buf, sizeof buf, "%.4f", std::round(t * 10000) / 10000);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += c;
    }
    return out + "\"";
}

// Arguments it does not know stay in args for the caller.
bool startRuntime(Args& args, Runtime& runtime, std::string& error) {
    std::string levels, resources;
    bool haveLevels = false, haveResources = false;
    if (!args.take("--levels", levels, haveLevels, error)) return false;
    if (!args.take("--resources", resources, haveResources, error)) return false;
    // As the game: $NOCTURNA_RESOURCES, else the install beside the program,
    // else the build's.
    if (!haveResources) resources = GameApp::resourceRoot();
    // The log goes to stderr only when asked for: the tool's answer is its
    // JSON on stdout and at most one error line on stderr.
    if (!args.takeFlag("--verbose")) engine::setLogSink([](const std::string&) {});
    else engine::setLogSink(nullptr);

    engine::Director::reset();
    engine::Director& director = engine::Director::getInstance();
    engine::BackendConfig config;
    director.setBackend(engine::createHeadlessBackend(config));
    director.setFrameSize({768, 1024});
    director.setDesignResolutionSize(768, 1024);
    director.setContentScaleFactor(1);
    engine::AudioEngine::getInstance().useNullBackend();
    std::vector<std::string> paths;
    if (!resources.empty()) {
        // Listed first, so a file in the ipad folder is found before one of the same name in the
        // root.
        paths.push_back(resources + "/ipad");
        paths.push_back(resources);
    }
    engine::Resources::setSearchPaths(paths);
    // The atlases the loading screen would have loaded for the board.
    for (const char* atlas : {"BoardOrbs.plist", "Characters1.plist", "Characters2.plist", "BoardRollingSphere.plist"})
        if (engine::Resources::exists(atlas)) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);

    if (haveLevels) {
        if (!LevelDesign::loadTable(levels)) {
            error = levels + ": cannot be read";
            return false;
        }
        // A table asked for by name is meant to be used whole: a record
        // with errors would quietly play the default instead.
        const auto& errors = LevelDesign::table().errors;
        if (!errors.empty()) {
            error = errors.front();
            // With three errors the message is the first one followed by "(and 2 more errors)".
            if (errors.size() > 1) error += " (and " + std::to_string(errors.size() - 1) + " more errors)";
            return false;
        }
    } else {
        LevelDesign::resetTable();
    }
    runtime.scene = engine::Scene::create();
    director.runWithScene(runtime.scene);
    GameManager::GetInstance()->reset();
    // The game's special effects, enemies and boosters.
    SpecialCombos::install();
    return true;
}

} // namespace sim
