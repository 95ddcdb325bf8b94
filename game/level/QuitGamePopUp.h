#pragma once
// The play screen's quit popup, shown whenever the player asks to leave a
// level: "Play On" goes back to the level, "End Game" ends it as a loss
// (the life stays taken), or, before the first move, leaves for free (and
// the popup says so).

#include "game/ui/PopUp.h"

#include <memory>

class GameLayer;

class QuitGamePopUp : public PopUp {
public:
    static std::shared_ptr<QuitGamePopUp> create(GameLayer& layer);
    explicit QuitGamePopUp(GameLayer& layer);
    void initPopUp();
    // No move was made when it opened: "End Game" costs no life.
    bool leavesForFree() const { return free_; }
    static constexpr const char* kTextLoseALife = "Are you sure you want to quit?\n(You will lose a life)";
    static constexpr const char* kTextForFree = "Are you sure you want to quit?\n(No move made yet: you keep your life)";

private:
    std::weak_ptr<engine::Node> layer_;
    bool free_ = false;
};
