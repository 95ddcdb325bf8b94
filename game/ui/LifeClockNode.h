#pragma once
// The life clock as screens show it: the three labels of LifeClock (lives,
// countdown, popup countdown), kept up to date once a second while lives
// are below the cap. The labels are not children of this node: the screens
// that show them add them where they want (the world map's top bar, a
// popup). The node only has to run for the once-per-second update.

#include "engine/core/Node.h"
#include "engine/graphics/Label.h"
#include "game/progress/LifeClock.h"

#include <memory>

class LifeClockNode;
using LifeClockNodePtr = std::shared_ptr<LifeClockNode>;

class LifeClockNode : public engine::Node {
public:
    // Builds the labels at their places of the table, credits what the
    // clock owes and starts the update when lives are below the cap.
    static LifeClockNodePtr create();

    const engine::LabelPtr& getLifesLabel() const { return lives_; }
    const engine::LabelPtr& getTime() const { return countdown_; }
    const engine::LabelPtr& getTimePopUp() const { return popupCountdown_; }
    const LifeClock& clock() const { return *clock_; }

    // The once-per-second update (also callable at any time).
    void adjustTime();

    static constexpr const char* kUpdateKey = "adjustTime";

private:
    void build();
    void show(const LifeClock& clock);

    std::unique_ptr<LifeClock> clock_;
    engine::LabelPtr lives_;
    engine::LabelPtr countdown_;
    engine::LabelPtr popupCountdown_;
};
