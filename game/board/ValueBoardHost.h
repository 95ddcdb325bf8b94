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
    // The session's values: score, moves, the level clock's seconds and the
    // end-phase flags.
    LevelSession values;
    // A time bomb went off.
    bool bombWentOff = false;

    float sizeM() const override { return 1; }
    engine::Size screenSize() const override { return {640, 960}; }

    LevelSession& session() override { return values; }
    int score() const override { return values.score; }
    void addScore(int points) override { values.score += points; }
    int movesLeft() const override { return values.movesLeft; }
    void reduceMoves() override { values.reduceMoves(); }
    bool levelOver() const override { return values.levelOver; }
    bool levelLost() const override { return values.levelLost; }
    bool bonusShown() const override { return values.bonusShown; }
    void setLevelOver(bool on) override { values.levelOver = on; }
    void setLevelLost(bool on) override { values.levelLost = on; }
    float secondsLeft() const override { return values.secondsLeft; }
    bool timeOver() const override { return values.timeOver; }
    void addHourglassSeconds(int s) override { values.secondsLeft += static_cast<float>(s); }
    void setSessionValues(int score, int moves, float secondsLeft) override {
        values.score = score;
        values.movesLeft = moves;
        values.secondsLeft = secondsLeft;
    }

    // Nothing to show, hear or collect.
    bool silent() const override { return true; }
    void orderPieceArrived(int, int) override {}
    void checkGameSituation(Board& board) override;
    void bombExploded(int, int) override { bombWentOff = true; }
};
