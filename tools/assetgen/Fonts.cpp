/*
 * Draws the wanted characters of one TrueType face onto a single packed page and describes them as
 * BMFont text; the caller writes both to disk. Glyphs are measured first, then packed, then
 * painted, because the page size is known only after packing. FreeType opens the face and Cairo
 * measures and draws with it, so the face must stay open while Cairo can still use it. Effect
 * sizes are kept in em and scale with the pixel size.
 */
#include "Fonts.h"

#include <cairo/cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Packer.h"

namespace assetgen {

// Generator.cpp also calls this to look up the page's stamp before the font is drawn, so the
// result must depend on the .fnt name alone. Without a dot the suffix is just added: "score" gives
// "score_0.png".
std::string fontPageName(const std::string& fntName) {
  auto dot = fntName.rfind('.');
  return (dot == std::string::npos ? fntName : fntName.substr(0, dot)) + "_0.png";
}

namespace {

struct Look {
  double outline;        // outline width in em
  double shadowX, shadowY, shadowAlpha;
  double top[3], mid[3], bottom[3];  // fill gradient
  double edge[3];                    // outline colour
};

// Any style other than "numbers" gets the message look, so an unknown style is not an error.
Look lookFor(const std::string& style) {
  if (style == "numbers")  // score pop-ups: gold figures with a black rim
    return {0.10, 0.03, 0.05, 0.6, {1, 0.98, 0.78}, {1, 0.8, 0.2}, {0.93, 0.45, 0.06}, {0, 0, 0}};
  // floating messages: warm candle light on a deep purple rim
  return {0.075, 0.025, 0.045, 0.55, {1, 0.97, 0.85}, {1, 0.72, 0.28}, {0.95, 0.35, 0.1}, {0.17, 0.04, 0.24}};
}

}  // namespace

bool buildBitmapFont(const BitmapFont& font, const std::string& ttfPath, FontOutput& out,
                     std::string& error) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) {
    error = "FreeType did not start";
    return false;
  }
  FT_Face face;
  if (FT_New_Face(lib, ttfPath.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    error = "cannot open " + ttfPath;
    return false;
  }
  const Look look = lookFor(font.style);
  const double px = font.pixelSize;
  const double ol = look.outline * px;
  // Room for outline and shadow around the bare glyph, plus two spare pixels. The "numbers" look
  // at 50 pixels has outline 5 and shadow 2.5, so ceil(7.5) + 2 = 10.
  const int pad = static_cast<int>(std::ceil(ol + std::max(look.shadowX, look.shadowY) * px)) + 2;

  std::vector<unsigned> codes;
  // Text other than "ascii" is taken byte by byte, so no code exceeds 255.
  if (font.chars == "ascii")
    for (unsigned c = 32; c < 127; ++c) codes.push_back(c);
  else
    for (unsigned char c : font.chars) codes.push_back(c);

  cairo_font_face_t* cface = cairo_ft_font_face_create_for_ft_face(face, 0);
  // Cairo may keep the face in its caches after we are done with it: it
  // closes the FreeType face itself when the last reference goes. The
  // library is left open for the same reason (one per font, a few bytes).
  static const cairo_user_data_key_t key{};
  cairo_font_face_set_user_data(cface, &key, face,
                                [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
  cairo_matrix_t fm, ctm;
  cairo_matrix_init_scale(&fm, px, px);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* sf = cairo_scaled_font_create(cface, &fm, &ctm, fo);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(sf, &fe);

  struct Glyph {
    unsigned code;
    unsigned long index;
    cairo_text_extents_t ext;
    int w, h, ox, oy;  // bitmap size and its offset from pen/baseline
  };
  std::vector<Glyph> glyphs;
  std::vector<PackItem> items;
  for (unsigned code : codes) {
    unsigned long gi = FT_Get_Char_Index(face, code);
    // Index 0 means the face lacks the character, which is then left out; space stays because text
    // needs its advance.
    if (!gi && code != ' ') continue;
    Glyph g{code, gi, {}, 0, 0, 0, 0};
    cairo_glyph_t cg{gi, 0, 0};
    cairo_scaled_font_glyph_extents(sf, &cg, 1, &g.ext);
    if (g.ext.width <= 0 || g.ext.height <= 0) {
      g.w = g.h = 0;
    } else {
      // Bounds grow outward to whole pixels before padding. x_bearing 1.3, width 10.2 and pad 10
      // give ox = 1 - 10 = -9 and w = 12 + 10 + 9 = 31.
      g.ox = static_cast<int>(std::floor(g.ext.x_bearing)) - pad;
      g.oy = static_cast<int>(std::floor(g.ext.y_bearing)) - pad;
      g.w = static_cast<int>(std::ceil(g.ext.x_bearing + g.ext.width)) + pad - g.ox;
      g.h = static_cast<int>(std::ceil(g.ext.y_bearing + g.ext.height)) + pad - g.oy;
    }
    glyphs.push_back(g);
    // Blank glyphs still get a 1x1 item, since the drawing loop pairs items[i] with glyphs[i] by
    // index.
    items.push_back({std::to_string(code), std::max(g.w, 1), std::max(g.h, 1)});
  }
  PackResult pr = pack(items, 2);
  Surface page = makeSurface(pr.width, pr.height);
  cairo_t* cr = cairo_create(page.get());
  cairo_set_scaled_font(cr, sf);
  const double ascent = std::ceil(fe.ascent), lineHeight = std::ceil(fe.ascent + fe.descent + 0.1 * px);

  std::string chars;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    const PackItem& it = items[i];
    if (g.w > 0) {
      double bx = it.x - g.ox, by = it.y - g.oy;  // pen position on the page
      cairo_glyph_t cg{g.index, bx, by};
      cairo_save(cr);
      cairo_rectangle(cr, it.x, it.y, g.w, g.h);
      cairo_clip(cr);
      // Shadow, outline, then the lit fill.
      cairo_new_path(cr);
      cairo_glyph_t sh{g.index, bx + look.shadowX * px, by + look.shadowY * px};
      cairo_glyph_path(cr, &sh, 1);
      cairo_set_source_rgba(cr, 0, 0, 0, look.shadowAlpha);
      // Half of a stroke falls inside the glyph, so double width leaves ol visible outside; the
      // later fill covers the inner half.
      cairo_set_line_width(cr, 2 * ol);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
      cairo_fill(cr);
      cairo_glyph_path(cr, &cg, 1);
      cairo_set_source_rgb(cr, look.edge[0], look.edge[1], look.edge[2]);
      cairo_stroke_preserve(cr);
      // The gradient hangs on the baseline, not on the glyph's own box, so letters of different
      // height share the same colour at the same level.
      cairo_pattern_t* grad = cairo_pattern_create_linear(0, by - fe.ascent * 0.8, 0, by + fe.descent * 0.3);
      cairo_pattern_add_color_stop_rgb(grad, 0, look.top[0], look.top[1], look.top[2]);
      cairo_pattern_add_color_stop_rgb(grad, 0.5, look.mid[0], look.mid[1], look.mid[2]);
      cairo_pattern_add_color_stop_rgb(grad, 1, look.bottom[0], look.bottom[1], look.bottom[2]);
      cairo_set_source(cr, grad);
      cairo_fill(cr);
      cairo_pattern_destroy(grad);
      // A thin highlight along the upper left of each stroke.
      cairo_glyph_t hl{g.index, bx - 0.012 * px, by - 0.018 * px};
      cairo_glyph_path(cr, &hl, 1);
      // With both copies in one path, the even-odd rule paints only where exactly one of them
      // lies.
      cairo_glyph_path(cr, &cg, 1);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    // BMFont measures yoffset from the top of the line: ascent 40 and oy -35 give 5. Drawn glyphs
    // advance by one extra outline width so that rims do not crowd; blank ones keep the plain
    // advance.
    chars += "char id=" + std::to_string(g.code) + " x=" + std::to_string(g.w ? it.x : 0) +
             " y=" + std::to_string(g.w ? it.y : 0) + " width=" + std::to_string(g.w) +
             " height=" + std::to_string(g.h) + " xoffset=" + std::to_string(g.w ? g.ox : 0) +
             " yoffset=" + std::to_string(g.w ? static_cast<int>(ascent) + g.oy : 0) +
             " xadvance=" + std::to_string(static_cast<int>(std::lround(g.ext.x_advance + (g.w ? ol : 0)))) +
             " page=0 chnl=15\n";
  }
  cairo_destroy(cr);
  cairo_surface_flush(page.get());

  // Read before the Cairo objects are released below, because that may close the face.
  std::string faceName = face->family_name ? face->family_name : "font";
  out.pageName = fontPageName(font.name);
  out.page = page;
  out.fnt = "info face=\"" + faceName + "\" size=" + std::to_string(font.pixelSize) +
            " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2\n" +
            "common lineHeight=" + std::to_string(static_cast<int>(lineHeight)) +
            " base=" + std::to_string(static_cast<int>(ascent)) + " scaleW=" + std::to_string(pr.width) +
            " scaleH=" + std::to_string(pr.height) + " pages=1 packed=0\n" + "page id=0 file=\"" + out.pageName +
            "\"\n" + "chars count=" + std::to_string(glyphs.size()) + "\n" + chars;
  cairo_scaled_font_destroy(sf);
  cairo_font_options_destroy(fo);
  cairo_font_face_destroy(cface);
  return true;
}

}  // namespace assetgen
