/*
 * Turns a 9 by 9 board and its session counters into JSON text and back again. On the way in, load
 * reads a file and hands the text to parse, which sends cells and session through a shared Checker
 * and copies the result to the caller only once the whole document has passed. On the way out,
 * capture fills a snapshot from a live board and its host, and toJson writes it. The board can
 * also be written straight to text without a snapshot, through the same cell writer, so both
 * outputs share one cell format.
 */
#include "game/board/BoardSnapshot.h"

#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "engine/core/JsonRead.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace {

// JsonCpp's isInt also accepts a real with no fraction, such as 3.0, so the stored type is tested
// as well. Because isInt also checks the range, asInt can safely follow a true result.
bool isIntegerValue(const Json::Value& v) { return v.isInt() && (v.type() == Json::intValue || v.type() == Json::uintValue); }

// The row comes first, as in the file: cellName(2, 5) gives "rows[5][2] (x=2, y=5)".
std::string cellName(int x, int y) {
    return "rows[" + std::to_string(y) + "][" + std::to_string(x) + "] (x=" + std::to_string(x) +
           ", y=" + std::to_string(y) + ")";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Checks single JSON values and holds the one error text that a whole parse shares. It keeps a
// reference to the caller's string, which must outlive it and be empty at the start, or fail would
// treat the old text as the first error.
class Checker {
public:
    explicit Checker(std::string& error) : error_(error) {}

    // Keeps the first error and ignores later ones. It returns false in either case, so a caller
    // can report and leave in one statement.
    bool fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = where + ": " + what;
        return false;
    }

    // Both bounds are allowed values. On failure out keeps its old value; a number too large for
    // an int is reported as not being a whole number, since it never reaches the range test.
    bool integer(const Json::Value& v, const std::string& where, const std::string& field, int lo, int hi, int& out) {
        if (!isIntegerValue(v)) return fail(where, quoted(field) + " must be a whole number");
        int n = v.asInt();
        if (n < lo || n > hi)
            return fail(where, quoted(field) + " must be " + std::to_string(lo) + "-" + std::to_string(hi) +
                                   ", found " + std::to_string(n));
        out = n;
        return true;
    }

    bool boolean(const Json::Value& v, const std::string& where, const std::string& field, bool& out) {
        if (!v.isBool()) return fail(where, quoted(field) + " must be true or false");
        out = v.asBool();
        return true;
    }

    // The elements are written to out one by one, so a bad third element leaves the first two
    // already changed. Callers therefore pass a scratch array and copy it only on success.
    bool triple(const Json::Value& v, const std::string& field, int lo, int hi, std::array<int, 3>& out) {
        if (!v.isArray() || v.size() != 3) return fail("session", quoted(field) + " must be a list of 3 whole numbers");
        for (Json::ArrayIndex i = 0; i < 3; ++i)
            if (!integer(v[i], "session", field + "[" + std::to_string(i) + "]", lo, hi, out[i])) return false;
        return true;
    }

private:
    std::string& error_;
};

constexpr int kBig = 1000000000;

// Kinds that carry no colour whatever their state. The last test is a range, so it depends on the
// numeric order of the OrbType constants: a kind numbered between Frog and Wall5 counts as
// colourless too.
bool colourless(int type) {
    return type == OrbType::Hole || type == OrbType::MagicBook || type == OrbType::Potion || type == OrbType::Bat ||
           (type >= OrbType::Frog && type <= OrbType::Wall5);
}

