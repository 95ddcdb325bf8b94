// The interface: level-screen displays, popup backgrounds and their parts,
// buttons, badges, stars, banners, the map's top bar and level buttons, the
// settings strip symbols, leaderboard and request parts, help pages.
// Popups are parchment in a carved purple frame (their texts are brown);
// bars and boxes that carry white text are deep purple with gold trim.
#include <cmath>

#include "Art.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen::art {

using namespace svg;

namespace {

// Goes clockwise from the end of the upper left corner. The corners are quadratic curves, slightly
// fuller than a circle's. r must not exceed half the shorter side, or the straight edges run
// backwards; at exactly half the height the upright sides vanish and the shape becomes a pill, as
// in progressBar.
std::string roundRect(double x, double y, double w, double h, double r) {
  return f("M%g,%g L%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Z", x + r, y, x + w - r, y, x + w, y,
           x + w, y + r, x + w, y + h - r, x + w, y + h, x + w - r, y + h, x + r, y + h, x, y + h, x, y + h - r, x, y + r, x, y, x + r, y);
}

// A deep purple panel with a gold rim, in the picture's own pixel units.
void purplePanel(Doc& d, double x, double y, double w, double h, double r, double rim) {
  // The layers go down as shadow, fill, rim and gloss. The rim is a stroke centred on the outline,
  // so half of it lies outside the rectangle, and the shadow falls 2 right and 3 down; callers
  // therefore pass a rectangle set in from the picture's edge.
  std::string shape = roundRect(x, y, w, h, r);
  d.add(path(shape, "fill='#0b0418' opacity='0.5' transform='translate(2 3)' filter='" + d.blur(std::max(1.5, rim)) + "'"));
  std::string fill = d.linear(0, 0, 0, 1, {{0, hex("#5a3596")}, {0.5, hex("#3b1f66")}, {1, hex("#241040")}});
  d.add(path(shape, "fill='" + fill + "'"));
  std::string g = d.linear(0, 0, 1, 1, {{0, hex("#fff0a8")}, {0.4, hex("#ffc93c")}, {0.75, hex("#b0700c")}, {1, hex("#ffe08a")}});
  d.add(path(shape, f("fill='none' stroke='%s' stroke-width='%g'", g.c_str(), rim)));
  // The gloss covers the upper 45 % inside the rim. Its radius shrinks by the rim to stay parallel
  // to the outer corner, and the floor of 1 keeps it from turning negative when the rim is thicker
  // than the corner radius.
  d.add(path(roundRect(x + rim, y + rim, w - 2 * rim, h * 0.45, std::max(1.0, r - rim)),
             "fill='#ffffff' opacity='0.08'"));
}

// Parchment inside a carved frame: the popup backgrounds.
void framedParchment(Doc& d, double w, double h, bool premium, unsigned seed) {
  // m is the margin left round the frame for its shadow, and frame is the width of the carved
  // border. The sheet therefore starts 38 pixels in, or 42 for the premium frame, and what is
  // placed on the border below is measured in multiples of frame.
  double m = 8, frame = premium ? 34 : 30;
  std::string outer = roundRect(m, m, w - 2 * m, h - 2 * m, 34);
  d.add(path(outer, "fill='#0b0418' opacity='0.55' transform='translate(4 7)' filter='" + d.blur(6) + "'"));
  std::string wood = premium
                         ? d.linear(0, 0, 1, 1, {{0, hex("#fff0a8")}, {0.3, hex("#ffc93c")}, {0.6, hex("#a8680a")}, {0.85, hex("#ffd860")}, {1, hex("#8a5208")}})
                         : d.linear(0, 0, 0, 1, {{0, hex("#6a3fa8")}, {0.5, hex("#3b1f66")}, {1, hex("#24103f")}});
  d.add(path(outer, "fill='" + wood + "'"));
  d.add(path(outer, premium ? "fill='none' stroke='#6a3e08' stroke-width='3'" : "fill='none' stroke='#1a0a2e' stroke-width='3'"));
  if (!premium) {
    // A fine gold inlay along the frame.
    d.add(path(roundRect(m + 7, m + 7, w - 2 * m - 14, h - 2 * m - 14, 28), "fill='none' stroke='#ffc93c' stroke-width='2.5' opacity='0.9'"));
  }
  // The inset is the same on the four sides, so the sheet loses it twice in each direction: a
  // plain popup 400 pixels wide has a sheet of 324.
  double px = m + frame, py = m + frame;
  std::string sheet = roundRect(px, py, w - 2 * px, h - 2 * py, 18);
  std::string fill = d.radial(0.45, 0.35, 0.8, 0.4, 0.3, {{0, hex("#fff6dc")}, {0.7, hex("#f3dcaa")}, {1, hex("#d2a868")}});
  d.add(path(sheet, "fill='" + fill + "'"));
  // The seed comes from the caller, so different kinds of popup can have different stains. The
  // calls on r below run in a fixed sequence, and a new one put between them would move the stains
  // that follow.
  Rng r(seed);
  std::string cl = d.clip(path(sheet, ""));
  std::string stain = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, hex("#a87a3a"), 0.14}, {0.7, hex("#a87a3a"), 0.05}, {1, hex("#a87a3a"), 0}});
  std::string stains;
  for (int i = 0; i < 8; ++i) stains += ellipse(r.range(px, w - px), r.range(py, h - py), r.range(40, 110), r.range(30, 80), "fill='" + stain + "'");
  // A faint watermark of the moon and a bat, and darker aged edges.
  std::string mark = circle(w * 0.5, h * 0.55, std::min(w, h) * 0.22, "fill='none' stroke='#8a5a2a' stroke-width='6'") +
                     path(crescentPath(w * 0.5, h * 0.55, std::min(w, h) * 0.17, w * 0.56, h * 0.5, std::min(w, h) * 0.14), "fill='#8a5a2a'");
  // Stains and the edge stroke spill over the sheet, so they are gathered in one clipped group. Of
  // the 26 pixel stroke the inner half is left, which darkens the parchment towards its edge. The
  // watermark's own group makes its ring and crescent equally faint.
  d.add("<g clip-path='" + cl + "'>" + stains + "<g opacity='0.06'>" + mark + "</g>" +
        path(sheet, "fill='none' stroke='#8a5a2a' stroke-width='26' opacity='0.22' filter='" + d.blur(10) + "'") + "</g>");
  d.add(path(sheet, "fill='none' stroke='#8a5a2a' stroke-width='3'"));
  d.add(path(roundRect(px + 6, py + 6, w - 2 * px - 12, h - 2 * py - 12, 14), "fill='none' stroke='#c89a5a' stroke-width='1.5' stroke-dasharray='2 6' stroke-linecap='round'"));
  // Corner medallions, and a crescent crest at the bottom of the frame.
  for (auto [cx, cy] : {std::pair{m + frame * 0.6, m + frame * 0.6}, {w - m - frame * 0.6, m + frame * 0.6},
                        {m + frame * 0.6, h - m - frame * 0.6}, {w - m - frame * 0.6, h - m - frame * 0.6}}) {
    // With a frame of 30 the medallion is centred 26 pixels from the picture's edges and has a
    // radius of 21, so it reaches 47 and laps over the corner of the sheet at 38. That is why the
    // medallions come after the sheet and its borders.
    d.add(circle(cx + 1.5, cy + 2.5, frame * 0.72, "fill='#0b0418' opacity='0.4'"));
    style::gem(d, cx, cy, frame * 0.7, premium ? hex("#e8304a") : hex("#6a3fb5"));
    style::goldRing(d, cx, cy, frame * 0.7, 3);
    d.add(path(starPath(cx, cy, frame * 0.4, frame * 0.17, 5), "fill='#ffe08a'"));
  }
  // The crest is centred across, in the middle of the lower border. The flourishes are mirrored by
  // side and begin one frame width from the centre.
  double bx = w / 2, by = h - m - frame * 0.5;
  d.add(path(crescentPath(bx, by, frame * 0.8, bx + frame * 0.35, by - frame * 0.25, frame * 0.65),
             "fill='#ffc93c' stroke='#6a3e08' stroke-width='1.5'"));
  for (int side : {-1, 1})
    d.add(path(f("M%g,%g Q%g,%g %g,%g", bx + side * frame * 1.0, by, bx + side * frame * 2.4, by - frame * 0.4, bx + side * frame * 3.6, by),
               "fill='none' stroke='#ffc93c' stroke-width='3' stroke-linecap='round'"));
  // The loop places stars at 0.2, 0.35, 0.5, 0.65 and 0.8 of the width, five along the top and
  // five along the bottom. The limit of 0.85 lies between the last star and the next step at 0.95,
  // so rounding in the sum cannot add or drop one.
  if (premium)
    for (double x = w * 0.2; x < w * 0.85; x += w * 0.15) {
      d.add(path(starPath(x, m + frame * 0.5, frame * 0.28, frame * 0.12, 5), "fill='#fff8d0'"));
      d.add(path(starPath(x, h - m - frame * 0.5, frame * 0.28, frame * 0.12, 5), "fill='#fff8d0'"));
    }
}

std::string popup(const Picture& p) {
  Doc d(p.width, p.height);
  std::string kind = p.arg("kind");
  // The scroll is built differently and returns from inside this branch. Other kinds use the
  // framed sheet: premium picks the gold frame, and big differs from the plain one in its stain
  // seed alone.
  if (kind == "scroll") {
    // A scroll with wooden rods at the top and bottom.
    double w = p.width, h = p.height, rod = 34;
    std::string sheet = f("M%g,%g C%g,%g %g,%g %g,%g L%g,%g C%g,%g %g,%g %g,%g Z", 30.0, rod, w * 0.35, rod + 12, w * 0.65, rod - 8, w - 30,
                          rod, w - 30, h - rod, w * 0.65, h - rod + 8, w * 0.35, h - rod - 12, 30.0, h - rod);
    style::parchmentSheet(d, sheet, 11);
    // The rods are 28 thick and centred 20.4 from the edge, so they span 6.4 to 34.4 and just
    // cover the end of the sheet at 34. The whole part of y serves as the seed, 20 for the upper
    // rod and another number for the lower one, unless the picture is very low.
    for (double y : {rod * 0.6, h - rod * 0.6}) {
      style::plank(d, 14, y - 14, w - 28, 28, 14, style::darkWood, static_cast<unsigned>(y));
      style::gem(d, 16, y, 16, style::gold);
      style::gem(d, w - 16, y, 16, style::gold);
    }
    return d.str();
  }
  framedParchment(d, p.width, p.height, kind == "premium", kind == "big" ? 21 : 22);
  return d.str();
}

