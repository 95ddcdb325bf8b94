#pragma once
// The witch who comes in with the end-of-level popups: she slides in from
// the right, then sways and bobs until she slides out again.

#include "engine/core/Types.h"

#include <memory>
#include <string>

namespace engine {
class Node;
class Sprite;
} // namespace engine

struct WitchMotion {
    float swaySeconds; // each way, between -1.3 and 1.3 degrees
    float bobSeconds;  // each way, by 2 % of her height
};

class Witch {
public:
    static constexpr float kSwayDegrees = 1.3f;
    static constexpr float kBobFraction = 0.02f;

    // Adds `picture` to `parent` at x = `fromX`, y = target.y, and slides it
    // to `target` in `seconds` (back-out ease), then starts the motion.
    static engine::Sprite* slideIn(engine::Node* parent, const std::string& picture, engine::Vec2 target,
                                   float fromX, float seconds, float scale, const WitchMotion& motion, int z);
    // Slides her to x = `toX` in 0.5 s (back-in ease) and removes her.
    static void slideOut(engine::Node* witch, float toX);
};
