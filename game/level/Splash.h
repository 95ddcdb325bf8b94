#pragma once
// The end-of-level bonus. Once a level has ended, every settling of the
// board runs one bonus step: the first special piece left on the board is
// set off; when none is left, the moves (or seconds) still unused turn
// into magic fires (crystal balls) that the next steps set off; when
// nothing is left to do, the win test runs. Points scored meanwhile count
// double.

class Board;
class GameLayer;

class Splash {
public:
    // Picks in a row that find no plain piece before a conversion stops.
    static constexpr int kMaxFailedPicks = 100;

    static void splashLoop(GameLayer& layer, Board& board);
    // "Abracadabra!", once per end phase.
    static void showAbracadabra(GameLayer& layer);

private:
    static bool detonateFirstSpecial(GameLayer& layer, Board& board);
    static int convertPlainPieces(Board& board, int count, int kind);
};
