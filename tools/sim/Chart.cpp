/*
 * Draws two PNG pictures with Cairo from figures the caller has already worked out: bars with a
 * star line per level, and a logarithmic curve of score over target. Both drawing functions take
 * the same path: startPicture makes the surface and context, the body paints layer over layer, and
 * finish writes the file and frees everything. Later strokes cover earlier ones, so the order of
 * the blocks decides what stays visible. Line width, dash pattern and colour live in the Cairo
 * context and carry over from block to block until they are set again.
 */
#include "Chart.h"

#include "BotCommands.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace sim {

namespace {

// Channels run from 0 to 1, as Cairo takes them, not from 0 to 255.
struct Rgb {
    double r, g, b;
};
// The game's night palette.
constexpr Rgb kBackground{0.10, 0.08, 0.16};
constexpr Rgb kPlot{0.14, 0.11, 0.22};
constexpr Rgb kGrid{0.30, 0.26, 0.40};
constexpr Rgb kText{0.93, 0.90, 0.97};
constexpr Rgb kDim{0.62, 0.58, 0.70};
constexpr Rgb kBar{0.56, 0.38, 0.86};
constexpr Rgb kBarBreaks{0.90, 0.33, 0.24};
// The score curve also uses this colour for the target line and the designed levels' dots, so a
// change here shows in both pictures.
constexpr Rgb kStars{0.98, 0.66, 0.16};
constexpr Rgb kMark{0.42, 0.80, 0.62};
constexpr Rgb kTarget{0.85, 0.85, 0.45};

constexpr int kWidth = 1800, kHeight = 860;
// The margins leave a plot of 1640 by 535 with its bottom edge at y 770. The tall top margin holds
// the title, two caption lines and four rows of mechanic names.
constexpr double kLeft = 80, kRight = 80, kTop = 235, kBottom = 90;

void colour(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// y is the baseline. alignX is the share of the text's width that lies left of x: 0 starts at x,
// 0.5 centres on it, 1 ends there. A text 30 wide at x 70 with alignX 1 starts at 40.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, Rgb c, double alignX = 0,
          bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    colour(cr, c);
    cairo_move_to(cr, x - alignX * e.x_advance, y);
    cairo_show_text(cr, s.c_str());
}

// A picture of the background's colour with the plot's area filled in.
cairo_t* startPicture(cairo_surface_t*& surface, int width, int height, double left, double top, double plotW,
                      double plotH) {
    // The caller gets two things to hand on to finish: the context as the return value and the
    // surface through the reference.
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    colour(cr, kBackground);
    cairo_paint(cr);
    colour(cr, kPlot);
    cairo_rectangle(cr, left, top, plotW, plotH);
    cairo_fill(cr);
    return cr;
}

// Writes the picture and lets go of Cairo's and fontconfig's state.
bool finish(cairo_surface_t* surface, cairo_t* cr, const std::string& path, std::string& error) {
    // Dropping the context leaves the surface alive, since the creator's own reference is still
    // held; it has to last until the PNG is written.
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    // Cairo keeps its font faces and fontconfig its configuration for the
    // process; a chart is drawn once, so give them back.
    cairo_debug_reset_static_data();
    // Cairo's cached fonts refer to fontconfig data, so fontconfig is shut down after Cairo's
    // reset, and both come after the last Cairo object is destroyed. The status is a plain value
    // and can still be read below.
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace

// Levels are placed by their index in chart.levels, not by their number, so a chart of only some
// levels has no holes.
bool drawChart(const Chart& chart, const std::string& path, std::string& error) {
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    const double bottom = kTop + plotH;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = startPicture(surface, kWidth, kHeight, kLeft, kTop, plotW, plotH);

    // Slots: one per level, and a gap of three before the secret levels.
    const size_t n = chart.levels.size();
    const double gap = chart.firstSecret < n ? 3 : 0;
    // At least one slot, so that an empty chart does not divide by zero. With 120 regular and 20
    // secret levels there are 143 slots, each about 11.5 wide.
    const double slots = std::max(1.0, static_cast<double>(n) + gap);
    const double slot = plotW / slots;
    // Gives the left edge of a level's slot; callers add slot / 2 for the middle or slot for the
    // right edge.
    auto slotX = [&](size_t i) { return kLeft + slot * (static_cast<double>(i) + (i >= chart.firstSecret ? gap : 0)); };

    // Horizontal grid: win rate every 20 %, stars on the right.
    cairo_set_line_width(cr, 1);
    // y grows downwards, so heights are taken off bottom: 20 % lies at 770 - 107 = 663. The 5
    // added for the label sets its baseline a little lower, so that the digits sit level with the
    // line.
    for (int p = 0; p <= 100; p += 20) {
        const double y = bottom - plotH * p / 100.0;
        colour(cr, kGrid);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kLeft + plotW, y);
        cairo_stroke(cr);
        text(cr, kLeft - 10, y + 5, std::to_string(p) + " %", 14, kDim, 1);
    }
    for (int s = 0; s <= 3; ++s) text(cr, kLeft + plotW + 10, bottom - plotH * s / 3.0 + 5, std::to_string(s), 14, kStars);
    text(cr, kLeft - 60, kTop - 14, "greedy wins", 14, kBar);
    text(cr, kLeft + plotW + 10, kTop - 14, "stars", 14, kStars);

    // The bars.
    for (size_t i = 0; i < n; ++i) {
        const ChartLevel& l = chart.levels[i];
        const double h = plotH * std::clamp(l.winRate, 0.0, 1.0);
        colour(cr, l.breaksTarget ? kBarBreaks : kBar);
        // The bar fills 76 % of its slot with 12 % free on each side. A win rate of 0 still gets a
        // sliver one unit high.
        cairo_rectangle(cr, slotX(i) + slot * 0.12, bottom - h, slot * 0.76, std::max(h, 1.0));
        cairo_fill(cr);
    }

    // Stretch ends, over the bars.
    for (size_t i = 0; i < n; ++i) {
        if (!chart.levels[i].stretchEnd) continue;
        // The right edge of the slot, so the line falls between this level and the next.
        const double x = slotX(i) + slot;
        colour(cr, kDim, 0.9);
        cairo_move_to(cr, x, kTop);
        cairo_line_to(cr, x, bottom);
        cairo_stroke(cr);
    }

    // Levels below their target, also where the bar is too short to see.
    for (size_t i = 0; i < n; ++i) {
        if (!chart.levels[i].breaksTarget) continue;
        const double x = slotX(i) + slot / 2;
        colour(cr, kBarBreaks);
        cairo_move_to(cr, x, bottom + 2);
        cairo_line_to(cr, x - 4, bottom + 9);
        cairo_line_to(cr, x + 4, bottom + 9);
        cairo_close_path(cr);
        cairo_fill(cr);
    }

    // The difficulty targets: 80 % over levels 1-20, 25 % over the
    // regular levels.
    const double dash[] = {8, 6};
    // The dashes stay on for every later stroke until the reset after the loop.
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.5);
    // n stands for "none found", and the loop below then skips that target. Levels 1 to 30 give 19
    // and 29; a chart of levels 30 to 40 keeps n for the early target and draws only the 25 %
    // line.
    size_t lastEarly = n, lastRegular = n;
    for (size_t i = 0; i < n; ++i) {
        if (chart.levels[i].level <= 20) lastEarly = i;
        if (i < chart.firstSecret) lastRegular = i;
    }
    struct Line {
        int percent;
        size_t last;
        const char* label;
    };
    for (const Line& line : {Line{80, lastEarly, "80 %"}, Line{25, lastRegular, "25 %"}}) {
        if (line.last >= n) continue;
        const double y = bottom - plotH * line.percent / 100.0;
        colour(cr, kTarget, 0.95);
        cairo_move_to(cr, slotX(0), y);
        cairo_line_to(cr, slotX(line.last) + slot, y);
        cairo_stroke(cr);
        const double x = slotX(line.last) + slot + 6;
        // The label is measured with the font, weight and size that text() uses further down; if
        // the two differ, the patch behind the label no longer fits it.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 13);
        cairo_text_extents_t e;
        cairo_text_extents(cr, line.label, &e);
        // A nearly opaque patch of background keeps the label readable over bars and grid lines.
        colour(cr, kBackground, 0.85);
        cairo_rectangle(cr, x - 3, y - 12, e.x_advance + 6, 17);
        cairo_fill(cr);
        text(cr, x, y + 1, line.label, 13, kTarget, 0, true);
    }
    cairo_set_dash(cr, nullptr, 0, 0);

