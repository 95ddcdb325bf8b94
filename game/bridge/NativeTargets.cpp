/*
 * Routes calls from the Java side to whichever handler each part of the game has registered, or to
 * a default object when there is none. Each of the eight interfaces has its own slot, holding one
 * default and one atomic handler pointer. The setters store into a slot and the getters read from
 * it, so registering may happen on one thread while calls arrive on another. The slots share no
 * state, and parts can register in any order.
 */
#include "game/bridge/NativeTargets.h"

#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"

#include <atomic>

namespace {

// The text fills the %s of the log line, so it must be a valid C string. Some defaults log another
// name than their method's: loginFinished logs "loginCallBack".
void notYet(const char* what) { CorvelLog::uLog("[CppCaller] %s: nothing handles it yet", what); }

// The default is a plain object of the interface class itself, whose virtual methods have the
// bodies defined below. The handler is only pointed to, never owned or deleted.
template <typename T>
struct Slot {
    T fallback;
    std::atomic<T*> handler{nullptr};
    T& get() {
        // Read once into a local, so the pointer tested is also the one used even if a setter runs
        // in between. Acquire pairs with the setters' release: a thread that sees the pointer also
        // sees what was written to the handler before it was registered.
        T* h = handler.load(std::memory_order_acquire);
        return h ? *h : fallback;
    }
};

// Each slot is a static inside its function, so it is built on first use. That lets handlers
// register from static initializers before main, whatever order the files are initialized in.
Slot<SocialCalls>& socialSlot() { static Slot<SocialCalls> s; return s; }
Slot<RequestCalls>& requestSlot() { static Slot<RequestCalls> s; return s; }
Slot<WebServiceCalls>& webSlot() { static Slot<WebServiceCalls> s; return s; }
Slot<RemoteSwitches>& switchSlot() { static Slot<RemoteSwitches> s; return s; }
Slot<LeaderboardCalls>& boardSlot() { static Slot<LeaderboardCalls> s; return s; }
Slot<ScreenCalls>& screenSlot() { static Slot<ScreenCalls> s; return s; }
Slot<GameStateCalls>& stateSlot() { static Slot<GameStateCalls> s; return s; }
Slot<SavedValueCalls>& savedSlot() { static Slot<SavedValueCalls> s; return s; }

} // namespace

void SocialCalls::loginFinished() { notYet("loginCallBack"); }
void SocialCalls::logoutFinished() { notYet("logoutCallBack"); }
void SocialCalls::userLoggedIn(const std::string&) { notYet("userLoggedIn"); }
void SocialCalls::syncronizePlayerLevel(const std::string&, int) { notYet("syncronizePlayerLevel"); }
void SocialCalls::setPlayer(const std::string&, const std::string&, const std::string&) { notYet("setPlayer"); }
void SocialCalls::addFriend(const std::string&, const std::string&, const std::string&) { notYet("addFriend"); }
void SocialCalls::addFriendLevel(const std::string&, int) { notYet("addFriendLevel"); }
void SocialCalls::friendsInfoDownloadFinished() { notYet("friendsInfoDownloadFinished"); }
// Questions get a neutral answer and, unlike the notifications around them, leave no log line.
int SocialCalls::friendsQuantity() { return 0; }
bool SocialCalls::isActiveFriend(const std::string&) { return false; }
void SocialCalls::reactiveAskForLivesButtons() { notYet("reactiveAskForLivesButtons"); }
void SocialCalls::reactiveFacebookButtons() { notYet("reactiveFacebookButtons"); }

// The requests are dropped, not kept for a handler that registers later.
void RequestCalls::insertNewRequests(int64_t, const std::vector<IncomingFriendRequest>&, int) {
    notYet("insertNewRequests");
}
void RequestCalls::loadRequests(int64_t) { notYet("loadFBRequests"); }
void RequestCalls::eraseConsumedRequests() { notYet("eraseConsumedRequests"); }
void RequestCalls::showRequestsLoading() { notYet("showFacebookRequestsLoading"); }
void RequestCalls::showAskFriendsPopUp() { notYet("showAskFriendsPopUp"); }
void RequestCalls::updateOwlLabel() { notYet("updateOwlLabel"); }

void WebServiceCalls::sendRequestToFriends(const std::string&, int, const std::vector<int64_t>&) {
    notYet("sendRequestToFriends");
}
void WebServiceCalls::statisticSendInvitedFriends(const Json::Value&) { notYet("statisticSendInvitedFriends"); }
void WebServiceCalls::saveFacebookInfo() { notYet("saveFacebookInfo"); }

