// Booster pictures: the in-level bar medallions, the shop and prize icons
// (small "Sell" and big "BigSell" versions), the pre-level booster
// pictures, the cards they sit on and the little count badges.
#include <cmath>

#include "Art.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen::art {

using namespace svg;

namespace {

// The broom is drawn upright and the surrounding group tilts it 38 degrees anticlockwise about the
// centre. Paint order matters: the bristles cover the stick's lower end, and the purple binding
// goes on last to hide the join around y 60.
void broomIcon(Doc& d) {
  d.open("transform='rotate(-38 50 50)'");
  std::string stick = "M47,2 L53,2 L54,62 L46,62 Z";
  litShape(d, stick, hex("#8a5a32"), Lit{0.8, 1, 0.4, 1.5, 2.5, 2});
  std::string bristle = "M40,60 L60,60 C66,72 74,84 78,98 C64,100 36,100 22,98 C26,84 34,72 40,60 Z";
  litShape(d, bristle, hex("#e6bc5c"));
  // Seven strands fan out with the bristles: tops run from x 44 to 56, bottoms from 26 to 74, so
  // strand 3 hangs straight down at x 50. The 2.0 and 8.0 make the arguments doubles, which %g
  // requires.
  for (int i = 0; i < 7; ++i) d.add(path(f("M%g,64 L%g,97", 44 + i * 2.0, 26 + i * 8.0), "stroke='#a07830' stroke-width='1.3' opacity='0.8'"));
  d.add(rect(38, 56, 24, 8, 3, "fill='#6a2fb0' stroke='#2a1040' stroke-width='1.5'"));
  d.close();
}

// Unlike the broom, this one is drawn already slanted, so it needs no rotated group. The glow and
// star centre on 70,28, over the upper end of the stick, and must follow it to cover that end.
void wandIcon(Doc& d) {
  std::string stick = "M12,90 L20,96 L74,32 L66,26 Z";
  litShape(d, stick, hex("#2a1a3a"), Lit{0.8, 1, 0.5, 1.4, 3, 2});
  d.add(path("M15,88 L24,80", "stroke='#ffc93c' stroke-width='3.5'"));
  style::glowSpot(d, 70, 28, 26, hex("#ffe38a"), 0.9);
  d.add(path(starPath(70, 28, 20, 8.5, 5), "fill='#ffe38a' stroke='#c08010' stroke-width='2'"));
  d.add(path(starPath(68, 26, 8, 3.5, 5), "fill='#ffffff'"));
  d.add(path(sparklePath(38, 14, 6), "fill='#ffffff'"));
  d.add(path(sparklePath(90, 56, 5), "fill='#ffffff'"));
}

void spellIcon(Doc& d) {
  // The wizard's hat crackling with a spell.
  std::string brim = "M8,80 C8,72 92,72 92,80 C92,88 8,88 8,80 Z";
  litShape(d, brim, hex("#22388a"));
  std::string cone = "M22,78 C30,60 36,40 44,24 C48,16 56,10 68,12 C60,16 58,22 60,30 C62,46 70,62 78,78 Z";
  litShape(d, cone, hex("#2f4fb0"));
  d.add(path("M24,74 C40,70 60,70 76,74", "fill='none' stroke='#ffc93c' stroke-width='4'"));
  d.add(path(starPath(48, 48, 6, 2.6, 5), "fill='#ffe38a'"));
  d.add(path(starPath(58, 30, 4, 1.8, 5), "fill='#ffe38a'"));
  // One glow filter is made once and shared by both lightning bolts through its reference string.
  std::string g = d.glow(2.5, hex("#b98aff"), 1);
  d.add(path("M80,8 L70,26 L80,26 L68,46", "fill='none' stroke='#ffffff' stroke-width='3.5' stroke-linejoin='round' filter='" + g + "'"));
  d.add(path("M18,14 L26,28 L18,30 L26,42", "fill='none' stroke='#ffffff' stroke-width='3' stroke-linejoin='round' filter='" + g + "'"));
}

void gloveIcon(Doc& d) {
  // A white glove pointing, with four little arrows: move anything anywhere.
  for (int i = 0; i < 4; ++i) {
    // The arrow is drawn once pointing up, and the turns of 0, 90, 180 and 270 degrees about the
    // centre make it point up, right, down and left. Each pass closes its own group, so the turns
    // do not add up.
    d.open(f("transform='rotate(%d 50 50)'", i * 90));
    d.add(path("M50,4 L60,16 L54,16 L54,24 L46,24 L46,16 L40,16 Z", "fill='#ffe38a' stroke='#8a5a08' stroke-width='1.5' stroke-linejoin='round'"));
    d.close();
  }
  std::string glove = "M40,82 C34,74 30,62 34,56 C36,52 40,54 42,58 L42,34 C42,28 50,28 50,34 L50,50 L50,46 C50,40 58,40 58,46 "
                      "L58,52 C58,46 66,46 66,52 L66,58 C66,54 73,54 73,60 L72,72 C71,80 66,84 60,86 Z";
  litShape(d, glove, hex("#f6f2ff"));
  d.add(path("M38,80 L62,88 L64,94 L38,88 Z", "fill='#6a2fb0' stroke='#2a1040' stroke-width='1.5'"));
}

void movesIcon(Doc& d) {
  // Two pieces trading places: the swap that is a move.
  style::gem(d, 50, 50, 44, hex("#3fbf5a"));
  d.add(circle(50, 50, 44, "fill='none' stroke='#1f6a2a' stroke-width='3'"));
  std::string arrow = "M24,42 C30,28 50,24 64,32 L68,24 L78,44 L56,46 L62,38 C52,32 38,34 32,44 Z";
  d.add(path(arrow, "fill='#1f5a1a' opacity='0.5' transform='translate(1.5 2)'"));
  d.add(path(arrow, "fill='#ffffff'"));
  // A half turn about the centre sends x,y to 100-x,100-y, so the arrow tip at 78,44 lands at
  // 22,56 and the two arrows chase each other.
  d.open("transform='rotate(180 50 50)'");
  d.add(path(arrow, "fill='#1f5a1a' opacity='0.5' transform='translate(1.5 2)'"));
  d.add(path(arrow, "fill='#fff3b0'"));
  d.close();
}

void hourglassIcon(Doc& d) {
  std::string glass = "M26,16 L74,16 C74,36 56,42 54,50 C56,58 74,64 74,84 L26,84 C26,64 44,58 46,50 C44,42 26,36 26,16 Z";
  // The gradient runs from left to right and its stops are partly transparent, so whatever lies
  // behind the icon shows through the glass.
  std::string gg = d.linear(0, 0, 1, 0, {{0, hex("#e8f6ff"), 0.7}, {0.5, hex("#ffffff"), 0.3}, {1, hex("#9ccfff"), 0.6}});
  d.add(path(glass, "fill='" + gg + "' stroke='#ffffff' stroke-width='2.5'"));
  d.add(path("M32,28 L68,28 C64,38 54,44 50,50 C46,44 36,38 32,28 Z", "fill='#ffc84a'"));
  d.add(path("M50,52 L50,72", "stroke='#ffc84a' stroke-width='3'"));
  d.add(path("M30,82 C36,68 64,68 70,82 Z", "fill='#ffb020'"));
  // The planks come after the glass and sand so that they lie over the flat ends of the outline at
  // y 16 and 84.
  style::plank(d, 16, 6, 68, 12, 5, style::wood, 5);
  style::plank(d, 16, 82, 68, 12, 5, style::wood, 6);
  d.add(path("M34,20 C34,30 40,36 44,40", "fill='none' stroke='#ffffff' stroke-width='3' stroke-linecap='round' opacity='0.7'"));
}

void fireCrystalIcon(Doc& d) {
  // Flame and ball are each drawn at full 100-unit size and then shrunk into place. SVG applies
  // the scale first and the shift second, so in the second group the ball's centre 50,46 becomes
  // 65,54.5 and it overlaps the flame's right side.
  d.open("transform='translate(-14 6) scale(0.72)'");
  std::string flame = "M50,6 C62,24 82,36 82,62 C82,82 68,94 50,94 C32,94 18,82 18,62 C18,46 28,38 34,26 C38,38 44,40 46,40 C44,26 46,16 50,6 Z";
  litShape(d, flame, style::ember);
  std::string inner = "M50,40 C58,52 68,58 68,72 C68,84 60,90 50,90 C40,90 32,84 32,72 C32,62 40,56 44,48 C46,54 48,54 50,54 Z";
  std::string g = d.linear(0, 1, 0, 0, {{0, hex("#fff4a0")}, {1, hex("#ffb020")}});
  d.add(path(inner, "fill='" + g + "'"));
  d.close();
  d.open("transform='translate(34 26) scale(0.62)'");
  std::string ball = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, hex("#f2e8ff")}, {0.45, hex("#9a6af0")}, {1, hex("#2f1466")}});
  litShape(d, "M26,86 C34,78 42,82 50,82 C58,82 66,78 74,86 L78,96 L22,96 Z", style::gold);
  d.add(circle(50, 46, 38, "fill='" + ball + "' stroke='#2a1040' stroke-width='2'"));
  d.add(path("M24,34 C28,24 38,16 48,15", "fill='none' stroke='#ffffff' stroke-width='5' stroke-linecap='round' opacity='0.7'"));
  d.add(path(sparklePath(60, 36, 8), "fill='#ffffff'"));
  d.close();
  d.add(path("M44,26 L52,20 M50,34 L60,32", "stroke='#ffffff' stroke-width='2.5' stroke-linecap='round'"));
}

