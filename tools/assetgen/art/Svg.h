// A small builder for the SVG documents our pictures are drawn from.
// Drawings work in the picture's "ipad" pixel units (or a 100-unit box
// through `Doc::box`); librsvg scales the finished document to each class.
#pragma once

#include <cstdarg>
#include <string>
#include <utility>
#include <vector>

namespace assetgen::svg {

// printf into a std::string; numbers with %g stay short and exact enough.
std::string f(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct Color {
  double r = 0, g = 0, b = 0;  // 0..1
};
Color hex(const char* s);                 // "#rrggbb"
std::string css(Color c);                 // "#rrggbb"
Color mix(Color a, Color b, double t);    // a + (b - a) t
Color lighten(Color c, double t);         // toward white
Color darken(Color c, double t);          // toward black
Color hueShift(Color c, double degrees);

struct Stop {
  double offset;
  Color color;
  double opacity = 1.0;
};

// Deterministic random numbers for scattered detail (stars, grass, stones):
// the same seed draws the same picture on every run and machine.
class Rng {
 public:
  explicit Rng(unsigned long long seed) : s_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  double next();                             // 0..1
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }
  int below(int n) { return static_cast<int>(next() * n) % (n > 0 ? n : 1); }
 private:
  unsigned long long s_;
};

class Doc {
 public:
  Doc(double w, double h) : w(w), h(h) {}
  double w, h;

  // Definitions; each returns "url(#id)".
  std::string linear(double x1, double y1, double x2, double y2, const std::vector<Stop>& stops,
                     bool userSpace = false);
  std::string radial(double cx, double cy, double r, double fx, double fy,
                     const std::vector<Stop>& stops, bool userSpace = false);
  std::string blur(double stdDev);
  // Soft drop shadow behind whatever the filter is applied to.
  std::string shadow(double dx, double dy, double stdDev, double opacity);
  // Coloured glow around the alpha of the content, plus the content itself.
  std::string glow(double stdDev, Color c, double opacity);
  std::string clip(const std::string& shapes);
  std::string mask(const std::string& shapes);
  std::string pattern(double w, double h, const std::string& content);

  void add(const std::string& s) { body_ += s; body_ += '\n'; }
  void open(const std::string& gAttrs) { body_ += "<g " + gAttrs + ">\n"; }
  void close() { body_ += "</g>\n"; }
  // Work in a 100 x 100 box centred in the picture, scaled to its smaller side
  // (or stretched to the picture with `stretch`).
  void box(bool stretch = false);

  std::string str() const;

 private:
  std::string defs_, body_;
  int next_ = 0;
  std::string id(const char* p) { return std::string(p) + std::to_string(next_++); }
};

// --- shape helpers (return markup or path data) ---------------------------
std::string circle(double cx, double cy, double r, const std::string& attrs);
std::string ellipse(double cx, double cy, double rx, double ry, const std::string& attrs);
std::string rect(double x, double y, double w, double h, double r, const std::string& attrs);
std::string path(const std::string& d, const std::string& attrs);
// A closed star path with n points.
std::string starPath(double cx, double cy, double outer, double inner, int points, double rotDeg = -90);
// Four-point sparkle.
std::string sparklePath(double cx, double cy, double r, double waist = 0.18);
// Crescent: disc (cx, cy, R) minus disc (ox, oy, r).
std::string crescentPath(double cx, double cy, double R, double ox, double oy, double r);
// Rounded polygon through points with corner radius (quadratic corners).
std::string roundedPoly(const std::vector<std::pair<double, double>>& pts, double radius);

// A lit volume in the house style: soft shadow down-right, body with light
// from the upper left, a darker rim and a glossy highlight.
struct Lit {
  double shadow = 1.0;      // shadow strength (0 = none)
  double rim = 1.0;         // rim darkness
  double gloss = 0.8;       // highlight strength
  double rimWidth = 2.2;
  double shadowOffset = 3;  // in the drawing's units
  double shadowBlur = 2.2;
};
void litShape(Doc& d, const std::string& pathD, Color base, const Lit& s = Lit{});
// The glossy highlight alone, clipped to a shape.
void gloss(Doc& d, const std::string& pathD, double opacity, double cx, double cy, double rx, double ry);

}  // namespace assetgen::svg
