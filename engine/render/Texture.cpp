#include "engine/render/Texture.h"

namespace engine {
namespace {
uint64_t generation = 1;
}
uint64_t renderGeneration() { return generation; }
void bumpRenderGeneration() { ++generation; }

uint64_t Texture::currentGeneration() { return generation; }

Texture::~Texture() {
    if (release && native_) release(native_);
}

void Texture::setLoader(Loader loader) {
    loader_ = std::move(loader);
    loaderGeneration_ = generation;
}

void Texture::load() const {
    auto* self = const_cast<Texture*>(this);
    if (loaderGeneration_ != generation) {
        // Made for a drawing device that is gone.
        loader_ = nullptr;
        return;
    }
    Loader loader = loader_; // the loader may not outlive its own call
    if (!loader(*self)) loader_ = nullptr;
}

void Texture::unload() {
    if (!native_ || !loader_) return;
    if (release) release(native_);
    native_ = nullptr;
    release = nullptr;
}
} // namespace engine
