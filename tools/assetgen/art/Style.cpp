/*
 * Paints the treatments that several pictures share, by layering plain SVG shapes with gradients,
 * clips and blurs. Each function first registers its gradients or clips with the Doc, gets back
 * references, and then adds shapes that use them, from the back layer to the front. Nothing is
 * kept between calls: the random details come from a generator created inside the function, with a
 * fixed seed or one from the caller. Coordinates are in whatever units the caller has set up on
 * the Doc.
 */
#include "Style.h"

#include <cmath>

namespace assetgen::art::style {

using namespace svg;

// The strength scales the block's fill and its two outlines only; facets, cracks and frost keep
// fixed opacities. At 0.85 the upper left corner of the fill gets 0.55 * 0.85, about 0.47, so the
// piece beneath stays visible.
void iceBlock(Doc& d, double s) {
  // The corners are slightly off square, so the block looks like cut ice and not like a button.
  std::string blk = roundedPoly({{8, 10}, {92, 7}, {94, 90}, {7, 93}}, 12);
  std::string fill = d.linear(0, 0, 1, 1, {{0, hex("#ffffff"), 0.55 * s}, {0.45, hex("#9fdcff"), 0.35 * s},
                                          {1, hex("#4aa0e0"), 0.5 * s}});
  d.add(path(blk, "fill='" + fill + "'"));
  // Facets and cracks.
  d.add(path("M8,10 L34,38 L92,7 M34,38 L30,93 M34,38 L94,60", "fill='none' stroke='#ffffff' stroke-width='1.2' opacity='0.45'"));
  d.add(path("M60,70 L70,62 L76,72 L84,66", "fill='none' stroke='#e8f8ff' stroke-width='1.2' opacity='0.6'"));
  d.add(path("M14,16 L44,14 L20,40 Z", "fill='#ffffff' opacity='0.45'"));
  d.add(path("M70,84 L88,80 L86,70", "fill='none' stroke='#ffffff' stroke-width='2' opacity='0.35' stroke-linecap='round'"));
  d.add(path(blk, f("fill='none' stroke='#eaf8ff' stroke-width='3' opacity='%g'", 0.9 * s)));
  d.add(path(blk, f("fill='none' stroke='#3a7cc0' stroke-width='1' opacity='%g' transform='translate(0.8 1)'", 0.6 * s)));
  // Frost on the rim.
  Rng r(7);
  for (int i = 0; i < 16; ++i) {
    double t = r.next();
    double x, y;
    // Takes the sides in turn: top, right, bottom, left, so 16 dots give four to each. The value t
    // runs along the side, for example 0.5 on the top gives x = 50.
    switch (i % 4) {
      case 0: x = 8 + 84 * t, y = 9; break;
      case 1: x = 93, y = 8 + 84 * t; break;
      case 2: x = 8 + 84 * t, y = 92; break;
      default: x = 8, y = 8 + 84 * t;
    }
    d.add(circle(x, y, r.range(0.8, 2.2), "fill='#ffffff' opacity='0.8'"));
  }
}

// A stroke is centred on its radius, so the band covers r - w/2 to r + w/2, and the two thin lines
// land exactly on its edges. With r = 40 and w = 6 they lie at 43 and 37. The width must stay
// below twice the radius.
void goldRing(Doc& d, double cx, double cy, double r, double w) {
  std::string g = d.linear(0, 0, 1, 1, {{0, hex("#fff2b0")}, {0.35, hex("#ffc93c")}, {0.7, hex("#b8780f")}, {1, hex("#ffe38a")}});
  d.add(circle(cx + 1, cy + 2, r, f("fill='none' stroke='#1a0a20' stroke-width='%g' opacity='0.35'", w)));
  d.add(circle(cx, cy, r, f("fill='none' stroke='%s' stroke-width='%g'", g.c_str(), w)));
  d.add(circle(cx, cy, r + w / 2, "fill='none' stroke='#6a3e08' stroke-width='1' opacity='0.7'"));
  d.add(circle(cx, cy, r - w / 2, "fill='none' stroke='#6a3e08' stroke-width='1' opacity='0.7'"));
}

void gem(Doc& d, double cx, double cy, double r, Color c) {
  std::string g = d.radial(0.38, 0.32, 0.75, 0.3, 0.25, {{0, lighten(c, 0.55)}, {0.5, c}, {1, darken(c, 0.55)}});
  d.add(circle(cx, cy, r, "fill='" + g + "'"));
  std::string hl = d.linear(0, 0, 0, 1, {{0, hex("#ffffff"), 0.7}, {1, hex("#ffffff"), 0}});
  // The highlight is sized to stay inside the face without a clip: for r = 10 its centre is 1.5
  // left and 5 up, with radii 6.2 and 3.6.
  d.add(ellipse(cx - r * 0.15, cy - r * 0.5, r * 0.62, r * 0.36, "fill='" + hl + "'"));
}

void plank(Doc& d, double x, double y, double w, double h, double rad, Color c, unsigned seed) {
  std::string body = d.linear(0, 0, 0, 1, {{0, lighten(c, 0.25)}, {0.5, c}, {1, darken(c, 0.35)}});
  d.add(rect(x + 1.5, y + 2.5, w, h, rad, "fill='#0b0418' opacity='0.4'"));
  d.add(rect(x, y, w, h, rad, "fill='" + body + "'"));
  Rng r(seed);
  std::string cl = d.clip(rect(x, y, w, h, rad, ""));
  std::string grain;
  // The number of streaks grows with the height: a plank 30 high gets 30 / 5 + 2 = 8.
  for (int i = 0; i < static_cast<int>(h / 5) + 2; ++i) {
    // Keeps the streaks' starting height 2 units off both edges, so h should be more than 4.
    double yy = y + r.range(2, h - 2);
    grain += path(f("M%g,%g C%g,%g %g,%g %g,%g", x, yy, x + w * 0.3, yy + r.range(-3, 3), x + w * 0.7,
                    yy + r.range(-3, 3), x + w, yy + r.range(-2, 2)),
                  f("fill='none' stroke='%s' stroke-width='%g' opacity='0.35'", css(darken(c, 0.45)).c_str(),
                    r.range(0.6, 1.4)));
  }
  for (int i = 0; i < 2; ++i) {
    double kx = x + r.range(0.15, 0.85) * w, ky = y + r.range(0.3, 0.7) * h;
    grain += ellipse(kx, ky, r.range(2, 4), r.range(1, 2), f("fill='none' stroke='%s' stroke-width='1' opacity='0.45'", css(darken(c, 0.5)).c_str()));
  }
  // Streaks can bend up to 3 units and knots can sit near an edge, so the clip trims what leaves
  // the plank. The outline follows, to cover the cut ends.
  d.add("<g clip-path='" + cl + "'>" + grain + "</g>");
  d.add(rect(x, y, w, h, rad, f("fill='none' stroke='%s' stroke-width='1.5'", css(darken(c, 0.6)).c_str())));
  // The light line stops short of the rounded corners by the radius at each end.
  d.add(path(f("M%g,%g L%g,%g", x + rad, y + 1.5, x + w - rad, y + 1.5), f("stroke='%s' stroke-width='1.2' opacity='0.6'", css(lighten(c, 0.5)).c_str())));
}

// Stains are scattered over the size of the whole picture, not of the sheet, and the clip removes
// what falls outside the outline. That clip also cuts off the outer half of the wide blurred
// stroke, so the darkening fades inwards from the edge.
void parchmentSheet(Doc& d, const std::string& pathD, unsigned seed) {
  std::string fill = d.radial(0.45, 0.4, 0.75, 0.4, 0.35, {{0, hex("#fff4d6")}, {0.65, hex("#f1d9a4")}, {1, hex("#c89a5a")}});
  std::string sh = d.blur(3);
  d.add(path(pathD, "fill='#0b0418' opacity='0.45' transform='translate(3 5)' filter='" + sh + "'"));
  d.add(path(pathD, "fill='" + fill + "'"));
  Rng r(seed);
  std::string cl = d.clip(path(pathD, ""));
  std::string stain = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, hex("#a87a3a"), 0.16}, {0.7, hex("#a87a3a"), 0.06}, {1, hex("#a87a3a"), 0}});
  std::string stains;
  for (int i = 0; i < 7; ++i)
    stains += ellipse(r.range(0, d.w), r.range(0, d.h), r.range(20, 60), r.range(14, 44), "fill='" + stain + "'");
  // Aged, darker edges.
  d.add("<g clip-path='" + cl + "'>" + stains +
        path(pathD, "fill='none' stroke='#8a5a2a' stroke-width='14' opacity='0.18' filter='" + d.blur(6) + "'") + "</g>");
  d.add(path(pathD, "fill='none' stroke='#7a4a1c' stroke-width='2.5' opacity='0.85'"));
}

void glowSpot(Doc& d, double cx, double cy, double r, Color c, double opacity) {
  // The opacity drops to 45 percent at 0.4 of the radius and to zero at the rim, so the circle has
  // no visible edge; 0.8 in the middle becomes 0.36 there.
  std::string g = d.radial(0.5, 0.5, 0.5, 0.5, 0.5, {{0, c, opacity}, {0.4, c, opacity * 0.45}, {1, c, 0}});
  d.add(circle(cx, cy, r, "fill='" + g + "'"));
}

}  // namespace assetgen::art::style
