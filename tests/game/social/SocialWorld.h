#pragma once
// A sandbox for social play: the world map's sandbox (headless director,
// temporary data folder, plain pictures) with the social session joined to
// the screens, and helpers for photo bytes.

#include "game/ui/WorldMapTest.h"

#include "engine/graphics/TextureCache.h"
#include "engine/render/Image.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/online/GameHttpClient.h"
#include "game/social/PhotoDownloader.h"
#include "game/social/RequestManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/SocialScreens.h"

#include <fstream>
#include <iterator>

class SocialWorld : public WorldMapWorld {
protected:
    void SetUp() override {
        WorldMapWorld::SetUp();
        PhotoDownloader::setEnabled(false); // tests that download switch them on
        SocialManager::GetInstance()->clean();
        RequestManager::getInstance()->unload();
        SocialScreens::install();
    }
    void TearDown() override {
        SocialManager::GetInstance()->clean();
        RequestManager::getInstance()->unload();
        PhotoDownloader::setEnabled(true);
        PhotoDownloader::setGraphHost(PhotoDownloader::kDefaultGraphHost);
        GameHttpClient::destroyInstance();
        WorldMapWorld::TearDown();
    }
    static SocialManager* social() { return SocialManager::GetInstance(); }

    // Frames for `seconds`, handing over the Java side's calls at each, as
    // the game's frame does.
    void deliver(double seconds = 1) {
        for (double t = 0; t < seconds; t += 0.05) {
            MainThreadQueue::shared().drain(clock().now());
            runFor(0.05);
        }
        MainThreadQueue::shared().drain(clock().now());
    }

    // The bytes of a w x h PNG of one colour.
    std::vector<char> pngBytes(int w = 64, int h = 64) {
        engine::Image img(w, h);
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            img.pixels[i] = 200;
            img.pixels[i + 3] = 255;
        }
        const std::string path = resources->file("photo-bytes.png");
        EXPECT_TRUE(engine::savePng(path, img));
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    // Friend photos on the map's container.
    static int friendPhotosOnMap() {
        int n = 0;
        for (const auto& c : map()->getContainer()->getChildren()) n += c->getTag() == WorldMap::kTagFriendPhoto;
        return n;
    }
};
