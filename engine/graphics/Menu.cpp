/*
 * Turns touches into button presses and keeps the look of each button in step with its state.
 * While a Menu is entered it has a listener registered; a touch that begins on an item is held in
 * selected_ with its touch id, and later events of that touch end the press in activate() or drop
 * it. Items carry the enabled_ and selected_ flags, and the subclasses override the methods that
 * change them to swap pictures, recolour and scale a label, or pass the state on to a sub-item.
 */
#include "engine/graphics/Menu.h"

#include "engine/core/Director.h"
#include "engine/graphics/ScrollView.h"

#include <algorithm>

namespace engine {

// ------------------------------------------------------------- MenuItem

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

MenuItemPtr MenuItem::create(MenuCallback callback) {
    auto m = std::make_shared<MenuItem>();
    m->callback_ = std::move(callback);
    return m;
}

// Disabling also drops the pressed state, so an item enabled again later does not come back
// pressed.
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) selected_ = false;
}
void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item (or its whole menu): keep it alive
    // and keep the callback itself alive until it returns.
    auto keep = ptr();
    MenuCallback cb = callback_;
    cb(this);
}

// ------------------------------------------------------- MenuItemSprite

std::shared_ptr<MenuItemSprite> MenuItemSprite::create(NodePtr normal, NodePtr selected, NodePtr disabled,
                                                       MenuCallback callback) {
    auto m = std::make_shared<MenuItemSprite>();
    m->setNormalImage(std::move(normal));
    m->setSelectedImage(std::move(selected));
    m->setDisabledImage(std::move(disabled));
    m->callback_ = std::move(callback);
    return m;
}

// Puts `n` in the slot and detaches the node it replaces; null just empties the slot. The
// bottom-left anchor at (0, 0) lines the picture up with the corner of the item's own box.
void MenuItemSprite::place(NodePtr& slot, NodePtr n) {
    if (slot == n) return;
    if (slot) removeChild(slot.get());
    slot = std::move(n);
    if (slot) {
        slot->setAnchorPoint({0, 0});
        slot->setPosition(0, 0);
        addChild(slot);
    }
}

void MenuItemSprite::setNormalImage(NodePtr n) {
    place(normal_, std::move(n));
    // Only the normal picture sets the item's size, so switching pictures during a press leaves
    // the content size as it was.
    if (normal_) setContentSize(normal_->getContentSize());
    showState();
}
void MenuItemSprite::setSelectedImage(NodePtr n) {
    place(selectedImage_, std::move(n));
    showState();
}
void MenuItemSprite::setDisabledImage(NodePtr n) {
    place(disabled_, std::move(n));
    showState();
}

