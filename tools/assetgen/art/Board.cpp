// The board's floor and everything that sits on a cell besides the six
// pieces: webs, cocoons, ice, walls, potions, the magic book, the bat piece,
// special overlays, bombs, hearts and the particle textures.
#include <cmath>

#include "Art.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen::art {

using namespace svg;

namespace {

// Stacks translucent layers from back to front: base gradient, inner glow, rim and a dark line
// along the bottom. Coordinates run from 0 to 100 whatever the picture's size.
std::string tile(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  std::string fill = d.linear(0, 0, 1, 1, {{0, hex("#4a3178"), 0.78}, {1, hex("#22123f"), 0.82}});
  d.add(rect(3, 3, 94, 94, 14, "fill='" + fill + "'"));
  // Fades to opacity 0 at its edge, so the second square adds a glow without hiding the base.
  std::string inner = d.radial(0.5, 0.5, 0.6, 0.35, 0.3, {{0, hex("#7a5cc0"), 0.35}, {1, hex("#1a0c30"), 0}});
  d.add(rect(3, 3, 94, 94, 14, "fill='" + inner + "'"));
  d.add(rect(3.5, 3.5, 93, 93, 13.5, "fill='none' stroke='#a58be0' stroke-width='1.6' opacity='0.45'"));
  d.add(path("M10,96 L90,96", "stroke='#0a0418' stroke-width='2' opacity='0.4'"));
  d.close();
  return d.str();
}

std::string frozen(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  style::iceBlock(d, 1.0);
  // Pairs with box(). drawPicture refuses a document whose opened and closed groups differ in
  // number, so a recipe that opens a box must also close it.
  d.close();
  return d.str();
}

// A spider web centred in the box: spokes and a spiral of sagging threads.
void webLines(Doc& d, double cx, double cy, double R, int spokes, int rings, double width, double opacity,
              double rot) {
  // The whole web is gathered into one path string, so the same lines can be painted twice at the
  // end.
  std::string s;
  for (int i = 0; i < spokes; ++i) {
    double a = rot + i * 2 * M_PI / spokes;
    s += f("M%g,%g L%.2f,%.2f ", cx, cy, cx + R * std::cos(a), cy + R * std::sin(a));
  }
  for (int k = 1; k <= rings; ++k) {
    // Dividing by rings + 0.4 keeps the outer ring inside the spoke tips: with R 62 and 3 rings
    // the radii are about 18, 36 and 55.
    double r = R * k / (rings + 0.4);
    for (int i = 0; i < spokes; ++i) {
      double a0 = rot + i * 2 * M_PI / spokes, a1 = rot + (i + 1) * 2 * M_PI / spokes, am = (a0 + a1) / 2;
      // The curve's control point sits midway between two spokes at 82 percent of the ring's
      // radius, which makes the thread sag towards the centre.
      double sag = r * 0.82;
      s += f("M%.2f,%.2f Q%.2f,%.2f %.2f,%.2f ", cx + r * std::cos(a0), cy + r * std::sin(a0), cx + sag * std::cos(am),
             cy + sag * std::sin(am), cx + r * std::cos(a1), cy + r * std::sin(a1));
    }
  }
  // A wider, dimmer dark copy goes down first, slightly offset, so the pale threads stay visible
  // on light pieces.
  d.add(path(s, f("fill='none' stroke='#1a0c2a' stroke-width='%g' opacity='%g' transform='translate(0.8 1.2)'", width * 1.4, opacity * 0.5)));
  d.add(path(s, f("fill='none' stroke='#f4f0ff' stroke-width='%g' opacity='%g' stroke-linecap='round'", width, opacity)));
}

std::string web(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  bool dense = p.flag("dense");
  // A radius of 62 goes past the box's half width of 50, so the threads reach out towards the
  // corners. The dense web has more spokes, rings and drops, and heavier lines.
  webLines(d, 50, 50, 62, dense ? 10 : 8, dense ? 5 : 3, dense ? 1.5 : 1.3, dense ? 0.85 : 0.7, 0.3);
  // Dew drops catching the light.
  const double drops[][2] = {{30, 34}, {70, 62}, {58, 24}, {24, 70}};
  // The plain web uses the first two drops, the dense one all four.
  for (int i = 0; i < (dense ? 4 : 2); ++i) {
    d.add(circle(drops[i][0], drops[i][1], 2.2, "fill='#dff4ff' opacity='0.9'"));
    d.add(circle(drops[i][0] - 0.6, drops[i][1] - 0.6, 0.8, "fill='#ffffff'"));
  }
  d.close();
  return d.str();
}

// Draws one of two pictures. With the "back" flag it is the solid bundle, otherwise the open silk
// loops, so a piece can show between the two layers.
std::string cocoon(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  if (p.flag("back")) {
    // The silk bundle the piece is wrapped in.
    std::string body = "M50,8 C76,8 90,28 90,50 C90,74 74,92 50,92 C26,92 10,74 10,50 C10,28 24,8 50,8 Z";
    litShape(d, body, hex("#cfc6e0"), Lit{1, 0.6, 0.6, 1.6, 3, 2.5});
    gloss(d, body, 0.5, 34, 28, 20, 12);
  } else {
    // Front: silk wound round the bundle in loops at many tilts, like yarn,
    // and a few threads holding it to the cell's corners.
    std::string s;
    // Turns eight ellipses from -10 to 151 degrees in steps of 23. Half a turn is enough, since an
    // ellipse looks the same after 180 degrees. The short radius cycles through 11, 15 and 19 so
    // the loops don't look regular.
    for (int i = 0; i < 8; ++i) s += ellipse(50, 50, 41, 11 + (i % 3) * 4, f("transform='rotate(%d 50 50)'", i * 23 - 10));
    // The loops carry no paint of their own and inherit it from the group, which lets one string
    // serve as both the dark shadow and the white silk.
    d.add("<g fill='none' stroke='#6a5e80' stroke-width='3.2' opacity='0.5' transform='translate(0.8 1.4)'>" + s + "</g>");
    d.add("<g fill='none' stroke='#ffffff' stroke-width='2' opacity='0.85'>" + s + "</g>");
    std::string anchors = "M8,8 L26,24 M92,8 L74,24 M92,92 L74,76 M8,92 L26,76 M14,8 Q20,18 8,22 M86,8 Q80,18 92,22";
    d.add(path(anchors, "fill='none' stroke='#ffffff' stroke-width='1.4' opacity='0.75' stroke-linecap='round'"));
    // Two little eyes peeking from inside the cocoon.
    d.add(ellipse(42, 50, 3, 4, "fill='#2a1040' opacity='0.7'"));
    d.add(ellipse(58, 50, 3, 4, "fill='#2a1040' opacity='0.7'"));
  }
  d.close();
  return d.str();
}

// A crown of flames round the piece, leaving its middle readable.
std::string fire(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  int frame = std::atoi(p.arg("frame", "1").c_str());
  // Seeding from the frame number gives the frames different jitter.
  Rng r(frame * 17);
  std::string glowF = d.blur(3);
  // Runs from bottom to top, so flames are strongest at the foot and nearly clear at the tips.
  std::string outerG = d.linear(0, 1, 0, 0, {{0, hex("#ff3a10"), 0.95}, {0.5, hex("#ff8a1c"), 0.9}, {1, hex("#ffd23f"), 0.2}});
  std::string innerG = d.linear(0, 1, 0, 0, {{0, hex("#ffe16a"), 1}, {1, hex("#fff7d0"), 0.1}});
  d.add(circle(50, 54, 44, "fill='none' stroke='#ff7a1a' stroke-width='10' opacity='0.45' filter='" + glowF + "'"));
  std::string outer, inner;
  int tongues = 11;
  for (int i = 0; i < tongues; ++i) {
    double a = M_PI + (i + 0.5) * M_PI / tongues * 1.0 - M_PI * 0.02;  // upper half
    // Angles step by 0.55 radians around straight up, which is negative y in SVG. With 11 tongues,
    // number 5 leans 0.275 to one side and number 6 as far to the other.
    double a2 = -M_PI / 2 + (i - tongues / 2.0) * 0.55;
    (void)a;
    // The sine varies the length by tongue and frame, and the random part adds up to 6, for a
    // range of about 8 to 34.
    double base = 40, len = 18 + 10 * std::sin(frame * 1.7 + i * 2.1) + r.range(0, 6);
    double cx = 50 + base * std::cos(a2), cy = 56 + base * std::sin(a2) * 0.95;
    // The tip lies further out along the same angle, swaying up to 4 units sideways. The extra -6
    // pulls it upwards, so side flames also seem to rise.
    double tx = 50 + (base + len) * std::cos(a2) + std::sin(frame + i) * 4, ty = 56 + (base + len) * std::sin(a2) - 6;
    double w = 9;
    // A vector at right angles to the tongue's direction, 9 long. Adding and subtracting it gives
    // the two corners of a base 18 wide.
    double nx = -std::sin(a2) * w, ny = std::cos(a2) * w;
    outer += f("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z ", cx - nx, cy - ny, cx - nx * 0.2, ty + 6, tx, ty,
               cx + nx * 0.4, ty + 8, cx + nx, cy + ny);
    // The bright core has half the base width and ends near the middle of the outer tongue, so the
    // darker flame shows around it.
    inner += f("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z ", cx - nx * 0.5, cy - ny * 0.5, cx, ty + 12,
               (tx + cx) / 2, (ty + cy) / 2 - 2, cx + nx * 0.3, ty + 14, cx + nx * 0.5, cy + ny * 0.5);
  }
  d.add(path(outer, "fill='" + outerG + "'"));
  d.add(path(inner, "fill='" + innerG + "'"));
  // Flames licking up the sides and a glowing ring at the base.
  d.add(path("M6,60 C10,80 26,94 50,94 C74,94 90,80 94,60", "fill='none' stroke='#ff9a2a' stroke-width='5' opacity='0.75' stroke-linecap='round'"));
  d.add(path("M10,62 C14,78 28,90 50,90 C72,90 86,78 90,62", "fill='none' stroke='#fff0a0' stroke-width='2' opacity='0.8' stroke-linecap='round'"));
  for (int i = 0; i < 4; ++i)
    d.add(circle(r.range(15, 85), r.range(4, 30), r.range(1, 2.2), "fill='#fff3b0' opacity='0.9'"));
  d.close();
  return d.str();
}

// Chooses between three layers: "overlay" is the glass ball on its stand, "stars" a ring of
// sparkles, and with neither flag a soft halo of arcs. "overlay" wins if both flags are set.
std::string crystal(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  if (p.flag("overlay")) {
    // A glass sphere over the piece: mostly clear, a violet rim, reflections.
    std::string glass = d.radial(0.4, 0.35, 0.6, 0.35, 0.3, {{0, hex("#ffffff"), 0.05}, {0.75, hex("#c6a8ff"), 0.15}, {1, hex("#6a3fb5"), 0.55}});
    d.add(circle(50, 48, 44, "fill='" + glass + "'"));
    d.add(circle(50, 48, 44, "fill='none' stroke='#e8dcff' stroke-width='2.2' opacity='0.9'"));
    d.add(path("M22,34 C26,22 38,13 50,12", "fill='none' stroke='#ffffff' stroke-width='5' stroke-linecap='round' opacity='0.75'"));
    d.add(ellipse(70, 72, 8, 4, "fill='#ffffff' opacity='0.35' transform='rotate(-35 70 72)'"));
    // The golden claw stand.
    std::string stand = "M28,88 C34,82 42,86 50,86 C58,86 66,82 72,88 L76,96 L24,96 Z";
    litShape(d, stand, style::gold, Lit{0.6, 1, 0.6, 1.4, 2, 1.5});
  } else if (p.flag("stars")) {
    for (int i = 0; i < 6; ++i) {
      double a = i * M_PI / 3;
      // Even positions get large white sparkles at radius 44, odd ones small violet sparkles at
      // radius 40.
      double rr = i % 2 ? 40 : 44, sz = i % 2 ? 6 : 9;
      d.add(path(sparklePath(50 + rr * std::cos(a), 50 + rr * std::sin(a), sz), i % 2 ? "fill='#d8c4ff'" : "fill='#ffffff'"));
    }
  } else {
    std::string b = d.blur(3.5);
    std::string s;
    for (int i = 0; i < 3; ++i) {
      double a = i * 2 * M_PI / 3;
      // Three arcs start 120 degrees apart and span 1.6 radians, about 92 degrees, which leaves
      // gaps of some 28 degrees. The span is under half a turn, so the large-arc flag is 0.
      s += f("M%.1f,%.1f A40,40 0 0 1 %.1f,%.1f ", 50 + 38 * std::cos(a), 50 + 38 * std::sin(a), 50 + 38 * std::cos(a + 1.6),
             50 + 38 * std::sin(a + 1.6));
    }
    // A wide blurred stroke makes the glow, and a thin, barely blurred one on top gives it a
    // bright core.
    d.add(path(s, "fill='none' stroke='#b58cff' stroke-width='12' stroke-linecap='round' opacity='0.7' filter='" + b + "'"));
    d.add(path(s, "fill='none' stroke='#efe4ff' stroke-width='3' stroke-linecap='round' opacity='0.8' filter='" + d.blur(1) + "'"));
  }
  d.close();
  return d.str();
}

std::string fireOrder(const Picture& p) {
  // The order picture for "magic fires": a flame with a star at its heart.
  Doc d(p.width, p.height);
  d.box();
  std::string flame = "M50,6 C62,24 82,36 82,62 C82,82 68,94 50,94 C32,94 18,82 18,62 C18,46 28,38 34,26 C38,38 44,40 46,40 C44,26 46,16 50,6 Z";
  litShape(d, flame, style::ember);
  // A smaller flame inside the first, filled from pale yellow at the bottom to orange at the top.
  // The star goes on last, low down where this inner flame is wide.
  std::string inner = "M50,40 C58,52 68,58 68,72 C68,84 60,90 50,90 C40,90 32,84 32,72 C32,62 40,56 44,48 C46,54 48,54 50,54 Z";
  std::string g = d.linear(0, 1, 0, 0, {{0, hex("#fff4a0")}, {1, hex("#ffb020")}});
  d.add(path(inner, "fill='" + g + "'"));
  d.add(path(starPath(50, 74, 10, 4.5, 5), "fill='#ffffff' opacity='0.9'"));
  d.close();
  return d.str();
}

std::string crystalOrder(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // The stand is drawn before the ball, whose lower edge at y 84 then covers the top of the stand.
  std::string stand = "M26,84 C34,76 42,80 50,80 C58,80 66,76 74,84 L78,94 L22,94 Z";
  litShape(d, stand, style::gold);
  // A circle drawn as one arc. It ends at 49.9 instead of 50 because SVG drops an arc whose two
  // ends coincide; Z closes the tiny gap. The centre is about 50,46, which the outline circle
  // below relies on.
  std::string ball = "M50,8 A38,38 0 1 1 49.9,8 Z";
  std::string g = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, hex("#f2e8ff")}, {0.45, hex("#9a6af0")}, {1, hex("#2f1466")}});
  d.add(path(ball, "fill='" + g + "' transform='translate(0 0)'"));
  d.add(path("M32,52 C38,40 54,38 60,46 C66,54 56,62 48,58", "fill='none' stroke='#ffffff' stroke-width='3' opacity='0.55' stroke-linecap='round'"));
  d.add(path(sparklePath(62, 34, 8), "fill='#ffffff'"));
  d.add(path("M24,34 C28,24 38,16 48,15", "fill='none' stroke='#ffffff' stroke-width='5' stroke-linecap='round' opacity='0.7'"));
  d.add(circle(50, 46, 38, "fill='none' stroke='#2a1040' stroke-width='2' opacity='0.7'"));
  d.close();
  return d.str();
}

