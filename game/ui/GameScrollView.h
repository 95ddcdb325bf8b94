#pragma once
// The scroll view of the popups' lists: a window of fixed size onto a
// taller content node that the player drags, with the engine's bounce and
// glide. On top of that it knows which rows are worth drawing (those in the
// window and half a window above and below) and whether the finger is
// scrolling, so that lists can ignore a tap that was really a drag.

#include "engine/graphics/ScrollView.h"

#include <memory>

class GameScrollView : public engine::ScrollView {
public:
    static constexpr float kScrollStep = 5; // points of one move step that count as scrolling

    // A vertical list of `viewSize` showing `contentHeight` points of content.
    static std::shared_ptr<GameScrollView> create(engine::Size viewSize, float contentHeight);
    GameScrollView();

    // Shows the top of the content.
    void scrollToTop();

    // The node's box meets the window widened by half its height above and
    // below.
    bool isNodeInView(const engine::Node* node) const;
    // The node's box meets the plain window.
    bool isNodeVisible(const engine::Node* node) const;
    // Shows exactly the content's children that are in view.
    void updatePagesAvailability();

    // Set while a touch moves by more than 5 points a step along the list;
    // cleared when the touch ends.
    bool isScrolling() const { return scrolling_; }

    void onEnter() override;
    void onExit() override;

private:
    // The node's box in the window's coordinates.
    engine::Rect boxInView(const engine::Node* node) const;

    engine::TouchListenerPtr watch_;
    bool scrolling_ = false;
};
