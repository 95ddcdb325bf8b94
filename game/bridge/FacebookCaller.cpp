/*
 * Turns each social operation of the game into a named call through JavaBridge on the controller
 * class, with no session state kept here. Operations on several friends send one call per id and
 * then a closing call that acts on the ids gathered so far, so that order matters. The booster
 * post looks up a name and a picture file in a fixed table and builds the picture's address from a
 * host that can be changed at run time under a mutex.
 */
#include "game/bridge/FacebookCaller.h"

#include "game/bridge/JavaBridge.h"
#include "game/bridge/JavaOperations.h"

#include <mutex>

#ifndef NOCTURNA_PICTURE_HOST
// Defined only when the build gives no value of its own. It has no trailing slash, because the
// picture path added to it starts with one.
#define NOCTURNA_PICTURE_HOST "https://pictures.nocturna.example"
#endif

namespace {

constexpr const char* C = kFacebookControllerClass;

struct HostSetting {
    std::mutex mutex;
    std::string host = NOCTURNA_PICTURE_HOST;
};
// Built on first use, so it is ready even for a call made while other static objects are being set
// up; C++ makes that first construction thread-safe.
HostSetting& hostSetting() {
    static HostSetting s;
    return s;
}

struct BoosterPicture {
    int code;
    const char* name;
    const char* file;
};
// The codes run from 1 to 25 in steps of 3. A code in between, such as 2, has no entry and counts
// as unknown.
constexpr BoosterPicture kBoosterPictures[] = {
    {1, "Magic Book", "BoosterMagicBook.png"},      {4, "Fire Plus Crystal", "BoosterFireAndCrystal.png"},
    {7, "Broom", "SellBroom.png"},                  {10, "Bat", "BoosterBat.png"},
    {13, "Free Move", "SellFreeMove.png"},          {16, "Extra Moves", "Sell5Moves.png"},
    {19, "Extra Seconds", "SellHourGlass.png"},     {22, "Magic Wand", "SellMagicWand.png"},
    {25, "Wizard Spell", "SellWizardSpell.png"},
};

// Makes one call per id, in list order and without removing duplicates. An empty list makes none,
// yet the callers below still send their closing call.
void addEach(const char* method, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) JavaBridge::jniCommonVoidCall(method, C, id.c_str());
}

} // namespace

void FacebookCaller::login() { JavaBridge::jniCommonVoidCall("justLogin", C); }
void FacebookCaller::logout() { JavaBridge::jniCommonVoidCall("facebookLogout", C); }
bool FacebookCaller::isLoggedIn() { return JavaBridge::jniCommonBoolCall("getIsLoggedIn", C); }
int64_t FacebookCaller::getPlayerID() { return JavaBridge::jniCommonLongCall("getPlayerID", C); }
int FacebookCaller::getPlayerLevel() { return JavaBridge::jniCommonIntCall("getPlayerLevel", C); }
void FacebookCaller::saveNewLevelOnFB(int level) { JavaBridge::jniCommonVoidCall("saveNewLevelOnFB", C, level); }
std::string FacebookCaller::getAccessToken() { return JavaBridge::jniCommonStringCall("getAccessToken", C); }
// Which fields have an answer depends on the backend: DesktopSocial fills in "name" alone, and
// only during a session.
std::string FacebookCaller::getUserInformation(const std::string& field) {
    return JavaBridge::jniCommonStringCall("getUserInformation", C, field.c_str());
}
int FacebookCaller::getUserTimeZone() { return JavaBridge::jniCommonIntCall("getUserTimeZone", C); }
bool FacebookCaller::hasConnectivity() { return JavaBridge::jniCommonBoolCall("hasConnectivity", C); }

void FacebookCaller::postOpenGraphCompletedLevel(int level, int score) {
    JavaBridge::jniCommonVoidCall("tryPostLevelCompleted", C, level, score);
}

// On an unknown code both output strings keep what they held, so use them only after a true
// result.
bool FacebookCaller::winBoosterPicture(int boosterCode, std::string& name, std::string& file) {
    for (const BoosterPicture& p : kBoosterPictures) {
        if (p.code == boosterCode) {
            name = p.name;
            file = p.file;
            return true;
        }
    }
    return false;
}

void FacebookCaller::postOpenGraphWinBooster(int boosterCode) {
    std::string name, file;
    if (!winBoosterPicture(boosterCode, name, file)) {
        // The casts give both nulls the type of a text argument; a bare nullptr has a type of its
        // own.
        JavaBridge::jniCommonVoidCall("tryPostWinBooster", C, static_cast<const char*>(nullptr),
                                      static_cast<const char*>(nullptr));
        return;
    }
    // Code 7 gives the host followed by "/Nocturna/Images/SellBroom.png".
    const std::string url = pictureHost() + "/Nocturna/Images/" + file;
    JavaBridge::jniCommonVoidCall("tryPostWinBooster", C, name.c_str(), url.c_str());
}

void FacebookCaller::openUIFacebookToGiveItems(const std::vector<std::string>& friendIds, int tag) {
    // The ids go first because opening the dialog consumes the list: DesktopSocial empties it
    // there, and ids added later would wait for the next gift.
    addEach("addIdToSendItemsArray", friendIds);
    JavaBridge::jniCommonVoidCall("openUIFacebookToGiveItems", C, tag);
}

// Follows the same order as the gifts, but through a separate list, so picks for one do not mix
// with the other.
void FacebookCaller::sendAskLifesRequestToSelectedFriends(const std::vector<std::string>& friendIds) {
    addEach("addIDToAskLivesRequest", friendIds);
    JavaBridge::jniCommonVoidCall("sendAskLivesRequest", C);
}

void FacebookCaller::sendBrag(const std::vector<std::string>& taggedIds) {
    addEach("addToTaggedList", taggedIds);
    JavaBridge::jniCommonVoidCall("sendBrag", C);
}

void FacebookCaller::showMailPermissionError() { JavaBridge::jniCommonVoidCall("showMailPermissionError", C); }
void FacebookCaller::showLoading() { JavaBridge::jniCommonVoidCall("showLoading", C); }
void FacebookCaller::removeLoading() { JavaBridge::jniCommonVoidCall("removeLoading", C); }
void FacebookCaller::tryRequestLives() { JavaBridge::jniCommonVoidCall("tryRequestLives", C); }
void FacebookCaller::openUIFacebookToRequestLivesFriendPicker() {
    JavaBridge::jniCommonVoidCall("openUIFacebookToRequestLivesFriendPicker", C);
}
void FacebookCaller::tryPostScore() { JavaBridge::jniCommonVoidCall("tryPostScore", C); }
void FacebookCaller::showInviteRewardToast(int amount) {
    JavaBridge::jniCommonVoidCall("showInviteRewardToast", C, amount);
}
void FacebookCaller::eraseScoreFromFB() { JavaBridge::jniCommonVoidCall("eraseScoreFromFB", C); }

void FacebookCaller::setPictureHost(const std::string& host) {
    std::lock_guard<std::mutex> lock(hostSetting().mutex);
    hostSetting().host = host;
}

// Returns a copy made while the lock is held, so a later setPictureHost() cannot change the text a
// caller is using.
std::string FacebookCaller::pictureHost() {
    std::lock_guard<std::mutex> lock(hostSetting().mutex);
    return hostSetting().host;
}
