// nocturna-sim campaign --games K [--jobs N] [--out DIR]: both bots play
// every level; the difficulty report (levels.md) and its chart
// (levels.png) are written to DIR.

#include "Autoplay.h"
#include "BotCommands.h"
#include "Chart.h"
#include "Workers.h"

#include "engine/core/Resources.h"
#include "game/leveldata/LevelDesign.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace sim {

const char* const kCampaignUsage =
    "  nocturna-sim campaign --games K [--jobs N] [--out DIR] [--seed S] [--level LIST]\n"
    "                        [--boosters none|pre] [--think SECONDS]\n"
    "      Both bots play K games of every level (or of LIST) and the difficulty\n"
    "      report is written to DIR (docs): levels.md (a table per stretch of\n"
    "      levels: mission, limiter, colours, the designer's aim, the bots' win\n"
    "      rates, scores and stars; the levels that break the difficulty targets;\n"
    "      the hardest and easiest) and levels.png (the greedy bot's win rate and\n"
    "      mean stars along the campaign, with each mechanic's first level) and\n"
    "      levels-curve.png (the greedy bot's median score over the target, level\n"
    "      by level, against the band the designed levels keep to). Prints a short\n"
    "      JSON summary.\n";

namespace {

// What the level file's comments say of a level, and its stretches.
struct LevelNote {
    std::string title;
    int aim = -1; // share of plays that should win, in %
    int difficulty = -1;
    bool fixed = false; // the game design fixes the row's values: not ours to retune
};
struct Stretch {
    std::string name; // "World 1, levels 1-10: First Night"
    int first = 0, last = 0;
    bool secret = false;
};

struct Notes {
    std::map<int, LevelNote> levels;
    std::vector<Stretch> stretches;
};

// The text after "#" and its spaces, or "" for a line that is no comment.
std::string commentText(const std::string& line) {
    if (line.empty() || line[0] != '#') return "";
    const auto b = line.find_first_not_of("# \t");
    return b == std::string::npos ? "" : line.substr(b);
}

Notes readNotes(const std::string& path) {
    Notes notes;
    std::ifstream in(path);
    std::string line;
    int current = -1;
    while (std::getline(in, line)) {
        const std::string c = commentText(line);
        int a = 0, b = 0, n = 0, w = 0, used = 0;
        if (std::sscanf(c.c_str(), "World %d, levels %d-%d:%n", &w, &a, &b, &used) == 3 && used > 0) {
            const auto name = c.find_first_not_of(' ', static_cast<size_t>(used));
            notes.stretches.push_back({c.substr(0, static_cast<size_t>(used)) + " " +
                                           (name == std::string::npos ? "" : c.substr(name)),
                                       a, b, false});
        } else if (std::sscanf(c.c_str(), "Secret levels %d-%d", &a, &b) == 2) {
            notes.stretches.push_back({"Secret levels " + std::to_string(a) + "-" + std::to_string(b), 10000 + a,
                                       10000 + b, true});
        } else if (std::sscanf(c.c_str(), "level %d:%n", &n, &used) == 1 && used > 0) {
            current = n;
            const auto title = c.find_first_not_of(' ', static_cast<size_t>(used));
            notes.levels[current].title = title == std::string::npos ? "" : c.substr(title);
        } else if (current >= 0 && !c.empty()) {
            if (c.find("fixed by the game design") != std::string::npos) notes.levels[current].fixed = true;
            const auto at = c.find("difficulty ");
            int d = 0, aim = 0;
            if (at != std::string::npos &&
                std::sscanf(c.c_str() + at, "difficulty %d/10 (aim: %d%% of plays win)", &d, &aim) == 2) {
                notes.levels[current].difficulty = d;
                notes.levels[current].aim = aim;
            }
        } else if (!line.empty() && line[0] != '#') {
            current = -1;
        }
    }
    return notes;
}

bool isSecret(int level) { return level > 10000; }

std::string levelName(int level) {
    return isSecret(level) ? "S" + std::to_string(level - 10000) : std::to_string(level);
}

const char* missionName(int mission) {
    switch (mission) {
    case 1: return "score";
    case 2: return "webs";
    case 3: return "potions";
    case 4: return "enemies";
    case 5: return "ice";
    case 6: return "orders";
    default: return "?";
    }
}

std::string percent(double rate) { return std::to_string(static_cast<int>(std::lround(rate * 100))) + " %"; }

// The mechanics a level shows, from its record.
std::vector<std::string> mechanicsOf(const LevelDesign::Record& r) {
    std::set<std::string> found;
    for (int i = LevelTable::kBoardStart; i < LevelTable::kRecordSize; ++i) {
        const int c = r[static_cast<size_t>(i)];
        if (c == 2 || c == 3 || c == 10 || c == 11) found.insert("webs");
        if (c == 4) found.insert("cocoons");
        if (c == 5) found.insert("potions");
        if (c == 8) found.insert("bat");
        if (c >= 9 && c <= 11) found.insert("ice");
        if (c == 12) found.insert("frogs");
        if (c == 13) found.insert("spiders");
        if (c == 14) found.insert("penguins");
        if (c >= 15 && c <= 19) found.insert("walls");
        if (c == 20) found.insert("time bombs");
    }
    if (r[2] == 3) found.insert("potions");
    if (r[2] == 6) found.insert("orders");
    if (r[12] > 0) found.insert("time bombs");
    if (r[3] == 1) found.insert("time limit");
    return {found.begin(), found.end()};
}

struct LevelRow {
    int level = 0;
    LevelStats random, greedy;
    bool haveRandom = false, haveGreedy = false;
    bool lastOfStretch = false;
};

// Why a level breaks the targets ("" when it does not).
std::string targetBroken(const LevelRow& row) {
    if (!row.haveGreedy) return "";
    const double w = row.greedy.winRate;
    if (row.level >= 1 && row.level <= 20 && w < 0.8) return "levels 1-20 should be won at least 80 %";
    if (!isSecret(row.level) && !row.lastOfStretch && w < 0.25) return "below 25 %";
    return "";
}

// Stars mean something when a good game earns them, not every game: the
// greedy bot's median score on a level we design lies between these times
// its target (the stars come at 1, 1.5 and 2 times).
constexpr double kBandLow = 1.2, kBandHigh = 4.0;

bool fixedRow(const Notes& notes, int level) {
    auto it = notes.levels.find(level);
    return it != notes.levels.end() && it->second.fixed;
}

// True when a designed level's median score ÷ target leaves the band.
bool outOfBand(const LevelRow& row, const Notes& notes) {
    if (!row.haveGreedy || fixedRow(notes, row.level)) return false;
    return row.greedy.ratioMedian < kBandLow || row.greedy.ratioMedian > kBandHigh;
}

// The median score ÷ target of every level, ten to a line: the curve from
// the teaching levels on.
void scoreCurve(std::ostringstream& md, const std::vector<LevelRow>& rows, const Notes& notes) {
    md << "## Score ÷ target along the campaign\n\n"
       << "On the levels we design, the greedy bot's median score should lie between " << number(kBandLow) << " and "
       << number(kBandHigh) << " times the target (one star at 1, two at 1.5, three at 2), falling gently from the "
          "teaching levels into the later ones. The rows fixed by the game design (marked *) stay as they are.\n\n"
       << "![The greedy bot's median score over the target, level by level](levels-curve.png)\n\n";
    // Rows of ten: levels 1-10, 11-20, ..., then S1-S10, S11-S20.
    std::map<int, std::map<int, const LevelRow*>> lines;
    for (const LevelRow& r : rows) {
        if (!r.haveGreedy) continue;
        const bool secret = isSecret(r.level);
        const int shown = secret ? r.level - 10000 : r.level;
        lines[(secret ? 1000 : 0) + (shown - 1) / 10][(shown - 1) % 10] = &r;
    }
    if (!lines.empty()) {
        md << "| Levels | +1 | +2 | +3 | +4 | +5 | +6 | +7 | +8 | +9 | +10 |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const auto& [key, cells] : lines) {
            const bool secret = key >= 1000;
            const int from = (key % 1000) * 10 + 1;
            md << "| " << (secret ? "S" : "") << from << "-" << (secret ? "S" : "") << from + 9 << " |";
            for (int i = 0; i < 10; ++i) {
                auto it = cells.find(i);
                if (it == cells.end()) {
                    md << " |";
                    continue;
                }
                const LevelRow& r = *it->second;
                const bool fixed = fixedRow(notes, r.level);
                const bool off = outOfBand(r, notes);
                md << " " << (off ? "**" : "") << number(r.greedy.ratioMedian, r.greedy.ratioMedian >= 10 ? 0 : 1)
                   << (off ? "**" : "") << (fixed ? "*" : "") << " |";
            }
            md << "\n";
        }
        md << "\n";
    }
    int off = 0;
    for (const LevelRow& r : rows) {
        if (!outOfBand(r, notes)) continue;
        if (off++ == 0) md << "Outside the band (in bold above):\n\n| Level | Median score ÷ target |\n|---|---|\n";
        md << "| " << levelName(r.level) << " | " << number(r.greedy.ratioMedian, 2) << " |\n";
    }
    if (off == 0) md << "Every designed level lies in the band.\n";
    md << "\n";
}

