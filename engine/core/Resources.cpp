#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace engine {

namespace {
std::vector<std::string>& paths() {
    static std::vector<std::string> p;
    return p;
}
// Names found before, so that pictures and fonts made again and again (score
// labels, particles) do not ask the file system each time. Misses are not
// kept: a file may appear later.
std::unordered_map<std::string, std::string>& found() {
    static std::unordered_map<std::string, std::string> f;
    return f;
}
unsigned& generationCounter() {
    static unsigned g = 0;
    return g;
}
} // namespace

void Resources::setSearchPaths(std::vector<std::string> folders) {
    paths() = std::move(folders);
    found().clear();
    ++generationCounter();
}

unsigned Resources::generation() { return generationCounter(); }
const std::vector<std::string>& Resources::searchPaths() { return paths(); }

std::string Resources::fullPath(const std::string& name) {
    if (name.empty()) return "";
    std::error_code ec;
    if (name.front() == '/') return std::filesystem::is_regular_file(name, ec) ? name : "";
    if (auto it = found().find(name); it != found().end()) return it->second;
    for (const auto& folder : paths()) {
        std::string candidate = folder.empty() ? name : folder + "/" + name;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            found().emplace(name, candidate);
            return candidate;
        }
    }
    return "";
}

bool Resources::readFile(const std::string& name, std::string& out) {
    std::string path = fullPath(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

} // namespace engine
