/*
 * Keeps the tree of nodes: ownership from parent to child, entering and leaving the running state,
 * transforms and drawing. Timers and actions live in the Director's scheduler under the node's
 * address; whenever running_ or paused_ changes, setActiveState pauses or resumes that target
 * there. Sorting is put off: changes of order set childrenDirty_, and the next getChildren or
 * visit sorts. Handlers may change the tree while it is being walked, so the lifecycle methods
 * work on copies of the child list.
 */
#include "engine/core/Node.h"

#include <atomic>

#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// One counter for all parents, so a child added or reordered later has the higher number and draws
// after siblings of equal z.
uint64_t nextArrival = 1;
Scheduler& scheduler() { return Director::getInstance().getScheduler(); }
ActionManager& actionManager() { return Director::getInstance().getScheduler().actions(); }
} // namespace

namespace {
std::atomic<uint64_t> nodesMade{0};
}

Node::Node() { nodesMade.fetch_add(1, std::memory_order_relaxed); }

uint64_t Node::madeCount() { return nodesMade.load(std::memory_order_relaxed); }

Node::~Node() {
    // These services know the node by its raw address, so its entries must go before the memory
    // can be used again. The check lets a node be destroyed when there is no Director.
    if (Director::exists()) {
        auto& d = Director::getInstance();
        d.getScheduler().unscheduleAllForTarget(this);
        d.getScheduler().actions().removeAllActionsFromTarget(this);
        d.getTouchDispatcher().removeAllFor(this);
    }
    for (auto& c : children_) {
        // Other shared pointers may keep a child alive after this, so it is stopped and its parent
        // pointer cleared before that pointer can dangle.
        if (running_) c->onExit();
        c->parent_ = nullptr;
    }
}

// ------------------------------------------------------------ hierarchy

void Node::addChild(NodePtr child, int z, int tag) {
    if (!child || child.get() == this) return;
    // A move between parents skips cleanup, so the child's actions and schedules survive it. The
    // by-value parameter keeps the child alive when the old parent lets go.
    if (child->parent_) child->removeFromParent(false);
    child->parent_ = this;
    child->z_ = z;
    if (tag != kNoTag) child->tag_ = tag;
    child->arrival_ = nextArrival++;
    children_.push_back(child);
    childrenDirty_ = true;
    // Comes last so that onEnter finds the parent and the list already set. A child started
    // earlier by markRunning is not entered twice.
    if (running_ && !child->running_) child->onEnter();
}

// The child leaves the list before its handlers run, so they may change the list freely. parent_
// is cleared last, so onExit and cleanup can still reach the parent.
void Node::detachChild(size_t index, bool cleanup) {
    NodePtr child = children_[index]; // keep alive until we are done
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<NodePtr> old;
    // Emptying the member first means that handlers which add or remove children do not disturb
    // the loop below.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) {
        // The parent may hold the last reference, in which case this node is destroyed by the
        // call; touch no member after it.
        parent_->removeChild(this, cleanup);
    } else if (cleanup) {
        this->cleanup();
    }
}