std::string hudTop(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  // A carved purple bar across the top, with a scalloped lower edge of
  // little bat-wing arches and gold studs.
  std::string s = f("M0,0 L%g,0 L%g,%g ", w, w, h * 0.78);
  // n is the number of arches. The studs further down use it too, so that they stay on the points
  // where two arches meet.
  int n = 8;
  // The outline has just come down the right side, so the arches are added from right to left. At
  // a width of 800 the first goes from 800 to 700 with its control point at 750. Its lowest point
  // is at 0.89 of the height, half way between the joints at 0.78 and the control point at 1.
  for (int i = n; i > 0; --i) {
    double x1 = w * (i - 1) / n, xm = w * (i - 0.5) / n;
    s += f("Q%g,%g %g,%g ", xm, h * 1.0, x1, h * 0.78);
  }
  s += "Z";
  d.add(path(s, "fill='#0b0418' opacity='0.5' transform='translate(0 5)' filter='" + d.blur(4) + "'"));
  std::string fill = d.linear(0, 0, 0, 1, {{0, hex("#24103f")}, {0.6, hex("#3b1f66")}, {1, hex("#5a3596")}});
  d.add(path(s, "fill='" + fill + "'"));
  d.add(path(s, "fill='none' stroke='#ffc93c' stroke-width='3'"));
  // There is one stud more than there are arches, because both ends have one; those two are
  // centred on the picture's edge and show as halves.
  for (int i = 0; i <= n; ++i) d.add(circle(w * i / n, h * 0.78, 4, "fill='#ffe08a' stroke='#6a3e08' stroke-width='1'"));
  Rng r(3);
  for (int i = 0; i < 14; ++i) d.add(path(sparklePath(r.range(10, w - 10), r.range(8, h * 0.6), r.range(1.5, 3)), "fill='#d8c0ff' opacity='0.5'"));
  return d.str();
}

std::string hudBottom(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  // The upper corners sweep down to 0.3 of the height at the sides, and the lower edge is straight
  // and flush with the picture. The shadow is shifted up instead of down, since the free edge of
  // this bar is its top.
  std::string s = f("M%g,%g Q%g,0 %g,0 L%g,0 Q%g,0 %g,%g L%g,%g L0,%g Z", 0.0, h * 0.3, w * 0.05, w * 0.14, w * 0.86, w * 0.95, w, h * 0.3, w, h, h);
  d.add(path(s, "fill='#0b0418' opacity='0.5' transform='translate(0 -4)' filter='" + d.blur(4) + "'"));
  std::string fill = d.linear(0, 0, 0, 1, {{0, hex("#5a3596")}, {0.45, hex("#3b1f66")}, {1, hex("#1f0c38")}});
  d.add(path(s, "fill='" + fill + "'"));
  d.add(path(s, "fill='none' stroke='#ffc93c' stroke-width='3'"));
  // The layer is this picture's size with the picture centred at (0.65, 0.4)
  // of it, so layer x maps to x - 0.15 w here and layer y to 0.9 h - y.
  // The score bar (240 x 24, lower left at layer (0.7192, 0.121)) runs in
  // this trough; the score sits left of the divider, moves or time right.
  double barX = w * (0.7192 - 0.15), barBottom = h * (0.9 - 0.121);
  // The picture's left edge lies at 0.65 - 0.5 of the layer and its top at 0.4 + 0.5, hence the
  // bar's left end at 0.5692 of the width and its bottom at 0.779 of the height. Five pixels are
  // added round the 240 x 24 bar. These sizes are in pixels, so the picture must be at least 569
  // wide to hold the trough.
  purplePanel(d, barX - 5, barBottom - 24 - 5, 250, 34, 15, 2);
  d.add(path(f("M%g,%g L%g,%g", w * 0.53, h * 0.14, w * 0.53, h * 0.5), "stroke='#ffc93c' stroke-width='2' opacity='0.6' stroke-linecap='round'"));
  d.add(path(starPath(w * 0.53, h * 0.1, 6, 2.6, 5), "fill='#ffc93c'"));
  Rng r(9);
  for (int i = 0; i < 10; ++i) d.add(path(sparklePath(r.range(14, w - 14), r.range(h * 0.2, h * 0.7), r.range(1.5, 3)), "fill='#d8c0ff' opacity='0.4'"));
  return d.str();
}

// The bar fills its picture edge to edge with no margin or shadow, since hudBottom draws the
// trough it lies in. The gloss is a thinner pill whose radius of 0.14 is half its height of 0.28.
std::string progressBar(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  std::string fill = d.linear(0, 0, 0, 1, {{0, hex("#fff2a0")}, {0.45, hex("#ffab2a")}, {1, hex("#d0520a")}});
  d.add(path(roundRect(0, 0, w, h, h / 2), "fill='" + fill + "'"));
  d.add(path(roundRect(h * 0.3, h * 0.12, w - h * 0.6, h * 0.28, h * 0.14), "fill='#ffffff' opacity='0.55'"));
  return d.str();
}

std::string progressGlow(const Picture& p) {
  Doc d(p.width, p.height);
  std::string g = d.blur(p.height * 0.18);
  // The shape is set in by 0.4 of the height at the ends and 0.3 above and below, which is the
  // room the blur has to spread into. Inset and blur both follow the height, so the glow keeps its
  // look at other sizes.
  d.add(path(roundRect(p.height * 0.4, p.height * 0.3, p.width - p.height * 0.8, p.height * 0.4, p.height * 0.2),
             "fill='#ffc060' opacity='0.85' filter='" + g + "'"));
  return d.str();
}

// Ten points in a 100 x 100 box, outer and inner by turns, starting from the top. The stars of the
// progress bar, the level result and the score mission share it, so a change here reaches all
// three.
std::string starShape() { return roundedPoly({{50, 6}, {63, 36}, {96, 38}, {71, 60}, {79, 93}, {50, 76}, {21, 93}, {29, 60}, {4, 38}, {37, 36}}, 6); }

std::string progressStar(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string n = p.arg("n");
  // The value off is compared as text before any number is read, because atoi would turn it into 0
  // and draw a faintly glowing gold star.
  if (n == "off") {
    litShape(d, starShape(), hex("#6a6078"), Lit{0.8, 1, 0.3, 3, 3, 2.5});
  } else {
    int k = std::atoi(n.c_str());
    // The glow strengthens with the number: 0.65, 0.8 and 0.95 for stars one to three. A fourth
    // would come to 1.1, past full opacity.
    style::glowSpot(d, 50, 52, 50, hex("#ffe9a0"), 0.5 + 0.15 * k);
    litShape(d, starShape(), hex("#ffc93c"), Lit{0.8, 1, 0.6, 3, 3, 2.5});
    gloss(d, starShape(), 0.7, 40, 36, 18, 12);
  }
  d.close();
  return d.str();
}

std::string star(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // The three stars differ in a slightly brighter gold and in the place of the sparkle: (30, 30)
  // for the first, (72, 30) for the second and (30, 24) for the third. Numbers other than 1 and 2
  // take the third colour.
  int n = std::atoi(p.arg("n", "1").c_str());
  Color c = n == 1 ? hex("#ffbf30") : n == 2 ? hex("#ffc93c") : hex("#ffd24a");
  litShape(d, starShape(), c, Lit{1, 1, 0.8, 3, 3, 2.5});
  std::string inner = roundedPoly({{50, 20}, {58, 40}, {80, 42}, {63, 56}, {68, 78}, {50, 66}, {32, 78}, {37, 56}, {20, 42}, {42, 40}}, 4);
  d.add(path(inner, "fill='#fff6c0' opacity='0.35'"));
  gloss(d, starShape(), 0.8, 38, 32, 18, 12);
  d.add(path(sparklePath(n == 2 ? 72 : 30, n == 3 ? 24 : 30, 6), "fill='#ffffff'"));
  d.close();
  return d.str();
}

std::string targetBack(const Picture& p) {
  Doc d(p.width, p.height);
  // The inset of 3 leaves room for the half of the rim that lies outside the outline, 1.25 pixels.
  // The corner radius follows the inner height, so low and tall pictures have the same roundness.
  purplePanel(d, 3, 3, p.width - 6, p.height - 6, (p.height - 6) * 0.35, 2.5);
  return d.str();
}

std::string placeholder(const Picture& p) {
  Doc d(p.width, p.height);
  // The radius is half the panel's height, which makes a pill with round ends. The panel has to be
  // at least as wide as it is high for that.
  purplePanel(d, 4, 4, p.width - 8, p.height - 8, (p.height - 8) / 2, 3);
  return d.str();
}

std::string strips(const Picture& p) {
  // A golden filigree rule with a diamond in the middle.
  Doc d(p.width, p.height);
  double w = p.width, h = p.height, c = h / 2;
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#fff0a8")}, {0.5, hex("#ffc93c")}, {1, hex("#a8680a")}});
  // Four curves form a thin lens: along the top from left to right, then back along the bottom
  // with the signs of the offsets reversed. It is 0.6 of the height thick in the middle and comes
  // to points 6 pixels from either edge. An offset changed above the centre line has to be changed
  // below it too.
  std::string line = f("M6,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g 6,%g Z", c, w * 0.3, c - h * 0.12, w * 0.4,
                       c - h * 0.18, w * 0.5, c - h * 0.3, w * 0.6, c - h * 0.18, w * 0.7, c - h * 0.12, w - 6, c, w * 0.7, c + h * 0.12,
                       w * 0.6, c + h * 0.18, w * 0.5, c + h * 0.3, w * 0.4, c + h * 0.18, w * 0.3, c + h * 0.12, c);
  d.add(path(line, "fill='#2a1040' opacity='0.45' transform='translate(1 2)'"));
  d.add(path(line, "fill='" + g + "' stroke='#6a3e08' stroke-width='1'"));
  // The diamond is painted after the rule and reaches 0.45 of the height up and down, beyond the
  // rule's 0.3, so it hides the peak where the curves meet.
  d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g Z", w / 2, c - h * 0.45, w / 2 + h * 0.4, c, w / 2, c + h * 0.45, w / 2 - h * 0.4, c),
             "fill='#e8304a' stroke='#ffe08a' stroke-width='2'"));
  for (double x : {w * 0.2, w * 0.8}) d.add(circle(x, c, h * 0.12, "fill='#ffe08a' stroke='#6a3e08' stroke-width='1'"));
  return d.str();
}