std::string usedText(const LevelStats& s) {
    return number(s.meanUsed, 1) + (s.timeLevel ? " s" : "") + " of " + std::to_string(s.limit) +
           (s.timeLevel ? " s" : "");
}

// FNV-1a of the level file, to tell which table a report was made from.
std::string fileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t h = 0xcbf29ce484222325ull;
    char c;
    while (in.get(c)) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string markdown(const std::vector<LevelRow>& rows, const Notes& notes, const AutoplayOptions& o,
                     const std::vector<std::pair<std::string, int>>& firsts, const std::string& command,
                     const std::string& tableHash) {
    std::ostringstream md;
    md << "# Levels: how the bots fare\n\n"
       << "Generated by `" << command << "` on the real game code (the play screen, headless, on the "
       << "fast-forward clock) from the level table whose FNV-1a hash is `" << tableHash
       << "`. Do not edit by hand: regenerate it (and `levels.png`, `levels-curve.png`) when the levels change.\n\n"
       << "- **random** plays a random legal swap; **greedy** plays every legal swap out on a copy of the board's "
       << "values, refilled from a random stream of its own (it never sees the pieces that will really fall), and "
       << "takes the one with the most points and mission progress.\n"
       << "- " << o.games << " games per level and bot, seed " << o.seed << "; "
       << (o.preLevelBoosters ? "with the three pre-level boosters" : "no boosters")
       << "; the continue offer is always declined. On time levels the bots think " << number(o.thinkSeconds)
       << " s of game time before every move (the level clock runs meanwhile).\n"
       << "- *Score ÷ target* is the final score over the level's target (q1 / median / q3); *used* is the moves "
       << "(or seconds) spent until the end phase began; *best 5 % left* is the moves (or seconds) the best 5 % "
       << "of the greedy bot's wins still had (95th percentile).\n"
       << "- *Aim* is the share of plays the level designer wants to win (the record's note).\n\n"
       << "![The greedy bot's win rate and mean stars along the campaign](levels.png)\n\n";

    // Against the targets.
    md << "## Against the targets\n\n"
       << "With the greedy bot, no level should fall below 25 % wins except the last level of a stretch and the "
          "secret levels, and none of levels 1-20 below 80 %.\n\n";
    int broken = 0;
    for (const LevelRow& r : rows) {
        const std::string why = targetBroken(r);
        if (why.empty()) continue;
        if (broken++ == 0) md << "| Level | Greedy wins | Random wins | Target |\n|---|---|---|---|\n";
        md << "| " << levelName(r.level) << " | " << percent(r.greedy.winRate) << " | "
           << (r.haveRandom ? percent(r.random.winRate) : "-") << " | " << why << " |\n";
    }
    if (broken == 0) md << "Every level meets the targets.\n";
    md << "\n";

    scoreCurve(md, rows, notes);

    // Off the aim.
    std::vector<std::pair<double, const LevelRow*>> off;
    for (const LevelRow& r : rows) {
        auto it = notes.levels.find(r.level);
        if (!r.haveGreedy || it == notes.levels.end() || it->second.aim < 0) continue;
        const double gap = r.greedy.winRate * 100 - it->second.aim;
        if (std::abs(gap) > 10) off.push_back({gap, &r});
    }
    std::sort(off.begin(), off.end(), [](auto& a, auto& b) { return a.first < b.first; });
    md << "## Off the designer's aim by more than 10 points\n\n";
    if (off.empty()) {
        md << "None.\n\n";
    } else {
        md << off.size() << " levels; harder than meant first.\n\n| Level | Aim | Greedy wins | Gap |\n|---|---|---|---|\n";
        for (const auto& [gap, r] : off)
            md << "| " << levelName(r->level) << " | " << notes.levels.at(r->level).aim << " % | "
               << percent(r->greedy.winRate) << " | " << (gap > 0 ? "+" : "") << static_cast<int>(std::lround(gap))
               << " |\n";
        md << "\n";
    }

    // Hardest and easiest.
    std::vector<const LevelRow*> order;
    for (const LevelRow& r : rows)
        if (r.haveGreedy) order.push_back(&r);
    std::sort(order.begin(), order.end(), [](const LevelRow* a, const LevelRow* b) {
        if (a->greedy.winRate != b->greedy.winRate) return a->greedy.winRate < b->greedy.winRate;
        if (a->greedy.ratioMedian != b->greedy.ratioMedian) return a->greedy.ratioMedian < b->greedy.ratioMedian;
        return a->level < b->level;
    });
    auto list = [&](const char* title, bool hardest) {
        md << "## " << title << "\n\nBy the greedy bot's win rate, then its median score ÷ target. *Given up*: "
           << "games whose end-of-level bonus never ended (see below); they count as not won.\n\n"
           << "| Level | Mission | Greedy wins | Median score ÷ target | Mean stars | Given up |\n"
           << "|---|---|---|---|---|---|\n";
        const size_t n = std::min<size_t>(10, order.size());
        for (size_t i = 0; i < n; ++i) {
            const LevelRow* r = hardest ? order[i] : order[order.size() - 1 - i];
            md << "| " << levelName(r->level) << " | " << missionName(LevelDesign::getLevelMission(r->level))
               << " | " << percent(r->greedy.winRate) << " | " << number(r->greedy.ratioMedian, 2) << " | "
               << number(r->greedy.meanStars, 2) << " | " << r->greedy.stuck << " |\n";
        }
        md << "\n";
    };
    list("The ten hardest", true);
    list("The ten easiest", false);

    // What else the games showed. A player waits out the end phase: a
    // minute is already long.
    constexpr double kLongEndPhaseSeconds = 60;
    md << "## Long end phases and broken games\n\n"
       << "The end phase (the bonus that sets off the special pieces left, then the win test) should take "
          "seconds. Listed: levels where it ran past a minute of game time in some game, games whose score "
          "came out below zero (a wrapped score), and games given up: the board stopped taking moves, or a "
          "step or the end phase ran past an hour of game time (a bonus that never ends). A game given up "
          "counts as not won.\n\n";
    int findings = 0;
    for (const LevelRow& r : rows) {
        for (const LevelStats* s : {&r.random, &r.greedy}) {
            if (s->games == 0 || (s->longestEndPhase <= kLongEndPhaseSeconds && s->wrapped == 0 && s->stuck == 0)) continue;
            if (findings++ == 0)
                md << "| Level | Bot | Longest end phase | Games with a wrapped score | Games given up |\n"
                   << "|---|---|---|---|---|\n";
            md << "| " << levelName(r.level) << " | " << policyName(s->policy) << " | "
               << number(s->longestEndPhase, 0) << " s | " << s->wrapped << " | " << s->stuck << " |\n";
        }
    }
    if (findings == 0) md << "None.\n";
    md << "\n";

    md << "## First appearances\n\n| Mechanic | First level |\n|---|---|\n";
    for (const auto& [name, level] : firsts) md << "| " << name << " | " << levelName(level) << " |\n";
    md << "\n";

    // A table per stretch.
    std::vector<Stretch> stretches = notes.stretches;
    std::set<int> placed;
    auto table = [&](const std::string& heading, const std::vector<const LevelRow*>& part) {
        if (part.empty()) return;
        md << "## " << heading << "\n\n"
           << "| Level | Note | Mission | Limit | Colours | Aim | Random wins | Greedy wins | Greedy score ÷ target "
              "| Greedy stars | Greedy used | Best 5 % left |\n"
           << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const LevelRow* r : part) {
            const LevelDesign::Record rec = LevelDesign::recordOf(r->level);
            const bool time = rec[3] == 1;
            auto it = notes.levels.find(r->level);
            const LevelStats& g = r->greedy;
            md << "| " << levelName(r->level) << " | " << (it != notes.levels.end() ? it->second.title : "") << " | "
               << missionName(rec[2]) << " | " << rec[0] << (time ? " s" : " moves") << " | " << rec[4] << " | "
               << (it != notes.levels.end() && it->second.aim >= 0 ? std::to_string(it->second.aim) + " %" : "-")
               << " | " << (r->haveRandom ? percent(r->random.winRate) : "-") << " | "
               << (r->haveGreedy ? percent(g.winRate) : "-") << " | ";
            if (r->haveGreedy) {
                md << number(g.ratioQ1, 2) << " / " << number(g.ratioMedian, 2) << " / " << number(g.ratioQ3, 2)
                   << " | " << number(g.meanStars, 2) << " | " << usedText(g) << " | "
                   << (g.wins > 0 ? number(g.bestLeft, 1) : "-") << " |\n";
            } else {
                md << "- | - | - | - |\n";
            }
            placed.insert(r->level);
        }
        md << "\n";
    };
    for (const Stretch& s : stretches) {
        std::vector<const LevelRow*> part;
        for (const LevelRow& r : rows)
            if (r.level >= s.first && r.level <= s.last) part.push_back(&r);
        table(s.name, part);
    }
    std::vector<const LevelRow*> rest;
    for (const LevelRow& r : rows)
        if (!placed.count(r.level)) rest.push_back(&r);
    table("Other levels", rest);
    return md.str();
}

} // namespace

