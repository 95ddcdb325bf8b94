// The real desktop game under Xvfb, as a player's machine runs it: a window
// on an X server, dummy audio, both of SDL's renderers (GL through Mesa, and
// SDL's software renderer). Each benchmark launches the game twice, for 60
// and for 600 frames, and reports:
//   first_frame_ms  exec to the first presented frame (the 60-frame run)
//   window_ms       exec to the window made
//   cpu_ms_frame    (CPU of the 600-frame run - CPU of the 60-frame run) / 540
//   cpu_ms_s        the same CPU per second of game time (540 frames are 9 s):
//                   what the game costs while it runs, resting or not
//   fps             frames presented per second over those 540 frames (the
//                   game presents only pictures that changed: a scene with
//                   still moments shows fewer, and one at rest none)
//   rests_s         times per second the game went to sleep at rest over
//                   those 540 frames: each one ends with a wake-up (the idle
//                   game's wake-ups per second)
//   rss_mb, pss_mb  memory at the end of the 600-frame run (on the map, or in
//                   the level named)
// The scenes: the map and level 1 (its tutorial hand always moves), and
// level 12 left alone (the board at rest, then the hint now and then): the
// game rests while nothing moves, so this shows what an idle level costs.
//   peak_rss_mb     the 600-frame run's peak resident size
// The floor: each iteration also runs a bare SDL program of its own (bare_sdl,
// built with the benchmarks: a 720x1280 window, one 512x512 PNG drawn, one
// present) on the same renderer, and reports
//   floor_first_frame_ms, floor_peak_rss_mb   the bare program's figures
//   first_frame_x, peak_rss_x, rss_x          the game's figure / the floor's
//   first_frame_over_ms, peak_rss_over_mb     the game's figure - the floor's
// so that what the game costs above what any SDL program pays is measured in
// the same run, never assumed.
// Absolute figures on a shared machine are noisy: run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true and read
// the medians.
//
// The game is pinned to NOCTURNA_BENCH_CORES cores (2 unless set; 0 leaves it
// free), the first ones this process may use. NOCTURNA_BINARY picks another
// build of the game (to measure an older one side by side).

#include "Xvfb.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef NOCTURNA_DESKTOP_BINARY
#define NOCTURNA_DESKTOP_BINARY "nocturna"
#endif
#ifndef NOCTURNA_BARE_SDL_BINARY
#define NOCTURNA_BARE_SDL_BINARY "bare_sdl"
#endif

namespace {

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string binary() {
    const char* env = std::getenv("NOCTURNA_BINARY");
    return env && *env ? env : NOCTURNA_DESKTOP_BINARY;
}

// Frames of the long run (600; CI's brief pass asks for fewer with
// NOCTURNA_BENCH_FRAMES so it only checks that the benchmark still works).
int longRunFrames() {
    const char* env = std::getenv("NOCTURNA_BENCH_FRAMES");
    const int n = env && *env ? std::atoi(env) : 600;
    return n > 60 ? n : 600;
}

int pinnedCores() {
    const char* env = std::getenv("NOCTURNA_BENCH_CORES");
    if (!env || !*env) return 2;
    return std::atoi(env);
}

struct Run {
    bool ok = false;
    std::string error;
    double cpuSeconds = 0;   // user + system
    double peakRssMb = 0;
    std::map<std::string, long long> timing; // the game's "nocturna-timing" lines
    long long start = 0;     // monotonic ns just before exec
};

Run launch(const std::string& program, const std::vector<std::string>& args, bool software,
           const std::string& dataDir) {
    Run run;
    Xvfb& x = Xvfb::get();
    if (x.display().empty()) {
        run.error = x.error();
        return run;
    }
    int err[2];
    if (::pipe(err) != 0) {
        run.error = "no pipe";
        return run;
    }
    const int cores = pinnedCores();
    run.start = monotonicNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(err[0]);
        ::dup2(err[1], 2);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        if (cores > 0) {
            cpu_set_t mine, pin;
            CPU_ZERO(&pin);
            if (::sched_getaffinity(0, sizeof mine, &mine) == 0) {
                int taken = 0;
                for (int c = 0; c < CPU_SETSIZE && taken < cores; ++c)
                    if (CPU_ISSET(c, &mine)) {
                        CPU_SET(c, &pin);
                        ++taken;
                    }
                ::sched_setaffinity(0, sizeof pin, &pin);
            }
        }
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("NOCTURNA_DATA_DIR", dataDir.c_str(), 1);
        if (software) {
            ::setenv("SDL_RENDER_DRIVER", "software", 1);
        } else {
            ::unsetenv("SDL_RENDER_DRIVER");
        }
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    if (pid < 0) {
        ::close(err[0]);
        run.error = "no fork";
        return run;
    }
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buf, static_cast<size_t>(n));
    ::close(err[0]);
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "the program failed (" + program + "): " + text.substr(0, 300);
        return run;
    }
    run.cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                     static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    run.peakRssMb = static_cast<double>(use.ru_maxrss) / 1024.0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, key;
        long long value = 0;
        if (words >> tag >> key >> value && tag == "nocturna-timing") run.timing[key] = value;
    }
    for (const char* key : {"window", "first-frame", "end", "presented", "rss-kb", "pss-kb"}) {
        if (!run.timing.count(key)) {
            run.error = std::string("the game printed no '") + key + "' timing (an older build without --timings?)";
            return run;
        }
    }
    run.ok = true;
    return run;
}

