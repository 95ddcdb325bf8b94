// The world maps and what lives on them. Each world is drawn as one scene
// on the map's content (2048 x 4096 at ipad, y down here; the plan's y runs
// up) and cut into the quarters the game shows at scale 2. The path runs
// through the level buttons of assets/worldmap.txt, and the ornaments'
// ground (windmill tower, haunted house) sits under them. Also the level
// backgrounds, the loading screen, the map frame and the ornaments.
#include <algorithm>
#include <cmath>

#include "Art.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen::art {

using namespace svg;

namespace {

constexpr double kMapW = 2048, kMapH = 4096;
using Pt = std::pair<double, double>;

// The plan measures y up from the bottom while the drawing measures it down, hence the 1 minus:
// plan (0.5, 0.697) becomes (1024, 1241.1).
Pt toMap(Pt plan) { return {plan.first * kMapW, (1 - plan.second) * kMapH}; }
// Uses the fallback when the plan has no such key, so a map can still be drawn without that entry.
// The fallback is in plan fractions too and passes through toMap like a found entry.
Pt ornament(const std::string& key, Pt fallback) {
  auto it = mapPlan().ornaments.find(key);
  return toMap(it == mapPlan().ornaments.end() ? fallback : it->second);
}

// Catmull-Rom through the points as cubic Béziers; also returns a dense
// polyline for distance tests.
std::string splinePath(const std::vector<Pt>& p, std::vector<Pt>* dense) {
  // With fewer than two points there is no curve: the path is empty and dense stays as it was, so
  // distTo later finds no road.
  if (p.size() < 2) return "";
  std::string s = f("M%.1f,%.1f ", p[0].first, p[0].second);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    // At the ends the missing neighbour is replaced by the end point itself. For a first segment
    // from (0,0) to (60,0), p0 equals p1 and the first control point is (10,0), a sixth of the
    // way.
    Pt p0 = p[i ? i - 1 : 0], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(p.size() - 1, i + 2)];
    Pt c1{p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6};
    Pt c2{p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6};
    s += f("C%.1f,%.1f %.1f,%.1f %.1f,%.1f ", c1.first, c1.second, c2.first, c2.second, p2.first, p2.second);
    if (dense)
      for (int k = 0; k < 12; ++k) {
        // Twelve samples per segment, at t = 0 to 11/12. The end of a segment is the first sample
        // of the next one, so joints are not stored twice, and the curve's very last point is not
        // stored.
        double t = k / 12.0, u = 1 - t;
        dense->push_back({u * u * u * p1.first + 3 * u * u * t * c1.first + 3 * u * t * t * c2.first + t * t * t * p2.first,
                          u * u * u * p1.second + 3 * u * u * t * c1.second + 3 * u * t * t * c2.second + t * t * t * p2.second});
      }
  }
  return s;
}

// Measures to the nearest stored sample, not to the line between samples, so the result can be
// slightly more than the true distance. For an empty list the answer is 1e9, far beyond the
// thresholds used here.
double distTo(const std::vector<Pt>& poly, double x, double y) {
  double best = 1e18;
  for (const auto& q : poly) best = std::min(best, (q.first - x) * (q.first - x) + (q.second - y) * (q.second - y));
  return std::sqrt(best);
}

// Shared gradients so thousands of scattered things cost one definition.
struct Kit {
  // Each string is what the document returned for one gradient and goes straight into a fill
  // attribute. The definitions live in the document given to the constructor, so a kit has to be
  // used with that same document.
  std::string shadow, leafTeal, leafGreen, leafAutumn, stone, pumpkin, trunk, glowYellow, glowViolet, pond, grave, hay;
  explicit Kit(Doc& d) {
    shadow = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, hex("#05020c"), 0.55}, {1, hex("#05020c"), 0}});
    leafTeal = d.radial(0.35, 0.3, 0.75, 0.3, 0.25, {{0, hex("#5fb8a0")}, {0.5, hex("#2a6a64")}, {1, hex("#12303a")}});
    leafGreen = d.radial(0.35, 0.3, 0.75, 0.3, 0.25, {{0, hex("#9ad05a")}, {0.5, hex("#4a8a34")}, {1, hex("#1f3a22")}});
    leafAutumn = d.radial(0.35, 0.3, 0.75, 0.3, 0.25, {{0, hex("#ffc060")}, {0.5, hex("#d0602a")}, {1, hex("#5a2018")}});
    stone = d.radial(0.35, 0.3, 0.75, 0.3, 0.25, {{0, hex("#c8c0d8")}, {0.55, hex("#7a7090")}, {1, hex("#3a3050")}});
    pumpkin = d.radial(0.35, 0.3, 0.75, 0.3, 0.25, {{0, hex("#ffc070")}, {0.5, hex("#ff8a1c")}, {1, hex("#9a3a08")}});
    trunk = d.linear(0, 0, 1, 0, {{0, hex("#5a3a5a")}, {1, hex("#24142a")}});
    glowYellow = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, hex("#fff2a0"), 0.95}, {0.3, hex("#ffd23f"), 0.45}, {1, hex("#ffb020"), 0}});
    glowViolet = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, hex("#f0e0ff"), 0.9}, {0.3, hex("#b98aff"), 0.4}, {1, hex("#8a5ae0"), 0}});
    pond = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, hex("#6a8ad8")}, {0.6, hex("#2a3a7a")}, {1, hex("#141a40")}});
    grave = d.linear(0, 0, 1, 1, {{0, hex("#b8b0c8")}, {0.6, hex("#6a6080")}, {1, hex("#3a3048")}});
    hay = d.radial(0.35, 0.3, 0.75, 0.3, 0.25, {{0, hex("#ffe08a")}, {0.6, hex("#d0a040")}, {1, hex("#6a4a18")}});
  }
};

// The shadow is pushed right and down, matching light from the upper left: with rx 80 it moves 20
// units right. Callers draw it first so that the object covers it.
void shadowAt(Doc& d, const Kit& k, double x, double y, double rx, double ry) {
  d.add(ellipse(x + rx * 0.25, y + ry * 0.3, rx, ry, "fill='" + k.shadow + "'"));
}

// x and y mark the foot of the trunk and s is the size. The crown reaches up to y - 1.55 s, so a
// tree of size 80 rises 124 units. Scatter sorts by this foot point.
void roundTree(Doc& d, const Kit& k, double x, double y, double s, const std::string& leaf) {
  shadowAt(d, k, x + s * 0.3, y, s * 0.9, s * 0.35);
  d.add(rect(x - s * 0.09, y - s * 0.5, s * 0.18, s * 0.55, s * 0.05, "fill='" + k.trunk + "'"));
  d.add(circle(x - s * 0.3, y - s * 0.75, s * 0.42, "fill='" + leaf + "'"));
  d.add(circle(x + s * 0.32, y - s * 0.72, s * 0.4, "fill='" + leaf + "'"));
  d.add(circle(x, y - s * 1.05, s * 0.5, "fill='" + leaf + "'"));
}

// Takes five numbers from r, one for each branch length. Scatter passes a generator made for this
// one tree, so these draws do not move anything else on the map.
void spookyTree(Doc& d, const Kit& k, double x, double y, double s, Rng& r) {
  shadowAt(d, k, x + s * 0.4, y, s * 0.8, s * 0.25);
  std::string t = f("M%g,%g C%g,%g %g,%g %g,%g L%g,%g C%g,%g %g,%g %g,%g Z", x - s * 0.14, y, x - s * 0.08, y - s * 0.5, x - s * 0.12, y - s * 0.8,
                    x - s * 0.04, y - s * 1.2, x + s * 0.04, y - s * 1.2, x + s * 0.1, y - s * 0.8, x + s * 0.06, y - s * 0.5, x + s * 0.14, y);
  d.add(path(t, "fill='#2a1838'"));
  std::string br;
  for (int i = 0; i < 5; ++i) {
    // Branches start 0.5 s up and climb in steps of 0.15 s, the last at 1.1 s, still below the
    // trunk's top at 1.2 s. The first goes left and the sides then alternate.
    double by = y - s * (0.5 + 0.15 * i), side = (i % 2 ? 1 : -1), len = s * r.range(0.35, 0.6);
    br += f("M%g,%g Q%g,%g %g,%g ", x, by, x + side * len * 0.6, by - len * 0.2, x + side * len, by - len * 0.55);
  }
  d.add(path(br, f("fill='none' stroke='#2a1838' stroke-width='%g' stroke-linecap='round'", s * 0.07)));
  d.add(path(f("M%g,%g L%g,%g", x - s * 0.02, y - s * 0.2, x - s * 0.02, y - s * 1.1), f("stroke='#6a4a7a' stroke-width='%g' opacity='0.5'", s * 0.03)));
}

void pumpkinProp(Doc& d, const Kit& k, double x, double y, double s, bool lit) {
  shadowAt(d, k, x, y + s * 0.05, s * 0.6, s * 0.2);
  d.add(ellipse(x - s * 0.22, y - s * 0.28, s * 0.3, s * 0.28, "fill='" + k.pumpkin + "'"));
  d.add(ellipse(x + s * 0.22, y - s * 0.28, s * 0.3, s * 0.28, "fill='" + k.pumpkin + "'"));
  d.add(ellipse(x, y - s * 0.3, s * 0.3, s * 0.32, "fill='" + k.pumpkin + "'"));
  d.add(path(f("M%g,%g Q%g,%g %g,%g", x, y - s * 0.6, x + s * 0.04, y - s * 0.75, x + s * 0.14, y - s * 0.78), f("fill='none' stroke='#4f7a28' stroke-width='%g' stroke-linecap='round'", s * 0.09)));
  if (lit) {
    d.add(circle(x, y - s * 0.3, s * 0.9, "fill='" + k.glowYellow + "' opacity='0.5'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z M%g,%g L%g,%g L%g,%g Z M%g,%g Q%g,%g %g,%g Z", x - s * 0.2, y - s * 0.36, x - s * 0.08, y - s * 0.42, x - s * 0.1, y - s * 0.28,
               x + s * 0.2, y - s * 0.36, x + s * 0.08, y - s * 0.42, x + s * 0.1, y - s * 0.28, x - s * 0.18, y - s * 0.18, x, y - s * 0.05, x + s * 0.18, y - s * 0.18),
               "fill='#fff0a0'"));
  }
}

