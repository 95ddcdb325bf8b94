#pragma once
// The in-game tutorial's script: which levels teach something, the current
// step, each page's text, example cells and expected swipes, the cells to
// light, the colours the board must show before a page opens, and the fixed
// starting colours of each tutorial level. Twelve early levels have their
// own script; a thirteenth, one page long, teaches the wizard spell on a
// level the player keeps losing.
//
// The play screen shows the pages and filters the input by these answers;
// the board darkens, lights and colours its cells by them. Cells are
// (x, y): column 0-8 from the left, row 0-8 from the top.

#include "engine/core/Types.h"

#include <functional>
#include <string>
#include <vector>

class Tutorial {
public:
    // What the script needs from the level session that it cannot read in
    // the saved game: whether the bat booster was chosen before the level,
    // and the level last lost. The game's global state installs it.
    struct SessionFacts {
        bool batChosen = false;
        int lastLostLevel = 0;
    };
    static void setSessionFactsSource(std::function<SessionFacts()> source);

    // Whether the current level opens with a tutorial.
    static bool haveTutorial();
    // Whether a tutorial is showing now (set when a level opens with one,
    // cleared when it ends or is skipped).
    static bool showTutorial();
    static void setShowTutorial(bool showing);
    // Every level's script (on by default). The play screen's tests of
    // ordinary sessions switch them off: their small level tables reuse the
    // level numbers that carry tutorials in the game.
    static void setScriptsEnabled(bool on);

    static unsigned getMaxTutorialSteps();
    static unsigned getCurrentStep();
    // Back to the first step; every level session starts here.
    static void resetStep();
    // The next step; past the last one the tutorial ends (the step goes
    // back to 1 and no tutorial shows).
    static void advanceInTutorial();

    // 0 none, 2 wizard spell, 3 magic wand, 4 free move, 5 broom.
    static int getPowerUpTutorial();
    // The wizard-spell script runs on this level.
    static bool isWizardTutorial();

    // (-1, -1) when the step has no example cell.
    static engine::Vec2 getExampleOrb1Pos();
    static engine::Vec2 getExampleOrb2Pos();
    // The step accepts a swipe in this direction from the first (second)
    // example piece; a step that names no direction accepts any.
    static bool isCorrectDirection1(engine::Vec2 direction);
    static bool isCorrectDirection2(engine::Vec2 direction);
    // A swipe the step accepts: from E1 in its direction, or from E2 in its.
    static bool acceptsSwipe(int x, int y, engine::Vec2 direction);
    // The lit cells: the example cells and the step's own.
    static std::vector<engine::Vec2> getHighlight();

    // The page of the current step. Empty text: no page (beyond the script).
    struct Page {
        std::string text;
        float textSize = 32;
        bool tapToContinue = false;
    };
    static Page getPage();
    // A page that waits for a touch anywhere (no example cell, no booster).
    static bool isTapPage();

    // The colour code of a board cell as the checks read it: 1-6, 7 for a
    // piece without colour (a magic book, an enemy), 0 for none.
    using ColourAt = std::function<int(int x, int y)>;
    // Whether the board still shows what the current step teaches.
    static bool validateTutorial(const ColourAt& colourAt);
    static bool validateTutorial1(const ColourAt& colourAt);
    static bool validateTutorial2(const ColourAt& colourAt);
    static bool validateTutorial3(const ColourAt& colourAt);
    static bool validateTutorial4(const ColourAt& colourAt);
    static bool validateTutorial5(const ColourAt& colourAt);
    static bool validateTutorial6(const ColourAt& colourAt);
    static bool validateTutorial7(const ColourAt& colourAt);
    static bool validateTutorial8(const ColourAt& colourAt);
    static bool validateTutorial9(const ColourAt& colourAt);
    static bool validateTutorial10(const ColourAt& colourAt);
    static bool validateSpiderTutorial(const ColourAt& colourAt);
    static bool validateFrogTutorial(const ColourAt& colourAt);

    // Fixed starting colour of a cell on the current level; 0 when free.
    static int getOrbColor(int x, int y);
    // The current level's 81 colour codes row by row (index 9*y + x);
    // empty when the level has no table. The board applies them only while
    // the tutorial shows.
    static std::vector<int> getLevelColors();
    static std::vector<int> levelColorTable(int level);
    // Whether the level starts with a special piece of the script's own
    // (the magic book of level 8 at (5, 5)).
    static bool containSpecialElement();
};
