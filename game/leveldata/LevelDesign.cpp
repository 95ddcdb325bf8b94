/*
 * Answers questions about levels from one shared State: the table, one loaded record and the hooks
 * that say which level is current. Most record getters first load the level they answer for and
 * then read a slot, while the effective target and limit go through recordOf and leave the loaded
 * record alone. A record set by playRecord comes before both the table and the effective source.
 * Whatever changes the records underneath clears anyLoaded, so the next getter reads afresh.
 */
#include "game/leveldata/LevelDesign.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"

#include <optional>

namespace {

struct State {
    // Empty means not read yet; a table that failed to load is present but holds errors.
    std::optional<LevelTable> table;
    int loadedLevel = 0; // 0: none loaded
    // While false, loadedLevel doesn't count and the next query reads its record again, even for
    // the same level.
    bool anyLoaded = false;
    LevelDesign::Record current{};
    // When set, it comes before the owner in currentLevel().
    std::function<int()> currentSource;
    // Where the current level is kept: the game's global state installs
    // itself; until then (tools, tests of this folder alone) it is kept here.
    std::function<int()> ownerGet;
    std::function<void(int)> ownerSet;
    int ownLevel = 1;
    // Null means the record's own target and limit apply.
    LevelDesign::EffectiveSource effective;
    std::optional<std::pair<int, LevelDesign::Record>> played; // playRecord
};

State& state() {
    // Built on first use, so it is ready even for a call made during static initialization.
    static State s;
    return s;
}

LevelDesign::Record makeDefault() {
    LevelDesign::Record r{};
    // Every slot not set below stays 1, the whole layout included.
    r.fill(1);
    r[0] = 10;   // limiter amount
    r[1] = 1000; // target
    r[2] = 1;    // mission: score
    r[3] = 1;    // limiter kind: time
    r[4] = 6;    // colours
    return r;
}

void report(const LevelTable& t) {
    for (const auto& e : t.errors) engine::log("LevelDesign: %s", e.c_str());
    for (const auto& w : t.warnings) engine::log("LevelDesign: warning: %s", w.c_str());
}

// Reads the table on first need. A missing file leaves an empty table with an error in it, so the
// search and its log lines are not repeated on each query; loadTable() or resetTable() ends that
// state.
const LevelTable& ensureTable() {
    State& s = state();
    if (!s.table) {
        std::string path = engine::Resources::fullPath("levels.txt");
#ifdef NOCTURNA_RESOURCE_DIR
        if (path.empty()) path = engine::Resources::fullPath(std::string(NOCTURNA_RESOURCE_DIR) + "/levels.txt");
#endif
        if (path.empty()) {
            s.table = LevelTable{};
            s.table->errors.push_back("levels.txt: not found");
        } else {
            s.table = LevelTable::load(path);
        }
        report(*s.table);
    }
    return *s.table;
}

LevelDesign::Triple triple(const LevelDesign::Record& r, int at) { return {r[at], r[at + 1], r[at + 2]}; }

// Whatever was loaded last: callers load the level they mean first.
const LevelDesign::Record& current() { return state().current; }

void loadCurrent() { LevelDesign::updateLevelDesign(LevelDesign::currentLevel()); }

LevelDesign::Effective effectiveOf(int level) {
    LevelDesign::Record r = LevelDesign::recordOf(level);
    State& s = state();
    // A played level ignores the effective source, so a replay keeps the target and limit it was
    // recorded with. Note the order: slot 1 is the target, slot 0 the limit.
    if (s.played && s.played->first == level) return {r[1], r[0]};
    if (s.effective) return s.effective(level, r);
    return {r[1], r[0]};
}

} // namespace

// ------------------------------------------------------------------ records

void LevelDesign::updateLevelDesign(int level) {
    State& s = state();
    // Repeated getters on one level cost only this test. A new way of changing records must clear
    // anyLoaded, or this returns with the old one still loaded.
    if (s.anyLoaded && level == s.loadedLevel) return;
    s.anyLoaded = true;
    s.loadedLevel = level;
    s.current = recordOf(level);
}

LevelDesign::Record LevelDesign::getLevelDesign() {
    loadCurrent();
    return current();
}

LevelDesign::Record LevelDesign::recordOf(int level) {
    // Checked before the table, which then need not be read at all.
    if (const State& s = state(); s.played && s.played->first == level) return s.played->second;
    const LevelTable& t = ensureTable();
    auto it = t.records.find(level);
    return it == t.records.end() ? defaultRecord() : it->second;
}

