// Packs atlas frames into one texture: shelves of frames sorted by height,
// with a little padding so filtering never bleeds a neighbour in.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct PackItem {
  std::string name;
  int w = 0, h = 0;
  int x = 0, y = 0;  // filled in by pack
};

struct PackResult {
  int width = 0, height = 0;
};

// Places every item; the texture width is a power of two chosen from the
// total area, the height is whatever the shelves need.
PackResult pack(std::vector<PackItem>& items, int padding);

// The atlas description the game reads (our own JSON, one entry per frame).
std::string plistJson(const std::string& texture, const std::vector<PackItem>& items);

}  // namespace assetgen
