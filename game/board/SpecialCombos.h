#pragma once
// What special pieces do when they are destroyed, and the combinations of
// two special pieces swapped together: the magic fire's burning cross, the
// crystal ball's two explosions, the eight combinations with their
// messages, sounds, points and pictures, the book's beams and lightning,
// the enemies' damage animation and the time bomb's explosion.
//
// Every effect is a timed sequence of destructions (Board::markToDelete)
// scheduled on the board's clock. While any effect is in flight the
// cascade waits (Board::specialsAnimating); each effect holds one of the
// counters below from its start to its end, and the end of the last one
// (SpecialCombos::end) starts the refill, so overlapping effects - a fire
// setting off a crystal ball that sets off another fire - restart the
// cascade exactly once.
//
// SpecialCombos::effects() is the board's BoardEffects for the real game:
// it forwards the board's hooks to these operations, to the enemies' turn
// (BoardEnemies.cpp) and to the boosters (BoosterAction). install() makes
// it the effects every new board takes.

#include "engine/core/Types.h"
#include "game/board/BoardEffects.h"

#include <string>

class Board;
class Orb;

class SpecialCombos {
public:
    // The counter of effects in flight an effect holds. Book holds the
    // beams of the magic book alone and of the bat and book (they destroy
    // cells for up to 1.4 s and must not let an earlier effect's end start
    // the refill under them).
    enum class Counter { None, Fire, Crystal, EnemyDamaged, Book };

    // What each combination shows and how long it holds the cascade.
    struct ComboRule {
        Combination kind;
        const char* name;    // the board operation's name, also the end event
        const char* message; // "" for none
        int messageSize;
        const char* sound;   // "" for none
        int points;          // shown big; 0 for none (the black hole scores when its book closes)
        double endsAfter;    // seconds from the start; < 0: the effect ends itself (black hole)
        Counter counter;
        bool pausesTimeLevel; // time levels stop their countdown until the effect ends
    };
    static const ComboRule& rule(Combination kind);

    // The game's board effects; install() hands them to every new board.
    static BoardEffects& effects();
    static void install();

    // ------------------------------------------------ effects in flight
    static void resetVariables(Board& board);
    static int effectsInFlight(Board& board, Counter counter);
    static bool anyEffectInFlight(const Board& board);

    // ------------------------------------------------- special pieces
    static void matchMagicFire(Board& board, int x, int y);
    static void matchCrystalBall(Board& board, int x, int y);
    // After `delay` s: the single fire (or the green one) on (x, y).
    static void setToBurn(Board& board, int x, int y, double delay, bool green = false);
    // A flame over the cell (none on a wall for the single fire), then the
    // cell is destroyed.
    static void setOnFire(Board& board, int x, int y, bool green);
    // After `delay` s: (x, y) becomes a magic fire (kind 1) or a crystal
    // ball (kind 2). Ignored outside the board, for an invulnerable piece
    // and for a blocked one (ice keeps its piece plain; a frozen piece is
    // always of kind Blocked).
    static void transformWithDelay(Board& board, int x, int y, double delay, int kind);
    // A bolt over the cell for 2.5 s; the cell is destroyed at once unless
    // its piece is invulnerable.
    static void setToLightning(Board& board, int x, int y, bool flip);
    // A bolt from the book's cell to the target, the target destroyed after
    // the beam time (kind 3) or turned into a fire (1) or crystal ball (2)
    // and destroyed 1.5 s after the beam left. Returns the beam time.
    static double magicBookBeamsAnimation(Board& board, engine::Vec2 book, engine::Vec2 target, int kind);
    static void bookOpening(Board& board, int x, int y);
    // The beam time from `from` to `to`: distance in cells / 15, at most 1.2 s.
    static double beamTime(engine::Vec2 from, engine::Vec2 to);

    // An enemy's damage animation, as an effect in flight (0.7 s).
    static void enemyDamaged(Board& board, int x, int y);

    // A time bomb at (x, y) reached 0: the level is lost after the
    // explosion sequence (nothing when the end phase has begun already).
    static void timeBombExplosion(Board& board, int x, int y);
    static constexpr double kBombCleanAfter = 2.5;
    static constexpr double kBombLevelFailedSound = 0.5; // after the clean
    static constexpr double kBombEndAfterClean = 1.5;

    // ---------------------------------------------------- combinations
    // Called by the board operations of the same name after the two
    // swapped pieces have been cleared.
    static void MagicFireAndMagicFire(Board& board);
    static void MagicFireAndCrystalBall(Board& board);
    static void CrystalBallAndCrystalBall(Board& board);
    static void MagicFireAndMagicBook(Board& board);
    static void CrystalBallAndMagicBook(Board& board);
    static void MagicBookAndMagicBook(Board& board);
    static void batAndMagicBook(Board& board);
    static void MagicBook(Board& board);

    // ------------------------------------------------ end of an effect
    // The end of any effect, with its counter already lowered: the last
    // one clears specialsAnimating and, unless a booster or the black hole
    // still plays, resumes a paused time level and runs the refill.
    static void end(Board& board);
    static void endFire(Board& board, const std::string& what = "fire");
    static void endCrystal(Board& board, const std::string& what = "crystal");
    static void endEnemyDamaged(Board& board);
    static void endBook(Board& board, const std::string& what);

private:
    static void startEffect(Board& board, Counter counter);
    static void endEffect(Board& board, Counter counter, const std::string& what);
    static void startCombination(Board& board, Combination kind);
    static void stormFromBook(Board& board, int kind);
};