std::string tutorialScroll(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  std::string sheet = f("M40,20 C%g,30 %g,10 %g,20 L%g,%g C%g,%g %g,%g 40,%g Z", w * 0.4, w * 0.6, w - 40, w - 40, h - 20, w * 0.6, h - 10, w * 0.4,
                        h - 30, h - 20);
  style::parchmentSheet(d, sheet, 5);
  // Each roll is 36 wide, so the left one covers 8 to 44 and laps 4 pixels over the sheet, which
  // begins at 40. Drawn before the sheet, the rolls would show its cut edge.
  for (double x : {26.0, w - 26}) {
    std::string roll = roundRect(x - 18, 8, 36, h - 16, 18);
    std::string g = d.linear(0, 0, 1, 0, {{0, hex("#c89a5a")}, {0.4, hex("#fff0cc")}, {1, hex("#a87a3a")}});
    d.add(path(roll, "fill='" + g + "' stroke='#7a4a1c' stroke-width='2'"));
    style::gem(d, x, 10, 9, style::gold);
    style::gem(d, x, h - 10, 9, style::gold);
  }
  return d.str();
}

std::string scrollEnd(const Picture& p) {
  // The rolled end of the wooden strip (settings, world selector).
  Doc d(p.width, p.height);
  d.box(true);
  std::string roll = "M20,4 C44,4 60,20 60,50 C60,80 44,96 20,96 C10,96 4,80 4,50 C4,20 10,4 20,4 Z";
  litShape(d, roll, style::wood);
  // The dark core, the curl and the stud are built round x 24, left of the middle of the outline,
  // so the roll is seen at an angle. Move them as one.
  d.add(ellipse(24, 50, 10, 30, f("fill='%s'", css(style::darkWood).c_str())));
  d.add(path("M24,26 C34,36 34,64 24,74", "fill='none' stroke='#c08a50' stroke-width='3'"));
  style::gem(d, 24, 50, 6, style::gold);
  d.close();
  return d.str();
}

std::string scrollBack(const Picture& p) {
  // One tileable piece of the wooden strip.
  Doc d(p.width, p.height);
  // The plank starts 4 pixels before the picture and ends 4 after it, so its end edges fall
  // outside and no seam shows between tiles. The gold lines run from 0 to the full width for the
  // same reason.
  style::plank(d, -4, p.height * 0.12, p.width + 8, p.height * 0.76, 0, style::wood, 17);
  // The cast is there because %g takes a double, and a whole number passed in its place would be
  // misread. The lines lie 0.04 of the height inside the plank's edges at 0.12 and 0.88.
  d.add(path(f("M0,%g L%g,%g", p.height * 0.16, (double)p.width, p.height * 0.16), "stroke='#ffc93c' stroke-width='2.5'"));
  d.add(path(f("M0,%g L%g,%g", p.height * 0.84, (double)p.width, p.height * 0.84), "stroke='#ffc93c' stroke-width='2.5'"));
  return d.str();
}

std::string button(const Picture& p) {
  Doc d(p.width, p.height);
  std::string color = p.arg("color");
  // A colour that is not green, red or blue ends up orange. The pumpkin trim further down asks for
  // the word orange itself, so an unknown name gives a plain orange button.
  Color c = color == "green" ? hex("#3fbf4a") : color == "red" ? hex("#e0384a") : color == "blue" ? hex("#3a78e8") : hex("#ff8a1c");
  double w = p.width, h = p.height, m = h * 0.08;
  std::string shape = roundRect(m, m, w - 2 * m, h - 2 * m, (h - 2 * m) * 0.45);
  d.add(path(shape, "fill='#0b0418' opacity='0.5' transform='translate(2 5)' filter='" + d.blur(3) + "'"));
  // This darker copy gives the button its thickness. It ends 2 pixels below h - m and the face
  // painted over it ends 4 above, so a lip of 6 pixels stays visible. The face, its outline and
  // this copy share one radius and have to be changed together.
  d.add(path(roundRect(m, m + 4, w - 2 * m, h - 2 * m - 2, (h - 2 * m) * 0.45), f("fill='%s'", css(darken(c, 0.5)).c_str())));
  std::string fill = d.linear(0, 0, 0, 1, {{0, lighten(c, 0.35)}, {0.5, c}, {1, darken(c, 0.25)}});
  d.add(path(roundRect(m, m, w - 2 * m, h - 2 * m - 4, (h - 2 * m) * 0.45), "fill='" + fill + "'"));
  d.add(path(roundRect(m + h * 0.12, m + h * 0.08, w - 2 * m - h * 0.24, (h - 2 * m) * 0.36, (h - 2 * m) * 0.18), "fill='#ffffff' opacity='0.3'"));
  d.add(path(roundRect(m, m, w - 2 * m, h - 2 * m - 4, (h - 2 * m) * 0.45), f("fill='none' stroke='%s' stroke-width='3'", css(darken(c, 0.55)).c_str())));
  // The ribs bow away from the middle: the one at a quarter of the width bends 10 pixels to the
  // left and the other 10 to the right.
  if (color == "orange") {
    // The Play button wears a pumpkin's ribs and a stem.
    for (double x : {w * 0.25, w * 0.75})
      d.add(path(f("M%g,%g C%g,%g %g,%g %g,%g", x, m + 6, x + (x < w / 2 ? -10 : 10), h / 2, x + (x < w / 2 ? -10 : 10), h / 2, x, h - m - 8),
                 f("fill='none' stroke='%s' stroke-width='2' opacity='0.5'", css(darken(c, 0.4)).c_str())));
    d.add(path(f("M%g,%g C%g,%g %g,%g %g,%g", w / 2 - 4, m + 2, w / 2 - 4, m - 6, w / 2 + 4, m - 10, w / 2 + 10, m - 8),
               "fill='none' stroke='#4f7a28' stroke-width='6' stroke-linecap='round'"));
  }
  return d.str();
}

std::string closeButton(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // The shadow has a radius of 42 against the gem's 40 and is shifted by (2, 4), so it shows
  // mostly below and to the right. arrowButton uses the same shadow, gem size and ring, which
  // keeps the two buttons alike.
  d.add(circle(52, 54, 42, "fill='#0b0418' opacity='0.45' filter='" + d.blur(2.5) + "'"));
  style::gem(d, 50, 50, 40, hex("#e0384a"));
  style::goldRing(d, 50, 50, 40, 6);
  // A wider, darker cross goes down first, slightly shifted, and sets the white one off from the
  // red gem.
  d.add(path("M34,34 L66,66 M66,34 L34,66", "stroke='#6a0a18' stroke-width='13' stroke-linecap='round' transform='translate(1 2)' opacity='0.5'"));
  d.add(path("M34,34 L66,66 M66,34 L34,66", "stroke='#ffffff' stroke-width='11' stroke-linecap='round'"));
  d.close();
  return d.str();
}

std::string arrowButton(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  d.add(circle(52, 54, 42, "fill='#0b0418' opacity='0.45' filter='" + d.blur(2.5) + "'"));
  style::gem(d, 50, 50, 40, hex("#3fbf4a"));
  style::goldRing(d, 50, 50, 40, 6);
  // The triangle runs from 38 to 66, a little right of centre, because the visual weight of a
  // triangle lies towards its flat side.
  d.add(path("M38,28 L66,50 L38,72 Z", "fill='#ffffff' stroke='#1f5a1a' stroke-width='3' stroke-linejoin='round'"));
  d.close();
  return d.str();
}

std::string detail(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  bool two = p.arg("v") == "2";
  // A six-sided band whose points are cut back by 0.35 of the height, so their angle does not
  // depend on the width. Variant 2 differs in the fill alone: lighter in colour and twice as
  // opaque.
  std::string band = f("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g Z", h * 0.35, 4.0, w - h * 0.35, 4.0, w - 2, h / 2, w - h * 0.35, h - 4, h * 0.35, h - 4, 2.0, h / 2);
  d.add(path(band, two ? "fill='#e8c890' opacity='0.7'" : "fill='#c89a5a' opacity='0.35'"));
  d.add(path(band, "fill='none' stroke='#8a5a2a' stroke-width='2.5' opacity='0.8'"));
  d.add(path(f("M%g,10 L%g,10", h * 0.45, w - h * 0.45), "stroke='#fff4d6' stroke-width='2' opacity='0.6'"));
  return d.str();
}

std::string missionWhite(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string g = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, hex("#ffffff")}, {0.7, hex("#e0e0e8")}, {1, hex("#a0a0b0")}});
  // The radius of 44 is also that of the ring in missionFront, so the two pictures fit over each
  // other when drawn at one size.
  d.add(circle(50, 50, 44, "fill='" + g + "'"));
  d.close();
  return d.str();
}

std::string missionFront(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // No disc is painted here: there is the ring, a glint and a sparkle, and the middle is left for
  // whatever lies beneath.
  style::goldRing(d, 50, 50, 44, 7);
  d.add(path("M20,36 C26,20 40,10 56,10", "fill='none' stroke='#ffffff' stroke-width='6' stroke-linecap='round' opacity='0.5'"));
  d.add(path(sparklePath(82, 20, 7), "fill='#ffffff'"));
  d.close();
  return d.str();
}

void spiderWebIcon(Doc& d) {
  std::string s;
  // Spokes and rings go into one path, which is stroked twice, dark and wide and then white and
  // thin, so the web can be read on light and dark grounds. The 0.2 turns the web so that no spoke
  // is upright; it has to be the same for spokes and rings, or the rings miss the spokes.
  for (int i = 0; i < 8; ++i) {
    double a = i * M_PI / 4 + 0.2;
    s += f("M50,50 L%.1f,%.1f ", 50 + 44 * std::cos(a), 50 + 44 * std::sin(a));
  }
  for (int k = 1; k <= 3; ++k) {
    // Dividing by 3.4 and not 3 puts the rings at about 12.9, 25.9 and 38.8, so the spokes of 44
    // stick out past the last one.
    double r = 44.0 * k / 3.4;
    for (int i = 0; i < 8; ++i) {
      double a0 = i * M_PI / 4 + 0.2, a1 = (i + 1) * M_PI / 4 + 0.2, am = (a0 + a1) / 2;
      // Each thread runs from spoke to spoke with its control point pulled in to 0.82 of the
      // radius. Its middle comes to about 0.87 r, inside the straight line at 0.92 r, which gives
      // the web its sag.
      s += f("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f ", 50 + r * std::cos(a0), 50 + r * std::sin(a0), 50 + r * 0.82 * std::cos(am),
             50 + r * 0.82 * std::sin(am), 50 + r * std::cos(a1), 50 + r * std::sin(a1));
    }
  }
  d.add(path(s, "fill='none' stroke='#2a1040' stroke-width='4' stroke-linecap='round'"));
  d.add(path(s, "fill='none' stroke='#ffffff' stroke-width='2' stroke-linecap='round'"));
  d.add(circle(60, 60, 7, "fill='#2a1040'"));
}

