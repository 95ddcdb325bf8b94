#include "game/ui/MenuPanel.h"

#include "engine/core/Director.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/ScrollView.h"

using namespace engine;

std::shared_ptr<MenuPanel> MenuPanel::create() { return std::make_shared<MenuPanel>(); }

MenuPanel::MenuPanel() = default;
MenuPanel::~MenuPanel() = default;

void MenuPanel::addItem(std::shared_ptr<MenuItem> item, int z, int tag) {
    if (item) addChild(std::move(item), z, tag);
}

void MenuPanel::setEnabled(bool on) {
    enabled_ = on;
    if (!on) cancelTracking();
}

void MenuPanel::setTouchPriority(int priority) {
    priority_ = priority;
    if (listener_) listener_->priority = priority;
}

void MenuPanel::onEnter() {
    Node::onEnter();
    if (listener_) return;
    TouchListener l;
    l.priority = priority_;
    l.swallow = false;
    l.onBegan = [this](const Touch& t) { return onBegan(t); };
    l.onMoved = [this](const Touch& t) { onMoved(t); };
    l.onEnded = [this](const Touch& t) { onEnded(t); };
    l.onCancelled = [this](const Touch&) { cancelTracking(); };
    listener_ = Director::getInstance().getTouchDispatcher().addListener(this, std::move(l));
}

void MenuPanel::onExit() {
    cancelTracking();
    if (listener_) {
        Director::getInstance().getTouchDispatcher().removeListener(listener_);
        listener_.reset();
    }
    Node::onExit();
}

MenuItem* MenuPanel::itemAt(Vec2 world) const {
    // Inside a scroll view only what shows through its window can be hit.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* sv = dynamic_cast<const ScrollView*>(p))
            if (!sv->worldViewRect().contains(world)) return nullptr;
    const auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool MenuPanel::onBegan(const Touch& t) {
    if (!enabled_ || selected_) return false;
    MenuItem* item = itemAt(t.location);
    if (!item) return false;
    selected_ = std::static_pointer_cast<MenuItem>(item->ptr());
    touchId_ = t.id;
    downAt_ = t.location;
    item->selected();
    return true;
}

void MenuPanel::onMoved(const Touch& t) {
    if (!selected_ || t.id != touchId_) return;
    if (t.location.distance(downAt_) > kDragCancel) {
        cancelTracking();
        return;
    }
    MenuItem* item = itemAt(t.location);
    if (item == selected_.get()) {
        if (!item->isSelected()) item->selected();
    } else if (selected_->isSelected()) {
        selected_->unselected();
    }
}

void MenuPanel::onEnded(const Touch& t) {
    if (!selected_ || t.id != touchId_) return;
    auto item = std::move(selected_);
    touchId_ = -1;
    const bool over = itemAt(t.location) == item.get();
    item->unselected();
    if (over && enabled_) {
        auto keep = ptr();
        item->activate();
    }
}

void MenuPanel::cancelTracking() {
    if (selected_) selected_->unselected();
    selected_.reset();
    touchId_ = -1;
}
