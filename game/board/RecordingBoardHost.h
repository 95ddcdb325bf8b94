#pragma once
// A level around a board with no screen of its own: it keeps the session's
// score, moves, clock and end-phase flags itself and records every sound,
// floating message and score award with the game time it happened at.
// nocturna-sim, tests and bots play boards with it.

#include "game/board/BoardEvent.h"
#include "game/board/ValueBoardHost.h"

#include <string>
#include <vector>

class RecordingBoardHost : public ValueBoardHost {
public:
    // The same records a recording board keeps (BoardEvent.h).
    using Event = BoardEvent;

    std::vector<Event> events;
    // Game time that event times are measured from (startRecording sets it).
    double origin = 0;
    void startRecording();

    bool freeMove = false;
    bool tutorial = false;
    bool levelScreenCurrent = true;
    engine::Node* screen = nullptr;
    // Bonus steps asked for by the board in the end phase.
    int bonusSteps = 0;
    int freeMovesEnded = 0;

    bool isLevelScreenCurrent() const override { return levelScreenCurrent; }
    engine::Node* levelScreen() override { return screen; }
    float sizeM() const override { return 1.2f; }
    // The director's visible size (the screen globals belong to the app).
    engine::Size screenSize() const override;

    // The level's end check of every host (the session's), on the level
    // the board plays, and the collected order piece's label and sound.
    void checkGameSituation(Board& board) override {
        values.setLevel(levelOf(board));
        BoardHost::checkGameSituation(board);
    }
    void orderPieceArrived(int order, int left) override { BoardHost::orderPieceArrived(order, left); }

    void playSound(const std::string& name) override;
    bool silent() const override { return false; }
    void showMessage(const std::string& text, int size) override;
    void scoreShown(int points, int x, int y, bool big) override;

    bool tutorialShowing() const override { return tutorial; }
    // The pre-level boosters chosen (none unless a tool or test sets them);
    // the ones the board placed are kept in `preLevelUsed`.
    PreLevelChoice preLevel;
    std::array<bool, 3> preLevelUsed{};
    PreLevelChoice preLevelBoosters() const override { return preLevel; }
    void preLevelBoostersUsed(const std::array<bool, 3>& placed) override { preLevelUsed = placed; }

    bool freeMoveActive() const override { return freeMove; }
    void endFreeMove() override {
        freeMove = false;
        ++freeMovesEnded;
    }

    void bonusStep(Board&) override { ++bonusSteps; }

    // ======== special effects, enemies and boosters (SpecialCombos.h) ===
    // Recorded as events: an enemy's step (x, y -> toX, toY) or eat, a time
    // bomb going off at (x, y), the end of an effect (text). The level is
    // not handed to GameManager when the bomb's sequence ends.
    int bombLevelsLost = 0;
    int boostersStarted = 0;
    void enemyStepped(int type, int fromX, int fromY, int toX, int toY) override {
        record(Event::EnemyStep, type, fromX, fromY, toX, toY);
    }
    void enemyAte(int type, int fromX, int fromY, int atX, int atY) override {
        record(Event::EnemyAte, type, fromX, fromY, atX, atY);
    }
    void bombExploded(int x, int y) override {
        ValueBoardHost::bombExploded(x, y);
        record(Event::BombExplosion, 0, x, y, -1, -1);
    }
    void effectEnded(const std::string& what) override {
        events.push_back({Event::EffectEnd, now(), what});
    }
    void timeBombExplosionEnd() override { ++bombLevelsLost; }
    void boosterStarted() override { ++boostersStarted; }

    // Helpers for checks.
    std::vector<std::string> sounds() const;
    std::vector<std::string> messages() const;
    int pointsAwarded() const;

private:
    double now() const;
    void record(Event::Kind kind, int enemy, int x, int y, int toX, int toY) {
        Event e{kind, now(), ""};
        e.enemy = enemy;
        e.x = x;
        e.y = y;
        e.toX = toX;
        e.toY = toY;
        events.push_back(e);
    }
};
