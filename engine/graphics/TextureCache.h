#pragma once
// Every picture file the game draws, loaded once and shared. Names are
// looked up through Resources::fullPath (the resolution class's folder
// first); absolute paths are used as they are.
//
// With the SDL backend a picture becomes an SDL texture (decoded with
// SDL_image when it is first drawn, so a scene holds the pixels of what it
// shows); headless it keeps only its real pixel size (read from the PNG
// header), so layout is the same on both. A missing or broken file gives
// null and one log line per name.
//
// The cache keys pictures by the name they were asked for. When the
// director's backend changes, pictures loaded for the old one are reloaded
// on their next request.

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // The picture `file` (loaded on first use), or null when it is missing.
    TexturePtr addImage(const std::string& file);
    // A texture made from pixels under the given key (replaces an older one
    // with the same key). Headless it has the size but no native handle.
    TexturePtr addImage(const Image& pixels, const std::string& key);
    TexturePtr getTextureForKey(const std::string& file) const;
    bool hasTexture(const std::string& file) const { return textures_.count(file) != 0; }
    void removeTextureForKey(const std::string& file);
    // Drops the pictures nobody else holds.
    void removeUnusedTextures();
    // Frees the decoded pixels of the pictures not drawn since draw epoch
    // `epoch` (Texture::drawEpoch); they decode again when next drawn.
    // Returns how many were freed.
    int unloadUnusedSince(uint64_t epoch);
    // Starts decoding, on worker threads, every picture asked for so far and
    // not decoded yet (the first screen's pictures, before its first frame).
    void prefetchPending();
    void removeAll();
    size_t size() const { return textures_.size(); }

    // A texture from pixels that the cache does not keep (labels use it).
    static TexturePtr makeTexture(const Image& pixels, const std::string& name);

private:
    TextureCache() = default;
    void dropIfStale();

    struct Entry {
        TexturePtr texture;
        uint64_t generation;
    };
    std::unordered_map<std::string, Entry> textures_;
};

} // namespace engine
