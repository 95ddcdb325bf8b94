/*
 * Provides the random stream, clock, data folder, profile lock and system random bytes, mostly
 * from file-level state that the whole process shares. The random stream counts its draws, so a
 * seed and a count are enough to find a place in a seeded stream again. Overrides for time, UTC
 * offset and folder are empty until set, and are asked before the system. The profile lock lasts
 * while its descriptor stays open in lockFd.
 */
#include "engine/platform/Platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
// The browser's C library declares getrandom but does not have it; there
// /dev/urandom (the browser's crypto source) serves.
#if __has_include(<sys/random.h>) && !defined(__EMSCRIPTEN__)
#include <sys/random.h>
#define NOCTURNA_HAS_GETRANDOM 1
#endif
#include <sys/file.h>
#include <unistd.h>

namespace engine {

namespace {
std::mt19937& generator() {
    static std::mt19937 g(5489u);
    return g;
}
uint64_t seedUsed = 5489u;
uint64_t drawn = 0;
std::optional<int64_t> frozenNow;
std::optional<int> utcOffset;
std::optional<std::string> dataDirOverride;
} // namespace

uint32_t Random::next() {
    ++drawn;
    return static_cast<uint32_t>(generator()());
}

void Random::seed(uint64_t s) {
    // seed_seq uses 32 bits of each value, so the seed goes in as two halves; given whole, its
    // upper half would be lost.
    std::seed_seq seq{static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32)};
    generator().seed(seq);
    seedUsed = s;
    drawn = 0;
}

Random::Position Random::position() { return {seedUsed, drawn}; }

void Random::resume(Position at) {
    seed(at.seed);
    // For seed 7 and 3 draws this skips three numbers, so next() gives the fourth. The count is
    // set afterwards because seed() zeroes it.
    generator().discard(at.draws);
    drawn = at.draws;
}

void Random::seedFromOS() {
    std::random_device rd;
    // The clock is mixed in so that starts differ even where random_device repeats its values.
    // Going through seed() lets position() report the result.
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
        // The shifted time is read as UTC, so t = 0 with an offset of 3600 gives 01:00 on 1
        // January 1970. The offset is the same all year, with no daylight saving.
        std::time_t shifted = static_cast<std::time_t>(t + *utcOffset);
        gmtime_r(&shifted, &out);
    } else {
        std::time_t tt = static_cast<std::time_t>(t);
        localtime_r(&tt, &out);
    }
    return out;
}
void WallClock::setUtcOffsetOverride(std::optional<int> seconds) { utcOffset = seconds; }

std::string executableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::string();
    return exe.parent_path().string();
}

std::string DataDir::path() {
    // An override wins over the environment, and a variable set to an empty text counts as unset.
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
    // A failure is dropped here and the path returned all the same; ProfileLock::acquire reports a
    // folder that can't be used.
    std::filesystem::create_directories(dir, ec);
    return dir;
}
void DataDir::setOverride(const std::string& folder) { dataDirOverride = folder; }
void DataDir::clearOverride() { dataDirOverride.reset(); }

namespace {
int lockFd = -1;
std::string lockFolder;
} // namespace

ProfileLock::Result ProfileLock::acquire(const std::string& folder, std::string& why) {
    why.clear();
    // Answering early keeps the lock without a gap. For another folder the old lock is let go
    // first, and isn't taken back if the new one fails.
    if (lockFd >= 0 && lockFolder == folder) return Result::Held;
    release();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        why = "the data folder " + folder + " is not a folder and cannot be made one";
        return Result::NotWritable;
    }
    const std::string file = folder + "/" + kFileName;
    // No O_TRUNC: until the lock is ours the file may hold another process's id. O_CLOEXEC keeps a
    // started program from inheriting the descriptor, which could hold the lock after this process
    // ends.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "the data folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
        return Result::NotWritable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            why = "another copy of the game is using this profile (" + folder + ")";
            return Result::HeldByAnother;
        }
        why = "the data folder " + folder + " cannot be locked (" + std::strerror(err) + ")";
        return Result::NotWritable;
    }
    // The holder's process id, for a person who looks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
        why = "the data folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
        ::close(fd);
        return Result::NotWritable;
    }
    lockFd = fd;
    lockFolder = folder;
    return Result::Held;
}

void ProfileLock::release() {
    // Closing the descriptor drops the flock; the file itself stays in the folder.
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
    lockFolder.clear();
}

void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string SystemRandom::hex(int bytes) {
    // The clamp keeps n within buf: 0 gives 1 byte and 40 gives 32.
    const int n = bytes < 1 ? 1 : bytes > 32 ? 32 : bytes;
    unsigned char buf[32];
    int got = 0;
#ifdef NOCTURNA_HAS_GETRANDOM
    while (got < n) {
        const ssize_t r = ::getrandom(buf + got, static_cast<size_t>(n - got), 0);
        // Short reads and interruptions go round again; another error leaves the bytes got so far,
        // and the next source fills the rest.
        if (r > 0) got += static_cast<int>(r);
        else if (r < 0 && errno != EINTR) break;
    }
#endif
    if (got < n) {
        const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            while (got < n) {
                const ssize_t r = ::read(fd, buf + got, static_cast<size_t>(n - got));
                if (r > 0) got += static_cast<int>(r);
                else if (r == 0 || errno != EINTR) break;
            }
            ::close(fd);
        }
    }
    if (got < n) {
        std::random_device device; // the library's own source of the system's entropy
        for (; got < n; ++got) buf[got] = static_cast<unsigned char>(device());
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        // High half first: byte 175 gives 10 and 15, so "af".
        out += digits[buf[i] >> 4];
        out += digits[buf[i] & 15];
    }
    return out;
}

} // namespace engine
