#include "game/ui/SocialScreens.h"

#include "game/bridge/FacebookCaller.h"
#include "game/bridge/NativeTargets.h"
#include "game/flow/GameManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/WorldMap.h"

namespace {

// The world map while it is the running scene.
WorldMap* runningMap() {
    GameManager* gm = GameManager::GetInstance();
    if (!gm->inWorldMap()) return nullptr;
    return dynamic_cast<WorldMap*>(gm->getWorldMapLayer());
}

MapFriend toMapFriend(const FBFriendPtr& f) {
    MapFriend m;
    m.id = f->getId();
    m.level = f->getLevel();
    std::weak_ptr<FBFriend> weak = f;
    m.makePhoto = [weak]() -> engine::SpritePtr {
        if (FBFriendPtr g = weak.lock()) return g->getPhoto();
        return nullptr;
    };
    return m;
}

class MapScreenCalls : public ScreenCalls {
public:
    void showFriendsPhotos() override {
        if (WorldMap* map = runningMap()) map->showFriendsPhoto();
    }
};

} // namespace

void SocialScreens::install() {
    SocialManager::install();
    static MapScreenCalls screens;
    NativeTargets::setScreens(&screens);

    SocialManager::Hooks& h = SocialManager::GetInstance()->hooks();
    h.loggedIn = [] {
        if (WorldMap* map = dynamic_cast<WorldMap*>(GameManager::GetInstance()->getWorldMapLayer()))
            map->facebookLoggedIn();
    };
    h.loggedOut = [] {
        if (WorldMap* map = dynamic_cast<WorldMap*>(GameManager::GetInstance()->getWorldMapLayer()))
            map->facebookLoggedOut();
    };
    h.reactiveFacebookButtons = [] {
        if (WorldMap* map = runningMap()) map->reactiveFacebookButtons();
    };
    h.friendsComplete = [] {
        if (WorldMap* map = runningMap()) {
            map->showPlayerPhoto();
            map->showFriendsPhoto();
        }
    };
    h.friendLevelKnown = [](const FBFriend& f) {
        WorldMap* map = runningMap();
        if (!map) return;
        if (FBFriendPtr p = SocialManager::GetInstance()->getFriendByFacebookId(f.getId()))
            map->addFriendPhotoOnWorldMap(toMapFriend(p));
    };

    WorldMapServices s = WorldMap::services();
    s.playerIdKnown = [] { return FacebookCaller::getPlayerID() != 0; };
    s.friends = [] {
        std::vector<MapFriend> out;
        for (const FBFriendPtr& f : SocialManager::GetInstance()->getFriends()) out.push_back(toMapFriend(f));
        return out;
    };
    s.makePlayerPhoto = []() -> engine::SpritePtr {
        FBFriendPtr p = SocialManager::GetInstance()->getPlayer();
        return p ? p->getPhoto() : nullptr;
    };
    WorldMap::setServices(std::move(s));
}
