/*
 * Sends touches, the back key and key presses to the handlers that nodes have registered. Each
 * dispatch sorts a copy of the registrations whose owner is running and visible: lower priority
 * first, then the node drawn later, then the newer registration. Handlers run from that copy, so
 * they may add or remove registrations meanwhile. Listeners that claim a touch are kept in active_
 * under its id, and its moves, end and cancel go to them alone, without a new sort.
 */
#include "engine/input/TouchDispatcher.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {
// Where a node is drawn: its root's place among the roots, then the place
// of each node on the way down among its parent's children. A node is
// drawn after its children of negative z and before the others.
struct DrawPlace {
    const Node* node = nullptr;
    size_t root = 0;
    std::vector<size_t> path; // child indices from the root down
};

// Climbs from the node to its root, noting the index among siblings at each level, then reverses
// the list. The third child of a root's second child gets the path {1, 2}; a root gets an empty
// one.
DrawPlace drawPlace(const Node* n, std::vector<const Node*>& roots) {
    DrawPlace p;
    p.node = n;
    while (const Node* parent = n->getParent()) {
        const auto& kids = parent->getChildren();
        size_t i = 0;
        while (i < kids.size() && kids[i].get() != n) ++i;
        p.path.push_back(i);
        n = parent;
    }
    std::reverse(p.path.begin(), p.path.end());
    auto r = std::find(roots.begin(), roots.end(), n);
    // For a root not seen before, `r` is the end, so this is the index it gets from the push_back
    // below. It is read first because push_back can invalidate `r`.
    p.root = static_cast<size_t>(r - roots.begin());
    if (r == roots.end()) roots.push_back(n);
    return p;
}

// The children of `n` drawn before it: those up to the first of z >= 0.
size_t drawnBeforeParent(const Node* n) {
    // Children with z of -2, -1, 0 and 3 give 2, so indices 0 and 1 are drawn before the node.
    // Counting stops at the first z that isn't negative, which relies on the children being in z
    // order.
    const auto& kids = n->getChildren();
    size_t i = 0;
    while (i < kids.size() && kids[i]->getLocalZOrder() < 0) ++i;
    return i;
}

// Strict order for std::sort. The first differing index decides, so {0, 5} comes before {1}. When
// one path is the start of the other, the ancestor's negative-z children decide: with one such
// child, node {1} is drawn after {1, 0} but before {1, 1}.
bool drawnEarlier(const DrawPlace& a, const DrawPlace& b) {
    if (a.root != b.root) return a.root < b.root;
    const size_t common = std::min(a.path.size(), b.path.size());
    for (size_t d = 0; d < common; ++d)
        if (a.path[d] != b.path[d]) return a.path[d] < b.path[d];
    if (a.path.size() == b.path.size()) return false; // the same node
    // One lies under the other.
    if (a.path.size() < b.path.size()) return b.path[common] >= drawnBeforeParent(a.node);
    return a.path[common] < drawnBeforeParent(b.node);
}

// The draw order of the given nodes (higher = drawn later), from their
// places in the tree: only the nodes asked about and their ancestors are
// looked at, however large the scene is. Roots count in the order their
// nodes first appear.
template <class Owners>
std::unordered_map<const Node*, int> drawOrder(const Owners& owners) {
    std::vector<const Node*> roots;
    std::vector<DrawPlace> places;
    for (const Node* n : owners) {
        // A node with several handlers gets one rank, so those handlers tie on draw order and fall
        // through to their registration numbers.
        if (std::any_of(places.begin(), places.end(), [n](const DrawPlace& p) { return p.node == n; })) continue;
        places.push_back(drawPlace(n, roots));
    }
    std::sort(places.begin(), places.end(), drawnEarlier);
    std::unordered_map<const Node*, int> order;
    for (size_t i = 0; i < places.size(); ++i) order[places[i].node] = static_cast<int>(i);
    return order;
}

bool takesPart(const Node* owner) { return owner && owner->isActive() && owner->isVisibleInTree(); }

} // namespace

// The entry and the caller share the listener, so a later change to its enabled or priority counts
// from the next dispatch.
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

void TouchDispatcher::addKeyHandler(Node* owner, std::function<bool(const GameKey&)> handler, int priority) {
    keys_.push_back({owner, std::move(handler), priority, seq_++});
}

void TouchDispatcher::removeAllFor(Node* owner) {
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [&](const KeyEntry& e) { return e.owner == owner; }),
                keys_.end());
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; }),
                   entries_.end());
    back_.erase(std::remove_if(back_.begin(), back_.end(), [&](const BackEntry& e) { return e.owner == owner; }),
                back_.end());
}

// Touches in progress are dropped without an onCancelled call. seq_ and enabled_ keep their
// values.
void TouchDispatcher::clear() {
    entries_.clear();
    back_.clear();
    keys_.clear();
    active_.clear();
}

std::vector<TouchDispatcher::Entry> TouchDispatcher::ordered() const {
    std::vector<const Node*> owners;
    for (auto& e : entries_)
        if (takesPart(e.owner)) owners.push_back(e.owner);
    auto order = drawOrder(owners);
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
    // An id that begins again while still active has its old touch cancelled first, so claimants
    // can tidy up and ids stay unique in active_.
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
    // A touch nobody claimed isn't stored, so its later moves and end find nothing and return.
    if (!act.claimed.empty()) active_.push_back(std::move(act));
}

// Doesn't ask enabled_, so a touch claimed before input was disabled still gets its moves and its
// end.
void TouchDispatcher::touchMoved(int id, Vec2 location) {
    Active* a = find(id);
    if (!a) return;
    a->touch.previousLocation = a->touch.location;
    a->touch.location = location;
    // Copies, because a callback may begin or end touches, which changes active_ and can leave `a`
    // dangling. Claims are weak pointers: one whose listener is gone is skipped.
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
    // The record goes before the callbacks run, so a callback that ends or cancels the same id
    // finds nothing and no claimant hears of the end twice.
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
    std::vector<BackEntry> list;
    std::vector<const Node*> owners;
    for (auto& e : back_) {
        if (!takesPart(e.owner)) continue;
        list.push_back(e);
        owners.push_back(e.owner);
    }
    auto order = drawOrder(owners);
    std::stable_sort(list.begin(), list.end(), [&](const BackEntry& a, const BackEntry& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        int oa = order[a.owner], ob = order[b.owner];
        if (oa != ob) return oa > ob;
        return a.seq > b.seq;
    });
    for (auto& e : list) {
        // Handlers can't be compared, so an entry is recognised by its registration number, which
        // no other entry shares. One removed by an earlier handler in this pass is skipped.
        bool alive = std::any_of(back_.begin(), back_.end(), [&](const BackEntry& x) { return x.seq == e.seq; });
        if (alive && e.handler && e.handler()) return true;
    }
    return false;
}

bool TouchDispatcher::key(const GameKey& press) {
    std::vector<KeyEntry> list;
    std::vector<const Node*> owners;
    for (auto& e : keys_) {
        if (!takesPart(e.owner)) continue;
        list.push_back(e);
        owners.push_back(e.owner);
    }
    auto order = drawOrder(owners);
    std::stable_sort(list.begin(), list.end(), [&](const KeyEntry& a, const KeyEntry& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        int oa = order[a.owner], ob = order[b.owner];
        if (oa != ob) return oa > ob;
        return a.seq > b.seq;
    });
    for (auto& e : list) {
        bool alive = std::any_of(keys_.begin(), keys_.end(), [&](const KeyEntry& x) { return x.seq == e.seq; });
        if (alive && e.handler && e.handler(press)) return true;
    }
    return false;
}

} // namespace engine