// Reads one cell in either of its two forms, a bare number or an object, then rejects combinations
// of fields that are each in range but cannot occur together.
bool parseCell(const Json::Value& v, int x, int y, SnapshotCell& cell, Checker& check) {
    const std::string where = cellName(x, y);
    // Starting from the defaults gives a meaning to fields left out, and the writer relies on the
    // same defaults when it omits them.
    cell = SnapshotCell{};
    if (isIntegerValue(v)) {
        int n = v.asInt();
        if (n < 0 || n > 6) return check.fail(where, "a short cell must be 0 (hole) or 1-6 (plain piece), found " + std::to_string(n));
        // For example, 4 becomes a plain piece of colour 4, and 0 becomes a hole with no colour.
        cell.type = n == 0 ? OrbType::Hole : OrbType::Normal;
        cell.color = n == 0 ? OrbColor::None : n;
        return true;
    }
    if (!v.isObject()) return check.fail(where, "a cell must be a number or an object");
    static const std::set<std::string> known = {"type",         "color",         "webState",   "frozen",
                                                "life",         "bombCountdown", "bombArmed", "potionKind",
                                                "isTimeBooster"};
    // An unknown key is an error, so a misspelt "frozn" is reported instead of quietly leaving the
    // default in place.
    for (const std::string& key : v.getMemberNames())
        if (!known.count(key)) return check.fail(where, "unknown field " + quoted(key));

    if (!v.isMember("type")) return check.fail(where, "\"type\" is missing");
    if (!check.integer(v["type"], where, "type", 0, 22, cell.type)) return false;
    if (!OrbType::isKnown(cell.type)) return check.fail(where, "\"type\" " + std::to_string(cell.type) + " is not a piece kind");
    if (v.isMember("webState") && !check.integer(v["webState"], where, "webState", 1, 4, cell.webState)) return false;
    if (v.isMember("frozen") && !check.boolean(v["frozen"], where, "frozen", cell.frozen)) return false;
    if (v.isMember("life") && !check.integer(v["life"], where, "life", 0, 9999, cell.life)) return false;
    if (v.isMember("bombCountdown") && !check.integer(v["bombCountdown"], where, "bombCountdown", 0, 9999, cell.bombCountdown))
        return false;
    if (v.isMember("bombArmed") && !check.boolean(v["bombArmed"], where, "bombArmed", cell.bombArmed)) return false;
    if (v.isMember("potionKind") && !check.integer(v["potionKind"], where, "potionKind", 0, 2, cell.potionKind)) return false;
    if (v.isMember("isTimeBooster") && !check.boolean(v["isTimeBooster"], where, "isTimeBooster", cell.isTimeBooster))
        return false;

    // This has to come after webState is read: a Blocked cell has no colour as a cocoon but needs
    // one when frozen, so the kind alone does not settle it.
    const bool cocoon = cell.webState == WebState::Cocoon;
    const bool noColour = colourless(cell.type) || (cell.type == OrbType::Blocked && cocoon);
    if (v.isMember("color")) {
        if (!check.integer(v["color"], where, "color", 1, 7, cell.color)) return false;
    } else if (noColour) {
        // Only kinds without a colour may leave the field out. Writing it as 7 is accepted as well
        // and means the same.
        cell.color = OrbColor::None;
    } else {
        return check.fail(where, "\"color\" is missing (a kind " + std::to_string(cell.type) + " piece has a colour)");
    }

    // What no board can hold.
    if (noColour && cell.color != OrbColor::None)
        return check.fail(where, "\"color\" must be 7 for a kind " + std::to_string(cell.type) + " cell");
    // Plain pieces are left to the next test, which refuses colour 7 with a message of its own.
    if (!noColour && cell.type != OrbType::Normal && cell.color == OrbColor::None)
        return check.fail(where, "\"color\" must be 1-6 for a kind " + std::to_string(cell.type) + " piece");
    if (cell.type == OrbType::Normal && cell.color == OrbColor::None)
        return check.fail(where, "\"color\" 7 on a plain piece: the snapshot holds no emptied cells");
    // Together the next four tests make Blocked mean exactly one of two things, frozen or cocoon,
    // never both and never neither, and keep both states off all other kinds.
    if (cell.frozen && cell.type != OrbType::Blocked) return check.fail(where, "\"frozen\" needs \"type\" 10 (Blocked)");
    if (cell.frozen && cocoon) return check.fail(where, "a cocoon (\"webState\" 4) cannot be frozen");
    if (cell.type == OrbType::Blocked && !cell.frozen && !cocoon)
        return check.fail(where, "\"type\" 10 (Blocked) must be frozen or a cocoon (\"webState\" 4)");
    if (cocoon && cell.type != OrbType::Blocked) return check.fail(where, "\"webState\" 4 (cocoon) needs \"type\" 10");
    // A cocoon web on a hole has already failed above, so this catches webState 1 to 3.
    if (cell.type == OrbType::Hole && cell.webState != WebState::NoWeb)
        return check.fail(where, "a hole cannot have a web");
    return true;
}

