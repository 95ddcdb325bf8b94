#pragma once
// Named rectangles of atlas textures ("sprite frames"). An atlas is a
// ".plist" file holding JSON:
//   {"texture": "BigBoosters2.png",
//    "frames": {"Star3.png": {"x": 0, "y": 0, "w": 64, "h": 64}, ...}}
// with pixel rectangles (origin top-left) of the texture PNG that sits in
// the same folder as the .plist.

#include "engine/core/Types.h"
#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct SpriteFrame {
    std::string name;
    std::string textureFile; // full path of the atlas picture
    TexturePtr texture;      // null only if the picture could not be loaded
    Rect rect;               // pixels in the texture, origin top-left
    std::string atlas;       // the .plist it came from
    uint64_t generation = 0; // render generation of `texture`
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads the atlas once; false (and a log line) when the file is missing
    // or malformed. Frames with bad rectangles are skipped and reported.
    bool addSpriteFramesWithFile(const std::string& plist);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeAll();
    bool hasFrame(const std::string& name) const { return frames_.count(name) != 0; }
    // Null when no loaded atlas has the frame. The pointer stays valid until
    // the frame's atlas is removed.
    const SpriteFrame* getFrame(const std::string& name);
    bool isAtlasLoaded(const std::string& plist) const;
    size_t frameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, SpriteFrame> frames_;
    std::unordered_map<std::string, std::vector<std::string>> atlases_; // plist -> frame names
};

} // namespace engine
