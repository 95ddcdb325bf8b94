#pragma once
// The second world: levels 106-120, the button after level 120 and secret
// levels 19-20 in the pumpkin amusement park; the rest of the map still
// lies under the clouds.

#include "game/ui/WorldMap.h"

#include <memory>

class WorldMap2 : public WorldMap {
public:
    static std::shared_ptr<engine::Scene> scene();
    static std::shared_ptr<WorldMap2> create();
    WorldMap2();

    void initVariables() override;
    void createMapBackgroundImages() override;
    void createMapClouds() override;
    void setLevelsPositions() override;
    void setSpecialLevelsPositions() override;
    void createMapAnimations() override;
    void createMapParticles() override;

    // The cloud cover over the parts of the map not open yet.
    engine::Node* getClouds() const { return clouds_; }

private:
    engine::Node* clouds_ = nullptr;
};
