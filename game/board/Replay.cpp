/*
 * Writes a replay as lines of text and reads such text back under strict checks. The text has a
 * fixed order: a magic line, header keys, the level's record, then timed entries. write() puts
 * these blocks out in turn, and parse() walks the same blocks with a single line reader, so each
 * block starts where the one before it stopped. entryText() and parseEntry() are the matching pair
 * for one action, and the number helpers at the top refuse anything but plain digits in range. A
 * change to what one side writes needs the same change on the side that reads it.
 */
#include "game/board/Replay.h"
#include "engine/core/Text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using engine::trim;

// Plain decimal within lo..hi (no sign unless lo < 0, no blanks).
bool whole(const std::string& s, long long lo, long long hi, long long& out) {
    // Twenty characters are enough for the longest 64-bit value, "-9223372036854775808"; longer
    // input is refused before any conversion.
    if (s.empty() || s.size() > 20) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    // strtoll on its own would skip leading blanks and accept a plus sign, so the digits are
    // checked first.
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    // strtoll reports overflow only through errno and leaves it alone on success, so an old error
    // must be cleared first. Unlike std::stoll it does not throw, which parse() relies on.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Covers the full uint64_t range, which whole() cannot hold. The digit check matters here because
// strtoull accepts "-1" and wraps it to a huge number. A twenty-digit value above
// 18446744073709551615 passes the length check and is refused through errno.
bool unsignedWhole(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// Reads "X,Y": "3,8" gives x = 3 and y = 8, while "3,9", "3, 8" and "3,8,1" are refused, the last
// because its second comma lands in the Y part. x and y change only on success.
bool cell(const std::string& s, int& x, int& y) {
    const auto comma = s.find(',');
    long long a = 0, b = 0;
    if (comma == std::string::npos || !whole(s.substr(0, comma), 0, 8, a) || !whole(s.substr(comma + 1), 0, 8, b))
        return false;
    x = static_cast<int>(a);
    y = static_cast<int>(b);
    return true;
}

// Four decimals: 12.34567 is written as "12.3457". Rounding keeps the order of times, so entries
// that were in order still pass parse()'s check that time does not go back.
std::string seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", t);
    return buf;
}

} // namespace

const char* Replay::outcomeName(Outcome o) {
    switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::Left: return "left";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new outcome lacks a case.
    return "left";
}

std::string Replay::entryText(const Entry& e) {
    switch (e.kind) {
    case Entry::FreeMove: return "freemove";
    case Entry::Continue: return "continue";
    case Entry::Action: break;
    }
    return e.action.text();
}

