#pragma once
// The popup after a lost level: the life lost, the score and the mission's
// progress, Retry, and the witch looking sorry at its side. One press of
// Close or Retry leads on, once.

#include "game/ui/PopUp.h"

#include <memory>

class GameLosePopUp : public PopUp {
public:
    static constexpr int kTagRetry = 4880;
    static constexpr int kTagClose = 4882;
    static constexpr int kTagMission = 4884;
    static constexpr int kTagWatch = 4886; // the level's replay (when the level screen has one)

    static std::shared_ptr<GameLosePopUp> create(float heightFraction = 0.5f);
    explicit GameLosePopUp(float heightFraction);

    void initPopUp();
    void closeButton();
    void retryButton(engine::Node* sender);
    void watchButton();
    void showWitchDefeat();
    void removeWitchDefeat();
    void closeGameLosePopUp();

private:
    void addMissionProgress();

    std::weak_ptr<engine::Node> witch_;
};
