#pragma once
// The popup for a player who has reached the last level: thanks, a promise
// of more levels, fireworks until it closes, and the witch.

#include "game/ui/PopUp.h"

#include <memory>

class Congratulations : public PopUp {
public:
    static std::shared_ptr<Congratulations> create();
    Congratulations();

    void initPopUp();
    void congratulationsParticle();
    void congratulationsParticleLight();
    // A colour with at least one channel above 170 (of 0-254 draws).
    static engine::Color3B randomBrightColor();

    int fireworksShown() const { return fireworks_; }

private:
    int fireworks_ = 0;
};
