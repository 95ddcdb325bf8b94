#pragma once
// The steps of a move and the game time each waits before the next. A move
// is a sequence of steps (MoveStep below): each step, when it is done,
// names the next one and the duration of the animation in front of it
// (Board::stepAfter), and the board's clock runs it then (Board::runStep):
//
//   swap          the two pieces exchange places (kSwapSlide on screen);
//                 kSwap later the first pass, or the combination
//   FirstPass     the runs are found, special pieces made, pieces destroyed
//                 and scored; a swap that made no run is exchanged back and
//                 the board unlocks kSwap later (Rest)
//   Refill        kRefill after a destruction: pieces fall through the
//                 gaps (kFallStep a row), new pieces drop in, pieces slide
//                 down diagonally; the next pass when the last one lands
//   Pass          runs again, back to the refill; when none is left the
//                 cascade is over (a board with no move is recoloured and
//                 its own cascade's pass follows kShuffle later)
//   EnemiesTurn   once a move, every enemy acts; the enemies' pass follows
//                 kEnemiesAte (a frog ate), kEnemiesWalked or kEnemiesIdle
//                 later
//   EnemiesPass   runs the enemies made: back to the refill, or
//   Bombs         once a move the bombs count down, then
//   EndOfMove     the level's end check runs and the board unlocks (or the
//                 end phase takes its next step)
//
// Special pieces, combinations and boosters hold the sequence while they
// play (their own timings live with them, SpecialCombos and BoosterAction;
// BoardState::specialsAnimating) and start the refill when the last of
// them ends.

// The steps, in the order a move takes them. Board::stepAfter schedules
// the next one after the duration of the animation in front of it, and
// Board::runStep runs it; nothing else chains a move.
enum class MoveStep : int {
    Rest,        // no move in progress; after an undo, the board unlocks
    FirstPass,   // the swap's runs, or the undo
    Combination, // two swapped special pieces play together
    Refill,      // falls, new pieces, slides
    Pass,        // the runs the refill made
    EnemiesTurn, // every enemy acts (once a move)
    EnemiesPass, // the runs the enemies made
    Bombs,       // the bombs count down (once a move)
    EndOfMove,   // the end check: unlock, or the end phase's next step
};

namespace MoveTiming {
constexpr double kSwap = 0.25;
constexpr double kSwapSlide = 0.15;
constexpr double kRefill = 0.15;
constexpr double kFallStep = 0.18;
constexpr double kShuffle = 1.5;
constexpr double kEnemiesAte = 0.8;
constexpr double kEnemiesWalked = 0.45;
constexpr double kEnemiesIdle = 0.1;
// A possible move is hinted after this long without a swap.
constexpr double kHint = 5.0;
} // namespace MoveTiming
