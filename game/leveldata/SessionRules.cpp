#include "game/leveldata/SessionRules.h"

#include "game/leveldata/LevelTable.h"

#include <algorithm>
#include <cstdint>

bool SessionRules::isExhausted(const MissionCounters& c) {
    if (c.timeOver) return true;
    // On a time level the moves counter sits at -1 and combinations push it
    // further down; only the clock ends such a level.
    return !c.timeLevel && c.movesLeft <= 0;
}

bool SessionRules::isTargetMet(const MissionCounters& c) { return c.score >= c.target; }

bool SessionRules::missionCountersDone(const MissionCounters& c) {
    switch (c.mission) {
    case LevelMission::Webs: return isDone(c.websLeft);
    case LevelMission::Potions:
        return isDone(c.potionsLeft[0]) && isDone(c.potionsLeft[1]) && isDone(c.potionsLeft[2]);
    case LevelMission::Enemies: return isDone(c.enemiesLeft);
    case LevelMission::Ice: return isDone(c.iceLeft);
    case LevelMission::Orders:
        return isDone(c.orderQuantity[0]) && isDone(c.orderQuantity[1]) && isDone(c.orderQuantity[2]);
    default: return true;
    }
}

EndCheck SessionRules::endCheck(const MissionCounters& c) {
    if (isExhausted(c)) return EndCheck::MissionComplete;
    switch (c.mission) {
    case LevelMission::Webs:
    case LevelMission::Potions:
    case LevelMission::Ice:
        // On a time level the clock always runs out first: the check only
        // runs once the time is over.
        if (!c.timeLevel && missionCountersDone(c) && isTargetMet(c)) return EndCheck::MissionComplete;
        return EndCheck::Continue;
    case LevelMission::Enemies:
    case LevelMission::Orders:
        if (missionCountersDone(c) && isTargetMet(c)) return EndCheck::MissionComplete;
        return EndCheck::Continue;
    default:
        // A score level plays every move or all its time.
        return EndCheck::Continue;
    }
}

bool SessionRules::isWon(const MissionCounters& c) { return isTargetMet(c) && missionCountersDone(c); }

int SessionRules::starsFor(int score, int target) {
    if (target <= 0) return score >= 0 ? 3 : 0;
    const int64_t percentage = int64_t(score) * 100 / target;
    if (percentage >= 200) return 3;
    if (percentage >= 150) return 2;
    if (percentage >= 100) return 1;
    return 0;
}

float SessionRules::scoreBarFill(int score, int target) {
    if (target <= 0) return 1.0f;
    return std::clamp(float(score) / (2.0f * float(target)), 0.0f, 1.0f);
}
