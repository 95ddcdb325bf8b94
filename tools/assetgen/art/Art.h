// Drawing recipes: each turns a manifest picture into an SVG document in its
// "ipad" pixel units. The recipes live in art/*.cpp, one file per family.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../Manifest.h"

namespace assetgen {

using Drawer = std::string (*)(const Picture&);

// Level buttons and decorations placed on a world map, in fractions of the
// map's content size (from assets/worldmap.txt).
struct MapPlan {
  std::vector<std::pair<double, double>> world1Levels, world1Secret;
  std::vector<std::pair<double, double>> world2Levels, world2Secret;
  std::map<std::string, std::pair<double, double>> ornaments;  // "world1.WindMill" -> (fx, fy)
};
const MapPlan& mapPlan();
bool loadMapPlan(const std::string& path, std::string& error);

// The SVG for a picture; empty with `error` set for an unknown recipe.
std::string drawPicture(const Picture& p, std::string& error);
bool hasRecipe(const std::string& recipe);

namespace art {
using Registry = std::map<std::string, Drawer>;
void registerPieces(Registry&);
void registerBoard(Registry&);
void registerCharacters(Registry&);
void registerEffects(Registry&);
void registerBoosters(Registry&);
void registerInterface(Registry&);
void registerMap(Registry&);
}  // namespace art

}  // namespace assetgen
