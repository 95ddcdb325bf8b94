/*
 * Keeps replays as numbered files, with the folder itself as the only index. kept() rebuilds the
 * list from the file names on every call, and save() and list() both work from it. save() takes
 * the next number, writes under a temporary name, renames, then prunes.
 */
#include "game/level/ReplayStore.h"

#include "engine/platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ReplayStore {

namespace {

constexpr const char* kSuffix = ".replay";

// The sequence number a kept file's name starts with; -1 for other files.
long long sequenceOf(const std::string& name) {
    // The suffix is 7 characters, so 8 is the shortest name with anything before it. Names ending
    // in ".part" fail here too.
    if (name.size() < 8 || name.substr(name.size() - 7) != kSuffix) return -1;
    long long n = 0;
    size_t i = 0;
    // Stopping at 12 digits keeps n from overflowing; a 13th digit is then found where the '-'
    // must be, and the name is refused. "000042-level-7-..." gives 42.
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 12; ++i) n = n * 10 + (name[i] - '0');
    return i > 0 && i < name.size() && name[i] == '-' ? n : -1;
}

struct Kept {
    long long sequence;
    fs::path path;
    bool best;
};

std::vector<Kept> kept() {
    std::vector<Kept> out;
    std::error_code ec;
    // A folder that can't be opened sets ec and yields an empty list, as before the first save.
    for (const auto& entry : fs::directory_iterator(folder(), ec)) {
        const std::string name = entry.path().filename().string();
        const long long n = sequenceOf(name);
        if (n < 0) continue;
        out.push_back({n, entry.path(), name.find("-best.replay") != std::string::npos});
    }
    // The directory comes in no set order. Comparing numbers, not names, keeps 1000000 after
    // 999999.
    std::sort(out.begin(), out.end(), [](const Kept& a, const Kept& b) { return a.sequence < b.sequence; });
    return out;
}

} // namespace

std::string folder() { return (fs::path(engine::DataDir::path()) / "replays").string(); }

std::string save(const Replay& replay, bool personalBest, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder(), ec);
    std::vector<Kept> files = kept();
    // One past the highest number, so gaps are not filled: files 3 and 7 give 8.
    const long long sequence = files.empty() ? 1 : files.back().sequence + 1;
    char name[96];
    std::snprintf(name, sizeof name, "%06lld-level-%d-%s%s%s", sequence, replay.level,
                  Replay::outcomeName(replay.outcome), personalBest ? "-best" : "", kSuffix);
    const fs::path path = fs::path(folder()) / name;
    // A write cut short leaves only a ".part" file, which kept() skips.
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << replay.write();
        // Flushing brings a late write error out before the test below.
        out.flush();
        if (!out) {
            error = "cannot write " + part.string();
            fs::remove(part, ec);
            return "";
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        fs::remove(part, ec);
        return "";
    }
    // It has the highest number, so adding it at the end keeps the list sorted.
    files.push_back({sequence, path, personalBest});
    // The newest kKept stay; older ones only when they are personal bests.
    if (files.size() > kKept) {
        // With 23 files, i runs over the 3 oldest. A best among them stays, so the folder can hold
        // more than kKept. A failed removal doesn't fail the save.
        for (size_t i = 0; i + kKept < files.size(); ++i)
            if (!files[i].best) fs::remove(files[i].path, ec);
    }
    return path.string();
}

bool load(const std::string& path, Replay& out, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = path + " is a folder, not a replay";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + " cannot be read";
        return false;
    }
    std::string text;
    char buf[65536];
    // The last, partly filled read fails but still has a count, so its bytes are kept.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Stops a huge file from filling memory; text may pass the limit by up to one buffer.
        if (text.size() > Replay::kMaxBytes) break;
    }
    std::string why;
    if (!Replay::parse(text, out, why)) {
        error = path + " " + why;
        return false;
    }
    return true;
}

std::vector<std::string> list() {
    std::vector<std::string> out;
    for (const Kept& k : kept()) out.push_back(k.path.string());
    return out;
}

} // namespace ReplayStore
