#pragma once
// Targeted touch handlers and the device back key.
//
// A touch goes to the listeners in order of priority (lower first); among
// equal priorities the one whose node is drawn on top comes first. A listener
// that claims the touch (onBegan returns true) gets its moves and its end;
// a claiming listener that swallows stops the touch from reaching the rest.
// Only listeners whose node is running, not paused and visible take part.
// On desktop the left mouse button is touch 0 and Escape is the back key.

#include "engine/core/Types.h"
#include "engine/input/GameKey.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;      // world points, y up
    Vec2 startLocation; // where it began
    Vec2 previousLocation;
};

struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallow = false;
    int priority = 0;
    bool enabled = true;
};
using TouchListenerPtr = std::shared_ptr<TouchListener>;

class TouchDispatcher {
public:
    // The listener lives as long as `owner` (or until removed).
    TouchListenerPtr addListener(Node* owner, TouchListener listener);
    void removeListener(const TouchListenerPtr& listener);
    // The back key: handlers in the same order; the first returning true
    // consumes the key.
    void addBackKeyHandler(Node* owner, std::function<bool()> handler, int priority = 0);
    // Keys and gamepad buttons (arrows, activate, next, numbers): handlers in
    // the same order as the back key's; the first returning true takes it.
    void addKeyHandler(Node* owner, std::function<bool(const GameKey&)> handler, int priority = 0);
    void removeAllFor(Node* owner);

    // Input from the backend (world points).
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id);
    bool backKey();
    bool key(const GameKey& press);

    // While disabled (e.g. during a scene fade) touches are ignored.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void clear();

private:
    struct Entry {
        Node* owner;
        TouchListenerPtr listener;
        uint64_t seq;
    };
    struct BackEntry {
        Node* owner;
        std::function<bool()> handler;
        int priority;
        uint64_t seq;
    };
    struct KeyEntry {
        Node* owner;
        std::function<bool(const GameKey&)> handler;
        int priority;
        uint64_t seq;
    };
    struct Active {
        int id;
        Touch touch;
        std::vector<std::weak_ptr<TouchListener>> claimed;
    };
    std::vector<Entry> ordered() const;
    Active* find(int id);

    std::vector<Entry> entries_;
    std::vector<BackEntry> back_;
    std::vector<KeyEntry> keys_;
    std::vector<Active> active_;
    uint64_t seq_ = 1;
    bool enabled_ = true;
};

} // namespace engine
