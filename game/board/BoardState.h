#pragma once
// The plain values of a board besides its 81 cells: the level data it was
// built from, the mission counters, and the state of the move in progress.
// Board holds them (it derives from this); a bot's look-ahead copies them
// with the cells' values (Board::copyForLookAhead).

#include "engine/core/Types.h"
#include "game/board/BoardEffects.h"
#include "game/board/MoveTiming.h"
#include "game/board/OrbCodes.h"
#include "game/leveldata/LevelDesign.h"

#include <array>
#include <vector>

struct BoardState {
    // -------------------------------------------------- level data copied
    int level = 0;
    LevelDesign::Record levelDesign{};
    std::array<int, 3> potionQuantities{};
    std::array<int, 3> orderQuantityInitial{{-1, -1, -1}};
    std::array<int, 3> orderQuantity{{-1, -1, -1}};
    std::array<int, 3> orderType{{-1, -1, -1}};
    std::array<int, 3> orderColor{{-1, -1, -1}};
    int colorCount() const { return levelDesign[4]; }
    int mission() const { return levelDesign[2]; }
    bool isTimeLevel() const { return levelDesign[3] == 1; }
    // Effective moves of the level (-1 on a time level): a move is spent
    // only when this is 1 or more.
    int maxMoves = -1;

    // --------------------------------------------------- mission counters
    int websLeft = 0, websTotal = 0;
    int iceLeft = 0, iceTotal = 0;
    int enemiesLeft = 0, enemiesTotal = 0;
    int frogsLeft = 0, frogsTotal = 0;
    int spidersLeft = 0, spidersTotal = 0;
    int penguinsLeft = 0, penguinsTotal = 0;
    std::array<int, 3> potionsLeft{};
    std::array<int, 3> potionsToCreate{};

    // --------------------------------------------- move and cascade state
    float comboMultiplier = 1.0f;
    int orbsCount = 0;
    int swapX = -1, swapY = -1;
    engine::Vec2 swapDirection;
    engine::Vec2 comboFirst, comboSecond;
    int comboColor = OrbColor::None;
    int destroyedSincePotion = 0, createdSincePotion = 0, timeBoosterCounter = 0;
    int spiderCounter = 0;
    int dropStep = 0, dropDuration = 0;
    std::array<int, 9> newOrbsInColumn{};
    std::array<int, 9> topMovedRow{};
    bool locked = false;
    bool setupMode = false;
    bool specialsAnimating = false;
    bool comboSoundPending = false;
    bool firstSlide = false;
    bool frogAte = false;
    bool enemyWalked = false;
    // The step of the move that ran last (MoveTiming.h), and the furthest
    // of the once-a-move steps the move has come to: a new move starts at
    // FirstPass, so its enemies' turn and its bombs' countdown are still to
    // come; a board at rest (and a booster's or a free move's cascade) has
    // them behind it.
    MoveStep step = MoveStep::Rest;
    MoveStep reached = MoveStep::EndOfMove;
    Combination pendingCombination = Combination::MagicBook;
    bool enemiesPlayed() const { return reached >= MoveStep::EnemiesTurn; }
    bool bombsDecreased() const { return reached >= MoveStep::Bombs; }

    // Effects that hold the cascade while they play: special pieces and
    // enemies' damage by kind, a booster, the black hole.
    struct EffectsInFlight {
        int fire = 0, crystal = 0, enemyDamaged = 0, book = 0;
        bool booster = false, blackHole = false;
        bool operator==(const EffectsInFlight&) const = default;
    };
    EffectsInFlight inFlight;

    // Set when the last recolouring gave up.
    bool recolourGaveUp = false;
    // Stops the move when the next refill would begin (nothing falls).
    // Tools and tests use it to look at a pass's result.
    bool stopBeforeRefill = false;
    bool stoppedBeforeRefill = false;
    // Result of the last swap's first pass: true when it was undone.
    bool lastSwapUndone = false;
    // Which pre-level boosters the last construction pass placed: the
    // magic book, the fire with the crystal ball, the bat.
    std::array<bool, 3> preLevelBoostersPlaced{};

    bool operator==(const BoardState&) const = default;
};
