#pragma once
#include "engine/core/Node.h"

namespace engine {

// The root of what is on screen. Its content size is the visible size.
class Scene : public Node {
public:
    static std::shared_ptr<Scene> create();
    Scene();
};
using ScenePtr = std::shared_ptr<Scene>;

} // namespace engine
