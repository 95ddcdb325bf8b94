#pragma once
// `nocturna --edit [LEVEL]`: the level editor (desktop, mouse). A 9 x 9 grid
// painted with the level table's cell codes (a random piece, holes, webs,
// cocoons, potions, the fire and the crystal ball, bats, ice, frogs,
// spiders, penguins, walls of one to five layers, time bombs), every
// header value of the record with - and + (the limiter and its kind, the
// target, the mission, the colours in play, enemy lives, potions, bombs'
// chance and countdown, orders), undo and redo. Beside it the bots'
// estimate of the level as it stands (greedy and random: win rate, median
// score over target, moves used, the star split over 200 games), asked
// again of `nocturna-sim estimate` in the background a moment after each
// change (a run under way is stopped when the level changes again), with
// a warning when the level leaves the campaign's band. "Play" plays the
// level being edited on the real play screen (leaving it comes back here);
// "Save" writes the record in the level table's format to the file given
// by --save; without it, it replaces the level's record in
// assets/levels/levels.txt of the checkout the game was built from (when
// that is there), else writes <data folder>/levels/level-N.txt.

#include "game/leveldata/LevelTable.h"

#include <memory>
#include <string>

namespace engine {
class Scene;
}

namespace LevelEditor {

// The buttons' tags (scripts press them): cell (x, y) is kTagCell + 9y + x,
// the brush of code C kTagBrush + C, the header field i's - and +
// kTagField + 2i and + 1, then Undo, Redo, Play and Save.
constexpr int kTagCell = 100, kTagBrush = 200, kTagField = 300, kTagUndo = 400, kTagRedo = 401, kTagPlay = 402,
              kTagSave = 403;

// Takes over the world map's place: the editor shows from now on whenever
// the map would. `saveTo` "" for the default file.
void open(int level, const std::string& saveTo);

// For tests and the screenshot: the record being edited and the estimate's text.
const LevelTable::Record& record();
std::string estimateText();

} // namespace LevelEditor