// Kind 0 is a rounded slab with two engraved lines; any other value gives a cross.
void gravestone(Doc& d, const Kit& k, double x, double y, double s, int kind) {
  shadowAt(d, k, x + s * 0.2, y, s * 0.55, s * 0.16);
  if (kind == 0) {
    d.add(path(f("M%g,%g L%g,%g C%g,%g %g,%g %g,%g L%g,%g Z", x - s * 0.3, y, x - s * 0.3, y - s * 0.6, x - s * 0.3, y - s * 0.95, x + s * 0.3, y - s * 0.95, x + s * 0.3,
                 y - s * 0.6, x + s * 0.3, y),
               "fill='" + k.grave + "' stroke='#241a30' stroke-width='2'"));
    d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g", x - s * 0.15, y - s * 0.55, x + s * 0.15, y - s * 0.55, x - s * 0.12, y - s * 0.4, x + s * 0.12, y - s * 0.4),
               "stroke='#3a3048' stroke-width='3' stroke-linecap='round'"));
  } else {
    d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g Z", x - s * 0.08, y, x - s * 0.08, y - s * 0.55, x - s * 0.3,
                 y - s * 0.55, x - s * 0.3, y - s * 0.72, x - s * 0.08, y - s * 0.72, x - s * 0.08, y - s * 1.0, x + s * 0.08, y - s * 1.0, x + s * 0.08, y - s * 0.72,
                 x + s * 0.3, y - s * 0.72, x + s * 0.3, y - s * 0.55, x + s * 0.08, y - s * 0.55, x + s * 0.08, y),
               "fill='" + k.grave + "' stroke='#241a30' stroke-width='2'"));
  }
}

void mushroomProp(Doc& d, const Kit& k, double x, double y, double s, const char* cap) {
  shadowAt(d, k, x, y, s * 0.4, s * 0.12);
  d.add(rect(x - s * 0.08, y - s * 0.35, s * 0.16, s * 0.35, s * 0.05, "fill='#f4e6c8'"));
  d.add(path(f("M%g,%g C%g,%g %g,%g %g,%g Z", x - s * 0.35, y - s * 0.3, x - s * 0.35, y - s * 0.75, x + s * 0.35, y - s * 0.75, x + s * 0.35, y - s * 0.3),
             f("fill='%s' stroke='#1a0c2a' stroke-width='1.5'", cap)));
  d.add(circle(x - s * 0.12, y - s * 0.48, s * 0.06, "fill='#ffffff'"));
  d.add(circle(x + s * 0.14, y - s * 0.42, s * 0.05, "fill='#ffffff'"));
  d.add(circle(x, y - s * 0.45, s * 0.7, "fill='" + k.glowViolet + "' opacity='0.35'"));
}

void rock(Doc& d, const Kit& k, double x, double y, double s) {
  shadowAt(d, k, x, y, s * 0.6, s * 0.2);
  d.add(path(f("M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z", x - s * 0.5, y, x - s * 0.55, y - s * 0.4, x - s * 0.1, y - s * 0.6, x + s * 0.2, y - s * 0.5, x + s * 0.55,
               y - s * 0.4, x + s * 0.6, y - s * 0.1, x + s * 0.5, y),
             "fill='" + k.stone + "'"));
}

void bush(Doc& d, const Kit& k, double x, double y, double s, const std::string& leaf) {
  shadowAt(d, k, x + s * 0.1, y, s * 0.7, s * 0.2);
  d.add(circle(x - s * 0.3, y - s * 0.25, s * 0.3, "fill='" + leaf + "'"));
  d.add(circle(x + s * 0.3, y - s * 0.22, s * 0.28, "fill='" + leaf + "'"));
  d.add(circle(x, y - s * 0.38, s * 0.36, "fill='" + leaf + "'"));
}

// Unlike in the other props, x is the left post and not the middle, and the fence runs about s to
// the right. That is why scatter passes its x minus 30 for a size near 60.
void fence(Doc& d, const Kit& k, double x, double y, double s) {
  (void)k;
  std::string posts;
  for (int i = 0; i < 4; ++i) posts += rect(x + i * s * 0.3, y - s * 0.5, s * 0.08, s * 0.5, 2, "");
  d.add("<g fill='#6a4a3a' stroke='#2a1a10' stroke-width='1.5'>" + posts + rect(x - s * 0.05, y - s * 0.38, s * 1.05, s * 0.08, 2, "") +
        rect(x - s * 0.05, y - s * 0.2, s * 1.05, s * 0.08, 2, "") + "</g>");
}

void hayBale(Doc& d, const Kit& k, double x, double y, double s) {
  shadowAt(d, k, x, y, s * 0.6, s * 0.18);
  d.add(rect(x - s * 0.45, y - s * 0.45, s * 0.9, s * 0.45, s * 0.12, "fill='" + k.hay + "' stroke='#6a4a18' stroke-width='2'"));
  d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g", x - s * 0.15, y - s * 0.45, x - s * 0.15, y, x + s * 0.15, y - s * 0.45, x + s * 0.15, y), "stroke='#8a5a20' stroke-width='2'"));
}

void lantern(Doc& d, const Kit& k, double x, double y, double s) {
  d.add(circle(x, y - s * 0.9, s * 0.9, "fill='" + k.glowYellow + "'"));
  d.add(rect(x - s * 0.04, y - s * 0.8, s * 0.08, s * 0.8, 1, "fill='#2a1a30'"));
  d.add(rect(x - s * 0.13, y - s * 1.05, s * 0.26, s * 0.28, 3, "fill='#ffe38a' stroke='#2a1a30' stroke-width='2.5'"));
  d.add(path(f("M%g,%g L%g,%g L%g,%g Z", x - s * 0.18, y - s * 1.05, x, y - s * 1.22, x + s * 0.18, y - s * 1.05), "fill='#2a1a30'"));
}

// ------------------------------------------------------------ world scenes
struct Zone {
  // Zones are listed from the bottom of the map up, with rising values here; ground relies on that
  // order when it picks the zone for a height.
  double from;          // plan y where the zone starts
  Color ground, light;  // grass and its lit patches
};

// Paints the land inside the window x0, y0, w, h, which is one quarter plus its margin. Colours
// and positions are worked out for the whole map, and the window decides what is written to the
// document.
void ground(Doc& d, const std::vector<Zone>& zones, double x0, double y0, double w, double h, unsigned seed) {
  std::vector<Stop> stops;
  // Plan heights become gradient offsets from the top, and a zone's colour is reached 0.04 above
  // its start: a zone from 0.33 gets offset 0.63, one from 0.62 gets 0.34. Between offsets the
  // colours blend, so zones have no hard border.
  for (auto it = zones.rbegin(); it != zones.rend(); ++it) stops.push_back({1 - std::min(1.0, it->from + 0.04), it->ground});
  for (auto it = zones.rbegin(); it != zones.rend(); ++it) (void)it;
  std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.offset < b.offset; });
  // The gradient is laid over the full map height and not over the rectangle, so a given y has the
  // same colour in each quarter.
  std::string g = d.linear(0, 0, 0, kMapH, stops, true);
  d.add(rect(x0, y0, w, h, 0, "fill='" + g + "'"));
  // Broad lit and shaded swells give the land its rolling shape. They are
  // placed over the whole map (the same for every quarter drawn), so that
  // a swell cut by a quarter's edge goes on in the next quarter: no seam.
  // Each quarter draws those that reach into its window.
  Rng r(seed);
  for (int i = 0; i < 280; ++i) {
    // All random numbers for a swell are drawn before the test that may skip it. Skipping earlier
    // would use up fewer draws in one quarter than in another, and from there on the swells would
    // no longer agree across the edges.
    double x = r.range(-100, kMapW + 100), y = r.range(0, kMapH);
    double fy = 1 - y / kMapH;
    // The last zone that starts at or below this height wins: in world 1 a height of 0.7 passes
    // 0.0, 0.33 and 0.62 but not 0.88, so it gets the third zone's light. The list must not be
    // empty.
    Color c = zones[0].light;
    for (const auto& z : zones)
      if (fy >= z.from) c = z.light;
    bool lit = r.next() < 0.55;
    double rx = r.range(180, 420), ry = r.range(90, 200);
    if (x + rx < x0 || x - rx > x0 + w || y + ry < y0 || y - ry > y0 + h) continue;
    std::string gg = d.radial(0.5, 0.5, 0.5, 0.4, 0.35, {{0, lit ? c : darken(c, 0.6), lit ? 0.35 : 0.4}, {1, c, 0}});
    d.add(ellipse(x, y, rx, ry, "fill='" + gg + "'"));
  }
  // Grass tufts, likewise over the whole map.
  std::string tufts;
  for (int i = 0; i < 3600; ++i) {
    // The test below looks at the root alone: blades reach at most 12 units, well within the 200
    // unit margin that quarter adds around what is visible.
    double x = r.range(0, kMapW), y = r.range(0, kMapH), s = r.range(6, 12);
    if (x < x0 || x > x0 + w || y < y0 || y > y0 + h) continue;
    // Each tuft adds two strokes to one long string, so thousands of tufts end up as a single path
    // element.
    tufts += f("M%.0f,%.0f l%.1f,%.1f M%.0f,%.0f l%.1f,%.1f ", x, y, -s * 0.3, -s, x, y, s * 0.3, -s * 0.9);
  }
  d.add(path(tufts, "stroke='#e8f0c0' stroke-width='2' opacity='0.18' stroke-linecap='round'"));
}

// Builds the road from strokes of the same line, widest first: shadow 126, edge 108, surface 92,
// lit middle 56 and dashes on top. Each covers the middle of the one below, so the order matters;
// the edge shows as a band of (108 - 92) / 2 = 8 units.
void drawPath(Doc& d, const std::string& s, bool bricks) {
  d.add(path(s, "fill='none' stroke='#05020c' stroke-width='126' stroke-linecap='round' stroke-linejoin='round' opacity='0.35' transform='translate(10 14)'"));
  d.add(path(s, bricks ? "fill='none' stroke='#5a2418' stroke-width='108' stroke-linecap='round' stroke-linejoin='round'"
                       : "fill='none' stroke='#4a2e1a' stroke-width='108' stroke-linecap='round' stroke-linejoin='round'"));
  d.add(path(s, bricks ? "fill='none' stroke='#b0503a' stroke-width='92' stroke-linecap='round' stroke-linejoin='round'"
                       : "fill='none' stroke='#b8905a' stroke-width='92' stroke-linecap='round' stroke-linejoin='round'"));
  d.add(path(s, bricks ? "fill='none' stroke='#d8785a' stroke-width='56' stroke-linecap='round' stroke-linejoin='round' opacity='0.5'"
                       : "fill='none' stroke='#e2c48a' stroke-width='56' stroke-linecap='round' stroke-linejoin='round' opacity='0.55'"));
  d.add(path(s, bricks ? "fill='none' stroke='#f0a080' stroke-width='14' stroke-dasharray='30 26' opacity='0.5'"
                       : "fill='none' stroke='#f6e2b4' stroke-width='20' stroke-dasharray='4 54' stroke-linecap='round' opacity='0.7'"));
}