std::string heartPath() {
  // Mirrored about x = 50, so a change to one half needs the matching change in the other.
  // heartShape() hands out the same outline.
  return "M50,90 C44,84 10,62 10,36 C10,20 22,10 34,10 C42,10 48,15 50,22 C52,15 58,10 66,10 C78,10 90,20 90,36 C90,62 56,84 50,90 Z";
}

std::string heart(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  litShape(d, heartPath(), hex("#ff3b5c"));
  // Takes the same outline as the fill, so the two must be changed together.
  gloss(d, heartPath(), 0.7, 32, 28, 14, 10);
  d.close();
  return d.str();
}

std::string hourglass(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  // Glass with sand, between two wooden caps.
  std::string glass = "M22,14 L78,14 C78,34 58,42 56,50 C58,58 78,66 78,86 L22,86 C22,66 42,58 44,50 C42,42 22,34 22,14 Z";
  // Runs from left to right and is thinnest in the middle, so the glass looks clear at the centre
  // and denser at its sides.
  std::string gg = d.linear(0, 0, 1, 0, {{0, hex("#e8f6ff"), 0.6}, {0.5, hex("#ffffff"), 0.25}, {1, hex("#9ccfff"), 0.55}});
  d.add(path(glass, "fill='" + gg + "' stroke='#ffffff' stroke-width='2'"));
  // The upper sand narrows to the neck at 50,50. The stream and the heap below continue from
  // there, so moving the neck means moving all three.
  d.add(path("M30,28 L70,28 C66,38 54,44 50,50 C46,44 34,38 30,28 Z", "fill='#ffc84a'"));
  d.add(path("M50,52 L50,70", "stroke='#ffc84a' stroke-width='2.5'"));
  d.add(path("M28,84 C34,70 66,70 72,84 Z", "fill='#ffb020'"));
  // The caps come last so that they cover the flat ends of the glass at y 14 and 86.
  style::plank(d, 12, 4, 76, 12, 4, style::wood, 3);
  style::plank(d, 12, 84, 76, 12, 4, style::wood, 4);
  d.close();
  return d.str();
}

