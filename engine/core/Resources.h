#pragma once
// Where the game's files are found: an ordered list of folders searched for
// a relative name (the resolution class's folder first, then the shared
// root). Absolute names are used as they are.

#include <string>
#include <vector>

namespace engine {

class Resources {
public:
    static void setSearchPaths(std::vector<std::string> folders);
    // Changes whenever the search paths do: callers that keep what they
    // looked up keep it only for one generation.
    static unsigned generation();
    static const std::vector<std::string>& searchPaths();
    // Full path of the first match, or "" when no folder has it.
    static std::string fullPath(const std::string& name);
    static bool exists(const std::string& name) { return !fullPath(name).empty(); }
    // Whole file, or false when it cannot be read.
    static bool readFile(const std::string& name, std::string& out);
};

} // namespace engine
