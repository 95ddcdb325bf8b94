#pragma once
// Platform services the game may use: the one random source, wall-clock and
// local calendar time, and the user's data folder. Tests and tools set all
// three explicitly so any run can be replayed.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace engine {

// The single 32-bit uniform random source. The game never seeds it; the app
// seeds it from the OS at start, tests and tools seed it with a number.
// A value in 0..n-1 is taken as random() % n.
class Random {
public:
    static uint32_t next();
    static void seed(uint64_t seed);
    static void seedFromOS();
    // Where the stream stands: the seed it was last seeded with and how
    // many numbers were drawn since. Reading it draws nothing; seeding with
    // the seed and skipping the draws (resume) gives the same numbers again,
    // so a level can be replayed from where the source stood at its start.
    struct Position {
        uint64_t seed = 0;
        uint64_t draws = 0;
    };
    static Position position();
    static void resume(Position at);
};

// Random bytes from the operating system (getrandom, else /dev/urandom), for
// ids that must not repeat across devices and launches. It never touches
// Random above, whose sequence replays and tests depend on.
class SystemRandom {
public:
    // `bytes` random bytes as 2 * bytes lowercase hex digits (1 to 32 bytes).
    static std::string hex(int bytes);
};

// Wall-clock time in whole seconds since the Unix epoch, and local time.
// Tests freeze it with set() and move it with advance().
class WallClock {
public:
    static int64_t now();
    static void set(int64_t secondsSinceEpoch);   // freeze at this instant
    static void advance(int64_t seconds);         // only while frozen
    static void useSystem();                      // back to the OS clock
    static bool isFrozen();
    // Local calendar time of `t`. A fixed UTC offset can be set for tests.
    static std::tm localTime(int64_t t);
    static void setUtcOffsetOverride(std::optional<int> seconds);
};

// The folder the game writes to: $NOCTURNA_DATA_DIR, else
// $XDG_DATA_HOME/nocturna, else ~/.local/share/nocturna. Created on demand.
class DataDir {
public:
    static std::string path();
    static void setOverride(const std::string& folder); // tests, second profile
    static void clearOverride();
};

// One game per profile: an advisory lock on "nocturna.lock" in the data
// folder, held by the process until it ends. A second copy of the game on the
// same profile finds it taken and must not save (it would overwrite the
// first copy's progress with its own older state). Taking it also proves the
// folder can be written.
// The folder of the running program (from /proc/self/exe); empty when the
// system does not say. An installed game finds its data relative to it.
std::string executableFolder();

class ProfileLock {
public:
    static constexpr const char* kFileName = "nocturna.lock";
    enum class Result {
        Held,          // this process holds the profile
        HeldByAnother, // another process holds it
        NotWritable,   // the folder cannot be made or written
    };
    // Takes the lock of `folder` (again answers Held when this process has
    // it already). `why` gets the reason in words for the player when the
    // answer is not Held.
    static Result acquire(const std::string& folder, std::string& why);
    // Lets it go (tests; the end of the process lets it go too).
    static void release();
};

// A file-size limit (RLIMIT_FSIZE, as `prlimit --fsize` sets) ends a process
// that writes past it with SIGXFSZ, before any caller can see an error.
// With the signal ignored the write fails instead (EFBIG), and the caller
// handles it as a full disk: the settings store keeps the previous file and
// tells the player why nothing is saved. Entry points call this once, first.
void ignoreFileSizeSignal();

} // namespace engine