std::string bomb(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // Whatever is not "2", a missing argument included, draws the first frame.
  bool two = p.arg("frame") == "2";
  // Nearly a full turn in one arc, ending 0.1 short of its start because SVG would leave out an
  // arc with equal ends.
  std::string body = "M48,22 A34,34 0 1 1 47.9,22 Z";
  litShape(d, body, hex("#3a3050"));
  gloss(d, body, 0.6, 34, 40, 12, 9);
  d.add(rect(40, 20, 18, 12, 3, "fill='#6a6080' stroke='#1a1028' stroke-width='2'"));
  d.add(path("M50,20 C52,10 62,8 68,12", "fill='none' stroke='#c8a060' stroke-width='4' stroke-linecap='round'"));
  // The fuse spark flickers between the two frames.
  double s = two ? 12 : 8;
  // The glow's size follows the spark: 12.8 for size 8 and 19.2 for size 12. It goes under the
  // sparkle, which would otherwise be washed out.
  style::glowSpot(d, 70, 11, s * 1.6, hex("#ffd23f"), 0.9);
  d.add(path(sparklePath(70, 11, s, 0.22), two ? "fill='#ffffff'" : "fill='#fff0a0'"));
  d.close();
  return d.str();
}

// Three potions with three bottle shapes: round flask, tall bottle, cone.
void potionBody(Doc& d, int kind, bool shiny) {
  // Kinds 1 and 2 are matched by number, and other values fall through to the violet cone, here
  // and in the choices of bottle and label below.
  Color liquid = kind == 1 ? hex("#ff3f7a") : kind == 2 ? hex("#5fe04a") : hex("#9a5cff");
  std::string glass, level;
  if (kind == 1) {
    glass = "M42,8 L58,8 L58,34 C76,40 86,54 86,68 C86,84 70,94 50,94 C30,94 14,84 14,68 C14,54 24,40 42,34 Z";
    level = "M16,64 C30,58 70,70 84,62 C86,80 72,92 50,92 C28,92 14,82 16,64 Z";
  } else if (kind == 2) {
    glass = "M42,6 L58,6 L58,24 C68,28 72,34 72,44 L72,84 C72,90 66,94 60,94 L40,94 C34,94 28,90 28,84 L28,44 C28,34 32,28 42,24 Z";
    level = "M30,50 C40,46 60,54 70,48 L70,84 C70,90 66,92 60,92 L40,92 C34,92 30,90 30,84 Z";
  } else {
    glass = "M42,6 L58,6 L58,30 L88,84 C91,90 87,94 80,94 L20,94 C13,94 9,90 12,84 L42,30 Z";
    level = "M30,62 C44,58 58,66 72,60 L86,86 C88,90 85,92 80,92 L20,92 C15,92 12,90 14,86 Z";
  }
  // The halo has to come before the bottle, because later shapes cover earlier ones. Shadow,
  // glass, liquid, bubbles and outline then follow from back to front.
  if (shiny) style::glowSpot(d, 50, 56, 50, lighten(liquid, 0.4), 0.9);
  std::string sh = d.blur(2.5);
  d.add(path(glass, "fill='#0b0418' opacity='0.4' transform='translate(2.5 3.5)' filter='" + sh + "'"));
  std::string gl = d.linear(0, 0, 1, 0, {{0, hex("#dff2ff"), 0.55}, {0.5, hex("#ffffff"), 0.18}, {1, hex("#a8c8e8"), 0.5}});
  d.add(path(glass, "fill='" + gl + "'"));
  std::string lq = d.linear(0, 0, 0, 1, {{0, lighten(liquid, shiny ? 0.5 : 0.3)}, {1, darken(liquid, 0.35)}});
  d.add(path(level, "fill='" + lq + "'"));
  // Seeded by kind alone, so being shiny plays no part in where the bubbles go.
  Rng r(kind * 11);
  for (int i = 0; i < 5; ++i) d.add(circle(r.range(36, 64), r.range(66, 86), r.range(1.5, 3.5), "fill='#ffffff' opacity='0.55'"));
  // The outline is drawn again here, after the liquid, so that the liquid doesn't cover the inner
  // half of the glass edge.
  d.add(path(glass, "fill='none' stroke='#f4fbff' stroke-width='2.5' stroke-linejoin='round'"));
  d.add(path(glass, "fill='none' stroke='#2a1040' stroke-width='1' opacity='0.6' transform='translate(0.7 0.9)'"));
  d.add(path("M34,50 C32,60 32,70 34,78", "fill='none' stroke='#ffffff' stroke-width='4' stroke-linecap='round' opacity='0.6'"));
  // Cork.
  std::string cork = "M40,2 L60,2 L59,13 L41,13 Z";
  // Drawn after the glass, so the cork overlaps the mouth of the bottle.
  litShape(d, cork, hex("#b07840"), Lit{0.5, 1, 0.4, 1.2, 1.5, 1.2});
  // The kind also shows as a label: a heart, a leaf, a star.
  if (kind == 1) d.add(path("M50,80 C47,77 40,72 40,66 C40,62 43,60 46,60 C48,60 49,61 50,63 C51,61 52,60 54,60 C57,60 60,62 60,66 C60,72 53,77 50,80 Z", "fill='#ffffff' opacity='0.85'"));
  else if (kind == 2) d.add(path("M50,82 C40,76 40,64 50,58 C60,64 60,76 50,82 Z M50,82 L50,62", "fill='#ffffff' opacity='0.85' stroke='#3a8a2a' stroke-width='1'"));
  else d.add(path(starPath(50, 76, 9, 4, 5), "fill='#ffffff' opacity='0.9'"));
  if (shiny) {
    d.add(path(sparklePath(16, 20, 8), "fill='#ffffff'"));
    d.add(path(sparklePath(84, 30, 6), "fill='#ffffff'"));
  }
}

