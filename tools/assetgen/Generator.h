// Fills a resource folder from the manifest: every picture and atlas per
// resolution class, the bitmap fonts, the TrueType fonts and the sounds, and
// a gallery sheet per class. Outputs whose inputs did not change are kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

struct Options {
  std::string manifestPath;
  std::string mapPlanPath;
  std::string outDir;
  int jobs = 2;
  bool gallery = true;
  bool force = false;    // redraw everything
  bool verbose = false;
};

struct Report {
  int picturesDrawn = 0, picturesKept = 0;
  int atlasesBuilt = 0, atlasesKept = 0;
  int fontsBuilt = 0, fontsKept = 0;
  int soundsBuilt = 0, soundsKept = 0;
  int galleriesBuilt = 0;
  double seconds = 0;
  std::vector<std::string> errors;
};

Report generate(const Options& opt);

// Runs tasks on `jobs` threads and waits for all of them.
void runParallel(std::vector<std::function<void()>>& tasks, int jobs);

}  // namespace assetgen
