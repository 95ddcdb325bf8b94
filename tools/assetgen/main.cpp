// assetgen: draws Nocturna's pictures, atlases, fonts and sounds into a
// resource folder. Usage:
//   assetgen --manifest assets/manifest.txt --map assets/worldmap.txt --out DIR
//            [--jobs N] [--no-gallery] [--force] [--verbose]
//   assetgen --icons DIR     the application icon in the desktop's sizes
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "Generator.h"
#include "art/Icon.h"

int main(int argc, char** argv) {
  assetgen::Options opt;
  opt.jobs = std::max(1u, std::min(3u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "assetgen: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--manifest") opt.manifestPath = value();
    else if (a == "--map") opt.mapPlanPath = value();
    else if (a == "--out") opt.outDir = value();
    else if (a == "--jobs") opt.jobs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--no-gallery") opt.gallery = false;
    else if (a == "--force") opt.force = true;
    else if (a == "--verbose") opt.verbose = true;
    else if (a == "--icons") {
      const std::string dir = value();
      std::string error;
      if (!assetgen::writeAppIcons(dir, "nocturna", error)) {
        std::fprintf(stderr, "assetgen: error: %s\n", error.c_str());
        return 1;
      }
      return 0;
    }
    else {
      std::fprintf(stderr, "assetgen: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (opt.manifestPath.empty() || opt.outDir.empty()) {
    std::fprintf(stderr, "usage: assetgen --manifest FILE [--map FILE] --out DIR [--jobs N] [--no-gallery] [--force]\n");
    return 2;
  }
  assetgen::Report r = assetgen::generate(opt);
  for (const auto& e : r.errors) std::fprintf(stderr, "assetgen: error: %s\n", e.c_str());
  std::printf("assetgen: %d pictures drawn (%d up to date), %d atlases built (%d up to date), "
              "%d fonts (%d up to date), %d sounds (%d up to date), %d galleries in %.1f s\n",
              r.picturesDrawn, r.picturesKept, r.atlasesBuilt, r.atlasesKept, r.fontsBuilt, r.fontsKept,
              r.soundsBuilt, r.soundsKept, r.galleriesBuilt, r.seconds);
  return r.errors.empty() ? 0 : 1;
}