std::string potion(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // Without an argument this is kind 1. Text that is no number becomes 0 and so draws the cone.
  potionBody(d, std::atoi(p.arg("kind", "1").c_str()), p.flag("shiny"));
  d.close();
  return d.str();
}

// Draws two different figures. At openness 0 or less it is the shut book, where glowing lights up
// the eye. Above that the pages spread as openness nears 1, light is drawn regardless, and glowing
// has no effect.
void bookShape(Doc& d, double openness, bool glowing) {
  // A closed book seen from the front, leather and gold, an eye on the cover.
  if (openness <= 0) {
    // The page block goes down first and sticks out to the right of the cover, so a strip of paper
    // remains visible there.
    std::string pages = "M20,22 L84,18 L86,82 L22,88 Z";
    d.add(path(pages, "fill='#f4e6c8' stroke='#8a6a40' stroke-width='1.5'"));
    // The numbers are written as doubles, such as 86.0, because the %g format expects a double.
    for (int i = 0; i < 5; ++i) d.add(path(f("M%g,%g L%g,%g", 84.0 - i * 0.2, 24.0 + i * 12, 86.0, 24.0 + i * 12), "stroke='#b09060' stroke-width='1'"));
    std::string cover = "M14,16 L78,12 C80,12 82,14 82,16 L82,80 C82,82 80,84 78,84 L16,90 C14,90 12,88 12,86 L12,20 C12,18 13,16 14,16 Z";
    litShape(d, cover, style::violet);
    d.add(path("M20,18 L20,88", "stroke='#2a1040' stroke-width='4' opacity='0.6'"));
    // Gold corners.
    for (auto [x, y, a] : {std::tuple{76.0, 16.0, 90.0}, {76.0, 80.0, 180.0}}) {
      // Moves and turns one triangle into place. This group is closed within the same pass, which
      // keeps the group count even.
      d.open(f("transform='translate(%g %g) rotate(%g)'", x, y, a));
      d.add(path("M0,0 L-12,0 L0,12 Z", "fill='#ffc93c' stroke='#8a5a08' stroke-width='1'"));
      d.close();
    }
    // The eye emblem.
    if (glowing) style::glowSpot(d, 50, 50, 28, hex("#ffe38a"), 0.9);
    d.add(path("M30,50 C38,38 62,38 70,50 C62,62 38,62 30,50 Z", f("fill='%s' stroke='#ffc93c' stroke-width='2.5'", glowing ? "#fff6d0" : "#e8dcff")));
    d.add(circle(50, 50, 7, glowing ? "fill='#ff8a1c'" : "fill='#3b1f66'"));
    d.add(circle(48, 48, 2, "fill='#ffffff'"));
    d.add(path(starPath(50, 74, 5, 2, 4, 0), "fill='#ffc93c'"));
    // The shine lies over the emblem and the corners as well, so it comes last.
    gloss(d, cover, 0.35, 30, 24, 20, 10);
    return;
  }
  // Opening: the cover swings away and light pours out.
  double w = 36 * openness;
  style::glowSpot(d, 50, 50, 30 + 30 * openness, hex("#ffe9a0"), 0.5 + 0.4 * openness);
  // The left page. The right one below is the same shape with the sign of w turned round, so edit
  // them as a pair. Both meet at the spine, x = 50.
  std::string left = f("M50,26 C%g,%g %g,%g %g,%g L%g,%g C%g,%g %g,%g 50,84 Z", 50 - w * 0.5, 20 - 6 * openness, 50 - w, 22.0,
                       50 - w - 4, 26.0, 50 - w - 4, 80.0, 50 - w, 76.0, 50 - w * 0.5, 78.0);
  std::string right = f("M50,26 C%g,%g %g,%g %g,%g L%g,%g C%g,%g %g,%g 50,84 Z", 50 + w * 0.5, 20 - 6 * openness, 50 + w, 22.0,
                        50 + w + 4, 26.0, 50 + w + 4, 80.0, 50 + w, 76.0, 50 + w * 0.5, 78.0);
  // The covers reach w + 7 from the spine and the pages w + 4, so painting the pages afterwards
  // leaves a violet border of 3 units.
  std::string coverL = f("M50,84 L%g,82 L%g,30 L50,28 Z", 50 - w - 7, 50 - w - 7);
  std::string coverR = f("M50,84 L%g,82 L%g,30 L50,28 Z", 50 + w + 7, 50 + w + 7);
  d.add(path(coverL, f("fill='%s'", css(style::violet).c_str())));
  d.add(path(coverR, f("fill='%s'", css(darken(style::violet, 0.2)).c_str())));
  d.add(path(left, "fill='#fbf0d6' stroke='#9a7a50' stroke-width='1.2'"));
  d.add(path(right, "fill='#f4e2bc' stroke='#9a7a50' stroke-width='1.2'"));
  for (int i = 0; i < 4; ++i) {
    // Four text lines per page at y 38, 48, 58 and 68, dipping by 2 towards the spine to follow
    // the curve of the paper.
    double y = 38 + i * 10;
    d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g", 50 - w * 0.8, y, 46.0, y + 2, 54.0, y + 2, 50 + w * 0.8, y), "stroke='#7a5a9a' stroke-width='1.4' opacity='0.6'"));
  }
  // The beam belongs to the last opening step: book() passes 0.55 and then 1.0, and just the
  // latter gets past 0.9.
  if (openness > 0.9) {
    std::string beam = d.linear(0, 1, 0, 0, {{0, hex("#fff6c0"), 0.9}, {1, hex("#fff6c0"), 0}});
    d.add(path("M40,40 L20,0 L80,0 L60,40 Z", "fill='" + beam + "'"));
    // Sparkles stand at x 30 to 70, alternating between y 8 and 20, with sizes 4, 5, 6, 4 and 5.
    for (int i = 0; i < 5; ++i) d.add(path(sparklePath(30 + i * 10, 8 + (i % 2) * 12, 4 + i % 3), "fill='#ffffff'"));
  }
}

