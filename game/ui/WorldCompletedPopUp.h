#pragma once
// Shown on the first world's map once its last level is won for the first
// time: congratulations, the second world's banner, and Continue, which
// opens the second world.

#include "game/ui/PopUp.h"

#include <memory>

class WorldCompletedPopUp : public PopUp {
public:
    static constexpr int kTagContinue = 401;

    static std::shared_ptr<WorldCompletedPopUp> create();
    WorldCompletedPopUp();

    void initPopUp();
    void continueButton();
};
