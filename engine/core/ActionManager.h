#pragma once
// Runs every node's actions once a frame. Targets are kept in the order they
// first ran an action; each target's actions run in the order they started.
// A node's actions wait while the node is paused or not running.

#include <limits>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;
class Scheduler;
using ActionPtr = std::shared_ptr<Action>;

class ActionManager {
public:
    explicit ActionManager(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~ActionManager();

    void addAction(ActionPtr action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    size_t numberOfRunningActions(Node* target) const;

    void update(double dt);
    double timeToNextEvent() const;
    bool hasFiniteWork() const;
    // Whether any running, unpaused node has an action (it moves this frame).
    bool hasActiveActions() const;

private:
    struct Slot {
        Node* target = nullptr;
        std::vector<ActionPtr> actions;
    };
    Slot* slotOf(Node* target) const;

    Scheduler& scheduler_;
    std::vector<Slot> slots_;
    bool updating_ = false;
};

} // namespace engine