// The icon is drawn in the 100 x 100 box whatever the kind, and a kind with no branch of its own
// gets the order list. Branches that open a group of their own close it themselves, as the close()
// at the end pairs with box().
std::string mission(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string k = p.arg("kind");
  if (k == "score") {
    litShape(d, starShape(), hex("#ffc93c"));
    gloss(d, starShape(), 0.7, 38, 32, 18, 12);
  } else if (k == "web") {
    spiderWebIcon(d);
  } else if (k == "potions") {
    drawPotion(d, 1);
  } else if (k == "enemies") {
    d.open("transform='translate(4 6) scale(0.92)'");
    // The same body and eye bulbs as frog() in Characters.cpp, which cannot be called from here
    // because it is local to that file. Pupils and smile are simpler and bolder than the frog's
    // own.
    std::string body = "M50,30 C78,30 90,48 90,66 C90,84 72,92 50,92 C28,92 10,84 10,66 C10,48 22,30 50,30 Z";
    litShape(d, body, hex("#5fc43a"));
    for (int s : {-1, 1}) {
      litShape(d, f("M%g,40 A16,16 0 1 1 %g,40 Z", 50 + s * 20 - 15.9, 50 + s * 20 + 15.9), hex("#5fc43a"));
      d.add(circle(50 + s * 20, 32, 9, "fill='#ffffff' stroke='#1a0c2a' stroke-width='1.6'"));
      d.add(circle(50 + s * 20, 33, 5, "fill='#1a0c2a'"));
    }
    d.add(path("M34,56 Q50,68 66,56", "fill='none' stroke='#1a0c2a' stroke-width='3' stroke-linecap='round'"));
    d.close();
  } else if (k == "ice") {
    std::string s;
    // Six arms 60 degrees apart make the snowflake. Each is 42 long and has two barbs that leave
    // it 26 units out, 0.8 radians to either side. A barb of 12 gets to about 34 along the arm, so
    // the tip stays free.
    for (int i = 0; i < 6; ++i) {
      double a = i * M_PI / 3;
      double ex = 50 + 42 * std::cos(a), ey = 50 + 42 * std::sin(a);
      s += f("M50,50 L%.1f,%.1f ", ex, ey);
      double bx = 50 + 26 * std::cos(a), by = 50 + 26 * std::sin(a);
      s += f("M%.1f,%.1f L%.1f,%.1f M%.1f,%.1f L%.1f,%.1f ", bx, by, bx + 12 * std::cos(a + 0.8), by + 12 * std::sin(a + 0.8), bx, by,
             bx + 12 * std::cos(a - 0.8), by + 12 * std::sin(a - 0.8));
    }
    d.add(path(s, "fill='none' stroke='#1f5a9a' stroke-width='9' stroke-linecap='round'"));
    d.add(path(s, "fill='none' stroke='#dff6ff' stroke-width='5' stroke-linecap='round'"));
  } else {
    // Orders: a witch's shopping list.
    std::string sheet = "M22,8 L78,8 L78,92 L22,92 Z";
    style::parchmentSheet(d, sheet, 2);
    // Ticks and lines at y 28, 50 and 72. The tick reaches 8 above and below its row, so the pitch
    // of 22 leaves 6 units between rows before the stroke width is counted.
    for (int i = 0; i < 3; ++i) {
      double y = 28 + i * 22;
      d.add(path(f("M30,%g L38,%g L48,%g", y, y + 8, y - 8), "fill='none' stroke='#2f9a3a' stroke-width='5' stroke-linecap='round' stroke-linejoin='round'"));
      d.add(path(f("M54,%g L70,%g", y, y), "stroke='#7a4a1c' stroke-width='4' stroke-linecap='round'"));
    }
  }
  d.close();
  return d.str();
}

std::string blueSquare(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string sq = roundRect(6, 6, 88, 88, 18);
  d.add(path(sq, "fill='#0b0418' opacity='0.45' transform='translate(2 3)' filter='" + d.blur(2) + "'"));
  std::string g = d.radial(0.4, 0.35, 0.75, 0.35, 0.3, {{0, hex("#7ab0ff")}, {0.6, hex("#3a68d0")}, {1, hex("#1f3a8a")}});
  d.add(path(sq, "fill='" + g + "'"));
  d.add(path(sq, "fill='none' stroke='#ffc93c' stroke-width='4'"));
  d.add(path(roundRect(12, 10, 76, 30, 14), "fill='#ffffff' opacity='0.2'"));
  d.close();
  return d.str();
}

std::string selected(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  d.add(circle(52, 54, 42, "fill='#0b0418' opacity='0.4' filter='" + d.blur(2) + "'"));
  style::gem(d, 50, 50, 40, hex("#3fbf4a"));
  d.add(circle(50, 50, 40, "fill='none' stroke='#ffffff' stroke-width='6'"));
  d.add(path("M28,50 L44,66 L74,34", "fill='none' stroke='#ffffff' stroke-width='12' stroke-linecap='round' stroke-linejoin='round'"));
  d.close();
  return d.str();
}

std::string heartDefeat(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string h = heartShape();
  // Both clips follow the same zigzag, one down its left side and one up its right, so the halves
  // fit together without a gap before they are moved. A change to the crack has to be made in
  // both, and in the thin line drawn after them.
  std::string left = d.clip(path("M0,0 L52,0 L44,30 L56,48 L44,66 L52,100 L0,100 Z", ""));
  std::string right = d.clip(path("M52,0 L100,0 L100,100 L52,100 L44,66 L56,48 L44,30 Z", ""));
  // Clip and transform are on the same group, so the broken edge turns together with its half. The
  // left half leans 8 degrees to the left about a point near its foot and shifts 4 units out; the
  // right half mirrors this.
  d.open("clip-path='" + left + "' transform='rotate(-8 40 90) translate(-4 0)'");
  litShape(d, h, hex("#c8304a"));
  d.close();
  d.open("clip-path='" + right + "' transform='rotate(8 60 90) translate(4 0)'");
  litShape(d, h, hex("#c8304a"));
  d.close();
  d.add(path("M52,8 L44,30 L56,48 L44,66 L52,92", "fill='none' stroke='#3a0a18' stroke-width='2' opacity='0.5'"));
  d.add(path("M80,14 C84,22 84,26 80,26 C76,26 76,22 80,14 Z", "fill='#8ad8ff'"));
  d.close();
  return d.str();
}

std::string heartPlus(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // The heart is shrunk to 0.82 and kept to the upper left, so the badge centred at (78, 74) has
  // room to overlap its lower right side and still ends at 96, inside the box.
  d.open("transform='translate(4 6) scale(0.82)'");
  litShape(d, heartShape(), hex("#ff3b5c"));
  gloss(d, heartShape(), 0.7, 32, 28, 14, 10);
  d.close();
  style::gem(d, 78, 74, 18, hex("#3fbf4a"));
  d.add(circle(78, 74, 18, "fill='none' stroke='#ffffff' stroke-width='3'"));
  d.add(path("M78,64 L78,84 M68,74 L88,74", "stroke='#ffffff' stroke-width='6' stroke-linecap='round'"));
  d.close();
  return d.str();
}

std::string loading(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // Ten dots 36 degrees apart, beginning at the top because of the quarter turn taken off, and
  // going clockwise since y grows downwards. Opacity climbs from 0.15 to 1 and the radius from 5
  // to 9, so the last dot is the head and the rest its tail.
  for (int i = 0; i < 10; ++i) {
    double a = i * M_PI / 5 - M_PI / 2;
    double op = 0.15 + 0.85 * i / 9.0;
    d.add(circle(50 + 36 * std::cos(a), 50 + 36 * std::sin(a), 5 + 4 * i / 9.0, f("fill='#ffc93c' stroke='#6a3e08' stroke-width='1' opacity='%g'", op)));
  }
  d.close();
  return d.str();
}

// Two head-and-shoulder figures round (x, y), measured in s. The right one is larger and drawn
// second, so it stands in front. They reach from 0.8 s left to 0.85 s right: with the 44 of
// socialIcon that is about 15 to 87, inside its square.
void friendsGlyph(Doc& d, double x, double y, double s, const char* color) {
  d.add(circle(x - s * 0.35, y - s * 0.25, s * 0.22, f("fill='%s'", color)));
  d.add(path(f("M%g,%g C%g,%g %g,%g %g,%g Z", x - s * 0.8, y + s * 0.5, x - s * 0.8, y, x + s * 0.1, y, x + s * 0.1, y + s * 0.5), f("fill='%s'", color)));
  d.add(circle(x + s * 0.35, y - s * 0.3, s * 0.25, f("fill='%s'", color)));
  d.add(path(f("M%g,%g C%g,%g %g,%g %g,%g Z", x - s * 0.15, y + s * 0.55, x - s * 0.15, y - 0.05 * s, x + s * 0.85, y - 0.05 * s, x + s * 0.85, y + s * 0.55), f("fill='%s'", color)));
}

std::string socialIcon(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string sq = roundRect(6, 6, 88, 88, 22);
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#6a9aff")}, {1, hex("#2f58c8")}});
  d.add(path(sq, "fill='#0b0418' opacity='0.4' transform='translate(2 3)'"));
  d.add(path(sq, "fill='" + g + "' stroke='#ffffff' stroke-width='4'"));
  friendsGlyph(d, 50, 52, 44, "#ffffff");
  d.close();
  return d.str();
}

