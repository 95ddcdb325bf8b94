/*
 * Wraps cairo and librsvg for drawing SVG text into surfaces and for moving surfaces to and from
 * PNG files. Failures come back as a null Surface or false, with a message where the function
 * takes an error string. pngSize reads a file's dimensions without decoding it.
 */
#include "Raster.h"

#include <librsvg/rsvg.h>

#include <cstdio>
#include <filesystem>

namespace assetgen {

Surface wrap(cairo_surface_t* s) { return Surface(s, SurfaceDeleter{}); }

Surface makeSurface(int w, int h) { return wrap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)); }

int width(const Surface& s) { return cairo_image_surface_get_width(s.get()); }
int height(const Surface& s) { return cairo_image_surface_get_height(s.get()); }

Surface renderSvg(const std::string& svg, int w, int h, std::string& error) {
  GError* gerr = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerr);
  if (!handle) {
    error = gerr ? gerr->message : "librsvg could not read the document";
    if (gerr) g_error_free(gerr);
    return nullptr;
  }
  Surface s = makeSurface(w, h);
  cairo_t* cr = cairo_create(s.get());
  // The document is scaled to fit this rectangle with its proportions kept.
  RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
  bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerr);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!ok) {
    error = gerr ? gerr->message : "librsvg could not render the document";
    if (gerr) g_error_free(gerr);
    return nullptr;
  }
  // Finishes pending drawing, so code that reads the pixels directly sees the final image.
  cairo_surface_flush(s.get());
  return s;
}

bool writePng(const Surface& s, const std::string& path, std::string& error) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Write beside and rename, so a reader never sees half a file.
  std::string tmp = path + ".tmp";
  // A failed write touches only the temporary file; an earlier picture at path stays as it was.
  cairo_status_t st = cairo_surface_write_to_png(s.get(), tmp.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot write ") + path + ": " + cairo_status_to_string(st);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = "cannot rename " + tmp + ": " + ec.message();
    return false;
  }
  return true;
}

Surface readPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // cairo returns an error surface rather than null, so the status must be asked, and the surface,
  // not yet wrapped, destroyed by hand.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return wrap(s);
}

bool pngSize(const std::string& path, int& w, int& h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Holds the 8-byte signature, the IHDR chunk's length and type, then width and height.
  unsigned char b[24];
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (b[i] != sig[i]) return false;
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
  // PNG stores numbers high byte first: 0, 0, 2, 0 is 512.
  w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

}  // namespace assetgen
