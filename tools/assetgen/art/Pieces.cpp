// The six board pieces. They differ by silhouette first (crescent moon,
// apple with leaf, mushroom, pumpkin, witch hat, skull), colour second, so
// colour-blind players can tell them apart. Drawn in a 100-unit box.
#include "Art.h"
#include "Svg.h"
#include "Style.h"

namespace assetgen::art {

using namespace svg;

namespace {

struct PieceLook {
  Color base;
  std::string body;  // silhouette path (100-unit box)
};

// The silhouettes.
std::string moonBody() { return crescentPath(46, 50, 38, 66, 38, 30); }
// The outline starts and ends in the dip at 50,30. The stalk in drawApple starts one unit below
// it, at 50,31, and the leaf hangs off the stalk, so moving the dip means moving those too.
std::string appleBody() {
  return "M50,30 C40,20 14,22 14,52 C14,76 32,92 44,89 C47,88 53,88 56,89 C68,92 86,76 86,52 "
         "C86,22 60,20 50,30 Z";
}
std::string mushroomCap() {
  return "M10,58 C10,28 32,12 50,12 C68,12 90,28 90,58 C90,64 84,66 76,64 C60,60 40,60 24,64 "
         "C16,66 10,64 10,58 Z";
}
std::string mushroomStem() { return "M36,61 C34,74 33,84 37,89 C43,94 57,94 63,89 C67,84 66,74 64,61 Z"; }
// Mirrored about x = 50: a point at x has a partner at 100 - x, such as 62 and 38 beside the top
// dip. The outer ribs and the eyes in drawPumpkin mirror about the same line, so change both
// halves together.
std::string pumpkinBody() {
  return "M50,28 C62,24 74,24 84,34 C94,46 94,70 84,82 C74,92 60,92 50,88 C40,92 26,92 16,82 "
         "C6,70 6,46 16,34 C26,24 38,24 50,28 Z";
}
// The cone's foot lies at y = 76, inside the brim's span of 66 to 90, so the two join without a
// gap. The band in drawHat is drawn to this outline by hand and not clipped to it.
std::string hatCone() {
  return "M24,76 C32,60 36,42 42,28 C46,18 56,8 70,10 C62,15 59,22 60,31 C62,46 68,62 76,76 Z";
}
std::string skullBody() {
  return "M50,10 C27,10 13,27 13,47 C13,60 19,68 27,72 L28,82 C28,87 32,90 37,90 L63,90 "
         "C68,90 72,87 72,82 L73,72 C81,68 87,60 87,47 C87,27 73,10 50,10 Z";
}

// An unknown kind gets the skull's colour, and drawPieceBody falls back to the skull's shape in
// the same way. Keep the two chains in step: a kind added to only one of them would take either
// its colour or its shape from the skull.
Color pieceColor(const std::string& kind) {
  if (kind == "moon") return style::moonYellow;
  if (kind == "apple") return style::appleBlue;
  if (kind == "mushroom") return style::mushroomCyan;
  if (kind == "pumpkin") return style::pumpkinOrange;
  if (kind == "hat") return style::hatPink;
  return style::skullPurple;
}

// SVG paints in document order, so the shaded body comes first, the gloss over it and the features
// last. The other pieces follow the same order, except where a part has to sit behind another.
void drawMoon(Doc& d, Color c) {
  std::string body = moonBody();
  litShape(d, body, c);
  gloss(d, body, 0.55, 32, 30, 16, 12);
  // A sleepy smiling face on the inner curve, and a little star beside it.
  Color ink = darken(c, 0.72);
  // With y pointing down, a control point below the ends makes the line sag, by half the control
  // point's distance: 4 units here give a lid that hangs 2 units, read as a closed eye.
  d.add(path("M26,48 Q30,52 34,48", f("fill='none' stroke='%s' stroke-width='3' stroke-linecap='round'", css(ink).c_str())));
  d.add(path("M28,62 Q33,67 39,62", f("fill='none' stroke='%s' stroke-width='3' stroke-linecap='round'", css(ink).c_str())));
  d.add(ellipse(24, 56, 4, 2.6, "fill='#ff7a6a' opacity='0.55'"));
  d.add(path(starPath(76, 70, 9, 4, 5), f("fill='%s' stroke='%s' stroke-width='1.4'", css(lighten(c, 0.35)).c_str(),
                                          css(darken(c, 0.45)).c_str())));
}

void drawApple(Doc& d, Color c) {
  std::string body = appleBody();
  litShape(d, body, c);
  gloss(d, body, 0.6, 32, 40, 14, 18);
  d.add(path("M50,31 C49,24 50,18 55,10", "fill='none' stroke='#3b2412' stroke-width='5' stroke-linecap='round'"));
  std::string leaf = "M55,20 C62,8 76,8 82,12 C78,22 66,26 55,20 Z";
  litShape(d, leaf, style::leafGreen, Lit{0.6, 1, 0.6, 1.6, 2, 1.5});
  d.add(path("M57,19 C64,15 72,13 79,13", "fill='none' stroke='#1f5a1a' stroke-width='1.4' opacity='0.7'"));
  // A witchy twist: a faint glowing swirl on the skin.
  d.add(path("M38,62 C40,54 50,54 50,62 C50,68 42,68 42,63", f("fill='none' stroke='%s' stroke-width='2' stroke-linecap='round' opacity='0.45'", css(lighten(c, 0.6)).c_str())));
}

// The stem goes first so that the cap, painted over it, hides the stem's top corners.
void drawMushroom(Doc& d, Color c) {
  litShape(d, mushroomStem(), style::cream, Lit{0.8, 0.8, 0.5, 2, 3, 2});
  d.add(path("M40,66 C44,70 56,70 60,66", "fill='none' stroke='#a08d72' stroke-width='1.6' opacity='0.8'"));
  std::string cap = mushroomCap();
  litShape(d, cap, c);
  gloss(d, cap, 0.55, 34, 26, 18, 10);
  // White spots, smaller toward the rim.
  const double spots[][3] = {{32, 32, 6.5}, {56, 24, 5.5}, {72, 40, 5.5}, {48, 44, 4.5}, {22, 50, 3.8}, {80, 54, 3.2}};
  for (auto& s : spots) {
    // The dark copy lies 0.8 right and 1 down and is painted before the white spot, so only a thin
    // sliver of it shows at the lower right, matching the light from the upper left.
    d.add(circle(s[0] + 0.8, s[1] + 1, s[2], f("fill='%s' opacity='0.5'", css(darken(c, 0.5)).c_str())));
    d.add(circle(s[0], s[1], s[2], "fill='#fff8ec'"));
  }
}

void drawPumpkin(Doc& d, Color c) {
  std::string body = pumpkinBody();
  litShape(d, body, c);
  // Ribs.
  Color rib = darken(c, 0.35);
  // The ribs are painted before the gloss so that the highlight runs over them and they seem to
  // lie in the skin.
  d.add(path("M50,29 C40,44 40,74 50,88", f("fill='none' stroke='%s' stroke-width='2.2' opacity='0.7'", css(rib).c_str())));
  d.add(path("M34,28 C22,44 22,74 32,89", f("fill='none' stroke='%s' stroke-width='2' opacity='0.55'", css(rib).c_str())));
  d.add(path("M66,28 C78,44 78,74 68,89", f("fill='none' stroke='%s' stroke-width='2' opacity='0.55'", css(rib).c_str())));
  gloss(d, body, 0.45, 30, 40, 12, 16);
  // Stem.
  std::string stem = "M45,30 C45,22 46,16 52,10 C56,12 58,14 57,16 C53,19 53,24 55,30 Z";
  litShape(d, stem, style::stemGreen, Lit{0.5, 1, 0.4, 1.5, 2, 1.5});
  // Jack-o'-lantern face glowing from inside.
  std::string face =
      "M28,52 L38,44 L41,56 Z M72,52 L62,44 L59,56 Z M46,60 L50,54 L54,60 Z "
      "M26,66 C34,80 66,80 74,66 L67,68 L63,74 L58,69 L53,76 L48,69 L43,75 L38,69 L33,71 Z";
  // The call stores the gradient in this document and returns only a reference to it, so the
  // result works as a fill in the same Doc alone. Eyes, nose and mouth are one path, so a single
  // gradient runs across the whole face.
  std::string glowFill = d.radial(0.5, 0.6, 0.6, 0.5, 0.6, {{0, hex("#fff2a0")}, {0.6, hex("#ffb020")}, {1, hex("#c24a08")}});
  d.add(path(face, f("fill='%s' transform='translate(0.8 1)' opacity='0.6'", css(darken(c, 0.7)).c_str())));
  d.add(path(face, "fill='" + glowFill + "' stroke='#5a1a00' stroke-width='1.3' stroke-linejoin='round'"));
}

void drawHat(Doc& d, Color c) {
  std::string brim = "M8,78 C8,70 30,66 50,66 C70,66 92,70 92,78 C92,86 70,90 50,90 C30,90 8,86 8,78 Z";
  // The brim is a little darker than the cone and painted first, so the cone stands out in front
  // of it.
  litShape(d, brim, darken(c, 0.12));
  std::string cone = hatCone();
  litShape(d, cone, c);
  gloss(d, cone, 0.5, 42, 44, 8, 22);
  // Band and golden buckle.
  std::string band = "M27,70 C30,66 33,62 34,60 C46,63 58,63 69,60 C71,64 73,67 75,71 C60,75 42,75 27,70 Z";
  d.add(path(band, f("fill='%s'", css(style::inkPurple).c_str())));
  d.add(rect(44, 61, 13, 12, 2, "fill='none' stroke='#ffd35a' stroke-width='3'"));
  // A thin, half-transparent line shifted over the gold one gives the buckle a bevelled edge.
  d.add(rect(44, 61, 13, 12, 2, "fill='none' stroke='#b07810' stroke-width='1' transform='translate(0.6 0.8)' opacity='0.6'"));
  d.add(path(starPath(64, 30, 5, 2.2, 4, 0), "fill='#fff3b0' opacity='0.9'"));
}

void drawSkull(Doc& d, Color c) {
  std::string body = skullBody();
  litShape(d, body, c);
  gloss(d, body, 0.55, 36, 26, 18, 11);
  Color hole = darken(c, 0.78);
  d.add(path("M25,47 C25,38 34,35 41,39 C46,42 45,54 38,57 C31,60 25,55 25,47 Z", f("fill='%s'", css(hole).c_str())));
  // The left socket mirrored about x = 50 (25 becomes 75, 46 becomes 54); edit both together.
  d.add(path("M75,47 C75,38 66,35 59,39 C54,42 55,54 62,57 C69,60 75,55 75,47 Z", f("fill='%s'", css(hole).c_str())));
  // Little glints in the sockets make it cute rather than grim.
  d.add(circle(36, 45, 3.2, "fill='#ffffff' opacity='0.9'"));
  d.add(circle(64, 45, 3.2, "fill='#ffffff' opacity='0.9'"));
  d.add(path("M50,60 L45,68 L55,68 Z", f("fill='%s'", css(hole).c_str())));
  Color tooth = darken(c, 0.5);
  for (int i = 0; i < 4; ++i) {
    // Gives 38, 46, 54 and 62, which is centred on x = 50 like the jaw.
    double x = 38 + i * 8;
    d.add(path(f("M%g,76 L%g,88", x, x), f("stroke='%s' stroke-width='2' stroke-linecap='round'", css(tooth).c_str())));
  }
  d.add(path("M32,76 C42,79 58,79 68,76", f("fill='none' stroke='%s' stroke-width='2'", css(tooth).c_str())));
}

// Adds shapes in 100-unit coordinates only. The caller must have set up the scaling and must close
// any group it opened.
void drawPieceBody(Doc& d, const std::string& kind, Color c) {
  if (kind == "moon") drawMoon(d, c);
  else if (kind == "apple") drawApple(d, c);
  else if (kind == "mushroom") drawMushroom(d, c);
  else if (kind == "pumpkin") drawPumpkin(d, c);
  else if (kind == "hat") drawHat(d, c);
  else drawSkull(d, c);
}

// The first argument picks the kind, and with no arguments an apple is drawn. If both flags are
// set, shiny wins and no ice appears.
std::string piece(const Picture& p) {
  Doc d(p.width, p.height);
  std::string kind = p.args.empty() ? "apple" : p.args[0];
  Color c = pieceColor(kind);
  d.box();
  if (p.flag("shiny")) {
    // Selected: a warm halo and sparkles, the piece a touch brighter.
    std::string halo = d.radial(0.5, 0.5, 0.5, 0.5, 0.5,
                                {{0, hex("#ffffff"), 0.75}, {0.45, lighten(c, 0.6), 0.45}, {1, lighten(c, 0.3), 0}});
    // The moon's glow sits on its body, not in the hollow of the crescent.
    d.add(kind == "moon" ? ellipse(36, 52, 40, 50, "fill='" + halo + "'") : circle(50, 52, 50, "fill='" + halo + "'"));
    // The halo above takes its tints from the plain colour; only the body is lightened. It is
    // painted after the halo, which therefore shows just around it.
    drawPieceBody(d, kind, lighten(c, 0.18));
    d.add(path(sparklePath(14, 16, 9), "fill='#ffffff'"));
    d.add(path(sparklePath(88, 84, 7), "fill='#ffffff' opacity='0.9'"));
    d.add(path(sparklePath(86, 14, 5), "fill='#fff6c0'"));
  } else if (p.flag("ice")) {
    // The piece itself is tinted 35 percent towards pale blue, because the translucent block
    // painted over it next would otherwise leave its colour almost as warm as before.
    drawPieceBody(d, kind, mix(c, hex("#bfe8ff"), 0.35));
    style::iceBlock(d, 0.85);
  } else {
    drawPieceBody(d, kind, c);
  }
  // str() adds no closing tag for the group that box() opened, so this has to come first.
  d.close();
  return d.str();
}

}  // namespace

void registerPieces(Registry& r) { r["piece"] = piece; }

}  // namespace assetgen::art

namespace assetgen::art {
// A plain piece in the 100-unit box, for help pages and icons.
void drawPieceIcon(svg::Doc& d, const std::string& kind) { drawPieceBody(d, kind, pieceColor(kind)); }
}  // namespace assetgen::art
