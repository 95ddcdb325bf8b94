#pragma once
// Boards written as small grids of cell tokens, turned into the JSON of a
// board snapshot (BoardSnapshot.h). Nothing here needs the engine: the
// rules' own tests (tests/board) use it too.
//
// Cell tokens (one per cell, rows top to bottom, separated by spaces):
//   0 hole   1-6 plain piece     F3 magic fire, colour 3   C3 crystal ball
//   S3 crystal ball awaiting its second explosion           B  magic book
//   T  bat   P0-P2 potion kind  K  cocoon     I3 frozen piece of colour 3
//   W3 / V3 plain colour 3 under a one- / two-layer web     X1-X5 wall
//   f5 / s5 / p5 frog / spider / penguin with 5 lives
//   b3:4 time bomb colour 3, countdown 4 (u3:4 the same, not armed yet)
//   h3 colour 3 with an hourglass

#include "game/board/Board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kit {

inline std::string repoLevels() { return std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt"; }

inline std::string cellJson(const std::string& t) {
    auto num = [&t](size_t from) { return t.substr(from); };
    if (std::all_of(t.begin(), t.end(), ::isdigit)) return t;
    switch (t[0]) {
    case 'F': return "{\"type\":2,\"color\":" + num(1) + "}";
    case 'C': return "{\"type\":3,\"color\":" + num(1) + "}";
    case 'S': return "{\"type\":4,\"color\":" + num(1) + "}";
    case 'B': return "{\"type\":7}";
    case 'T': return "{\"type\":9}";
    case 'P': return "{\"type\":8,\"potionKind\":" + num(1) + "}";
    case 'K': return "{\"type\":10,\"webState\":4}";
    case 'I': return "{\"type\":10,\"frozen\":true,\"color\":" + num(1) + "}";
    case 'W': return "{\"type\":1,\"webState\":2,\"color\":" + num(1) + "}";
    case 'V': return "{\"type\":1,\"webState\":3,\"color\":" + num(1) + "}";
    case 'X': return "{\"type\":" + std::to_string(16 + std::stoi(num(1))) + "}";
    case 'f': return "{\"type\":14,\"life\":" + num(1) + "}";
    case 's': return "{\"type\":15,\"life\":" + num(1) + "}";
    case 'p': return "{\"type\":16,\"life\":" + num(1) + "}";
    case 'h': return "{\"type\":1,\"isTimeBooster\":true,\"color\":" + num(1) + "}";
    case 'b':
    case 'u': {
        size_t colon = t.find(':');
        return "{\"type\":22,\"color\":" + t.substr(1, colon - 1) + ",\"bombCountdown\":" + t.substr(colon + 1) +
               (t[0] == 'u' ? ",\"bombArmed\":false}" : "}");
    }
    default: ADD_FAILURE() << "unknown cell token " << t; return "1";
    }
}

// 9 rows of 9 tokens as snapshot JSON.
inline std::string snapshotJson(int level, const std::vector<std::string>& rows, const std::string& session = "",
                                uint64_t seed = 1) {
    std::string s = "{\"level\":" + std::to_string(level) + ",\"seed\":" + std::to_string(seed) + ",\"rows\":[";
    for (size_t y = 0; y < rows.size(); ++y) {
        std::istringstream in(rows[y]);
        std::string token;
        s += y ? ",[" : "[";
        int n = 0;
        while (in >> token) s += (n++ ? "," : "") + cellJson(token);
        s += "]";
    }
    s += "]";
    if (!session.empty()) s += ",\"session\":{" + session + "}";
    return s + "}";
}

// A filler of three colours (base, base + 1, base + 2) with no run and no
// possible move: (x + 2y) mod 3 + base. Tests put their own pieces in the
// other colours, so what they build never lines up with the filler.
inline std::vector<std::string> quietRows(int base = 4) {
    std::vector<std::string> rows;
    for (int y = 0; y < 9; ++y) {
        std::string r;
        for (int x = 0; x < 9; ++x) r += (x ? " " : "") + std::to_string((x + 2 * y) % 3 + base);
        rows.push_back(r);
    }
    return rows;
}

// The filler with one possible move of colour 3 in the bottom row
// (3 3 _ 3), so that a move's end finds a move and does not recolour.
inline std::vector<std::string> movableRows(int base = 4);

// Replaces cell (x, y) of token rows.
inline void put(std::vector<std::string>& rows, int x, int y, const std::string& token) {
    std::istringstream in(rows[static_cast<size_t>(y)]);
    std::vector<std::string> cells;
    std::string t;
    while (in >> t) cells.push_back(t);
    cells[static_cast<size_t>(x)] = token;
    std::string r;
    for (size_t i = 0; i < cells.size(); ++i) r += (i ? " " : "") + cells[i];
    rows[static_cast<size_t>(y)] = r;
}

inline std::vector<std::string> movableRows(int base) {
    auto rows = quietRows(base);
    const std::string c = base == 4 ? "3" : "1";
    put(rows, 0, 8, c);
    put(rows, 1, 8, c);
    put(rows, 3, 8, c);
    return rows;
}

// Cells of ready-made runs of three or more (colour 7 never counts).
inline int cellsInRuns(const Board& b) {
    int n = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            int c = b.orbAt(x, y).color;
            if (c == OrbColor::None) continue;
            int h = 1, v = 1;
            for (int i = x - 1; i >= 0 && b.orbAt(i, y).color == c; --i) ++h;
            for (int i = x + 1; i < 9 && b.orbAt(i, y).color == c; ++i) ++h;
            for (int i = y - 1; i >= 0 && b.orbAt(x, i).color == c; --i) ++v;
            for (int i = y + 1; i < 9 && b.orbAt(x, i).color == c; ++i) ++v;
            if (h >= 3 || v >= 3) ++n;
        }
    return n;
}

} // namespace kit