// This default does real work: it reads the settings store on each call, so a changed value shows
// at the next question. A key that is not stored counts as switched off.
bool RemoteSwitches::isWebServiceOn() { return engine::SettingsStore::shared().getBool("isWebServiceOn", false); }
bool RemoteSwitches::isCustomFriendPickerOn() {
    return engine::SettingsStore::shared().getBool("isCustomFriendPickerOn", false);
}

void LeaderboardCalls::disableButtonByTag(int) { notYet("disableLeaderboardButtonByTag"); }

void ScreenCalls::showFriendsPhotos() { notYet("showFriendsPhotoOnWorldMap"); }
void ScreenCalls::reloadWorldMap() { notYet("reloadWorldMap"); }
void ScreenCalls::backToWorldMap() { notYet("backToWorldMap"); }
void ScreenCalls::setGameWinShareButtonPressed(bool) { notYet("setGameWinShareButtonPressed"); }
void ScreenCalls::setUnlockedBoosterShareButtonPressed(bool) { notYet("setUnlockedBoosterShareButtonPressed"); }

// These answers belong together: loading is true while the map and the game layer are false, so
// just one of the three states holds. Keep that when changing one of them.
bool GameStateCalls::inLoading() { return true; }
bool GameStateCalls::inWorldMap() { return false; }
bool GameStateCalls::inGameLayer() { return false; }
int GameStateCalls::currentLevel() { return 1; }
int GameStateCalls::lastUnlockedLevel() { return 0; }
int GameStateCalls::score() { return 0; }
int GameStateCalls::levelHighScore() { return 0; }
// The suffix tells this log line from the one RequestCalls::loadRequests writes, which has the
// same name without it.
void GameStateCalls::setSocialPlayerId(int64_t) { notYet("loadFBRequests (player id)"); }

// The default setters store nothing, so reading an id after setting it still gives an empty text
// until a handler is registered.
std::string SavedValueCalls::persistentId() { return {}; }
void SavedValueCalls::setPersistentId(const std::string&) { notYet("setDevicePersistentId"); }
std::string SavedValueCalls::corvelId() { return {}; }
void SavedValueCalls::setCorvelId(const std::string&) { notYet("setDeviceCorvelId"); }
void SavedValueCalls::setAdvertisingTrackingEnabled(bool) { notYet("setAdvertisingTrackingEnabled"); }
std::string SavedValueCalls::lastFacebookID() { return {}; }

// Release publishes the handler's finished state along with its address, so register it only after
// it is fully set up. A second call replaces the first handler without telling or deleting it, and
// nullptr makes get fall back to the default.
void NativeTargets::setSocial(SocialCalls* h) { socialSlot().handler.store(h, std::memory_order_release); }
void NativeTargets::setRequests(RequestCalls* h) { requestSlot().handler.store(h, std::memory_order_release); }
void NativeTargets::setWebService(WebServiceCalls* h) { webSlot().handler.store(h, std::memory_order_release); }
void NativeTargets::setRemoteSwitches(RemoteSwitches* h) { switchSlot().handler.store(h, std::memory_order_release); }
void NativeTargets::setLeaderboards(LeaderboardCalls* h) { boardSlot().handler.store(h, std::memory_order_release); }
void NativeTargets::setScreens(ScreenCalls* h) { screenSlot().handler.store(h, std::memory_order_release); }
void NativeTargets::setGameState(GameStateCalls* h) { stateSlot().handler.store(h, std::memory_order_release); }
void NativeTargets::setSavedValues(SavedValueCalls* h) { savedSlot().handler.store(h, std::memory_order_release); }

// The reference is to the handler of this moment. Ask again for each use: a reference kept from
// before registration would go on reaching the default.
SocialCalls& NativeTargets::social() { return socialSlot().get(); }
RequestCalls& NativeTargets::requests() { return requestSlot().get(); }
WebServiceCalls& NativeTargets::webService() { return webSlot().get(); }
RemoteSwitches& NativeTargets::remoteSwitches() { return switchSlot().get(); }
LeaderboardCalls& NativeTargets::leaderboards() { return boardSlot().get(); }
ScreenCalls& NativeTargets::screens() { return screenSlot().get(); }
GameStateCalls& NativeTargets::gameState() { return stateSlot().get(); }
SavedValueCalls& NativeTargets::savedValues() { return savedSlot().get(); }
