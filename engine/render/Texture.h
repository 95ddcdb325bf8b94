#pragma once
// A picture in memory. Its pixel size is always known (the headless backend
// reads it from the file too); `native` is the backend's own handle
// (an SDL_Texture* for the SDL backend, null when headless).

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Texture {
public:
    Texture(int w, int h, void* native, std::string name) : w_(w), h_(h), native_(native), name_(std::move(name)) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return w_; }
    int height() const { return h_; }
    void* native() const { return native_; }
    const std::string& name() const { return name_; }
    // Set by the backend that made the native handle, to free it.
    void (*release)(void*) = nullptr;
    // The backend is going away and frees the handle itself: from now on the
    // texture keeps its size but draws nothing.
    void dropNative() {
        native_ = nullptr;
        release = nullptr;
    }

private:
    int w_, h_;
    void* native_;
    std::string name_;
};
using TexturePtr = std::shared_ptr<Texture>;

// Changes whenever a drawing backend is made or destroyed, so code that holds
// textures can tell when theirs belong to a device that is gone.
uint64_t renderGeneration();
void bumpRenderGeneration();

} // namespace engine
