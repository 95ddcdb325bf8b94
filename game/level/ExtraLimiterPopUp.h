#pragma once
// The continue offer of a failed level: use one stored extra-moves pack (5
// moves) or extra-seconds pack (15 seconds) and play on, or end the game.

#include "game/ui/PopUp.h"

#include <memory>

class GameLayer;

class ExtraLimiterPopUp : public PopUp {
public:
    static std::shared_ptr<ExtraLimiterPopUp> create(GameLayer& layer, bool seconds);
    ExtraLimiterPopUp(GameLayer& layer, bool seconds);
    void initPopUp();

private:
    std::weak_ptr<engine::Node> layer_;
    bool seconds_;
};