void Node::setLocalZOrder(int z) {
    // Unlike reorderChild, this keeps the arrival number, so the node goes back to its old place
    // among siblings of equal z.
    z_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::reorderChild(Node* child, int z) {
    if (child && child->parent_ == this) {
        child->z_ = z;
        child->arrival_ = nextArrival++;
        childrenDirty_ = true;
    }
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const NodePtr& a, const NodePtr& b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<NodePtr>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    // Untagged children carry kNoTag, so a search for it would return an arbitrary one. With
    // duplicate tags the first in the list's current order wins.
    if (tag == kNoTag) return nullptr;
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

NodePtr Node::getChildPtrByTag(int tag) const {
    if (tag == kNoTag) return nullptr;
    for (auto& c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

// ----------------------------------------------------------- transforms

Affine Node::nodeToParentTransform() const {
    // The minus makes positive degrees turn clockwise with y pointing up: at 90 degrees and scale
    // 1, cs is 0 and sn is -1, so (1, 0) maps to (0, -1).
    const float rad = -rotation_ * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const Size size = getContentSize();
    const Vec2 ap(anchor_.x * size.width, anchor_.y * size.height);
    Affine m;
    m.a = cs * scaleX_;
    m.b = sn * scaleX_;
    m.c = -sn * scaleY_;
    m.d = cs * scaleY_;
    // Shifts the result so that the anchor lands on position_. Size 100 x 50, anchor (0.5, 0.5),
    // scale 2, no rotation and position (300, 200) give tx = 300 - 2 * 50 = 200 and ty = 200 - 2 *
    // 25 = 150.
    m.tx = position_.x - (m.a * ap.x + m.c * ap.y);
    m.ty = position_.y - (m.b * ap.x + m.d * ap.y);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertToWorldSpaceAR(Vec2 local) const {
    const Size size = getContentSize();
    return convertToWorldSpace(local + Vec2(anchor_.x * size.width, anchor_.y * size.height));
}

Rect Node::getBoundingBox() const {
    Affine m = nodeToParentTransform();
    const Size size = getContentSize();
    // Rotation or a negative scale can make any corner the outermost one, so all four are
    // compared.
    Vec2 pts[4] = {m.apply({0, 0}), m.apply({size.width, 0}), m.apply({size.width, size.height}),
                   m.apply({0, size.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Node::containsWorldPoint(Vec2 world) const {
    // Testing in local space makes the check exact for rotated and scaled nodes too. Points on the
    // edges count as inside.
    Vec2 local = convertToNodeSpace(world);
    const Size size = getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ------------------------------------------------------------ lifecycle

void Node::setActiveState(bool wasActive) {
    // Callers read isActive before they change a flag and pass it in, so the scheduler hears only
    // of real changes. Pausing a node that is not running, for example, tells it nothing.
    bool active = isActive();
    if (active == wasActive) return;
    if (active) {
        scheduler().resumeTarget(this);
    } else {
        scheduler().pauseTarget(this);
    }
}

void Node::onEnter() {
    bool was = isActive();
    running_ = true;
    setActiveState(was);
    std::vector<NodePtr> kids = children_; // a child's onEnter may change the list
    // A child that an earlier handler took away fails the parent test, and one already entered
    // through addChild fails the running test.
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    bool was = isActive();
    running_ = false;
    setActiveState(was);
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::markRunning(bool running) {
    if (running && !running_) onEnter();
    if (!running && running_) onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) c->cleanup();
}

// -------------------------------------------------------------- actions

Action* Node::runAction(ActionPtr action) {
    if (!action) return nullptr;
    // Taken before the move empties action. The caller gets no ownership, so the pointer is good
    // only while something else keeps the action.
    Action* raw = action.get();
    actionManager().addAction(std::move(action), this);
    return raw;
}

void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actionManager().removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, const_cast<Node*>(this)); }
size_t Node::getNumberOfRunningActions() const {
    return actionManager().numberOfRunningActions(const_cast<Node*>(this));
}

// ----------------------------------------------------------- scheduling

void Node::scheduleUpdate(int priority) {
    updateScheduled_ = true;
    // The callback holds a bare this; the destructor's unscheduling keeps it from outliving the
    // node. On an inactive node the update starts paused, and the next setActiveState that finds
    // it active resumes it.
    scheduler().scheduleUpdate(this, priority, !isActive(), [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    scheduler().unscheduleUpdate(this);
}

void Node::schedule(SchedulerFunc fn, double interval, const std::string& key) {
    scheduler().schedule(std::move(fn), this, interval, Scheduler::kRepeatForever, 0, !isActive(), key);
}

void Node::schedule(SchedulerFunc fn, double interval, unsigned repeat, double delay, const std::string& key) {
    scheduler().schedule(std::move(fn), this, interval, repeat, delay, !isActive(), key);
}

void Node::scheduleOnce(SchedulerFunc fn, double delay, const std::string& key) {
    scheduler().scheduleOnce(std::move(fn), this, delay, key, !isActive());
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }

void Node::unscheduleAllCallbacks() {
    // This also drops the scheduler's paused mark for the node, so later schedules depend on the
    // !isActive() they pass.
    scheduler().unscheduleAllForTarget(this);
    updateScheduled_ = false;
}

void Node::pause() {
    bool was = isActive();
    paused_ = true;
    setActiveState(was);
}

void Node::resume() {
    bool was = isActive();
    paused_ = false;
    setActiveState(was);
}

// -------------------------------------------------------------- drawing

void Node::visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity, Color3B parentColor) {
    // Hides the whole subtree, since children are reached only from here.
    if (!visible_) return;
    DrawState st;
    st.world = parentWorld * nodeToParentTransform();
    st.opacity = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    st.color = {static_cast<uint8_t>(color_.r * parentColor.r / 255), static_cast<uint8_t>(color_.g * parentColor.g / 255),
                static_cast<uint8_t>(color_.b * parentColor.b / 255)};
    sortChildren();
    // With cascading off, children take what this node inherited, not full opacity, so a fade
    // higher up still reaches them. With it on, 128 under 128 gives 128 * 128 / 255 = 64.
    const uint8_t childOpacity = cascadeOpacity_ ? st.opacity : parentOpacity;
    const Color3B childColor = cascadeColor_ ? st.color : parentColor;
    beforeChildren(r, st);
    // The list is sorted by z, so one index serves both loops: children with negative z are drawn
    // behind this node, the rest in front.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        children_[i]->visit(r, st.world, childOpacity, childColor);
    draw(r, st);
    for (; i < children_.size(); ++i) children_[i]->visit(r, st.world, childOpacity, childColor);
    afterChildren(r, st);
}

} // namespace engine
