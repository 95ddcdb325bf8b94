/*
 * Runs the scripted lessons of certain levels: which step is current, what its page says, which
 * swipe it accepts and which cells it lights up. The scripts and the starting colours are constant
 * tables; the progress is a few file-wide variables shared by all levels, so resetStep is needed
 * to start a lesson from the beginning. Most queries go from the current level to activeScript and
 * then to step, and return a neutral answer when there is no step. setShowTutorial starts the
 * display and advanceInTutorial moves through the steps and ends it.
 */
#include "game/leveldata/Tutorial.h"

#include "game/leveldata/LevelDesign.h"
#include "game/progress/SaveGame.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// The default (-1, -1) means "no cell"; steps without an example cell rely on it.
struct Cell {
    int x = -1, y = -1;
    bool valid() const { return x >= 0 && y >= 0; }
};

// A cell and the exact colour code it must hold before the step may run; passes compares them.
struct Check {
    Cell cell;
    int colour; // 1-6, or 7 for a piece without colour
};

// A step's page and what it accepts. E1 and E2 are the example cells; dir
// (0, 0) accepts any direction.
struct Step {
    // May hold one %d, which getPage replaces with the target score of the current level. The
    // scripts fill these fields by position, so a new field belongs at the end, with a default.
    const char* text;
    float size = 32;
    bool tap = false;
    // Both cells are the same on steps that act on a single cell, and unset on steps that only
    // show text or ask for a button.
    Cell e1, e2;
    // dir1 is the swipe from E1 and dir2 the one from E2. For a swap they are opposite, since the
    // same two pieces can be swapped from either side.
    engine::Vec2 dir1, dir2;
    // Cells to light up besides E1 and E2, which getHighlight adds itself.
    std::vector<Cell> highlight;
    // An empty list accepts any board.
    std::vector<Check> checks;
    // This flag is what makes isCorrectDirection1 and 2 accept every direction. A zero direction
    // without it matches only a zero swipe.
    bool anyDirection = false;
};

// The steps run in order, and powerUp applies to the whole script, not to a single step.
struct Script {
    int level;
    int powerUp; // 0 none, 2 wizard spell, 3 magic wand, 4 free move, 5 broom
    std::vector<Step> steps;
};

// y grows downwards, as the rows of the colour tables do, so kDown is +1.
const engine::Vec2 kRight{1, 0}, kLeft{-1, 0}, kDown{0, 1}, kUp{0, -1}, kNone{0, 0};

