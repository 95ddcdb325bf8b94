#pragma once
// The first world: levels 1-105 and secret levels 1-18 on the haunted
// countryside, with the windmill, the haunted house and its storm, the bats
// and the flying castle that carries the last three secret levels.

#include "game/ui/WorldMap.h"

#include <memory>

class WorldMap1 : public WorldMap {
public:
    static std::shared_ptr<engine::Scene> scene();
    static std::shared_ptr<WorldMap1> create();
    WorldMap1();

    void initVariables() override;
    void createMapBackgroundImages() override;
    void createMapClouds() override;
    void setLevelsPositions() override;
    void setSpecialLevelsPositions() override;
    void createMapAnimations() override;
    void createMapParticles() override;

    // The flying castle's picture (its riders bob with it).
    engine::Sprite* getFlyingCastle() const { return castle_; }

private:
    engine::Sprite* castle_ = nullptr;
};
