#pragma once
// A level scene for playing the game's flow before the play screen exists:
// it names the level, its mission and target, takes a life after a second
// like a real level, and ends the level on a button (a win with one, two or
// three stars, or a loss) through GameManager's real bookkeeping, so the
// win and lose popups and the way back to the map work end to end.

#include "engine/core/Layer.h"

#include <functional>
#include <memory>

namespace engine {
class Scene;
}
class PopUp;

class LevelStandIn : public engine::Layer {
public:
    static constexpr int kTagWinPopUp = 38889;
    static constexpr int kTagLosePopUp = 38890;
    static constexpr int kTagButtonsBase = 61000; // + 1..3 win with that many stars, + 4 lose

    static std::shared_ptr<engine::Scene> scene();
    static std::shared_ptr<LevelStandIn> create();
    LevelStandIn();

    void onEnter() override;

    // Ends the level: stars 1-3 win with that many, 0 loses.
    void finish(int stars);
    void showGameWinPopUp();
    void showGameLosePopUp();
    void callBackToWorldMap();
    void openLevelPopUp();

    // Runs `fn` after `seconds` on a short-lived child of this layer.
    void callWithDelay(double seconds, std::function<void()> fn);

private:
    void build();

    bool ended_ = false;
    bool leaving_ = false;
    std::weak_ptr<PopUp> winPopUp_, losePopUp_;
};