// Draws into whatever coordinate space the caller has open, taking it to be 0 to 100 both ways,
// and opens no box itself. That lets callers wrap it in their own shift and scale. Names must
// match exactly; an unknown or empty kind gets the glowing bat. A new kind also needs a line in
// auraFor, or it takes the default colour there.
void iconFor(Doc& d, const std::string& kind) {
  if (kind == "broom") broomIcon(d);
  else if (kind == "magicwand") wandIcon(d);
  else if (kind == "wizardspell") spellIcon(d);
  else if (kind == "freemove") gloveIcon(d);
  else if (kind == "moves") movesIcon(d);
  else if (kind == "hourglass") hourglassIcon(d);
  else if (kind == "firecrystal") fireCrystalIcon(d);
  else if (kind == "book") drawBook(d, 0, true);
  else {
    style::glowSpot(d, 50, 52, 46, hex("#b98aff"), 0.5);
    d.open("transform='translate(0 -4)'");
    drawBat(d, 44, hex("#5a3a8a"));
    d.close();
  }
}

// Tints the halo, medallion face or glow that callers put behind the icon. The last return pairs
// with the bat that iconFor draws for unknown kinds.
Color auraFor(const std::string& kind) {
  if (kind == "broom") return hex("#ffb347");
  if (kind == "magicwand") return hex("#ffe38a");
  if (kind == "wizardspell") return hex("#8fb0ff");
  if (kind == "freemove") return hex("#9affc0");
  if (kind == "moves") return hex("#8aff9a");
  if (kind == "hourglass") return hex("#ffd27a");
  if (kind == "firecrystal") return hex("#ff9a6a");
  if (kind == "book") return hex("#d8b0ff");
  return hex("#c8a0ff");
}

