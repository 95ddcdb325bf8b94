#pragma once
// A panel of buttons that lets a drag through: like a menu, a press on an
// item shows it pressed and runs it when the finger lifts over it, but the
// panel never swallows the touch, so a drag that starts on a level button
// still pans the map (or scrolls the list) underneath. A press that turns
// into a drag of more than 20 points is dropped.

#include "engine/graphics/Menu.h"

#include <memory>

class MenuPanel : public engine::Menu {
public:
    static constexpr float kDragCancel = 20; // points

    static std::shared_ptr<MenuPanel> create();
    MenuPanel();
};
