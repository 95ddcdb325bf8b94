/*
 * Looks up a picture's recipe by name, runs it and checks the SVG it returns. The recipe families
 * fill one shared table on first use. Map positions live in a single plan that loadMapPlan
 * replaces, so load it before drawing whatever reads mapPlan().
 */
#include "Art.h"

#include <fstream>
#include <sstream>

namespace assetgen {

namespace {
MapPlan& plan() {
  static MapPlan p;
  return p;
}

const art::Registry& registry() {
  // Built once, on the first lookup, and constant afterwards.
  static const art::Registry r = [] {
    art::Registry reg;
    art::registerPieces(reg);
    art::registerBoard(reg);
    art::registerCharacters(reg);
    art::registerEffects(reg);
    art::registerBoosters(reg);
    art::registerInterface(reg);
    art::registerMap(reg);
    return reg;
  }();
  return r;
}
}  // namespace

const MapPlan& mapPlan() { return plan(); }

bool loadMapPlan(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  // Filled separately so that a bad line leaves the current plan untouched.
  MapPlan p;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    auto hash = line.find('#');
    // Cuts off comments; lines left blank are skipped below.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ws(line);
    std::string kind;
    double x, y;
    if (!(ws >> kind)) continue;
    if (!(ws >> x >> y)) {
      error = path + ":" + std::to_string(n) + ": expected <what> <fx> <fy>";
      return false;
    }
    // Levels keep file order. Other names become ornaments, where a repeated name replaces the
    // earlier position.
    if (kind == "world1.level") p.world1Levels.push_back({x, y});
    else if (kind == "world1.secret") p.world1Secret.push_back({x, y});
    else if (kind == "world2.level") p.world2Levels.push_back({x, y});
    else if (kind == "world2.secret") p.world2Secret.push_back({x, y});
    else p.ornaments[kind] = {x, y};
  }
  plan() = std::move(p);
  return true;
}

bool hasRecipe(const std::string& recipe) { return registry().count(recipe) > 0; }

std::string drawPicture(const Picture& p, std::string& error) {
  auto it = registry().find(p.recipe);
  if (it == registry().end()) {
    error = "unknown recipe '" + p.recipe + "' for " + p.name;
    return {};
  }
  std::string svg = it->second(p);
  // An unclosed group still renders, just wrongly (or not at all): refuse it.
  size_t open = 0, closed = 0;
  // The next character is checked so that tags such as <glyph> don't count as groups.
  for (size_t i = svg.find("<g"); i != std::string::npos; i = svg.find("<g", i + 2))
    if (svg[i + 2] == ' ' || svg[i + 2] == '>') ++open;
  for (size_t i = svg.find("</g>"); i != std::string::npos; i = svg.find("</g>", i + 4)) ++closed;
  if (open != closed) {
    error = p.name + ": " + std::to_string(open) + " groups opened, " + std::to_string(closed) + " closed";
    return {};
  }
  return svg;
}

}  // namespace assetgen
