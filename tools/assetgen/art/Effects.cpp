// Board effects: the rolling sphere, lightning, the magic bolt, the opened
// book, and the booster figures (broom, wand, flying bats).
#include <cmath>

#include "Art.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen::art {

using namespace svg;

namespace {

std::string rolling(const Picture& p) {
  // A great crystal sphere that rolls: its inner swirl turns 60 degrees a frame.
  Doc d(p.width, p.height);
  d.box();
  int frame = std::atoi(p.arg("frame", "1").c_str());
  // The swirl repeats every 120 degrees: six frames step 20 degrees each,
  // so the loop turns smoothly.
  double rot = (frame - 1) * 20;
  style::glowSpot(d, 50, 50, 50, hex("#b98aff"), 0.6);
  std::string ball = d.radial(0.38, 0.32, 0.75, 0.32, 0.28, {{0, hex("#f6eeff")}, {0.35, hex("#b084ff")}, {0.8, hex("#4a1f9a")}, {1, hex("#1f0a4a")}});
  d.add(circle(50, 50, 40, "fill='" + ball + "'"));
  std::string cl = d.clip(circle(50, 50, 39, ""));
  // The clip is one unit smaller than the sphere and lies outside the rotation, so the swirl turns
  // behind a still window. The gloss and the rim are added after both groups are closed and keep
  // their place while the inside rolls.
  d.open("clip-path='" + cl + "'");
  d.open(f("transform='rotate(%g 50 50)'", rot));
  for (int i = 0; i < 3; ++i) {
    d.open(f("transform='rotate(%d 50 50)'", i * 120));
    d.add(path("M50,50 C60,36 76,34 86,44", "fill='none' stroke='#ffffff' stroke-width='5' stroke-linecap='round' opacity='0.55'"));
    d.add(path(sparklePath(72, 30, 5), "fill='#ffffff' opacity='0.9'"));
    d.close();
  }
  d.add(path(starPath(50, 50, 9, 4, 5), "fill='#fff3b0'"));
  d.close();
  d.close();
  d.add(path("M22,36 C26,24 38,14 52,13", "fill='none' stroke='#ffffff' stroke-width='6' stroke-linecap='round' opacity='0.7'"));
  d.add(circle(50, 50, 40, "fill='none' stroke='#e8dcff' stroke-width='2'"));
  d.close();
  return d.str();
}

// Ten puffs sit 36 degrees apart on a circle of radius 40, which leaves the middle open. The seed
// is a constant, so the request has no say in their sizes.
std::string rollSmoke(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string b = d.blur(4);
  Rng r(5);
  for (int i = 0; i < 10; ++i) {
    double a = i * 2 * M_PI / 10;
    d.add(circle(50 + 40 * std::cos(a), 50 + 40 * std::sin(a), r.range(8, 14), "fill='#e6dcff' opacity='0.55' filter='" + b + "'"));
  }
  d.close();
  return d.str();
}

// A jagged lightning path between two points.
std::string boltPath(double x0, double y0, double x1, double y1, int segments, double jag, unsigned seed) {
  // Inner points lie evenly along the line, each pushed along the unit normal by up to jag either
  // way, while the ends stay exact. From (92, 8) to (8, 92) the normal is (-0.707, -0.707), so a
  // push of 9 moves a point 6.4 left and 6.4 up. The two ends must differ, since their distance is
  // a divisor; one segment gives a straight line.
  Rng r(seed);
  std::string s = f("M%g,%g ", x0, y0);
  double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy), nx = -dy / len, ny = dx / len;
  for (int i = 1; i < segments; ++i) {
    double t = double(i) / segments, o = r.range(-jag, jag);
    s += f("L%.1f,%.1f ", x0 + dx * t + nx * o, y0 + dy * t + ny * o);
  }
  return s + f("L%g,%g", x1, y1);
}

// Three strokes follow the same path, widest first, so the white core ends up on top. The stroke
// widths are multiples of width: 4.2 gives a halo of 10.9, a middle of 5.0 and a core of 2.1.
void drawBolt(Doc& d, const std::string& s, double width) {
  std::string g = d.blur(width * 0.9);
  d.add(path(s, f("fill='none' stroke='#a070ff' stroke-width='%g' stroke-linejoin='round' opacity='0.9' filter='%s'", width * 2.6, g.c_str())));
  d.add(path(s, f("fill='none' stroke='#dcc8ff' stroke-width='%g' stroke-linejoin='round' stroke-linecap='round'", width * 1.2)));
  d.add(path(s, f("fill='none' stroke='#ffffff' stroke-width='%g' stroke-linejoin='round' stroke-linecap='round'", width * 0.5)));
}

