#pragma once
// The bots' picture of a board: a copy of the values of the 81 cells and
// the mission counters, with a quick model of a move on them (the swap,
// runs and the special pieces they make, what destroying a piece does to
// webs, ice, cocoons, walls, enemies and orders, the special pieces going
// off, combinations, falls, slides, refills and potions reaching the
// bottom). It lets a bot find the legal swaps and look one move ahead.
//
// The model is the bot's guess, not the game: it draws its refills from
// the random stream it is given (never the game's own), so a bot never
// sees the colours that will really fall in; enemies' turns, new potions,
// hourglasses and bombs in the refill are left out. The real move is
// always played by the real board.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class Board;

namespace sim {

// The bots' own random stream (splitmix64): cheap to seed, so every
// candidate move of a look-ahead can start from the same fresh stream.
class BotRandom {
public:
    explicit BotRandom(uint64_t seed = 0) : state_(seed) {}
    uint32_t operator()() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // 0..n-1 (n > 0).
    uint32_t below(uint32_t n) { return static_cast<uint32_t>((static_cast<uint64_t>((*this)()) * n) >> 32); }

private:
    uint64_t state_;
};

// A candidate step of a bot: a swap of (x, y) with (x + dx, y + dy), or a
// tap on a bat piece at (x, y).
struct BotMove {
    enum Kind { Swap, Bat } kind = Swap;
    int x = 0, y = 0, dx = 0, dy = 0;
};

// What a move earned in the model.
struct MoveGain {
    double points = 0;
    int websCleared = 0;    // cells whose last web layer went
    int webLayers = 0;      // web layers and cocoons broken
    int iceBroken = 0;
    int enemyHits = 0;
    int enemiesDefeated = 0;
    int potionsCollected = 0;
    int potionRows = 0;     // rows the potions left on the board came down
    int ordersCollected = 0;
    int specialsMade = 0;   // magic fires, crystal balls and books made
    int wallLayers = 0;
    double bombRelief = 0;  // urgency of the bombs destroyed (1 / countdown)
    bool bombExplodes = false; // a bomb left on the board goes off after this move
};

class BoardModel {
public:
    struct Cell {
        int8_t color = 7, type = 1, web = 1, life = 0, potion = 0, bomb = 0;
        bool frozen = false, marked = false, transformable = true, inCombo = false;
        bool webHit = false, enemyHit = false, wallHit = false;
    };

    BoardModel() = default;
    // The values of the real board now.
    explicit BoardModel(const Board& board);

    Cell& at(int x, int y) { return cells_[static_cast<size_t>(9 * x + y)]; }
    const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(9 * x + y)]; }

    int mission = 1;
    int colours = 6;
    int websLeft = 0, iceLeft = 0, enemiesLeft = 0;
    std::array<int, 3> potionsLeft{};
    std::array<int, 3> orderQuantity{{-1, -1, -1}};
    std::array<int, 3> orderType{{-1, -1, -1}};
    std::array<int, 3> orderColor{{-1, -1, -1}};

    // Swaps the real board would take and not undo: they make a run or a
    // combination. Each pair of cells once (to the right and downward),
    // then the taps on bat pieces.
    std::vector<BotMove> legalMoves() const;
    bool isLegal(const BotMove& move) const;
    // Plays `move` on this copy; refills draw from `rng`.
    MoveGain play(const BotMove& move, BotRandom& rng);

private:
    bool canBeMoved(const Cell& c) const;
    bool isCombination(int x, int y, int tx, int ty) const;
    bool makesRun(int x, int y, int tx, int ty) const;
    bool markToDelete(int x, int y);
    void damageEnemy(int x, int y);
    bool removeWallLayer(int x, int y);
    void fireCross(int x, int y);
    void crystalBurst(int x, int y);
    bool matchingPass();
    bool matchAt(int x, int y);
    void createSpecial(int x, int y, int h, int v);
    void makeSpecial(int x, int y, int type, int points);
    void resetPassFlags();
    bool collectPotions();
    void refill();
    bool dropDown();
    void createNew();
    bool slideDown();
    void moveValues(Cell& to, Cell& from);
    void combination(int kind);
    int potionDepth() const;

    std::array<Cell, 81> cells_{};
    // The move in play.
    MoveGain* gain_ = nullptr;
    BotRandom* rng_ = nullptr;
    double multiplier_ = 1;
    int swapX_ = -1, swapY_ = -1, swapDx_ = 0, swapDy_ = 0;
    int comboX_ = 0, comboY_ = 0, comboX2_ = 0, comboY2_ = 0, comboColor_ = 7;
};

} // namespace sim