void secretTrails(Doc& d, const std::vector<Pt>& levels, const std::vector<Pt>& secrets) {
  for (const auto& s : secrets) {
    // Finds the level nearest to the secret by straight distance. With no levels at all, best is
    // the secret itself and the trail shrinks to a small loop there.
    Pt best = levels.empty() ? s : levels[0];
    double bd = 1e18;
    for (const auto& l : levels) {
      double dd = std::hypot(l.first - s.first, l.second - s.second);
      if (dd < bd) bd = dd, best = l;
    }
    std::string t = f("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f", best.first, best.second, (best.first + s.first) / 2 + 30, (best.second + s.second) / 2 - 30, s.first, s.second);
    d.add(path(t, "fill='none' stroke='#3a2418' stroke-width='34' stroke-linecap='round' opacity='0.6'"));
    d.add(path(t, "fill='none' stroke='#ffd35a' stroke-width='12' stroke-dasharray='2 26' stroke-linecap='round'"));
    // gold_halo is not in the kit: both scene functions write that gradient into the document
    // under this id, and a new scene that calls this needs it too.
    d.add(circle(s.first, s.second, 80, "fill='url(#gold_halo)'"));
  }
}

// A circle in map units around something drawn separately; scatter leaves out an item whose foot
// lies inside it.
struct Avoid {
  Pt at;
  double radius;
};

void scatter(Doc& d, const Kit& k, double x0, double y0, double w, double h, const std::vector<Pt>& dense, const std::vector<Avoid>& avoid, int world,
             unsigned seed) {
  // The things are laid out over the whole map, the same for every quarter
  // drawn (each draws those that reach into its window), so that a tree on
  // a quarter's edge goes on in the next quarter: no seam.
  Rng r(seed);
  // The jitter is at most 30 each way, so neighbours in a row or column of the 86 unit grid keep
  // at least 26 units between them. Items up to 200 units outside the window are kept because
  // crowns and shadows can reach into it.
  const double cell = 86, reach = 200;
  struct Item {
    double x, y;
    int kind;
    double s;
    unsigned id;
  };
  std::vector<Item> items;
  unsigned id = 0;
  for (double gy = 20; gy < kMapH; gy += cell)
    for (double gx = 10; gx < kMapW; gx += cell) {
      // Counted before any test, so the number belongs to the grid cell and not to the items kept.
      // The generator for each item is seeded with it.
      ++id;
      double x = gx + r.range(-30, 30), y = gy + r.range(-30, 30);
      // Four draws are taken for each cell whether or not anything is planted, which keeps r in
      // step in each quarter. A new draw belongs here, above the first continue.
      const double roll0 = r.next(), size0 = r.range(0.75, 1.25);
      if (x < x0 - reach || x > x0 + w + reach || y < y0 - reach || y > y0 + h + reach) continue;
      double pathDist = distTo(dense, x, y);
      // dense holds the road samples and the secret levels. The road with its edge is 54 units to
      // each side, so 118 leaves about 64 units for the width of a prop.
      if (pathDist < 118) continue;
      bool blocked = false;
      for (const auto& a : avoid) blocked = blocked || std::hypot(a.at.first - x, a.at.second - y) < a.radius;
      if (blocked) continue;
      double roll = roll0;
      // Low rolls are still planted between 118 and 160 units from the road, so the roadside is
      // fuller. Away from it this also makes some kinds rarer: in world 2 round trees need a roll
      // below 0.3, which leaves 0.25 to 0.3 out there.
      if (roll < 0.25 && pathDist > 160) continue;  // leave some open grass
      double fy = 1 - y / kMapH;
      int kind;
      // The roll picks a case of the switch below through rising limits; 9 falls to its default, a
      // gravestone. A roll of 0.6 gives a hay bale in world 2, and in world 1 a bush at the
      // bottom, a bare tree in the middle and a rock at the top.
      if (world == 2) kind = roll < 0.3 ? 0 : roll < 0.5 ? 3 : roll < 0.65 ? 7 : roll < 0.8 ? 8 : 6;
      else if (fy < 0.33) kind = roll < 0.35 ? 0 : roll < 0.55 ? 3 : roll < 0.7 ? 6 : roll < 0.8 ? 7 : roll < 0.9 ? 8 : 5;
      else if (fy < 0.62) kind = roll < 0.4 ? 1 : roll < 0.55 ? 4 : roll < 0.7 ? 2 : roll < 0.85 ? 6 : 5;
      else kind = roll < 0.3 ? 2 : roll < 0.55 ? 9 : roll < 0.7 ? 5 : roll < 0.85 ? 3 : 1;
      items.push_back({x, y, kind, size0, id});
    }
  // Back to front so nearer things overlap farther ones.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.y < b.y; });
  const char* caps[] = {"#2ed6c8", "#ff4fae", "#a56bff"};
  for (const auto& it : items) {
    double s = it.s;
    // Drawing from r here instead would go wrong: the number of items that reach this loop differs
    // between quarters, so the fireflies after it would shift as well.
    Rng ir(seed * 7919u + it.id * 2654435761u); // the item's own draws, the same in every quarter
    switch (it.kind) {
      case 0: roundTree(d, k, it.x, it.y, 80 * s, world == 2 ? k.leafAutumn : k.leafGreen); break;
      case 1: roundTree(d, k, it.x, it.y, 90 * s, k.leafTeal); break;
      case 2: spookyTree(d, k, it.x, it.y, 110 * s, ir); break;
      case 3: pumpkinProp(d, k, it.x, it.y, 40 * s, ir.next() < 0.4); break;
      case 4: mushroomProp(d, k, it.x, it.y, 40 * s, caps[ir.below(3)]); break;
      case 5: rock(d, k, it.x, it.y, 40 * s); break;
      case 6: bush(d, k, it.x, it.y, 50 * s, world == 2 ? k.leafAutumn : k.leafGreen); break;
      case 7: hayBale(d, k, it.x, it.y, 50 * s); break;
      case 8: fence(d, k, it.x - 30, it.y, 60 * s); break;
      default: gravestone(d, k, it.x, it.y, 50 * s, ir.below(2)); break;
    }
  }
  // Fireflies drift over everything.
  for (int i = 0; i < static_cast<int>(kMapW * kMapH / 60000); ++i) {
    double x = r.range(0, kMapW), y = r.range(0, kMapH), size = r.range(10, 22);
    if (x < x0 - size || x > x0 + w + size || y < y0 - size || y > y0 + h + size) continue;
    d.add(circle(x, y, size, "fill='" + k.glowYellow + "'"));
  }
}

// hub is the plan point of the windmill, the place for the centre of the sails; the tower's foot
// is 250 units lower. The sails are a picture of their own, made by windmill.
void windmillTower(Doc& d, const Kit& k, Pt hub) {
  double x = hub.first, y = hub.second;
  shadowAt(d, k, x + 40, y + 250, 140, 40);
  std::string tower = f("M%g,%g L%g,%g L%g,%g L%g,%g Z", x - 60, y + 250, x - 36, y + 10, x + 36, y + 10, x + 60, y + 250);
  std::string g = d.linear(0, 0, 1, 0, {{0, hex("#c8b8a0")}, {0.6, hex("#8a7a68")}, {1, hex("#4a3a38")}});
  d.add(path(tower, "fill='" + g + "' stroke='#2a1a20' stroke-width='3'"));
  for (int i = 1; i < 5; ++i) d.add(path(f("M%g,%g L%g,%g", x - 60 + i * 4.8, y + 10 + i * 48.0, x + 60 - i * 4.8, y + 10 + i * 48.0), "stroke='#5a4a48' stroke-width='2' opacity='0.6'"));
  d.add(path(f("M%g,%g L%g,%g L%g,%g Z", x - 50, y + 20, x, y - 50, x + 50, y + 20), "fill='#7a2a3a' stroke='#2a1a20' stroke-width='3'"));
  d.add(rect(x - 16, y + 190, 32, 60, 14, "fill='#3a2418'"));
  d.add(rect(x - 12, y + 90, 24, 30, 10, "fill='#ffd23f'"));
  d.add(circle(x, y + 105, 50, "fill='" + k.glowYellow + "' opacity='0.6'"));
}

// The ground line lies 100 units below c, and walls, roof and turret are measured up from there.
// l1 and l2 come from their own plan entries, so moving the house in the plan does not move those
// two windows.
void hauntedHouse(Doc& d, const Kit& k, Pt c, Pt l1, Pt l2) {
  double x = c.first, y = c.second + 100;  // ground line below the windows
  shadowAt(d, k, x + 40, y, 190, 50);
  std::string wall = d.linear(0, 0, 1, 0, {{0, hex("#6a5a7a")}, {0.6, hex("#3e3050")}, {1, hex("#241a32")}});
  d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g Z", x - 130, y, x - 130, y - 150, x + 130, y - 150, x + 130, y), "fill='" + wall + "' stroke='#140c1e' stroke-width='4'"));
  d.add(path(f("M%g,%g L%g,%g L%g,%g Z", x - 150, y - 145, x - 20, y - 250, x + 110, y - 145), "fill='#2a1a3a' stroke='#140c1e' stroke-width='4'"));
  d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g Z", x + 60, y - 150, x + 60, y - 260, x + 110, y - 260, x + 110, y - 150), "fill='" + wall + "' stroke='#140c1e' stroke-width='4'"));
  d.add(path(f("M%g,%g L%g,%g L%g,%g Z", x + 48, y - 255, x + 85, y - 330, x + 122, y - 255), "fill='#2a1a3a' stroke='#140c1e' stroke-width='4'"));
  // Windows where the flashing lights go, dark until they flash.
  for (Pt w : {l1, l2, Pt{x - 90, y - 95}, Pt{x - 20, y - 185}}) {
    // The frame is 36 by 48 units around its centre, a little more than the 32 by 44 pane that
    // houseLight draws, so at the same scale a lit pane fits inside it.
    d.add(rect(w.first - 18, w.second - 24, 36, 48, 14, "fill='#1a1028' stroke='#140c1e' stroke-width='3'"));
    d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g", w.first, w.second - 24, w.first, w.second + 24, w.first - 18, w.second, w.first + 18, w.second), "stroke='#3e3050' stroke-width='3'"));
  }
  d.add(rect(x - 24, y - 70, 48, 70, 22, "fill='#2a1418' stroke='#140c1e' stroke-width='3'"));
  d.add(circle(x + 12, y - 34, 4, "fill='#ffc93c'"));
  // Crooked fence and a gate.
  for (int i = -5; i <= 5; ++i) {
    if (i == 0) continue;
    double fx = x + i * 28, fyy = y + 40 + std::abs(i) * 2;
    d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g Z", fx - 6, fyy, fx - 6, fyy - 40, fx, fyy - 50, fx + 6, fyy - 40), "fill='#241a32'"));
  }
  d.add(path(f("M%g,%g L%g,%g", x - 150, y + 14, x + 150, y + 14), "stroke='#241a32' stroke-width='6'"));
}