Run launch(const std::vector<std::string>& args, bool software, const std::string& dataDir) {
    return launch(binary(), args, software, dataDir);
}

// The bare program's picture, written once per benchmark into the data folder.
std::string floorPicture(const std::filesystem::path& dataDir, std::string& error) {
    const std::string path = (dataDir / "floor.png").string();
    const std::string command = std::string("'") + NOCTURNA_BARE_SDL_BINARY + "' --make '" + path + "'";
    if (std::system(command.c_str()) != 0) error = "the bare SDL program could not write its picture";
    return path;
}

// `level` 0: the map.
void BM_Desktop(benchmark::State& state, int level, bool software) {
    namespace fs = std::filesystem;
    const fs::path dataDir = fs::temp_directory_path() / ("nocturna-bench-" + std::to_string(::getpid()));
    fs::create_directories(dataDir);
    std::vector<std::string> common{"--timings", "--seed", "7"};
    if (level > 0) {
        common.push_back("--level");
        common.push_back(std::to_string(level));
    }
    std::string error;
    const std::string picture = floorPicture(dataDir, error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A first run makes the profile, so every measured run starts alike.
    {
        auto args = common;
        args.insert(args.end(), {"--frames", "30"});
        Run warm = launch(args, software, dataDir.string());
        if (!warm.ok) {
            state.SkipWithError(warm.error.c_str());
            return;
        }
    }
    for (auto _ : state) {
        auto shortArgs = common, longArgs = common;
        shortArgs.insert(shortArgs.end(), {"--frames", "60"});
        const int longFrames = longRunFrames();
        longArgs.insert(longArgs.end(), {"--frames", std::to_string(longFrames)});
        Run bare = launch(NOCTURNA_BARE_SDL_BINARY, {picture}, software, dataDir.string());
        Run a = bare.ok ? launch(shortArgs, software, dataDir.string()) : bare;
        Run b = a.ok ? launch(longArgs, software, dataDir.string()) : a;
        if (!bare.ok || !a.ok || !b.ok) {
            state.SkipWithError((!bare.ok ? bare.error : !a.ok ? a.error : b.error).c_str());
            break;
        }
        const double firstFrameMs = static_cast<double>(a.timing["first-frame"] - a.start) / 1e6;
        state.SetIterationTime(firstFrameMs / 1000.0);
        state.counters["first_frame_ms"] = firstFrameMs;
        state.counters["window_ms"] = static_cast<double>(a.timing["window"] - a.start) / 1e6;
        const double frames = static_cast<double>(b.timing["presented"] - a.timing["presented"]);
        const double wall = static_cast<double>((b.timing["end"] - b.timing["first-frame"]) -
                                                (a.timing["end"] - a.timing["first-frame"])) / 1e9;
        state.counters["cpu_ms_frame"] = (b.cpuSeconds - a.cpuSeconds) * 1000.0 / (longFrames - 60);
        state.counters["cpu_ms_s"] = (b.cpuSeconds - a.cpuSeconds) * 1000.0 / ((longFrames - 60) / 60.0);
        state.counters["fps"] = wall > 0 ? frames / wall : 0;
        // Older builds print no rest count.
        if (a.timing.count("rests") && b.timing.count("rests"))
            state.counters["rests_s"] = wall > 0 ? static_cast<double>(b.timing["rests"] - a.timing["rests"]) / wall : 0;
        state.counters["rss_mb"] = static_cast<double>(b.timing["rss-kb"]) / 1024.0;
        state.counters["pss_mb"] = static_cast<double>(b.timing["pss-kb"]) / 1024.0;
        state.counters["peak_rss_mb"] = b.peakRssMb;
        const double floorFirstMs = static_cast<double>(bare.timing["first-frame"] - bare.start) / 1e6;
        const double floorRssMb = static_cast<double>(bare.timing["rss-kb"]) / 1024.0;
        state.counters["floor_first_frame_ms"] = floorFirstMs;
        state.counters["floor_peak_rss_mb"] = bare.peakRssMb;
        state.counters["first_frame_x"] = floorFirstMs > 0 ? firstFrameMs / floorFirstMs : 0;
        state.counters["first_frame_over_ms"] = firstFrameMs - floorFirstMs;
        state.counters["peak_rss_x"] = bare.peakRssMb > 0 ? b.peakRssMb / bare.peakRssMb : 0;
        state.counters["peak_rss_over_mb"] = b.peakRssMb - bare.peakRssMb;
        state.counters["rss_x"] = floorRssMb > 0 ? state.counters["rss_mb"] / floorRssMb : 0;
    }
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
}

BENCHMARK_CAPTURE(BM_Desktop, map_gl, 0, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Desktop, level_gl, 1, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Desktop, idle_level_gl, 12, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Desktop, map_software, 0, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Desktop, level_software, 1, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Desktop, idle_level_software, 12, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
