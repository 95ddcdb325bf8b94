#pragma once
// A level around a board that keeps the session's values and nothing else:
// score, moves, the level clock's seconds and the end-phase flags. No
// screen, no sound, no records. A bot's look-ahead plays its copies of the
// board with it; the end of a move only unlocks the copy (the look-ahead
// wants the move's result, not the level's end). RecordingBoardHost adds
// the records and the level's end check.

#include "game/board/BoardHost.h"

class ValueBoardHost : public BoardHost {
public:
    int scoreValue = 0;
    int movesValue = 0;
    float seconds = -1;
    bool timeIsOver = false;
    bool over = false, lost = false, bonus = false;
    // A time bomb went off.
    bool bombWentOff = false;

    float sizeM() const override { return 1; }
    engine::Size screenSize() const override { return {640, 960}; }

    int score() const override { return scoreValue; }
    void addScore(int points) override { scoreValue += points; }
    int movesLeft() const override { return movesValue; }
    void reduceMoves() override { --movesValue; }
    bool levelOver() const override { return over; }
    bool levelLost() const override { return lost; }
    bool bonusShown() const override { return bonus; }
    void setLevelOver(bool on) override { over = on; }
    void setLevelLost(bool on) override { lost = on; }
    float secondsLeft() const override { return seconds; }
    bool timeOver() const override { return timeIsOver; }
    void addHourglassSeconds(int s) override { seconds += static_cast<float>(s); }
    void setSessionValues(int score, int moves, float secondsLeft) override {
        scoreValue = score;
        movesValue = moves;
        seconds = secondsLeft;
    }

    // Nothing to show or collect.
    void orderPieceArrived(int, int) override {}
    void checkGameSituation(Board& board) override;
    void bombExploded(int, int) override { bombWentOff = true; }
};
