#pragma once
// A clipped window onto a larger container that the finger drags, for the
// lists inside popups. The view's content size is the visible window; the
// container (getContainer()) holds the children and has its own size
// (setInnerSize). The offset is the container's position in the view: in a
// vertical list (0, 0) shows the container's bottom and
// (0, view − inner height) its top.
//
// Dragging claims the touch without swallowing it, so buttons inside still
// see the press; once the finger has moved `kDragThreshold` points the view
// scrolls and cancels those buttons' presses. On release the list glides
// to a stop and springs back inside its bounds. Touches outside the window do
// not reach the buttons inside (Menu checks the clip).

#include "engine/actions/Action.h"
#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"

#include <memory>

namespace engine {

class ScrollView : public Node {
public:
    enum class Direction { Vertical, Horizontal, Both };
    static constexpr float kDragThreshold = 10;
    // Just before menus (Menu::kDefaultPriority), so the view sees a touch
    // before the buttons inside it.
    static constexpr int kDefaultPriority = -129;

    static std::shared_ptr<ScrollView> create(Size viewSize, NodePtr container = nullptr);
    ScrollView();
    ~ScrollView() override;

    Node* getContainer() const { return container_.get(); }
    void setContainer(NodePtr container);
    void setViewSize(Size s) { setContentSize(s); }
    Size getViewSize() const { return getContentSize(); }
    void setInnerSize(Size s);
    Size getInnerSize() const;
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }
    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchPriority(int p);
    void setClippingEnabled(bool on) { clipping_ = on; }

    // Moves the container (clamped to the bounds); `seconds` > 0 glides there.
    void setContentOffset(Vec2 offset, float seconds = 0);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return moving_; }
    // The window in world coordinates (for hit tests of what is inside).
    Rect worldViewRect() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    void beforeChildren(Renderer& r, const DrawState& st) override;
    void afterChildren(Renderer& r, const DrawState& st) override;

private:
    bool onBegan(const Touch& t);
    void onMoved(const Touch& t);
    void onEnded(const Touch& t);
    Vec2 clamp(Vec2 offset) const;
    void cancelMenusInside(Node* n);
    void listen();

    NodePtr container_;
    TouchListenerPtr listener_;
    Direction direction_ = Direction::Vertical;
    bool bounceable_ = true;
    bool touchEnabled_ = true;
    bool clipping_ = true;
    bool tracking_ = false, dragging_ = false, moving_ = false;
    int touchId_ = -1;
    int priority_ = kDefaultPriority;
    Vec2 velocity_;
    Vec2 lastMove_;
    double lastMoveTime_ = 0;
    static constexpr int kGlideTag = 0x5c011;
};

} // namespace engine
