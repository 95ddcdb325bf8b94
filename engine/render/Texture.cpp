#include "engine/render/Texture.h"

namespace engine {
namespace {
uint64_t generation = 1;
}
uint64_t renderGeneration() { return generation; }
void bumpRenderGeneration() { ++generation; }

Texture::~Texture() {
    if (release && native_) release(native_);
}
} // namespace engine
