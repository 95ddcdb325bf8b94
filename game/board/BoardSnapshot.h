#pragma once
// A board snapshot: the whole board as a small JSON fixture, read by tests
// and nocturna-sim and written by the simulator.
//
//   {"level": 14, "seed": 7,
//    "rows": [[9 cells], ... 9 rows],        row y = 0 (top) first, x = 0..8
//    "session": {"score": 120, "movesLeft": 8, ...}}
//
// A cell is an object with Orb field names ("type", "color", "webState",
// "frozen", "life", "bombCountdown", "bombArmed", "potionKind",
// "isTimeBooster"; omitted fields take the construction defaults, "color"
// defaults to 7 for the colourless kinds and must be given for the others),
// or a bare integer: 0 a hole, 1-6 a plain piece of that colour.
//
// "level" supplies the colour count, potions, bombs, orders, mission and
// limiter; "seed" seeds the random source. "session" may set "score",
// "movesLeft", "secondsLeft", "spiderCounter", "potionsLeft",
// "potionsToCreate", "orderQuantity", "timeBoosterCounter",
// "destroyedSincePotion", "createdSincePotion"; what it leaves out is
// derived from the cells (as the layout would count them) and the level
// record.
//
// Parsing refuses anything it would have to guess: bad JSON, unknown
// fields, wrong shapes, values out of range, cells that no board could
// hold (a frozen piece that is not Blocked, a cocoon with a colour...). The
// message names the field and the cell.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class Board;
class BoardHost;
class Orb;

struct SnapshotCell {
    int type = 1;
    int color = 7;
    int webState = 1;
    bool frozen = false;
    int life = 0;
    int bombCountdown = 0;
    bool bombArmed = true;
    int potionKind = 0;
    bool isTimeBooster = false;
};

struct BoardSnapshot {
    int level = 1;
    uint64_t seed = 0;
    // Column-major like the board: cell (x, y) at 9x + y.
    std::array<SnapshotCell, 81> cells{};
    SnapshotCell& cell(int x, int y) { return cells[static_cast<size_t>(9 * x + y)]; }
    const SnapshotCell& cell(int x, int y) const { return cells[static_cast<size_t>(9 * x + y)]; }

    struct Session {
        std::optional<int> score, movesLeft;
        std::optional<float> secondsLeft;
        std::optional<int> spiderCounter;
        std::optional<std::array<int, 3>> potionsLeft, potionsToCreate, orderQuantity;
        std::optional<int> timeBoosterCounter, destroyedSincePotion, createdSincePotion;
    } session;

    // False with a one-line message when the text is not a valid snapshot.
    static bool parse(const std::string& json, BoardSnapshot& out, std::string& error);
    static bool load(const std::string& path, BoardSnapshot& out, std::string& error);

    // The snapshot of a board as it stands (session values from the host).
    static BoardSnapshot capture(const Board& board, uint64_t seed);
    std::string toJson() const;

    // One cell as JSON text: the short form for holes and plain pieces
    // that carry nothing else, else an object of the fields that differ
    // from the defaults ("type" and "color" always). With
    // `markedToDelete`, objects also carry "markedToDelete" and a marked
    // cell is never written short.
    static std::string cellJson(const Orb& orb, bool markedToDelete);
    // "[[...9 cells], ...]" row by row, one row a line, indented.
    static std::string rowsJson(const Board& board, bool markedToDelete, const std::string& indent);
};
