#pragma once
// The play screen's quit popup: "Play On" goes back to the level, "End
// Game" ends it as a loss (the life stays taken).

#include "game/ui/PopUp.h"

#include <memory>

class GameLayer;

class QuitGamePopUp : public PopUp {
public:
    static std::shared_ptr<QuitGamePopUp> create(GameLayer& layer);
    explicit QuitGamePopUp(GameLayer& layer);
    void initPopUp();

private:
    std::weak_ptr<engine::Node> layer_;
};
