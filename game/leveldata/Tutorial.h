#pragma once
// The in-game tutorial's script: which levels teach something, the current
// step, the example cells and expected swaps, the cells to light and the
// fixed starting colours. The scripted pages are not in the game yet: no
// level has a tutorial, so every question below answers "nothing to teach"
// and the board and the level screen behave as on an ordinary level.

#include "engine/core/Types.h"

#include <array>
#include <vector>

class Tutorial {
public:
    // Whether the current level opens with a tutorial.
    static bool haveTutorial();
    // Whether a tutorial is showing now (set when a level opens with one,
    // cleared when it ends or is skipped).
    static bool showTutorial();
    static void setShowTutorial(bool showing);

    static unsigned getMaxTutorialSteps();
    static unsigned getCurrentStep();
    // Back to the first step; every level session starts here.
    static void resetStep();
    static void advanceInTutorial();

    // 0 none, 2 wizard spell, 3 magic wand, 4 free move, 5 broom.
    static int getPowerUpTutorial();

    // (-1, -1) when the step has no example cell.
    static engine::Vec2 getExampleOrb1Pos();
    static engine::Vec2 getExampleOrb2Pos();
    static bool isCorrectDirection1(engine::Vec2 direction);
    static bool isCorrectDirection2(engine::Vec2 direction);
    static std::vector<engine::Vec2> getHighlight();
    // Whether the board still allows the next step.
    static bool validateTutorial();

    // Fixed starting colour of a cell; 0 when the cell's colour is free.
    static int getOrbColor(int x, int y);
    // 81 colour codes row by row (index 9*y + x); empty without a tutorial.
    static std::vector<int> getLevelColors();
    // Whether the script places special pieces of its own.
    static bool containSpecialElement();
};
