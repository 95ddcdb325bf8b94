/*
 * Turns the line-based manifest text into a Manifest and answers the name and size lookups on it.
 * parseManifest cuts a line into words and picks the branch from the first one. A bad line adds an
 * error and is skipped, so later lines are still read. An atlas line stays current for the pic
 * lines below it, which makes line order matter. Errors gather in the caller's list, and
 * loadManifest succeeds only if that list is empty at the end.
 */
#include "Manifest.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

const std::vector<ResolutionClass>& resolutionClasses() {
  static const std::vector<ResolutionClass> classes = {
      {"ipadhd", 2.0}, {"ipad", 1.0}, {"iphone4", 640.0 / 768.0}};
  return classes;
}

// Rounds to the nearest pixel: 100 at 640/768 is 83.33 and gives 83. A result below 1 becomes 1,
// so small pictures never vanish in a small class.
int scaledSize(int base, double scale) {
  int v = static_cast<int>(std::lround(base * scale));
  return v < 1 ? 1 : v;
}

// The first matching argument wins. "key=" with nothing after it returns an empty string, not the
// fallback, which is used only when the key is absent.
std::string Picture::arg(const std::string& key, const std::string& fallback) const {
  const std::string prefix = key + "=";
  for (const auto& a : args)
    if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
  return fallback;
}

bool Picture::flag(const std::string& word) const {
  for (const auto& a : args)
    if (a == word) return true;
  return false;
}

int Picture::pixelWidth(double scale) const { return fixedSize ? width : scaledSize(width, scale); }
int Picture::pixelHeight(double scale) const { return fixedSize ? height : scaledSize(height, scale); }

std::string Sound::outputName() const {
  // Cuts at the last dot only, so "a.b.mp3" becomes "a.b.ogg"; a name without a dot just gets
  // ".ogg" added.
  auto dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".ogg";
}

// The pointer leads into the pictures vector, so adding a picture may leave it dangling. Null
// means no such name.
const Picture* Manifest::findPicture(const std::string& name) const {
  for (const auto& p : pictures)
    if (p.name == name) return &p;
  return nullptr;
}

const Atlas* Manifest::findAtlas(const std::string& stem) const {
  for (const auto& a : atlases)
    if (a.stem == stem) return &a;
  return nullptr;
}

namespace {

// Splits a line into words; a word may be quoted with "..." to hold blanks
// (font names such as "Magic School One.ttf").
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A # starts a comment only where a word would begin; inside a word, as in "a#b", it is kept.
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') w += line[i++];
      // Steps over the closing quote. If the quote is never closed, i ends past the line's end,
      // which the loop conditions tolerate.
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    out.push_back(w);
  }
  return out;
}

bool parseSize(const std::string& s, int& w, int& h, bool& fixed) {
  std::string t = s;
  // A trailing "!" is removed before the numbers are read: "64x64!" gives 64, 64 and fixed.
  fixed = !t.empty() && t.back() == '!';
  if (fixed) t.pop_back();
  auto x = t.find('x');
  if (x == std::string::npos) return false;
  try {
    size_t used = 0;
    w = std::stoi(t.substr(0, x), &used);
    // stoi stops quietly at the first non-digit, so the count of characters used must match the
    // whole part; "6ax4" fails here. Empty or overflowing numbers throw and end in the catch.
    if (used != x) return false;
    h = std::stoi(t.substr(x + 1), &used);
    if (used != t.size() - x - 1) return false;
  } catch (...) {
    return false;
  }
  return w > 0 && h > 0;
}

}  // namespace

Manifest parseManifest(const std::string& text, std::vector<std::string>& errors) {
  Manifest m;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  std::string atlas;
  std::set<std::string> names;
  auto fail = [&](const std::string& msg) {
    errors.push_back("line " + std::to_string(lineNo) + ": " + msg);
  };
  // One set of names serves all kinds of entry, so a sound can't share a name with a picture
  // either.
  auto unique = [&](const std::string& name) {
    if (!names.insert(name).second) {
      fail("duplicate name " + name);
      return false;
    }
    return true;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    auto w = words(line);
    if (w.empty()) continue;
    const std::string& kw = w[0];
    if (kw == "atlas") {
      if (w.size() != 2) { fail("atlas takes one name"); continue; }
      atlas = w[1];
      if (m.findAtlas(atlas)) { fail("atlas " + atlas + " declared twice"); continue; }
      // Reserves both files the atlas will produce, so a picture can't later claim the texture's
      // name.
      if (!unique(atlas + ".plist") || !unique(atlas + ".png")) continue;
      m.atlases.push_back({atlas, {}});
    } else if (kw == "pic" || kw == "file") {
      if (w.size() < 4) { fail(kw + " needs a name, a size and a recipe"); continue; }
      Picture p;
      p.name = w[1];
      p.line = lineNo;
      if (!parseSize(w[2], p.width, p.height, p.fixedSize)) { fail("bad size " + w[2]); continue; }
      p.recipe = w[3];
      p.args.assign(w.begin() + 4, w.end());
      if (kw == "pic") {
        if (atlas.empty()) { fail("pic " + p.name + " outside an atlas"); continue; }
        p.atlas = atlas;
      }
      // Comes after the size and recipe checks, so a line rejected by them doesn't reserve its
      // name.
      if (!unique(p.name)) continue;
      // Must run before the move below, which empties p.name.
      if (!p.atlas.empty()) m.atlases.back().frames.push_back(p.name);
      m.pictures.push_back(std::move(p));
    } else if (kw == "ttf") {
      if (w.size() != 5) { fail("ttf needs name, source, package, licence"); continue; }
      if (!unique(w[1])) continue;
      m.ttfs.push_back({w[1], w[2], w[3], w[4]});
    } else if (kw == "fnt") {
      if (w.size() != 6) { fail("fnt needs name, face, pixel size, style, chars"); continue; }
      BitmapFont f;
      f.name = w[1];
      f.face = w[2];
      f.style = w[4];
      f.chars = w[5];
      f.line = lineNo;
      // A number that can't be read becomes 0 and so falls into the same error as a zero or
      // negative size.
      try { f.pixelSize = std::stoi(w[3]); } catch (...) { f.pixelSize = 0; }
      if (f.pixelSize <= 0) { fail("bad pixel size " + w[3]); continue; }
      if (!unique(f.name)) continue;
      m.bitmapFonts.push_back(f);
    } else if (kw == "sound" || kw == "music") {
      if (w.size() != 3) { fail(kw + " needs a name and a recipe"); continue; }
      Sound s;
      s.name = w[1];
      s.recipe = w[2];
      s.music = kw == "music";
      s.line = lineNo;
      if (!unique(s.name)) continue;
      m.sounds.push_back(s);
    } else {
      fail("unknown keyword " + kw);
    }
  }
  // Faces are checked only after the last line, so a fnt may stand above the ttf it uses. These
  // errors therefore follow the others, whatever their line.
  for (const auto& f : m.bitmapFonts) {
    bool found = false;
    for (const auto& t : m.ttfs) found = found || t.name == f.face;
    if (!found) errors.push_back("line " + std::to_string(f.line) + ": unknown face " + f.face);
  }
  return m;
}

bool loadManifest(const std::string& path, Manifest& out, std::vector<std::string>& errors) {
  std::ifstream f(path);
  if (!f) {
    errors.push_back("cannot read " + path);
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  // The result is handed over even when there are errors, holding the entries that parsed.
  out = parseManifest(ss.str(), errors);
  return errors.empty();
}

}  // namespace assetgen
