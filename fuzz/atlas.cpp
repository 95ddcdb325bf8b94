// The texture-atlas reader over any text: never a crash; every frame it
// keeps lies inside its picture and makes a sprite.

#include "FuzzSupport.h"
#include "engine/core/JsonRead.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    fuzz::startHeadless(false);
    // Seeds name "t.png": a real generated picture.
    fuzz::providePicture("ipad/Help.png", "t.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(fuzz::scratch() + "/fuzz.plist", data, size);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    cache.removeAll();
    if (cache.addSpriteFramesWithFile("fuzz.plist")) {
        // The frame names, read the way the atlas was.
        Json::Value root;
        std::string error;
        FUZZ_CHECK(engine::readJson(text, root, error) && root.isObject() && root["frames"].isObject());
        for (const std::string& name : root["frames"].getMemberNames()) {
            const engine::SpriteFrame* f = cache.getFrame(name);
            if (!f) continue; // skipped as a bad rectangle
            FUZZ_CHECK(f->texture != nullptr);
            const engine::Rect& r = f->rect;
            FUZZ_CHECK(r.minX() >= 0 && r.minY() >= 0 && r.size.width > 0 && r.size.height > 0);
            FUZZ_CHECK(r.maxX() <= f->texture->width() && r.maxY() <= f->texture->height());
            FUZZ_CHECK(engine::Sprite::createWithSpriteFrameName(name) != nullptr);
        }
    }
    cache.removeAll();
    return 0;
}