std::string book(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  // The state is the first plain argument, "closed" when there is none. "open2" and "open3" spread
  // the pages, and other words show the shut book, glowing unless the word is "closed".
  std::string what = p.args.empty() ? "closed" : p.args[0];
  if (what == "shiny") style::glowSpot(d, 50, 52, 50, hex("#ffe38a"), 0.8);
  if (what == "open1") {
    // Still shut, light already leaking from the pages.
    style::glowSpot(d, 50, 50, 50, hex("#ffe9a0"), 0.7);
    bookShape(d, 0, true);
  } else if (what == "open2") bookShape(d, 0.55, true);
  else if (what == "open3") bookShape(d, 1.0, true);
  else bookShape(d, 0, what != "closed");
  if (what == "shiny") {
    d.add(path(sparklePath(12, 14, 8), "fill='#ffffff'"));
    d.add(path(sparklePath(90, 86, 7), "fill='#ffffff'"));
  }
  d.close();
  return d.str();
}

// A bat with wings at three heights (frames of the flap).
void batFigure(Doc& d, double wingY, Color body) {
  // Wing points move with wingY, while the two at the shoulder (42,50 and 42,58) stay fixed, so
  // changing it flaps the wing without detaching it. The outer tip is at wingY - 6: y 38 for 44
  // and y 60 for 66.
  std::string wingL = f("M42,50 C34,%g 20,%g 4,%g C12,%g 14,%g 18,%g C22,%g 26,%g 30,%g C32,%g 38,%g 42,58 Z", wingY - 10,
                        wingY - 14, wingY - 6, wingY + 2, wingY + 8, wingY + 10, wingY + 6, wingY + 8, wingY + 12, wingY + 10,
                        wingY + 12);
  // The left wing mirrored about x = 50: an x of 4 becomes 96. The heights must stay the same in
  // both.
  std::string wingR = f("M58,50 C66,%g 80,%g 96,%g C88,%g 86,%g 82,%g C78,%g 74,%g 70,%g C68,%g 62,%g 58,58 Z", wingY - 10,
                        wingY - 14, wingY - 6, wingY + 2, wingY + 8, wingY + 10, wingY + 6, wingY + 8, wingY + 12, wingY + 10,
                        wingY + 12);
  Lit l;
  l.rimWidth = 1.8;
  // Wings go first, so the torso hides the places where they join.
  litShape(d, wingL, darken(body, 0.15), l);
  litShape(d, wingR, darken(body, 0.15), l);
  std::string torso = "M50,34 C62,34 66,46 66,56 C66,70 58,78 50,78 C42,78 34,70 34,56 C34,46 38,34 50,34 Z";
  litShape(d, torso, body);
  d.add(path("M40,38 L38,24 L47,34 Z M60,38 L62,24 L53,34 Z", f("fill='%s'", css(darken(body, 0.2)).c_str())));
  d.add(ellipse(44, 50, 5, 6, "fill='#ffffff'"));
  d.add(ellipse(56, 50, 5, 6, "fill='#ffffff'"));
  d.add(circle(45, 51, 2.6, "fill='#2a1040'"));
  d.add(circle(57, 51, 2.6, "fill='#2a1040'"));
  d.add(path("M45,62 Q50,66 55,62", "fill='none' stroke='#2a1040' stroke-width='1.6' stroke-linecap='round'"));
  d.add(path("M47,63 L48,67 L49,63 M51,63 L52,67 L53,63", "fill='#ffffff'"));
  d.add(ellipse(40, 60, 3, 2, "fill='#ff7aa0' opacity='0.6'"));
  d.add(ellipse(60, 60, 3, 2, "fill='#ff7aa0' opacity='0.6'"));
}

