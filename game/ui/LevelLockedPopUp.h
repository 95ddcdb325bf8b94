#pragma once
// The notice on a secret level that asks for more stars than the player
// has: how many are still missing, and Ok.

#include "game/ui/PopUp.h"

#include <memory>

class LevelLockedPopUp : public PopUp {
public:
    static constexpr int kTagMessage = 501;

    static std::shared_ptr<LevelLockedPopUp> create(int missingStars);
    LevelLockedPopUp();

    void initPopUp(int missingStars);
    int getMissingStars() const { return missing_; }

private:
    int missing_ = 0;
};
