/*
 * Turns the text of a level file into records of 108 integers plus lists of messages. load() reads
 * the file and hands its text to parse(), where one Parser walks it line by line. feed() passes
 * each line on according to the parser's state: a layout row, a key line, or the start or end of a
 * record. The handlers fill record_ and report through error(), which also sets bad_;
 * finishRecord() stores the record only if bad_ is still clear and the level is not in the table
 * yet. An error does not stop the run, so one pass can report problems in several records.
 */
#include "game/leveldata/LevelTable.h"
#include "engine/core/Text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// One header key: where its values go in the record, how many there are
// and which values make sense.
struct KeyRule {
    const char* name;
    // First slot in the record; the values fill index to index + count - 1, so "bombs" at 12 with
    // 3 values takes 12, 13 and 14. Together the keys cover slots 1 to 26 except 3, which
    // limitLine() sets along with 0; the board takes 27 to 107.
    int index;
    int count;
    // Both ends are allowed. One range serves all values of a key, which is why valuesLine() tests
    // the bomb countdowns once more.
    int minValue, maxValue;
    bool required;
};

// Ranges are what the game can play, a little wider than the designed table
// (4-6 colours, up to 250 moves or seconds).
const KeyRule kKeys[] = {
    {"target", 1, 1, 1, 10000000, true},
    {"mission", 2, 1, 1, 6, true},
    {"colours", 4, 1, 3, 6, true},
    {"enemy-life", 5, 3, 0, 999, true},
    {"potions", 8, 3, -9, 99, true},
    {"potion-spacing", 11, 1, 0, 9999, true},
    {"bombs", 12, 3, -100, 100, true},
    {"order-quantity", 15, 3, -1, 9999, true},
    {"order-kind", 18, 3, -1, 22, true},
    {"order-colour", 21, 3, -1, 7, true},
    {"reserved", 24, 3, INT_MIN, INT_MAX, false},
};

constexpr int kLimitMax = 9999;

// Every character that splits words below (a vertical tab or form feed too),
// so a line that trims to something always has a first word.
constexpr const char* kBlanks = " \t\r\v\f";