    // Mean stars.
    cairo_set_line_width(cr, 2.2);
    colour(cr, kStars);
    bool started = false;
    for (size_t i = 0; i < n; ++i) {
        // Lifts the pen at the first secret level, so that no line is drawn across the gap.
        if (i == chart.firstSecret) started = false;
        const double x = slotX(i) + slot / 2;
        const double y = bottom - plotH * std::clamp(chart.levels[i].meanStars, 0.0, 3.0) / 3.0;
        if (!started) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        started = true;
    }
    cairo_stroke(cr);
    for (size_t i = 0; i < n; ++i) {
        const double x = slotX(i) + slot / 2;
        const double y = bottom - plotH * std::clamp(chart.levels[i].meanStars, 0.0, 3.0) / 3.0;
        // The stroke or fill before has cleared the path; otherwise the arc would begin with a
        // line from the last point.
        cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
    }

    // Level numbers under the axis.
    for (size_t i = 0; i < n; ++i)
        if (!chart.levels[i].label.empty())
            text(cr, slotX(i) + slot / 2, bottom + 24, chart.levels[i].label, 13, kDim, 0.5);
    if (chart.firstSecret < n) text(cr, slotX(chart.firstSecret), bottom + 48, "secret levels", 14, kDim);
    text(cr, kLeft, bottom + 48, "regular levels", 14, kDim);

