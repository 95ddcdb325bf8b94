// A record written back in the level file's own format.

#include "game/leveldata/LevelTable.h"

#include <cstdio>

namespace {

// Joins count slots from at with single spaces and none at the ends, as words() splits them again
// on reading.
std::string values(const LevelTable::Record& r, int at, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? " " : "") + std::to_string(r[size_t(at + i)]);
    return s;
}

} // namespace

// Writes the slots unchecked, so the text reads back to the same record only if the values are
// ones the parser accepts.
std::string LevelTable::format(int level, const Record& r) {
    std::string s = "level " + std::to_string(level) + "\n";
    // Slot 3 holds the unit; anything but 1 is written as moves.
    s += "limit: " + std::to_string(r[0]) + (r[3] == 1 ? " seconds" : " moves") + "\n";
    s += "target: " + std::to_string(r[1]) + "\n";
    s += "mission: " + std::to_string(r[2]) + "\n";
    s += "colours: " + std::to_string(r[4]) + "\n";
    s += "enemy-life: " + values(r, 5, 3) + "\n";
    s += "potions: " + values(r, 8, 3) + "\n";
    s += "potion-spacing: " + std::to_string(r[11]) + "\n";
    s += "bombs: " + values(r, 12, 3) + "\n";
    s += "order-quantity: " + values(r, 15, 3) + "\n";
    s += "order-kind: " + values(r, 18, 3) + "\n";
    s += "order-colour: " + values(r, 21, 3) + "\n";
    // Optional, and -1 -1 -1 when left out (as the table leaves it out).
    if (r[24] != -1 || r[25] != -1 || r[26] != -1) s += "reserved: " + values(r, 24, 3) + "\n";
    s += "layout:\n";
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            char cell[8];
            // Pads to two characters so the columns line up: 5 becomes " 5" and 12 stays "12". The
            // parser ignores the extra blanks. The buffer has ample room for codes 0 to 20.
            std::snprintf(cell, sizeof cell, "%2d", r[size_t(kBoardStart + 9 * y + x)]);
            s += (x ? " " : "") + std::string(cell);
        }
        s += "\n";
    }
    s += "end\n";
    return s;
}
