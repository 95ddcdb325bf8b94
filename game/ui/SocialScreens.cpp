/*
 * Connects the social session, the friends' requests and the world map by filling their hook
 * tables with small functions. Calls from the social side look up the current map first and do
 * nothing if there is none, while the map reaches friends, photos, mail and the ask-for-lives
 * popup through the services set here. The managers are installed before their hooks are filled,
 * since the hooks live inside them. Friends are handed to the map as light copies whose photos are
 * made on demand.
 */
#include "game/ui/SocialScreens.h"

#include "game/bridge/FacebookCaller.h"
#include "game/bridge/NativeTargets.h"
#include "game/flow/GameManager.h"
#include "game/online/SynchronizePlayer.h"
#include "game/social/RequestManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/AskLifesPopUp.h"
#include "game/ui/LeaderboardStrip.h"
#include "game/ui/MailPopUp.h"
#include "game/ui/WorldMap.h"

namespace {

// The world map while it is the running scene.
WorldMap* runningMap() {
    // Gives null when another screen is running or the layer is not a WorldMap. Callers look the
    // map up at the moment of each event and keep no pointer, because the map is rebuilt whenever
    // its scene is opened again.
    GameManager* gm = GameManager::GetInstance();
    if (!gm->inWorldMap()) return nullptr;
    return dynamic_cast<WorldMap*>(gm->getWorldMapLayer());
}

MapFriend toMapFriend(const FBFriendPtr& f) {
    MapFriend m;
    m.id = f->getId();
    m.level = f->getLevel();
    // The map may keep this entry longer than the friend list lives, so the photo maker holds the
    // friend weakly. It returns null once the friend has been released.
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

template <class T> T* mapPopUp(int tag) {
    // Null covers three cases: no running map, no child with that tag, or a child of another class
    // than the one asked for.
    WorldMap* map = runningMap();
    return map ? dynamic_cast<T*>(map->getChildByTag(tag)) : nullptr;
}

void installRequests() {
    RequestManager::install();
    // The table is taken by reference, so the assignments below go straight into the manager.
    RequestManager::Hooks& r = RequestManager::getInstance()->hooks();
    r.reordered = [] {
        if (WorldMap* map = runningMap()) map->updateOwlLabel();
    };
    r.inserted = [] {
        if (WorldMap* map = runningMap()) map->showOwlIcon();
    };
    r.updateOwlLabel = r.reordered;
    r.showAskFriendsPopUp = [] {
        if (WorldMap* map = runningMap()) map->showAskFriendsPopUp();
    };
    // Needs an existing social manager, which is why install() calls SocialManager::install()
    // before installRequests().
    SocialManager::GetInstance()->hooks().reactiveAskForLivesButtons = [] {
        if (auto* p = mapPopUp<AskLifesPopUp>(SocialScreens::kTagAskLifesPopUp)) p->reactiveSendButton();
    };
}
} // namespace

void SocialScreens::install() {
    SocialManager::install();
    installRequests();
    LeaderboardStrip::install();
    // Static, because NativeTargets is given a pointer to it that must stay valid after install()
    // returns.
    static MapScreenCalls screens;
    NativeTargets::setScreens(&screens);

    SocialManager::Hooks& h = SocialManager::GetInstance()->hooks();
    // The login's two entry points reach the player sync (the social
    // layer's handler now takes them from the Java side).
    h.userLoggedIn = [](const std::string& id) { SynchronizePlayer::userLoggedIn(id); };
    h.syncronizePlayerLevel = [](const std::string& id, int levelFromSocial) {
        GameManager::GetInstance()->syncronizePlayerLevel(id, levelFromSocial);
    };
    h.loggedIn = [] {
        // The player's inbox, unless their requests are in already.
        RequestManager* rm = RequestManager::getInstance();
        const int64_t id = FacebookCaller::getPlayerID();
        // Requests loaded for another player count as not loaded, so switching accounts fetches
        // the new player's inbox while a repeated login of the same player does not load again.
        if (!rm->isLoaded() || rm->loadedPlayer() != id) rm->loadFBRequest(id);
        // Takes the map layer without the inWorldMap() test of runningMap(), so a login is passed
        // on even while that test is false. Logout does the same.
        if (WorldMap* map = dynamic_cast<WorldMap*>(GameManager::GetInstance()->getWorldMapLayer()))
            map->facebookLoggedIn();
    };
    h.loggedOut = [] {
        RequestManager::getInstance()->unload();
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
        // The hook receives a plain reference, but toMapFriend needs the shared pointer to hold
        // the friend weakly. An id the manager does not know is ignored.
        if (FBFriendPtr p = SocialManager::GetInstance()->getFriendByFacebookId(f.getId()))
            map->addFriendPhotoOnWorldMap(toMapFriend(p));
    };

    // Starts from a copy of the services already set, so entries filled in elsewhere survive when
    // the whole table is put back at the end.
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
    s.waitingRequests = [] {
        RequestManager* rm = RequestManager::getInstance();
        const int64_t id = FacebookCaller::getPlayerID();
        // The inbox is loaded if needed and cleared of requests from people who are no longer
        // friends before it is counted, so the number is taken after both steps.
        if (!rm->isLoaded() || rm->loadedPlayer() != id) rm->loadFBRequest(id);
        rm->cleanUnfriendRequests();
        return rm->getRequestCount();
    };
    s.openMail = [](WorldMap& map) {
        if (map.getChildByTag(kTagMailPopUp)) return;
        map.addChild(MailPopUp::create(), WorldMap::kPopUpZ, kTagMailPopUp);
    };
    s.openAskFriends = [](WorldMap& map) {
        // Nothing opens twice, and nothing opens without friends to ask.
        if (map.getChildByTag(kTagAskLifesPopUp) || SocialManager::GetInstance()->getFriends().empty()) return;
        map.addChild(AskLifesPopUp::create(), WorldMap::kPopUpZ, kTagAskLifesPopUp);
    };
    WorldMap::setServices(std::move(s));
}
