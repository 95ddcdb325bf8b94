#pragma once
// The steps of a move and the game time each waits before the next. A move
// is a chain of calls on the board's clock (Board::after), one step to the
// next:
//
//   swap         the two pieces exchange places (kSwapSlide on screen);
//                kSwap later the first pass runs
//   first pass   the runs are found, special pieces made, pieces destroyed
//                and scored; a swap that made no run is exchanged back and
//                the board unlocks kSwap later (undo)
//   refill       kRefill after a destruction: pieces fall through the
//                gaps (kFallStep a row), new pieces drop in, pieces slide
//                down diagonally; the next pass runs when the last one lands
//   pass         runs again, back to the refill; when none is left the
//                cascade is over (a board with no move is recoloured and
//                its own cascade follows kShuffle later)
//   enemies      once per move, every enemy acts; the turn ends
//                kEnemiesAte (a frog ate), kEnemiesWalked or kEnemiesIdle
//                later with a pass of its own
//   end of move  the bombs count down once, the level's end check runs and
//                the board unlocks (or the end phase takes its next step)
//
// Special pieces, combinations and boosters hold the chain while they play
// (their own timings live with them, SpecialCombos and BoosterAction) and
// start the refill when the last of them ends.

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
