/*
 * Decides whether a resource folder can be used and, if not, puts one sentence about the first
 * problem found into the caller's string. The paths of sounds, atlases and pictures come from the
 * same step lists the loading scene preloads, so a resource added there is checked here too. The
 * level table is loaded and judged first; then each gathered path goes through fault, which looks
 * at existence, type, size and leading bytes. On success the caller's string is left untouched.
 */
#include "game/start/ResourceCheck.h"

#include "game/leveldata/LevelTable.h"
#include "game/start/Loading.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The first bytes a file of its kind must start with (empty: anything).
std::vector<std::string> signaturesFor(const std::string& name) {
    if (endsWith(name, ".png")) return {std::string("\x89PNG\r\n\x1a\n", 8)};
    if (endsWith(name, ".ogg")) return {"OggS"};
    if (endsWith(name, ".wav")) return {"RIFF"};
    // The length is given because the text begins with a zero byte: built from the bare literal
    // the string would be empty, and an empty signature matches every file.
    if (endsWith(name, ".ttf")) return {std::string("\x00\x01\x00\x00", 4), "OTTO", "true"};
    if (endsWith(name, ".plist")) return {"{", "<?xml", "<plist"};
    if (endsWith(name, ".fnt")) return {"info "};
    return {};
}

// "" when `path` is a whole file of its kind, else what is wrong with it.
std::string fault(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return "is missing";
    if (!fs::is_regular_file(path, ec)) return "is not a file";
    // On failure file_size returns a huge value, not 0, so ec is tested as well, after the call
    // that sets it.
    if (fs::file_size(path, ec) == 0 || ec) return "is empty";
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    // A file shorter than 8 bytes makes read fail but still sets gcount, so a 5-byte file is
    // judged by its 5 bytes; only a read that yields nothing is refused.
    if (!in.read(head, sizeof head) && in.gcount() == 0) return "cannot be read";
    const std::string start(head, static_cast<size_t>(in.gcount()));
    const auto sigs = signaturesFor(path.filename().string());
    if (sigs.empty()) return "";
    for (const auto& s : sigs)
        if (start.compare(0, s.size(), s) == 0) return "";
    return "is damaged (not a " + path.extension().string().substr(1) + " file)";
}

// The sound file for a name the game asks for ("X.mp3" is played from "X.ogg"
// or "X.wav").
fs::path soundFile(const fs::path& root, const std::string& name) {
    const std::string base = name.substr(0, name.rfind('.'));
    std::error_code ec;
    for (const char* ext : {".ogg", ".wav"})
        if (fs::exists(root / (base + ext), ec)) return root / (base + ext);
    // With neither file present the .ogg path is returned, so that fault can report it as missing.
    return root / (base + ".ogg");
}

} // namespace

bool ResourceCheck::check(const std::string& rootText, std::string& problem) {
    const fs::path root = rootText.empty() ? fs::path(".") : fs::path(rootText);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        problem = "the folder of the game's resources, " + root.string() + ", is missing";
        return false;
    }
    // True means the file is at fault, and only then is problem written.
    auto bad = [&](const fs::path& p) {
        const std::string why = fault(p);
        if (why.empty()) return false;
        problem = p.string() + " " + why;
        return true;
    };
    std::vector<fs::path> files;
    files.push_back(root / "levels.txt");
    for (const char* font : {"Arial-BoldMT.ttf", "Magic School One.ttf", "Lucida Calligraphy.ttf"})
        files.push_back(root / font);
    for (const auto& step : Loading::steps())
        for (const char* s : step.sounds) files.push_back(soundFile(root, s));
    // Every size class's pictures: a window can change class as it is resized.
    for (const char* folder : {"ipadhd", "ipad", "iphone4"}) {
        const fs::path dir = root / folder;
        files.push_back(dir / "LoadingBackground.png");
        files.push_back(dir / "font.fnt");
        files.push_back(dir / "font_0.png");
        for (const char* atlas : {"BigBoosters2.plist"}) files.push_back(dir / atlas);
        for (const auto& step : Loading::steps()) {
            for (const char* atlas : step.atlases) {
                const std::string a = atlas;
                files.push_back(dir / a);
                // Dropping 6 characters removes ".plist", so "X.plist" also requires "X.png"
                // beside it.
                files.push_back(dir / (a.substr(0, a.size() - 6) + ".png"));
            }
            for (const char* t : step.textures) files.push_back(dir / t);
        }
    }
    // The levels are the game: a table without any is told first, whatever
    // else is missing.
    if (!bad(root / "levels.txt")) {
        const LevelTable table = LevelTable::load((root / "levels.txt").string());
        if (table.records.empty()) {
            problem = "no level to play: " +
                      (table.errors.empty() ? (root / "levels.txt").string() + ": holds no level" : table.errors.front());
            return false;
        }
        // Some levels were read but the table also reported errors: a partly readable table is
        // refused too, with its first error quoted.
        if (!table.errors.empty()) {
            problem = (root / "levels.txt").string() + " is damaged (" + table.errors.front() + ")";
            return false;
        }
    } else {
        return false;
    }
    // The order of files decides which problem is reported when several exist: fonts, then sounds,
    // then each picture folder.
    for (const auto& f : files)
        if (bad(f)) return false;
    return true;
}