// Builds the checks of a step: E1, E2 and the listed cells.
std::vector<Check> checks(Cell e1, int c1, Cell e2, int c2, std::vector<Check> more = {}) {
    // E2 is left out when its colour is 0, as in the Broom step, where one piece is tapped and
    // nothing is swapped.
    std::vector<Check> all{{e1, c1}};
    if (c2 > 0) all.push_back({e2, c2});
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

const std::vector<Script>& scripts() {
    // Built once on first use and never changed, so the Script and Step pointers handed out below
    // stay valid. A level added here also needs its case in haveTutorial and validateTutorial, and
    // a table in colourTables if it needs fixed colours. In step 1 of level 1, the 6 at (5, 2)
    // swaps with the 1 at (6, 2) and joins the 6s at (6, 1) and (6, 3).
    static const std::vector<Script> all = {
        {1, 0,
         {{"Swipe the Skull to the right to match 3 of the same!", 32, false, {5, 2}, {6, 2}, kRight, kLeft,
           {{6, 1}, {6, 3}}, checks({5, 2}, 6, {6, 2}, 1, {{{6, 1}, 6}, {{6, 3}, 6}})},
          {"Swipe the Mushroom down to make a Mushroom match!", 32, false, {5, 3}, {5, 4}, kDown, kUp,
           {{4, 4}, {6, 4}}, checks({5, 3}, 3, {5, 4}, 2, {{{4, 4}, 3}, {{6, 4}, 3}})},
          {"Reach %d points to complete the level!", 32, true, {}, {}, kNone, kNone, {}, {}}}},
        {2, 0,
         {{"Match 4 items of the same type to create a Magic Fire!", 32, false, {4, 2}, {5, 2}, kRight, kLeft,
           {{5, 1}, {5, 3}, {5, 4}}, checks({4, 2}, 1, {5, 2}, 5, {{{5, 1}, 1}, {{5, 3}, 1}, {{5, 4}, 1}})},
          {"Match it to get a nice blast!", 32, false, {5, 4}, {5, 5}, kDown, kUp, {{4, 5}, {6, 5}},
           checks({5, 4}, 1, {5, 5}, 3, {{{4, 5}, 1}, {{6, 5}, 1}})}}},
        {3, 0,
         {{"Match an item in a T or L shape to create a Crystal Ball!", 32, false, {6, 4}, {6, 3}, kUp, kDown,
           {{5, 3}, {7, 3}, {6, 2}, {6, 1}},
           checks({6, 4}, 5, {6, 3}, 4, {{{5, 3}, 5}, {{7, 3}, 5}, {{6, 2}, 5}, {{6, 1}, 5}})},
          {"Match it to create a double explosion!", 32, false, {6, 4}, {6, 5}, kDown, kUp, {{5, 5}, {7, 5}},
           checks({6, 4}, 5, {6, 5}, 1, {{{5, 5}, 5}, {{7, 5}, 5}})}}},
        {4, 0,
         {{"Match 5 items to create a Magic Book!", 32, false, {5, 3}, {5, 4}, kDown, kUp,
           {{3, 4}, {4, 4}, {6, 4}, {7, 4}},
           checks({5, 3}, 4, {5, 4}, 1, {{{3, 4}, 4}, {{4, 4}, 4}, {{6, 4}, 4}, {{7, 4}, 4}})},
          {"Mix it with any item to destroy all of the same color!", 32, false, {5, 4}, {5, 3}, kUp, kDown, {},
           checks({5, 4}, 7, {5, 3}, 1)}}},
        {5, 0,
         {{"Match the Magic Fire and Crystal Ball to create an amazing combo!", 26, false, {4, 3}, {4, 4}, kDown,
           kUp, {}, checks({4, 3}, 2, {4, 4}, 1)},
          {"You can mix all special items to create Magical Combos!", 29, true, {}, {}, kNone, kNone, {}, {}}}},
        {6, 0,
         {{"Match over the spider web to remove it!", 32, false, {5, 2}, {5, 3}, kDown, kUp, {{4, 3}, {6, 3}},
           checks({5, 2}, 3, {5, 3}, 4, {{{4, 3}, 3}, {{6, 3}, 3}})},
          {"Remove all spider webs to complete the level!", 32, true, {}, {}, kNone, kNone,
           {{4, 2}, {5, 2}, {6, 2}, {7, 2}, {7, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}, {}}}},
        {7, 5,
         {{"Tap the Broom button to select it!", 32, false, {}, {}, kNone, kNone, {}, {}},
          {"Now you can tap any item to remove it, try with this Moon!", 30, false, {4, 4}, {4, 4}, kNone, kNone,
           {}, checks({4, 4}, 1, {}, 0), true}}},
        {8, 4,
         {{"Tap the Free Move button then move any item freely!", 32, false, {}, {}, kNone, kNone, {}, {}},
          {"Now, move the Hat to the Left!", 32, false, {6, 3}, {5, 3}, kLeft, kRight,
           {{5, 2}, {5, 4}, {6, 2}, {6, 4}, {7, 2}, {7, 3}, {7, 4}},
           checks({6, 3}, 5, {5, 3}, 3,
                  {{{5, 2}, 3}, {{5, 4}, 2}, {{6, 2}, 1}, {{6, 4}, 5}, {{7, 2}, 2}, {{7, 3}, 2}, {{7, 4}, 5}})},
          {"Match 5 items to create a Magic Book!", 32, false, {5, 3}, {5, 4}, kDown, kUp,
           {{3, 4}, {4, 4}, {6, 4}, {7, 4}},
           checks({5, 3}, 5, {5, 4}, 2, {{{3, 4}, 5}, {{4, 4}, 5}, {{6, 4}, 5}, {{7, 4}, 5}})},
          {"Mix these Magic Books for a fantastic combo!", 32, false, {5, 4}, {5, 5}, kDown, kUp, {},
           checks({5, 4}, 7, {5, 5}, 7)}}},
        {9, 3,
         {{"Tap the Magic Wand to select it!", 32, false, {}, {}, kNone, kNone, {}, {}},
          {"Select 8 connecting items to remove them.", 32, false, {4, 1}, {4, 1}, kNone, kNone,
           {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}, {}, true}}},
        {10, 0,
         {{"Tap the Bat to remove 3 random spider webs!", 32, false, {7, 1}, {7, 1}, kNone, kNone, {}, {},
           true}}},
        {15, 0,
         {{"Make the match next to the Spider to damage it!", 32, false, {4, 6}, {4, 5}, kUp, kDown,
           {{0, 0}, {8, 0}, {4, 4}, {3, 5}, {5, 5}},
           checks({4, 6}, 6, {4, 5}, 2, {{{3, 5}, 6}, {{5, 5}, 6}, {{4, 4}, 7}})},
          {"Well done! Make its life reach zero to complete the level!", 32, true, {}, {}, kNone, kNone, {},
           {}}}},
        {26, 0,
         {{"Make the match next to the frog to damage it!", 32, false, {4, 6}, {4, 5}, kUp, kDown,
           {{4, 3}, {4, 4}, {3, 5}, {5, 5}},
           checks({4, 6}, 6, {4, 5}, 2, {{{3, 5}, 6}, {{5, 5}, 6}, {{4, 4}, 7}, {{4, 3}, 1}})},
          {"Well done! Make its life reach zero to complete the level!", 32, true, {}, {}, kNone, kNone, {},
           {}}}},
    };
    return all;
}

const Script& wizardScript() {
    // Kept apart from the level scripts because it can come up on any level without one; level 0
    // is only a filler. It must stay a single object, since isWizardTutorial compares addresses.
    static const Script s{0, 2,
                          {{"Tap the Wizard Spell button for a powerful blast!", 32, false, {}, {}, kNone, kNone,
                            {}, {}}}};
    return s;
}

struct ColourTable {
    int level;
    // Nine rows of nine, top row first; cell (x, y) is at 9 * y + x.
    std::array<int, 81> colours;
};

const std::vector<ColourTable>& colourTables() {
    // The first step of level 1 checks cells against the same colours as its table, so a change to
    // one must be carried over to the other.
    static const std::vector<ColourTable> tables = {
    {1,
     {0, 0, 6, 1, 5, 1, 2, 0, 0,
      0, 1, 3, 4, 3, 2, 6, 2, 0,
      2, 3, 2, 1, 4, 6, 1, 4, 4,
      3, 1, 4, 2, 1, 3, 6, 2, 3,
      6, 4, 6, 4, 3, 2, 3, 4, 2,
      5, 2, 5, 1, 5, 1, 5, 1, 5,
      2, 3, 5, 3, 6, 5, 2, 3, 2,
      0, 1, 3, 2, 5, 4, 3, 6, 0,
      0, 0, 4, 6, 2, 1, 2, 0, 0}},
    {2,
     {0, 0, 2, 3, 6, 5, 2, 0, 0,
      0, 0, 3, 2, 2, 1, 3, 0, 0,
      3, 5, 4, 3, 1, 5, 2, 6, 2,
      2, 6, 3, 4, 2, 1, 5, 2, 4,
      4, 1, 4, 5, 3, 1, 2, 6, 2,
      2, 2, 6, 5, 1, 3, 1, 2, 3,
      2, 4, 2, 6, 5, 2, 2, 1, 2,
      0, 0, 3, 4, 2, 3, 4, 0, 0,
      0, 0, 2, 3, 6, 5, 2, 0, 0}},
    {3,
     {6, 2, 5, 6, 1, 4, 2, 2, 6,
      1, 3, 4, 5, 4, 2, 5, 6, 3,
      6, 4, 6, 2, 5, 2, 5, 4, 6,
      0, 3, 5, 3, 6, 5, 4, 5, 0,
      0, 1, 6, 2, 3, 4, 5, 4, 0,
      0, 6, 3, 3, 2, 5, 1, 5, 0,
      6, 1, 6, 6, 1, 6, 5, 4, 3,
      3, 2, 1, 3, 4, 3, 1, 5, 1,
      6, 2, 2, 4, 3, 4, 5, 2, 1}},
    {4,
     {0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 1, 2, 1, 0, 0, 0,
      0, 0, 1, 3, 5, 3, 1, 0, 0,
      0, 1, 6, 6, 3, 4, 6, 1, 0,
      0, 3, 3, 4, 4, 1, 4, 4, 0,
      0, 1, 2, 1, 5, 1, 2, 1, 0,
      0, 0, 1, 5, 3, 5, 1, 0, 0,
      0, 0, 0, 1, 6, 1, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5,
     {2, 5, 1, 5, 4, 1, 3, 5, 1,
      3, 0, 3, 2, 3, 5, 4, 0, 3,
      4, 2, 4, 5, 1, 1, 5, 2, 4,
      5, 1, 5, 3, 2, 4, 3, 4, 2,
      3, 4, 3, 2, 1, 3, 1, 3, 1,
      1, 5, 4, 3, 5, 2, 4, 5, 4,
      2, 5, 1, 5, 2, 5, 2, 3, 5,
      4, 0, 3, 4, 3, 4, 1, 0, 4,
      1, 2, 3, 1, 2, 2, 5, 2, 3}},
    {6,
     {0, 0, 0, 0, 4, 2, 3, 1, 6,
      0, 0, 3, 2, 1, 5, 4, 6, 3,
      0, 2, 4, 5, 6, 3, 5, 2, 4,
      0, 1, 5, 2, 3, 4, 3, 4, 2,
      1, 2, 6, 5, 6, 2, 1, 6, 1,
      6, 4, 1, 6, 5, 6, 2, 5, 0,
      5, 6, 1, 5, 2, 5, 2, 3, 0,
      4, 3, 4, 2, 3, 4, 1, 0, 0,
      2, 1, 2, 1, 6, 0, 0, 0, 0}},
    {7,
     {0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 3, 1, 4, 6, 4, 0, 0,
      6, 2, 4, 2, 3, 1, 5, 2, 4,
      5, 1, 5, 3, 6, 3, 2, 4, 2,
      1, 2, 3, 5, 1, 2, 1, 2, 1,
      6, 4, 6, 6, 5, 6, 6, 5, 4,
      5, 6, 1, 3, 4, 1, 2, 3, 6,
      0, 0, 4, 6, 5, 2, 1, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {8,
     {1, 2, 5, 3, 1, 2, 3, 1, 6,
      3, 5, 3, 6, 2, 6, 4, 6, 3,
      6, 2, 4, 2, 4, 3, 1, 2, 4,
      5, 3, 5, 1, 6, 3, 5, 2, 1,
      2, 2, 1, 5, 5, 2, 5, 5, 2,
      5, 4, 6, 4, 1, 6, 3, 6, 2,
      5, 6, 1, 4, 1, 3, 2, 2, 6,
      4, 3, 4, 3, 2, 4, 1, 4, 3,
      2, 1, 2, 5, 6, 5, 4, 2, 1}},
    {9,
     {1, 2, 5, 5, 3, 6, 3, 1, 6,
      3, 5, 3, 4, 3, 4, 4, 6, 3,
      6, 2, 4, 5, 4, 6, 5, 2, 4,
      5, 1, 5, 3, 4, 3, 6, 4, 2,
      1, 2, 6, 5, 6, 2, 1, 6, 1,
      6, 4, 1, 6, 5, 6, 2, 5, 4,
      5, 6, 1, 4, 6, 1, 2, 3, 6,
      4, 3, 4, 5, 3, 2, 1, 4, 3,
      2, 1, 2, 6, 2, 4, 4, 2, 1}},
    {10,
     {0, 2, 1, 3, 2, 3, 3, 1, 0,
      0, 1, 3, 4, 1, 4, 4, 2, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 1, 3, 3, 4, 3, 2, 4, 0,
      0, 2, 2, 1, 3, 2, 1, 2, 0,
      0, 4, 1, 3, 4, 1, 2, 3, 0,
      0, 0, 0, 1, 2, 3, 0, 0, 0,
      0, 3, 4, 3, 2, 2, 1, 4, 0,
      0, 1, 2, 1, 3, 1, 4, 2, 0}},
    {15,
     {0, 2, 5, 5, 3, 6, 3, 1, 0,
      3, 5, 3, 4, 0, 4, 4, 6, 3,
      6, 2, 4, 1, 4, 6, 4, 2, 4,
      5, 1, 6, 3, 1, 3, 6, 4, 2,
      1, 2, 4, 5, 0, 5, 1, 6, 1,
      6, 4, 1, 6, 2, 6, 2, 5, 4,
      5, 0, 1, 4, 6, 4, 2, 0, 6,
      4, 3, 4, 0, 1, 0, 1, 4, 3,
      2, 1, 2, 0, 2, 0, 4, 2, 1}},
    {26,
     {1, 2, 5, 5, 3, 6, 3, 1, 6,
      3, 5, 3, 4, 0, 4, 4, 6, 3,
      6, 2, 4, 1, 4, 6, 5, 2, 4,
      5, 1, 6, 3, 1, 3, 6, 4, 2,
      1, 2, 4, 5, 0, 5, 1, 6, 1,
      6, 4, 1, 6, 2, 6, 2, 5, 4,
      5, 0, 1, 4, 6, 4, 2, 0, 6,
      4, 3, 4, 0, 1, 0, 1, 4, 3,
      2, 1, 2, 0, 2, 0, 4, 2, 1}},
    };
    return tables;
}

// Counts from 1 and is not tied to a level: it keeps its value when the level changes, until
// resetStep is called or the last step is passed.
unsigned currentStep = 1;
// Set only through setShowTutorial, which asks haveTutorial first; it is not cleared by itself if
// haveTutorial turns false later.
bool showing = false;
bool scriptsOn = true;
std::function<Tutorial::SessionFacts()>& factsSource() {
    // A static inside a function is built on first call, so the source can be set even while other
    // files' globals are still being initialised.
    static std::function<Tutorial::SessionFacts()> source;
    return source;
}

// Without a source, default facts are used, so callers need no check of their own.
Tutorial::SessionFacts facts() { return factsSource() ? factsSource()() : Tutorial::SessionFacts{}; }

int level() { return LevelDesign::currentLevel(); }

// Returns null for a level without a script. The script is found even if haveTutorial would refuse
// it, for example on level 7 without a broom.
const Script* levelScript(int n) {
    for (const Script& s : scripts())
        if (s.level == n) return &s;
    return nullptr;
}

// The wizard-spell lesson: the gift's flag, the level the player keeps
// losing, and a spell to use.
bool wizardDue() {
    // The conditions are read again on every call, so the lesson stops being due as soon as one
    // fails, for instance when the spell count in the record reaches 0.
    const SaveGame* save = SaveGame::GetInstance();
    return save->getShowWizardTutorial() && level() == facts().lastLostLevel &&
           save->record().wizardSpellPack >= 1;
}

// The script that runs on the current level, or null.
const Script* activeScript() {
    if (!scriptsOn) return nullptr;
    const int n = level();
    // A level's own script comes before the wizard lesson, which therefore never runs on a level
    // listed in scripts().
    if (const Script* s = levelScript(n)) return s;
    if (wizardDue()) return &wizardScript();
    return nullptr;
}

// Turns the step number into a pointer, or null when it does not fit the script: step 3 left over
// from level 1 gives null on level 2, which has two steps.
const Step* currentStepOf(const Script* s) {
    if (!s || currentStep < 1 || currentStep > s->steps.size()) return nullptr;
    return &s->steps[currentStep - 1];
}

// Does not look at showing or haveTutorial, so the queries below describe the current step of a
// scripted level even when nothing is displayed.
const Step* step() { return currentStepOf(activeScript()); }

// An unset cell becomes (-1, -1), the same value the position getters return when there is no
// step.
engine::Vec2 vec(Cell c) { return c.valid() ? engine::Vec2(float(c.x), float(c.y)) : engine::Vec2(-1, -1); }

// Having no step counts as passing, so a level without a lesson is not held back. With checks to
// make, an empty colourAt fails; without checks it is never called.
bool passes(const Step* s, const Tutorial::ColourAt& colourAt) {
    if (!s) return true;
    for (const Check& c : s->checks)
        if (!colourAt || colourAt(c.cell.x, c.cell.y) != c.colour) return false;
    return true;
}

// Takes the script of level n whatever level is being played, but the step from the shared
// currentStep. It also ignores scriptsOn.
bool validateLevel(int n, const Tutorial::ColourAt& colourAt) {
    return passes(currentStepOf(levelScript(n)), colourAt);
}

} // namespace

// An empty function is allowed and brings back the default facts. Level 10 and the wizard lesson
// depend on this source, so it has to be set before they are asked about.
void Tutorial::setSessionFactsSource(std::function<SessionFacts()> source) { factsSource() = std::move(source); }

bool Tutorial::haveTutorial() {
    if (!scriptsOn) return false;
    const SaveGame* save = SaveGame::GetInstance();
    const SaveRecord& r = save->record();
    switch (level()) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 15: case 26: return true;
    // The stock matters only on step 1. Later steps keep the tutorial going even if using the
    // power-up has brought the count down to 0; levels 8 and 9 work the same way.
    case 7: return r.broomPack >= 1 || currentStep > 1;
    case 8: return r.freeMovePack >= 1 || currentStep > 1;
    case 9: return r.magicWandPack >= 1 || currentStep > 1;
    // This lesson depends on the session, not on the save: it needs the batChosen fact.
    case 10: return facts().batChosen;
    default: return wizardDue();
    }
}

bool Tutorial::showTutorial() { return showing; }
// A request to show is dropped when the level has no tutorial to offer; hiding always works.
void Tutorial::setShowTutorial(bool on) { showing = on && haveTutorial(); }
void Tutorial::setScriptsEnabled(bool on) {
    scriptsOn = on;
    // Switching the scripts back on does not bring the page back; setShowTutorial has to be called
    // again.
    if (!on) showing = false;
}

unsigned Tutorial::getMaxTutorialSteps() {
    // Zero steps makes the next advanceInTutorial end the tutorial at once.
    if (!haveTutorial()) return 0;
    const Script* s = activeScript();
    return s ? static_cast<unsigned>(s->steps.size()) : 0;
}

unsigned Tutorial::getCurrentStep() { return currentStep; }
void Tutorial::resetStep() { currentStep = 1; }

void Tutorial::advanceInTutorial() {
    // Read before the step is raised, because on levels 7 to 9 haveTutorial accepts any step above
    // 1, even with an empty pack. Level 1 has three steps: the third call raises the step to 4,
    // which is past the end, so it goes back to 1 and the display is turned off.
    const unsigned steps = getMaxTutorialSteps();
    ++currentStep;
    if (currentStep > steps) {
        currentStep = 1;
        showing = false;
    }
}

int Tutorial::getPowerUpTutorial() {
    const Script* s = activeScript();
    // The script alone is not enough: level 7 without a broom has a script, but haveTutorial is
    // false on step 1, so the result is 0 and not 5.
    return s && haveTutorial() ? s->powerUp : 0;
}

bool Tutorial::isWizardTutorial() { return activeScript() == &wizardScript(); }

engine::Vec2 Tutorial::getExampleOrb1Pos() {
    const Step* s = step();
    return s ? vec(s->e1) : engine::Vec2(-1, -1);
}

engine::Vec2 Tutorial::getExampleOrb2Pos() {
    const Step* s = step();
    return s ? vec(s->e2) : engine::Vec2(-1, -1);
}

bool Tutorial::isCorrectDirection1(engine::Vec2 d) {
    const Step* s = step();
    // Without a step every direction is correct, while acceptsSwipe refuses every swipe in that
    // case.
    return !s || s->anyDirection || d == s->dir1;
}

bool Tutorial::isCorrectDirection2(engine::Vec2 d) {
    const Step* s = step();
    return !s || s->anyDirection || d == s->dir2;
}

// Accepts the step's swap from either side: in step 1 of level 1, (5, 2) to the right or (6, 2) to
// the left. Steps without an E1, such as text pages and button prompts, accept no swipe.
bool Tutorial::acceptsSwipe(int x, int y, engine::Vec2 d) {
    const Step* s = step();
    if (!s || !s->e1.valid()) return false;
    if (x == s->e1.x && y == s->e1.y && isCorrectDirection1(d)) return true;
    return s->e2.valid() && x == s->e2.x && y == s->e2.y && isCorrectDirection2(d);
}

// E1 and E2 come first, then the extra cells. Step 2 of level 9 gives nine entries: (4, 1) once,
// though it is both E1 and E2, and the eight cells of the top row.
std::vector<engine::Vec2> Tutorial::getHighlight() {
    std::vector<engine::Vec2> cells;
    const Step* s = step();
    if (!s) return cells;
    auto add = [&cells](Cell c) {
        // Unset example cells are skipped, so a text page can still light up its own list, as the
        // last page of level 6 does.
        if (!c.valid()) return;
        const engine::Vec2 v = vec(c);
        if (std::find(cells.begin(), cells.end(), v) == cells.end()) cells.push_back(v);
    };
    add(s->e1);
    add(s->e2);
    for (Cell c : s->highlight) add(c);
    return cells;
}

Tutorial::Page Tutorial::getPage() {
    Page page;
    const Step* s = step();
    if (!s) return page;
    page.textSize = s->size;
    page.tapToContinue = s->tap;
    // Only texts with %d are used as a format, and they get a single argument, so such a text must
    // hold no other conversion. Other texts are copied as they are.
    if (std::string(s->text).find("%d") != std::string::npos) {
        char buf[128];
        // snprintf cuts the result to fit buf, so a text longer than 127 characters would lose its
        // end.
        std::snprintf(buf, sizeof buf, s->text, LevelDesign::getTargetScore(level()));
        page.text = buf;
    } else {
        page.text = s->text;
    }
    return page;
}

bool Tutorial::isTapPage() {
    const Step* s = step();
    return s && s->tap;
}

bool Tutorial::validateTutorial(const ColourAt& colourAt) {
    // Must come before the switch: the wizard lesson runs on levels that have no case there and
    // would otherwise get the default answer.
    if (isWizardTutorial()) return SaveGame::GetInstance()->getShowWizardTutorial();
    switch (level()) {
    case 1: return validateTutorial1(colourAt);
    case 2: return validateTutorial2(colourAt);
    case 3: return validateTutorial3(colourAt);
    case 4: return validateTutorial4(colourAt);
    case 5: return validateTutorial5(colourAt);
    case 6: return validateTutorial6(colourAt);
    case 7: return validateTutorial7(colourAt);
    case 8: return validateTutorial8(colourAt);
    case 9: return validateTutorial9(colourAt);
    case 10: return validateTutorial10(colourAt);
    case 15: return validateSpiderTutorial(colourAt);
    case 26: return validateFrogTutorial(colourAt);
    // Levels without a script have nothing to compare and always pass.
    default: return true;
    }
}

// These wrappers fix the level number, so a call made on another level still checks the named
// script, at the shared current step.
bool Tutorial::validateTutorial1(const ColourAt& c) { return validateLevel(1, c); }
bool Tutorial::validateTutorial2(const ColourAt& c) { return validateLevel(2, c); }
bool Tutorial::validateTutorial3(const ColourAt& c) { return validateLevel(3, c); }
bool Tutorial::validateTutorial4(const ColourAt& c) { return validateLevel(4, c); }
bool Tutorial::validateTutorial5(const ColourAt& c) { return validateLevel(5, c); }
bool Tutorial::validateTutorial6(const ColourAt& c) { return validateLevel(6, c); }
bool Tutorial::validateTutorial7(const ColourAt& c) { return validateLevel(7, c); }
bool Tutorial::validateTutorial8(const ColourAt& c) { return validateLevel(8, c); }
bool Tutorial::validateTutorial9(const ColourAt& c) { return validateLevel(9, c); }
bool Tutorial::validateTutorial10(const ColourAt& c) { return validateLevel(10, c); }
bool Tutorial::validateSpiderTutorial(const ColourAt& c) { return validateLevel(15, c); }
bool Tutorial::validateFrogTutorial(const ColourAt& c) { return validateLevel(26, c); }

// Returns a copy of the 81 colours, or an empty vector for a level without a table.
std::vector<int> Tutorial::levelColorTable(int n) {
    for (const ColourTable& t : colourTables())
        if (t.level == n) return {t.colours.begin(), t.colours.end()};
    return {};
}

std::vector<int> Tutorial::getLevelColors() { return levelColorTable(level()); }

// Returns 0 both outside the 9 by 9 board and on levels without a table. On level 1, (5, 2) reads
// entry 9 * 2 + 5 = 23, which is 6. Each call copies the whole table, so a loop over the board
// does better with getLevelColors.
int Tutorial::getOrbColor(int x, int y) {
    if (x < 0 || x > 8 || y < 0 || y > 8) return 0;
    const std::vector<int> t = getLevelColors();
    return t.empty() ? 0 : t[static_cast<size_t>(9 * y + x)];
}

// Depends only on the level and the script switch, not on the step, the pack or whether a page is
// showing.
bool Tutorial::containSpecialElement() { return scriptsOn && level() == 8; }
