// The enemies (frog, spider, penguin, and a ghost for anything else) with
// their idle, hurt, eating and walking frames, and the people: the wizard
// and the witch of the end-of-level popups.
#include <cmath>

#include "Art.h"
#include "Style.h"
#include "Svg.h"

namespace assetgen::art {

using namespace svg;

namespace {

// Side is the open eye with its pupil pushed to the right. Closed and Hurt have no pupil, which is
// why eye() returns early for those two.
enum class Eyes { Open, Closed, Hurt, Side };
enum class Mouth { Smile, Open, Wide, Grin };

// The defaults are the idle figure, so poseFor sets just what differs from it. enemy() turns the
// scales, lean and lift into one transform for the whole figure, while the drawing functions read
// the eyes, mouth, leg phase and puff for themselves.
struct Pose {
  double sx = 1, sy = 1;   // squash and stretch about the feet
  double lean = 0;         // degrees, positive leans right
  double lift = 0;         // hop height (units up)
  Eyes eyes = Eyes::Open;
  Mouth mouth = Mouth::Smile;
  // Zero stands still. Phase 2 goes with the two airborne poses, side2 and front1. Each figure
  // decides what a phase does to its legs, and the ghost ignores it.
  int legPhase = 0;        // walk cycle step
  bool puff = false;       // throat puff / chest out
  bool motion = false;     // speed puffs behind
  bool front = false;      // vertical step: the figure faces us hopping
};

// A name that matches nothing here, idle among them, comes back with the defaults, so a misspelt
// pose draws the idle figure instead of failing. Squash and stretch trade off: side2 is narrowed
// to 0.94 and stretched to 1.08 while it is 8 units up, and side1 and side3 are wide and low on
// the ground.
Pose poseFor(const std::string& name) {
  Pose p;
  if (name == "blink") p.eyes = Eyes::Closed;
  else if (name == "look") { p.eyes = Eyes::Side; p.puff = true; }
  else if (name == "damaged") { p.eyes = Eyes::Hurt; p.mouth = Mouth::Open; p.sx = 1.08; p.sy = 0.88; }
  else if (name == "eat") { p.mouth = Mouth::Wide; p.sy = 1.04; }
  else if (name == "side1") { p.sx = 1.08; p.sy = 0.9; p.lean = 6; p.eyes = Eyes::Side; p.legPhase = 1; p.motion = true; }
  else if (name == "side2") { p.sx = 0.94; p.sy = 1.08; p.lean = 12; p.lift = 8; p.eyes = Eyes::Side; p.legPhase = 2; p.motion = true; }
  else if (name == "side3") { p.sx = 1.1; p.sy = 0.9; p.lean = 3; p.eyes = Eyes::Side; p.legPhase = 3; }
  else if (name == "front1") { p.sx = 0.93; p.sy = 1.08; p.lift = 6; p.legPhase = 2; p.front = true; p.mouth = Mouth::Grin; }
  else if (name == "front2") { p.sx = 1.1; p.sy = 0.9; p.legPhase = 1; p.front = true; }
  return p;
}

// x and y are the centre of the white and r its radius. The other measures are fractions of r, so
// one routine serves the frog's eyes of 10 and the penguin's of 7, but the stroke widths do not
// scale.
void eye(Doc& d, double x, double y, double r, const Pose& p, Color lid) {
  switch (p.eyes) {
    // A quadratic curve reaches half way to its control point, which lies 0.7 r below the ends, so
    // a closed eye of radius 10 sags by 3.5 units.
    case Eyes::Closed:
      d.add(path(f("M%g,%g Q%g,%g %g,%g", x - r * 0.8, y, x, y + r * 0.7, x + r * 0.8, y),
                 "fill='none' stroke='#1a0c2a' stroke-width='2.6' stroke-linecap='round'"));
      return;
    case Eyes::Hurt:
      d.add(circle(x, y, r, "fill='#ffffff' stroke='#1a0c2a' stroke-width='1.6'"));
      d.add(path(f("M%g,%g L%g,%g M%g,%g L%g,%g", x - r * 0.5, y - r * 0.5, x + r * 0.5, y + r * 0.5, x + r * 0.5, y - r * 0.5,
                   x - r * 0.5, y + r * 0.5),
                 "stroke='#1a0c2a' stroke-width='2.4' stroke-linecap='round'"));
      return;
    default: break;
  }
  // With r at 10 the pupil moves 3.5 to the right and has radius 5.5, so it reaches about 9.1 from
  // the centre and stays inside the white. A larger shift would push it over the outline.
  double px = p.eyes == Eyes::Side ? r * 0.35 : 0;
  d.add(circle(x, y, r, "fill='#ffffff' stroke='#1a0c2a' stroke-width='1.6'"));
  d.add(circle(x + px, y + r * 0.1, r * 0.55, "fill='#1a0c2a'"));
  d.add(circle(x + px - r * 0.2, y - r * 0.15, r * 0.2, "fill='#ffffff'"));
  (void)lid;
}

// For the smile and the grin w is half the width, so the frog's 14 gives a mouth 28 units across.
// The point (x, y) lies midway between the corners, and those two shapes hang down from it.
void mouth(Doc& d, double x, double y, double w, const Pose& p) {
  switch (p.mouth) {
    case Mouth::Smile:
      d.add(path(f("M%g,%g Q%g,%g %g,%g", x - w, y, x, y + w * 0.6, x + w, y), "fill='none' stroke='#1a0c2a' stroke-width='2.4' stroke-linecap='round'"));
      break;
    case Mouth::Grin:
      d.add(path(f("M%g,%g Q%g,%g %g,%g Z", x - w, y, x, y + w * 0.9, x + w, y), "fill='#5a1030' stroke='#1a0c2a' stroke-width='2'"));
      break;
    case Mouth::Open:
      d.add(ellipse(x, y + 2, w * 0.45, w * 0.55, "fill='#5a1030' stroke='#1a0c2a' stroke-width='2'"));
      break;
    // Both lips are curves between the same corners. For the frog, with w at 14, the middle of the
    // lower lip lies 10.2 below y, while the tongue drawn after it reaches 14.7 and so hangs over
    // the lip.
    case Mouth::Wide:
      d.add(path(f("M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z", x - w * 1.3, y - 2, x, y - w * 0.4, x + w * 1.3, y - 2, x, y + w * 1.6, x - w * 1.3, y - 2),
                 "fill='#5a1030' stroke='#1a0c2a' stroke-width='2'"));
      d.add(ellipse(x, y + w * 0.7, w * 0.6, w * 0.35, "fill='#ff6f9a'"));
      break;
  }
}

// The puffs shrink from radius 5 to 3 going down the left side, behind a figure that leans right.
// enemy() calls this before it opens the pose transform, so they neither tilt nor stretch with the
// figure.
void motionPuffs(Doc& d) {
  for (int i = 0; i < 3; ++i)
    d.add(circle(10 - i * 2.0, 70 + i * 8.0, 5 - i, "fill='#ffffff' opacity='0.45'"));
  d.add(path("M4,52 L18,52 M2,60 L14,60", "stroke='#ffffff' stroke-width='2' stroke-linecap='round' opacity='0.5'"));
}

void frog(Doc& d, const Pose& p) {
  Color g = hex("#5fc43a");
  // Feet.
  double spread = p.legPhase == 2 ? 12 : 0;
  for (int s : {-1, 1}) {
    std::string foot = f("M%g,88 C%g,80 %g,80 %g,86 C%g,92 %g,94 %g,88 Z", 50 + s * (22 + spread), 50 + s * (14 + spread), 50 + s * (34 + spread),
                         50 + s * (36 + spread), 50 + s * (38 + spread), 50 + s * (24 + spread), 50 + s * (22 + spread));
    litShape(d, foot, darken(g, 0.15), Lit{0.8, 1, 0.3, 1.6, 2, 1.5});
  }
  // mission() in Interface.cpp holds its own copy of this outline and of the eye bulbs, because
  // this function is local to its file. Change both places to keep the icon like the frog.
  std::string body = "M50,30 C78,30 90,48 90,66 C90,84 72,92 50,92 C28,92 10,84 10,66 C10,48 22,30 50,30 Z";
  litShape(d, body, g);
  std::string belly = "M50,58 C66,58 74,68 72,78 C70,88 60,90 50,90 C40,90 30,88 28,78 C26,68 34,58 50,58 Z";
  d.add(path(belly, "fill='#d8f29a' opacity='0.9'"));
  if (p.puff) d.add(ellipse(50, 70, 16, 10, "fill='#f0ffc0' stroke='#8ab84a' stroke-width='1.2'"));
  // Eye bulbs on top of the head.
  for (int s : {-1, 1}) {
    // The ends of the bulb are 31.8 apart, just under the arc's diameter of 32. The two flags pick
    // the longer way round, over the top, so the bulb is slightly more than half a disc and rests
    // on y 40.
    std::string bulb = f("M%g,40 A16,16 0 1 1 %g,40 Z", 50 + s * 20 - 15.9, 50 + s * 20 + 15.9);
    litShape(d, bulb, g, Lit{0.5, 1, 0.5, 1.8, 2, 1.5});
    eye(d, 50 + s * 20, 32, 10, p, g);
  }
  mouth(d, 50, 54, 14, p);
  d.add(ellipse(24, 56, 5, 3, "fill='#ff7a9a' opacity='0.55'"));
  d.add(ellipse(76, 56, 5, 3, "fill='#ff7a9a' opacity='0.55'"));
  // Witchy warts.
  d.add(circle(70, 44, 2.2, "fill='#3f8a2a' opacity='0.7'"));
  d.add(circle(30, 70, 1.8, "fill='#3f8a2a' opacity='0.6'"));
  gloss(d, body, 0.35, 34, 40, 16, 8);
}

// The legs are gathered in one path string first, so that the shadow, the dark stroke and the thin
// highlight trace the same lines. The body goes on afterwards and covers the roots, which start 16
// units either side of the middle.
void spider(Doc& d, const Pose& p) {
  Color c = hex("#3e2a66");
  // Legs: four a side, swinging with the walk phase.
  std::string legs;
  for (int s : {-1, 1})
    for (int i = 0; i < 4; ++i) {
      // Neighbouring legs get opposite signs, and so do the two legs of a pair, through the (s >
      // 0) term; moving the phase on by one flips them all. In phase 1 the first left leg has 1 %
      // 2 and swings +6, the first right leg has 2 % 2 and swings -6.
      double swing = (p.legPhase ? ((i + p.legPhase + (s > 0)) % 2 ? 6 : -6) : 0);
      double y0 = 54 + i * 7, kx = 50 + s * (34 + i * 2), ky = 34 + i * 12 + swing * 0.5;
      double fx = 50 + s * (44 + (i % 2) * 3), fy = 62 + i * 9 + swing;
      legs += f("M%g,%g Q%g,%g %g,%g ", 50 + s * 16.0, y0, kx, ky - 8, fx, fy);
    }
  d.add(path(legs, "fill='none' stroke='#140a24' stroke-width='6' stroke-linecap='round' transform='translate(1.5 2)' opacity='0.4'"));
  d.add(path(legs, f("fill='none' stroke='%s' stroke-width='5' stroke-linecap='round' stroke-linejoin='round'", css(darken(c, 0.2)).c_str())));
  d.add(path(legs, f("fill='none' stroke='%s' stroke-width='1.5' stroke-linecap='round' opacity='0.7' transform='translate(-0.8 -0.8)'", css(lighten(c, 0.35)).c_str())));
  std::string body = "M50,28 C72,28 82,44 82,60 C82,78 68,90 50,90 C32,90 18,78 18,60 C18,44 28,28 50,28 Z";
  litShape(d, body, c);
  // An orange pumpkin mark on the back.
  d.add(path("M50,74 C44,74 40,78 42,82 C44,86 56,86 58,82 C60,78 56,74 50,74 Z", "fill='#ff8a1c' opacity='0.9'"));
  eye(d, 38, 52, 10, p, c);
  eye(d, 62, 52, 10, p, c);
  for (int s : {-1, 1}) {
    d.add(circle(50 + s * 10, 38, 3, "fill='#ffd0ff'"));
    d.add(circle(50 + s * 20, 40, 2.2, "fill='#ffd0ff'"));
  }
  mouth(d, 50, 66, 8, p);
  d.add(path("M45,70 L46,76 L48,70 M52,70 L54,76 L55,70", "fill='#ffffff' stroke='#1a0c2a' stroke-width='0.8'"));
  gloss(d, body, 0.4, 36, 38, 16, 9);
}

// Feet and flippers are painted before the body so that it covers their inner ends. The beak takes
// the place of mouth(), which is not called here.
void penguin(Doc& d, const Pose& p) {
  Color c = hex("#26345c");
  // Phase 2 shifts the feet by 8, phase 1 by -4, and phases 0 and 3 leave them alone. In the
  // foot's first control point s is multiplied in twice and cancels out, so both move the same
  // way: in phase 2 from 34 and 66 to 42 and 74.
  double step = p.legPhase == 2 ? 8 : p.legPhase == 1 ? -4 : 0;
  for (int s : {-1, 1}) {
    std::string foot = f("M%g,86 C%g,84 %g,86 %g,92 L%g,92 Z", 50 + s * 8.0, 50 + s * (16 + step * s), 50 + s * 24.0, 50 + s * 24.0, 50 + s * 6.0);
    litShape(d, foot, hex("#ff9a2a"), Lit{0.6, 1, 0.3, 1.4, 1.5, 1.2});
  }
  std::string flipL = "M22,50 C10,58 8,70 12,78 C18,74 24,66 26,58 Z";
  std::string flipR = "M78,50 C90,58 92,70 88,78 C82,74 76,66 74,58 Z";
  litShape(d, flipL, darken(c, 0.1));
  litShape(d, flipR, darken(c, 0.1));
  std::string body = "M50,10 C70,10 80,28 80,48 C80,72 72,90 50,90 C28,90 20,72 20,48 C20,28 30,10 50,10 Z";
  litShape(d, body, c);
  std::string belly = "M50,30 C64,30 70,44 70,58 C70,76 62,86 50,86 C38,86 30,76 30,58 C30,44 36,30 50,30 Z";
  std::string bg = d.radial(0.4, 0.35, 0.7, 0.35, 0.3, {{0, hex("#ffffff")}, {1, hex("#cfe0f0")}});
  d.add(path(belly, "fill='" + bg + "'"));
  eye(d, 40, 36, 7, p, c);
  eye(d, 60, 36, 7, p, c);
  std::string beak = "M43,46 C46,42 54,42 57,46 C55,52 45,52 43,46 Z";
  litShape(d, beak, hex("#ffb02a"), Lit{0.3, 1, 0.6, 1.2, 1, 1});
  // Eating, hurt and the grin of front1 open the beak alike, with one dark spot.
  if (p.mouth != Mouth::Smile) d.add(ellipse(50, 50, 4, 3, "fill='#5a1030'"));
  d.add(ellipse(32, 46, 4, 2.5, "fill='#ff8aa8' opacity='0.6'"));
  d.add(ellipse(68, 46, 4, 2.5, "fill='#ff8aa8' opacity='0.6'"));
  // An icy scarf: this penguin freezes what it walks past.
  d.add(path("M28,58 C40,64 60,64 72,58 L72,64 C60,70 40,70 28,64 Z", "fill='#5fd0ff' stroke='#1f6a9a' stroke-width='1.4'"));
  d.add(path("M62,64 L66,78 L58,76 Z", "fill='#5fd0ff' stroke='#1f6a9a' stroke-width='1.2'"));
  for (int i = 0; i < 4; ++i) d.add(path(sparklePath(34 + i * 11.0, 62.5, 2.4), "fill='#ffffff'"));
  gloss(d, body, 0.4, 38, 22, 12, 8);
}

// Stands in for any kind that enemy() does not know. Its eyes and mouth follow the pose, but it
// has no legs, so a walk shows in the transform alone.
void ghost(Doc& d, const Pose& p) {
  std::string body = "M50,10 C72,10 84,28 84,50 L84,84 C78,78 74,90 67,84 C61,78 56,90 50,84 C44,78 39,90 33,84 C26,78 22,90 16,84 L16,50 C16,28 28,10 50,10 Z";
  litShape(d, body, hex("#e8e4ff"));
  eye(d, 38, 44, 7, p, hex("#e8e4ff"));
  eye(d, 62, 44, 7, p, hex("#e8e4ff"));
  mouth(d, 50, 60, 7, p);
}

// The shadow, speed puffs and hurt stars are drawn outside the pose group and keep their place in
// the box; the figure alone is squashed, leaned and lifted. The first close() ends the pose group
// and the last one pairs with box().
std::string enemy(const Picture& pic) {
  Doc d(pic.width, pic.height);
  d.box();
  Pose p = poseFor(pic.arg("pose", "idle"));
  std::string kind = pic.arg("kind", "frog");
  // Ground shadow stays put while the figure hops.
  d.add(ellipse(50, 94, 30 * p.sx, 4, "fill='#0b0418' opacity='0.35'"));
  if (p.motion) motionPuffs(d);
  // Read this from right to left: the feet at (50, 92) go to the origin, the figure is scaled and
  // leaned there, then moved back, so the feet are the fixed point. Lift is divided by the scale
  // that follows it: in side2, 8 / 1.0368 is 7.72, which scaling turns back into 8 units along the
  // leaning axis.
  d.open(f("transform='translate(50 92) rotate(%g) scale(%g %g) translate(-50 %g)'", p.lean, p.sx * 0.96, p.sy * 0.96,
           -92 - p.lift / (p.sy * 0.96)));
  if (kind == "frog") frog(d, p);
  else if (kind == "spider") spider(d, p);
  else if (kind == "penguin") penguin(d, p);
  else ghost(d, p);
  d.close();
  if (p.eyes == Eyes::Hurt) {
    d.add(path(starPath(18, 18, 7, 3, 5), "fill='#ffd23f' stroke='#8a5a08' stroke-width='1'"));
    d.add(path(starPath(84, 22, 6, 2.5, 5), "fill='#ffd23f' stroke='#8a5a08' stroke-width='1'"));
    d.add(path("M80,40 C84,46 84,50 80,50 C76,50 76,46 80,40 Z", "fill='#8ad8ff' stroke='#2a6a9a' stroke-width='1'"));
  }
  d.close();
  return d.str();
}

// ------------------------------------------------------------------ people
void wizardFigure(Doc& d, bool bust) {
  // In a 100 x 135 box. Robe and hat midnight blue with stars, white beard.
  Color robe = hex("#2f4fb0"), hat = hex("#28409a");
  if (!bust) {
    // Pointed shoes peeking out under a robe with a wavy hem.
    d.add(path("M36,126 C30,126 22,128 18,124 C24,132 34,134 42,130 Z M64,126 C70,126 78,128 82,124 C76,132 66,134 58,130 Z", "fill='#3a1a48'"));
    std::string r = "M34,58 C28,80 20,104 16,127 Q26,122 34,128 Q42,122 50,128 Q58,122 66,128 Q74,122 84,127 C80,104 72,80 66,58 Z";
    litShape(d, r, robe);
    // At least one element has to name std::pair: the type of the list is worked out from it, and
    // bare braces cannot supply one.
    for (auto [x, y] : {std::pair{30.0, 104.0}, {60.0, 114.0}, {46.0, 96.0}, {72.0, 100.0}, {38.0, 118.0}})
      d.add(path(starPath(x, y, 4, 1.8, 5), "fill='#ffe38a'"));
    d.add(path(crescentPath(56, 104, 5, 58, 102, 4), "fill='#ffe38a'"));
    // A rope belt with a tassel.
    d.add(path("M31,86 C42,90 58,90 69,86", "fill='none' stroke='#ffc93c' stroke-width='3' stroke-linecap='round'"));
    d.add(path("M44,89 L42,100 M46,89 L46,101", "stroke='#ffc93c' stroke-width='2' stroke-linecap='round'"));
    // The free arm in a bell sleeve.
    litShape(d, "M38,60 C30,66 26,76 24,88 L36,88 C36,80 38,72 42,68 Z", darken(robe, 0.1), Lit{0.6, 1, 0.3, 1.4, 2, 1.5});
    d.add(circle(30, 90, 4.5, "fill='#ffd6b0' stroke='#a87050' stroke-width='1.2'"));
  } else {
    std::string r = "M14,135 C14,110 26,96 50,96 C74,96 86,110 86,135 Z";
    litShape(d, r, robe);
    d.add(path(starPath(28, 120, 4, 1.8, 5), "fill='#ffe38a'"));
    d.add(path(starPath(72, 124, 4, 1.8, 5), "fill='#ffe38a'"));
  }
  // Lowers the head by 30 units to meet the shoulders of the bust. The y values of the face and
  // hat add hy, and a new part without it would stay behind when the bust is drawn.
  double hy = bust ? 30 : 0;
  // Face and beard.
  std::string face = f("M50,%g C62,%g 66,%g 66,%g C66,%g 60,%g 50,%g C40,%g 34,%g 34,%g C34,%g 38,%g 50,%g Z", 36 + hy, 36 + hy, 44 + hy,
                       52 + hy, 60 + hy, 66 + hy, 66 + hy, 66 + hy, 60 + hy, 52 + hy, 44 + hy, 36 + hy, 36 + hy);
  litShape(d, face, hex("#ffd6b0"), Lit{0.4, 0.8, 0.4, 1.5, 2, 1.5});
  // The lower beard does not simply add hy: its tip is at 96 on the full figure and at 100 on the
  // bust, not 126, so the bust wears a much shorter beard.
  std::string beard = f("M34,%g C32,%g 40,%g 50,%g C60,%g 68,%g 66,%g C62,%g 56,%g 50,%g C44,%g 38,%g 34,%g Z", 54 + hy, 70 + hy,
                        bust ? 96 : 92.0, bust ? 100 : 96.0, bust ? 96 : 92.0, 70 + hy, 54 + hy, 60 + hy, 62 + hy, 60 + hy, 62 + hy,
                        60 + hy, 54 + hy);
  litShape(d, beard, hex("#f2f2fa"), Lit{0.6, 0.7, 0.6, 1.5, 2, 1.5});
  d.add(path(f("M44,%g Q50,%g 56,%g", 60 + hy, 64 + hy, 60 + hy), "fill='none' stroke='#8a5a4a' stroke-width='2' stroke-linecap='round'"));
  d.add(ellipse(43, 48 + hy, 2.6, 3.2, "fill='#2a1a3a'"));
  d.add(ellipse(57, 48 + hy, 2.6, 3.2, "fill='#2a1a3a'"));
  d.add(circle(42.3, 47 + hy, 0.9, "fill='#ffffff'"));
  d.add(circle(56.3, 47 + hy, 0.9, "fill='#ffffff'"));
  d.add(ellipse(50, 53 + hy, 3.5, 3, "fill='#f0a890'"));
  d.add(ellipse(38, 54 + hy, 3, 2, "fill='#ff9a9a' opacity='0.6'"));
  d.add(ellipse(62, 54 + hy, 3, 2, "fill='#ff9a9a' opacity='0.6'"));
  // Hat with a bent tip.
  std::string h = f("M24,%g C34,%g 38,%g 46,%g C50,%g 58,%g 64,%g C58,%g 58,%g 60,%g C64,%g 70,%g 76,%g Z", 40 + hy, 34 + hy, 18 + hy,
                    6 + hy, 0 + hy, -2 + hy, 4 + hy, 6 + hy, 12 + hy, 20 + hy, 30 + hy, 36 + hy, 40 + hy);
  litShape(d, h, hat);
  std::string brim = f("M18,%g C18,%g 82,%g 82,%g C82,%g 18,%g 18,%g Z", 41 + hy, 35 + hy, 35 + hy, 41 + hy, 47 + hy, 47 + hy, 41 + hy);
  litShape(d, brim, darken(hat, 0.1));
  d.add(path(starPath(46, 24 + hy, 5, 2.2, 5), "fill='#ffe38a'"));
  d.add(path(f("M28,%g C40,%g 60,%g 72,%g", 38 + hy, 35 + hy, 35 + hy, 38 + hy), "fill='none' stroke='#ffc93c' stroke-width='3'"));
}

// Fits the 100 x 135 figure to the picture, centred across and standing on the lower edge. A
// picture of 100 x 200 gets scale 1 and leaves its 65 spare pixels above the hat.
std::string wizard(const Picture& pic) {
  Doc d(pic.width, pic.height);
  double s = std::min(pic.width / 100.0, pic.height / 135.0);
  d.open(f("transform='translate(%g %g) scale(%g)'", (pic.width - 100 * s) / 2, (pic.height - 135 * s), s));
  bool bust = pic.flag("bust");
  if (!bust) {
    // The staff, its star tip at the picture's upper right (the anchor).
    d.add(path("M62,124 L86,14", "stroke='#6a4020' stroke-width='5' stroke-linecap='round'"));
    d.add(path("M62,124 L86,14", "stroke='#b07840' stroke-width='2' stroke-linecap='round' transform='translate(-1 0)'"));
    style::glowSpot(d, 86, 12, 18, hex("#ffe38a"), 0.95);
    d.add(path(starPath(86, 12, 9, 4, 5), "fill='#ffffff' stroke='#ffc93c' stroke-width='1.5'"));
  }
  wizardFigure(d, bust);
  if (!bust) {
    // The staff hand, out of a bell sleeve.
    litShape(d, "M62,60 C70,62 76,66 79,72 L70,79 C68,74 64,70 60,68 Z", darken(hex("#2f4fb0"), 0.05), Lit{0.6, 1, 0.3, 1.4, 2, 1.5});
    d.add(circle(73.5, 72, 5.5, "fill='#ffd6b0' stroke='#a87050' stroke-width='1.2'"));
  } else {
    // A friendly wave.
    d.add(path("M80,110 C88,100 90,90 88,82", "fill='none' stroke='#2f4fb0' stroke-width='12' stroke-linecap='round'"));
    d.add(circle(88, 78, 7, "fill='#ffd6b0' stroke='#a87050' stroke-width='1.2'"));
    d.add(path(sparklePath(94, 64, 5), "fill='#ffe38a'"));
  }
  d.close();
  return d.str();
}

// Parts go down from back to front, from the broom to the hat, and later ones cover the edges of
// earlier ones. The win flag changes the arms, the expression and the tip of the hat and adds
// sparkles; the dress, legs and broom stay the same.
void witchFigure(Doc& d, bool win) {
  // 100 x 133 box: a young witch, pumpkin-orange braids, purple dress with a
  // jagged hem, striped stockings. Winning she raises her wand; losing she
  // droops, hat and all.
  Color dress = hex("#6a2fb0"), hat = hex("#2a1a48"), hair = hex("#ff7a2a"), skin = hex("#ffdcbc");
  // The broom leans behind her.
  d.add(path("M6,128 L90,62", "stroke='#6a4020' stroke-width='4' stroke-linecap='round'"));
  litShape(d, "M84,66 C90,54 100,52 102,56 C100,64 98,72 90,76 Z", hex("#d8a850"), Lit{0.5, 1, 0.3, 1.2, 2, 1.5});
  // Legs in striped stockings and curled boots.
  for (int side : {-1, 1}) {
    double x = 50 + side * 8;
    d.add(rect(x - 3.5, 108, 7, 16, 2, "fill='#ff8a1c'"));
    for (int k = 0; k < 3; ++k) d.add(rect(x - 3.5, 110 + k * 5.0, 7, 2.4, 0, "fill='#3b1f66'"));
    d.add(path(f("M%g,122 L%g,122 L%g,128 C%g,132 %g,132 %g,127 C%g,131 %g,131 %g,128 Z", x - 4, x + 4, x + 4, x + side * 10, x + side * 14,
                 x + side * 13, x + side * 8, x - 2, x - 4),
               "fill='#1a0c2a'"));
  }
  // Skirt with a zigzag hem.
  std::string skirt = "M42,76 L58,76 C66,88 74,100 78,110 L72,106 L67,112 L61,106 L55,113 L50,106 L45,113 L39,106 L33,112 L28,106 L22,110 C26,100 34,88 42,76 Z";
  litShape(d, skirt, dress);
  // The trim follows the hem points of the skirt above in the opposite direction. The two lists
  // have to match point for point, or the orange line leaves the cloth.
  d.add(path("M22,110 L28,106 L33,112 L39,106 L45,113 L50,106 L55,113 L61,106 L67,112 L72,106 L78,110", "fill='none' stroke='#ff8a1c' stroke-width='2.5' stroke-linejoin='round'"));
  for (auto [x, y] : {std::pair{40.0, 96.0}, {58.0, 90.0}, {50.0, 102.0}}) d.add(path(starPath(x, y, 2.6, 1.1, 5), "fill='#ffe38a'"));
  // Bodice, belt and buckle.
  std::string bodice = "M38,60 C44,57 56,57 62,60 L57,78 L43,78 Z";
  litShape(d, bodice, darken(dress, 0.12));
  d.add(rect(42, 74, 16, 5, 1.5, "fill='#2a1040'"));
  d.add(rect(47, 73.5, 6, 6, 1, "fill='none' stroke='#ffc93c' stroke-width='1.6'"));
  // Arms in bell sleeves.
  auto sleeve = [&](double sx, double sy, double ex, double ey, double hx, double hy) {
    // An arm runs from the shoulder (sx, sy) to the hand (hx, hy). The point (ex, ey) is a control
    // point and not the elbow itself: the hip arm asks for x 28 and bends at 34.
    d.add(path(f("M%g,%g Q%g,%g %g,%g", sx, sy, ex, ey, hx, hy), "fill='none' stroke='#5a2898' stroke-width='7' stroke-linecap='round'"));
    d.add(circle(hx, hy, 4.2, f("fill='%s' stroke='#b07a5a' stroke-width='0.8'", css(skin).c_str())));
  };
  if (win) {
    sleeve(39, 62, 28, 72, 41, 78);   // hand on the hip
    sleeve(61, 62, 74, 54, 76, 40);   // wand held high
    // The wand starts at the raised hand, (76, 40), and the glow and star sit at its far end, so
    // these lines have to move together with the sleeve call above.
    d.add(path("M76,40 L86,20", "stroke='#2a1a3a' stroke-width='2.6' stroke-linecap='round'"));
    style::glowSpot(d, 87, 18, 9, hex("#ffe38a"), 0.9);
    d.add(path(starPath(87, 18, 6, 2.6, 5), "fill='#fff6c0' stroke='#c08010' stroke-width='0.8'"));
  } else {
    sleeve(39, 62, 34, 76, 40, 88);
    sleeve(61, 62, 66, 76, 60, 88);
  }
  // Braids with bows.
  for (int side : {-1, 1}) {
    std::string braid = f("M%g,38 C%g,50 %g,60 %g,70 C%g,72 %g,72 %g,68 C%g,58 %g,48 %g,40 Z", 50 + side * 16.0, 50 + side * 24.0,
                          50 + side * 24.0, 50 + side * 22.0, 50 + side * 25.0, 50 + side * 29.0, 50 + side * 28.0, 50 + side * 30.0,
                          50 + side * 28.0, 50 + side * 20.0);
    litShape(d, braid, hair, Lit{0.6, 1, 0.4, 1.4, 2, 1.5});
    d.add(path(f("M%g,66 L%g,61 L%g,71 Z M%g,66 L%g,61 L%g,71 Z", 50 + side * 26.0, 50 + side * 19.0, 50 + side * 19.0, 50 + side * 26.0,
                 50 + side * 33.0, 50 + side * 33.0),
               "fill='#4fd06a' stroke='#1f6a2a' stroke-width='1'"));
  }
  d.add(rect(46, 54, 8, 6, 2, f("fill='%s'", css(darken(skin, 0.12)).c_str())));
  // Face and bangs.
  std::string face = "M50,24 C62,24 67,32 67,41 C67,52 60,57 50,57 C40,57 33,52 33,41 C33,32 38,24 50,24 Z";
  litShape(d, face, skin, Lit{0.4, 0.6, 0.5, 1.4, 2, 1.5});
  d.add(path("M33,38 C36,30 44,28 48,33 C50,28 58,28 61,33 C63,30 66,32 67,38 C66,26 58,22 50,22 C42,22 34,26 33,38 Z", f("fill='%s'", css(hair).c_str())));
  if (win) {
    d.add(path("M39,42 Q43,38 47,42 M53,42 Q57,38 61,42", "fill='none' stroke='#2a1a3a' stroke-width='2.2' stroke-linecap='round'"));
    d.add(path("M43,48 Q50,55 57,48 Z", "fill='#c02a4a' stroke='#2a1a3a' stroke-width='1.4'"));
  } else {
    d.add(ellipse(43, 43, 2.8, 3.4, "fill='#2a1a3a'"));
    d.add(ellipse(57, 43, 2.8, 3.4, "fill='#2a1a3a'"));
    d.add(circle(42.2, 42, 1, "fill='#ffffff'"));
    d.add(circle(56.2, 42, 1, "fill='#ffffff'"));
    d.add(path("M38,39 L46,36 M62,39 L54,36", "stroke='#2a1a3a' stroke-width='1.6' stroke-linecap='round'"));  // sad brows rise inward
    d.add(path("M45,52 Q50,48 55,52", "fill='none' stroke='#2a1a3a' stroke-width='1.8' stroke-linecap='round'"));
    d.add(path("M60,46 C62,50 62,53 60,53 C58,53 58,50 60,46 Z", "fill='#8ad8ff'"));
  }
  d.add(ellipse(38, 47, 3.2, 2, "fill='#ff8aa0' opacity='0.6'"));
  d.add(ellipse(62, 47, 3.2, 2, "fill='#ff8aa0' opacity='0.6'"));
  for (int i = 0; i < 5; ++i) d.add(circle(44 + i * 3.0, 46.5 - (i % 2), 0.6, "fill='#d07a50' opacity='0.7'"));
  // Hat with a buckled band; winning its tip curls over, whole inside the
  // picture; it droops when she lost.
  std::string h = win ? "M30,26 C38,22 42,13 47,7 C52,2 61,3 67,9 C62,8.5 59.5,11.5 60.5,16 C61.5,20.5 67,24 72,26 Z"
                      : "M30,26 C38,22 42,14 50,8 C60,2 74,6 82,18 C74,16 68,18 66,21 C68,23 70,25 72,26 Z";
  litShape(d, h, hat);
  // Both hat shapes end on y 26, so this one brim, painted after them, covers the lower edge of
  // either.
  std::string brim = "M14,27 C14,21 86,21 86,27 C86,33 14,33 14,27 Z";
  litShape(d, brim, darken(hat, 0.1));
  d.add(path("M31,24 C42,21 58,21 71,24 L71,27.5 C58,24.5 42,24.5 31,27.5 Z", "fill='#ff8a1c'"));
  d.add(rect(46, 21.5, 8, 6, 1, "fill='none' stroke='#ffc93c' stroke-width='1.5'"));
  if (win)
    for (auto [x, y, r] : {std::tuple{8.0, 14.0, 6.0}, {94.0, 40.0, 5.0}, {14.0, 60.0, 4.0}, {86.0, 70.0, 4.0}})
      d.add(path(sparklePath(x, y, r), "fill='#fff3b0'"));
}

std::string witch(const Picture& pic) {
  Doc d(pic.width, pic.height);
  double s = std::min(pic.width / 100.0, pic.height / 133.0);
  d.open(f("transform='translate(%g %g) scale(%g)'", (pic.width - 100 * s) / 2, (pic.height - 133 * s), s));
  d.add(ellipse(50, 131, 36, 3, "fill='#0b0418' opacity='0.35'"));
  witchFigure(d, pic.flag("win"));
  d.close();
  return d.str();
}

}  // namespace

void registerCharacters(Registry& r) {
  r["enemy"] = enemy;
  r["wizard"] = wizard;
  r["witch"] = witch;
}

// Draws the bust alone, without the waving arm that wizard() adds. No scaling happens here, so the
// caller has to open a 100 x 135 space first.
void drawWizardHead(Doc& d) { wizardFigure(d, true); }

}  // namespace assetgen::art