std::string batOrb(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  int frame = std::atoi(p.arg("frame", "1").c_str());
  // Larger y is lower, so frames 1, 2 and 3 carry the wings downwards. Other frame numbers use the
  // lowest position.
  double wingY = frame == 1 ? 44 : frame == 2 ? 56 : 66;
  // The bat piece is a booster: a soft violet glow marks it as touchable.
  style::glowSpot(d, 50, 56, 46, hex("#b98aff"), 0.55);
  batFigure(d, wingY, hex("#5a3a8a"));
  d.close();
  return d.str();
}

std::string wall(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  int n = std::atoi(p.arg("n", "1").c_str());
  // Stone colour darkens and iron bands thicken with each layer; pips on
  // the top course count the layers left.
  const char* stones[] = {"#b8a88a", "#9a9aa8", "#7a8aa0", "#5c6480", "#3e3a5a"};
  // n counts the layers and must be from 1 to 5, as it indexes the five colours directly.
  Color stone = hex(stones[n - 1]);
  std::string blk = "M4,8 C4,5 6,4 9,4 L91,4 C94,4 96,5 96,8 L96,92 C96,95 94,96 91,96 L9,96 C6,96 4,95 4,92 Z";
  litShape(d, blk, stone, Lit{1, 1, 0.3, 2, 3, 2});
  Rng r(n * 31);
  std::string mortar;
  const int rows = 4;
  for (int row = 0; row < rows; ++row) {
    double y0 = 4 + row * 23, y1 = y0 + 23;
    mortar += f("M4,%g L96,%g ", y1, y1);
    // Shifts the upright joints on alternate courses, as in real brickwork: rows 0 and 2 have them
    // at x 49 and 79, rows 1 and 3 at 34, 64 and 94.
    double off = row % 2 ? 0 : 15;
    for (double x = 4 + off + 30; x < 96; x += 30) mortar += f("M%g,%g L%g,%g ", x, y0, x, y1);
  }
  // Dark joints first, then a thin light copy moved down and right, which makes the stones look
  // raised.
  d.add(path(mortar, f("stroke='%s' stroke-width='2.5' fill='none'", css(darken(stone, 0.5)).c_str())));
  d.add(path(mortar, f("stroke='%s' stroke-width='1' fill='none' transform='translate(0.8 1.2)' opacity='0.6'", css(lighten(stone, 0.4)).c_str())));
  // Brick shading.
  for (int row = 0; row < rows; ++row)
    for (int k = 0; k < 4; ++k)
      d.add(rect(8 + k * 23 + r.range(-2, 2), 8 + row * 23, 16, 4, 2, f("fill='%s' opacity='0.25'", css(lighten(stone, 0.5)).c_str())));
  // The last remaining layer shows a crack.
  if (n == 1) d.add(path("M60,10 L54,30 L62,44 L56,60", "fill='none' stroke='#2a1a10' stroke-width='2' opacity='0.7'"));
  if (n >= 4) {
    std::string band = d.linear(0, 0, 0, 1, {{0, hex("#8a8aa0")}, {1, hex("#3a3a50")}});
    for (double y : {30.0, 70.0}) {
      d.add(rect(4, y - 4, 92, 8, 1, "fill='" + band + "' stroke='#1a1a28' stroke-width='1'"));
      // Rivets at x 12, 32, 52 and 72 on both bands.
      for (double x = 12; x < 92; x += 20) d.add(circle(x, y, 2, "fill='#d8d8e8'"));
    }
  }
  if (n == 5) {
    std::string g = d.glow(2, hex("#b98aff"), 0.9);
    d.add(path("M44,42 L50,52 L56,42 M50,52 L50,60", "fill='none' stroke='#d8c0ff' stroke-width='2.5' filter='" + g + "'"));
  }
  for (int i = 0; i < n; ++i) {
    // Centres the row of pips on x = 50 at a spacing of 14: three stand at 36, 50 and 64, five run
    // from 22 to 78.
    double x = 50 + (i - (n - 1) / 2.0) * 14;
    d.add(circle(x, 15, 4.5, "fill='#1a0c2a' opacity='0.5'"));
    style::gem(d, x, 14, 4, hex("#ffc93c"));
  }
  d.close();
  return d.str();
}

