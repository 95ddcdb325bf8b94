/*
 * Turns the text of a level table into records of 108 numbers, reading line by line as a small
 * state machine: outside a record only a level line is accepted, then come keyed header lines,
 * then layout rows until the end line. Problems go through one failure helper, which adds a
 * numbered message and marks the current record as bad. A record is stored only when its end line
 * is reached with no mark against it, so callers have to look at the errors as well as the
 * records. Reading from a path adds only the file access before the same parser.
 */
#include "levels/LevelTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace levels {
namespace {

// Maps a key to a run of consecutive header indices: "bombs" with first 12 and count 3 fills 12,
// 13 and 14.
struct Key {
    const char* name;
    int first;  // first header index
    int count;  // values on the line
};

// The header keys, in the order a record lists them. "limit" is special:
// "<n> moves" or "<n> seconds" fills index 0 and the limiter kind at index 3.
const Key kKeys[] = {
    {"target", 1, 1},          {"mission", 2, 1},        {"colours", 4, 1},
    {"enemy-life", 5, 3},      {"potions", 8, 3},        {"potion-spacing", 11, 1},
    {"bombs", 12, 3},          {"order-quantity", 15, 3}, {"order-kind", 18, 3},
    {"order-colour", 21, 3},   {"reserved", 24, 3},
};

// Removing the carriage return lets files with Windows line endings parse like others, since
// getline leaves it on the line.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Strips a trailing "# comment" from a value line.
std::string stripComment(const std::string& s) {
    const auto hash = s.find('#');
    return trim(hash == std::string::npos ? s : s.substr(0, hash));
}

// Accepts a word only if the whole of it is a decimal number that fits an int: "12x" stops at the
// x and is refused. errno must be cleared first, because strtol sets it on overflow but does not
// reset it on success. On failure out is left as it was.
bool toInt(const std::string& word, int& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// An empty text succeeds with no numbers, so the callers compare the count themselves.
bool toInts(const std::string& text, std::vector<int>& out) {
    std::istringstream in(text);
    std::string word;
    out.clear();
    while (in >> word) {
        int v = 0;
        if (!toInt(word, v)) return false;
        out.push_back(v);
    }
    return true;
}

}  // namespace

Table parseTable(const std::string& text) {
    Table table;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;

    bool inRecord = false;
    bool inLayout = false;
    bool recordOk = true;
    int level = 0;
    int recordLine = 0;
    Record rec{};
    std::set<std::string> seen;
    std::vector<int> cells;

    // Outside a record the mark has no effect, as the next level line sets it back.
    auto fail = [&](int line, const std::string& what) {
        table.errors.push_back("line " + std::to_string(line) + ": " + what);
        recordOk = false;
    };

    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;

        if (!inRecord) {
            std::istringstream words(line);
            std::string head, num, extra;
            words >> head >> num;
            int n = 0;
            if (head != "level" || !toInt(num, n) || (words >> extra && extra[0] != '#')) {
                fail(lineNo, "expected \"level <number>\", found \"" + line + "\"");
                continue;
            }
            inRecord = true;
            inLayout = false;
            recordOk = true;
            level = n;
            recordLine = lineNo;
            rec.fill(0);
            rec[24] = rec[25] = rec[26] = -1;  // reserved defaults
            seen.clear();
            cells.clear();
            continue;
        }

        if (line == "end") {
            if (inLayout && cells.size() != 81)
                fail(lineNo, "level " + std::to_string(level) + ": layout has " +
                                 std::to_string(cells.size()) + " cells, expected 81");
            if (!inLayout) fail(lineNo, "level " + std::to_string(level) + ": no layout");
            // A key counts as seen once its line was met, even if its value was refused, so a bad
            // value is not reported a second time as missing. "reserved" is absent from this list
            // because it has defaults.
            for (const char* required : {"limit", "target", "mission", "colours", "enemy-life", "potions",
                                         "potion-spacing", "bombs", "order-quantity", "order-kind",
                                         "order-colour"}) {
                if (!seen.count(required))
                    fail(recordLine, "level " + std::to_string(level) + ": missing \"" + required + "\"");
            }
            if (recordOk) {
                for (int i = 0; i < 81 && i < static_cast<int>(cells.size()); ++i) rec[kBoardStart + i] = cells[i];
                table.order.push_back(level);
                table.records.emplace(level, rec);  // a duplicate keeps the first; `order` shows both
            }
            inRecord = false;
            continue;
        }

        if (inLayout) {
            std::vector<int> row;
            // A refused row adds no cells, so one bad row among nine leaves 72 and brings a second
            // error at the end line.
            if (!toInts(stripComment(line), row) || row.size() != 9) {
                fail(lineNo, "level " + std::to_string(level) + ": a layout row needs 9 numbers");
                continue;
            }
            cells.insert(cells.end(), row.begin(), row.end());
            if (cells.size() > 81) fail(lineNo, "level " + std::to_string(level) + ": more than 9 layout rows");
            continue;
        }

        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            fail(lineNo, "expected \"key: values\", found \"" + line + "\"");
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        const std::string value = stripComment(line.substr(colon + 1));
        if (!seen.insert(key).second) {
            fail(lineNo, "level " + std::to_string(level) + ": \"" + key + "\" given twice");
            continue;
        }
        if (key == "layout") {
            if (!value.empty()) fail(lineNo, "\"layout:\" takes its rows on the following lines");
            // From here on keys are no longer recognised, so the header must come before the
            // layout.
            inLayout = true;
            continue;
        }
        if (key == "limit") {
            std::istringstream words(value);
            std::string num, unit, extra;
            words >> num >> unit;
            int n = 0;
            if (!toInt(num, n) || (unit != "moves" && unit != "seconds") || (words >> extra)) {
                fail(lineNo, "limit must be \"<n> moves\" or \"<n> seconds\"");
                continue;
            }
            // "60 seconds" gives 60 at index 0 and 1 at index 3; moves give 0 there.
            rec[0] = n;
            rec[3] = unit == "seconds" ? 1 : 0;
            continue;
        }
        const Key* k = nullptr;
        for (const Key& candidate : kKeys)
            if (key == candidate.name) k = &candidate;
        if (!k) {
            fail(lineNo, "unknown key \"" + key + "\"");
            continue;
        }
        std::vector<int> values;
        if (!toInts(value, values) || static_cast<int>(values.size()) != k->count) {
            fail(lineNo, "\"" + key + "\" needs " + std::to_string(k->count) + " whole number(s)");
            continue;
        }
        for (int i = 0; i < k->count; ++i) rec[k->first + i] = values[i];
    }
    // Records are stored at their end line, so one cut off by the end of the text is already left
    // out; this makes the loss visible.
    if (inRecord) fail(lineNo, "level " + std::to_string(level) + ": file ends before \"end\"");
    return table;
}

Table readTable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Table t;
        t.errors.push_back("cannot open " + path);
        return t;
    }
    std::ostringstream text;
    // An empty file that opens gives empty text, hence no records and no errors.
    text << file.rdbuf();
    return parseTable(text.str());
}

}  // namespace levels