// Each field is optional. One that is absent leaves its std::optional as it was, so a reader of
// the snapshot can tell "not given" from zero.
bool parseSession(const Json::Value& v, BoardSnapshot::Session& s, Checker& check) {
    if (!v.isObject()) return check.fail("session", "must be an object");
    static const std::set<std::string> known = {"score",           "movesLeft",          "secondsLeft",
                                                "spiderCounter",   "potionsLeft",        "potionsToCreate",
                                                "orderQuantity",   "timeBoosterCounter", "destroyedSincePotion",
                                                "createdSincePotion"};
    for (const std::string& key : v.getMemberNames())
        if (!known.count(key)) return check.fail("session", "unknown field " + quoted(key));
    int n = 0;
    // An absent field counts as success. n is only a scratch value shared by the calls, copied to
    // out once it has passed its range.
    auto optionalInt = [&](const char* field, int lo, int hi, std::optional<int>& out) {
        if (!v.isMember(field)) return true;
        if (!check.integer(v[field], "session", field, lo, hi, n)) return false;
        out = n;
        return true;
    };
    // The chain stops at the first field that fails, so the fields before it may already be set in
    // s. That does no harm because parse throws its local snapshot away on failure.
    if (!optionalInt("score", 0, kBig, s.score) || !optionalInt("movesLeft", -1000, 9999, s.movesLeft) ||
        !optionalInt("spiderCounter", 0, 3, s.spiderCounter) ||
        !optionalInt("timeBoosterCounter", 0, kBig, s.timeBoosterCounter) ||
        !optionalInt("destroyedSincePotion", 0, kBig, s.destroyedSincePotion) ||
        !optionalInt("createdSincePotion", 0, kBig, s.createdSincePotion))
        return false;
    // Unlike the counters, this may have a fraction, so 12.5 is accepted. It is checked as a
    // double and then narrowed to float.
    if (v.isMember("secondsLeft")) {
        const Json::Value& sec = v["secondsLeft"];
        if (!sec.isNumeric() || !std::isfinite(sec.asDouble()) || sec.asDouble() < -1 || sec.asDouble() > 99999)
            return check.fail("session", "\"secondsLeft\" must be a number from -1 to 99999");
        s.secondsLeft = static_cast<float>(sec.asDouble());
    }
    // One array serves all three lists below; each successful read overwrites all three elements,
    // so nothing carries over from the list before.
    std::array<int, 3> t{};
    if (v.isMember("potionsLeft")) {
        if (!check.triple(v["potionsLeft"], "potionsLeft", -99, 999, t)) return false;
        s.potionsLeft = t;
    }
    if (v.isMember("potionsToCreate")) {
        if (!check.triple(v["potionsToCreate"], "potionsToCreate", -99, 999, t)) return false;
        s.potionsToCreate = t;
    }
    if (v.isMember("orderQuantity")) {
        if (!check.triple(v["orderQuantity"], "orderQuantity", -1, 99999, t)) return false;
        s.orderQuantity = t;
    }
    return true;
}

} // namespace

// On failure it returns false with a reason in error and leaves out untouched, so a caller can
// keep using the snapshot it had.
bool BoardSnapshot::parse(const std::string& json, BoardSnapshot& out, std::string& error) {
    error.clear();
    Json::CharReaderBuilder builder;
    // Strict mode makes comments, repeated keys and text after the document count as errors.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    Json::Value root;
    std::string errs;
    if (!engine::readJson(builder, json, root, errs)) {
        std::string first = errs.substr(0, errs.find('\n'));
        size_t at = errs.find('\n');
        if (first.rfind("* ", 0) == 0 && at != std::string::npos) {
            size_t end = errs.find('\n', at + 1);
            first = first.substr(2) + ": " + errs.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        }
        error = "not valid JSON: " + first;
        return false;
    }
    Checker check(error);
    BoardSnapshot s;
    if (!root.isObject()) return check.fail("snapshot", "must be a JSON object");
    for (const std::string& key : root.getMemberNames())
        if (key != "level" && key != "seed" && key != "rows" && key != "session")
            return check.fail("snapshot", "unknown field " + quoted(key));
    if (!root.isMember("level")) return check.fail("snapshot", "\"level\" is missing");
    if (!check.integer(root["level"], "snapshot", "level", -kBig, kBig, s.level)) return false;
    if (root.isMember("seed")) {
        const Json::Value& seed = root["seed"];
        // The type test keeps out reals such as 5.0, which isUInt64 accepts. The seed may use the
        // full 64 bits, which is why Checker::integer is not used here.
        if (!seed.isUInt64() || (seed.type() != Json::intValue && seed.type() != Json::uintValue))
            return check.fail("snapshot", "\"seed\" must be a whole number of 0 or more");
        s.seed = seed.asUInt64();
    }
    if (!root.isMember("rows")) return check.fail("snapshot", "\"rows\" is missing");
    const Json::Value& rows = root["rows"];
    if (!rows.isArray() || rows.size() != 9) return check.fail("rows", "must be a list of 9 rows");
    // The outer list is y and the inner one x, the reverse of the argument order of cell(x, y).
    // Each cell is filled in place in the local snapshot.
    for (Json::ArrayIndex y = 0; y < 9; ++y) {
        const Json::Value& row = rows[y];
        if (!row.isArray() || row.size() != 9)
            return check.fail("rows[" + std::to_string(y) + "]", "must be a list of 9 cells");
        for (Json::ArrayIndex x = 0; x < 9; ++x)
            if (!parseCell(row[x], static_cast<int>(x), static_cast<int>(y), s.cell(static_cast<int>(x), static_cast<int>(y)), check))
                return false;
    }
    if (root.isMember("session") && !parseSession(root["session"], s.session, check)) return false;
    // The only write to out, reached after everything has passed.
    out = s;
    return true;
}

