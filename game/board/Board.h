#pragma once
// The playing field of one level session: a 9 x 9 grid of cells, each
// owned by one Orb, the mission counters the level session reads, and the
// state of the move in progress. The three picture layers the cells are
// drawn on belong to the board's view (BoardView.h) when it has one; the
// board only hands them out and says where a cell stands in them.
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
//   BoardCombos.cpp    two special pieces swapped together
//   BoardEnemies.cpp   what the frog, the spider and the penguin do in
//                      their turn
//   BoardBoosters.cpp  the broom, and the pre-level boosters placed at build
//   BoardLookAhead.cpp the legal moves at rest and the look-ahead copies
// What special pieces, combinations, enemies and boosters do goes through
// BoardEffects (BoardEffects.h); what the level around the board shows and
// decides goes through BoardHost (BoardHost.h).
//
// Cells are addressed column first: (x, y), x = 0-8 from the left, y = 0-8
// from the top; the grid is column-major (index 9x + y). All timing runs on
// the board's clock (BoardClock.h): in the game the engine's, so a move
// plays the same on real frames and fast-forwarded.
//
// The rules are a library of their own (CMake board_rules) that knows no
// node, sprite or layer: what the pictures should show goes to the board's
// view (BoardView.h). The game's boards get theirs, the three layers and
// the engine's clock from the pictures library (BoardPictures.cpp), which
// defines the create() overloads without Surroundings.

#include "game/board/BoardClock.h"
#include "game/board/BoardEffects.h"
#include "game/board/BoardEvent.h"
#include "game/board/BoardState.h"
#include "game/board/BoardView.h"
#include "game/board/MoveTiming.h"
#include "game/board/Orb.h"
#include "game/leveldata/LevelDesign.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Layer;
}
class BoardHost;
struct BoardSnapshot;

class Board : public BoardState {
public:
    static constexpr int kSize = 9;
    static constexpr int kCells = 81;
    static constexpr int kBoardLayerTag = 25791;
    static constexpr int kOrbLayerTag = 25790;
    static constexpr int kOverLayerTag = 25789;
    static constexpr int kNewOrbTag = 49;
    // One row of a fall (MoveTiming.h has every step of a move).
    static constexpr double kStep = MoveTiming::kFallStep;

    struct Options {
        bool pictures = true; // false: values only (benchmarks of pure rules)
        BoardEffects* effects = nullptr; // null: BoardEffects::current()
    };
    // What a board lives in: its clock (null: a BoardTimeline of its own)
    // and the maker of its view (null: no pictures, no layers).
    using ViewMaker = std::function<std::unique_ptr<BoardView>(Board&)>;
    struct Surroundings {
        std::unique_ptr<BoardClock> clock;
        ViewMaker view;
    };

    // Builds the board of the current level (LevelDesign::currentLevel()):
    // random pieces, the layout, no ready-made match, at least one move.
    // Without Surroundings: the game's board, on the engine's clock with
    // its pictures (defined in the pictures library).
    static std::shared_ptr<Board> create(BoardHost& host);
    static std::shared_ptr<Board> create(BoardHost& host, const Options& options);
    static std::shared_ptr<Board> create(BoardHost& host, const Options& options, Surroundings surroundings);
    // A board exactly as the snapshot gives it (no construction loop, no
    // recolouring, no layout). The snapshot must be valid (BoardSnapshot).
    static std::shared_ptr<Board> createFromSnapshot(BoardHost& host, const BoardSnapshot& snapshot);
    static std::shared_ptr<Board> createFromSnapshot(BoardHost& host, const BoardSnapshot& snapshot,
                                                     const Options& options);
    static std::shared_ptr<Board> createFromSnapshot(BoardHost& host, const BoardSnapshot& snapshot,
                                                     const Options& options, Surroundings surroundings);

    Board(BoardHost& host, std::unique_ptr<BoardClock> clock);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // --------------------------------------------------------------- grid
    Orb& orbAt(int x, int y) { return grid_[static_cast<size_t>(9 * x + y)]; }
    const Orb& orbAt(int x, int y) const { return grid_[static_cast<size_t>(9 * x + y)]; }
    static bool onBoard(int x, int y) { return x >= 0 && x < kSize && y >= 0 && y < kSize; }
    BoardHost& host() const { return host_; }
    BoardEffects& effects() const { return *effects_; }
    bool showsPictures() const { return pictures_; }
    // The board's view (layers, pictures); null on a board of values only.
    BoardView* view() const { return view_.get(); }
    // The view when the board shows pictures (effects draw only then).
    BoardView* pictures() const { return pictures_ ? view_.get() : nullptr; }

    // ----------------------------------------------------------- geometry
    int cellSize = 76;
    engine::Layer* boardLayer() const;
    engine::Layer* orbLayer() const;
    engine::Layer* overLayer() const;
    // Where cell (x, y)'s picture stands inside the layers, and on screen.
    engine::Vec2 cellPosition(int x, int y) const {
        return {static_cast<float>(x * cellSize), static_cast<float>(-y * cellSize)};
    }
    engine::Vec2 cellScreenPosition(int x, int y) const;

    // Every total set equal to its counter (after the layout).
    void setTotalsFromCounters();

