/*
 * Steps the actions attached to nodes, once per update. A node with actions has a slot in `slots_`
 * and keeps that slot's index in `actionSlot_`, so lookups need no search, but the two must change
 * together. Removal only blanks entries; update() squeezes the gaps out after its pass, which
 * keeps indices steady while actions run code that adds or removes others. The scheduler's frame
 * number decides when a new action first runs.
 */
#include "engine/core/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

// A node that outlives the manager must not keep an index into a slot list that is gone.
ActionManager::~ActionManager() {
    for (auto& s : slots_) {
        if (s.target) s.target->actionSlot_ = -1;
    }
}

// An index out of range, or a slot that names another node, counts as no slot. The pointer
// returned holds only until `slots_` grows or is compacted.
ActionManager::Slot* ActionManager::slotOf(Node* target) const {
    if (!target || target->actionSlot_ < 0 || static_cast<size_t>(target->actionSlot_) >= slots_.size()) return nullptr;
    auto* s = const_cast<Slot*>(&slots_[static_cast<size_t>(target->actionSlot_)]);
    return s->target == target ? s : nullptr;
}

void ActionManager::addAction(ActionPtr action, Node* target) {
    if (!action || !target) return;
    Slot* s = slotOf(target);
    if (!s) {
        target->actionSlot_ = static_cast<int>(slots_.size());
        slots_.push_back({target, {}});
        s = &slots_.back();
    }
    action->startFrame_ = scheduler_.frame();
    // Stored before it starts: if starting it adds a slot, `slots_` may move and `s` would dangle.
    s->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Slot* s = slotOf(action->getTarget());
    if (!s) return;
    for (auto& a : s->actions) {
        if (a.get() == action) {
            // `keep` holds the action alive through stop(), and with the entry blanked first a
            // nested removal no longer finds it.
            ActionPtr keep = a;
            a = nullptr;
            keep->stop();
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Slot* s = slotOf(target);
    if (!s) return;
    std::vector<ActionPtr> old;
    // With the list taken out first, an action added to this node during stop() goes into a new
    // slot and not into the list being walked.
    old.swap(s->actions);
    // The slot is dropped at once so a node being destroyed leaves no
    // dangling pointer behind, even in the middle of an update.
    s->target = nullptr;
    target->actionSlot_ = -1;
    for (auto& a : old)
        if (a) a->stop();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Slot* s = slotOf(target);
    if (!s) return;
    for (auto& a : s->actions) {
        if (a && a->getTag() == tag) {
            ActionPtr keep = a;
            a = nullptr;
            keep->stop();
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Slot* s = slotOf(target);
    if (!s) return;
    for (auto& a : s->actions) {
        if (a && a->getTag() == tag) {
            ActionPtr keep = a;
            a = nullptr;
            keep->stop();
        }
    }
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Slot* s = slotOf(target);
    if (!s) return nullptr;
    for (auto& a : s->actions)
        if (a && a->getTag() == tag && !a->isDone()) return a.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActions(Node* target) const {
    Slot* s = slotOf(target);
    if (!s) return 0;
    // Blanked entries stay until the next compaction, so the list's size could count too many.
    return static_cast<size_t>(std::count_if(s->actions.begin(), s->actions.end(), [](const ActionPtr& a) { return a != nullptr; }));
}

void ActionManager::update(double dt) {
    updating_ = true;
    const int64_t frame = scheduler_.frame();
    // Slots and actions may be added while we run; index, never iterate.
    for (size_t i = 0; i < slots_.size(); ++i) {
        Node* target = slots_[i].target;
        if (!target || !target->isActive()) continue;
        for (size_t j = 0; j < slots_[i].actions.size(); ++j) {
            // The copy keeps the action alive if its own step removes it. One added in frame 10 is
            // skipped while the frame is 10 and can first step in frame 11.
            ActionPtr a = slots_[i].actions[j];
            if (!a || a->startFrame_ >= frame) continue;
            a->step(dt);
            // The step may have removed the target (RemoveSelf) or its actions.
            if (i >= slots_.size() || slots_[i].target != target) break;
            if (a->isDone() && !a->wasStopped()) {
                // The step may have changed the list, so the entry is blanked only if it still
                // holds `a`.
                if (j < slots_[i].actions.size() && slots_[i].actions[j] == a) slots_[i].actions[j] = nullptr;
                a->stop();
            } else if (a->wasStopped()) {
                if (j < slots_[i].actions.size() && slots_[i].actions[j] == a) slots_[i].actions[j] = nullptr;
            }
            if (!target->isActive()) break;
        }
    }
    updating_ = false;
    // Compact: drop finished actions and empty slots, keep the order.
    size_t out = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        s.actions.erase(std::remove(s.actions.begin(), s.actions.end(), nullptr), s.actions.end());
        if (!s.target || s.actions.empty()) {
            if (s.target) s.target->actionSlot_ = -1;
            continue;
        }
        // With slots A, an emptied B, and C, `out` is 1 when `i` reaches 2: C moves to slot 1 and
        // its node's index follows. The test avoids moving a slot onto itself.
        if (out != i) slots_[out] = std::move(s);
        slots_[out].target->actionSlot_ = static_cast<int>(out);
        ++out;
    }
    slots_.resize(out);
}

// Gives the shortest wait among actions of active nodes, kNever if there are none. A new action
// waits at least one frame interval: at an interval of 0.016, one due at 0 counts as 0.016.
double ActionManager::timeToNextEvent() const {
    double next = kNever;
    const int64_t frame = scheduler_.frame();
    for (const auto& s : slots_) {
        if (!s.target || !s.target->isActive()) continue;
        for (const auto& a : s.actions) {
            if (!a) continue;
            if (a->startFrame_ >= frame) {
                // Started this frame: it runs from the next one.
                next = std::min(next, std::max(scheduler_.frameInterval(), a->timeToNextEvent()));
                continue;
            }
            next = std::min(next, a->timeToNextEvent());
            if (next <= 0) return 0;
        }
    }
    return next;
}

bool ActionManager::hasActiveActions() const {
    for (const auto& s : slots_) {
        if (!s.target || !s.target->isActive()) continue;
        for (const auto& a : s.actions)
            if (a) return true;
    }
    return false;
}

// Unlike hasActiveActions(), this also counts the actions of inactive nodes.
bool ActionManager::hasFiniteWork() const {
    for (const auto& s : slots_) {
        if (!s.target) continue;
        for (const auto& a : s.actions)
            if (a && !a->isEndless()) return true;
    }
    return false;
}

} // namespace engine