const LevelDesign::Record& LevelDesign::defaultRecord() {
    static const Record r = makeDefault();
    return r;
}

// True for a played level even if the table has no such number.
bool LevelDesign::hasRecord(int level) { return playsRecord(level) || ensureTable().records.count(level) > 0; }

void LevelDesign::playRecord(int level, const Record& record) {
    State& s = state();
    // Replaces any record played before, whatever its level.
    s.played = std::make_pair(level, record);
    s.anyLoaded = false; // the loaded record is read again
}

void LevelDesign::endPlayRecord() {
    State& s = state();
    // With nothing played, the loaded record stays valid.
    if (!s.played) return;
    s.played.reset();
    s.anyLoaded = false;
}

bool LevelDesign::playsRecord(int level) { return state().played && state().played->first == level; }

// The form with a level leaves that level loaded; the forms without one switch back to the current
// level through loadCurrent().
int LevelDesign::getLevelMission(int level) { updateLevelDesign(level); return current()[2]; }
int LevelDesign::getLevelMission() { loadCurrent(); return current()[2]; }
int LevelDesign::getLevelLimiter(int level) { updateLevelDesign(level); return current()[3]; }
int LevelDesign::getLevelLimiter() { loadCurrent(); return current()[3]; }
// Slot 0 holds moves or seconds by the limiter kind, so this and getDefaultMaxTime return the same
// number. Neither checks the kind, unlike getMaxMoves and getTime.
int LevelDesign::getDefaultMaxMoves(int level) { updateLevelDesign(level); return current()[0]; }
int LevelDesign::getDefaultMaxTime(int level) { updateLevelDesign(level); return current()[0]; }
int LevelDesign::getDefaultTargetScore(int level) { updateLevelDesign(level); return current()[1]; }
int LevelDesign::getMaxTypesOrbs() { loadCurrent(); return current()[4]; }
int LevelDesign::getFrogsLife() { loadCurrent(); return current()[5]; }
int LevelDesign::getSpidersLife() { loadCurrent(); return current()[6]; }
int LevelDesign::getPenguinsLife() { loadCurrent(); return current()[7]; }
LevelDesign::Triple LevelDesign::getLevelQuantityPotions() { loadCurrent(); return triple(current(), 8); }
int LevelDesign::getPotionsCreateChance() { loadCurrent(); return current()[11]; }
int LevelDesign::getLevelBombsChance() {
    loadCurrent();
    // A negative chance counts as none.
    return current()[12] < 0 ? 0 : current()[12];
}
int LevelDesign::getLevelBombsRandomTurn() {
    loadCurrent();
    return bombsRandomTurn(current());
}
LevelDesign::Triple LevelDesign::getLevelOrderQuantity() { loadCurrent(); return triple(current(), 15); }
LevelDesign::Triple LevelDesign::getLevelOrderType() { loadCurrent(); return triple(current(), 18); }
LevelDesign::Triple LevelDesign::getLevelOrderColor() { loadCurrent(); return triple(current(), 21); }

// Takes a draw from the shared random source even when the range holds a single value.
int LevelDesign::bombsRandomTurn(const Record& r) { return bombsRandomTurn(r, engine::Random::next()); }

int LevelDesign::bombsRandomTurn(const Record& r, uint32_t draw) {
    int lo = r[13], hi = r[14];
    // The parser refuses such a range; a record made by hand still must
    // not divide by zero.
    if (hi < lo) return lo;
    // Both ends can come up: for 5 to 9 the span is 5, and a draw of 12 gives 5 + 12 % 5 = 7.
    uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
    return lo + static_cast<int>(draw % span);
}

// --------------------------------------------------------- effective values

void LevelDesign::setEffectiveSource(EffectiveSource source) { state().effective = std::move(source); }

int LevelDesign::getTargetScore(int level) { return effectiveOf(level).targetScore; }
int LevelDesign::getTargetScore() { return getTargetScore(currentLevel()); }
int LevelDesign::getMaxMoves(int level) {
    // Kind 0 is moves and 1 is time; for a record of any other kind both this and getTime give -1.
    return recordOf(level)[3] == 0 ? effectiveOf(level).limit : -1;
}
int LevelDesign::getMaxMoves() { return getMaxMoves(currentLevel()); }
int LevelDesign::getTime(int level) { return recordOf(level)[3] == 1 ? effectiveOf(level).limit : -1; }
int LevelDesign::getTime() { return getTime(currentLevel()); }

// ------------------------------------------------------------ secret levels