    // First appearances: a line down the plot and the names above it,
    // stacked where they crowd.
    std::map<size_t, std::vector<std::string>> byIndex;
    // Marks are gathered by slot, so mechanics that share a first level share one label. A mark
    // whose level is not in the chart is dropped. The map's order runs from left to right, which
    // the row choice below relies on.
    for (const ChartMark& m : chart.marks)
        for (size_t i = 0; i < n; ++i)
            if (chart.levels[i].level == m.level) byIndex[i].push_back(m.text);
    // Far to the left, so the first mark begins in row 0.
    double lastX = -1e9;
    int row = 0;
    cairo_set_line_width(cr, 1.2);
    for (const auto& [i, names] : byIndex) {
        const double x = slotX(i) + slot / 2;
        // A label less than 120 from the one before goes one row down, and after the fourth row
        // back to the top. Marks at x 100, 150 and 300 get rows 0, 1 and 0.
        row = x - lastX < 120 ? (row + 1) % 4 : 0;
        lastX = x;
        std::string joined;
        for (const auto& s : names) joined += (joined.empty() ? "" : ", ") + s;
        // Row 0 is the highest, at y 123, and row 3 the lowest, at 213, just above the plot.
        const double labelY = kTop - 22 - 30 * (3 - row);
        colour(cr, kMark, 0.75);
        cairo_move_to(cr, x, labelY + 6);
        cairo_line_to(cr, x, bottom);
        cairo_stroke(cr);
        text(cr, x + 4, labelY, joined + " (" + chart.levels[i].name + ")", 13, kMark);
    }

    text(cr, kLeft, 34, chart.title, 20, kText, 0, true);
    text(cr, kLeft, 60,
         "bars: the greedy bot's win rate (red, and a red mark under the axis: below its target); line: mean stars; "
         "green: a mechanic's first level",
         14, kDim);
    text(cr, kLeft, 80,
         "dashed: the targets, 80 % wins on levels 1-20 and 25 % on the other regular levels (the last of each "
         "stretch, at the grey lines, excepted)",
         14, kDim);

    return finish(surface, cr, path, error);
}