// SVG paints in document order, so the calls run from back to front: land, sky, ponds, scattered
// things, the two buildings, road, trails, lanterns, mist. The window limits ground and scatter;
// the rest is written whole for each quarter and cut by the picture's edge.
void world1Scene(Doc& d, double x0, double y0, double w, double h) {
  Kit k(d);
  d.add("<defs>" + std::string("<radialGradient id='gold_halo'><stop offset='0' stop-color='#ffe38a' stop-opacity='0.7'/>"
                               "<stop offset='1' stop-color='#ffe38a' stop-opacity='0'/></radialGradient>") +
        "</defs>");
  // The starts 0.33 and 0.62 are repeated as plain numbers in scatter, where they choose what
  // grows, so moving a zone means changing both places.
  std::vector<Zone> zones = {{0.0, hex("#3a5a2a"), hex("#9ad05a")},
                             {0.33, hex("#1f4a4a"), hex("#5fb8a0")},
                             {0.62, hex("#3a2a52"), hex("#a58be0")},
                             {0.88, hex("#221640"), hex("#8a6ad0")}};
  ground(d, zones, x0, y0, w, h, 101);
  // The starry sky and cliffs at the top of the world.
  std::string sky = d.linear(0, 0, 0, 1, {{0, hex("#0c0620"), 1}, {0.7, hex("#2a1850"), 0.9}, {1, hex("#2a1850"), 0}});
  d.add(rect(0, 0, kMapW, kMapH * 0.1, 0, "fill='" + sky + "'"));
  Rng stars(3);
  for (int i = 0; i < 160; ++i)
    d.add(path(sparklePath(stars.range(0, kMapW), stars.range(0, kMapH * 0.09), stars.range(2, 6)), "fill='#ffffff' opacity='0.8'"));
  const auto& plan = mapPlan();
  std::vector<Pt> levels, secrets;
  for (auto p : plan.world1Levels) levels.push_back(toMap(p));
  for (auto p : plan.world1Secret) secrets.push_back(toMap(p));
  std::vector<Pt> route = levels;
  if (!route.empty()) {
    // The road runs past the first and last level so that it does not end at a button: it comes in
    // from below left and leaves up to the right. The empty check guards route[0] and back().
    route.insert(route.begin(), {route[0].first - 140, route[0].second + 200});
    route.push_back({route.back().first + 120, route.back().second - 120});
  }
  std::vector<Pt> dense;
  std::string road = splinePath(route, &dense);
  // Added after the curve is built, so the secret levels keep things away from themselves without
  // bending the road.
  for (const auto& s : secrets) dense.push_back(s);
  Pt mill = ornament("world1.WindMill", {0.078, 0.263});
  Pt house = ornament("world1.HauntedHouse", {0.5, 0.697});
  Pt l1 = ornament("world1.HouseLight1", {0.487, 0.7}), l2 = ornament("world1.HouseLight2", {0.522, 0.706});
  Pt castle = ornament("world1.FlyingCastle", {0.905, 0.855});
  // The mill's second circle covers the tower below the hub, and the house's second one covers the
  // roof above its centre. The castle's circle keeps the ground under it open, as the castle
  // itself is a separate picture.
  std::vector<Avoid> avoid = {{mill, 170}, {{mill.first, mill.second + 200}, 150}, {house, 240}, {{house.first, house.second - 150}, 160}, {castle, 260}};
  // Ponds in open ground, clear of the road and the secret trails.
  for (Pt p : {Pt{0.86, 0.23}, Pt{0.08, 0.46}, Pt{0.9, 0.6}, Pt{0.07, 0.68}, Pt{0.5, 0.12}, Pt{0.93, 0.42}, Pt{0.2, 0.9}, Pt{0.6, 0.55}, Pt{0.35, 0.27}, Pt{0.75, 0.77}}) {
    Pt m = toMap(p);
    // A pond is 150 units to each side, so three points are tested: the centre must be 150 from
    // the road, and the points 130 left and right of it 95. The centre test alone could miss a
    // road that clips one end.
    if (distTo(dense, m.first, m.second) < 150 || distTo(dense, m.first - 130, m.second) < 95 ||
        distTo(dense, m.first + 130, m.second) < 95)
      continue;
    bool nearSecret = false;
    for (const auto& sc : secrets) nearSecret = nearSecret || std::hypot(sc.first - m.first, sc.second - m.second) < 260;
    if (nearSecret) continue;
    d.add(ellipse(m.first + 10, m.second + 14, 150, 70, "fill='#05020c' opacity='0.3'"));
    d.add(ellipse(m.first, m.second, 150, 70, "fill='" + k.pond + "' stroke='#1a1a3a' stroke-width='6'"));
    d.add(ellipse(m.first - 40, m.second - 20, 40, 12, "fill='#ffffff' opacity='0.35'"));
    // Registers the pond before scatter runs, so that nothing is planted in it; 180 leaves a strip
    // of 30 beyond its long ends.
    avoid.push_back({m, 180});
  }
  scatter(d, k, x0, y0, w, h, dense, avoid, 1, 7);
  windmillTower(d, k, mill);
  hauntedHouse(d, k, house, l1, l2);
  // The floating castle's shadow falls on the hills below it.
  d.add(ellipse(castle.first + 30, castle.second + 330, 170, 40, "fill='" + k.shadow + "'"));
  drawPath(d, road, false);
  secretTrails(d, levels, secrets);
  // Lanterns along the road, alternating sides.
  for (size_t i = 2; i + 1 < levels.size(); i += 4) {
    Pt a = levels[i], b = levels[i + 1];
    double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
    double side = (i / 4) % 2 ? 1 : -1;
    // (-dy, dx) / len is the unit vector square to the road, and 80 units along it clears the
    // road's half-width of 54. For a stretch going straight up, i = 2 puts the lantern on the left
    // and i = 6 on the right.
    double lx = (a.first + b.first) / 2 - dy / len * 80 * side, ly = (a.second + b.second) / 2 + dx / len * 80 * side;
    lantern(d, k, lx, ly + 20, 60);
  }
  // Low mist near the top and bottom.
  std::string mist = d.linear(0, 0, 0, 1, {{0, hex("#e0d0ff"), 0}, {0.5, hex("#e0d0ff"), 0.16}, {1, hex("#e0d0ff"), 0}});
  d.add(rect(0, kMapH * 0.07, kMapW, kMapH * 0.08, 0, "fill='" + mist + "'"));
}

// Built up like world1Scene, with water under the bridge and the boat, tents in place of
// buildings, and a brick road. The Ferris wheel, roller coaster and sign are not drawn here; their
// spots are kept clear for their own pictures.
void world2Scene(Doc& d, double x0, double y0, double w, double h) {
  Kit k(d);
  d.add("<defs><radialGradient id='gold_halo'><stop offset='0' stop-color='#ffe38a' stop-opacity='0.7'/>"
        "<stop offset='1' stop-color='#ffe38a' stop-opacity='0'/></radialGradient></defs>");
  std::vector<Zone> zones = {{0.0, hex("#5a4a24"), hex("#ffb060")}, {0.3, hex("#4a2a3a"), hex("#ff8a6a")}, {0.6, hex("#2a1a3a"), hex("#b07ad0")}};
  ground(d, zones, x0, y0, w, h, 202);
  // The river under the bridge, and the boating lake.
  Pt bridge = ornament("world2.bridge", {0.44, 0.045});
  // Starts 40 units below the map's lower edge, so its round end is out of sight, then runs up
  // under the bridge to a point 140 above it.
  std::string river = f("M%g,%g C%g,%g %g,%g %g,%g", bridge.first - 30, kMapH + 40, bridge.first - 10, bridge.second + 60, bridge.first + 60, bridge.second - 80,
                        kMapW * 0.5 + 60, bridge.second - 140);
  d.add(path(river, "fill='none' stroke='#1a1a3a' stroke-width='150' stroke-linecap='round'"));
  d.add(path(river, "fill='none' stroke='" + k.pond + "' stroke-width='130' stroke-linecap='round'"));
  d.add(path(river, "fill='none' stroke='#9ab0ff' stroke-width='8' stroke-dasharray='30 60' opacity='0.4'"));
  Pt lake = ornament("world2.paddle_boat", {0.06, 0.3});
  d.add(ellipse(lake.first + 10, lake.second + 14, 190, 110, "fill='#05020c' opacity='0.3'"));
  d.add(ellipse(lake.first, lake.second, 190, 110, "fill='" + k.pond + "' stroke='#1a1a3a' stroke-width='6'"));
  const auto& plan = mapPlan();
  std::vector<Pt> levels, secrets;
  for (auto p : plan.world2Levels) levels.push_back(toMap(p));
  for (auto p : plan.world2Secret) secrets.push_back(toMap(p));
  std::vector<Pt> route = levels;
  if (!route.empty()) {
    route.insert(route.begin(), {route[0].first - 160, route[0].second + 80});
    route.push_back({route.back().first + 100, route.back().second - 160});
  }
  std::vector<Pt> dense;
  std::string road = splinePath(route, &dense);
  for (const auto& s : secrets) dense.push_back(s);
  Pt ferris = ornament("world2.ferris", {0.37, 0.3}), coaster = ornament("world2.rollercoaster", {0.12, 0.175}),
     sign = ornament("world2.fun_sign", {0.045, 0.085});
  std::vector<Avoid> avoid = {{ferris, 230}, {{ferris.first, ferris.second + 200}, 160}, {coaster, 250}, {{coaster.first + 150, coaster.second}, 150},
                              {bridge, 190}, {lake, 220}, {sign, 130}};
  // A row of 20 overlapping circles from the bridge up to the right, ending 228 across and 190 up,
  // keeps the river's upper stretch free of scattered things.
  for (int i = 0; i < 20; ++i) avoid.push_back({{bridge.first + i * 12.0, bridge.second - i * 10.0}, 110});
  scatter(d, k, x0, y0, w, h, dense, avoid, 2, 11);
  // Striped tents in the open ground.
  Rng r(5);
  // The tents are not in avoid; they go in after scatter, so a tent covers whatever was planted
  // behind it.
  for (Pt t : {Pt{0.05, 0.4}, Pt{0.44, 0.4}, Pt{0.46, 0.24}}) {
    Pt m = toMap(t);
    shadowAt(d, k, m.first + 20, m.second, 110, 30);
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", m.first - 90, m.second, m.first, m.second - 150, m.first + 90, m.second), "fill='#c8304a' stroke='#3a0a18' stroke-width='4'"));
    for (int i = -1; i <= 1; i += 2)
      d.add(path(f("M%g,%g L%g,%g L%g,%g Z", m.first + i * 30 - 15, m.second, m.first, m.second - 150, m.first + i * 30 + 15, m.second), "fill='#fff0d0'"));
    d.add(path(f("M%g,%g L%g,%g", m.first, m.second - 150, m.first, m.second - 190), "stroke='#3a0a18' stroke-width='5'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", m.first, m.second - 190, m.first + 40, m.second - 178, m.first, m.second - 166), "fill='#ffc93c'"));
  }
  drawPath(d, road, true);
  secretTrails(d, levels, secrets);
  // There is no change of side here: the lanterns stand on the right as seen by someone walking
  // from level to level.
  for (size_t i = 1; i + 1 < levels.size(); i += 3) {
    Pt a = levels[i], b = levels[i + 1];
    double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
    double lx = (a.first + b.first) / 2 - dy / len * 80, ly = (a.second + b.second) / 2 + dx / len * 80;
    lantern(d, k, lx, ly + 20, 60);
  }
  (void)r;
}