// The box group opened here stays open until the final close, so both branches must leave their
// own groups balanced.
std::string icon(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string kind = p.arg("kind");
  if (p.flag("big")) {
    // Prize size: a radiant halo behind the icon.
    Color a = auraFor(kind);
    // Twelve wedges, 30 degrees apart, make a full circle. Each is 8 units wide at the centre and
    // narrows to a point at the edge, with opacity falling from 0.55 to 0 on the way out.
    for (int i = 0; i < 12; ++i) {
      d.open(f("transform='rotate(%d 50 50)'", i * 30));
      std::string ray = d.linear(0, 0, 0, 1, {{0, a, 0}, {1, a, 0.55}});
      d.add(path("M46,50 L50,0 L54,50 Z", "fill='" + ray + "'"));
      d.close();
    }
    style::glowSpot(d, 50, 50, 46, a, 0.8);
    // A shift of 10 with a scale of 0.8 keeps the middle in place, since 50 * 0.8 + 10 = 50, and
    // leaves a margin of 10 units for the rays to show.
    d.open("transform='translate(10 10) scale(0.8)'");
    iconFor(d, kind);
    d.close();
    d.add(path(sparklePath(14, 18, 6), "fill='#ffffff'"));
    d.add(path(sparklePath(86, 80, 5), "fill='#ffffff'"));
  } else {
    iconFor(d, kind);
  }
  d.close();
  return d.str();
}

