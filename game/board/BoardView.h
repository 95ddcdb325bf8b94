#pragma once
// What the board's pictures are told. The rules (Board, Orb, the effects,
// enemies and boosters) never touch a node: at each moment a picture has to
// follow them they tell the board's view, and the view (BoardPictures, in
// the pictures library above the rules) draws it. A board without a view
// (a bot's look-ahead copy, the rules' own tests and benchmarks) plays the
// same rules and draws nothing.
//
// Two interfaces:
//   OrbView    the pictures of one cell (OrbPictures): the cell tells it
//              when to redraw from its values, hide, burst, fall...
//   BoardView  the board's layers and every larger picture: the swap's
//              slide, new pieces dropping in, the recolouring, enemies
//              walking and eating, special pieces, combinations, bombs,
//              boosters and the black hole.
// Each call reads the values it needs from the board or the cell; none of
// them changes a value. Positions are cells (x, y); the view turns them
// into points.

#include "engine/core/Types.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Layer;
class Sprite;
} // namespace engine
class Board;
class Orb;

class OrbView {
public:
    virtual ~OrbView() = default;

    // The piece picture (the level screen picks pieces by it).
    virtual engine::Sprite* sprite() const = 0;

    // Redraws everything from the cell's values (the cell has checked
    // that the level screen still shows).
    virtual void redraw(Orb& orb) = 0;
    // Only the piece picture's frame (selection, freezing).
    virtual void redrawPiece(Orb& orb) = 0;
    virtual void redrawFloor(const Orb& orb) = 0;
    // The piece picture back on its own cell; the floor on its cell.
    virtual void placePiece(const Orb& orb) = 0;
    virtual void placeFloor(const Orb& orb) = 0;
    virtual void setPieceShown(bool shown) = 0;
    virtual void fadeIn() = 0;
    virtual void fadeOut() = 0;
    virtual void hint() = 0;
    virtual void selected(bool on) = 0;

    enum class Burst { Stars, Ring, Ice, Wall, Web };
    virtual void burst(const Orb& orb, Burst kind, int particles) = 0;

    // Obstacles and enemies changed.
    virtual void iceShown(bool shown) = 0;
    virtual void iceGrows() = 0;
    virtual void webGrows() = 0;
    virtual void lifeLost(const Orb& orb) = 0;
    virtual void lifeGained(const Orb& orb) = 0;
    virtual void bombCountdownChanged(const Orb& orb) = 0;
    virtual void hourglassShown(bool shown) = 0;

    // Points awarded on this cell (`value` before the end phase's
    // doubling, `points` as added).
    virtual void scoreShown(const Orb& orb, int value, int points, bool big) = 0;
    // A loose copy of the piece flies to order `order`'s icon and calls
    // `arrived` there. False when there is no icon to fly to (the caller
    // then calls `arrived` itself).
    virtual bool collectFlight(const Orb& orb, int order, bool byColour, std::function<void()> arrived) = 0;

    // The fall: moves queued by step (MoveTiming::kFallStep each), then run
    // in order of their start steps.
    virtual void addDrop(engine::Vec2 offset, int startStep, double seconds, bool bounce) = 0;
    virtual void runDrops() = 0;
    virtual void clearDrops() = 0;
};

class BoardView {
public:
    virtual ~BoardView() = default;

    // The pictures of a cell (`onlyMain`: the falling copy of a new piece,
    // the piece picture alone). Built from the cell's values.
    virtual std::unique_ptr<OrbView> makeCellPictures(Orb& orb, bool onlyMain) = 0;
    // A new piece picture on the pieces' layer, and the floor and webs of
    // every cell on theirs.
    virtual void addPiece(OrbView& cell) = 0;
    virtual void addFloors() = 0;

    // The three layers (floor, pieces, top), placed on the screen.
    virtual engine::Layer* boardLayer() const = 0;
    virtual engine::Layer* orbLayer() const = 0;
    virtual engine::Layer* overLayer() const = 0;
    // Measures the cell size (board.cellSize) and centres the layers.
    virtual void placeLayers() = 0;
    virtual engine::Vec2 cellScreenPosition(int x, int y) const = 0;
    // The tutorial lights its cells; the rest of the board goes dark.
    virtual void darken() = 0;
    virtual void highlight(const std::vector<engine::Vec2>& cells) = 0;
    // The lesson is over: every piece and floor tile in its own colours.
    virtual void lightUp() = 0;

    // ------------------------------------------------------- the move
    virtual void swapSlide(Orb& a, Orb& b, engine::Vec2 direction, double seconds) = 0;
    // The falling copy of a new piece, `rowsAbove` rows over the top row,
    // shown after `delay`.
    virtual void newPieceWaits(Orb& copy, int column, int rowsAbove, double delay) = 0;
    // "Magic Shuffle!": the plain pieces fade into their new colours.
    virtual void recolour() = 0;

    // ----------------------------------------------------------- enemies
    virtual void frogEats(int frogX, int frogY, int x, int y, double seconds) = 0;
    virtual void enemyWalks(int fromX, int fromY, int toX, int toY, int enemyType, double seconds) = 0;

    // ---------------------------------------- special pieces and combinations
    virtual void flame(int x, int y, bool green) = 0;
    virtual void crystalBurst(int x, int y) = 0;
    virtual void lightning(int x, int y, bool flip) = 0;
    virtual void bookBeam(engine::Vec2 book, engine::Vec2 target, double seconds) = 0;
    virtual void bookOpens(int x, int y) = 0;
    virtual void enemyFlashes(const Orb& enemy, double seconds) = 0;
    virtual void bombGoesOff(int x, int y) = 0;
    virtual void flamingSphere(int x, int y) = 0;
    virtual void rollingSphere(int x, int y) = 0;

    // ----------------------------------------------------------- boosters
    virtual void broomSweeps(int x, int y) = 0;
    // The wizard comes in to cell (x, y); a bolt from (fromX, fromY)
    // reaches out to (x, y) after `delay`.
    virtual void wizardArrives(int x, int y) = 0;
    virtual void wizardBolt(int fromX, int fromY, int x, int y, double delay) = 0;
    // The wand goes from piece to piece, `step` seconds each.
    virtual void wandTouches(const std::vector<engine::Vec2>& pieces, double step) = 0;
    virtual void batFlies(int fromX, int fromY, int toX, int toY, double seconds) = 0;

    // ---------------------------------------------------------- black hole
    // The book opens over (x, y); the hole opens and turns `longest` + 1 s;
    // a piece flies in over `seconds` (called before its cell hides); the
    // book closes (`scores`: the level still plays); the end.
    virtual void blackHoleBook(int x, int y) = 0;
    virtual void blackHoleOpens(int x, int y, double longest) = 0;
    virtual void blackHoleSucks(const Orb& piece, double seconds) = 0;
    virtual void blackHoleCloses(int x, int y, bool scores) = 0;
    virtual void blackHoleEnds() = 0;
};
