// A small, strict reader of the level table file (assets/levels/levels.txt),
// written for the level validator so that it checks the file on its own terms.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace levels {

// One level record: 27 header values and 81 layout codes, as the game keeps it.
using Record = std::array<int, 108>;

constexpr int kBoardStart = 27;
constexpr int kBoardEnd = 108;

struct Table {
    std::map<int, Record> records;
    std::vector<int> order;           // level numbers in file order, duplicates included
    std::vector<std::string> errors;  // "line N: ..." for everything the reader refused
};

// Parses the whole text of a level table. Never throws; every problem is
// reported in `errors` and the offending record is left out.
Table parseTable(const std::string& text);

// Reads and parses a file; a file that cannot be opened gives one error.
Table readTable(const std::string& path);

// Layout code of cell (x, y): x = column 0-8 from the left, y = row 0-8 from the top.
inline int cellCode(const Record& r, int x, int y) { return r[kBoardStart + 9 * y + x]; }

}  // namespace levels
