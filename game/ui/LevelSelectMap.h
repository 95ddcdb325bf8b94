#pragma once
// A plain world map: the world's picture, the lives and stars, and one
// button per open level of the current world (the next one to play
// glowing). Tapping a level with a life held plays it. It stands where the
// scrolling world map will be, and does the same things with the game
// state: it registers as the world-map layer, plays the map music, clears
// the map's pending flags and shows the congratulations after the last
// level.

#include "engine/core/Layer.h"

#include <memory>
#include <vector>

namespace engine {
class Label;
class Scene;
} // namespace engine
class GameScrollView;
class LifeClock;

class LevelSelectMap : public engine::Layer {
public:
    static constexpr int kTagLevelBase = 50000; // + level id: the level's button
    static constexpr int kTagWorldButton = 49990;
    static constexpr int kTagNoLivesPopUp = 49991;
    static constexpr int kTagCongratulations = 49992;
    static constexpr int kColumns = 4;

    static std::shared_ptr<engine::Scene> scene();
    static std::shared_ptr<LevelSelectMap> create();
    LevelSelectMap();
    ~LevelSelectMap() override;

    void onEnter() override;
    void onExit() override;

    // What the buttons do.
    void levelPressed(int level);
    void switchWorld();

    // The open levels of `world` in the order shown: its normal levels up to
    // the last unlocked one, then its open secret levels.
    static std::vector<int> openLevels(int world);

private:
    void build();
    void showNoLives();
    void refreshLives();

    GameScrollView* list_ = nullptr;
    engine::Label* livesLabel_ = nullptr;
    engine::Label* countdown_ = nullptr;
    std::unique_ptr<LifeClock> clock_;
    bool leaving_ = false;
};