int LevelDesign::secretLevelUnlock(int level) {
    // Ordinary level to the secret level it opens, 0 for none. The numbers absent here, such as 3,
    // 8 and 9, are those reached from another secret level in secretLevelHaveNextLevel.
    switch (level) {
    case 6: return 1;
    case 15: return 2;
    case 21: return 4;
    case 34: return 5;
    case 42: return 6;
    case 54: return 7;
    case 62: return 10;
    case 68: return 12;
    case 86: return 13;
    case 99: return 15;
    case 102: return 16;
    case 107: return 19;
    case 110: return 20;
    default: return 0;
    }
}

int LevelDesign::secretLevelStarsRequired(int n) {
    // Indexed by n - 1. The zeros fall on the secret levels that secretLevelUnlock never returns,
    // so the two tables must change together.
    static const int stars[20] = {18, 45, 0, 63, 102, 126, 162, 0, 0, 186, 0, 204, 258, 0, 297, 306, 0, 0, 321, 330};
    return n >= 1 && n <= 20 ? stars[n - 1] : 0;
}

bool LevelDesign::secretLevelHaveNextLevel(int level) {
    // Bit k: secret level 2 + k leads on to another one.
    int bit = level - (LevelTable::kSecretLevelBase + 2);
    // The range test comes first, as shifting by a negative count is undefined. Secret level 7 is
    // bit 5: 0xC961 >> 5 is 0x64B, which is odd, so it leads on to 8.
    return bit >= 0 && bit <= 15 && ((0xC961 >> bit) & 1);
}

bool LevelDesign::secretLevelHaveNextLevel() { return secretLevelHaveNextLevel(currentLevel()); }

// ---------------------------------------------------------- worlds, numbers

namespace {
constexpr int kSecretBase = LevelTable::kSecretLevelBase;
// World one's secret levels come first after the base; those above this bound belong to world two.
constexpr int kWorldTwoSecretBase = kSecretBase + LevelTable::kWorldOneSecretLevels;
constexpr int kLastWorldOneLevel = LevelTable::kLastWorldOneLevel;
} // namespace

int LevelDesign::worldOfLevel(int level) {
    // Secret numbers must be sorted out first, or the ordinary test below would put world one's in
    // world two.
    if (level > kSecretBase) return level > kWorldTwoSecretBase ? 2 : 1;
    return level <= kLastWorldOneLevel ? 1 : 2;
}

int LevelDesign::displayNumber(int level) {
    // The highest range is tested first, since a world two secret number also passes the next
    // test. Each range restarts at 1.
    if (level > kWorldTwoSecretBase) return level - kWorldTwoSecretBase;
    if (level > kSecretBase) return level - kSecretBase;
    if (level <= kLastWorldOneLevel) return level;
    return level - kLastWorldOneLevel;
}

const char* LevelDesign::backgroundPicture(int level) {
    return worldOfLevel(level) == 1 ? "BackgroundWorld1.png" : "BackgroundWorld2.png";
}

// ------------------------------------------------------------ current level

void LevelDesign::setCurrentLevel(int level) {
    State& s = state();
    if (s.ownerSet)
        s.ownerSet(level);
    else
        s.ownLevel = level;
}
void LevelDesign::setCurrentLevelOwner(std::function<int()> get, std::function<void(int)> set) {
    // Null functions bring back ownLevel with the value it last had.
    State& s = state();
    s.ownerGet = std::move(get);
    s.ownerSet = std::move(set);
}
void LevelDesign::setCurrentLevelSource(std::function<int()> source) { state().currentSource = std::move(source); }
int LevelDesign::currentLevel() {
    // A source wins over the owner, so while one is installed setCurrentLevel() doesn't change
    // this answer.
    State& s = state();
    if (s.currentSource) return s.currentSource();
    return s.ownerGet ? s.ownerGet() : s.ownLevel;
}

// ---------------------------------------------------------------- the table

bool LevelDesign::loadTable(const std::string& path) {
    State& s = state();
    // The new table replaces the old even when the file can't be read; queries then get default
    // records, not "levels.txt". A played record stays in force.
    s.table = LevelTable::load(path);
    s.anyLoaded = false;
    report(*s.table);
    return s.table->readable;
}

const LevelTable& LevelDesign::table() { return ensureTable(); }

void LevelDesign::resetTable() {
    // The played record, the owner and both sources are kept.
    State& s = state();
    s.table.reset();
    s.anyLoaded = false;
    s.loadedLevel = 0;
}

// Gives 0 after a change of table or played record, until the next getter loads a level.
int LevelDesign::loadedLevel() { return state().anyLoaded ? state().loadedLevel : 0; }
