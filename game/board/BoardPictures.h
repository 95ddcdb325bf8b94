#pragma once
// The game's board view: the board's three layers on the level screen and
// every picture the rules ask for (BoardView.h), drawn with the engine's
// sprites, actions and particles. The game's boards are made here too
// (Board::create without Surroundings): the rules, this view and the
// engine's clock.

#include "engine/core/Layer.h"
#include "engine/graphics/MotionStreak.h"
#include "engine/graphics/Sprite.h"
#include "game/board/BoardView.h"

#include <memory>
#include <vector>

class BoardHost;

class BoardPictures : public BoardView {
public:
    explicit BoardPictures(Board& board);
    ~BoardPictures() override;

    // The surroundings of a board of the game: the engine's clock and this
    // view.
    static std::unique_ptr<BoardView> make(Board& board);
    // The host's screen size, or the engine's visible size when the host
    // gives none.
    static engine::Size screenSizeOf(const BoardHost& host);

    std::unique_ptr<OrbView> makeCellPictures(Orb& orb, bool onlyMain) override;
    void addPiece(OrbView& cell) override;
    void addFloors() override;
    engine::Layer* boardLayer() const override { return boardLayer_.get(); }
    engine::Layer* orbLayer() const override { return orbLayer_.get(); }
    engine::Layer* overLayer() const override { return overLayer_.get(); }
    void placeLayers() override;
    engine::Vec2 cellScreenPosition(int x, int y) const override;
    void darken() override;
    void highlight(const std::vector<engine::Vec2>& cells) override;
    void lightUp() override;

    void swapSlide(Orb& a, Orb& b, engine::Vec2 direction, double seconds) override;
    void newPieceWaits(Orb& copy, int column, int rowsAbove, double delay) override;
    void recolour() override;
    void frogEats(int frogX, int frogY, int x, int y, double seconds) override;
    void enemyWalks(int fromX, int fromY, int toX, int toY, int enemyType, double seconds) override;

    void flame(int x, int y, bool green) override;
    void crystalBurst(int x, int y) override;
    void lightning(int x, int y, bool flip) override;
    void bookBeam(engine::Vec2 book, engine::Vec2 target, double seconds) override;
    void bookOpens(int x, int y) override;
    void enemyFlashes(const Orb& enemy, double seconds) override;
    void bombGoesOff(int x, int y) override;
    void flamingSphere(int x, int y) override;
    void rollingSphere(int x, int y) override;

    void broomSweeps(int x, int y) override;
    void wizardArrives(int x, int y) override;
    void wizardBolt(int fromX, int fromY, int x, int y, double delay) override;
    void wandTouches(const std::vector<engine::Vec2>& pieces, double step) override;
    void batFlies(int fromX, int fromY, int toX, int toY, double seconds) override;

    void blackHoleBook(int x, int y) override;
    void blackHoleOpens(int x, int y, double longest) override;
    void blackHoleSucks(const Orb& piece, double seconds) override;
    void blackHoleCloses(int x, int y, bool scores) override;
    void blackHoleEnds() override;

private:
    void followFlights();

    Board& board_;
    std::shared_ptr<engine::Layer> boardLayer_, orbLayer_, overLayer_;

    // The black hole in play: its own layer keeps the streaks following
    // their pieces, once a frame.
    struct Flight {
        engine::SpritePtr copy;
        std::shared_ptr<engine::MotionStreak> streak;
    };
    std::shared_ptr<engine::Layer> holeLayer_;
    engine::SpritePtr book_, hole_;
    std::vector<Flight> flights_;
    bool following_ = false;
};
