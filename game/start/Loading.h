#pragma once
// The loading scene: the loading picture, a black strip with the word
// "Loading" and five grey stars. Each of five steps, one per frame shown, preloads
// a share of the sounds, atlases and pictures and lights a star; the last
// one picks the world of the last unlocked level and opens its map (or the
// level asked for at start).

#include "engine/core/Layer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Scene;
class Sprite;
} // namespace engine

class Loading : public engine::Layer {
public:
    static constexpr int kSteps = 5;
    static constexpr engine::Color3B kStarOff{80, 80, 80};
    static constexpr float kStarOffScale = 0.2f;
    static constexpr float kStarOnScale = 0.3f;

    // What one step preloads.
    struct Step {
        std::vector<const char*> sounds;
        std::vector<const char*> atlases;
        std::vector<const char*> textures;
    };
    static const std::array<Step, kSteps>& steps();

    // `startLevel` > 0 opens that level instead of the world map.
    static std::shared_ptr<engine::Scene> scene(int startLevel = 0);
    static std::shared_ptr<Loading> create(int startLevel = 0);
    explicit Loading(int startLevel);

    void onEnter() override;

    // Runs step `index` (0-4) and schedules the next for the next frame.
    void runStep(int index);
    int stepsDone() const { return done_; }
    engine::Sprite* star(int i) const { return stars_[static_cast<size_t>(i)]; }

private:
    void build();
    void finish();

    int startLevel_;
    int done_ = 0;
    bool started_ = false;
    int64_t presentedAtStep_ = -1; // frames presented when the last step ran
    std::array<engine::Sprite*, kSteps> stars_{};
};