std::string plus(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  style::gem(d, 50, 50, 44, hex("#4ccf5a"));
  d.add(circle(50, 50, 44, "fill='none' stroke='#1f5a1a' stroke-width='3'"));
  // The shadow cross is 2 units wider than the white one and slightly offset, so it shows as an
  // edge around it.
  d.add(path("M50,26 L50,74 M26,50 L74,50", "stroke='#1f5a1a' stroke-width='16' stroke-linecap='round' transform='translate(1 2)' opacity='0.5'"));
  d.add(path("M50,26 L50,74 M26,50 L74,50", "stroke='#ffffff' stroke-width='14' stroke-linecap='round'"));
  d.close();
  return d.str();
}

std::string particle(const Picture& p) {
  Doc d(p.width, p.height);
  d.box(true);
  // Picks the texture by name. A missing or unknown kind ends in the last branch and draws the web
  // threads.
  std::string k = p.arg("kind");
  if (k == "star") {
    style::glowSpot(d, 50, 50, 50, hex("#fff2b0"), 0.8);
    d.add(path(starPath(50, 50, 40, 17, 5), "fill='#ffffff'"));
  } else if (k == "sparkle") {
    style::glowSpot(d, 50, 50, 50, hex("#ffffff"), 0.7);
    d.add(path(sparklePath(50, 50, 48, 0.14), "fill='#ffffff'"));
  } else if (k == "smoke") {
    // The gradient is given in fractions of the shape it fills, so one definition fits the three
    // overlapping puffs of different sizes.
    std::string g = d.radial(0.5, 0.5, 0.5, 0.45, 0.4, {{0, hex("#f0e8ff"), 0.85}, {0.6, hex("#c8b8e8"), 0.4}, {1, hex("#a090c8"), 0}});
    d.add(circle(42, 46, 34, "fill='" + g + "'"));
    d.add(circle(60, 56, 30, "fill='" + g + "'"));
    d.add(circle(50, 38, 26, "fill='" + g + "'"));
  } else if (k == "glass") {
    d.add(path("M20,10 L80,30 L60,90 L10,60 Z", "fill='#e0d0ff' stroke='#ffffff' stroke-width='6' opacity='0.9'"));
    d.add(path("M28,20 L60,32 L30,50 Z", "fill='#ffffff' opacity='0.8'"));
  } else if (k == "frozen") {
    d.add(path("M50,4 L66,40 L96,50 L62,62 L50,96 L38,62 L4,50 L34,40 Z", "fill='#dff6ff' stroke='#ffffff' stroke-width='4'"));
    d.add(path("M50,10 L56,44 L50,50 Z", "fill='#ffffff'"));
  } else if (k == "wall") {
    litShape(d, "M14,30 L60,10 L90,42 L70,88 L20,76 Z", hex("#9a9aa8"), Lit{0, 1, 0.5, 4, 0, 0});
  } else {  // web
    d.add(path("M10,50 Q50,40 90,50 M50,10 Q40,50 50,90 M20,20 Q50,50 80,80 M80,20 Q50,50 20,80", "fill='none' stroke='#ffffff' stroke-width='6' stroke-linecap='round'"));
  }
  d.close();
  return d.str();
}