std::string booster(const Picture& p) {
  // In-level bar button: a gold-rimmed medallion holding the icon.
  Doc d(p.width, p.height);
  d.box();
  std::string kind = p.arg("kind");
  d.add(circle(51.5, 53, 44, "fill='#0b0418' opacity='0.45' filter='" + d.blur(2.5) + "'"));
  // The kind's aura colour, slightly lightened, is the inner stop, so each medallion has its own
  // tint while the purple rim stays the same.
  std::string face = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, lighten(auraFor(kind), 0.1), 0.9}, {0.35, hex("#5a3a9a")}, {1, hex("#1f0f3a")}});
  d.add(circle(50, 50, 42, "fill='" + face + "'"));
  style::goldRing(d, 50, 50, 42, 6);
  // The icon's 0 to 100 space becomes 18 to 82, still centred on 50. It fits inside the ring of
  // radius 42 except at the extreme corners of its box, so artwork should stay out of those.
  d.open("transform='translate(18 18) scale(0.64)'");
  iconFor(d, kind);
  d.close();
  // The gloss is added after the icon so that it lies across both icon and face, like glass.
  d.add(path("M22,34 C28,20 42,12 56,12", "fill='none' stroke='#ffffff' stroke-width='4' stroke-linecap='round' opacity='0.35'"));
  d.close();
  return d.str();
}

// A plain variant with only a soft aura. The first close ends the scaled icon group, the second
// the box.
std::string prebooster(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string kind = p.arg("kind");
  style::glowSpot(d, 50, 50, 48, auraFor(kind), 0.55);
  d.open("transform='translate(8 8) scale(0.84)'");
  iconFor(d, kind);
  d.close();
  d.close();
  return d.str();
}

// Three looks come from the kind: "big" gives the round burst, "won" a gold square, and anything
// else, including an empty kind, the purple square.
std::string card(const Picture& p) {
  Doc d(p.width, p.height);
  d.box();
  std::string kind = p.arg("kind");
  if (kind == "big") {
    // The prize stage: a glowing round burst.
    for (int i = 0; i < 16; ++i) {
      // Sixteen steps of 22.5 degrees close the circle; the fraction is why this uses %g. The disc
      // of radius 30 drawn later hides the inner part of each ray, so only y 0 to 20 shows, where
      // opacity climbs from 0 to about 0.44.
      d.open(f("transform='rotate(%g 50 50)'", i * 22.5));
      std::string ray = d.linear(0, 0, 0, 1, {{0, hex("#ffe9a0"), 0}, {0.5, hex("#ffe9a0"), 0.55}, {1, hex("#fff6d0"), 0.9}});
      d.add(path("M43,50 L50,0 L57,50 Z", "fill='" + ray + "'"));
      d.close();
    }
    std::string face = d.radial(0.45, 0.4, 0.6, 0.4, 0.35, {{0, hex("#8a5ad8")}, {0.7, hex("#4a2490")}, {1, hex("#2a1050")}});
    style::glowSpot(d, 50, 50, 44, hex("#fff2b0"), 0.8);
    d.add(circle(50, 50, 30, "fill='" + face + "'"));
    style::goldRing(d, 50, 50, 30, 4);
  } else {
    bool won = kind == "won";
    // One outline serves the shadow, face, gold border and thin brown line, so changing the card's
    // shape here changes them all together.
    std::string sq = "M14,6 L86,6 C91,6 94,9 94,14 L94,86 C94,91 91,94 86,94 L14,94 C9,94 6,91 6,86 L6,14 C6,9 9,6 14,6 Z";
    d.add(path(sq, "fill='#0b0418' opacity='0.45' transform='translate(2 3)' filter='" + d.blur(2) + "'"));
    std::string face = won ? d.radial(0.5, 0.45, 0.7, 0.45, 0.4, {{0, hex("#fff6c8")}, {0.5, hex("#ffc93c")}, {1, hex("#c07a10")}})
                           : d.radial(0.45, 0.4, 0.75, 0.4, 0.35, {{0, hex("#7a4ac8")}, {0.6, hex("#4a2490")}, {1, hex("#24104a")}});
    d.add(path(sq, "fill='" + face + "'"));
    // Won and ordinary cards start from different constant seeds, so their sparkles are scattered
    // differently. With centres between 16 and 84 and sizes up to 4, they stay clear of the
    // border.
    Rng r(won ? 3 : 4);
    for (int i = 0; i < 7; ++i)
      d.add(path(sparklePath(r.range(16, 84), r.range(16, 84), r.range(2, 4)), won ? "fill='#ffffff' opacity='0.8'" : "fill='#d8c0ff' opacity='0.35'"));
    // The border is stroked after the sparkles, 4 units wide and centred on the outline, so half
    // of it falls outside the face. The 1-unit brown line then runs down its middle.
    d.add(path(sq, "fill='none' stroke='#ffd35a' stroke-width='4'"));
    d.add(path(sq, "fill='none' stroke='#7a4a08' stroke-width='1' transform='translate(0 0)'"));
    d.add(path("M14,12 L86,12", "stroke='#ffffff' stroke-width='2' opacity='0.4' stroke-linecap='round'"));
  }
  d.close();
  return d.str();
}