std::string socialButton(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height, m = 5;
  std::string shape = roundRect(m, m, w - 2 * m, h - 2 * m, (h - 2 * m) * 0.4);
  d.add(path(shape, "fill='#0b0418' opacity='0.45' transform='translate(2 4)' filter='" + d.blur(2.5) + "'"));
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#7aa6ff")}, {0.5, hex("#3a6ae0")}, {1, hex("#23459e")}});
  d.add(path(shape, "fill='" + g + "' stroke='#ffffff' stroke-width='3'"));
  friendsGlyph(d, h * 0.55, h * 0.52, h * 0.5, "#ffffff");
  // The word is real text and needs the named font when the picture is rendered; a substitute
  // would change its width. The paint order puts the stroke under the fill, so the outline does
  // not eat into the letters. It is centred at 0.6 of the width because the glyph takes the left
  // end.
  d.add(f("<text x='%g' y='%g' font-family='Yanone Kaffeesatz' font-weight='bold' font-size='%g' text-anchor='middle' fill='#ffffff' stroke='#1a2a6a' "
          "stroke-width='%g' paint-order='stroke'>Connect</text>",
          w * 0.6, h * 0.68, h * 0.52, h * 0.05));
  return d.str();
}

std::string hand(const Picture& p) {
  // A white glove pointing up.
  Doc d(p.width, p.height);
  // The glove is drawn in a 100 x 124 box and fitted to the smaller of the two scales. It is
  // centred across but stays at the top, so the fingertip keeps its distance from the upper edge
  // in a taller picture.
  double s = std::min(p.width / 100.0, p.height / 124.0);
  d.open(f("transform='translate(%g 0) scale(%g)'", (p.width - 100 * s) / 2, s));
  std::string glove = "M46,6 C52,6 56,10 56,16 L56,56 C58,52 66,52 68,58 C70,54 78,54 80,62 C82,58 90,60 90,68 L88,92 C86,104 76,112 62,112 "
                      "L48,112 C36,112 28,104 24,94 L14,72 C12,66 18,60 24,64 L36,78 L36,16 C36,10 40,6 46,6 Z";
  litShape(d, glove, hex("#fbf8ff"));
  d.add(path("M56,58 L56,76 M68,60 L68,78 M80,64 L80,80", "stroke='#b0a8c8' stroke-width='2' stroke-linecap='round'"));
  // The cuff comes after the glove and covers its open lower edge at y 112.
  d.add(path("M40,108 L72,108 L74,122 L38,122 Z", "fill='#6a2fb0' stroke='#2a1040' stroke-width='2'"));
  d.add(path("M40,112 L72,112", "stroke='#ffc93c' stroke-width='3'"));
  d.close();
  return d.str();
}

// Layers go from far to near: sky, moon, stars, two hills, bats, mist and pumpkins, then the
// buildings of the world. World 1 is the graveyard valley and any other number the amusement park.
// Nothing is clipped here; banner() does that.
void landscape(Doc& d, double w, double h, int world) {
  std::string sky = world == 1 ? d.linear(0, 0, 0, 1, {{0, hex("#1a0f3a")}, {0.6, hex("#4a2a7a")}, {1, hex("#8a4a8a")}})
                               : d.linear(0, 0, 0, 1, {{0, hex("#2a1040")}, {0.55, hex("#a04a5a")}, {1, hex("#ff9a3a")}});
  d.add(rect(0, 0, w, h, 0, "fill='" + sky + "'"));
  style::glowSpot(d, w * 0.78, h * 0.28, h * 0.3, hex("#fff2c0"), 0.7);
  d.add(circle(w * 0.78, h * 0.28, h * 0.12, "fill='#fff4d0'"));
  // The world number is the seed, so each world has its own scatter of stars, kept to the upper
  // half of the sky.
  Rng r(world);
  for (int i = 0; i < 20; ++i) d.add(path(sparklePath(r.range(0, w), r.range(0, h * 0.5), r.range(1.5, 3.5)), "fill='#ffffff' opacity='0.8'"));
  // The far hill is lighter and higher than the near one, which is painted over its foot. Both run
  // down to the bottom edge, so no sky shows beneath them.
  d.add(path(f("M0,%g C%g,%g %g,%g %g,%g L%g,%g L0,%g Z", h * 0.7, w * 0.3, h * 0.55, w * 0.6, h * 0.8, w, h * 0.62, w, h, h), "fill='#2a1a4a'"));
  d.add(path(f("M0,%g C%g,%g %g,%g %g,%g L%g,%g L0,%g Z", h * 0.85, w * 0.4, h * 0.72, w * 0.7, h * 0.9, w, h * 0.8, w, h, h), "fill='#1a0c30'"));
  // Bats by the moon, mist over the valley.
  for (int i = 0; i < 4; ++i) {
    double bx = w * (0.62 + 0.06 * i), by = h * (0.18 + 0.07 * (i % 2)), sc = 0.8 + 0.2 * (i % 3);
    // The outline uses relative curves, so one starting point places the whole bat. The steps
    // across are 12, 12, -12 and -12 times sc and bring it back to its start, which makes a bat 24
    // sc wide.
    d.add(path(f("M%g,%g q%g,%g %g,0 q%g,%g %g,0 q%g,%g %g,%g q%g,%g %g,%g Z", bx, by, 6 * sc, -8 * sc, 12 * sc, 6 * sc, -8 * sc, 12 * sc, -6 * sc,
                 2 * sc, -12 * sc, 8 * sc, -6 * sc, -6 * sc, -12 * sc, -8 * sc),
               "fill='#120820'"));
  }
  std::string mist = d.linear(0, 0, 0, 1, {{0, hex("#d8c8ff"), 0}, {0.5, hex("#d8c8ff"), 0.25}, {1, hex("#d8c8ff"), 0}});
  d.add(rect(0, h * 0.66, w, h * 0.14, 0, "fill='" + mist + "'"));
  // Glowing pumpkins on the front hill.
  for (auto [px, sz] : {std::pair{0.08, 1.0}, {0.52, 0.8}, {0.64, 1.1}}) {
    // y is the ground line and pr the half height, so the pumpkin's centre is one pr above the
    // ground. The eyes are measured in pr as well and scale with it; sz 0.8 gives a pr of 8.8.
    double x = w * px, y = h * 0.93, pr = 11 * sz;
    style::glowSpot(d, x, y - pr, pr * 3, hex("#ff9a2a"), 0.6);
    d.add(ellipse(x, y - pr, pr * 1.3, pr, "fill='#ff8a1c' stroke='#3a0c00' stroke-width='1.5'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z M%g,%g L%g,%g L%g,%g Z", x - pr * 0.6, y - pr * 1.2, x - pr * 0.2, y - pr * 1.5, x - pr * 0.2, y - pr * 0.9, x + pr * 0.6,
                 y - pr * 1.2, x + pr * 0.2, y - pr * 1.5, x + pr * 0.2, y - pr * 0.9),
               "fill='#fff0a0'"));
  }
  if (world == 1) {
    // Graves on the near slope.
    for (auto [gx, gh] : {std::pair{0.16, 26.0}, {0.22, 20.0}, {0.42, 24.0}, {0.74, 22.0}}) {
      // The graves stand on a common line at 0.9 of the height, and gh is their control height.
      // The rounded top reaches 0.9 of it, so a gh of 26 gives a stone about 23 pixels high. These
      // are pixels and do not grow with the banner.
      double x = w * gx, y = h * 0.9;
      d.add(path(f("M%g,%g L%g,%g C%g,%g %g,%g %g,%g L%g,%g Z", x - 9, y, x - 9, y - gh * 0.6, x - 9, y - gh, x + 9, y - gh, x + 9, y - gh * 0.6, x + 9, y),
                 "fill='#120820'"));
    }
    // A haunted house on the hill and bare trees.
    double x = w * 0.3, y = h * 0.62;
    // The house is placed by (x, y), and its walls, tower and windows are fixed pixel distances
    // from that point, so it moves as one but does not scale.
    d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g Z", x - 50, y + 40, x - 50, y - 10, x - 20, y - 50, x + 10, y - 10, x + 50, y - 10, x + 50, y + 40), "fill='#120820'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", x + 20, y - 10, x + 35, y - 60, x + 50, y - 10), "fill='#120820'"));
    for (auto [wx, wy] : {std::pair{x - 30, y}, {x - 10, y}, {x + 30, y + 8}, {x - 20, y - 26}})
      d.add(rect(wx - 5, wy - 6, 10, 12, 1, "fill='#ffd23f'"));
    d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g M%g,%g L%g,%g", w * 0.85, h * 0.9, w * 0.85, h * 0.6, w * 0.85, h * 0.7, w * 0.8, h * 0.6, w * 0.85, h * 0.66, w * 0.9, h * 0.56),
               "stroke='#120820' stroke-width='6' stroke-linecap='round'"));
  } else {
    // The amusement park: a ferris wheel and a tent.
    double cx = w * 0.3, cy = h * 0.5, R = h * 0.28;
    std::string s;
    // Spokes and cabins are worked out from the same eight angles, 45 degrees apart, so a cabin
    // hangs at the end of each spoke. The rim and then the cabins are painted over the spoke ends.
    for (int i = 0; i < 8; ++i) s += f("M%g,%g L%g,%g ", cx, cy, cx + R * std::cos(i * M_PI / 4), cy + R * std::sin(i * M_PI / 4));
    d.add(path(s, "stroke='#120820' stroke-width='3'"));
    d.add(circle(cx, cy, R, "fill='none' stroke='#120820' stroke-width='6'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g", cx - R * 0.6, h * 0.95, cx, cy, cx + R * 0.6, h * 0.95), "fill='none' stroke='#120820' stroke-width='6'"));
    for (int i = 0; i < 8; ++i) d.add(circle(cx + R * std::cos(i * M_PI / 4), cy + R * std::sin(i * M_PI / 4), 6, "fill='#ffd23f'"));
    // The pale triangle on the next line has the same tip and foot line and the middle 0.08 of the
    // width, which makes the stripe of the tent.
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", w * 0.58, h * 0.9, w * 0.68, h * 0.55, w * 0.78, h * 0.9), "fill='#c8304a' stroke='#120820' stroke-width='3'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g Z", w * 0.64, h * 0.9, w * 0.68, h * 0.55, w * 0.72, h * 0.9), "fill='#fff0d0'"));
    // Strings of party lights across the sky.
    for (int k = 0; k < 2; ++k) {
      double y0 = h * (0.1 + 0.12 * k);
      d.add(path(f("M0,%g Q%g,%g %g,%g", y0, w / 2, y0 + h * 0.2, w, y0), "fill='none' stroke='#2a0c24' stroke-width='1.5'"));
      for (int i = 1; i < 14; ++i) {
        // y is the wire's own quadratic curve worked out at t, so the bulbs hang on the line just
        // drawn. x is simply w * t because the control point is at half the width. In the middle t
        // is 0.5 and the wire sags by 0.1 of the height. A new curve for the wire needs the same
        // change here.
        double t = i / 14.0, x = w * t, y = (1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * (y0 + h * 0.2) + t * t * y0;
        const char* c = i % 3 == 0 ? "#ff6a8a" : i % 3 == 1 ? "#fff2a0" : "#8aff9a";
        style::glowSpot(d, x, y + 4, 8, hex(c), 0.7);
        d.add(circle(x, y + 4, 2.6, f("fill='%s'", c)));
      }
    }
  }
}

