// Pictures in memory (Cairo image surfaces), SVG rendering with librsvg and
// PNG reading and writing.
#pragma once

#include <cairo/cairo.h>

#include <memory>
#include <string>

namespace assetgen {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::shared_ptr<cairo_surface_t>;

Surface makeSurface(int w, int h);  // transparent ARGB32
Surface wrap(cairo_surface_t* s);   // takes ownership
int width(const Surface& s);
int height(const Surface& s);

// Renders an SVG document into a w x h picture (the document is stretched to it).
Surface renderSvg(const std::string& svg, int w, int h, std::string& error);

bool writePng(const Surface& s, const std::string& path, std::string& error);
Surface readPng(const std::string& path);

// Width and height from a PNG file's header; false when it is no PNG.
bool pngSize(const std::string& path, int& w, int& h);

}  // namespace assetgen
