/*
 * Builds SVG pictures as text. Drawing code asks a Doc for gradients, filters, clips or masks;
 * each is written to the definitions, and the caller gets a url reference to put into a shape's
 * attributes. The free functions return markup or path data and leave the Doc alone, apart from
 * the two shading helpers at the end, which add finished layers to it. The str method finally
 * joins the definitions and the body into one document. Colours are held as fractions from 0 to 1
 * and become hex text only on output.
 */
#include "Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace assetgen::svg {

// Works like printf, so strings need c_str() and a literal percent sign in the format must be
// doubled.
std::string f(const char* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the full text needs, even when it was cut. Below 4096 the buffer
  // holds it all, and a negative result, meaning an error, gives an empty string.
  if (n < static_cast<int>(sizeof buf)) return std::string(buf, n > 0 ? n : 0);
  std::string big(n + 1, '\0');
  // The first pass used up the argument list, so it has to be started again. The string has one
  // spare place for the terminating zero, which the resize then drops.
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(n);
  return big;
}

// Needs six digits, with or without the hash: "#ff8a1c" gives 255, 138 and 28, each divided by
// 255. The short form "#fff" would be read as 000fff.
Color hex(const char* s) {
  if (*s == '#') ++s;
  unsigned v = static_cast<unsigned>(std::strtoul(s, nullptr, 16));
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

std::string css(Color c) {
  // Clamping here lets mix return values outside 0 to 1 without breaking the two-digit fields.
  auto q = [](double v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); };
  return f("#%02x%02x%02x", q(c.r), q(c.g), q(c.b));
}

// Straight interpolation per channel: 0 gives a, 1 gives b. So darken by 0.45 keeps 55 percent of
// each channel.
Color mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Color lighten(Color c, double t) { return mix(c, {1, 1, 1}, t); }
Color darken(Color c, double t) { return mix(c, {0, 0, 0}, t); }

Color hueShift(Color c, double deg) {
  // Rotation around the grey axis.
  double a = deg * M_PI / 180, cs = std::cos(a), sn = std::sin(a);
  double k = (1 - cs) / 3, s3 = std::sqrt(1.0 / 3) * sn;
  // The three weights add up to 1, so greys stay as they are. At 120 degrees they are 0, 0 and 1,
  // which turns pure red into pure green. Strong colours can be rotated out of range, hence the
  // clamps.
  double m00 = cs + k, m01 = k - s3, m02 = k + s3;
  return {std::clamp(c.r * m00 + c.g * m01 + c.b * m02, 0.0, 1.0),
          std::clamp(c.r * m02 + c.g * m00 + c.b * m01, 0.0, 1.0),
          std::clamp(c.r * m01 + c.g * m02 + c.b * m00, 0.0, 1.0)};
}

double Rng::next() {
  // A linear congruential step that relies on unsigned wraparound. The low bits of such a
  // generator are its weakest, so the top 53 are used, as many as a double holds exactly, giving a
  // value from 0 up to but not including 1.
  s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
  return ((s_ >> 11) & ((1ULL << 53) - 1)) / static_cast<double>(1ULL << 53);
}

// Offsets should rise from stop to stop, since SVG raises a smaller one to the value before it.
static std::string stopsXml(const std::vector<Stop>& stops) {
  std::string s;
  for (const auto& st : stops)
    s += f("<stop offset='%g' stop-color='%s' stop-opacity='%g'/>", st.offset, css(st.color).c_str(),
           st.opacity);
  return s;
}

// Without userSpace, SVG reads the coordinates as fractions of the painted shape's bounding box,
// so 0,0 to 1,1 runs from corner to corner at any size. Each call writes a new definition, even
// for equal stops.
std::string Doc::linear(double x1, double y1, double x2, double y2, const std::vector<Stop>& stops,
                        bool userSpace) {
  std::string i = id("g");
  defs_ += f("<linearGradient id='%s' x1='%g' y1='%g' x2='%g' y2='%g'%s>", i.c_str(), x1, y1, x2, y2,
             userSpace ? " gradientUnits='userSpaceOnUse'" : "");
  defs_ += stopsXml(stops) + "</linearGradient>\n";
  return "url(#" + i + ")";
}

// The point fx,fy is where the first stop sits; moving it off the centre shifts the bright spot,
// as litShape does for light from the upper left.
std::string Doc::radial(double cx, double cy, double r, double fx, double fy,
                        const std::vector<Stop>& stops, bool userSpace) {
  std::string i = id("g");
  defs_ += f("<radialGradient id='%s' cx='%g' cy='%g' r='%g' fx='%g' fy='%g'%s>", i.c_str(), cx, cy, r,
             fx, fy, userSpace ? " gradientUnits='userSpaceOnUse'" : "");
  defs_ += stopsXml(stops) + "</radialGradient>\n";
  return "url(#" + i + ")";
}

std::string Doc::blur(double sd) {
  std::string i = id("f");
  // The filter area reaches half the shape's size beyond each side, because a blur spreads
  // outwards and would be cut off at the edge of the area.
  defs_ += f("<filter id='%s' x='-50%%' y='-50%%' width='200%%' height='200%%'>"
             "<feGaussianBlur stdDeviation='%g'/></filter>\n",
             i.c_str(), sd);
  return "url(#" + i + ")";
}

