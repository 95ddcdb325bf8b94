#pragma once
// A picture in memory. Its pixel size is always known (the headless backend
// reads it from the file too); `native` is the backend's own handle
// (an SDL_Texture* for the SDL backend, null when headless).
//
// A picture file may be decoded only when it is first drawn: the texture
// then holds a loader, and native() runs it once. unload() frees the
// decoded picture again; the next draw decodes it anew.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Texture {
public:
    Texture(int w, int h, void* native, std::string name)
        : w_(w), h_(h), native_(native), name_(std::move(name)), serial_(++lastSerial_) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return w_; }
    int height() const { return h_; }
    // The handle to draw with, decoding the picture first when needed (null
    // when there is none or it cannot be decoded).
    void* native() const {
        if (!native_ && loader_) load();
        lastUse_ = drawEpoch_;
        return native_;
    }
    bool isLoaded() const { return native_ != nullptr; }
    // Whether there is, or can be, a picture to draw, without decoding it.
    bool drawable() const { return native_ != nullptr || (loader_ && loaderGeneration_ == currentGeneration()); }

    // Makes the texture decode on demand. The loader gives the handle with
    // adopt() and returns false when it cannot (it is not tried again). It
    // only runs while the drawing backend that was current when it was set
    // is still the current one.
    using Loader = std::function<bool(Texture&)>;
    void setLoader(Loader loader);
    bool canReload() const { return static_cast<bool>(loader_); }
    // Starts decoding the picture on another thread, so that its first
    // draw finds it ready (set by the backend along with the loader).
    void setPrefetch(std::function<void()> start) { prefetch_ = std::move(start); }
    void prefetch() {
        if (native_ || !prefetch_) return;
        auto start = std::move(prefetch_);
        prefetch_ = nullptr;
        start();
    }
    void adopt(void* native, void (*releaseFn)(void*)) {
        native_ = native;
        release = releaseFn;
    }
    // Frees the decoded picture of a texture that can decode it again.
    void unload();
    // Whether native() was asked for since draw epoch `epoch` began.
    bool usedSince(uint64_t epoch) const { return lastUse_ >= epoch; }
    // Pictures without any transparency draw faster without blending.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // Counts drawn frames (the director starts one per frame).
    static uint64_t drawEpoch() { return drawEpoch_; }
    static void beginDrawEpoch() { ++drawEpoch_; }
    const std::string& name() const { return name_; }
    // Unique for the process: two textures never share one, even when one
    // takes the other's place in memory (a frame's picture is known by it).
    uint64_t serial() const { return serial_; }
    // Set by the backend that made the native handle, to free it.
    void (*release)(void*) = nullptr;
    // The backend is going away and frees the handle itself: from now on the
    // texture keeps its size but draws nothing.
    void dropNative() {
        native_ = nullptr;
        release = nullptr;
        loader_ = nullptr;
        prefetch_ = nullptr;
    }

private:
    void load() const;
    static uint64_t currentGeneration();

    int w_, h_;
    mutable void* native_;
    std::string name_;
    mutable Loader loader_;
    std::function<void()> prefetch_;
    uint64_t loaderGeneration_ = 0;
    mutable uint64_t lastUse_ = 0;
    bool opaque_ = false;
    uint64_t serial_;
    static inline uint64_t drawEpoch_ = 1;
    static inline uint64_t lastSerial_ = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

// Changes whenever a drawing backend is made or destroyed, so code that holds
// textures can tell when theirs belong to a device that is gone.
uint64_t renderGeneration();
void bumpRenderGeneration();

} // namespace engine
