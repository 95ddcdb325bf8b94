#pragma once
// The board's host in the game: the level session (score, limiter, end
// state) is GameManager's, the screen globals give the text scale and the
// visible size, the tutorial's script gives the tutorial, and the
// pre-level boosters are GameManager's choices, spent from the saved
// game's inventory once the board has placed them. The play screen
// (GameLayer) derives from it and adds what it draws.

#include "game/board/BoardHost.h"

class GameManager;

class GameBoardHost : public BoardHost {
public:
    GameBoardHost();

    bool isLevelScreenCurrent() const override;
    float sizeM() const override;
    engine::Size screenSize() const override;

    // GameManager's session.
    LevelSession& session() override;
    using BoardHost::session;
    int score() const override;
    void addScore(int points) override;
    int movesLeft() const override;
    void reduceMoves() override;
    bool levelOver() const override;
    bool levelLost() const override;
    bool bonusShown() const override;
    void setLevelOver(bool on) override;
    void setLevelLost(bool on) override;
    float secondsLeft() const override;
    bool timeOver() const override;
    void setSessionValues(int score, int movesLeft, float secondsLeft) override;

    bool tutorialShowing() const override;
    std::vector<engine::Vec2> tutorialHighlight() const override;
    std::vector<int> tutorialColors() const override;
    // The tutorial's script has one special element: the magic book that
    // level 8 starts with at (5, 5).
    std::vector<engine::Vec2> tutorialSpecialElements() const override;

    // GameManager tells the play screen that the level is lost.
    void timeBombExplosionEnd() override;

    PreLevelChoice preLevelBoosters() const override { return chosenPreLevelBoosters(); }
    void preLevelBoostersUsed(const std::array<bool, 3>& placed) override { spendPreLevelBoosters(placed, *this); }
    // GameManager's choices.
    static PreLevelChoice chosenPreLevelBoosters();
    // Only the boosters that found a place are spent; each stays chosen
    // for the next level while some are left. `host` hears each new
    // quantity (boosterQuantityChanged).
    static void spendPreLevelBoosters(const std::array<bool, 3>& placed, BoardHost& host);

protected:
    GameManager* manager() const { return manager_; }

private:
    // The game's one manager (it lives as long as the program): the board
    // asks it something for nearly every piece it touches.
    GameManager* const manager_;
};