// Blurs and shifts the shape's alpha, which is black, then scales it by the opacity. The empty
// merge node takes that result, and the original goes on top.
std::string Doc::shadow(double dx, double dy, double sd, double opacity) {
  std::string i = id("f");
  defs_ += f("<filter id='%s' x='-50%%' y='-50%%' width='200%%' height='200%%'>"
             "<feGaussianBlur in='SourceAlpha' stdDeviation='%g'/>"
             "<feOffset dx='%g' dy='%g' result='o'/>"
             "<feComponentTransfer><feFuncA type='linear' slope='%g'/></feComponentTransfer>"
             "<feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge></filter>\n",
             i.c_str(), sd, dx, dy, opacity);
  return "url(#" + i + ")";
}

// The flood colour is kept only where the blurred alpha is, then merged twice to make the halo
// denser: an alpha of 0.5 becomes 0.75.
std::string Doc::glow(double sd, Color c, double opacity) {
  std::string i = id("f");
  defs_ += f("<filter id='%s' x='-60%%' y='-60%%' width='220%%' height='220%%'>"
             "<feGaussianBlur in='SourceAlpha' stdDeviation='%g' result='b'/>"
             "<feFlood flood-color='%s' flood-opacity='%g'/>"
             "<feComposite in2='b' operator='in'/>"
             "<feMerge><feMergeNode/><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge></filter>\n",
             i.c_str(), sd, css(c).c_str(), opacity);
  return "url(#" + i + ")";
}

// Only the geometry of the shapes counts, so callers pass empty attributes. The coordinates are
// those of the element being clipped.
std::string Doc::clip(const std::string& shapes) {
  std::string i = id("c");
  defs_ += "<clipPath id='" + i + "'>" + shapes + "</clipPath>\n";
  return "url(#" + i + ")";
}

// White areas show and black ones hide. The area is set in drawing units, from -1000 to 3000 both
// ways, and anything beyond it disappears.
std::string Doc::mask(const std::string& shapes) {
  std::string i = id("m");
  defs_ += "<mask id='" + i + "' maskUnits='userSpaceOnUse' x='-1000' y='-1000' width='4000' height='4000'>" +
           shapes + "</mask>\n";
  return "url(#" + i + ")";
}

std::string Doc::pattern(double pw, double ph, const std::string& content) {
  std::string i = id("p");
  defs_ += f("<pattern id='%s' width='%g' height='%g' patternUnits='userSpaceOnUse'>", i.c_str(), pw, ph) +
           content + "</pattern>\n";
  return "url(#" + i + ")";
}

// Fits the 100-unit box into the picture. On 200 by 120 the scale is 1.2 with a shift of 40 to the
// right, which centres it; with stretch the scales are 2 and 1.2 and shapes distort.
void Doc::box(bool stretch) {
  if (stretch) {
    open(f("transform='scale(%g %g)'", w / 100, h / 100));
    return;
  }
  double s = std::min(w, h) / 100;
  open(f("transform='translate(%g %g) scale(%g)'", (w - 100 * s) / 2, (h - 100 * s) / 2, s));
}

// Definitions and body are joined on and never pass through the format string, so percent signs in
// them are harmless.
std::string Doc::str() const {
  return f("<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' viewBox='0 0 %g %g' "
           "preserveAspectRatio='none'>\n",
           w, h, w, h) +
         "<defs>\n" + defs_ + "</defs>\n" + body_ + "</svg>\n";
}

// In this and the next helpers the attribute text is inserted as it is, so it must be valid markup
// already.
std::string circle(double cx, double cy, double r, const std::string& a) {
  return f("<circle cx='%g' cy='%g' r='%g' ", cx, cy, r) + a + "/>";
}
std::string ellipse(double cx, double cy, double rx, double ry, const std::string& a) {
  return f("<ellipse cx='%g' cy='%g' rx='%g' ry='%g' ", cx, cy, rx, ry) + a + "/>";
}
std::string rect(double x, double y, double w, double h, double r, const std::string& a) {
  return f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' ", x, y, w, h, r) + a + "/>";
}
std::string path(const std::string& d, const std::string& a) { return "<path d='" + d + "' " + a + "/>"; }

