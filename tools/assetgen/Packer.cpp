/*
 * Lays out atlas frames on shelves and writes the layout as JSON. pack tries two texture widths on
 * copies of the items, then puts the better copy back with x and y filled in. plistJson reads
 * those positions, so it has to run after pack.
 */
#include "Packer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace assetgen {

PackResult pack(std::vector<PackItem>& items, int padding) {
  PackResult r;
  if (items.empty()) return r;
  double area = 0;
  int widest = 0;
  for (const auto& it : items) {
    area += double(it.w + padding) * (it.h + padding);
    widest = std::max(widest, it.w + 2 * padding);
  }
  // Ten 100x100 frames with padding 2 have area 104040, or 119646 with the 15% allowance, so w
  // goes from 64 to 512.
  int w = 64;
  while (w < widest || double(w) * w < area * 1.15) w *= 2;
  // A power-of-two width with wasted height is worse than half the width;
  // try both and keep the smaller texture.
  auto place = [&](int texW, std::vector<PackItem>& out) {
    // Sorts indexes rather than items, so the caller's order survives.
    std::vector<size_t> order(out.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return out[a].h != out[b].h ? out[a].h > out[b].h : out[a].w > out[b].w;
    });
    int x = padding, y = padding, shelf = 0;
    for (size_t i : order) {
      auto& it = out[i];
      // A frame that ends exactly at the limit, padding included, still fits.
      if (x + it.w + padding > texW) {
        x = padding;
        y += shelf + padding;
        shelf = 0;
      }
      it.x = x;
      it.y = y;
      x += it.w + padding;
      shelf = std::max(shelf, it.h);
    }
    return y + shelf + padding;
  };
  std::vector<PackItem> wide = items, narrow = items;
  int hw = place(w, wide);
  // -1 marks a half width too narrow for the widest frame.
  int hn = w / 2 >= widest ? place(w / 2, narrow) : -1;
  if (hn > 0 && double(w / 2) * hn < double(w) * hw) {
    items = narrow;
    r.width = w / 2;
    r.height = hn;
  } else {
    items = wide;
    r.width = w;
    r.height = hw;
  }
  return r;
}

std::string plistJson(const std::string& texture, const std::vector<PackItem>& items) {
  std::string s = "{\"texture\": \"" + texture + "\", \"frames\": {";
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    s += (i ? ",\n  \"" : "\n  \"") + it.name + "\": {\"x\": " + std::to_string(it.x) +
         ", \"y\": " + std::to_string(it.y) + ", \"w\": " + std::to_string(it.w) +
         ", \"h\": " + std::to_string(it.h) + "}";
  }
  return s + "\n}}\n";
}

}  // namespace assetgen
