/*
 * Loads JSON atlases and hands out their named rectangles. Two maps are kept in step: frames_
 * finds a frame by name, and atlases_ lists the names each atlas owns so that it can be removed as
 * a unit. Names are shared across atlases, and the one loaded last takes a disputed name. Textures
 * come from TextureCache and are renewed in getFrame() when the render generation has changed.
 */
#include "engine/graphics/SpriteFrameCache.h"

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureCache.h"

#include <json/json.h>

#include <cmath>
#include <memory>

namespace engine {

namespace {
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    // The slash is kept, so "ui/a.plist" gives "ui/" and a file name can be appended directly. A
    // path without a slash gives an empty folder.
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
bool intField(const Json::Value& v, const char* key, int& out) {
    const Json::Value& f = v[key];
    if (!f.isNumeric()) return false;
    const double d = f.asDouble();
    // The limit keeps the rounded value within int, and also the sums x + w and y + h, which reach
    // 20 million at most.
    if (!std::isfinite(d) || d < -1e7 || d > 1e7) return false;
    out = static_cast<int>(std::lround(d));
    return true;
}
} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // A loaded atlas is not read again; to pick up a changed file it has to be removed first.
    if (atlases_.count(plist)) return true;
    const std::string path = Resources::fullPath(plist);
    std::string text;
    if (path.empty() || !Resources::readFile(path, text)) {
        logOnce("SpriteFrameCache: no atlas named " + plist);
        return false;
    }
    Json::Value root;
    std::string errors;
    if (!readJson(text, root, errors) || !root.isObject() ||
        !root["texture"].isString() || !root["frames"].isObject()) {
        engine::log("SpriteFrameCache: %s is not an atlas (%s)", path.c_str(),
                    errors.empty() ? "needs \"texture\" and \"frames\"" : errors.c_str());
        return false;
    }
    const std::string texFile = folderOf(path) + root["texture"].asString();
    TexturePtr tex = TextureCache::getInstance().addImage(texFile);
    if (!tex) {
        engine::log("SpriteFrameCache: atlas %s: picture %s is missing", plist.c_str(), texFile.c_str());
        return false;
    }
    std::vector<std::string> names;
    const Json::Value& frames = root["frames"];
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        const std::string name = it.name();
        const Json::Value& f = *it;
        int x = 0, y = 0, w = 0, h = 0;
        // The || chain stops at the first bad field, so the sums are only formed from values that
        // were read. A frame may touch the texture's edge: x = 192 with w = 64 fits a width of
        // 256.
        if (!f.isObject() || !intField(f, "x", x) || !intField(f, "y", y) || !intField(f, "w", w) ||
            !intField(f, "h", h) || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > tex->width() ||
            y + h > tex->height()) {
            engine::log("SpriteFrameCache: atlas %s: frame %s has a bad rectangle, skipped", plist.c_str(), name.c_str());
            continue;
        }
        auto old = frames_.find(name);
        if (old != frames_.end() && old->second.atlas != plist) {
            // The newer atlas wins; the older one no longer owns the name.
            auto& list = atlases_[old->second.atlas];
            // Without this, both lists would hold the name, though the frame now belongs to this
            // atlas.
            std::erase(list, name);
        }
        SpriteFrame sf;
        sf.name = name;
        sf.textureFile = texFile;
        sf.texture = tex;
        sf.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
        sf.atlas = plist;
        sf.generation = renderGeneration();
        // A name already present is assigned in place, so a pointer returned earlier by getFrame()
        // now shows the newer atlas's frame.
        frames_[name] = std::move(sf);
        names.push_back(name);
    }
    // Registered only at the end: the failures above return before either map is touched, so the
    // load can be tried again. An atlas whose frames were all skipped still counts as loaded.
    atlases_[plist] = std::move(names);
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = atlases_.find(plist);
    if (it == atlases_.end()) return;
    for (const auto& name : it->second) {
        auto f = frames_.find(name);
        // The owner is checked again so that a frame taken over by another atlas survives.
        if (f != frames_.end() && f->second.atlas == plist) frames_.erase(f);
    }
    atlases_.erase(it);
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    atlases_.clear();
}

const SpriteFrame* SpriteFrameCache::getFrame(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return nullptr;
    SpriteFrame& f = it->second;
    if (f.generation != renderGeneration()) {
        // The drawing device changed: load the atlas picture for the new one.
        if (TexturePtr t = TextureCache::getInstance().addImage(f.textureFile)) f.texture = t;
        // Set even if the reload failed. The old texture then stays in the frame, and no new
        // attempt is made until the generation changes again.
        f.generation = renderGeneration();
    }
    return &f;
}

bool SpriteFrameCache::isAtlasLoaded(const std::string& plist) const { return atlases_.count(plist) != 0; }

} // namespace engine