// Draws the scene in map units and lets one transform bring a quarter of it into the picture. A
// quarter is 1024 by 2048 units and the scale is taken from the width alone, so the picture should
// be twice as high as wide.
std::string quarter(const Picture& p) {
  Doc d(p.width, p.height);
  // Text that is no number gives 0, and anything but 2 draws world 1.
  int world = std::atoi(p.arg("world", "1").c_str());
  std::string part = p.arg("part", "A");
  // A bottom-left, B bottom-right, C top-left, D top-right.
  double qx = (part == "B" || part == "D") ? kMapW / 2 : 0;
  // Map y grows downward, so the bottom parts A and B start at 2048. An unknown part name is
  // treated like C.
  double qy = (part == "A" || part == "B") ? kMapH / 2 : 0;
  double s = p.width / (kMapW / 2);
  // The translation acts first and the scale second. For part D in a picture 512 wide, s is 0.5:
  // the map point (1500, 100) moves to (476, 100) and lands at (238, 50).
  d.open(f("transform='scale(%g) translate(%g %g)'", s, -qx, -qy));
  // Draw a margin past the edges so strokes meet across the seams.
  double m = 200;
  if (world == 2) world2Scene(d, qx - m, qy - m, kMapW / 2 + 2 * m, kMapH / 2 + 2 * m);
  else world1Scene(d, qx - m, qy - m, kMapW / 2 + 2 * m, kMapH / 2 + 2 * m);
  d.close();
  return d.str();
}

// ------------------------------------------------- backgrounds and loading
void nightSky(Doc& d, double w, double h, Color top, Color bottom, unsigned seed) {
  std::string g = d.linear(0, 0, 0, 1, {{0, top}, {1, bottom}});
  d.add(rect(0, 0, w, h, 0, "fill='" + g + "'"));
  Rng r(seed);
  for (int i = 0; i < 90; ++i) {
    double x = r.range(0, w), y = r.range(0, h * 0.6), s = r.range(1.5, 4);
    d.add(path(sparklePath(x, y, s), f("fill='#ffffff' opacity='%g'", r.range(0.4, 0.9))));
  }
}

// Builds one ridge as a closed shape through nine points spread over the width. base is a y
// measured downward, so a nearer ridge has a larger base and has to be painted later to overlap
// the farther ones.
void hills(Doc& d, double w, double h, double base, Color c, double amp, unsigned seed) {
  Rng r(seed);
  std::string s = f("M0,%g ", h);
  for (int i = 0; i <= 8; ++i) {
    double x = w * i / 8, y = base + r.range(-amp, amp);
    // Each control point sits level with its end point and a sixteenth of the width before it, so
    // the ridge is flat at those points and the curves join smoothly. The first pass uses plain
    // lines, since there is no earlier curve to continue.
    s += f("%s%g,%g ", i ? "S" : "L", x - w / 16, y);
    s += f("%g,%g ", x, y);
  }
  s += f("L%g,%g Z", w, h);
  d.add(path(s, f("fill='%s'", css(c).c_str())));
}

std::string background(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  // Here 1 picks the moonlit hills and any other value the fairground, while quarter looks for 2
  // and treats the rest as world 1.
  int world = std::atoi(p.arg("world", "1").c_str());
  if (world == 1) {
    nightSky(d, w, h, hex("#0c0620"), hex("#3a2060"), 11);
    style::glowSpot(d, w * 0.8, h * 0.12, w * 0.35, hex("#fff0c0"), 0.55);
    d.add(circle(w * 0.8, h * 0.12, w * 0.11, "fill='#fff6d8'"));
    d.add(circle(w * 0.77, h * 0.11, w * 0.02, "fill='#e8dcb8'"));
    d.add(circle(w * 0.83, h * 0.14, w * 0.015, "fill='#e8dcb8'"));
    hills(d, w, h, h * 0.7, hex("#2a1a4a"), h * 0.05, 3);
    // A haunted house on the far hill.
    double x = w * 0.22, y = h * 0.7;
    d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g Z", x - 70, y, x - 70, y - 60, x - 30, y - 110, x + 10, y - 60, x + 20, y - 60, x + 20, y - 130,
                 x + 40, y - 160, x + 60, y - 130, x + 60, y),
               "fill='#140a26'"));
    // The first entry is spelled out as a pair to give the list its type, and the others are
    // converted to it. The same form is used in the loops over short lists further down.
    for (auto [wx, wy] : {std::pair{x - 45, y - 30}, {x - 15, y - 30}, {x + 40, y - 100}}) d.add(rect(wx - 7, wy - 9, 14, 18, 3, "fill='#ffd23f'"));
    hills(d, w, h, h * 0.8, hex("#1c1036"), h * 0.04, 5);
    hills(d, w, h, h * 0.9, hex("#120826"), h * 0.03, 7);
    for (int i = 0; i < 5; ++i) {
      double tx = w * (0.1 + 0.2 * i), ty = h * (0.86 + 0.02 * (i % 2));
      d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g M%g,%g L%g,%g", tx, ty, tx, ty - 90, tx, ty - 50, tx - 30, ty - 80, tx, ty - 65, tx + 28, ty - 95),
                 "stroke='#0c0618' stroke-width='7' stroke-linecap='round'"));
    }
  } else {
    nightSky(d, w, h, hex("#1a0a30"), hex("#d0603a"), 12);
    style::glowSpot(d, w * 0.25, h * 0.14, w * 0.35, hex("#ffe0a0"), 0.55);
    d.add(circle(w * 0.25, h * 0.14, w * 0.1, "fill='#ffe9c0'"));
    hills(d, w, h, h * 0.72, hex("#4a1a3a"), h * 0.04, 13);
    // Ferris wheel and tents on the skyline.
    double cx = w * 0.72, cy = h * 0.56, R = w * 0.2;
    std::string sp;
    for (int i = 0; i < 10; ++i) sp += f("M%g,%g L%g,%g ", cx, cy, cx + R * std::cos(i * M_PI / 5), cy + R * std::sin(i * M_PI / 5));
    d.add(path(sp, "stroke='#2a0c24' stroke-width='4'"));
    d.add(circle(cx, cy, R, "fill='none' stroke='#2a0c24' stroke-width='8'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g", cx - R * 0.6, h * 0.74, cx, cy, cx + R * 0.6, h * 0.74), "fill='none' stroke='#2a0c24' stroke-width='8'"));
    for (int i = 0; i < 10; ++i) d.add(circle(cx + R * std::cos(i * M_PI / 5), cy + R * std::sin(i * M_PI / 5), 7, "fill='#ffd23f'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", w * 0.1, h * 0.76, w * 0.22, h * 0.62, w * 0.34, h * 0.76), "fill='#2a0c24'"));
    hills(d, w, h, h * 0.82, hex("#2a0c24"), h * 0.03, 15);
    hills(d, w, h, h * 0.92, hex("#180616"), h * 0.02, 17);
  }
  // Drifting clouds, bats and ground fog, the same for both worlds.
  Rng rr(world * 7 + 1);
  // rr is seeded from the world number, 8 for world 1 and 15 for world 2, so the same code gives
  // each its own fixed layout of clouds and bats.
  for (int i = 0; i < 4; ++i) {
    double cx = rr.range(0, w), cy = rr.range(h * 0.05, h * 0.3), cw = rr.range(w * 0.3, w * 0.5);
    std::string cg = d.linear(0, 0, 0, 1, {{0, hex("#b8a0e0"), 0.35}, {1, hex("#4a2a7a"), 0.1}});
    d.add(ellipse(cx, cy, cw / 2, cw * 0.12, "fill='" + cg + "'"));
    d.add(ellipse(cx + cw * 0.15, cy - cw * 0.06, cw * 0.25, cw * 0.1, "fill='" + cg + "'"));
  }
  for (int i = 0; i < 5; ++i) {
    double x = rr.range(w * 0.05, w * 0.95), y = rr.range(h * 0.04, h * 0.2), sc = rr.range(0.6, 1.2);
    // The steps after the start are relative and add up to zero, so the outline closes on itself:
    // two arches of 16 sc to the right, then two curves back along the belly.
    d.add(path(f("M%g,%g q%g,%g %g,0 q%g,%g %g,0 q%g,%g %g,%g q%g,%g %g,%g Z", x, y, 8 * sc, -10 * sc, 16 * sc, 8 * sc, -10 * sc, 16 * sc,
                 -8 * sc, 3 * sc, -16 * sc, 10 * sc, -8 * sc, -7 * sc, -16 * sc, -10 * sc),
               "fill='#0c0618'"));
  }
  // Graves and glowing pumpkins along the bottom, where the board ends.
  for (int i = 0; i < 7; ++i) {
    // The seven places run from 0.05 to 0.95 of the width. Odd ones are gravestones and even ones
    // pumpkins, so both ends get a pumpkin. These shapes have fixed sizes and do not grow with the
    // picture.
    double x = w * (0.05 + i * 0.15) + rr.range(-10, 10), y = h * 0.97;
    if (i % 2) {
      d.add(path(f("M%g,%g L%g,%g C%g,%g %g,%g %g,%g L%g,%g Z", x - 16, y, x - 16, y - 30, x - 16, y - 50, x + 16, y - 50, x + 16, y - 30, x + 16, y), "fill='#0c0618'"));
    } else {
      style::glowSpot(d, x, y - 14, 40, hex("#ff9a2a"), 0.55);
      d.add(ellipse(x, y - 14, 18, 14, "fill='#ff8a1c' stroke='#3a0c00' stroke-width='2'"));
      d.add(path(f("M%g,%g L%g,%g L%g,%g Z M%g,%g L%g,%g L%g,%g Z", x - 9, y - 16, x - 4, y - 21, x - 3, y - 13, x + 9, y - 16, x + 4, y - 21, x + 3, y - 13), "fill='#fff0a0'"));
    }
  }
  std::string fog = d.linear(0, 0, 0, 1, {{0, hex("#c8b0f0"), 0}, {1, hex("#c8b0f0"), 0.22}});
  d.add(rect(0, h * 0.82, w, h * 0.18, 0, "fill='" + fog + "'"));
  // Darken the middle a touch so the board stands out.
  std::string v = d.radial(0.5, 0.5, 0.6, 0.5, 0.5, {{0, hex("#000000"), 0.35}, {1, hex("#000000"), 0}});
  d.add(rect(0, 0, w, h, 0, "fill='" + v + "'"));
  return d.str();
}

