// The house palette and a few shared treatments (ice, glows, wood, gold),
// so every picture of the game speaks the same visual language: deep
// purples and night blues, warm pumpkin oranges, light from the upper left.
#pragma once

#include "Svg.h"

namespace assetgen::art::style {

using svg::Color;

inline const Color moonYellow = svg::hex("#ffd23f");
inline const Color appleBlue = svg::hex("#3f8cff");
inline const Color mushroomCyan = svg::hex("#2ed6c8");
inline const Color pumpkinOrange = svg::hex("#ff8a1c");
inline const Color hatPink = svg::hex("#ff4fae");
inline const Color skullPurple = svg::hex("#a56bff");

inline const Color leafGreen = svg::hex("#58c23a");
inline const Color stemGreen = svg::hex("#4f7a28");
inline const Color cream = svg::hex("#f4e6c8");
inline const Color inkPurple = svg::hex("#2a1040");
inline const Color night = svg::hex("#1a0f33");
inline const Color deepPurple = svg::hex("#3b1f66");
inline const Color violet = svg::hex("#6a3fb5");
inline const Color gold = svg::hex("#ffc93c");
inline const Color darkGold = svg::hex("#a86a10");
inline const Color wood = svg::hex("#8a5a32");
inline const Color darkWood = svg::hex("#4a2c16");
inline const Color parchment = svg::hex("#f3deb0");
inline const Color slime = svg::hex("#7ddc3c");
inline const Color ice = svg::hex("#bfeaff");
inline const Color ember = svg::hex("#ff5a1f");

// An ice block over the whole 100-unit box, translucent with facets.
void iceBlock(svg::Doc& d, double strength);
// A gold ring frame (medallion rim) around (cx, cy).
void goldRing(svg::Doc& d, double cx, double cy, double r, double width);
// A glossy round button face.
void gem(svg::Doc& d, double cx, double cy, double r, Color c);
// A wooden plank rectangle with grain.
void plank(svg::Doc& d, double x, double y, double w, double h, double radius, Color c, unsigned seed);
// A parchment sheet with burnt edges.
void parchmentSheet(svg::Doc& d, const std::string& pathD, unsigned seed);
// A soft radial glow spot.
void glowSpot(svg::Doc& d, double cx, double cy, double r, Color c, double opacity);

}  // namespace assetgen::art::style

namespace assetgen::art {
// Figures shared between the board and the booster/interface pictures.
void drawBat(svg::Doc& d, double wingY, svg::Color body);   // 100-unit box
void drawBook(svg::Doc& d, double openness, bool glowing);  // 100-unit box
std::string heartShape();                                   // 100-unit box path
void drawPotion(svg::Doc& d, int kind);                     // 100-unit box, kind 1-3
}  // namespace assetgen::art

namespace assetgen::art {
void drawBoosterIcon(svg::Doc& d, const std::string& kind);  // 100-unit box
void drawWizardHead(svg::Doc& d);                            // 100 x 135 box
// Bold sans text centred at (x, y baseline) with an outline under the fill.
std::string svgText(double x, double y, double size, const std::string& text, const std::string& fill,
                    const std::string& stroke, double strokeWidth);
}  // namespace assetgen::art

namespace assetgen::art {
void drawPieceIcon(svg::Doc& d, const std::string& kind);  // 100-unit box
}  // namespace assetgen::art