std::string thunder(const Picture& p) {
  // Diagonal strike across a cell, from upper right to lower left.
  Doc d(p.width, p.height);
  d.box();
  int frame = std::atoi(p.arg("frame", "1").c_str());
  // The seeds grow with the frame, 4, 5 and 13 for the first and 7, 10 and 26 for the second, so
  // the jags differ between frames. The two thinner branches start on or near the diagonal, where
  // x + y is 100.
  drawBolt(d, boltPath(92, 8, 8, 92, 7, 9, frame * 3 + 1), 4.2);
  drawBolt(d, boltPath(60, 40, 78, 70, 3, 5, frame * 5), 2.2);
  drawBolt(d, boltPath(34, 62, 20, 44, 3, 4, frame * 13), 1.8);
  d.close();
  return d.str();
}

std::string bolt(const Picture& p) {
  // A long horizontal beam anchored at its left middle; the game stretches it.
  Doc d(p.width, p.height);
  int frame = std::atoi(p.arg("frame", "1").c_str());
  double h = p.height;
  // Measured in the picture's own pixels, without box(). The jag and half the halo add up to 0.28
  // + 0.117 of the height, so before blurring the beam keeps clear of the upper and lower edges.
  drawBolt(d, boltPath(4, h / 2, p.width - 4, h / 2, 24, h * 0.28, frame * 7), h * 0.09);
  drawBolt(d, boltPath(p.width * 0.3, h / 2, p.width * 0.55, h * 0.2, 5, h * 0.1, frame * 11), h * 0.04);
  style::glowSpot(d, 10, h / 2, h * 0.5, hex("#e8dcff"), 0.9);
  return d.str();
}

std::string broomAction(const Picture& p) {
  // A witch's broom, bristles down, seen sweeping.
  Doc d(p.width, p.height);
  double s = std::min(p.width / 100.0, p.height / 160.0);
  d.open(f("transform='translate(%g 0) scale(%g)'", (p.width - 100 * s) / 2, s));
  std::string stick = "M46,4 L54,4 L56,104 L44,104 Z";
  litShape(d, stick, hex("#8a5a32"), Lit{0.8, 1, 0.4, 1.6, 3, 2});
  d.add(path("M48,20 C50,40 49,70 50,100", "fill='none' stroke='#c08a50' stroke-width='2' opacity='0.8'"));
  std::string bristle = "M40,100 L60,100 C70,120 84,140 90,156 C70,160 30,160 10,156 C16,140 30,120 40,100 Z";
  litShape(d, bristle, hex("#e0b860"));
  for (int i = 0; i < 9; ++i)
    d.add(path(f("M%g,104 L%g,156", 44 + i * 1.5, 14 + i * 9.0), "stroke='#a07830' stroke-width='1.4' opacity='0.8'"));
  // The binding is painted last, over y 96 to 106, and hides where the stick ends at 104 and the
  // bristles begin at 100.
  d.add(rect(38, 96, 24, 10, 3, "fill='#6a2fb0' stroke='#2a1040' stroke-width='1.5'"));
  d.add(path("M40,101 L60,101", "stroke='#ffc93c' stroke-width='2'"));
  d.close();
  return d.str();
}

std::string wandAction(const Picture& p) {
  // Handle at the lower left, star tip at 80 % across and 20 % down.
  Doc d(p.width, p.height);
  d.box(true);
  std::string stick = "M14,92 L22,96 L82,26 L76,20 Z";
  litShape(d, stick, hex("#2a1a3a"), Lit{0.8, 1, 0.5, 1.4, 3, 2});
  d.add(path("M16,90 L26,82 M30,74 L22,84", "stroke='#ffc93c' stroke-width='3'"));
  style::glowSpot(d, 80, 20, 22, hex("#ffe38a"), 0.9);
  d.add(path(starPath(80, 20, 16, 7, 5), "fill='#ffe38a' stroke='#c08010' stroke-width='2'"));
  d.add(path(starPath(80, 20, 7, 3, 5), "fill='#ffffff'"));
  d.add(path(sparklePath(60, 8, 5), "fill='#ffffff'"));
  d.add(path(sparklePath(94, 40, 4), "fill='#ffffff'"));
  d.close();
  return d.str();
}

std::string bat(const Picture& p) {
  Doc d(p.width, p.height);
  int frame = std::atoi(p.arg("frame", "1").c_str());
  double s = std::min(p.width / 100.0, p.height / 72.0);
  // Read from the right, the shift of -22 brings the strip from y 22 to 94 up to 0 to 72, the
  // height the scale is worked out for; the bat is then centred both ways.
  d.open(f("transform='translate(%g %g) scale(%g) translate(0 -22)'", (p.width - 100 * s) / 2, (p.height - 72 * s) / 2, s));
  drawBat(d, frame == 1 ? 40 : frame == 2 ? 54 : 66, hex("#4a2a7a"));
  d.close();
  return d.str();
}

}  // namespace

void registerEffects(Registry& r) {
  r["rolling"] = rolling;
  r["rollsmoke"] = rollSmoke;
  r["thunder"] = thunder;
  r["bolt"] = bolt;
  r["broomaction"] = broomAction;
  r["wandaction"] = wandAction;
  r["bat"] = bat;
}

}  // namespace assetgen::art
