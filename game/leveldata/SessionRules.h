#pragma once
// The rules of a level session that depend only on numbers: when a move's
// end finishes the level, whether a finished level is won, and the stars a
// score earns. LevelSession applies them to its own values and the board's
// mission counters.

#include <array>

// The mission counters the board keeps (its rules lower them as pieces go):
// what is left of the webs, ice, enemies, potions and orders.
struct BoardCounters {
    int websLeft = 0;
    int iceLeft = 0;
    int enemiesLeft = 0;
    std::array<int, 3> potionsLeft{};
    std::array<int, 3> orderQuantity{}; // empty slots hold -1
};

// Everything one end check looks at: the board's counters with the
// session's values.
struct MissionCounters : BoardCounters {
    int mission = 1;          // 1 score, 2 webs, 3 potions, 4 enemies, 5 ice, 6 orders
    bool timeLevel = false;
    int score = 0;
    int target = 0;           // effective target score
    int movesLeft = 0;        // -1 (or lower) on a time level
    bool timeOver = false;
};

enum class EndCheck { Continue, MissionComplete };

class SessionRules {
public:
    // A counter is done below 1 (empty order slots hold -1).
    static bool isDone(int counter) { return counter < 1; }
    // Out of moves (moves level) or out of time.
    static bool isExhausted(const MissionCounters& c);
    static bool isTargetMet(const MissionCounters& c);
    // Every counter the mission asks to clear is done (true for score levels).
    static bool missionCountersDone(const MissionCounters& c);
    // The check at the end of a move (or when the time runs out).
    static EndCheck endCheck(const MissionCounters& c);
    // The win test once the bonus has run.
    static bool isWon(const MissionCounters& c);
    // score * 100 / target in integer arithmetic: 200 -> 3, 150 -> 2, 100 -> 1.
    static int starsFor(int score, int target);
    // Score bar fill: score / (2 * target), within 0..1.
    static float scoreBarFill(int score, int target);
};
