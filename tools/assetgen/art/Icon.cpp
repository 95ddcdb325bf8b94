/*
 * Draws one SVG document, a night tile with stars, a moon and a bottle, and writes it out as a
 * scalable file and as a PNG for each listed size. The SVG is built once, as a string, and
 * writeAppIcons saves that string and renders it again at each size, so the pictures differ in
 * resolution but not in design. The writer stops at the first failure and leaves the files already
 * written in place.
 */
#include "Icon.h"

#include <filesystem>
#include <fstream>

#include "../Raster.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen {

using namespace svg;
namespace style = art::style;

std::string appIconSvg() {
  Doc d(256, 256);
  d.box(true);
  // The tile: night sky, lighter toward the moon.
  const std::string sky = d.radial(30, 25, 90, 30, 25,
                                   {{0, style::violet}, {0.55, style::deepPurple}, {1, style::night}}, true);
  d.add(rect(4, 4, 92, 92, 20, "fill='" + sky + "' stroke='" + css(style::inkPurple) + "' stroke-width='2.5'"));
  // A few stars.
  Rng rng(31);
  // The generator has a fixed seed, so the seven stars land in the same places on each run.
  for (int i = 0; i < 7; ++i) {
    const double x = rng.range(14, 86), y = rng.range(12, 44), r = rng.range(1.2, 2.6);
    d.add(path(sparklePath(x, y, r * 1.6), "fill='" + css(style::cream) + "' opacity='0.85'"));
  }
  // The moon, upper left, with its glow.
  d.add(circle(32, 30, 20, "fill='" + css(style::moonYellow) + "' opacity='0.18'"));
  Lit moon;
  moon.shadow = 0.5;
  moon.rimWidth = 1.6;
  litShape(d, crescentPath(32, 30, 15, 40, 25, 12.5), style::moonYellow, moon);
  // The potion: a round bottle with a cork, glowing green.
  d.add(circle(60, 66, 27, "fill='" + css(style::slime) + "' opacity='0.16'"));
  Lit glass;
  glass.rimWidth = 2;
  // The bottle goes down before its liquid and cork, since later shapes cover earlier ones.
  litShape(d, "M53 34 L67 34 L67 46 C80 51 86 60 86 69 C86 83 74 92 60 92 C46 92 34 83 34 69 "
              "C34 60 40 51 53 46 Z",
           style::skullPurple, glass);
  litShape(d, "M38 70 C44 64 52 73 60 68 C68 63 76 72 82 68 C82 81 72 89 60 89 C48 89 38 81 38 70 Z",
           style::slime, Lit{0, 0.6, 0.9, 1.2, 0, 0});
  litShape(d, "M51 25 Q60 22 69 25 L68 37 Q60 39 52 37 Z", style::wood, Lit{0.4, 1, 0.5, 1.4, 1.5, 1.2});
  d.add(circle(52, 76, 2.6, "fill='" + css(style::cream) + "' opacity='0.8'"));
  d.add(circle(66, 80, 1.8, "fill='" + css(style::cream) + "' opacity='0.7'"));
  d.close();
  return d.str();
}

const std::vector<int>& appIconSizes() {
  static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
  return sizes;
}

bool writeAppIcons(const std::string& dir, const std::string& name, std::string& error) {
  namespace fs = std::filesystem;
  const std::string doc = appIconSvg();
  // This code is not looked at after create_directories: a folder that could not be made shows up
  // later, when the file in it cannot be opened.
  std::error_code ec;
  const fs::path scalable = fs::path(dir) / "hicolor" / "scalable" / "apps";
  fs::create_directories(scalable, ec);
  {
    std::ofstream out(scalable / (name + ".svg"), std::ios::binary);
    out << doc;
    if (!out) {
      error = "cannot write " + (scalable / (name + ".svg")).string();
      return false;
    }
  }
  for (int n : appIconSizes()) {
    const fs::path folder = fs::path(dir) / "hicolor" / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
    fs::create_directories(folder, ec);
    Surface s = renderSvg(doc, n, n, error);
    if (!s) return false;
    if (!writePng(s, (folder / (name + ".png")).string(), error)) return false;
  }
  return true;
}

}  // namespace assetgen