std::string starPath(double cx, double cy, double outer, double inner, int n, double rot) {
  std::string d;
  // Outer and inner corners alternate, 180 / n degrees apart: five points give ten corners at 36
  // degrees. As y points down, angles run clockwise, and a rotation of -90 puts a tip at the top.
  for (int i = 0; i < 2 * n; ++i) {
    double r = (i % 2) ? inner : outer;
    double a = (rot + i * 180.0 / n) * M_PI / 180;
    d += f("%s%.2f,%.2f ", i ? "L" : "M", cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return d + "Z";
}

std::string sparklePath(double cx, double cy, double r, double waist) {
  // The curves between the four tips are pulled towards the centre. A waist of 0.5 would put the
  // control points on the straight line between tips, a plain diamond; smaller values give thinner
  // rays.
  double w = r * waist;
  return f("M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z", cx, cy - r, cx + w, cy - w, cx + r,
           cy, cx + w, cy + w, cx, cy + r, cx - w, cy + w, cx - r, cy, cx - w, cy - w, cx, cy - r);
}

// Cuts the circle of radius r around ox,oy out of the one of radius R around cx,cy. The centres
// must differ, because dist is a divisor, and the outlines must cross.
std::string crescentPath(double cx, double cy, double R, double ox, double oy, double r) {
  double dx = ox - cx, dy = oy - cy, dist = std::hypot(dx, dy);
  // Distance from the first centre to the line through both crossing points; hgt is half the
  // length between them. For the moon, a is 23.32 and hgt is 30, so the horns lie near 50.57,12.28
  // and 81.43,63.72.
  double a = (R * R - r * r + dist * dist) / (2 * dist);
  double hgt = std::sqrt(std::max(0.0, R * R - a * a));
  double px = cx + a * dx / dist, py = cy + a * dy / dist;
  double x1 = px + hgt * dy / dist, y1 = py - hgt * dx / dist;
  double x2 = px - hgt * dy / dist, y2 = py + hgt * dx / dist;
  // The arc flags are fixed: the long way round the outer circle, then back along at most half of
  // the inner one. This holds while a is positive and not above dist; the moon is right at that
  // limit, with a equal to dist.
  return f("M%.2f,%.2f A%g,%g 0 1 0 %.2f,%.2f A%g,%g 0 0 1 %.2f,%.2f Z", x1, y1, R, R, x2, y2, r, r, x1, y1);
}

std::string roundedPoly(const std::vector<std::pair<double, double>>& p, double rad) {
  std::string d;
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting keeps the unsigned index from wrapping below zero at the first
    // corner.
    auto [x0, y0] = p[(i + n - 1) % n];
    auto [x1, y1] = p[i];
    auto [x2, y2] = p[(i + 1) % n];
    double l0 = std::hypot(x1 - x0, y1 - y0), l2 = std::hypot(x2 - x1, y2 - y1);
    // Capping at half the edge keeps neighbouring corners from overlapping. Neighbouring points
    // must differ, since the edge lengths are divisors. For the ice block's corner at 8,10 the
    // curve runs from about 7.86,22 to 19.99,9.57.
    double r0 = std::min(rad, l0 / 2), r2 = std::min(rad, l2 / 2);
    double ax = x1 + (x0 - x1) * r0 / l0, ay = y1 + (y0 - y1) * r0 / l0;
    double bx = x1 + (x2 - x1) * r2 / l2, by = y1 + (y2 - y1) * r2 / l2;
    d += f("%s%.2f,%.2f Q%.2f,%.2f %.2f,%.2f ", i ? "L" : "M", ax, ay, x1, y1, bx, by);
  }
  return d + "Z";
}

// The soft white ellipse may be larger than the spot it lights, as the clip holds it inside the
// outline. It fades to nothing at its own rim.
void gloss(Doc& d, const std::string& pathD, double opacity, double cx, double cy, double rx, double ry) {
  std::string cl = d.clip(path(pathD, ""));
  std::string g = d.radial(0.5, 0.5, 0.5, 0.45, 0.4,
                           {{0, {1, 1, 1}, opacity}, {0.6, {1, 1, 1}, opacity * 0.35}, {1, {1, 1, 1}, 0}});
  d.add("<g clip-path='" + cl + "'>" + ellipse(cx, cy, rx, ry, "fill='" + g + "'") + "</g>");
}

void litShape(Doc& d, const std::string& pathD, Color base, const Lit& s) {
  if (s.shadow > 0) {
    std::string b = d.blur(s.shadowBlur);
    // Shifts the shadow down and 0.7 times as far to the right, so an offset of 2 gives 1.4 and 2,
    // in keeping with light from the upper left.
    d.add(f("<g transform='translate(%g %g)' opacity='%g' filter='%s'>", s.shadowOffset * 0.7,
            s.shadowOffset, 0.45 * s.shadow, b.c_str()) +
          path(pathD, "fill='#0b0418'") + "</g>");
  }
  std::string body = d.radial(0.35, 0.3, 0.75, 0.3, 0.25,
                              {{0, lighten(base, 0.45)}, {0.45, base}, {1, darken(base, 0.45)}});
  d.add(path(pathD, "fill='" + body + "'"));
  // Bounce light on the lower right edge keeps volumes from going flat.
  std::string inner = d.linear(0, 0, 1, 1, {{0, base, 0}, {0.7, base, 0}, {1, lighten(base, 0.25), 0.5}});
  d.add(path(pathD, "fill='" + inner + "'"));
  // The rim goes last, so the fills cannot cover the inner half of its stroke.
  if (s.rim > 0)
    d.add(path(pathD, f("fill='none' stroke='%s' stroke-width='%g' stroke-linejoin='round' opacity='%g'",
                        css(darken(base, 0.6)).c_str(), s.rimWidth, s.rim)));
}

}  // namespace assetgen::svg
