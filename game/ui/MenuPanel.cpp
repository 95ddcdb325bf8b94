/*
 * Sets up a menu that shares touches and drops dragged presses.
 */
#include "game/ui/MenuPanel.h"

std::shared_ptr<MenuPanel> MenuPanel::create() { return std::make_shared<MenuPanel>(); }

MenuPanel::MenuPanel() {
    setSwallowsTouches(false);
    setDragCancelDistance(kDragCancel);
}
