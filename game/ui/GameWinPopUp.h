#pragma once
// The popup after a won level: the stars fly in and burst, the score and the
// best score (blinking when it is new), Next Level, Retry and Share, and the
// witch celebrating at its side. One press of Close, Retry or Next Level
// leads on, once; Share posts once.

#include "game/ui/PopUp.h"

#include <memory>

class GameWinPopUp : public PopUp {
public:
    static constexpr int kTagHighscore = 278;
    static constexpr int kTagShare = 4781;
    static constexpr int kTagNextLevel = 4782;
    static constexpr int kTagRetry = 4784;
    static constexpr int kTagClose = 4786;
    static constexpr int kTagStarBase = 4790; // + 1..3: the flying stars
    static constexpr int kTagWatch = 4787;    // the level's replay (when the level screen has one)

    // Centred at `heightFraction` of the screen height (0.61 with the web
    // service on, 0.5 otherwise), style 2, sliding in from the top.
    static std::shared_ptr<GameWinPopUp> create(float heightFraction = 0.5f);
    explicit GameWinPopUp(float heightFraction);

    void initPopUp();
    void closeButton();
    void retryButton(engine::Node* sender);
    void nextLevelButton(engine::Node* sender);
    void shareButton(engine::Node* sender);
    void watchButton();
    void enableShareButton();
    void disableShareButton();
    // The level the buttons lead to.
    int getNextLevel();
    void showWitchWin();
    void removeWitchWin();
    void addStarEmmiter(engine::Node* star);
    void closeGameWinPopUp();

    bool isShared() const { return shared_; }
    int starsShown() const { return stars_; }

private:
    // column -1: from beyond the top-left corner; 0: above the top centre; 1: a star further right.
    void flyStar(int n, int column, float startRotation, float wait);
    // Back to the world map or the level start popup, as the buttons say.
    static void toWorldMap();
    static void toLevelPopUp();

    bool shared_ = false;
    int stars_ = 0;
    std::weak_ptr<engine::Node> witch_;
};