// Returns a text element centred on x with its baseline at y. Painting the stroke first leaves the
// fill on top, so only the outer half of the outline shows and thick outlines do not eat into the
// letters. The text is inserted as it stands, so characters special to XML must already be
// escaped.
std::string textShape(double x, double y, double size, const std::string& text, const std::string& fill, const std::string& stroke,
                      double sw) {
  return f("<text x='%g' y='%g' font-family='Liberation Sans' font-weight='bold' font-size='%g' text-anchor='middle' "
           "fill='%s' stroke='%s' stroke-width='%g' paint-order='stroke' stroke-linejoin='round'>",
           x, y, size, fill.c_str(), stroke.c_str(), sw) +
         text + "</text>";
}

std::string badge(const Picture& p) {
  Doc d(p.width, p.height);
  std::string kind = p.arg("kind");
  if (kind == "plus5" || kind == "plus15") {
    d.box(true);
    std::string pill = "M18,10 L82,10 C92,10 98,20 98,50 C98,80 92,90 82,90 L18,90 C8,90 2,80 2,50 C2,20 8,10 18,10 Z";
    litShape(d, pill, hex("#3fbf5a"), Lit{0.8, 1, 0.6, 3, 3, 2.5});
    d.close();
    // Added after the box is closed, so it is placed in the picture's own units. Sizes follow the
    // height alone: at height 50 the baseline is 36, the font 31 and the outline 4.
    d.add(textShape(p.width / 2, p.height * 0.72, p.height * 0.62, kind == "plus5" ? "+5" : "+15", "#ffffff", "#1f5a1a", p.height * 0.08));
    return d.str();
  }
  d.box();
  Color c = kind == "buy" ? hex("#3fbf5a") : kind == "red" ? hex("#e8304a") : hex("#e8304a");
  d.add(circle(51.5, 53, 42, "fill='#0b0418' opacity='0.4' filter='" + d.blur(2) + "'"));
  style::gem(d, 50, 50, 40, c);
  // "red" and unknown kinds share the same red gem; the rim tells them apart, gold for "red" and
  // white otherwise.
  d.add(circle(50, 50, 40, kind == "red" ? "fill='none' stroke='#ffd35a' stroke-width='6'" : "fill='none' stroke='#ffffff' stroke-width='6'"));
  if (kind == "buy") d.add(path("M50,28 L50,72 M28,50 L72,50", "stroke='#ffffff' stroke-width='12' stroke-linecap='round'"));
  d.close();
  return d.str();
}

}  // namespace

// The drawing functions are private to this file, so these names are how other code reaches them.
// Each takes a Picture and returns a finished SVG string.
void registerBoosters(Registry& r) {
  r["icon"] = icon;
  r["booster"] = booster;
  r["prebooster"] = prebooster;
  r["card"] = card;
  r["badge"] = badge;
}

// For the interface pictures (help pages, mission icons).
void drawBoosterIcon(Doc& d, const std::string& kind) { iconFor(d, kind); }
// Gives code outside this file access to the private textShape, so the same rules on escaping and
// placement apply.
std::string svgText(double x, double y, double size, const std::string& text, const std::string& fill, const std::string& stroke,
                    double strokeWidth) {
  return textShape(x, y, size, text, fill, stroke, strokeWidth);
}

}  // namespace assetgen::art