std::string banner(const Picture& p) {
  Doc d(p.width, p.height);
  int world = std::atoi(p.arg("world", "1").c_str());
  double w = p.width, h = p.height, m = 10;
  std::string shape = roundRect(m, m, w - 2 * m, h - 2 * m, 28);
  d.add(path(shape, "fill='#0b0418' opacity='0.5' transform='translate(3 5)' filter='" + d.blur(4) + "'"));
  std::string cl = d.clip(path(shape, ""));
  // The scene gets the full picture size and is cut to the rounded shape, losing the outer 10
  // pixels. The gold stroke comes after the group is closed, so it is not clipped itself and its 9
  // pixels cover the cut edge, 4.5 on either side.
  d.open("clip-path='" + cl + "'");
  landscape(d, w, h, world);
  d.close();
  std::string g = d.linear(0, 0, 1, 1, {{0, hex("#fff0a8")}, {0.4, hex("#ffc93c")}, {0.75, hex("#b0700c")}, {1, hex("#ffe08a")}});
  d.add(path(shape, f("fill='none' stroke='%s' stroke-width='9'", g.c_str())));
  return d.str();
}

std::string bannerName(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  // A ribbon with folded tails.
  d.add(path(f("M0,%g L%g,%g L%g,%g L%g,%g L0,%g L%g,%g Z", h * 0.3, w * 0.1, h * 0.3, w * 0.1, h * 0.9, w * 0.02, h * 0.9, h * 0.9, w * 0.05, h * 0.6), "fill='#8a1a3a'"));
  d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g Z", w, h * 0.3, w * 0.9, h * 0.3, w * 0.9, h * 0.9, w * 0.98, h * 0.9, w, h * 0.9, w * 0.95, h * 0.6), "fill='#8a1a3a'"));
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#ff5a7a")}, {0.5, hex("#d02a4a")}, {1, hex("#8a1030")}});
  // The lower edge repeats the upper one 0.66 of the height further down, so the ribbon arches
  // without changing thickness. It starts at 0.07 of the width and covers the inner ends of the
  // tails, which reach 0.1.
  std::string band = f("M%g,%g C%g,%g %g,%g %g,%g L%g,%g C%g,%g %g,%g %g,%g Z", w * 0.07, h * 0.12, w * 0.35, h * 0.02, w * 0.65, h * 0.02, w * 0.93, h * 0.12,
                       w * 0.93, h * 0.78, w * 0.65, h * 0.68, w * 0.35, h * 0.68, w * 0.07, h * 0.78);
  d.add(path(band, "fill='" + g + "' stroke='#ffc93c' stroke-width='3'"));
  return d.str();
}

std::string lb(const Picture& p) {
  Doc d(p.width, p.height);
  std::string k = p.arg("kind");
  double w = p.width, h = p.height;
  // Four unrelated parts share this function and are sized in the picture's pixels. A kind that is
  // not scroll, face or life gets the divider, a bar that fades at both ends with a flat diamond
  // across its middle.
  if (k == "scroll") {
    std::string sheet = f("M30,16 C%g,26 %g,6 %g,16 L%g,%g C%g,%g %g,%g 30,%g Z", w * 0.4, w * 0.6, w - 30, w - 30, h - 16, w * 0.6, h - 6, w * 0.4, h - 26, h - 16);
    style::parchmentSheet(d, sheet, 8);
    for (double x : {18.0, w - 18}) {
      std::string g = d.linear(0, 0, 1, 0, {{0, hex("#c89a5a")}, {0.4, hex("#fff0cc")}, {1, hex("#a87a3a")}});
      d.add(path(roundRect(x - 14, 6, 28, h - 12, 14), "fill='" + g + "' stroke='#7a4a1c' stroke-width='2'"));
    }
  } else if (k == "face") {
    purplePanel(d, 4, 4, w - 8, h - 8, 20, 3);
    d.add(path(starPath(w * 0.18, h * 0.2, 8, 3.5, 5), "fill='#ffc93c'"));
  } else if (k == "life") {
    std::string shape = roundRect(3, 3, w - 6, h - 6, (h - 6) / 2);
    std::string g = d.linear(0, 0, 0, 1, {{0, hex("#ff7a8a")}, {1, hex("#c02040")}});
    d.add(path(shape, "fill='" + g + "' stroke='#ffffff' stroke-width='2.5'"));
    // heartShape() is drawn for a box of 100, so a scale of 0.007 h makes it 0.7 of the height.
    // With 0.15 above it the heart is centred in the pill.
    d.open(f("transform='translate(%g %g) scale(%g)'", 6.0, h * 0.15, h * 0.007));
    d.add(path(heartShape(), "fill='#ffffff'"));
    d.close();
  } else {
    std::string g = d.linear(0, 0, 0, 1, {{0, hex("#ffc93c"), 0}, {0.5, hex("#ffc93c"), 1}, {1, hex("#ffc93c"), 0}});
    d.add(rect(w * 0.3, 0, w * 0.4, h, w * 0.2, "fill='" + g + "'"));
    d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g Z", w / 2, h / 2 - 6, w, h / 2, w / 2, h / 2 + 6, 0.0, h / 2), "fill='#e8304a'"));
  }
  return d.str();
}

std::string photoFrame(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string outer = roundRect(3, 3, 94, 94, 10), inner = roundRect(13, 13, 74, 74, 5);
  // Outer and inner outline are in one path, and the even-odd rule leaves the area inside both
  // unpainted. That keeps a clear window of 74 units for the photo; two separate shapes would
  // cover it.
  d.add("<path d='" + outer + " " + inner + "' fill-rule='evenodd' fill='#0b0418' opacity='0.4' transform='translate(1.5 2.5)'/>");
  std::string g = d.linear(0, 0, 1, 1, {{0, hex("#c08a50")}, {0.5, hex("#8a5a32")}, {1, hex("#5a3418")}});
  d.add("<path d='" + outer + " " + inner + "' fill-rule='evenodd' fill='" + g + "' stroke='#3a200c' stroke-width='1.5'/>");
  d.add(path("M8,8 L92,8", "stroke='#e0b070' stroke-width='1.5' opacity='0.7'"));
  for (auto [x, y] : {std::pair{8.0, 8.0}, {92.0, 8.0}, {8.0, 92.0}, {92.0, 92.0}}) d.add(circle(x, y, 2.5, "fill='#ffc93c'"));
  d.close();
  return d.str();
}

std::string buttonStars(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  std::string shape = roundRect(4, 4, w - 8, h - 8, 16);
  d.add(path(shape, "fill='#0b0418' opacity='0.3' transform='translate(2 3)'"));
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#fff6dc")}, {1, hex("#ecd09a")}});
  d.add(path(shape, "fill='" + g + "' stroke='#8a5a2a' stroke-width='3'"));
  // The width is the seed, so buttons of equal width have the same stars. They are kept to the
  // right 45 % of the button and 16 pixels away from its end.
  Rng r(static_cast<unsigned>(w));
  for (int i = 0; i < 6; ++i) d.add(path(starPath(r.range(w * 0.55, w - 16), r.range(14, h - 14), r.range(3, 6), r.range(1.2, 2.4), 5), "fill='#ffc93c' opacity='0.45'"));
  return d.str();
}

