#pragma once
// Buttons. A Menu is a node that takes touches for the MenuItems among its
// children: a touch that begins on an enabled item is claimed and
// swallowed, the item shows its selected state while the finger stays on it,
// and its callback runs once, when the finger is lifted over it. A touch that
// starts off every item passes through.
//
// A menu starts at (0, 0) with the visible size as its content size; place
// its items in its own coordinates. Its touch priority is kDefaultPriority;
// a popup above it takes touches first by registering a lower number (or
// by simply being drawn on top at the same priority).
//
// Items start with their anchor at the centre.

#include "engine/core/Node.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/input/TouchDispatcher.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MenuItem;
using MenuItemPtr = std::shared_ptr<MenuItem>;
using MenuCallback = std::function<void(MenuItem*)>;

class MenuItem : public Node {
public:
    static MenuItemPtr create(MenuCallback callback = nullptr);
    MenuItem();

    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // The pressed look on and off.
    virtual void selected();
    virtual void unselected();
    // The press itself: runs the callback (only while enabled).
    virtual void activate();

protected:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Three sprites: normal, selected (pressed) and disabled. A missing
// selected or disabled sprite shows the normal one instead.
class MenuItemSprite : public MenuItem {
public:
    static std::shared_ptr<MenuItemSprite> create(NodePtr normal, NodePtr selected, NodePtr disabled = nullptr,
                                                  MenuCallback callback = nullptr);
    static std::shared_ptr<MenuItemSprite> create(NodePtr normal, NodePtr selected, MenuCallback callback) {
        return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
    }
    void setNormalImage(NodePtr n);
    void setSelectedImage(NodePtr n);
    void setDisabledImage(NodePtr n);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_ ? selectedImage_.get() : nullptr; }
    Node* getSelectedImageNode() const { return selectedImage_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

protected:
    void place(NodePtr& slot, NodePtr n);
    void showState();
    NodePtr normal_, selectedImage_, disabled_;
};

// MenuItemSprite from picture files ("" for none).
class MenuItemImage : public MenuItemSprite {
public:
    static std::shared_ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                                 const std::string& disabledFile = "", MenuCallback callback = nullptr);
    static std::shared_ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                                 MenuCallback callback) {
        return create(normalFile, selectedFile, "", std::move(callback));
    }
};

// A label as a button: it grows a little while pressed and greys out when
// disabled.
class MenuItemLabel : public MenuItem {
public:
    static std::shared_ptr<MenuItemLabel> create(NodePtr label, MenuCallback callback = nullptr);
    Node* getLabel() const { return label_.get(); }
    void setLabel(NodePtr label);
    void setDisabledColor(Color3B c) { disabledColor_ = c; }
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

private:
    NodePtr label_;
    Color3B disabledColor_{126, 126, 126};
    Color3B colorBeforeDisable_;
    float baseScale_ = 1;
};

// Two (or more) items shown in turn; each press shows the next one, then
// runs the callback, which reads getSelectedIndex().
class MenuItemToggle : public MenuItem {
public:
    static std::shared_ptr<MenuItemToggle> create(MenuCallback callback, std::vector<MenuItemPtr> items);
    void addSubItem(MenuItemPtr item);
    // Shows item `index` (out-of-range indexes are ignored). No callback.
    void setSelectedIndex(int index);
    int getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;
    const std::vector<MenuItemPtr>& getSubItems() const { return items_; }
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;

private:
    std::vector<MenuItemPtr> items_;
    int index_ = -1;
};

class Menu : public Node {
public:
    static constexpr int kDefaultPriority = -128;

    static std::shared_ptr<Menu> create();
    static std::shared_ptr<Menu> create(std::vector<MenuItemPtr> items);
    Menu();
    ~Menu() override;

    void addItem(MenuItemPtr item, int z = 0, int tag = kNoTag) { addChild(std::move(item), z, tag); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return priority_; }
    // Forgets the current press without running it (a scroll view does this
    // when the finger starts dragging the list).
    void cancelTracking();
    MenuItem* getSelectedItem() const { return selected_.get(); }
    // The enabled, visible item under a world point (the top-most one).
    MenuItem* itemAt(Vec2 world) const;
    // A menu swallows the touches it takes (the default). A menu that lets
    // them through (buttons on a map that still pans underneath) usually
    // also drops a press that turns into a drag longer than some distance.
    void setSwallowsTouches(bool swallow);
    void setDragCancelDistance(float points) { dragCancel_ = points; } // 0: never

    // Lays the items out in a row or column, centred on (0, 0), `padding`
    // points apart.
    void alignItemsHorizontally(float padding = 5);
    void alignItemsVertically(float padding = 5);

    void onEnter() override;
    void onExit() override;

private:
    bool onBegan(const Touch& t);
    void onMoved(const Touch& t);
    void onEnded(const Touch& t);
    void onCancelled(const Touch& t);
    void listen();

    TouchListenerPtr listener_;
    std::shared_ptr<MenuItem> selected_;
    int touchId_ = -1;
    Vec2 downAt_;
    int priority_ = kDefaultPriority;
    bool enabled_ = true;
    bool swallow_ = true;
    float dragCancel_ = 0;
};

} // namespace engine
