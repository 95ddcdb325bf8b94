#pragma once
// A panel of buttons that lets a drag through: like a menu, a press on an
// item shows it pressed and runs it when the finger lifts over it, but the
// panel never swallows the touch, so a drag that starts on a level button
// still pans the map (or scrolls the list) underneath. A press that turns
// into a drag of more than 20 points is dropped.
//
// Items are engine::MenuItem nodes added as children; the panel's own
// content size is only informative.

#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"

#include <memory>

namespace engine {
class MenuItem;
}

class MenuPanel : public engine::Node {
public:
    static constexpr int kDefaultPriority = -128; // with the menus
    static constexpr float kDragCancel = 20;      // points

    static std::shared_ptr<MenuPanel> create();
    MenuPanel();
    ~MenuPanel() override;

    void addItem(std::shared_ptr<engine::MenuItem> item, int z = 0, int tag = engine::kNoTag);
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    void setTouchPriority(int priority);
    // Forgets the current press without running it.
    void cancelTracking();
    engine::MenuItem* getSelectedItem() const { return selected_.get(); }
    // The enabled, visible item under a world point (the top-most one).
    engine::MenuItem* itemAt(engine::Vec2 world) const;

    void onEnter() override;
    void onExit() override;

private:
    bool onBegan(const engine::Touch& t);
    void onMoved(const engine::Touch& t);
    void onEnded(const engine::Touch& t);

    engine::TouchListenerPtr listener_;
    std::shared_ptr<engine::MenuItem> selected_;
    int touchId_ = -1;
    engine::Vec2 downAt_;
    int priority_ = kDefaultPriority;
    bool enabled_ = true;
};
