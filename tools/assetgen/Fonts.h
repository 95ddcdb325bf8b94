// Bitmap fonts in the BMFont text format, drawn from our TrueType faces.
#pragma once

#include <string>

#include "Manifest.h"
#include "Raster.h"

namespace assetgen {

struct FontOutput {
  std::string fnt;     // text of the .fnt file
  std::string pageName;
  Surface page;
};

// Draws `font` with the glyphs of the TrueType file at `ttfPath`.
bool buildBitmapFont(const BitmapFont& font, const std::string& ttfPath, FontOutput& out,
                     std::string& error);

// The page file name of a bitmap font: "font.fnt" -> "font_0.png".
std::string fontPageName(const std::string& fntName);

}  // namespace assetgen
