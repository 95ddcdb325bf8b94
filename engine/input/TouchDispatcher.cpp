#include "engine/input/TouchDispatcher.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {
// Draw order of every node in the running scene (higher = drawn later).
void drawOrder(const Node* n, std::unordered_map<const Node*, int>& out, int& counter) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) drawOrder(kids[i].get(), out, counter);
    out[n] = counter++;
    for (; i < kids.size(); ++i) drawOrder(kids[i].get(), out, counter);
}

bool takesPart(const Node* owner) { return owner && owner->isActive() && owner->isVisibleInTree(); }

const Node* rootOf(const Node* n) {
    while (n->getParent()) n = n->getParent();
    return n;
}
} // namespace

TouchListenerPtr TouchDispatcher::addListener(Node* owner, TouchListener listener) {
    auto ptr = std::make_shared<TouchListener>(std::move(listener));
    entries_.push_back({owner, ptr, seq_++});
    return ptr;
}

void TouchDispatcher::removeListener(const TouchListenerPtr& listener) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.listener == listener; }),
                   entries_.end());
}

void TouchDispatcher::addBackKeyHandler(Node* owner, std::function<bool()> handler, int priority) {
    back_.push_back({owner, std::move(handler), priority, seq_++});
}

void TouchDispatcher::removeAllFor(Node* owner) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; }),
                   entries_.end());
    back_.erase(std::remove_if(back_.begin(), back_.end(), [&](const BackEntry& e) { return e.owner == owner; }),
                back_.end());
}

void TouchDispatcher::clear() {
    entries_.clear();
    back_.clear();
    active_.clear();
}

std::vector<TouchDispatcher::Entry> TouchDispatcher::ordered() const {
    std::unordered_map<const Node*, int> order;
    int counter = 0;
    std::vector<const Node*> roots;
    for (auto& e : entries_) {
        if (!takesPart(e.owner)) continue;
        const Node* r = rootOf(e.owner);
        if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
    }
    for (auto* r : roots) drawOrder(r, order, counter);
    std::vector<Entry> list;
    for (auto& e : entries_)
        if (takesPart(e.owner) && e.listener->enabled) list.push_back(e);
    std::stable_sort(list.begin(), list.end(), [&](const Entry& a, const Entry& b) {
        if (a.listener->priority != b.listener->priority) return a.listener->priority < b.listener->priority;
        int oa = order[a.owner], ob = order[b.owner];
        if (oa != ob) return oa > ob;
        return a.seq > b.seq;
    });
    return list;
}

TouchDispatcher::Active* TouchDispatcher::find(int id) {
    for (auto& a : active_)
        if (a.id == id) return &a;
    return nullptr;
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    if (!enabled_) return;
    if (find(id)) touchCancelled(id);
    Active act;
    act.id = id;
    act.touch = {id, location, location, location};
    for (auto& e : ordered()) {
        // An earlier handler may have removed this one.
        bool alive = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.listener == e.listener; });
        if (!alive || !e.listener->onBegan) continue;
        if (e.listener->onBegan(act.touch)) {
            act.claimed.push_back(e.listener);
            if (e.listener->swallow) break;
        }
    }
    if (!act.claimed.empty()) active_.push_back(std::move(act));
}

void TouchDispatcher::touchMoved(int id, Vec2 location) {
    Active* a = find(id);
    if (!a) return;
    a->touch.previousLocation = a->touch.location;
    a->touch.location = location;
    Touch t = a->touch;
    auto claimed = a->claimed;
    for (auto& w : claimed)
        if (auto l = w.lock(); l && l->onMoved) l->onMoved(t);
}

void TouchDispatcher::touchEnded(int id, Vec2 location) {
    Active* a = find(id);
    if (!a) return;
    a->touch.previousLocation = a->touch.location;
    a->touch.location = location;
    Touch t = a->touch;
    auto claimed = a->claimed;
    active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const Active& x) { return x.id == id; }),
                  active_.end());
    for (auto& w : claimed)
        if (auto l = w.lock(); l && l->onEnded) l->onEnded(t);
}

void TouchDispatcher::touchCancelled(int id) {
    Active* a = find(id);
    if (!a) return;
    Touch t = a->touch;
    auto claimed = a->claimed;
    active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const Active& x) { return x.id == id; }),
                  active_.end());
    for (auto& w : claimed)
        if (auto l = w.lock(); l && l->onCancelled) l->onCancelled(t);
}

bool TouchDispatcher::backKey() {
    std::unordered_map<const Node*, int> order;
    int counter = 0;
    std::vector<const Node*> roots;
    std::vector<BackEntry> list;
    for (auto& e : back_) {
        if (!takesPart(e.owner)) continue;
        list.push_back(e);
        const Node* r = rootOf(e.owner);
        if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
    }
    for (auto* r : roots) drawOrder(r, order, counter);
    std::stable_sort(list.begin(), list.end(), [&](const BackEntry& a, const BackEntry& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        int oa = order[a.owner], ob = order[b.owner];
        if (oa != ob) return oa > ob;
        return a.seq > b.seq;
    });
    for (auto& e : list) {
        bool alive = std::any_of(back_.begin(), back_.end(), [&](const BackEntry& x) { return x.seq == e.seq; });
        if (alive && e.handler && e.handler()) return true;
    }
    return false;
}

} // namespace engine