std::string loadingBackground(const Picture& p) {
  Doc d(p.width, p.height);
  // The scene is laid out in the top 4:3 of the picture (what an iPad
  // shows above the loading bar); taller screens see more dark ground.
  double w = p.width, h = p.width * 4.0 / 3.0;
  // The sky and the hills get the real picture height and not h, so they reach the bottom edge of
  // a taller picture. For a width of 768, h is 1024.
  nightSky(d, w, p.height, hex("#0a0520"), hex("#4a2470"), 21);
  // A huge moon with a witch crossing it on her broom.
  style::glowSpot(d, w * 0.5, h * 0.3, w * 0.55, hex("#ffe9b0"), 0.6);
  std::string moon = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, hex("#fffaf0")}, {0.7, hex("#ffe6a8")}, {1, hex("#e8b860")}});
  d.add(circle(w * 0.5, h * 0.3, w * 0.3, "fill='" + moon + "'"));
  for (auto [x, y, r] : {std::tuple{0.42, 0.25, 0.04}, {0.6, 0.34, 0.03}, {0.55, 0.22, 0.02}})
    d.add(circle(w * x, h * y, w * r, "fill='#e8c888' opacity='0.6'"));
  // The witch on her broom crossing the moon, her cat riding in front.
  double ws = w * 0.4 / 200;
  // The witch is sketched in a space 200 units wide that takes 0.4 of the picture's width. The
  // turn acts first, about the sketch point (100, 40), and lifts the broom's front; the scale and
  // shift then put that point at 0.56 of the width.
  d.open(f("transform='translate(%g %g) scale(%g) rotate(-14 100 40)'", w * 0.56 - 100 * ws, h * 0.2, ws));
  const char* ink = "fill='#1a0c24'";
  d.add(path("M20,72 L172,44", "stroke='#1a0c24' stroke-width='4' stroke-linecap='round'"));
  d.add(path("M24,71 C10,62 -2,62 -8,58 C-4,68 -6,76 -10,84 C2,82 12,80 26,76 Z", ink));
  d.add(path("M96,58 C80,40 62,30 44,34 C56,40 62,48 64,60 C74,56 84,58 96,62 Z", ink));   // cape
  d.add(path("M92,62 C94,46 104,36 114,36 C124,38 128,50 124,62 Z", ink));                  // body
  d.add(path("M112,62 L122,80 L132,80 L126,76 L120,62 Z", ink));                            // leg and boot
  d.add(path("M118,44 C128,46 136,48 144,50", "fill='none' stroke='#1a0c24' stroke-width='5' stroke-linecap='round'"));
  d.add(circle(116, 28, 8, ink));
  d.add(path("M100,22 C108,20 124,20 132,22 C124,24 108,24 100,22 Z", ink));               // brim
  d.add(path("M106,21 C108,10 104,0 94,-8 C104,-6 114,4 122,21 Z", ink));                   // hat
  d.add(path("M108,30 C98,34 92,40 86,42 C94,36 100,30 106,26 Z", ink));                    // hair
  d.add(path("M150,46 C148,38 152,32 158,32 L160,26 L163,31 L166,26 L167,33 C170,36 170,42 166,44 Z", ink));  // cat
  d.add(path("M150,46 C144,44 142,36 146,30", "fill='none' stroke='#1a0c24' stroke-width='3' stroke-linecap='round'"));
  d.add(circle(161, 35, 1.2, "fill='#ffd23f'"));
  d.add(circle(165, 35, 1.2, "fill='#ffd23f'"));
  d.close();
  for (int i = 0; i < 3; ++i) {
    double x = w * (0.18 + 0.1 * i), y = h * (0.2 + 0.05 * i);
    d.add(path(f("M%g,%g q10,-12 20,0 q10,-12 20,0 q-10,4 -20,14 q-10,-10 -20,-14 Z", x, y), "fill='#1a0c24'"));
  }
  hills(d, w, p.height, h * 0.62, hex("#2a1648"), h * 0.03, 23);
  // The castle on the hill.
  double cx = w * 0.5, cy = h * 0.62;
  d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g Z", cx - 150, cy + 10, cx - 150, cy - 80, cx - 110, cy - 80, cx - 110, cy - 160,
               cx - 60, cy - 160, cx - 60, cy - 90, cx + 60, cy - 90, cx + 60, cy - 200, cx + 110, cy - 200, cx + 110, cy + 10),
             "fill='#160a2a'"));
  // Each entry is left eave, top of the tower and right eave, relative to the castle's foot. The
  // peak is midway and 80 units higher: the first roof spans -120 to -50, peaks at -85, and
  // overhangs its tower by 10 on both sides.
  for (auto [x0, y0, x1] : {std::tuple{-120.0, -160.0, -50.0}, {50.0, -200.0, 120.0}})
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", cx + x0, cy + y0, (cx + x0 + cx + x1) / 2, cy + y0 - 80, cx + x1, cy + y0), "fill='#2a0c40'"));
  for (auto [x, y] : {std::pair{-85.0, -120.0}, {85.0, -150.0}, {85.0, -100.0}, {-20.0, -50.0}, {20.0, -50.0}})
    d.add(rect(cx + x - 8, cy + y - 12, 16, 24, 6, "fill='#ffd23f'"));
  hills(d, w, p.height, h * 0.72, hex("#1a0c30"), h * 0.03, 25);
  // Pumpkins in the front.
  for (auto [x, s] : {std::pair{0.12, 1.2}, {0.3, 0.8}, {0.72, 0.9}, {0.9, 1.3}}) {
    double px = w * x, py = h * 0.8, sz = 70 * s;
    d.add(ellipse(px, py - sz * 0.3, sz * 0.6, sz * 0.42, "fill='#ff8a1c' stroke='#5a1a00' stroke-width='3'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z M%g,%g L%g,%g L%g,%g Z", px - sz * 0.3, py - sz * 0.4, px - sz * 0.1, py - sz * 0.5, px - sz * 0.12, py - sz * 0.3, px + sz * 0.3,
                 py - sz * 0.4, px + sz * 0.1, py - sz * 0.5, px + sz * 0.12, py - sz * 0.3),
               "fill='#fff0a0'"));
    d.add(path(f("M%g,%g Q%g,%g %g,%g", px - sz * 0.3, py - sz * 0.2, px, py - sz * 0.02, px + sz * 0.3, py - sz * 0.2), "fill='none' stroke='#fff0a0' stroke-width='5'"));
  }
  hills(d, w, p.height, h * 0.84, hex("#0c0618"), h * 0.02, 27);
  // The title.
  d.add(f("<text x='%g' y='%g' font-family='Kaushan Script' font-size='%g' text-anchor='middle' fill='#2a0c40' opacity='0.8' "
          "transform='translate(6 8)'>Nocturna</text>",
          w / 2, h * 0.5, w * 0.19));
  std::string tg = d.linear(0, 0, 0, 1, {{0, hex("#fff6c0")}, {0.5, hex("#ffb347")}, {1, hex("#e0501a")}});
  // paint-order puts the outline under the fill; otherwise the stroke would eat into the letters.
  d.add(f("<text x='%g' y='%g' font-family='Kaushan Script' font-size='%g' text-anchor='middle' fill='%s' stroke='#2a0c40' stroke-width='%g' "
          "paint-order='stroke'>Nocturna</text>",
          w / 2, h * 0.5, w * 0.19, tg.c_str(), w * 0.012));
  return d.str();
}

std::string mapFrame(const Picture& p) {
  // One tileable piece of the map's border: carved purple wood with a gold bead.
  Doc d(p.width, p.height);
  d.box(true);
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#6a3fa8")}, {0.5, hex("#3b1f66")}, {1, hex("#1a0c30")}});
  // The bar and the gold lines run 2 units past both sides of the 100 unit box, so copies set side
  // by side join without a gap.
  d.add(rect(-2, 0, 104, 100, 0, "fill='" + g + "'"));
  d.add(path("M-2,18 L102,18 M-2,82 L102,82", "stroke='#ffc93c' stroke-width='4'"));
  d.add(circle(50, 50, 12, "fill='#ffc93c' stroke='#6a3e08' stroke-width='2'"));
  d.add(path("M0,50 L36,50 M64,50 L100,50", "stroke='#8a5ae0' stroke-width='4'"));
  d.close();
  return d.str();
}

std::string mapCorner(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  d.add(circle(50, 50, 46, "fill='#0b0418' opacity='0.5'"));
  std::string g = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, hex("#8a5ae0")}, {0.6, hex("#3b1f66")}, {1, hex("#1a0c30")}});
  d.add(circle(50, 50, 44, "fill='" + g + "'"));
  style::goldRing(d, 50, 50, 44, 6);
  // Nested inside the box: a 100 unit square shrinks to 56 and lands at 22 to 78 across and 20 to
  // 76 down, inside the ring. The first close below ends this group, the second the box.
  d.open("transform='translate(22 20) scale(0.56)'");
  drawPieceIcon(d, "pumpkin");
  d.close();
  d.close();
  return d.str();
}

