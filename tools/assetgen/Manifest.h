// The asset manifest: every picture, atlas, font and sound the game loads by
// name, with the size and the drawing recipe of each picture. The generator
// draws from it and the asset tests check the output against it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// A resolution class folder and the scale its pictures are drawn at,
// relative to the "ipad" class (design width 768) in which the manifest
// gives sizes.
struct ResolutionClass {
  std::string folder;
  double scale;
};

// ipadhd is twice ipad; iphone4 follows its design width (640 / 768).
const std::vector<ResolutionClass>& resolutionClasses();

// Pixel size of a manifest size in a class: round(size * scale), at least 1.
int scaledSize(int base, double scale);

struct Picture {
  std::string name;               // file and frame name, e.g. "OrbeAzul.png"
  int width = 0, height = 0;      // in "ipad" pixels
  bool fixedSize = false;         // same pixel size in every class ("64x64!")
  std::string atlas;              // atlas stem ("BoardOrbs") or empty
  std::string recipe;             // drawing recipe
  std::vector<std::string> args;  // its arguments
  int line = 0;

  // "key=value" argument lookup; plain words are flags.
  std::string arg(const std::string& key, const std::string& fallback = "") const;
  bool flag(const std::string& word) const;
  int pixelWidth(double scale) const;
  int pixelHeight(double scale) const;
};

struct TrueTypeFont {
  std::string name;    // name the game uses, e.g. "Arial-BoldMT.ttf"
  std::string source;  // installed font file it is copied from
  std::string package; // Debian package that ships it
  std::string licence;
};

struct BitmapFont {
  std::string name;    // "font.fnt"
  std::string face;    // name of a TrueTypeFont
  int pixelSize = 0;   // em size in pixels (same in every class: the game
                       // scales bitmap labels by sizeM itself)
  std::string style;   // look of the glyphs
  std::string chars;   // "ascii" or an explicit list
  int line = 0;
};

struct Sound {
  std::string name;    // name the game plays, e.g. "ButtonPressed.mp3"
  std::string recipe;
  bool music = false;
  int line = 0;
  // File we write: same stem, ".ogg".
  std::string outputName() const;
};

struct Atlas {
  std::string stem;                 // "BoardOrbs" -> "BoardOrbs.plist" + "BoardOrbs.png"
  std::vector<std::string> frames;  // picture names in manifest order
  std::string plistName() const { return stem + ".plist"; }
  std::string textureName() const { return stem + ".png"; }
};

struct Manifest {
  std::vector<Picture> pictures;
  std::vector<Atlas> atlases;
  std::vector<TrueTypeFont> ttfs;
  std::vector<BitmapFont> bitmapFonts;
  std::vector<Sound> sounds;

  const Picture* findPicture(const std::string& name) const;
  const Atlas* findAtlas(const std::string& stem) const;
};

// Parses the manifest text. Errors (unknown keyword, bad size, duplicate
// name) are appended to `errors` with their line number; the rest is kept.
Manifest parseManifest(const std::string& text, std::vector<std::string>& errors);
bool loadManifest(const std::string& path, Manifest& out, std::vector<std::string>& errors);

}  // namespace assetgen
