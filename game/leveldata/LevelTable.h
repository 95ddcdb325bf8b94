#pragma once
// The level table file: one record per level, written by hand by the level
// designer (assets/levels/levels.txt, copied to the resources as
// "levels.txt"). A record reads
//
//   level 14
//   limit: 25 moves            (or "<n> seconds")
//   target: 5000
//   mission: 3
//   colours: 6
//   enemy-life: 10 10 20       frog spider penguin
//   potions: 1 1 0
//   potion-spacing: 15
//   bombs: -1 0 0              chance %, smallest and largest countdown
//   order-quantity: -1 -1 -1
//   order-kind: -1 -1 -1
//   order-colour: -1 -1 -1
//   reserved: -1 -1 -1         optional
//   layout:
//   (9 rows of 9 cell codes, top row first)
//   end
//
// '#' starts a comment (whole lines or the rest of a line); blank lines are
// ignored. A record with any error (unknown or missing key, wrong count,
// value out of range, bad layout row, a level given twice) is left out of
// the table, so that level plays on the default record; every error names
// the file, the level and the line.

#include <array>
#include <map>
#include <string>
#include <vector>

// What a level asks of the player, the record's mission field.
namespace LevelMission {
constexpr int Score = 1;   // reach the target score
constexpr int Webs = 2;    // clear every spider web
constexpr int Potions = 3; // bring the potions down to the bottom
constexpr int Enemies = 4; // defeat every enemy
constexpr int Ice = 5;     // remove the ice
constexpr int Orders = 6;  // collect the pieces the orders ask for
} // namespace LevelMission

struct LevelTable {
    static constexpr int kRecordSize = 108;
    static constexpr int kBoardStart = 27;
    using Record = std::array<int, kRecordSize>;

    std::map<int, Record> records;
    // "file:line: level N: what is wrong" (one per error).
    std::vector<std::string> errors;
    // Records that load but look unintended (kept in the table).
    std::vector<std::string> warnings;
    // False when the file could not be read at all.
    bool readable = true;

    // Parses the text of a level file; `fileName` is only used in messages.
    static LevelTable parse(const std::string& text, const std::string& fileName);
    // Reads and parses a file; a file that cannot be read gives one error.
    static LevelTable load(const std::string& path);

    // The record as the file writes it ("level N" ... "end", one key a
    // line); parse() reads it back to the same record (LevelTableText.cpp).
    static std::string format(int level, const Record& record);

    // Level ids: normal levels 1-120, world one ending at 105; secret
    // level n (1-20) is id kSecretLevelBase + n, world one holding the
    // first 18.
    static constexpr int kLastLevel = 120;
    static constexpr int kLastWorldOneLevel = 105;
    static constexpr int kSecretLevelBase = 10000;
    static constexpr int kSecretLevels = 20;
    static constexpr int kWorldOneSecretLevels = 18;

    static bool isValidLevelNumber(int level) {
        return (level >= 1 && level <= kLastLevel) ||
               (level > kSecretLevelBase && level <= kSecretLevelBase + kSecretLevels);
    }
};