// ----------------------------------------------------------------- ornaments
std::string windmill(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  for (int i = 0; i < 4; ++i) {
    // Four equal sails a quarter turn apart, starting at 20 degrees, are turned about (50, 50), so
    // the hub is in the middle of the box.
    d.open(f("transform='rotate(%d 50 50)'", i * 90 + 20));
    d.add(rect(48, 6, 4, 44, 1, "fill='#4a2e1a'"));
    std::string sail = "M52,8 L70,10 L66,44 L52,46 Z";
    d.add(path(sail, "fill='#e8dcc0' stroke='#4a2e1a' stroke-width='2'"));
    // The 1.0 is needed: it makes the value a double, which its %g expects, while the others are
    // ints for %d. Slats end at 69, 68 and 67, following the sail's slanted edge.
    for (int k = 1; k < 4; ++k) d.add(path(f("M52,%d L%g,%d", 8 + k * 9, 70 - k * 1.0, 9 + k * 9), "stroke='#8a7a60' stroke-width='1.2'"));
    d.close();
  }
  style::gem(d, 50, 50, 8, hex("#7a2a3a"));
  d.close();
  return d.str();
}

// Takes five numbers from r, one for each bump, so the caller's seed fixes the outline.
std::string cloudPath(double w, double h, Rng& r) {
  std::string s = f("M%g,%g ", w * 0.1, h * 0.8);
  int bumps = 5;
  for (int i = 0; i < bumps; ++i) {
    double x0 = w * (0.1 + 0.8 * i / bumps), x1 = w * (0.1 + 0.8 * (i + 1) / bumps);
    double top = h * r.range(0.05, 0.35);
    // Both control points sit at the same height over the bump's ends, so the curve climbs three
    // quarters of the way to them: in a picture 100 high, a bump between two joints at 60 with top
    // 20 peaks at 30.
    s += f("C%g,%g %g,%g %g,%g ", x0, top, x1, top, x1, h * 0.6);
  }
  return s + f("C%g,%g %g,%g %g,%g Z", w * 0.95, h * 0.95, w * 0.1, h * 0.98, w * 0.1, h * 0.8);
}

std::string hauntedClouds(const Picture& p) {
  Doc d(p.width, p.height);
  Rng r(31);
  // Made once and used for shadow, body and rim; a second call would draw on from r and give
  // another outline.
  std::string c = cloudPath(p.width, p.height, r);
  d.add(path(c, "fill='#05020c' opacity='0.35' transform='translate(6 10)'"));
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#7a6aa0")}, {0.6, hex("#3e2e60")}, {1, hex("#241840")}});
  d.add(path(c, "fill='" + g + "'"));
  d.add(path(c, "fill='none' stroke='#a898d0' stroke-width='3' opacity='0.6'"));
  return d.str();
}

std::string mapClouds(const Picture& p) {
  Doc d(p.width, p.height);
  Rng r(41);
  std::string c = cloudPath(p.width, p.height, r);
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#f4eeff")}, {0.7, hex("#c8b8e8")}, {1, hex("#9a88c8")}});
  d.add(path(c, "fill='" + g + "' opacity='0.92'"));
  return d.str();
}

std::string houseLight(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  std::string g = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, hex("#fff6b0"), 1}, {0.25, hex("#ffd23f"), 0.7}, {1, hex("#ff9a20"), 0}});
  d.add(ellipse(w / 2, h / 2, w / 2, h / 2, "fill='" + g + "'"));
  d.add(rect(w / 2 - 16, h / 2 - 22, 32, 44, 13, "fill='#fff2a0'"));
  d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g", w / 2, h / 2 - 22, w / 2, h / 2 + 22, w / 2 - 16, h / 2, w / 2 + 16, h / 2), "stroke='#c08010' stroke-width='3'"));
  if (p.arg("n") == "2") d.add(path(f("M%g,%g q-4,-10 0,-16 q4,6 0,16 Z", w / 2 + 8, h / 2 + 10), "fill='#3a1a08' opacity='0.6'"));
  return d.str();
}

std::string mapBat(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  // Frame 1 has the wings up and any other value has them down. The body and eyes keep their place
  // in both, so switching frames moves the wings alone.
  bool up = p.arg("n") == "1";
  // Wings as two curved triangles, raised or lowered.
  double tipY = up ? h * 0.05 : h * 0.95, elbowY = up ? h * 0.35 : h * 0.7;
  // The left wing comes first, then its mirror image: a fraction x of the width returns as 1 - x,
  // such as 0.25 and 0.75, at the same height. A change to one wing has to be made to the other.
  std::string s = f("M%g,%g Q%g,%g 0,%g Q%g,%g %g,%g Q%g,%g %g,%g Z M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z", w / 2, h * 0.45, w * 0.25,
                    elbowY - h * 0.2, tipY, w * 0.2, elbowY + h * 0.15, w * 0.3, elbowY + h * 0.12, w * 0.4, elbowY + h * 0.2, w / 2, h * 0.6, w / 2,
                    h * 0.45, w * 0.75, elbowY - h * 0.2, w, tipY, w * 0.8, elbowY + h * 0.15, w * 0.7, elbowY + h * 0.12, w * 0.6, elbowY + h * 0.2,
                    w / 2, h * 0.6);
  d.add(path(s, "fill='#120818'"));
  d.add(ellipse(w / 2, h * 0.5, w * 0.09, h * 0.2, "fill='#120818'"));
  d.add(circle(w * 0.47, h * 0.42, 1.8, "fill='#ffd23f'"));
  d.add(circle(w * 0.53, h * 0.42, 1.8, "fill='#ffd23f'"));
  return d.str();
}

std::string castle(const Picture& p) {
  Doc d(p.width, p.height);
  // The castle is drawn in a space of 100 by 110 units. The smaller scale wins so that it fits
  // both ways, and the spare width is split between the sides: 300 by 220 gives a scale of 2 and a
  // shift of 50.
  double s = std::min(p.width / 100.0, p.height / 110.0);
  d.open(f("transform='translate(%g 0) scale(%g)'", (p.width - 100 * s) / 2, s));
  // The floating rock, with roots and a trickle of light below.
  std::string rockShape = "M6,66 C10,60 90,60 94,66 C92,76 80,84 70,92 C62,100 56,108 50,110 C44,104 38,98 30,92 C20,84 8,76 6,66 Z";
  std::string rg = d.linear(0, 0, 0, 1, {{0, hex("#6a5a7a")}, {0.5, hex("#3a2a48")}, {1, hex("#1a1024")}});
  d.add(path(rockShape, "fill='" + rg + "' stroke='#120a1a' stroke-width='1.5'"));
  d.add(path("M8,64 C20,58 80,58 92,64 C80,68 20,68 8,64 Z", "fill='#4a8a5a'"));
  d.add(path("M40,96 C38,102 40,106 38,110 M60,94 C62,100 60,104 62,108", "fill='none' stroke='#4a3a30' stroke-width='1.2'"));
  style::glowSpot(d, 50, 104, 10, hex("#b98aff"), 0.8);
  // Towers with pointed roofs.
  struct T {
    double x, w, top;
  };
  std::string wall = d.linear(0, 0, 1, 0, {{0, hex("#d8c8e8")}, {0.55, hex("#8a7aa0")}, {1, hex("#4a3a60")}});
  std::string roof = d.linear(0, 0, 1, 0, {{0, hex("#9a5ae0")}, {0.5, hex("#6a2fb0")}, {1, hex("#3a1670")}});
  for (T t : {T{22, 14, 36}, T{78, 14, 32}, T{50, 18, 30}, T{36, 12, 42}, T{64, 12, 40}}) {
    // Wider towers get higher roofs. The middle one peaks at 30 - 21.6 = 8.4 and its flagpole at
    // 3.4, still inside the picture.
    double apex = t.top - t.w * 1.2;
    d.add(rect(t.x - t.w / 2, t.top, t.w, 64 - t.top, 1, "fill='" + wall + "' stroke='#2a1a3a' stroke-width='0.8'"));
    for (double y = t.top + 6; y < 62; y += 6)
      d.add(path(f("M%g,%g L%g,%g", t.x - t.w / 2, y, t.x + t.w / 2, y), "stroke='#6a5a80' stroke-width='0.4' opacity='0.6'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", t.x - t.w / 2 - 2, t.top + 1, t.x, apex, t.x + t.w / 2 + 2, t.top + 1), "fill='" + roof + "' stroke='#2a1040' stroke-width='0.8'"));
    d.add(path(f("M%g,%g L%g,%g", t.x - 1, apex + 3, t.x - t.w / 2 + 1, t.top), "stroke='#c8a0ff' stroke-width='0.8' opacity='0.7'"));
    style::glowSpot(d, t.x, t.top + 11, 6, hex("#ffd23f"), 0.8);
    d.add(rect(t.x - 2, t.top + 8, 4, 6, 2, "fill='#fff0a0'"));
    d.add(path(f("M%g,%g L%g,%g", t.x, apex, t.x, apex - 5), "stroke='#2a1040' stroke-width='0.8'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", t.x, apex - 5, t.x + 6, apex - 3.5, t.x, apex - 2), "fill='#ff8a1c'"));
  }
  // Vines and glowing crystals hanging from the rock.
  d.add(path("M20,70 C22,80 18,86 22,94 M78,70 C76,82 80,88 76,96", "fill='none' stroke='#3f8a4a' stroke-width='1.5'"));
  for (auto [x, y] : {std::pair{32.0, 84.0}, {66.0, 86.0}, {50.0, 96.0}})
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", x - 3, y, x, y + 8, x + 3, y), "fill='#c8a0ff' stroke='#6a3fb5' stroke-width='0.6'"));
  d.add(rect(26, 46, 48, 18, 1, "fill='#9a8ab0' stroke='#2a1a3a' stroke-width='0.8'"));
  d.add(path("M44,64 L44,54 C44,50 56,50 56,54 L56,64 Z", "fill='#2a1418'"));
  d.close();
  return d.str();
}