int runCampaign(Args& args) {
    std::string error, levels, out = "docs", levelsFile;
    bool haveOut = false, haveLevelsFile = false;
    AutoplayOptions options;
    options.policies = {Policy::Random, Policy::Greedy};
    if (!args.take("--out", out, haveOut, error) || !args.take("--levels", levelsFile, haveLevelsFile, error))
        return badInput("campaign: " + error);
    options.games = 0;
    if (!takeAutoplayOptions(args, options, levels, false, error)) return badInput("campaign: " + error);
    if (options.games == 0) return badInput("campaign: --games K is required");
    const bool verbose = args.takeFlag("--verbose");
    Runtime runtime;
    if (!startRuntime(args, runtime, error)) return badInput(error);
    quietGameLog(verbose);
    if (!args.finish(error)) return badInput(error);
    if (haveLevelsFile && !LevelDesign::loadTable(levelsFile)) return badInput(levelsFile + ": cannot be read");
    if (!parseLevels(levels.empty() ? "all" : levels, options.levels, error)) return badInput("campaign: " + error);
    if (haveOut && out.empty()) return badInput("campaign: --out needs a folder");
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out)) return badInput("campaign: " + out + ": cannot be made");

    // Regular levels first, then the secret levels.
    std::stable_sort(options.levels.begin(), options.levels.end(),
                     [](int a, int b) { return isSecret(a) != isSecret(b) ? !isSecret(a) : a < b; });
    const std::string tablePath = haveLevelsFile ? levelsFile : engine::Resources::fullPath("levels.txt");
    const Notes notes = readNotes(tablePath);

    const auto started = std::chrono::steady_clock::now();
    std::vector<GameRecord> records;
    if (!playGames(options, records, error)) {
        std::fprintf(stderr, "nocturna-sim: campaign: %s\n", error.c_str());
        return kFailed;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::set<int> stretchEnds;
    for (const Stretch& s : notes.stretches)
        if (!s.secret) stretchEnds.insert(s.last);
    if (stretchEnds.empty())
        for (int l = 10; l <= 120; l += 10) stretchEnds.insert(l);
    std::map<int, LevelRow> byLevel;
    for (const LevelStats& s : statsByLevel(records)) {
        LevelRow& row = byLevel[s.level];
        row.level = s.level;
        row.lastOfStretch = stretchEnds.count(s.level) > 0;
        if (s.policy == Policy::Random) row.random = s, row.haveRandom = true;
        else row.greedy = s, row.haveGreedy = true;
    }
    std::vector<LevelRow> rows;
    for (int level : options.levels) rows.push_back(byLevel[level]);

    // First appearances along the campaign.
    std::vector<std::pair<std::string, int>> firsts;
    std::set<std::string> seen;
    for (int level : options.levels)
        for (const std::string& m : mechanicsOf(LevelDesign::recordOf(level)))
            if (seen.insert(m).second) firsts.push_back({m, level});

    std::ostringstream command;
    command << "nocturna-sim campaign --games " << options.games << " --seed " << options.seed;
    if (options.preLevelBoosters) command << " --boosters pre";
    if (options.thinkSeconds != kDefaultThinkSeconds) command << " --think " << number(options.thinkSeconds);
    if (!levels.empty()) command << " --level " << levels;

    const std::string mdPath = (std::filesystem::path(out) / "levels.md").string();
    const std::string pngPath = (std::filesystem::path(out) / "levels.png").string();
    {
        std::ofstream md(mdPath);
        md << markdown(rows, notes, options, firsts, command.str(), fileHash(tablePath));
        if (!md) {
            std::fprintf(stderr, "nocturna-sim: campaign: %s: cannot be written\n", mdPath.c_str());
            return kFailed;
        }
    }
    Chart chart;
    chart.title = "Nocturna: the greedy bot along the campaign (" + std::to_string(options.games) +
                  " games per level, seed " + std::to_string(options.seed) + ")";
    chart.firstSecret = rows.size();
    for (const LevelRow& r : rows) {
        ChartLevel c;
        c.level = r.level;
        c.name = levelName(r.level);
        const int shown = isSecret(r.level) ? r.level - 10000 : r.level;
        if (shown == 1 || shown % 10 == 0 || (isSecret(r.level) && shown % 5 == 0)) c.label = c.name;
        c.winRate = r.greedy.winRate;
        c.meanStars = r.greedy.meanStars;
        c.breaksTarget = !targetBroken(r).empty();
        c.stretchEnd = r.lastOfStretch;
        if (isSecret(r.level) && chart.firstSecret == rows.size()) chart.firstSecret = chart.levels.size();
        chart.levels.push_back(c);
    }
    for (const auto& [name, level] : firsts) chart.marks.push_back({level, name});
    if (!drawChart(chart, pngPath, error)) {
        std::fprintf(stderr, "nocturna-sim: campaign: %s\n", error.c_str());
        return kFailed;
    }

    ScoreCurve curve;
    curve.title = "Nocturna: score over target along the campaign (" + std::to_string(options.games) +
                  " games per level, seed " + std::to_string(options.seed) + ")";
    curve.bandLow = kBandLow;
    curve.bandHigh = kBandHigh;
    curve.firstSecret = rows.size();
    for (const LevelRow& r : rows) {
        if (!r.haveGreedy) continue;
        CurveLevel c;
        c.name = levelName(r.level);
        const int shown = isSecret(r.level) ? r.level - 10000 : r.level;
        if (shown == 1 || shown % 10 == 0 || (isSecret(r.level) && shown % 5 == 0)) c.label = c.name;
        c.ratio = r.greedy.ratioMedian;
        c.fixed = fixedRow(notes, r.level);
        c.outOfBand = outOfBand(r, notes);
        if (isSecret(r.level) && curve.firstSecret == rows.size()) curve.firstSecret = curve.levels.size();
        curve.levels.push_back(c);
    }
    const std::string curvePath = (std::filesystem::path(out) / "levels-curve.png").string();
    if (!drawScoreCurve(curve, curvePath, error)) {
        std::fprintf(stderr, "nocturna-sim: campaign: %s\n", error.c_str());
        return kFailed;
    }

    std::string broken, offBand;
    for (const LevelRow& r : rows)
        if (outOfBand(r, notes)) offBand += (offBand.empty() ? "" : ", ") + std::to_string(r.level);
    int count = 0;
    for (const LevelRow& r : rows)
        if (!targetBroken(r).empty()) broken += (count++ ? ", " : "") + std::to_string(r.level);
    long long moves = 0;
    for (const auto& r : records) moves += r.botMoves;
    const std::string summary = "{\n  \"games\": " + std::to_string(options.games) + ",\n  \"levels\": " +
                                std::to_string(rows.size()) + ",\n  \"jobs\": " + std::to_string(options.jobs) +
                                ",\n  \"wallSeconds\": " + number(wall, 1) + ",\n  \"movesPlayed\": " +
                                std::to_string(moves) + ",\n  \"report\": " + jsonString(mdPath) +
                                ",\n  \"chart\": " + jsonString(pngPath) + ",\n  \"breakTargets\": [" + broken +
                                "],\n  \"scoreOffBand\": [" + offBand + "]\n}\n";
    std::fputs(summary.c_str(), stdout);
    return kOk;
}

} // namespace sim
