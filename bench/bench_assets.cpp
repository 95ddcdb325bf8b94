// The whole asset generation from clean: every picture in three classes,
// the atlases, fonts, sounds and galleries, into a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include <unistd.h>

#include "Generator.h"

namespace {

void BM_GenerateAllAssets(benchmark::State& state) {
  namespace fs = std::filesystem;
  // The process id in the name gives two runs at the same time a folder each, so the deletes below
  // can't hit the other's files.
  fs::path out = fs::temp_directory_path() / ("nocturna-bench-assets-" + std::to_string(::getpid()));
  assetgen::Options o;
  o.manifestPath = std::string(NOCTURNA_ASSET_SOURCE_DIR) + "/manifest.txt";
  o.mapPlanPath = std::string(NOCTURNA_ASSET_SOURCE_DIR) + "/worldmap.txt";
  o.outDir = out.string();
  o.jobs = static_cast<int>(state.range(0));
  assetgen::Report r;
  for (auto _ : state) {
    // Clearing the folder stays off the clock; without it a second run would find the first one's
    // output.
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    r = assetgen::generate(o);
  }
  if (!r.errors.empty()) state.SkipWithError(r.errors[0].c_str());
  state.counters["pictures"] = r.picturesDrawn;
  state.counters["atlases"] = r.atlasesBuilt;
  state.counters["sounds"] = r.soundsBuilt;
  state.counters["fonts"] = r.fontsBuilt;
  fs::remove_all(out);
}
// By default the CPU time is that of the benchmark's own thread, which would miss work done on
// others, so real time counts.
BENCHMARK(BM_GenerateAllAssets)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
