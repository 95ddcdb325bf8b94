#pragma once
// A level around a board with no screen of its own: it keeps the session's
// score, moves, clock and end-phase flags itself and records every sound,
// floating message and score award with the game time it happened at.
// nocturna-sim, tests and bots play boards with it.

#include "game/board/BoardEvent.h"
#include "game/board/BoardHost.h"

#include <string>
#include <vector>

class RecordingBoardHost : public BoardHost {
public:
    // The same records a recording board keeps (BoardEvent.h).
    using Event = BoardEvent;

    std::vector<Event> events;
    // Game time that event times are measured from (startRecording sets it).
    double origin = 0;
    void startRecording();

    int scoreValue = 0;
    int movesValue = 0;
    float seconds = -1;
    bool timeIsOver = false;
    bool over = false, lost = false, bonus = false;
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

    void playSound(const std::string& name) override;
    void showMessage(const std::string& text, int size) override;
    void scoreShown(int points, int x, int y, bool big) override;

    bool tutorialShowing() const override { return tutorial; }
    // The pre-level boosters chosen (none unless a tool or test sets them);
    // the ones the board placed are kept in `preLevelUsed`.
    PreLevelChoice preLevel;
    std::array<bool, 3> preLevelUsed{};
    PreLevelChoice preLevelBoosters() const override { return preLevel; }
    void preLevelBoostersUsed(const std::array<bool, 3>& placed) override { preLevelUsed = placed; }
    std::vector<engine::Vec2> tutorialHighlight() const override { return {}; }
    std::vector<int> tutorialColors() const override { return {}; }

    bool freeMoveActive() const override { return freeMove; }
    void endFreeMove() override {
        freeMove = false;
        ++freeMovesEnded;
    }

    void setSessionValues(int score, int moves, float secondsLeft) override {
        scoreValue = score;
        movesValue = moves;
        seconds = secondsLeft;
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
    void bombExploded(int x, int y) override { record(Event::BombExplosion, 0, x, y, -1, -1); }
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