std::string helpPage(const Picture& p) {
  Doc d(p.width, p.height);
  double w = p.width, h = p.height;
  d.add(path(roundRect(4, 4, w - 8, h - 8, 18), "fill='#3b1f66' opacity='0.9' stroke='#ffc93c' stroke-width='3'"));
  auto pieceAt = [&](const std::string& kind, double x, double y, double size) {
    // Puts artwork made for a 100 unit box at (x, y) by its centre: size / 100 is the scale, and
    // half the size is taken off for the upper left corner. special below does the same.
    d.open(f("transform='translate(%g %g) scale(%g)'", x - size / 2, y - size / 2, size / 100));
    drawPieceIcon(d, kind);
    d.close();
  };
  auto arrow = [&](double x, double y) {
    // The arrow points right, is 36 pixels long and is centred on (x, y). The centring matters to
    // down, which turns it on that point.
    d.add(path(f("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g L%g,%g Z", x - 18, y - 6, x + 4, y - 6, x + 4, y - 14, x + 18, y, x + 4, y + 14, x + 4, y + 6, x - 18, y + 6),
               "fill='#ffe38a' stroke='#6a3e08' stroke-width='1.5'"));
  };
  auto special = [&](const std::string& what, double x, double y, double size) {
    d.open(f("transform='translate(%g %g) scale(%g)'", x - size / 2, y - size / 2, size / 100));
    if (what == "fire") {
      // The glow and flames go in before the pumpkin so that they rise from behind it. A flame is
      // given by its foot, height and lean; the middle one ends at 60 - 58 - 10, 8 units above the
      // box, so the fire needs some free space over it.
      style::glowSpot(d, 50, 50, 60, hex("#ff8a1c"), 0.6);
      std::string flame = d.linear(0, 1, 0, 0, {{0, hex("#ff3a10")}, {0.6, hex("#ff9a2a")}, {1, hex("#ffe16a")}});
      for (auto [fx, hgt, lean] : {std::tuple{14.0, 44.0, -8.0}, {50.0, 58.0, 0.0}, {86.0, 44.0, 8.0}, {32.0, 52.0, -4.0}, {68.0, 52.0, 4.0}})
        d.add(path(f("M%g,60 Q%g,%g %g,%g Q%g,%g %g,60 Z", fx - 12, fx - 14 + lean, 60 - hgt * 0.6, fx + lean, 60 - hgt - 10, fx + 14 + lean, 60 - hgt * 0.6, fx + 12),
                   "fill='" + flame + "'"));
      drawPieceIcon(d, "pumpkin");
    } else if (what == "crystal") {
      drawPieceIcon(d, "pumpkin");
      // The ball is a see-through disc laid over the pumpkin, so here the order is the reverse of
      // the fire's.
      d.add(circle(50, 48, 44, "fill='#c6a8ff' opacity='0.3' stroke='#e8dcff' stroke-width='3'"));
    } else {
      drawBook(d, 0, true);
    }
    d.close();
  };
  // The unit for the second page, taken from the height because that page stacks two rows. The
  // first page sets its sizes from the width.
  double cs = h * 0.24;
  if (p.arg("n") == "1") {
    // Three panels: four in a row make a magic fire, five a magic book,
    // an L of five a crystal ball.
    auto down = [&](double x, double y) {
      // Turns the right-pointing arrow a quarter clockwise about its own centre, so that it points
      // down from the row to the result.
      d.open(f("transform='rotate(90 %g %g)'", x, y));
      arrow(x, y);
      d.close();
    };
    for (int i = 1; i < 3; ++i) d.add(path(f("M%g,%g L%g,%g", w * i / 3, h * 0.1, w * i / 3, h * 0.9), "stroke='#ffc93c' stroke-width='2' opacity='0.5'"));
    // A panel is a third of the width. Four pieces of 0.068 take 0.272 of it and five of 0.055
    // take 0.275, so both rows fit. Pieces are drawn 1.05 times their pitch and overlap slightly.
    double s1 = w * 0.068, s2 = w * 0.055;
    for (int i = 0; i < 4; ++i) pieceAt("pumpkin", w / 6 + (i - 1.5) * s1, h * 0.3, s1 * 1.05);
    for (int i = 0; i < 5; ++i) pieceAt("pumpkin", w / 2 + (i - 2) * s2, h * 0.3, s2 * 1.05);
    // These three pieces are the foot of the L, and the next loop stacks two more on the leftmost
    // one. The corner is counted once, which makes five.
    for (int i = 0; i < 3; ++i) pieceAt("pumpkin", w * 5 / 6 + (i - 1) * s2, h * 0.4, s2 * 1.05);
    for (int i = 1; i < 3; ++i) pieceAt("pumpkin", w * 5 / 6 - s2, h * 0.4 - i * s2, s2 * 1.05);
    for (int i = 0; i < 3; ++i) {
      // The panel centres are at 1/6, 3/6 and 5/6 of the width, in line with the rows above.
      double cx = w * (1 + 2 * i) / 6;
      down(cx, h * 0.6);
      special(i == 0 ? "fire" : i == 1 ? "book" : "crystal", cx, h * 0.82, h * 0.3);
    }
  } else {
    // Fire + crystal ball, and book + book.
    special("fire", w * 0.12, h * 0.3, cs * 1.2);
    d.add(svgText(w * 0.24, h * 0.36, h * 0.2, "+", "#ffffff", "#2a1040", 3));
    special("crystal", w * 0.36, h * 0.3, cs * 1.2);
    arrow(w * 0.54, h * 0.3);
    style::glowSpot(d, w * 0.8, h * 0.3, cs * 1.1, hex("#ffe38a"), 0.9);
    d.add(path(starPath(w * 0.8, h * 0.3, cs * 0.55, cs * 0.22, 8), "fill='#ffffff'"));
    special("book", w * 0.12, h * 0.72, cs * 1.2);
    d.add(svgText(w * 0.24, h * 0.78, h * 0.2, "+", "#ffffff", "#2a1040", 3));
    special("book", w * 0.36, h * 0.72, cs * 1.2);
    arrow(w * 0.54, h * 0.72);
    // The last colour stop is fully transparent, so the hole melts into the page and has no hard
    // rim.
    std::string hole = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, hex("#000000")}, {0.6, hex("#2a0a4a")}, {1, hex("#b98aff"), 0}});
    d.add(circle(w * 0.8, h * 0.72, cs * 0.7, "fill='" + hole + "'"));
    // Three arms, 2.1 radians or about a third of a turn apart. Each starts 0.6 cs from the centre
    // and ends 0.2 cs from it, 1.5 radians further round, which gives the swirl.
    for (int i = 0; i < 3; ++i)
      d.add(path(f("M%g,%g A%g,%g 0 0 1 %g,%g", w * 0.8 + cs * 0.6 * std::cos(i * 2.1), h * 0.72 + cs * 0.6 * std::sin(i * 2.1), cs * 0.4, cs * 0.4,
                   w * 0.8 + cs * 0.2 * std::cos(i * 2.1 + 1.5), h * 0.72 + cs * 0.2 * std::sin(i * 2.1 + 1.5)),
                 "fill='none' stroke='#d8c0ff' stroke-width='3' stroke-linecap='round'"));
  }
  return d.str();
}

std::string mapHud(const Picture& p) {
  Doc d(p.width, p.height);
  std::string k = p.arg("kind");
  // The heart and the owl are drawn in the 100 unit box and close it themselves, while the scroll
  // is wide and works in pixels. There is therefore no shared box() or close() round the branches.
  // A kind other than heart or scroll gets the owl.
  if (k == "heart") {
    d.box();
    litShape(d, heartShape(), hex("#ff3b5c"), Lit{1, 1, 0.8, 3, 3, 2.5});
    d.add(path(heartShape(), "fill='none' stroke='#ffc93c' stroke-width='4'"));
    gloss(d, heartShape(), 0.6, 32, 28, 14, 10);
    d.close();
  } else if (k == "scroll") {
    double w = p.width, h = p.height;
    std::string sheet = f("M%g,8 L%g,8 L%g,%g L%g,%g Z", h * 0.3, w - h * 0.3, w - h * 0.3, h - 8, h * 0.3, h - 8);
    style::parchmentSheet(d, sheet, 4);
    // The rolls are centred on the two ends of the sheet, so half of each lies over the parchment
    // and hides its cut edge.
    for (double x : {h * 0.3, w - h * 0.3}) {
      std::string g = d.linear(0, 0, 1, 0, {{0, hex("#c89a5a")}, {0.4, hex("#fff0cc")}, {1, hex("#a87a3a")}});
      d.add(path(roundRect(x - h * 0.16, 3, h * 0.32, h - 6, h * 0.16), "fill='" + g + "' stroke='#7a4a1c' stroke-width='2'"));
    }
  } else {
    // The inbox: an owl carrying a letter.
    d.box();
    std::string body = "M50,14 C72,14 84,30 84,52 C84,76 70,92 50,92 C30,92 16,76 16,52 C16,30 28,14 50,14 Z";
    litShape(d, body, hex("#9a6a3a"));
    d.add(path("M22,22 L30,4 L40,18 Z M78,22 L70,4 L60,18 Z", "fill='#7a4a22'"));
    d.add(path("M50,50 C62,50 70,62 70,74 C70,86 62,90 50,90 C38,90 30,86 30,74 C30,62 38,50 50,50 Z", "fill='#f0d8b0'"));
    for (int s : {-1, 1}) {
      d.add(circle(50 + s * 15, 38, 13, "fill='#fff6d0' stroke='#5a3418' stroke-width='2'"));
      d.add(circle(50 + s * 15, 39, 7, "fill='#2a1a10'"));
      d.add(circle(50 + s * 15 - 2, 36, 2.2, "fill='#ffffff'"));
    }
    d.add(path("M46,48 L54,48 L50,56 Z", "fill='#ffb020'"));
    // The letter in its claws.
    d.add(rect(28, 66, 44, 28, 3, "fill='#ffffff' stroke='#8a5a2a' stroke-width='2'"));
    d.add(path("M28,66 L50,82 L72,66", "fill='none' stroke='#8a5a2a' stroke-width='2'"));
    d.add(circle(50, 80, 4, "fill='#e8304a'"));
    d.close();
  }
  return d.str();
}

std::string present(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string box = "M16,44 L84,44 L84,90 C84,93 82,95 79,95 L21,95 C18,95 16,93 16,90 Z";
  litShape(d, box, hex("#7a3fd0"));
  std::string lid = "M10,32 L90,32 L90,46 L10,46 Z";
  litShape(d, lid, hex("#8a4ae0"));
  // One ribbon runs from the top of the lid at 32 to the bottom of the box at 95, so it has to
  // come after both. The bow's loops meet at its upper end, (50, 32).
  d.add(rect(44, 32, 12, 63, 0, "fill='#ff8a1c' stroke='#8a3a08' stroke-width='1'"));
  d.add(path("M50,32 C36,10 20,18 30,30 C34,34 44,34 50,32 C56,34 66,34 70,30 C80,18 64,10 50,32 Z", "fill='#ff8a1c' stroke='#8a3a08' stroke-width='2'"));
  for (auto [x, y] : {std::pair{28.0, 60.0}, {70.0, 76.0}, {30.0, 84.0}}) d.add(path(starPath(x, y, 5, 2.2, 5), "fill='#ffe38a'"));
  d.add(path(sparklePath(86, 16, 7), "fill='#ffffff'"));
  d.close();
  return d.str();
}

std::string worldButton(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  d.add(circle(52, 54, 40, "fill='#0b0418' opacity='0.4' filter='" + d.blur(2.5) + "'"));
  std::string g = d.radial(0.38, 0.32, 0.75, 0.32, 0.28, {{0, hex("#ffd8a0")}, {0.5, hex("#ff8a1c")}, {1, hex("#8a3a08")}});
  d.add(circle(50, 50, 34, "fill='" + g + "'"));
  std::string cl = d.clip(circle(50, 50, 34, ""));
  // The clouds and the light streak run past the planet on purpose and are cut to its circle of
  // 34. The ring comes after this group because it has to reach outside the planet.
  d.add("<g clip-path='" + cl + "'>" + path("M10,60 C30,50 40,70 60,58 C74,50 84,56 90,52 L90,90 L10,90 Z", "fill='#5a2a8a' opacity='0.8'") +
        path("M10,36 C24,30 34,40 46,34", "fill='none' stroke='#ffffff' stroke-width='3' opacity='0.4'") + "</g>");
  d.add(ellipse(50, 52, 48, 12, "fill='none' stroke='#ffe38a' stroke-width='4' transform='rotate(-18 50 52)'"));
  d.add(path(sparklePath(84, 16, 8), "fill='#ffffff'"));
  d.close();
  return d.str();
}

