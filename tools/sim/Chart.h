#pragma once
// The campaign chart: the greedy bot's win rate (bars, left axis) and mean
// stars (line, right axis) level by level along the campaign, the regular
// levels first and the secret levels after them, with the first
// appearance of each mechanic marked and the difficulty targets drawn
// across. Drawn with Cairo into a PNG.

#include <string>
#include <vector>

namespace sim {

struct ChartLevel {
    int level = 0;
    std::string name;      // "12", "S3"
    std::string label;     // under the axis ("10", "S1"); "" for none
    double winRate = 0;    // 0..1
    double meanStars = 0;  // 0..3
    bool breaksTarget = false;
    bool stretchEnd = false;
};

struct ChartMark {
    int level = 0;         // the level where it first appears
    std::string text;
};

struct Chart {
    std::string title;
    std::vector<ChartLevel> levels; // in campaign order; secret levels after a gap
    size_t firstSecret = 0;         // index of the first secret level (levels.size(): none)
    std::vector<ChartMark> marks;
};

// False with an error when the file cannot be written.
bool drawChart(const Chart& chart, const std::string& path, std::string& error);

// The score curve: the greedy bot's median score over the target level by
// level (a logarithmic axis), with the band the designed levels keep to.
struct CurveLevel {
    std::string name;      // "12", "S3"
    std::string label;     // under the axis; "" for none
    double ratio = 0;      // median score / target
    bool fixed = false;    // a row the game design fixes
    bool outOfBand = false;
};

struct ScoreCurve {
    std::string title;
    std::vector<CurveLevel> levels; // campaign order; secret levels after a gap
    size_t firstSecret = 0;
    double bandLow = 1, bandHigh = 1;
};

bool drawScoreCurve(const ScoreCurve& curve, const std::string& path, std::string& error);

} // namespace sim
