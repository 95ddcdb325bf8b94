#pragma once
// The world map's container: a layer larger than the screen that follows
// the player's fingers. One finger drags it, two fingers pinch-zoom it about
// the point between them, a flick keeps it gliding, and when the last
// finger lifts a map pulled past an edge or zoomed past a limit springs
// back. On desktop the mouse drags and the wheel zooms about the pointer.
//
// The layer's anchor is its bottom-left corner; its content size is the
// map's. Positions are in the parent's (screen) points.

#include "engine/core/Layer.h"
#include "engine/input/TouchDispatcher.h"

#include <map>
#include <memory>

class PanZoomLayer : public engine::Layer {
public:
    static constexpr float kDefaultMaxScale = 1.3f;
    static constexpr float kDefaultRubberRatio = 0.5f;
    static constexpr double kDefaultRecoverySeconds = 0.2;
    static constexpr float kTapDistance = 315;     // points a tap may travel
    static constexpr float kDragDistance = 20;     // points after which the map counts as dragged
    static constexpr float kEdgeMargin = 0.025f;   // of the content width times the scale
    static constexpr float kPinchJump = 100;       // a larger change of finger distance is a glitch
    static constexpr float kMaxSpeed = 50;         // points per frame
    static constexpr float kFriction = 0.96f;      // speed kept per frame after release
    static constexpr float kWheelStep = 1.1f;      // zoom per wheel notch
    static constexpr int kTouchPriority = 0;       // after popups, menus and the level buttons
    static constexpr int kSpringTag = 0x5a11;

    static std::shared_ptr<PanZoomLayer> create();
    PanZoomLayer();
    ~PanZoomLayer() override;

    // ---- settings
    void setMaxScale(float s) { maxScale_ = s; }
    void setMinScale(float s) { minScale_ = s; }
    float getMaxScale() const { return maxScale_; }
    float getMinScale() const { return minScale_; }
    // The rectangle (parent points) the map must cover.
    void setPanBoundsRect(engine::Rect r) { bounds_ = r; }
    engine::Rect getPanBoundsRect() const { return bounds_; }
    void setRubberEffectRatio(float r) { rubber_ = r; }
    void setRubberEffectRecoveryTime(double s) { recovery_ = s; }

    // ---- state
    void setLocked(bool on);
    bool isLocked() const { return locked_; }
    bool isTouched() const { return touched_; }
    bool isPinching() const { return pinching_; }
    // Set once the fingers have travelled more than 20 points since the
    // first one came down; cleared when the last one lifts.
    bool isDragged() const { return dragged_; }
    // The last finger lifted less than 315 points from where it came down.
    bool wasTap() const { return wasTap_; }
    engine::Vec2 getSpeed() const { return speed_; }

    // The scaled map's position that keeps it covering the bounds (the
    // nearest one to `p`).
    engine::Vec2 clampToBounds(engine::Vec2 p) const;
    float clampScale(float s) const;
    // Zooms by `factor` keeping the parent point `focus` where it is; the
    // scale stays within its limits.
    void zoomAbout(engine::Vec2 focus, float factor);
    // Springs back inside the bounds and limits within the recovery time.
    void springBack();
    // Stops any glide or spring.
    void stopMotion();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Input (world points); the touch listener and the tests call these.
    bool touchBegan(int id, engine::Vec2 at);
    void touchMoved(int id, engine::Vec2 at);
    void touchEnded(int id, engine::Vec2 at);
    void mouseWheel(engine::Vec2 at, float notches);

private:
    engine::Vec2 toParent(engine::Vec2 world) const;
    engine::Size scaledSize() const;
    // How far the map's edges stand inside the bounds on each axis (0 when
    // they cover it).
    float overshootX(float x) const;
    float overshootY(float y) const;
    void dragBy(engine::Vec2 delta);
    void pinch(engine::Vec2 a0, engine::Vec2 b0, engine::Vec2 a1, engine::Vec2 b1);
    void wantUpdates(bool on);
    bool outOfLimits() const;

    float maxScale_ = kDefaultMaxScale;
    float minScale_ = 0.1f;
    engine::Rect bounds_;
    float rubber_ = kDefaultRubberRatio;
    double recovery_ = kDefaultRecoverySeconds;

    bool locked_ = false, touched_ = false, pinching_ = false, dragged_ = false, wasTap_ = false;
    std::map<int, engine::Vec2> fingers_; // world points
    engine::Vec2 downAt_;
    float travelled_ = 0;
    engine::Vec2 frameStep_; // movement by the fingers since the last frame
    engine::Vec2 speed_;
    bool updating_ = false;
    engine::TouchListenerPtr listener_;
};
