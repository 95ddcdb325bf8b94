#include "engine/platform/Platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace engine {

namespace {
std::mt19937& generator() {
    static std::mt19937 g(5489u);
    return g;
}
std::optional<int64_t> frozenNow;
std::optional<int> utcOffset;
std::optional<std::string> dataDirOverride;
} // namespace

uint32_t Random::next() { return static_cast<uint32_t>(generator()()); }

void Random::seed(uint64_t s) {
    std::seed_seq seq{static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32)};
    generator().seed(seq);
}

void Random::seedFromOS() {
    std::random_device rd;
    seed((static_cast<uint64_t>(rd()) << 32) ^ rd() ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

int64_t WallClock::now() {
    if (frozenNow) return *frozenNow;
    return static_cast<int64_t>(std::time(nullptr));
}
void WallClock::set(int64_t t) { frozenNow = t; }
void WallClock::advance(int64_t seconds) {
    if (frozenNow) *frozenNow += seconds;
}
void WallClock::useSystem() { frozenNow.reset(); }
bool WallClock::isFrozen() { return frozenNow.has_value(); }

std::tm WallClock::localTime(int64_t t) {
    std::tm out{};
    if (utcOffset) {
        std::time_t shifted = static_cast<std::time_t>(t + *utcOffset);
        gmtime_r(&shifted, &out);
    } else {
        std::time_t tt = static_cast<std::time_t>(t);
        localtime_r(&tt, &out);
    }
    return out;
}
void WallClock::setUtcOffsetOverride(std::optional<int> seconds) { utcOffset = seconds; }

std::string DataDir::path() {
    std::string dir;
    if (dataDirOverride) {
        dir = *dataDirOverride;
    } else if (const char* env = std::getenv("NOCTURNA_DATA_DIR"); env && *env) {
        dir = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        dir = std::string(xdg) + "/nocturna";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::string(home) + "/.local/share/nocturna";
    } else {
        dir = "./nocturna-data";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}
void DataDir::setOverride(const std::string& folder) { dataDirOverride = folder; }
void DataDir::clearOverride() { dataDirOverride.reset(); }

} // namespace engine