std::string trim(const std::string& s) { return engine::trim(s, kBlanks); }

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool toInt(const std::string& w, int& out) {
    // strtol reads an empty word as 0 and stops at its terminator, so without this test it would
    // pass as a number.
    if (w.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    // The whole word must be used up: "12x" stops at 'x' and fails. The comparison with the int
    // limits matters where long is wider than int, as ERANGE covers only long.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

class Parser {
public:
    Parser(const std::string& fileName, LevelTable& table) : file_(fileName), table_(table) {}

    void run(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        int lineNo = 0;
        while (std::getline(in, raw)) {
            ++lineNo;
            size_t hash = raw.find('#');
            // The remark is cut off before trimming, so a line holding nothing else becomes empty
            // and is skipped; lineNo has counted it already.
            std::string line = trim(hash == std::string::npos ? raw : raw.substr(0, hash));
            if (line.empty()) continue;
            feed(line, lineNo);
        }
        // The open record does not go through finishRecord(), so it stays out of the table and
        // gives this one message instead of a list of missing keys.
        if (inRecord_) {
            error(lineNo, "record not closed by \"end\"");
            inRecord_ = false;
        }
        // A level given twice is ambiguous: neither copy is used.
        for (int level : duplicates_) table_.records.erase(level);
        // A table without a single level cannot be played at all.
        if (table_.records.empty()) table_.errors.push_back(file_ + ": holds no level");
    }

private:
    void feed(const std::string& line, int lineNo) {
        // Rows have no key, so this test must come before the others; otherwise a row would be
        // reported as a line without a colon.
        if (layoutRow_ >= 0) {
            layoutLine(line, lineNo);
            return;
        }
        std::vector<std::string> w = words(line);
        if (!inRecord_) {
            int level = 0;
            if (w.size() == 2 && w[0] == "level" && toInt(w[1], level)) {
                startRecord(level, lineNo);
            } else {
                // level_ still holds the previous record's number here; clearing it keeps where()
                // from naming that level for a line outside any record.
                level_ = 0;
                error(lineNo, "expected \"level <number>\", found \"" + line + "\"");
            }
            return;
        }
        if (w.size() == 1 && w[0] == "end") {
            finishRecord(lineNo);
            return;
        }
        // A forgotten "end" costs only the open record: the error marks it bad, finishRecord()
        // closes it, and the same line is fed again. With inRecord_ now false, that second call
        // can start the new record and does not come back here.
        if (w[0] == "level") {
            error(lineNo, "new record before \"end\"");
            finishRecord(lineNo);
            feed(line, lineNo);
            return;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error(lineNo, "expected \"key: values\", found \"" + line + "\"");
            return;
        }
        std::string key = trim(line.substr(0, colon));
        std::vector<std::string> values = words(line.substr(colon + 1));
        // The key counts as seen before its values are checked, so a key with a bad value is not
        // reported as missing as well. A repeated key leaves the first values in place, but the
        // error drops the record anyway.
        if (!seen_.insert(key).second) {
            error(lineNo, "key \"" + key + "\" given twice");
            return;
        }
        if (key == "layout") {
            if (!values.empty()) error(lineNo, "\"layout:\" takes no values on its line");
            layoutRow_ = 0;
            return;
        }
        if (key == "limit") {
            limitLine(values, lineNo);
            return;
        }
        for (const KeyRule& k : kKeys) {
            if (key == k.name) {
                valuesLine(k, values, lineNo);
                return;
            }
        }
        error(lineNo, "unknown key \"" + key + "\"");
    }

    // Resets what belongs to one record. An error reported between records also sets bad_, so it
    // has to be cleared here or it would cost the next record its place.
    void startRecord(int level, int lineNo) {
        inRecord_ = true;
        level_ = level;
        startLine_ = lineNo;
        bad_ = false;
        seen_.clear();
        // Slots of a key that is left out keep -1. The optional "reserved" relies on this, and
        // format() omits that line when all three are -1.
        record_.fill(-1);
        layoutRow_ = -1;
        // The record stays open after this error, so its lines are still checked and are not each
        // reported as stray text.
        if (!LevelTable::isValidLevelNumber(level)) error(lineNo, "level number out of range (1-120, 10001-10020)");
    }

    void finishRecord(int lineNo) {
        inRecord_ = false;
        layoutRow_ = -1;
        for (const KeyRule& k : kKeys) {
            if (k.required && !seen_.count(k.name)) error(lineNo, std::string("missing key \"") + k.name + "\"");
        }
        if (!seen_.count("limit")) error(lineNo, "missing key \"limit\"");
        if (!seen_.count("layout")) error(lineNo, "missing key \"layout\"");
        // A countdown range the refill could not draw from.
        if (seen_.count("bombs") && record_[13] > record_[14])
            error(bombsLine_, "bombs: smallest countdown above the largest");
        // Nothing below may see a bad record: it may be half filled, and its level must not count
        // as a first copy.
        if (bad_) return;

        int potionCells = 0;
        // Counts the board cells with code 5. With "potions: 1 1 0" and three such cells, 3 > 2
        // gives a warning, and the record is still stored.
        for (int i = LevelTable::kBoardStart; i < LevelTable::kRecordSize; ++i) potionCells += record_[i] == 5;
        int potions = 0;
        // A negative count adds nothing, so -1 does not cancel out a potion of another kind.
        for (int i = 8; i <= 10; ++i) potions += record_[i] > 0 ? record_[i] : 0;
        if (potionCells > potions) {
            table_.warnings.push_back(where(startLine_) + std::to_string(potionCells) + " potion cells but only " +
                                      std::to_string(potions) + " potions: the extra cells stay plain");
        }
        if (table_.records.count(level_)) {
            error(startLine_, "level given twice; the default record is used for it");
            // The first copy stays in the table until run() has read everything. Erased now, it
            // would let a third copy in as if it were the only one.
            duplicates_.insert(level_);
            return;
        }
        table_.records[level_] = record_;
    }

    // Fills two slots from one line: the amount goes to 0 and the unit to 3. "25 moves" gives 25
    // and 0, "60 seconds" gives 60 and 1.
    void limitLine(const std::vector<std::string>& v, int lineNo) {
        int n = 0;
        if (v.size() != 2) {
            error(lineNo, "limit: expected \"<n> moves\" or \"<n> seconds\"");
        } else if (!toInt(v[0], n)) {
            error(lineNo, "limit: \"" + v[0] + "\" is not a number");
        } else if (n < 1 || n > kLimitMax) {
            error(lineNo, "limit: " + v[0] + " out of range (1-" + std::to_string(kLimitMax) + ")");
        } else if (v[1] == "moves") {
            record_[0] = n;
            record_[3] = 0;
        } else if (v[1] == "seconds") {
            record_[0] = n;
            record_[3] = 1;
        } else {
            error(lineNo, "limit: unit must be \"moves\" or \"seconds\", found \"" + v[1] + "\"");
        }
    }

    void valuesLine(const KeyRule& k, const std::vector<std::string>& v, int lineNo) {
        if (static_cast<int>(v.size()) != k.count) {
            error(lineNo, std::string(k.name) + ": expected " + std::to_string(k.count) + " value" +
                              (k.count > 1 ? "s" : "") + ", found " + std::to_string(v.size()));
            return;
        }
        for (int i = 0; i < k.count; ++i) {
            int n = 0;
            if (!toInt(v[i], n)) {
                error(lineNo, std::string(k.name) + ": \"" + v[i] + "\" is not a number");
                return;
            }
            if (n < k.minValue || n > k.maxValue) {
                error(lineNo, std::string(k.name) + ": " + v[i] + " out of range (" + std::to_string(k.minValue) +
                                  " to " + std::to_string(k.maxValue) + ")");
                return;
            }
            // Values before a bad one are already written when the loop gives up; this does no
            // harm because the error keeps the record out of the table.
            record_[k.index + i] = n;
        }
        if (std::string(k.name) == "bombs") {
            bombsLine_ = lineNo;
            // The table's range for "bombs" reaches down to -100 for all three values, but only
            // the chance in slot 12 may be negative. "-1 0 0" passes, "10 -1 5" does not.
            if (record_[13] < 0 || record_[14] < 0) error(lineNo, "bombs: countdowns must be 0 or more");
        }
    }

    void layoutLine(const std::string& line, int lineNo) {
        std::vector<std::string> w = words(line);
        if (w[0] == "end" || w[0] == "level") {
            error(lineNo, "layout has " + std::to_string(layoutRow_) + " rows, expected 9");
            // Leaving layout mode must come before feed(), which would otherwise send the same
            // line straight back here without end.
            layoutRow_ = -1;
            feed(line, lineNo);
            return;
        }
        // A faulty row still counts as one of the nine, so the rows after it keep their numbers
        // and the key lines after the layout are read as keys.
        if (w.size() != 9) {
            error(lineNo, "layout row " + std::to_string(layoutRow_ + 1) + ": expected 9 cell codes, found " +
                              std::to_string(w.size()));
        } else {
            for (int x = 0; x < 9; ++x) {
                int code = 0;
                if (!toInt(w[x], code)) {
                    error(lineNo, "layout row " + std::to_string(layoutRow_ + 1) + ": \"" + w[x] +
                                      "\" is not a cell code");
                    break;
                }
                if (code < 0 || code > 20) {
                    error(lineNo, "layout row " + std::to_string(layoutRow_ + 1) + ": cell code " + w[x] +
                                      " out of range (0-20)");
                    break;
                }
                // Rows lie one after another from slot 27: the fourth cell of the third row (x =
                // 3, layoutRow_ = 2) goes to 27 + 18 + 3 = 48.
                record_[LevelTable::kBoardStart + 9 * layoutRow_ + x] = code;
            }
        }
        // After the ninth row the parser reads keys again, so the layout need not be the last
        // entry before "end".
        if (++layoutRow_ == 9) layoutRow_ = -1;
    }

    std::string where(int lineNo) const {
        std::string s = file_ + ":" + std::to_string(lineNo) + ": ";
        if (level_ != 0) s += "level " + std::to_string(level_) + ": ";
        return s;
    }

    void error(int lineNo, const std::string& what) {
        // The message goes straight to the caller's table, while bad_ only concerns the record
        // being read.
        table_.errors.push_back(where(lineNo) + what);
        bad_ = true;
    }

    std::string file_;
    LevelTable& table_;
    bool inRecord_ = false;
    bool bad_ = false;
    int level_ = 0;
    int startLine_ = 0;
    int bombsLine_ = 0;
    int layoutRow_ = -1;
    std::set<std::string> seen_;
    std::set<int> duplicates_;
    LevelTable::Record record_{};
};

} // namespace

LevelTable LevelTable::parse(const std::string& text, const std::string& fileName) {
    LevelTable table;
    Parser(fileName, table).run(text);
    return table;
}

LevelTable LevelTable::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LevelTable table;
        table.readable = false;
        table.errors.push_back(path + ": cannot be read");
        return table;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Binary mode keeps any carriage returns; trim() and words() treat them as blanks. An empty
    // file gives empty text, which parse() reports as holding no level, with readable still true.
    return parse(ss.str(), path);
}
