// The generated resources read the way the asset generator meant: every
// atlas, bitmap font and TrueType font of each resolution class loads, and
// every sound name resolves. Skipped when the build has no resources yet.

#include "GraphicsSupport.h"

#include "engine/audio/AudioEngine.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"

#include <filesystem>

using namespace engine;
using namespace gfxtest;
namespace fs = std::filesystem;

namespace {

// Reads the built resource tree through the engine's own search paths and caches, on the headless
// backend that the base fixture installs. Atlases and fonts are found by listing folders, so a new
// one is covered with no change here, while sound names are a fixed list. Search paths are global,
// and the base SetUp points them at a temporary folder, so each test sets its own first.
const std::string kResources = NOCTURNA_TEST_RESOURCES;

// Returns bare file names, sorted because directory order is unspecified. With the error code, a
// folder that can't be opened gives an empty list instead of throwing, so a loop over it checks
// nothing.
std::vector<std::string> filesWith(const std::string& folder, const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ext) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class GeneratedResourcesTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (!fs::exists(kResources + "/ipad")) GTEST_SKIP() << "no generated resources in " << kResources;
    }
};

TEST_F(GeneratedResourcesTest, EveryAtlasAndFontOfEveryClassLoads) {
    for (const char* cls : {"iphone4", "ipad", "ipadhd"}) {
        const std::string folder = kResources + "/" + cls;
        Resources::setSearchPaths({folder, kResources});
        auto& frames = SpriteFrameCache::getInstance();
        // Both caches are emptied so that nothing loaded for the previous class can stand in for
        // this one's files.
        frames.removeAll();
        TextureCache::getInstance().removeAll();
        for (const auto& plist : filesWith(folder, ".plist")) {
            const size_t before = frames.frameCount();
            EXPECT_TRUE(frames.addSpriteFramesWithFile(plist)) << cls << "/" << plist;
            EXPECT_GT(frames.frameCount(), before) << cls << "/" << plist << " has no frames";
        }
        for (const auto& fnt : filesWith(folder, ".fnt")) {
            auto l = Label::createWithBMFont(fnt, "0123456789");
            EXPECT_TRUE(l->hasFont()) << cls << "/" << fnt;
            EXPECT_GT(l->getContentSize().width, 0) << cls << "/" << fnt;
        }
    }
    // These sit in the root folder, still reachable as the second search path left by the last
    // class.
    for (const auto& ttf : filesWith(kResources, ".ttf")) {
        auto l = Label::createWithTTF("Nocturna", ttf, 20);
        EXPECT_GT(l->getContentSize().width, 0) << ttf;
    }
}

TEST_F(GeneratedResourcesTest, SoundNamesResolveToTheirFiles) {
    Resources::setSearchPaths({kResources + "/ipad", kResources});
    for (const char* name : {"ButtonPressed.mp3", "PopUpIn.mp3", "PopUpOut.mp3", "BoardIn.mp3"})
        EXPECT_FALSE(AudioEngine::resolve(name).empty()) << name;
}

} // namespace