std::string levelButton(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string k = p.arg("kind");
  // Kinds without a colour of their own, gold among them, are drawn in gold. The face gradient is
  // derived from this one colour, so a new kind needs an entry here and, if wanted, an emblem
  // below.
  Color c = k == "score" ? hex("#8a4ae0") : k == "web" ? hex("#7a8aa8") : k == "potions" ? hex("#3fbf5a") : k == "enemies" ? hex("#ff6a2a")
          : k == "ice" ? hex("#4ab8f0") : k == "pink" ? hex("#ff5fb0") : hex("#ffc93c");
  d.add(circle(52, 55, 44, "fill='#0b0418' opacity='0.5' filter='" + d.blur(3) + "'"));
  std::string face = d.radial(0.4, 0.32, 0.75, 0.35, 0.28, {{0, lighten(c, 0.5)}, {0.5, c}, {1, darken(c, 0.5)}});
  d.add(circle(50, 50, 42, "fill='" + face + "'"));
  // A faint emblem of the mission, low so the number stays readable.
  d.open("opacity='0.35'");
  if (k == "web") d.add(path("M50,50 L50,92 M50,50 L20,80 M50,50 L80,80 M30,70 Q50,62 70,70 M38,84 Q50,78 62,84", "fill='none' stroke='#ffffff' stroke-width='2.5'"));
  else if (k == "potions") for (int i = 0; i < 5; ++i) d.add(circle(30 + i * 10.0, 76 - (i % 2) * 6.0, 3 + i % 2, "fill='#ffffff'"));
  else if (k == "ice") d.add(path("M30,70 L40,80 L50,68 L60,82 L70,70", "fill='none' stroke='#ffffff' stroke-width='3'"));
  else if (k == "enemies") d.add(path("M34,74 Q50,86 66,74", "fill='none' stroke='#ffffff' stroke-width='4' stroke-linecap='round'"));
  else if (k == "gold") for (int i = 0; i < 3; ++i) d.add(path(starPath(34 + i * 16.0, 78, 6, 2.6, 5), "fill='#ffffff'"));
  else if (k == "pink") d.add(path("M40,72 L60,72 L58,86 L42,86 Z M44,72 C44,64 56,64 56,72", "fill='#ffffff'"));
  else d.add(path(starPath(50, 78, 9, 4, 5), "fill='#ffffff'"));
  d.close();
  std::string rim = k == "gold" ? "#fff6c0" : "#ffc93c";
  style::goldRing(d, 50, 50, 42, 6);
  // A thin pale line over the ring sets the gold kind apart, whose face has much the same colour
  // as the ring.
  if (k == "gold") d.add(circle(50, 50, 42, f("fill='none' stroke='%s' stroke-width='2'", rim.c_str())));
  d.add(path("M20,40 C24,24 38,12 54,11", "fill='none' stroke='#ffffff' stroke-width='5' stroke-linecap='round' opacity='0.45'"));
  d.close();
  return d.str();
}

std::string underConstruction(const Picture& p) {
  // A wooden signpost with hazard stripes and a jack-o'-lantern: more to come.
  Doc d(p.width, p.height);
  d.box();
  d.add(rect(46, 50, 8, 46, 2, "fill='#5a3418'"));
  std::string sign = roundRect(8, 14, 84, 44, 8);
  litShape(d, sign, style::wood);
  std::string cl = d.clip(path(roundRect(14, 20, 72, 32, 5), ""));
  std::string stripes;
  // Stripes are 7 wide with 7 between them and slant 12 units to the left on their way down.
  // Counting from -2 to 9 starts them well before the board and ends them beyond it, so both
  // corners are filled; the clip removes the excess.
  for (int i = -2; i < 10; ++i) stripes += path(f("M%d,20 L%d,20 L%d,52 L%d,52 Z", i * 14, i * 14 + 7, i * 14 - 5, i * 14 - 12), "fill='#1a0c2a'");
  d.add("<g clip-path='" + cl + "'>" + rect(14, 20, 72, 32, 0, "fill='#ffb020'") + stripes + "</g>");
  // At 0.4 the pumpkin covers x 30 to 70 and y 58 to 98, so it sits right under the sign and in
  // front of the post.
  d.open("transform='translate(30 58) scale(0.4)'");
  drawPieceIcon(d, "pumpkin");
  d.close();
  d.close();
  return d.str();
}

std::string symbol(const Picture& p) {
  Doc d(p.width, p.height);
  std::string k = p.arg("kind");
  // The divider is no round button: it is measured in pixels and returns before box() is opened.
  if (k == "line") {
    std::string g = d.linear(0, 0, 0, 1, {{0, hex("#ffc93c"), 0}, {0.5, hex("#ffe08a"), 1}, {1, hex("#ffc93c"), 0}});
    d.add(rect(p.width * 0.3, 2, p.width * 0.4, p.height - 4, p.width * 0.2, "fill='" + g + "'"));
    return d.str();
  }
  d.box();
  d.add(circle(52, 54, 42, "fill='#0b0418' opacity='0.45' filter='" + d.blur(2.5) + "'"));
  std::string face = d.radial(0.4, 0.35, 0.75, 0.35, 0.3, {{0, hex("#a06ae0")}, {0.6, hex("#5a3596")}, {1, hex("#2a1048")}});
  d.add(circle(50, 50, 40, "fill='" + face + "'"));
  style::goldRing(d, 50, 50, 40, 5);
  const char* ink = "fill='#ffffff' stroke='#2a1040' stroke-width='2' stroke-linejoin='round'";
  // The two off states reuse the shape of their on state and add the slash at the end. The
  // loudspeaker also loses its sound waves, while the note stays whole.
  bool off = k == "music_off" || k == "sound_off";
  if (k == "arrow") d.add(path("M34,40 L54,40 L54,28 L74,50 L54,72 L54,60 L34,60 Z", ink));
  else if (k == "help") d.add(svgText(50, 68, 50, "?", "#ffffff", "#2a1040", 3));
  else if (k == "home") d.add(path("M50,24 L76,48 L68,48 L68,74 L56,74 L56,58 L44,58 L44,74 L32,74 L32,48 L24,48 Z", ink));
  else if (k == "music" || k == "music_off")
    d.add(path("M40,70 C40,64 46,62 50,64 L50,28 L70,24 L70,60 C70,54 76,52 80,56 C82,62 76,68 70,66 L66,66 L66,34 L54,36 L54,70 C54,78 40,78 40,70 Z", ink));
  else if (k == "sound" || k == "sound_off") {
    d.add(path("M26,42 L38,42 L54,28 L54,72 L38,58 L26,58 Z", ink));
    if (!off) d.add(path("M62,38 C68,44 68,56 62,62 M68,30 C78,40 78,60 68,70", "fill='none' stroke='#ffffff' stroke-width='5' stroke-linecap='round'"));
  } else {  // settings: a gear
    std::string g;
    // Each tooth is a trapezoid from radius 20 to 30, wider at its foot than at its tip. The disc
    // of radius 22 drawn afterwards covers the feet and joins the eight teeth into one wheel.
    for (int i = 0; i < 8; ++i) {
      double a = i * M_PI / 4;
      g += f("M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z ", 50 + 20 * std::cos(a - 0.25), 50 + 20 * std::sin(a - 0.25), 50 + 30 * std::cos(a - 0.18),
             50 + 30 * std::sin(a - 0.18), 50 + 30 * std::cos(a + 0.18), 50 + 30 * std::sin(a + 0.18), 50 + 20 * std::cos(a + 0.25),
             50 + 20 * std::sin(a + 0.25));
    }
    d.add(path(g, ink));
    d.add(circle(50, 50, 22, ink));
    // The hub is painted in the purple of the button's face and is not a real hole.
    d.add(circle(50, 50, 8, "fill='#5a3596' stroke='#2a1040' stroke-width='2'"));
  }
  if (off) {
    d.add(path("M26,26 L74,74", "stroke='#2a1040' stroke-width='11' stroke-linecap='round'"));
    d.add(path("M26,26 L74,74", "stroke='#ff4a5a' stroke-width='7' stroke-linecap='round'"));
  }
  d.close();
  return d.str();
}

std::string noPhoto(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  std::string g = d.linear(0, 0, 0, 1, {{0, hex("#5a3596")}, {1, hex("#2a1048")}});
  // The ground fills the whole box, unlike most round icons here, so the picture can take the
  // place of a square photo. The question mark has the colour of the frame's purple and no
  // outline.
  d.add(rect(0, 0, 100, 100, 8, "fill='" + g + "'"));
  d.add(circle(50, 38, 18, "fill='#b8a0e0'"));
  d.add(path("M18,96 C18,66 34,58 50,58 C66,58 82,66 82,96 Z", "fill='#b8a0e0'"));
  d.add(svgText(50, 46, 24, "?", "#3b1f66", "#3b1f66", 0));
  d.close();
  return d.str();
}

}  // namespace

// Each key is tied to the function that draws it, and a function left out of this list cannot be
// reached from outside, as they are local to the file. Some keys serve several pictures, told
// apart by arguments such as kind or n.
void registerInterface(Registry& r) {
  r["popup"] = popup;
  r["hudtop"] = hudTop;
  r["hudbottom"] = hudBottom;
  r["progressbar"] = progressBar;
  r["progressglow"] = progressGlow;
  r["progressstar"] = progressStar;
  r["star"] = star;
  r["targetback"] = targetBack;
  r["placeholder"] = placeholder;
  r["strips"] = strips;
  r["tutorialscroll"] = tutorialScroll;
  r["scrollend"] = scrollEnd;
  r["scrollback"] = scrollBack;
  r["button"] = button;
  r["closebutton"] = closeButton;
  r["arrowbutton"] = arrowButton;
  r["detail"] = detail;
  r["missionwhite"] = missionWhite;
  r["missionfront"] = missionFront;
  r["mission"] = mission;
  r["bluesquare"] = blueSquare;
  r["selected"] = selected;
  r["heartdefeat"] = heartDefeat;
  r["heartplus"] = heartPlus;
  r["loading"] = loading;
  r["socialicon"] = socialIcon;
  r["socialbutton"] = socialButton;
  r["hand"] = hand;
  r["banner"] = banner;
  r["bannername"] = bannerName;
  r["lb"] = lb;
  r["photoframe"] = photoFrame;
  r["buttonstars"] = buttonStars;
  r["helppage"] = helpPage;
  r["maphud"] = mapHud;
  r["present"] = present;
  r["worldbutton"] = worldButton;
  r["levelbutton"] = levelButton;
  r["underconstruction"] = underConstruction;
  r["symbol"] = symbol;
  r["nophoto"] = noPhoto;
}

}  // namespace assetgen::art