std::string ferris(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  // A missing or unknown part name ends in the last branch, the cart.
  std::string part = p.arg("part");
  if (part == "base") {
    d.add(path("M50,8 L14,96 M50,8 L86,96 M24,72 L76,72", "stroke='#3a1a30' stroke-width='9' stroke-linecap='round'"));
    d.add(path("M50,8 L14,96 M50,8 L86,96 M24,72 L76,72", "stroke='#c8304a' stroke-width='5' stroke-linecap='round'"));
    d.add(rect(8, 92, 84, 8, 2, "fill='#5a2a3a'"));
  } else if (part == "circle") {
    std::string sp;
    // Spokes are 30 degrees apart and the 24 bulbs below 15, so every second bulb sits on a spoke.
    // The radius of 46 leaves room inside the box for the rim's stroke and the bulbs.
    for (int i = 0; i < 12; ++i) sp += f("M50,50 L%.1f,%.1f ", 50 + 46 * std::cos(i * M_PI / 6), 50 + 46 * std::sin(i * M_PI / 6));
    d.add(path(sp, "stroke='#ffe0a0' stroke-width='1.5'"));
    d.add(circle(50, 50, 46, "fill='none' stroke='#3a1a30' stroke-width='5'"));
    d.add(circle(50, 50, 46, "fill='none' stroke='#ffc93c' stroke-width='2.5'"));
    d.add(circle(50, 50, 30, "fill='none' stroke='#ff8a1c' stroke-width='1.5'"));
    for (int i = 0; i < 24; ++i) d.add(circle(50 + 46 * std::cos(i * M_PI / 12), 50 + 46 * std::sin(i * M_PI / 12), 1.6, i % 2 ? "fill='#fff2a0'" : "fill='#ff6a8a'"));
  } else if (part == "center") {
    style::gem(d, 50, 50, 40, hex("#c8304a"));
    style::goldRing(d, 50, 50, 40, 8);
  } else {  // cart: a little pumpkin gondola
    d.add(path("M50,4 L50,30", "stroke='#3a1a30' stroke-width='5'"));
    d.add(ellipse(50, 64, 40, 30, "fill='#ff8a1c' stroke='#5a1a00' stroke-width='3'"));
    d.add(path("M10,58 L90,58", "stroke='#5a1a00' stroke-width='3'"));
    d.add(path("M22,70 L32,62 L34,74 Z M78,70 L68,62 L66,74 Z", "fill='#fff0a0'"));
    d.add(path("M36,34 L64,34 L60,42 L40,42 Z", "fill='#4f7a28'"));
  }
  d.close();
  return d.str();
}

// The track and lights parts share this curve, in proportion to the picture, so two pictures of
// the same size line the bulbs up with the rail.
std::string coasterTrack(double w, double h) {
  return f("M0,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g", h * 0.8, w * 0.12, h * 0.8, w * 0.18, h * 0.1, w * 0.32, h * 0.12, w * 0.46, h * 0.14,
           w * 0.5, h * 0.7, w * 0.64, h * 0.7, w * 0.76, h * 0.7, w * 0.82, h * 0.3, w * 0.9, h * 0.3);
}

std::string coaster(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  std::string track = coasterTrack(w, h);
  std::string part = p.arg("part");
  if (part == "track") {
    for (int i = 1; i < 12; ++i) {
      double x = w * i / 12;
      d.add(path(f("M%g,%g L%g,%g", x, h * 0.2, x, h), "stroke='#3a1a30' stroke-width='5'"));
    }
    d.add(path(track, "fill='none' stroke='#2a0c24' stroke-width='14' stroke-linecap='round'"));
    d.add(path(track, "fill='none' stroke='#c8304a' stroke-width='8' stroke-linecap='round'"));
    d.add(path(track, "fill='none' stroke='#ffe0a0' stroke-width='2' stroke-dasharray='6 10'"));
  } else if (part == "lights") {
    // Bulbs along the rail, each with its halo.
    d.add(path(track, "fill='none' stroke='#ffb020' stroke-width='22' stroke-dasharray='0.1 26' stroke-linecap='round' opacity='0.55' transform='translate(0 -10)' filter='" + d.blur(4) + "'"));
    // A dash of 0.1 with round caps is a dot as wide as the stroke, repeated every 26.1 units. The
    // halo above uses the same dashes and the same shift, so each bulb sits in the middle of its
    // glow.
    d.add(path(track, "fill='none' stroke='#fff6c0' stroke-width='9' stroke-dasharray='0.1 26' stroke-linecap='round' transform='translate(0 -10)'"));
  } else {
    Rng r(3);
    // Odd steps from 1 to 11 put six pumpkins at the foot of every second post of the track part.
    for (int i = 1; i < 12; i += 2) {
      double x = w * i / 12, y = h * 0.96;
      d.add(ellipse(x, y - 10, 14, 11, "fill='#ff8a1c' stroke='#5a1a00' stroke-width='2'"));
      d.add(path(f("M%g,%g L%g,%g L%g,%g Z M%g,%g L%g,%g L%g,%g Z", x - 8, y - 12, x - 3, y - 16, x - 3, y - 9, x + 8, y - 12, x + 3, y - 16, x + 3, y - 9), "fill='#fff0a0'"));
    }
  }
  return d.str();
}

std::string bridge(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  std::string arch = f("M0,%g Q%g,%g %g,%g", h * 0.8, w / 2, h * 0.1, w, h * 0.8);
  if (p.flag("lights")) {
    // This is the same curve as the handrail drawn at the end of this function, so the lights
    // picture fits over a bridge picture of the same size. Change both together.
    std::string rail = f("M0,%g Q%g,%g %g,%g", h * 0.45, w / 2, -h * 0.25, w, h * 0.45);
    d.add(path(rail, "fill='none' stroke='#ffb020' stroke-width='24' stroke-dasharray='0.1 24' stroke-linecap='round' opacity='0.55' filter='" + d.blur(4) + "'"));
    d.add(path(rail, "fill='none' stroke='#fff6c0' stroke-width='10' stroke-dasharray='0.1 24' stroke-linecap='round'"));
    return d.str();
  }
  d.add(path(arch, "fill='none' stroke='#2a1418' stroke-width='34'"));
  d.add(path(arch, "fill='none' stroke='#a06a3a' stroke-width='26'"));
  d.add(path(arch, "fill='none' stroke='#d0a060' stroke-width='4' stroke-dasharray='18 6'"));
  for (int i = 1; i < 10; ++i) {
    // Follows the arch's own curve. Its control point is halfway across, so x grows evenly and t
    // is just x / w. In the middle, t = 0.5 gives 0.2 h + 0.05 h + 0.2 h = 0.45 h, the top of the
    // arch.
    double x = w * i / 10, t = x / w, y = (1 - t) * (1 - t) * h * 0.8 + 2 * (1 - t) * t * h * 0.1 + t * t * h * 0.8;
    d.add(path(f("M%g,%g L%g,%g", x, y - 10, x, y - 40), "stroke='#5a3418' stroke-width='5'"));
  }
  d.add(path(f("M0,%g Q%g,%g %g,%g", h * 0.45, w / 2, -h * 0.25, w, h * 0.45), "fill='none' stroke='#5a3418' stroke-width='5'"));
  return d.str();
}

std::string funSign(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  if (p.flag("lights")) {
    for (int i = 0; i < 12; ++i) {
      // Dividing by 11 puts the first of the 12 bulbs at 0.1 of the width and the last at 0.9. The
      // rows at 0.1 and 0.7 of the height lie on the board, which reaches from 0.04 to 0.74.
      double x = w * 0.1 + w * 0.8 * i / 11;
      d.add(circle(x, h * 0.1, 4, "fill='#fff2a0'"));
      d.add(circle(x, h * 0.7, 4, "fill='#fff2a0'"));
    }
    return d.str();
  }
  d.add(rect(w * 0.2, h * 0.6, 8, h * 0.4, 2, "fill='#3a1a30'"));
  d.add(rect(w * 0.8 - 8, h * 0.6, 8, h * 0.4, 2, "fill='#3a1a30'"));
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#ff6a8a")}, {1, hex("#a01a3a")}});
  d.add(rect(w * 0.06, h * 0.04, w * 0.88, h * 0.7, 16, "fill='" + g + "' stroke='#ffc93c' stroke-width='5'"));
  d.add(f("<text x='%g' y='%g' font-family='Kaushan Script' font-size='%g' text-anchor='middle' fill='#fff6c0' stroke='#5a0a20' stroke-width='4' "
          "paint-order='stroke'>FUN!</text>",
          w / 2, h * 0.6, h * 0.56));
  return d.str();
}

std::string paddleBoat(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  d.add(ellipse(50, 84, 46, 10, "fill='#9ab0ff' opacity='0.4'"));
  std::string hull = "M6,60 C20,92 80,92 94,60 Z";
  litShape(d, hull, hex("#ff8a1c"));
  d.add(path("M24,62 L30,52 L36,62 Z M64,62 L70,52 L76,62 Z", "fill='#2a0c24'"));
  d.add(path("M80,60 C84,40 78,20 66,16 C60,22 70,30 72,40 L70,60 Z", "fill='#ff8a1c' stroke='#5a1a00' stroke-width='2'"));
  d.add(circle(70, 22, 3, "fill='#2a0c24'"));
  d.add(path("M30,60 L30,40 C30,34 50,34 50,40 L50,60", "fill='#c8304a' stroke='#5a1a00' stroke-width='2'"));
  d.close();
  return d.str();
}

std::string allLights(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  Rng r(9);
  for (int k = 0; k < 4; ++k) {
    double y0 = h * (0.15 + 0.22 * k), sag = h * 0.08;
    // A quadratic curve with level ends reaches half of the way to its control point, so the
    // control is set at twice the sag: the wire's lowest point is y0 + sag.
    std::string s = f("M0,%g Q%g,%g %g,%g", y0, w / 2, y0 + sag * 2, w, y0);
    d.add(path(s, "fill='none' stroke='#2a0c24' stroke-width='2' opacity='0.7'"));
    for (int i = 1; i < 16; ++i) {
      // The same curve worked out point by point, so that each bulb hangs 6 units under the wire.
      // With i from 1 to 15 none sits at the wire's ends.
      double t = i / 16.0, x = w * t, y = (1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * (y0 + sag * 2) + t * t * y0;
      const char* c = i % 3 == 0 ? "#ff6a8a" : i % 3 == 1 ? "#fff2a0" : "#8aff9a";
      style::glowSpot(d, x, y + 6, 12, hex(c), 0.6);
      d.add(circle(x, y + 6, 4, f("fill='%s'", c)));
    }
  }
  return d.str();
}

}  // namespace

// The drawing functions above are local to this file, so other code reaches them through these
// names. Assigning an existing name replaces the earlier drawer without a word, so names must be
// unique across the families that share a registry.
void registerMap(Registry& r) {
  r["quarter"] = quarter;
  r["background"] = background;
  r["loadingbg"] = loadingBackground;
  r["mapframe"] = mapFrame;
  r["mapcorner"] = mapCorner;
  r["windmill"] = windmill;
  r["hauntedclouds"] = hauntedClouds;
  r["mapclouds"] = mapClouds;
  r["houselight"] = houseLight;
  r["mapbat"] = mapBat;
  r["castle"] = castle;
  r["ferris"] = ferris;
  r["coaster"] = coaster;
  r["bridge"] = bridge;
  r["funsign"] = funSign;
  r["paddleboat"] = paddleBoat;
  r["alllights"] = allLights;
}

}  // namespace assetgen::art
