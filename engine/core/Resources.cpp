#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
std::vector<std::string>& paths() {
    static std::vector<std::string> p;
    return p;
}
} // namespace

void Resources::setSearchPaths(std::vector<std::string> folders) { paths() = std::move(folders); }
const std::vector<std::string>& Resources::searchPaths() { return paths(); }

std::string Resources::fullPath(const std::string& name) {
    if (name.empty()) return "";
    std::error_code ec;
    if (name.front() == '/') return std::filesystem::is_regular_file(name, ec) ? name : "";
    for (const auto& folder : paths()) {
        std::string candidate = folder.empty() ? name : folder + "/" + name;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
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
