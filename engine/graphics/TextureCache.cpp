/*
 * Keeps one shared texture per name and ties each entry to the render generation it was made in.
 * An entry from another generation counts as missing: lookups ignore it, and addImage() clears out
 * such entries before loading afresh. If no backend makes textures, plain Texture objects carrying
 * only size and name take their place, so layout still has dimensions to work with. Memory is
 * given back either by dropping entries or by unloading textures that stay in the map.
 */
#include "engine/graphics/TextureCache.h"

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/graphics/Sprite.h"

#include <unordered_set>

namespace engine {

void logOnce(const std::string& what) {
    static std::unordered_set<std::string> seen;
    if (seen.insert(what).second) engine::log("%s", what.c_str());
}

namespace {
// Asking exists() first lets the cache be used before there is a director.
Backend* backend() { return Director::exists() ? Director::getInstance().getBackend() : nullptr; }
} // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::dropIfStale() {
    const uint64_t g = renderGeneration();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.generation != g) {
            // Only the cache's reference goes; sprites and frames that hold the texture keep it
            // alive. erase() returns the next entry, so the loop does not advance by itself here.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

TexturePtr TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        if (it->second.generation == renderGeneration()) return it->second.texture;
        // One stale hit clears every stale entry. This may invalidate the iterator, which is not
        // used again below.
        dropIfStale();
    }
    const std::string path = Resources::fullPath(file);
    if (path.empty()) {
        logOnce("TextureCache: no picture named " + file);
        return nullptr;
    }
    TexturePtr tex;
    Backend* b = backend();
    if (b && b->makesTextures()) {
        tex = b->loadTexture(path, file);
    } else {
        int w = 0, h = 0;
        // Reading the image's size is enough here, as nothing will be drawn from it.
        if (readImageSize(path, w, h)) tex = std::make_shared<Texture>(w, h, nullptr, file);
    }
    if (!tex) {
        logOnce("TextureCache: cannot read picture " + path);
        return nullptr;
    }
    // The key is the name as requested, not the resolved path, so two spellings of one file make
    // two entries. Failures are not stored, and a later call tries again.
    textures_[file] = {tex, renderGeneration()};
    return tex;
}

TexturePtr TextureCache::makeTexture(const Image& pixels, const std::string& name) {
    if (pixels.empty()) return nullptr;
    Backend* b = backend();
    if (b && b->makesTextures()) return b->createTexture(pixels, name);
    return std::make_shared<Texture>(pixels.width, pixels.height, nullptr, name);
}

TexturePtr TextureCache::addImage(const Image& pixels, const std::string& key) {
    TexturePtr tex = makeTexture(pixels, key);
    if (!tex) return nullptr;
    // An entry already under this key is replaced, while its holders keep the old texture.
    textures_[key] = {tex, renderGeneration()};
    return tex;
}

TexturePtr TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    if (it == textures_.end() || it->second.generation != renderGeneration()) return nullptr;
    return it->second.texture;
}

void TextureCache::removeTextureForKey(const std::string& file) { textures_.erase(file); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means the cache is the sole owner. Frames in SpriteFrameCache hold a
        // reference too, so an atlas picture stays until its frames are removed.
        if (it->second.texture.use_count() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

int TextureCache::unloadUnusedSince(uint64_t epoch) {
    int freed = 0;
    for (auto& [name, entry] : textures_) {
        Texture& t = *entry.texture;
        // Textures that cannot be reloaded are passed over, since their pixels could not be
        // brought back. The Texture object and its entry remain, so pointers held by sprites stay
        // valid.
        if (t.isLoaded() && t.canReload() && !t.usedSince(epoch)) {
            t.unload();
            ++freed;
        }
    }
    return freed;
}

void TextureCache::prefetchPending() {
    for (auto& [name, entry] : textures_)
        if (entry.generation == renderGeneration()) entry.texture->prefetch();
}

void TextureCache::removeAll() { textures_.clear(); }

} // namespace engine
