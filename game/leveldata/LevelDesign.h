#pragma once
// The one source of level definitions: the level table, one loaded record
// at a time, and questions about a level.
//
// A record is 108 integers: a header of 27 (limiter, target, mission,
// colours, enemy lives, potions, bombs, orders, reserved) and the 9 x 9
// layout row by row (cell (x, y) at index 27 + 9y + x). The table is read
// from "levels.txt" (found through the resource search paths) the first
// time it is needed; tests and tools may load an explicit file instead.
// A level number without a record plays on the default record.
//
// Operations without a level argument answer for the current level: the
// one its owner keeps (the game's global state, GameManager, registers
// itself as the owner; setCurrentLevel sets it there), or a source function
// installed in its place.

#include "game/leveldata/LevelTable.h"

#include <array>
#include <functional>
#include <string>

class LevelDesign {
public:
    using Record = LevelTable::Record;
    using Triple = std::array<int, 3>;

    // ----------------------------------------------------------- records
    static void updateLevelDesign(int level);
    // The current level's record (loads it).
    static Record getLevelDesign();
    // The record of `level` without touching the loaded one.
    static Record recordOf(int level);
    static const Record& defaultRecord();
    static bool hasRecord(int level);
    // Plays `level` on `record` instead of its table's (a replay made
    // before a retune, a level drawn in the editor): recordOf, the
    // effective target and limit and everything else answer from it until
    // endPlayRecord(). One level at a time.
    static void playRecord(int level, const Record& record);
    static void endPlayRecord();
    static bool playsRecord(int level);

    static int getLevelMission(int level);
    static int getLevelMission();
    static int getLevelLimiter(int level);
    static int getLevelLimiter();
    static int getDefaultMaxMoves(int level);
    static int getDefaultMaxTime(int level);
    static int getDefaultTargetScore(int level);
    static int getMaxTypesOrbs();
    static int getFrogsLife();
    static int getSpidersLife();
    static int getPenguinsLife();
    static Triple getLevelQuantityPotions();
    static int getPotionsCreateChance();
    static int getLevelBombsChance();
    static int getLevelBombsRandomTurn();
    static Triple getLevelOrderQuantity();
    static Triple getLevelOrderType();
    static Triple getLevelOrderColor();
    static constexpr int getBoardStart() { return LevelTable::kBoardStart; }
    static constexpr int getBoardEnd() { return LevelTable::kRecordSize; }

    // Countdown of a new time bomb drawn from the record's range (one
    // random draw): min + r mod (max - min + 1).
    static int bombsRandomTurn(const Record& record);
    // The same with the random draw given (a board's own random source).
    static int bombsRandomTurn(const Record& record, uint32_t draw);

    // ------------------------------------------------- effective values
    // The remote configuration retunes target and limiter per level; until
    // it installs its source these are the record's own values.
    struct Effective {
        int targetScore;
        int limit; // moves or seconds, by the record's limiter kind
    };
    using EffectiveSource = std::function<Effective(int level, const Record& record)>;
    static void setEffectiveSource(EffectiveSource source);
    // Targets and limits from the remote configuration (DataSource), which
    // in turn takes each level's limiter kind and built-in values from here.
    static void useRemoteConfiguration();
    static int getTargetScore(int level);
    static int getTargetScore();
    // -1 on a time level.
    static int getMaxMoves();
    static int getMaxMoves(int level);
    // -1 on a moves level.
    static int getTime();
    static int getTime(int level);

    // ------------------------------------------------------ secret levels
    static int secretLevelUnlock(int level);
    static int secretLevelStarsRequired(int n);
    static bool secretLevelHaveNextLevel(int level);
    static bool secretLevelHaveNextLevel();

    // ------------------------------------------------ worlds and numbers
    static int worldOfLevel(int level);
    // The number shown to the player within the level's world.
    static int displayNumber(int level);
    static const char* backgroundPicture(int level);

    // ------------------------------------------------------ current level
    // Sets the owner's current level.
    static void setCurrentLevel(int level);
    // The owner of the current level: how to read and set it. Without one
    // (null functions) the level is kept here, starting at 1.
    static void setCurrentLevelOwner(std::function<int()> get, std::function<void(int)> set);
    // Answers currentLevel() with a function instead (null: the owner's).
    static void setCurrentLevelSource(std::function<int()> source);
    static int currentLevel();

    // ----------------------------------------------------------- the table
    // Loads the table from an explicit file (tests, tools). Returns false
    // when the file could not be read; parse errors are logged and
    // returned in the table's lists.
    static bool loadTable(const std::string& path);
    static const LevelTable& table();
    // Forget the table and the loaded record (the next query reads
    // "levels.txt" again).
    static void resetTable();

    static int loadedLevel();
};