// Only a file that cannot be opened puts the path in the error; messages from parse speak of the
// content alone, so a caller wanting the file name there must add it.
bool BoardSnapshot::load(const std::string& path, BoardSnapshot& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), out, error);
}

// Copies the state without checking it, while parse is stricter: a plain piece with colour 7, an
// emptied cell, can be captured but its text would be refused on reading. The markedToDelete flag
// is not kept. The seed is passed in by the caller and stored as given.
BoardSnapshot BoardSnapshot::capture(const Board& board, uint64_t seed) {
    BoardSnapshot s;
    s.level = board.level;
    s.seed = seed;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const Orb& o = board.orbAt(x, y);
            SnapshotCell& c = s.cell(x, y);
            c.type = o.type;
            c.color = o.color;
            c.webState = o.webState;
            c.frozen = o.frozen;
            c.life = o.life;
            c.bombCountdown = o.bombCountdown;
            c.bombArmed = o.bombArmed;
            c.potionKind = o.potionKind;
            c.isTimeBooster = o.isTimeBooster;
        }
    // Score, moves and time belong to the host and the other counters to the board. All of them
    // are set here, so a captured snapshot writes a complete session.
    const BoardHost& host = board.host();
    s.session.score = host.score();
    s.session.movesLeft = host.movesLeft();
    s.session.secondsLeft = host.secondsLeft();
    s.session.spiderCounter = board.spiderCounter;
    s.session.potionsLeft = board.potionsLeft;
    s.session.potionsToCreate = board.potionsToCreate;
    s.session.orderQuantity = board.orderQuantity;
    s.session.timeBoosterCounter = board.timeBoosterCounter;
    s.session.destroyedSincePotion = board.destroyedSincePotion;
    s.session.createdSincePotion = board.createdSincePotion;
    return s;
}

namespace {

// Writes the short number only when nothing would be lost, and otherwise an object that leaves out
// fields at their defaults. A plain piece of colour 3 gives 3, while a frozen one of colour 2
// gives {"type": 10, "color": 2, "frozen": true}. A new cell field needs a place both in the bare
// test and among the lines below, or it would vanish from the text.
std::string cellText(const SnapshotCell& c, bool withMarked, bool marked) {
    bool plain = c.type == OrbType::Normal && c.color >= 1 && c.color <= 6;
    bool hole = c.type == OrbType::Hole && c.color == OrbColor::None;
    // bombArmed is the one flag whose default is true, so it is written only when false.
    bool bare = c.webState == WebState::NoWeb && !c.frozen && c.life == 0 && c.bombCountdown == 0 && c.bombArmed &&
                c.potionKind == 0 && !c.isTimeBooster;
    if ((plain || hole) && bare && !marked) return std::to_string(hole ? 0 : c.color);
    std::string s = "{\"type\": " + std::to_string(c.type) + ", \"color\": " + std::to_string(c.color);
    if (c.webState != WebState::NoWeb) s += ", \"webState\": " + std::to_string(c.webState);
    if (c.frozen) s += ", \"frozen\": true";
    if (c.life != 0) s += ", \"life\": " + std::to_string(c.life);
    if (c.bombCountdown != 0) s += ", \"bombCountdown\": " + std::to_string(c.bombCountdown);
    if (!c.bombArmed) s += ", \"bombArmed\": false";
    if (c.potionKind != 0) s += ", \"potionKind\": " + std::to_string(c.potionKind);
    if (c.isTimeBooster) s += ", \"isTimeBooster\": true";
    // parseCell does not know this key, so text containing it cannot be read back as a snapshot.
    if (withMarked) s += std::string(", \"markedToDelete\": ") + (marked ? "true" : "false");
    return s + "}";
}

std::string triple(const std::array<int, 3>& t) {
    return "[" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]) + "]";
}

