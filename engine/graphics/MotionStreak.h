#pragma once
// A fading ribbon behind a moving point: its owner moves the streak (its
// position) every frame and the streak leaves a trail of `strokeWidth`
// points that fades out over `fadeSeconds`, with a new joint whenever it has
// moved `minSegment` points. The trail lies in the parent's coordinates.
// Like particles, it is sampled when drawn and costs nothing headless.

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

#include <deque>
#include <memory>
#include <string>

namespace engine {

class MotionStreak : public Node {
public:
    // `textureFile` may be "" (a flat coloured ribbon) or a picture / frame.
    static std::shared_ptr<MotionStreak> create(float fadeSeconds, float minSegment, float strokeWidth, Color3B color,
                                                const std::string& textureFile = "");
    MotionStreak();
    ~MotionStreak() override;
    void onExit() override;

    void setBlendAdditive(bool on) { additive_ = on; }
    // Forgets the trail (after a jump).
    void reset();
    // Joints of the trail as of the last drawing (always 0 headless).
    size_t getPointCount() const { return points_.size(); }

    void draw(Renderer& r, const DrawState& st) override;
    // Takes a sample now as drawing does (tests and tools).
    void sample();

private:
    struct Point {
        Vec2 pos;    // parent coordinates
        double time; // game clock
    };
    float fade_ = 0.5f, minSeg_ = 1, stroke_ = 8;
    bool additive_ = true;
    TexturePtr texture_;
    Rect texRect_;
    std::deque<Point> points_;
};

} // namespace engine
