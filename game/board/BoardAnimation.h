#pragma once
// The board's larger pictures: the black hole of two magic books (a layer
// of its own that sucks every piece it can into a turning hole, then
// closes the book and refills the board), the crystal ball's explosion
// particles and the flames of the single and the combination fire.
//
// Timeline of a black hole centred on c (seconds from the combination):
//   0        the book opens over c
//   1        the hole opens; every suckable piece flies in over its suck
//            time t = min((dx^2 + dy^2) / 5, 5) and its cell is destroyed
//            at 1 + t; T is the longest t
//   1 + T    the book closes: 5000 points (not when the level has ended)
//   6        enemies and walls take their hit
//   end      3 + T, but never before the hit at 6 s: the flag clears, the
//            centre is destroyed and the refill runs (left to an effect
//            still in flight, whose own end then refills)
// While it plays, isAnimating() is true and the ends of other effects
// leave the refill to it. Its pictures (the book, the turning hole, the
// pieces flying in with their streaks) are the board view's (BoardView.h).

#include <memory>

class Board;
class Orb;

class BoardAnimation : public std::enable_shared_from_this<BoardAnimation> {
public:
    static constexpr int kTag = 46781;
    static constexpr int kSunTag = 88;
    static constexpr double kHoleOpensAfter = 1.0;
    static constexpr double kLongestSuck = 5.0;
    static constexpr double kWallsAndEnemiesHitAfter = 5.0; // after the hole opened
    static constexpr double kCloseToEnd = 2.0;

    // A black hole on cell (x, y), started at once. On a board with
    // pictures the view puts its layer (tag kTag) on the board's back
    // layer; a board without pictures plays it on values alone, with no
    // node at all. The black hole lives until its end (its steps on the
    // board's clock hold it).
    static std::shared_ptr<BoardAnimation> play(Board& board, int x, int y);
    BoardAnimation(Board& board, int x, int y);
    ~BoardAnimation();

    static bool isAnimating(const Board& board);

    // Suck time of a piece dx columns and dy rows from the centre.
    static double suckTime(int dx, int dy);
    // The longest suck time of the pieces the hole would take now.
    double longestSuckTime() const;

    void magicBookAndMagicBookAnimation();
    void blackHoleAnimation();
    void closeBook();
    void end();
    void deleteAfterAnimation(Orb& orb);

    // -------------------------------------------- small board pictures
    static void crystalBallAnimation(Board& board, const Orb& orb);
    // The single fire: a flame over the piece, none on a wall.
    static void setOnBlueFire(Board& board, const Orb& orb);
    // The combination fire: the flame tinted, walls included.
    static void setOnGreenFire(Board& board, const Orb& orb);

private:
    bool levelStillPlays() const;

    Board& board_;
    int x_, y_;
    double longest_ = 0;
};
