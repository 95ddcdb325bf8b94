#pragma once
// The scene graph's node: a transform, a colour and opacity, children sorted
// by z-order (stable for equal z), an integer tag, and the node's own actions
// and schedules. A node's actions and schedules run only while it is running
// (inside the running scene, or marked running by hand with markRunning) and
// not paused.
//
// Nodes are shared: a parent holds its children. Code that keeps a pointer
// to a node it does not own holds a std::weak_ptr and checks it.

#include "engine/actions/Action.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Renderer;
class ActionManager;

class Node;
using NodePtr = std::shared_ptr<Node>;

constexpr int kNoTag = -1;

class Node : public std::enable_shared_from_this<Node> {
public:
    static NodePtr create() { return std::make_shared<Node>(); }
    Node();
    virtual ~Node();
    // Nodes made so far in this process (tests check that code meant to
    // run on plain values makes none).
    static uint64_t madeCount();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---------------------------------------------------------- hierarchy
    virtual void addChild(NodePtr child, int z = 0, int tag = kNoTag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int z);
    Node* getParent() const { return parent_; }
    // Children in drawing order (z, then order of arrival).
    const std::vector<NodePtr>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    NodePtr getChildPtrByTag(int tag) const;
    template <class T> T* getChildByTagAs(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    NodePtr ptr() { return shared_from_this(); }

    // --------------------------------------------------------- properties
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const {
        if (contentSizeStale_) refreshContentSize();
        return contentSize_;
    }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setFlippedX(bool f) { flippedX_ = f; }
    virtual void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& getName() const { return name_; }
    // Opacity multiplies down to children (on by default); colour only when asked.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }

    // --------------------------------------------------------- transforms
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    // Local point measured from the anchor point.
    Vec2 convertToWorldSpaceAR(Vec2 local) const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;
    // True when `world` lies inside this node's content rectangle.
    bool containsWorldPoint(Vec2 world) const;
    // Visible and all ancestors visible.
    bool isVisibleInTree() const;

    // ---------------------------------------------------------- lifecycle
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Runs a node's actions and schedules without attaching it to a scene
    // (the board keeps its pieces this way). Passes down to children.
    void markRunning(bool running);
    // Stops all actions and schedules, recursively.
    virtual void cleanup();

    // ------------------------------------------------------------ actions
    Action* runAction(ActionPtr action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --------------------------------------------------------- scheduling
    // update(dt) every frame.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(SchedulerFunc fn, double interval, const std::string& key);
    void schedule(SchedulerFunc fn, double interval, unsigned repeat, double delay, const std::string& key);
    void scheduleOnce(SchedulerFunc fn, double delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses this node's actions and schedules (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    bool isActive() const { return running_ && !paused_; }

    // ------------------------------------------------------------ drawing
    struct DrawState {
        Affine world;
        uint8_t opacity = 255; // displayed opacity
        Color3B color;         // displayed colour
    };
    void visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity, Color3B parentColor);
    virtual void draw(Renderer& r, const DrawState& state) {}

    // For the action manager.
    int actionSlot_ = -1;

protected:
    // Hooks for subclasses that clip or draw around their children.
    virtual void beforeChildren(Renderer&, const DrawState&) {}
    virtual void afterChildren(Renderer&, const DrawState&) {}
    // A node whose size follows from work it puts off until it is needed
    // (a label's layout) marks its size stale; the next read of the size
    // calls refreshContentSize, which does the work and clears the mark.
    void markContentSizeStale() { contentSizeStale_ = true; }
    virtual void refreshContentSize() const { contentSizeStale_ = false; }
    mutable bool contentSizeStale_ = false;

private:
    void setActiveState(bool wasActive);
    void sortChildren() const;
    void detachChild(size_t index, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<NodePtr> children_;
    mutable bool childrenDirty_ = false;
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Vec2 anchor_;
    Size contentSize_;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool flippedX_ = false, flippedY_ = false;
    bool cascadeOpacity_ = true, cascadeColor_ = false;
    int z_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = kNoTag;
    std::string name_;
    bool running_ = false;
    bool paused_ = false;
    bool updateScheduled_ = false;
};

} // namespace engine
