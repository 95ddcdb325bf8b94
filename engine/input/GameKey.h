#pragma once
// A key of the keyboard or a gamepad button, as the game reads it: a
// direction, "activate" (Space, Enter, the gamepad's A), the next or
// previous button of a group (Tab, Shift+Tab, the shoulder buttons) or a
// number (1-9), or undo and redo (Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z; only
// the level editor has them). Escape and the gamepad's B stay the back key
// (TouchDispatcher::backKey).

namespace engine {

struct GameKey {
    enum Kind { Left, Right, Up, Down, Activate, Next, Previous, Number, Undo, Redo };
    Kind kind = Activate;
    int number = 0;        // 1-9 for Number
    bool gamepad = false;  // from a gamepad button

    bool isDirection() const { return kind == Left || kind == Right || kind == Up || kind == Down; }
    // Columns grow right, rows grow down (as on the board).
    int dx() const { return kind == Left ? -1 : kind == Right ? 1 : 0; }
    int dy() const { return kind == Up ? -1 : kind == Down ? 1 : 0; }
};

} // namespace engine
