// The settings store with a save the size of a player's full progress:
// typed reads, setting every level key, committing to disk, loading.

#include "engine/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-bench-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : ".";
}

std::string key(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// Every per-level key of the saved game, as saveLevelsForAndroid writes them.
void fillProgress(engine::SettingsStore& s, int salt) {
    for (int n = 1; n <= 120; ++n) {
        s.setInt(key("HighScoreLevel%i", n), n * 1000 + salt);
        s.setInt(key("StarsLevel%i", n), (n + salt) % 4);
        s.setBool(key("UniqueLevelStarted%i", n), true);
        s.setInt(key("MirrorHighscore%i", n), n * 900);
        s.setBool(key("levelUnlocked%i", n), true);
    }
    for (int n = 1; n <= 20; ++n) {
        s.setInt(key("HighScoreSecretLevel%i", n), n * 2000);
        s.setInt(key("StarsSecretLevel%i", n), 3);
        s.setBool(key("SecretLevelUnlocked%i", n), true);
        s.setBool(key("SecretLevelCompleted%i", n), true);
    }
}

void BM_ReadIntOfAFullSave(benchmark::State& state) {
    engine::SettingsStore s;
    fillProgress(s, 0);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.getInt(key("HighScoreLevel%i", n % 120 + 1), 0));
        ++n;
    }
}
BENCHMARK(BM_ReadIntOfAFullSave);

void BM_WriteEveryLevelKey(benchmark::State& state) {
    engine::SettingsStore s;
    int salt = 0;
    for (auto _ : state) fillProgress(s, ++salt);
}
BENCHMARK(BM_WriteEveryLevelKey);

// A commit includes two fsyncs; this shows what a flush after a level costs.
void BM_FlushAFullSave(benchmark::State& state) {
    const std::string folder = tempFolder();
    engine::SettingsStore s(folder + "/settings.json");
    int salt = 0;
    for (auto _ : state) {
        s.setInt("Lifes", ++salt % 6);
        fillProgress(s, salt);
        benchmark::DoNotOptimize(s.flush());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FlushAFullSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same commit handed to the writer thread: what the frame pays (the
// copy of the map), the disk's wait left to the writer. Each round waits
// for the last write outside the timing, so every commit is a real one.
void BM_FlushAFullSaveInBackground(benchmark::State& state) {
    const std::string folder = tempFolder();
    engine::SettingsStore s(folder + "/settings.json");
    s.setBackgroundWrites(true);
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.waitForWrites();
        s.setInt("Lifes", ++salt % 6);
        fillProgress(s, salt);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.flushInBackground());
    }
    s.waitForWrites();
    if (s.isDirty()) state.SkipWithError("the last write did not land");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FlushAFullSaveInBackground)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadAFullSave(benchmark::State& state) {
    const std::string folder = tempFolder();
    const std::string path = folder + "/settings.json";
    {
        engine::SettingsStore s(path);
        fillProgress(s, 1);
        s.flush();
    }
    for (auto _ : state) {
        engine::SettingsStore s(path);
        benchmark::DoNotOptimize(s.size());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadAFullSave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