bool Replay::parseEntry(const std::string& text, Entry& entry, std::string& error) {
    // Start from a default entry, so nothing of an earlier parse remains; a plain board action
    // then needs only its action set, since kind is already Action.
    entry = Entry{};
    const auto space = text.find(' ');
    const std::string word = text.substr(0, space);
    const std::string value = space == std::string::npos ? "" : trim(text.substr(space));
    int x = 0, y = 0;
    if (word == "freemove" || word == "continue" || word == "wizard") {
        if (!value.empty()) {
            error = word + " takes no value";
            return false;
        }
        if (word == "freemove") entry.kind = Entry::FreeMove;
        else if (word == "continue") entry.kind = Entry::Continue;
        else entry.action = PlayerAction::wizard();
        return true;
    }
    if (word == "broom" || word == "bat") {
        if (!cell(value, x, y)) {
            error = word + " wants a cell X,Y with X and Y in 0-8";
            return false;
        }
        entry.action = word == "broom" ? PlayerAction::broom(x, y) : PlayerAction::bat(x, y);
        return true;
    }
    if (word == "wand") {
        std::vector<engine::Vec2> cells;
        std::stringstream in(value);
        // The count is tested before a cell is added, so a ninth cell is refused at once and the
        // list cannot grow with the input. Too few cells show only after the loop.
        for (std::string part; std::getline(in, part, ';');) {
            if (!cell(part, x, y) || cells.size() >= 8) {
                error = "wand wants eight cells X,Y;X,Y;...";
                return false;
            }
            cells.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
        if (cells.size() != 8) {
            error = "wand wants eight cells X,Y;X,Y;...";
            return false;
        }
        entry.action = PlayerAction::wand(std::move(cells));
        return true;
    }
    // What is left can only be a swap such as "4,4,up". It is a single word, so a value after a
    // space already rules it out.
    if (!value.empty()) {
        error = "unknown action \"" + text + "\"";
        return false;
    }
    std::string reason;
    if (!PlayerAction::parseSwap(word, entry.action, reason)) {
        error = "unknown action \"" + text + "\" (" + reason + ")";
        return false;
    }
    return true;
}

// Boosters are joined with commas, as in "book,bat", or written as "none". An empty version
// becomes "unknown" because parse() refuses a version without a value.
std::string Replay::write() const {
    std::string s = std::string(kMagic) + " " + std::to_string(kFormat) + "\n";
    s += "version " + (version.empty() ? std::string("unknown") : version) + "\n";
    s += "level " + std::to_string(level) + "\n";
    s += "seed " + std::to_string(seed) + "\n";
    s += "draws " + std::to_string(draws) + "\n";
    std::string boosters;
    if (book) boosters += "book";
    if (fireCrystal) boosters += std::string(boosters.empty() ? "" : ",") + "firecrystal";
    if (bat) boosters += std::string(boosters.empty() ? "" : ",") + "bat";
    s += "boosters " + (boosters.empty() ? std::string("none") : boosters) + "\n";
    s += std::string("outcome ") + outcomeName(outcome) + " " + std::to_string(score) + "\n";
    // The record must bring its own closing "end" line, since parse() collects lines up to the
    // first one; the "end" written last closes the actions.
    s += "record\n" + LevelTable::format(level, record);
    s += "actions\n";
    for (const Entry& e : entries) s += seconds(e.t) + " " + entryText(e) + "\n";
    s += "end\n";
    return s;
}

// The result is cleared first and filled along the way, so after a false return it may be half
// filled and only the error is of use.
bool Replay::parse(const std::string& text, Replay& out, std::string& error) {
    out = Replay{};
    if (text.size() > kMaxBytes) {
        error = "is too large to be a replay";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Returns false in every case, so callers can write "return fail(...)". The number is that of
    // the line read last.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    // Moves to the next line with content. Blank lines are skipped but still counted, so the
    // numbers in messages match the file as an editor shows it.
    auto next = [&]() {
        while (std::getline(in, line)) {
            ++number;
            line = trim(line);
            if (!line.empty()) return true;
        }
        return false;
    };
    if (!next() || line != std::string(kMagic) + " " + std::to_string(kFormat)) {
        // A line that begins with the magic word but differs after it gets the message about the
        // format; anything else, empty input included, is not taken for a replay.
        if (line.rfind(kMagic, 0) == 0) {
            error = "is a replay of a newer format than this game reads";
            return false;
        }
        error = "is not a replay of this game";
        return false;
    }
    // The header: each key once, in any order, up to "record".
    bool haveVersion = false, haveLevel = false, haveSeed = false, haveDraws = false, haveBoosters = false,
         haveOutcome = false;
    while (true) {
        if (!next()) return fail("the replay ends before its record");
        if (line == "record") break;
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : trim(line.substr(space));
        auto once = [&](bool& seen) {
            if (seen) return fail("\"" + key + "\" is given twice");
            seen = true;
            return true;
        };
        long long v = 0;
        if (key == "version") {
            if (!once(haveVersion)) return false;
            if (value.empty() || value.size() > 64) return fail("bad version");
            out.version = value;
        } else if (key == "level") {
            if (!once(haveLevel)) return false;
            // The upper bound keeps the value within int before the cast; isValidLevelNumber then
            // decides which numbers are levels.
            if (!whole(value, 1, 1000000000, v) || !LevelTable::isValidLevelNumber(static_cast<int>(v)))
                return fail("bad level \"" + value + "\"");
            out.level = static_cast<int>(v);
        } else if (key == "seed") {
            if (!once(haveSeed)) return false;
            if (!unsignedWhole(value, out.seed)) return fail("bad seed \"" + value + "\"");
        } else if (key == "draws") {
            if (!once(haveDraws)) return false;
            // More than any level draws; skipping them must stay quick.
            if (!unsignedWhole(value, out.draws) || out.draws > 1000000000ull)
                return fail("bad draws \"" + value + "\"");
        } else if (key == "boosters") {
            if (!once(haveBoosters)) return false;
            if (value != "none") {
                std::stringstream names(value);
                for (std::string name; std::getline(names, name, ',');) {
                    // A null flag means an unknown name, and a flag already set means a repeated
                    // one: "book,book" is refused like "book,owl".
                    bool* flag = name == "book" ? &out.book : name == "firecrystal" ? &out.fireCrystal
                                                         : name == "bat"        ? &out.bat
                                                                                : nullptr;
                    if (!flag || *flag) return fail("bad boosters \"" + value + "\"");
                    *flag = true;
                }
            }
        } else if (key == "outcome") {
            if (!once(haveOutcome)) return false;
            const auto sp = value.find(' ');
            const std::string name = value.substr(0, sp);
            if (name == "won") out.outcome = Outcome::Won;
            else if (name == "lost") out.outcome = Outcome::Lost;
            else if (name == "left") out.outcome = Outcome::Left;
            else return fail("bad outcome \"" + value + "\"");
            // The bounds are those of a 32-bit int, negative scores included, so the cast below
            // keeps the value.
            if (sp == std::string::npos || !whole(trim(value.substr(sp)), -2147483647LL - 1, 2147483647LL, v))
                return fail("bad outcome \"" + value + "\"");
            out.score = static_cast<int>(v);
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    if (!haveLevel || !haveSeed || !haveDraws || !haveBoosters || !haveOutcome || !haveVersion)
        return fail("the header lacks one of version, level, seed, draws, boosters, outcome");
    // The record: the level file's own format, read by the level file's reader.
    std::string record;
    bool ended = false;
    // Remembered because the record is checked only after it has been read whole; an error then
    // points at its start and not at its end.
    const int recordStart = number + 1;
    while (next()) {
        record += line + "\n";
        if (line == "end") {
            ended = true;
            break;
        }
        // Stops a record whose "end" is missing from swallowing the rest of a large file; ended
        // stays false and the error below reports it.
        if (record.size() > 8192) break;
    }
    if (!ended) return fail("the record has no end");
    const LevelTable table = LevelTable::parse(record, "record");
    // Exactly one record, under the level number the header gave. This also guarantees that the
    // at() below finds its key and does not throw.
    if (!table.errors.empty() || table.records.size() != 1 || table.records.count(out.level) != 1) {
        number = recordStart;
        return fail("the level's record is damaged" +
                    (table.errors.empty() ? std::string() : " (" + table.errors.front() + ")"));
    }
    out.record = table.records.at(out.level);
    if (!next() || line != "actions") return fail("expected \"actions\"");
    double last = 0;
    while (true) {
        if (!next()) return fail("the actions have no end");
        if (line == "end") break;
        // Tested after the check for "end", so a replay with exactly kMaxEntries entries is still
        // accepted.
        if (out.entries.size() >= kMaxEntries) return fail("too many actions");
        const auto space = line.find(' ');
        if (space == std::string::npos) return fail("expected TIME ACTION");
        const std::string time = line.substr(0, space);
        char* endp = nullptr;
        const double t = std::strtod(time.c_str(), &endp);
        // strtod also accepts "inf" and "nan", and a NaN would slip through the comparisons, hence
        // isfinite. Equal times are allowed: two entries may share a moment, and the small
        // tolerance absorbs rounding.
        if (time.empty() || *endp != '\0' || !std::isfinite(t) || t < 0 || t > 1e7 || t + 1e-9 < last)
            return fail("bad time \"" + time + "\" (seconds, never going back)");
        Entry entry;
        std::string why;
        if (!parseEntry(trim(line.substr(space)), entry, why)) return fail(why);
        entry.t = t;
        last = t;
        out.entries.push_back(std::move(entry));
    }
    // next() skips blank lines, so empty lines after the closing "end" do no harm, but any other
    // text is refused.
    if (next()) return fail("text after the end");
    return true;
}
