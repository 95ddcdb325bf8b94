#include "engine/render/Texture.h"

namespace engine {
Texture::~Texture() {
    if (release && native_) release(native_);
}
} // namespace engine
