// Account pictures of the stand-in social network: a small portrait per
// account, drawn from its name so that every account keeps its own face
// (sky, skin, hat and cloak colours, a hat or a hood, a charm). Served by nocturna-server's social role, never stored as files.
#include <cstdint>
#include <string>

#include "Art.h"
#include "Avatar.h"
#include "Raster.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen {

using namespace svg;

namespace {

uint64_t fnv(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string avatarSvg(const std::string& seed, int size) {
  static const char* skies[] = {"#3b1f66", "#1f3566", "#4a1a3a", "#1d4a45", "#5a2a12", "#2b2b55"};
  static const char* skins[] = {"#f2d2b6", "#d9a47c", "#a86b45", "#7a4a2c", "#c8e0b0", "#e8c8f0"};
  static const char* hats[] = {"#6a2fa0", "#1c1c2a", "#a02f4a", "#2f7a4a", "#d07a1a", "#2f4aa0"};
  const uint64_t h = fnv(seed);
  auto pick = [&](int shift, int n) { return static_cast<int>((h >> shift) % static_cast<uint64_t>(n)); };
  const Color sky = hex(skies[pick(0, 6)]);
  const Color skin = hex(skins[pick(8, 6)]);
  const Color hat = hex(hats[pick(16, 6)]);
  const bool hood = pick(24, 3) == 0;
  const double eyeGap = 7 + pick(28, 4);

  Doc d(size, size);
  d.box(true);
  const std::string bg = d.radial(50, 35, 70, 50, 30, {{0, lighten(sky, 0.35)}, {1, darken(sky, 0.35)}}, true);
  d.add(rect(0, 0, 100, 100, 10, "fill='" + bg + "'"));
  // A moon behind the head.
  d.add(path(crescentPath(80, 20, 10, 85, 16, 8), "fill='#fff2b0' opacity='0.8'"));
  // Cloak and shoulders.
  d.add(path("M14,100 C16,76 32,68 50,68 C68,68 84,76 86,100 Z", f("fill='%s'", css(darken(hat, 0.2)).c_str())));
  // Face.
  d.add(circle(50, 54, 19, f("fill='%s' stroke='%s' stroke-width='1.5'", css(skin).c_str(),
                             css(darken(skin, 0.35)).c_str())));
  d.add(circle(50 - eyeGap, 52, 2.6, "fill='#1a0a20'"));
  d.add(circle(50 + eyeGap, 52, 2.6, "fill='#1a0a20'"));
  d.add(path("M42,62 Q50,68 58,62", "fill='none' stroke='#5a2020' stroke-width='2' stroke-linecap='round'"));
  if (hood) {
    d.add(path("M28,60 C26,34 38,22 50,22 C62,22 74,34 72,60 C66,44 58,38 50,38 C42,38 34,44 28,60 Z",
               f("fill='%s'", css(hat).c_str())));
  } else {
    d.add(ellipse(50, 40, 30, 6, f("fill='%s'", css(darken(hat, 0.15)).c_str())));
    d.add(path("M34,40 L56,6 L66,40 Z", f("fill='%s'", css(hat).c_str())));
    d.add(path("M36,35 L64,35 L65,40 L35,40 Z", "fill='#ffc93c'"));
  }
  // A charm on the cloak: its shape and colour are the account's too. (No
  // letters: text would pull in the font machinery for every picture.)
  static const char* charms[] = {"#ffc93c", "#7fe0ff", "#ff7fb0", "#b0ff7f"};
  const std::string charm = f("fill='%s' stroke='#3b1f66' stroke-width='1.2'", charms[pick(40, 4)]);
  if (pick(44, 2) == 0) d.add(path(starPath(50, 86, 8, 3.5, 5), charm));
  else d.add(path(crescentPath(50, 86, 7, 53, 83, 6), charm));
  d.close();
  return d.str();
}

std::string avatarPng(const std::string& seed, int size, std::string& error) {
  Surface s = renderSvg(avatarSvg(seed, size), size, size, error);
  if (!s) return std::string();
  std::string bytes;
  if (cairo_surface_write_to_png_stream(s.get(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS) {
    error = "cannot encode the picture";
    return std::string();
  }
  return bytes;
}

}  // namespace assetgen