bool drawScoreCurve(const ScoreCurve& curve, const std::string& path, std::string& error) {
    constexpr int width = 1800, height = 620;
    constexpr double left = 80, right = 40, top = 110, bottomMargin = 80;
    // The axis runs from half the target to 32 times it, a doubling per
    // grid line; a point beyond is drawn at the top as an arrow.
    constexpr double lowest = 0.5, highest = 32;
    const double plotW = width - left - right, plotH = height - top - bottomMargin;
    const double bottom = top + plotH;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = startPicture(surface, width, height, left, top, plotW, plotH);

    // Equal factors take equal heights: the plot spans six doublings of about 71.7 each, so a
    // ratio of 1 lies one step above the bottom. The clamp also keeps a ratio of 0 away from the
    // logarithm.
    auto yOf = [&](double ratio) {
        const double r = std::clamp(ratio, lowest, highest);
        return bottom - plotH * std::log(r / lowest) / std::log(highest / lowest);
    };
    const size_t n = curve.levels.size();
    const double gap = curve.firstSecret < n ? 3 : 0;
    const double slot = plotW / std::max(1.0, static_cast<double>(n) + gap);
    // Unlike slotX in drawChart, this gives the middle of the slot.
    auto xOf = [&](size_t i) {
        return left + slot * (static_cast<double>(i) + (i >= curve.firstSecret ? gap : 0) + 0.5);
    };

    // The band, then the grid.
    colour(cr, kMark, 0.16);
    // The upper edge has the smaller y, so the height is the low bound's y minus the high one's. A
    // band of 1.2 to 4 reaches from about y 325 to 450.
    cairo_rectangle(cr, left, yOf(curve.bandHigh), plotW, yOf(curve.bandLow) - yOf(curve.bandHigh));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    for (double r = lowest; r <= highest * 1.001; r *= 2) {
        const double y = yOf(r);
        colour(cr, kGrid);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, left + plotW, y);
        cairo_stroke(cr);
        // The cast to int would turn 0.5 into 0, so that label is written out.
        const std::string s = r < 1 ? "0.5" : std::to_string(static_cast<int>(r));
        text(cr, left - 10, y + 5, s + " x", 14, kDim, 1);
    }
    const double dash[] = {8, 6};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.5);
    for (double r : {1.0, curve.bandLow, curve.bandHigh}) {
        // A band edge that equals 1 takes the target's colour.
        colour(cr, r == 1.0 ? kStars : kMark, 0.9);
        cairo_move_to(cr, left, yOf(r));
        cairo_line_to(cr, left + plotW, yOf(r));
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0);

    // The curve: a line through every level, designed levels as dots,
    // fixed rows as rings, levels off the band in red.
    cairo_set_line_width(cr, 1.6);
    colour(cr, kBar);
    for (size_t i = 0; i < n; ++i) {
        // The first secret level starts a new piece of the line, as in the star line of the other
        // chart.
        if (i == 0 || i == curve.firstSecret) cairo_move_to(cr, xOf(i), yOf(curve.levels[i].ratio));
        else cairo_line_to(cr, xOf(i), yOf(curve.levels[i].ratio));
    }
    cairo_stroke(cr);
    for (size_t i = 0; i < n; ++i) {
        const CurveLevel& l = curve.levels[i];
        const double x = xOf(i), y = yOf(l.ratio);
        // Being off the band wins over being fixed, and designed levels in the band get what is
        // left.
        colour(cr, l.outOfBand ? kBarBreaks : l.fixed ? kText : kStars);
        // yOf has already held the point at the top edge, so the arrow is what shows that the real
        // value is higher. A ratio of exactly 32 stays a dot or ring, and one below 0.5 sits on
        // the bottom edge without an arrow.
        if (l.ratio > highest) {
            cairo_move_to(cr, x, y - 7);
            cairo_line_to(cr, x - 5, y + 2);
            cairo_line_to(cr, x + 5, y + 2);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else if (l.fixed) {
            cairo_set_line_width(cr, 1.6);
            cairo_arc(cr, x, y, 3.4, 0, 2 * M_PI);
            cairo_stroke(cr);
        } else {
            cairo_arc(cr, x, y, 3.2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }

    for (size_t i = 0; i < n; ++i)
        if (!curve.levels[i].label.empty())
            text(cr, xOf(i), bottom + 24, curve.levels[i].label, 13, kDim, 0.5);
    // Half a slot back from the middle, to start the caption at the slot's left edge.
    if (curve.firstSecret < n) text(cr, xOf(curve.firstSecret) - slot / 2, bottom + 48, "secret levels", 14, kDim);
    text(cr, left, bottom + 48, "regular levels", 14, kDim);

    text(cr, left, 34, curve.title, 20, kText, 0, true);
    text(cr, left, 60,
         "the greedy bot's median score over the target, level by level (logarithmic); green band: " +
             number(curve.bandLow) + " to " + number(curve.bandHigh) +
             " times, where the designed levels keep; dashed orange: the target",
         14, kDim);
    text(cr, left, 80,
         "rings: rows fixed by the game design; red: a designed level off the band; an arrow: beyond " +
             std::to_string(static_cast<int>(highest)) + " times",
         14, kDim);
    return finish(surface, cr, path, error);
}

} // namespace sim
