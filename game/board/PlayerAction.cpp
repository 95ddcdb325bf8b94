/*
 * Carries out a player's action and converts it to and from text. The action's kind picks the
 * board or booster call that plays it, and the answer of that call becomes the result where it
 * gives one; the wizard counts as played once its spell has been called. A swap's text can be read
 * back into an equal action, which holds only while the direction words written and the ones
 * parsed stay the same.
 */
#include "game/board/PlayerAction.h"

#include "game/board/Board.h"
#include "game/board/BoosterAction.h"

#include <cstdlib>
#include <sstream>

bool PlayerAction::apply(Board& board) const {
    BoosterAction* boosters = BoosterAction::GetInstance();
    switch (kind) {
    case Swap: return board.switchOrb({static_cast<float>(dx), static_cast<float>(dy)}, x, y);
    case Broom: return board.breakingWithHammer(x, y);
    case Wizard: boosters->wizardSpellBooster(board); return true;
    case Bat: return boosters->batsBooster(board, x, y);
    case Wand:
        // The wand selects only its own targets.
        for (engine::Vec2 c : cells) {
            // Every cell is checked before the booster is called, so one bad cell refuses the
            // whole wand with the board untouched. The bounds test must come first, as it guards
            // the orbAt lookup.
            const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
            if (!Board::onBoard(cx, cy) || !board.orbAt(cx, cy).targetOfMagicWand()) return false;
        }
        boosters->magicWandBooster(board, cells);
        return true;
    }
    return false;
}

const char* PlayerAction::directionName(int dx, int dy) {
    // dx wins over dy, and whatever matches none of the three tests, 0,0 included, comes out as
    // "up".
    if (dx == 1) return "right";
    if (dx == -1) return "left";
    if (dy == 1) return "down";
    return "up";
}

std::string PlayerAction::text() const {
    auto cell = [](int cx, int cy) { return std::to_string(cx) + "," + std::to_string(cy); };
    switch (kind) {
    case Swap: return cell(x, y) + "," + directionName(dx, dy);
    case Broom: return "broom " + cell(x, y);
    case Wizard: return "wizard";
    case Bat: return "bat " + cell(x, y);
    case Wand: {
        std::string s = "wand ";
        for (size_t i = 0; i < cells.size(); ++i)
            s += (i ? ";" : "") + cell(static_cast<int>(cells[i].x), static_cast<int>(cells[i].y));
        return s;
    }
    }
    return "";
}

bool PlayerAction::parseSwap(const std::string& text, PlayerAction& action, std::string& reason) {
    std::vector<std::string> parts;
    std::stringstream ss(text);
    for (std::string part; std::getline(ss, part, ',');) parts.push_back(part);
    auto cellNumber = [](const std::string& s, int& out) {
        // strtol reads an empty string as 0 and leaves end on the terminator, so without this test
        // a missing number would pass as cell 0.
        if (s.empty()) return false;
        char* end = nullptr;
        const long v = std::strtol(s.c_str(), &end, 10);
        // end stops at the first character that is not part of the number, so "3a" is refused
        // here, as are "-1" and "9".
        if (*end != '\0' || v < 0 || v > 8) return false;
        out = static_cast<int>(v);
        return true;
    };
    int x = 0, y = 0;
    if (parts.size() != 3 || !cellNumber(parts[0], x) || !cellNumber(parts[1], y)) {
        reason = "expected X,Y,DIR with X and Y in 0-8";
        return false;
    }
    const std::string& d = parts[2];
    int dx = 0, dy = 0;
    if (d == "right") dx = 1;
    else if (d == "left") dx = -1;
    else if (d == "down") dy = 1;
    else if (d == "up") dy = -1;
    else {
        reason = "DIR must be right, left, down or up";
        return false;
    }
    // action is written only on success and reason only on failure; the other one keeps what the
    // caller had in it.
    action = swap(x, y, dx, dy);
    return true;
}
