// The game's application icon (menus, launchers, the software centre): a
// crescent moon over a glowing potion bottle on a night-blue tile. One SVG,
// rendered at each size of the desktop's icon theme.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// The icon's SVG document, 256 x 256 units.
std::string appIconSvg();

// The sizes in pixels of the "hicolor" theme the icon is installed in.
const std::vector<int>& appIconSizes();

// Writes <dir>/hicolor/<n>x<n>/apps/<name>.png for every size and
// <dir>/hicolor/scalable/apps/<name>.svg. False with `error` on failure.
bool writeAppIcons(const std::string& dir, const std::string& name, std::string& error);

}  // namespace assetgen
