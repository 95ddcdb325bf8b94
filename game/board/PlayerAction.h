#pragma once
// One thing a player does on a board at rest: a swap of two neighbouring
// pieces, the broom on a cell, the wizard spell, the magic wand on eight
// connected cells, or a tap that sets a bat free. The play screen's
// touches and booster bar, nocturna-sim's move, play and shots, the bots
// and the tests all describe what is done as a PlayerAction and play it
// with apply(), so each is checked and played in one place.
//
// The free move is a mode of the play screen (the next swap costs no move
// and is never undone: the board asks its host, freeMoveActive), and the
// pre-level boosters are chosen before the board is built (the host's
// PreLevelChoice); neither is an action on a board that exists.

#include "engine/core/Types.h"

#include <string>
#include <vector>

class Board;

struct PlayerAction {
    enum Kind { Swap, Broom, Wizard, Wand, Bat } kind = Swap;
    int x = 0, y = 0;                // the swapped piece; the broom's or bat's cell
    int dx = 0, dy = 0;              // the swap's direction
    std::vector<engine::Vec2> cells; // the wand's eight cells, in the order chosen

    static PlayerAction swap(int x, int y, int dx, int dy) { return {Swap, x, y, dx, dy, {}}; }
    static PlayerAction broom(int x, int y) { return {Broom, x, y, 0, 0, {}}; }
    static PlayerAction wizard() { return {Wizard, 0, 0, 0, 0, {}}; }
    static PlayerAction wand(std::vector<engine::Vec2> cells) { return {Wand, 0, 0, 0, 0, std::move(cells)}; }
    static PlayerAction bat(int x, int y) { return {Bat, x, y, 0, 0, {}}; }

    // Plays it on the board: false, and nothing happens, when the board
    // refuses it (a swap it does not take, a broom on a hole or a potion,
    // a wand cell that is not a wand's target, no bat on the cell). A swap
    // that makes no run is taken and undone by the board as usual.
    bool apply(Board& board) const;

    // The text the tools read and write: "X,Y,DIR" (DIR: right, left,
    // down, up), "broom X,Y", "wizard", "wand X,Y;X,Y;...", "bat X,Y".
    std::string text() const;
    // "X,Y,DIR" into a swap; false with the reason ("expected X,Y,DIR with
    // X and Y in 0-8", "DIR must be right, left, down or up").
    static bool parseSwap(const std::string& text, PlayerAction& action, std::string& reason);
    static const char* directionName(int dx, int dy);

    bool operator==(const PlayerAction&) const = default;
};
