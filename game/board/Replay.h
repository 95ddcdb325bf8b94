#pragma once
// A replay: one level as it was played, enough to play it again exactly.
// The board's rules are deterministic, so a level is its record, where the
// random source stood when the level began, the pre-level boosters and the
// player's actions with their game times. The text format is in
// docs/replays.md; write() and parse() are its only writer and reader.
//
// parse() takes any bytes: a file that is not a replay of this game, or
// one that is damaged, is refused with a reason a player can read; it
// never throws.

#include "game/board/PlayerAction.h"
#include "game/leveldata/LevelTable.h"

#include <cstdint>
#include <string>
#include <vector>

struct Replay {
    static constexpr const char* kMagic = "nocturna-replay";
    static constexpr int kFormat = 1;
    // Limits a reader keeps to: a whole level is far below them.
    static constexpr size_t kMaxBytes = 4 << 20;
    static constexpr size_t kMaxEntries = 100000;

    // What the player did besides an action on the board: the free move
    // armed (the next swap costs no move), or the continue offer taken
    // (five more moves or fifteen more seconds).
    struct Entry {
        enum Kind { Action, FreeMove, Continue } kind = Action;
        double t = 0;        // game seconds since the level began
        PlayerAction action; // Action only
        bool operator==(const Entry&) const = default;
    };
    enum class Outcome { Won, Lost, Left };

    std::string version;     // the game's version that played it
    int level = 0;
    LevelTable::Record record{}; // the level's record as played (target and limit as in force)
    uint64_t seed = 0;       // the random source at the level's start: its seed ...
    uint64_t draws = 0;      // ... and the numbers drawn since
    bool book = false, fireCrystal = false, bat = false; // the pre-level boosters
    Outcome outcome = Outcome::Left;
    int score = 0;           // the score it ended on
    std::vector<Entry> entries;

    std::string write() const;
    static bool parse(const std::string& text, Replay& out, std::string& error);

    static const char* outcomeName(Outcome o);
    // One entry's text after its time: an action's PlayerAction::text(),
    // "freemove" or "continue"; false with a reason for anything else.
    static bool parseEntry(const std::string& text, Entry& entry, std::string& error);
    static std::string entryText(const Entry& e);
};