    // ------------------------------------------------------- construction
    void cleanBoard();
    void cleanBoardAfterTutorial() {
        if (view_) view_->lightUp(); // the lit cells' frames go with their lesson
        cleanBoard();
    }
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
    bool hintPending() const { return clock_->pending("hint"); }
    // Recolours the plain pieces until a move exists ("Magic Shuffle!").
    // Gives up after kMaxRecolourRounds rounds (a board whose plain pieces
    // can never make a move) and returns false: the colours are kept and
    // no match loop follows.
    bool recreateAllCandies();
    static constexpr int kMaxRecolourRounds = 1000;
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
    // The next step of the move after `seconds` (the animation in front of
    // it), and the step itself.
    void stepAfter(MoveStep next, double seconds);
    void runStep(MoveStep step);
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

    // ------------------------------------------------------------ reports
    // What the rules report: each goes to the host at once and, while the
    // board records, into events() with its game time.
    void sound(const std::string& name);
    void message(const std::string& text, int size);
    void reportScore(int points, int x, int y, bool big);
    void reportEffectEnd(const std::string& what);
    void reportEnemyStep(int enemyType, int fromX, int fromY, int toX, int toY);
    void reportEnemyAte(int enemyType, int fromX, int fromY, int atX, int atY);
    void reportBombExplosion(int x, int y);
    // Recorded only (the pictures follow the values).
    void reportDestroyed(int x, int y, int type, int color);
    void reportCreated(int x, int y, int type);
    void reportHit(int x, int y);
    // Starts (or stops) keeping the events; times count from now.
    void recordEvents(bool on);
    const std::vector<BoardEvent>& events() const { return events_; }

    // ------------------------------------------- what may be played now
    // A swap of (x, y) with (x + dx, y + dy) that the board would take and
    // not undo: both pieces can move (bats are tapped, not swapped) and the
    // two make a combination or a run of three through either cell.
    struct SwapMove {
        int x = 0, y = 0, dx = 0, dy = 0;
    };
    bool isLegalSwap(int x, int y, int dx, int dy) const;
    // Every legal swap, each pair of cells once (to the right and
    // downward), row by row.
    std::vector<SwapMove> legalSwaps() const;
    // The two pieces play a combination when swapped.
    static bool isCombination(const Orb& source, const Orb& target);
    // After exchanging (x, y) and (tx, ty), a run of three or more of one
    // colour passes through one of them.
    bool swapMakesRun(int x, int y, int tx, int ty) const;

    // -------------------------------------------------- look-ahead copies
    // A copy of the board at rest for playing moves out: the same values,
    // no pictures, a clock of its own (settle() runs it) and a random
    // stream of its own seeded with `seed` (the copy never sees the real
    // refills). `host` keeps the copy's session values (ValueBoardHost).
    std::unique_ptr<Board> copyForLookAhead(BoardHost& host, uint64_t seed) const;
    // Makes this look-ahead copy equal to `source` again, with a new stream.
    void copyValuesFrom(const Board& source, uint64_t seed);
    // Runs the copy's clock until nothing is pending; false when the board
    // is on the game's clock or did not come to rest within maxCalls.
    bool settle(int maxCalls = 100000);
    // The same values in every cell and every counter.
    bool sameValues(const Board& other) const;

    // ----------------------------------------------------- for tools
    // Every random draw of the rules: the game's one random source, or, on a
    // board copied for a look-ahead, a stream of the copy's own (so the
    // copy never sees what will really fall in).
    uint32_t random() { return random_.next(); }
    // A value in 0..n-1 (0 when n < 1).
    int randomBelow(int n) { return n > 0 ? static_cast<int>(random() % static_cast<uint32_t>(n)) : 0; }

    // Runs fn after `seconds` of game time (on the board's clock).
    void after(double seconds, std::function<void()> fn) { clock_->after(seconds, std::move(fn)); }
    BoardClock& clock() const { return *clock_; }
    // Stops every pending call of the board (the level is being cleared).
    void cleanup() { clock_->cancelAll(); }
    // Expires when the board goes: pictures that outlive it check it.
    std::weak_ptr<const int> aliveToken() const { return alive_; }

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

private:
    void buildCommon(const Options& options, const ViewMaker& view);
    void buildGrid(bool randomColours);
    void constructionLoop();
    void placeLayers();
    void addTileAndWebPictures();
    bool canCreate(int x, int y) const;
    bool canTakeSpecial(int x, int y) const;
    bool tryFireAt(int x, int y);
    void recolourAnimation();
    void resetPassFlags();
    // The cells where the matching pass would act now, as bits in the
    // pass's order (bit 9 * row + column; cells 64-80 in the second word);
    // false when the board holds a colour the bits do not cover (the pass
    // then asks every cell).
    bool actingCells(uint64_t acting[2]) const;
    bool mayMatchAt(int x, int y) const;

    // The game's random source, or a splitmix64 stream of the board's own.
    struct RandomSource {
        bool own = false;
        uint64_t state = 0;
        uint32_t next();
        bool operator==(const RandomSource&) const = default;
    };

    BoardHost& host_;
    RandomSource random_;
    std::unique_ptr<BoardClock> clock_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    BoardEffects* effects_ = nullptr;
    bool pictures_ = true;
    std::array<Orb, kCells> grid_;
    std::unique_ptr<BoardView> view_;
    int immediateLoops_ = 0;
    bool recording_ = false;
    double eventsOrigin_ = 0;
    std::vector<BoardEvent> events_;
    void record(BoardEvent e);
};
