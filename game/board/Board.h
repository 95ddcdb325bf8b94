#pragma once
// The playing field of one level session: a 9 x 9 grid of cells, each
// owned by one Orb, the three picture layers the cells are drawn on, the
// mission counters the level session reads, and the state of the move in
// progress.
//
// The rules are spread over files by theme:
//   Board.cpp          construction, layout, counters, redrawing
//   BoardSwap.cpp      swaps, the first pass of a move, undo, combinations
//   BoardMatching.cpp  matching passes, special-piece creation, the move
//                      search and the recolouring
//   BoardCascade.cpp   destroying pieces, falls, refills, slides, the match
//                      loop and the end of a move
//   BoardObstacles.cpp potions reaching the bottom, time-bomb countdowns,
//                      the frame of the enemies' turn
// What special pieces, combinations, enemies and boosters do goes through
// BoardEffects (BoardEffects.h); what the level around the board shows and
// decides goes through BoardHost (BoardHost.h).
//
// Cells are addressed column first: (x, y), x = 0-8 from the left, y = 0-8
// from the top; the grid is column-major (index 9x + y). All timing runs on
// the engine clock (one-shot calls on the board node, which marks itself
// running), so a move plays the same on real frames and fast-forwarded.

#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "game/board/BoardEffects.h"
#include "game/board/Orb.h"
#include "game/leveldata/LevelDesign.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class BoardHost;
struct BoardSnapshot;

class Board : public engine::Node {
public:
    static constexpr int kSize = 9;
    static constexpr int kCells = 81;
    static constexpr int kBoardLayerTag = 25791;
    static constexpr int kOrbLayerTag = 25790;
    static constexpr int kOverLayerTag = 25789;
    static constexpr int kNewOrbTag = 49;
    // One step of the fall animation.
    static constexpr double kStep = 0.18;

    struct Options {
        bool pictures = true; // false: values only (benchmarks of pure rules)
        BoardEffects* effects = nullptr; // null: BoardEffects::current()
    };

    // Builds the board of the current level (LevelDesign::currentLevel()):
    // random pieces, the layout, no ready-made match, at least one move.
    static std::shared_ptr<Board> create(BoardHost& host);
    static std::shared_ptr<Board> create(BoardHost& host, const Options& options);
    // A board exactly as the snapshot gives it (no construction loop, no
    // recolouring, no layout). The snapshot must be valid (BoardSnapshot).
    static std::shared_ptr<Board> createFromSnapshot(BoardHost& host, const BoardSnapshot& snapshot);
    static std::shared_ptr<Board> createFromSnapshot(BoardHost& host, const BoardSnapshot& snapshot,
                                                     const Options& options);

    explicit Board(BoardHost& host);
    ~Board() override;

    // --------------------------------------------------------------- grid
    Orb& orbAt(int x, int y) { return grid_[static_cast<size_t>(9 * x + y)]; }
    const Orb& orbAt(int x, int y) const { return grid_[static_cast<size_t>(9 * x + y)]; }
    static bool onBoard(int x, int y) { return x >= 0 && x < kSize && y >= 0 && y < kSize; }
    BoardHost& host() const { return host_; }
    BoardEffects& effects() const { return *effects_; }
    bool showsPictures() const { return pictures_; }

    // ----------------------------------------------------------- geometry
    int cellSize = 76;
    engine::Layer* boardLayer() const { return boardLayer_.get(); }
    engine::Layer* orbLayer() const { return orbLayer_.get(); }
    engine::Layer* overLayer() const { return overLayer_.get(); }
    // Where cell (x, y)'s picture stands inside the layers, and on screen.
    engine::Vec2 cellPosition(int x, int y) const {
        return {static_cast<float>(x * cellSize), static_cast<float>(-y * cellSize)};
    }
    engine::Vec2 cellScreenPosition(int x, int y) const;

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
    // Every total set equal to its counter (after the layout).
    void setTotalsFromCounters();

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
    bool enemiesPlayed = true;
    bool frogAte = false;
    bool enemyWalked = false;
    bool bombsDecreased = true;

    // ------------------------------------------------------- construction
    void cleanBoard();
    void cleanBoardAfterTutorial() { cleanBoard(); }
    void applyLevelDesign();
    void applyPotionsToLevel(Orb& orb);
    void applyLevelColors(const std::vector<int>& colors);
    void darkenBoard();
    void applyTutorialHighLight();
    void destroyAllSpecialOrbs();

    // -------------------------------------------------------------- swaps
    // Starts the swap of (x, y) with (x + dx, y + dy); true when accepted
    // (a refused swap changes nothing). With `undo`, exchanges the recorded
    // swap back instead.
    bool switchOrb(engine::Vec2 direction, int x, int y, bool undo = false);
    void swapOrbWithAnimation(Orb& a, Orb& b, engine::Vec2 direction, bool animate);
    void letFreeMove();
    void successfulMove();
    void unlockGame();
    void preCombo(engine::Vec2 first, engine::Vec2 second);
    void deleteComboOrbs();
    void playCombination(Combination kind);