std::string tongue(const Picture& p) {
  // No box() here, and so no close(): the coordinates are worked out from the picture's own width
  // and height. The tip's radius depends on the height alone, so a longer picture stretches the
  // tongue but keeps the tip round. Its arc is the larger part of a circle, which makes the end
  // bulge.
  Doc d(p.width, p.height);
  // Stretched along x from the frog's mouth at the left edge.
  std::string t = f("M0,%g C%g,%g %g,%g %g,%g A%g,%g 0 1 1 %g,%g C%g,%g %g,%g 0,%g Z", p.height * 0.35, p.width * 0.4, p.height * 0.3,
                    p.width * 0.7, p.height * 0.25, p.width - p.height * 0.9, p.height * 0.2, p.height * 0.4, p.height * 0.4,
                    p.width - p.height * 0.9, p.height * 0.8, p.width * 0.7, p.height * 0.75, p.width * 0.4, p.height * 0.7,
                    p.height * 0.65);
  Lit l;
  l.shadowOffset = 1.5;
  l.rimWidth = 1.2;
  litShape(d, t, hex("#ff5f8a"), l);
  // A highlight along the upper side, above the middle line. The cast makes the difference a
  // double, as %g expects.
  d.add(path(f("M2,%g C%g,%g %g,%g %g,%g", p.height * 0.45, p.width * 0.4, p.height * 0.42, p.width * 0.7, p.height * 0.38,
               double(p.width - p.height), p.height * 0.4),
             "fill='none' stroke='#ffc0d0' stroke-width='1.5' opacity='0.8'"));
  return d.str();
}

}  // namespace

// The keys are the recipe names that drawPicture looks up. The table is shared with the other
// families, so a name used twice would silently replace the earlier drawer.
void registerBoard(Registry& r) {
  r["tile"] = tile;
  r["frozen"] = frozen;
  r["web"] = web;
  r["cocoon"] = cocoon;
  r["fire"] = fire;
  r["crystal"] = crystal;
  r["fireorder"] = fireOrder;
  r["crystalorder"] = crystalOrder;
  r["heart"] = heart;
  r["hourglass"] = hourglass;
  r["bomb"] = bomb;
  r["potion"] = potion;
  r["book"] = book;
  r["batorb"] = batOrb;
  r["wall"] = wall;
  r["plus"] = plus;
  r["particle"] = particle;
  r["tongue"] = tongue;
}

// Shared with the booster pictures.
void drawBat(Doc& d, double wingY, Color body) { batFigure(d, wingY, body); }
// The functions in the unnamed namespace can't be called from other source files, so these thin
// wrappers pass the calls on. They draw into the caller's Doc and open no box, which leaves
// placing and closing groups to the caller.
void drawBook(Doc& d, double openness, bool glowing) { bookShape(d, openness, glowing); }
std::string heartShape() { return heartPath(); }
// Gives the plain bottle, without the halo and sparkles of the shiny one.
void drawPotion(Doc& d, int kind) { potionBody(d, kind, false); }

}  // namespace assetgen::art