// Shows one picture and hides the others. A disabled item without a disabled picture, or a pressed
// one without a selected picture, falls back to the normal one.
void MenuItemSprite::showState() {
    Node* show = normal_.get();
    if (!enabled_ && disabled_) show = disabled_.get();
    else if (enabled_ && selected_ && selectedImage_) show = selectedImage_.get();
    for (Node* n : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (n) n->setVisible(n == show);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // The base call comes first because showState() reads the flags it changes.
    MenuItem::setEnabled(enabled);
    showState();
}
void MenuItemSprite::selected() {
    MenuItem::selected();
    showState();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showState();
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                                     const std::string& disabledFile, MenuCallback callback) {
    auto m = std::make_shared<MenuItemImage>();
    m->setNormalImage(Sprite::create(normalFile));
    // An empty name leaves the slot null, which showState() answers with the normal picture.
    if (!selectedFile.empty()) m->setSelectedImage(Sprite::create(selectedFile));
    if (!disabledFile.empty()) m->setDisabledImage(Sprite::create(disabledFile));
    m->callback_ = std::move(callback);
    return m;
}

// -------------------------------------------------------- MenuItemLabel

std::shared_ptr<MenuItemLabel> MenuItemLabel::create(NodePtr label, MenuCallback callback) {
    auto m = std::make_shared<MenuItemLabel>();
    m->setLabel(std::move(label));
    m->callback_ = std::move(callback);
    return m;
}

void MenuItemLabel::setLabel(NodePtr label) {
    if (label_) removeChild(label_.get());
    label_ = std::move(label);
    if (!label_) return;
    label_->setAnchorPoint({0, 0});
    label_->setPosition(0, 0);
    addChild(label_);
    // The size is copied here, once; setLabel() has to run again for the item to take on a label's
    // new size.
    setContentSize(label_->getContentSize());
    colorBeforeDisable_ = label_->getColor();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Compares with the old enabled_, so the base call must come last. Without this test a second
    // setEnabled(false) would save the disabled colour as the one to restore.
    if (enabled_ != enabled && label_) {
        if (!enabled) {
            colorBeforeDisable_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBeforeDisable_);
        }
    }
    MenuItem::setEnabled(enabled);
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    // Saved on the first call of a press only. From scale 1 a press gives 1.2; saving again while
    // pressed would take 1.2 as the base and grow it to 1.44.
    if (!selected_) baseScale_ = getScale();
    MenuItem::selected();
    setScale(baseScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    // Without a press, baseScale_ may be out of date, so the current scale is left alone.
    if (selected_) setScale(baseScale_);
    MenuItem::unselected();
}

// ------------------------------------------------------- MenuItemToggle

std::shared_ptr<MenuItemToggle> MenuItemToggle::create(MenuCallback callback, std::vector<MenuItemPtr> items) {
    auto m = std::make_shared<MenuItemToggle>();
    m->callback_ = std::move(callback);
    for (auto& i : items) m->addSubItem(std::move(i));
    return m;
}

void MenuItemToggle::addSubItem(MenuItemPtr item) {
    if (!item) return;
    item->setAnchorPoint({0, 0});
    item->setPosition(0, 0);
    item->setVisible(false);
    addChild(item);
    items_.push_back(std::move(item));
    // index_ starts at -1, so the first item added becomes the shown one and gives the toggle its
    // size.
    if (index_ < 0) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    if (index_ >= 0 && index_ < static_cast<int>(items_.size())) {
        // The outgoing item is released before it is hidden, so it does not reappear in its
        // pressed look.
        items_[static_cast<size_t>(index_)]->unselected();
        items_[static_cast<size_t>(index_)]->setVisible(false);
    }
    index_ = index;
    auto& item = items_[static_cast<size_t>(index)];
    item->setVisible(true);
    item->setEnabled(enabled_);
    setContentSize(item->getContentSize());
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    if (index_ < 0 || index_ >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index_)].get();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (auto& i : items_) i->setEnabled(enabled);
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (auto* i = getSelectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (auto* i = getSelectedItem()) i->unselected();
}

void MenuItemToggle::activate() {
    if (!enabled_ || items_.empty()) return;
    // Steps before the callback runs, so the callback reads the new index; the last item wraps to
    // the first, as (1 + 1) % 2 = 0. The sub-items' own callbacks are not run.
    setSelectedIndex((index_ + 1) % static_cast<int>(items_.size()));
    MenuItem::activate();
}

// ----------------------------------------------------------------- Menu

Menu::Menu() {
    if (Director::exists()) setContentSize(Director::getInstance().getVisibleSize());
}

Menu::~Menu() = default;

std::shared_ptr<Menu> Menu::create() { return std::make_shared<Menu>(); }

std::shared_ptr<Menu> Menu::create(std::vector<MenuItemPtr> items) {
    auto m = std::make_shared<Menu>();
    for (auto& i : items)
        if (i) m->addChild(std::move(i));
    return m;
}

// Replaces an earlier registration, so the menu holds one listener at most. The lambdas capture a
// bare `this`, so the registration must not outlast the menu; onExit() removes it.
void Menu::listen() {
    if (listener_) Director::getInstance().getTouchDispatcher().removeListener(listener_);
    TouchListener l;
    l.priority = priority_;
    l.swallow = swallow_;
    l.onBegan = [this](const Touch& t) { return onBegan(t); };
    l.onMoved = [this](const Touch& t) { onMoved(t); };
    l.onEnded = [this](const Touch& t) { onEnded(t); };
    l.onCancelled = [this](const Touch& t) { onCancelled(t); };
    listener_ = Director::getInstance().getTouchDispatcher().addListener(this, std::move(l));
}

void Menu::onEnter() {
    Node::onEnter();
    listen();
}

void Menu::onExit() {
    // Releases a held item first, so it does not stay pressed when the menu enters again.
    cancelTracking();
    if (listener_) Director::getInstance().getTouchDispatcher().removeListener(listener_);
    listener_.reset();
    Node::onExit();
}

void Menu::setSwallowsTouches(bool swallow) {
    // Kept for the next listen(), and also passed to the current listener if there is one.
    swallow_ = swallow;
    if (listener_) listener_->swallow = swallow;
}

void Menu::setTouchPriority(int priority) {
    priority_ = priority;
    if (listener_) listener_->priority = priority;
}

MenuItem* Menu::itemAt(Vec2 world) const {
    // A button inside a scroll view can only be hit through the view's window.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* sv = dynamic_cast<const ScrollView*>(p))
            if (!sv->worldViewRect().contains(world)) return nullptr;
    const auto& kids = getChildren();
    // Goes from the last child to the first, so the later of two overlapping items wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onBegan(const Touch& t) {
    // One press at a time: while an item is held, a second finger is refused.
    if (!enabled_ || selected_) return false;
    MenuItem* item = itemAt(t.location);
    if (!item) return false;
    selected_ = std::static_pointer_cast<MenuItem>(item->ptr());
    touchId_ = t.id;
    downAt_ = t.location;
    item->selected();
    return true;
}

void Menu::onMoved(const Touch& t) {
    if (!selected_ || t.id != touchId_) return;
    // Measured in a straight line from where the touch began. With a limit of 10, a move of (6, 8)
    // is exactly 10 and keeps the press; (9, 12) is 15 and drops it for the rest of the touch.
    if (dragCancel_ > 0 && t.location.distance(downAt_) > dragCancel_) {
        cancelTracking();
        return;
    }
    MenuItem* item = itemAt(t.location);
    // Sliding off only releases the look: selected_ stays, so sliding back presses the item again.
    // Another item under the finger does not take over the press.
    if (item == selected_.get()) {
        if (!item->isSelected()) item->selected();
    } else if (selected_->isSelected()) {
        selected_->unselected();
    }
}

void Menu::onEnded(const Touch& t) {
    if (!selected_ || t.id != touchId_) return;
    // Moving the pointer out clears selected_, so the callback finds the menu with no press in
    // progress.
    auto item = std::move(selected_);
    touchId_ = -1;
    // Tested before unselected(), which can change the item's scale.
    const bool over = itemAt(t.location) == item.get();
    item->unselected();
    if (over && enabled_) {
        // The callback may drop the last other reference to this menu.
        auto keep = ptr();
        item->activate();
    }
}

void Menu::onCancelled(const Touch&) { cancelTracking(); }

void Menu::cancelTracking() {
    if (selected_) selected_->unselected();
    selected_.reset();
    touchId_ = -1;
}

void Menu::alignItemsVertically(float padding) {
    // Starts at minus one padding because n items have n - 1 gaps. Heights 20 and 40 with padding
    // 5 give 65, so y starts at 32.5 and the centres land at 22.5 and -12.5, first child on top.
    // The positions assume centred anchors.
    float height = -padding;
    for (auto& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (auto& c : getChildren()) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Same scheme from left to right: widths 30 and 50 with padding 10 total 90, x starts at -45,
    // and the centres are -30 and 20.
    float width = -padding;
    for (auto& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (auto& c : getChildren()) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace engine