    // ----------------------------------------------------------- matching
    bool destroyAllMatchedCandies();
    bool destroyMatchedCandies(int x, int y);
    bool createSpecialOrb(int x, int y, int h, int v);
    bool createMagicFire(int x, int y);
    bool createCrystalBall(int x, int y, bool show = true);
    bool createMagicBook(int x, int y);
    // A possible move, without side effects: the cells to hint (the third
    // may be (-1, -1)). False when none exists.
    struct Move {
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1, x3 = -1, y3 = -1;
    };
    bool findPossibleMove(Move& move) const;
    bool checkPossibleMoves(bool reshuffle = true);
    void scheduleHint(int x1, int y1, int x2, int y2, int x3, int y3);
    void unhintAllOrbs();
    // Recolours the plain pieces until a move exists ("Magic Shuffle!").
    // Gives up after kMaxRecolourRounds rounds (a board whose plain pieces
    // can never make a move) and returns false: the colours are kept and
    // no match loop follows.
    bool recreateAllCandies();
    static constexpr int kMaxRecolourRounds = 1000;
    // Set when the last recolouring gave up.
    bool recolourGaveUp = false;
    // Passes of the construction loop before a board is taken as it is.
    static constexpr int kMaxConstructionPasses = 100;

    // ------------------------------------------------------------ cascade
    bool markToDelete(int x, int y);
    void dropAndCreateNewCandies();
    void dropOrbs();
    bool dropDown();
    void createNewOrbs();
    void dropNewOrb(int x, int y);
    bool slideDown();
    void swapOrbsValues(Orb& to, Orb& from);
    void matchLoop();
    void callLoopWithDelay(double seconds);
    void endMove();
    void unlockBoard();
    void showComboMessages();
    void playComboSound();
    void explodeTimeOrb(Orb& orb);
    bool crystalBall2ndExplosions();
    void setDropAnimationDuration(int steps) { dropDuration = std::max(dropDuration, steps); }
    void runOrbsDropAnimations();
    // The end of a special effect (the last of those in flight): clears
    // specialsAnimating and runs the refill, unless a booster or a board
    // effect still animates (its own end refills).
    void specialEffectEnded();

    // -------------------------------------------------------- obstacles
    bool destroyIngredients();
    void decreaseBombsCountdown();
    void enemiesTurn();
    void enemiesTurnEnd();
    // An enemy's life reached 0: 1000 points and the counters.
    void enemyDefeated(Orb& orb);

    // ------------------------------------------------- level session
    void checkGameSituation();
    void missionComplete();

    // ----------------------------------------------------- for tools
    // Stops the move when the next refill would begin (nothing falls).
    // Tools and tests use it to look at a pass's result.
    bool stopBeforeRefill = false;
    bool stoppedBeforeRefill = false;
    // Result of the last swap's first pass: true when it was undone.
    bool lastSwapUndone = false;

    // Runs fn after `seconds` of game time (on the board's clock).
    void after(double seconds, std::function<void()> fn);
    static int randomBelow(int n);

    // The pictures of new pieces falling in (released at the next pass).
    std::vector<std::unique_ptr<Orb>> newOrbCopies;
    std::vector<int> landSoundSteps;

    // ============ combinations, enemies and boosters (SpecialCombos.h) ===
    // BoardCombos.cpp: each clears the two swapped pieces
    // (deleteComboOrbs) and plays the SpecialCombos operation of its name.
    void MagicFireAndMagicFire();
    void MagicFireAndCrystalBall();
    void CrystalBallAndCrystalBall();
    void MagicFireAndMagicBook();
    void CrystalBallAndMagicBook();
    void MagicBookAndMagicBook();
    void batAndMagicBook();
    void MagicBook();

    // BoardEnemies.cpp: what each enemy does in the enemies' turn.
    // Direction codes: 1 up, 2 right, 3 down, 4 left; 0 stays.
    void enemiesAct();
    void frogTurn(int x, int y);
    void spiderTurn(int x, int y);
    void penguinTurn(int x, int y);
    // The direction an enemy at (x, y) steps in (0: no open neighbour).
    int enemiesMovementLogic(int x, int y);
    bool enemyCanEnter(int x, int y, int direction, int enemyType) const;
    int randomMovement(int x, int y, int enemyType);
    int frogMovement(int x, int y);
    // The frog's order of directions toward a target dx = frog x - target
    // x, dy = frog y - target y away; `tieFlip` picks the order of the two
    // middle directions when the target is straight across (dy or dx 0).
    static std::array<int, 4> frogDirections(int dx, int dy, bool tieFlip);
    // The special piece nearest to (x, y) (city-block; first in row order
    // at equal distance); false when none.
    bool nearestSpecialOrb(int x, int y, int& tx, int& ty) const;
    bool tryEatSpecialOrb(int x, int y);
    void frogEatAnimation(int frogX, int frogY, int x, int y);
    // Moves the enemy at (x, y) one cell (values exchanged with the piece
    // there); returns the cell entered.
    void enemyStep(int x, int y, int direction, int& toX, int& toY);
    void enemyMoveAnimation(int fromX, int fromY, int toX, int toY, int enemyType);

    // BoardBoosters.cpp: the broom, and the pre-level boosters.
    bool breakingWithHammer(int x, int y);
    void applyBoosters();
    void reduceUsedBoosters();
    // Which pre-level boosters the last construction pass placed: the
    // magic book, the fire with the crystal ball, the bat.
    std::array<bool, 3> preLevelBoostersPlaced{};

private:
    void buildCommon(const Options& options);
    void buildGrid(bool randomColours);
    void constructionLoop();
    void placeLayers();
    void addTileAndWebPictures();
    bool canCreate(int x, int y) const;
    bool canTakeSpecial(int x, int y) const;
    bool tryFireAt(int x, int y);
    void recolourAnimation();
    void resetPassFlags();

    BoardHost& host_;
    BoardEffects* effects_ = nullptr;
    bool pictures_ = true;
    std::array<Orb, kCells> grid_;
    std::shared_ptr<engine::Layer> boardLayer_, orbLayer_, overLayer_;
    int immediateLoops_ = 0;
};