// A whole number is written without a decimal point, so 30 seconds gives 30. Others use the
// stream's default of six significant digits, so 1234.567 becomes 1234.57 and a reload may differ
// slightly. The size limit keeps the cast to long long in range.
std::string number(float f) {
    if (std::floor(f) == f && std::fabs(f) < 1e9f) return std::to_string(static_cast<long long>(f));
    std::ostringstream ss;
    ss << f;
    return ss.str();
}

} // namespace

// The values must follow the member order of SnapshotCell; swapping two of the same type, such as
// life and bombCountdown, would still compile. The mark is dropped unless asked for, and even when
// asked for, an unmarked bare cell keeps its short form.
std::string BoardSnapshot::cellJson(const Orb& o, bool markedToDelete) {
    SnapshotCell c{o.type, o.color, o.webState, o.frozen, o.life, o.bombCountdown, o.bombArmed, o.potionKind,
                   o.isTimeBooster};
    return cellText(c, markedToDelete, markedToDelete && o.markedToDelete);
}

// The indent goes before the rows and the closing bracket but not the opening one, so the result
// can follow a key on the same line.
std::string BoardSnapshot::rowsJson(const Board& board, bool markedToDelete, const std::string& indent) {
    std::string s = "[\n";
    for (int y = 0; y < 9; ++y) {
        s += indent + "  [";
        for (int x = 0; x < 9; ++x) {
            if (x) s += ", ";
            s += cellJson(board.orbAt(x, y), markedToDelete);
        }
        s += y < 8 ? "],\n" : "]\n";
    }
    return s + indent + "]";
}

// Writes the layout that parse reads, row by row from y = 0. The session object appears even when
// no field is set, as {}, which parse accepts.
std::string BoardSnapshot::toJson() const {
    std::string s = "{\n  \"level\": " + std::to_string(level) + ",\n  \"seed\": " + std::to_string(seed) +
                    ",\n  \"rows\": [\n";
    for (int y = 0; y < 9; ++y) {
        s += "    [";
        for (int x = 0; x < 9; ++x) {
            if (x) s += ", ";
            s += cellText(cell(x, y), false, false);
        }
        s += y < 8 ? "],\n" : "]\n";
    }
    s += "  ],\n  \"session\": {";
    std::string fields;
    // The separator goes before a field, and only if another was written earlier, so skipped
    // optionals leave no stray comma, which strict reading would refuse.
    auto add = [&fields](const std::string& key, const std::string& value) {
        fields += (fields.empty() ? "" : ", ") + quoted(key) + ": " + value;
    };
    if (session.score) add("score", std::to_string(*session.score));
    if (session.movesLeft) add("movesLeft", std::to_string(*session.movesLeft));
    if (session.secondsLeft) add("secondsLeft", number(*session.secondsLeft));
    if (session.spiderCounter) add("spiderCounter", std::to_string(*session.spiderCounter));
    if (session.potionsLeft) add("potionsLeft", triple(*session.potionsLeft));
    if (session.potionsToCreate) add("potionsToCreate", triple(*session.potionsToCreate));
    if (session.orderQuantity) add("orderQuantity", triple(*session.orderQuantity));
    if (session.timeBoosterCounter) add("timeBoosterCounter", std::to_string(*session.timeBoosterCounter));
    if (session.destroyedSincePotion) add("destroyedSincePotion", std::to_string(*session.destroyedSincePotion));
    if (session.createdSincePotion) add("createdSincePotion", std::to_string(*session.createdSincePotion));
    return s + fields + "}\n}\n";
}
