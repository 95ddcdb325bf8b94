/*
 * Turns calls arriving from Java into calls on the targets that NativeTargets hands out. Null
 * arguments are settled first by required, orEmpty and parseIds; the target is then called
 * directly, or from work that later() puts on the main-thread queue. Operations tied to the world
 * map or a level and posted from there look at the current screen when the work runs, because the
 * player may have moved on since the call. Operations with an empty body accept the call and do
 * nothing.
 */
#include "game/bridge/CppCaller.h"

#include "game/bridge/CorvelLog.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/bridge/NativeTargets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// Work runs after the calling operation has returned, so lambdas must capture their values by
// copy, never by reference to the arguments.
void later(std::function<void()> work, double delay = 0) { MainThreadQueue::shared().post(std::move(work), delay); }

// The text of a required argument, or nullptr (logged) when Java passed null.
const std::string* required(const CppCaller::Text& text, const char* call, const char* what) {
    // The pointer leads into the caller's argument. Use it before the operation returns and do not
    // capture it in work for later().
    if (text) return &*text;
    CorvelLog::uLog("[CppCaller] %s: %s is null, call ignored", call, what);
    return nullptr;
}

// For texts that may be missing, such as names: null becomes empty without a log line, and the
// call goes on.
std::string orEmpty(const CppCaller::Text& text) { return text ? *text : std::string(); }

// Decimal ids of a Java String[]; null entries and ids that do not parse are
// skipped (and logged).
std::vector<int64_t> parseIds(const CppCaller::TextArray& texts, const char* call) {
    // Skipped entries leave no gap, so a position in the result need not match the position in the
    // Java array: "5", null, "7" gives 5, 7. A null array gives an empty list, and the callers
    // still go on with it.
    std::vector<int64_t> ids;
    if (!texts) {
        CorvelLog::uLog("[CppCaller] %s: no id array", call);
        return ids;
    }
    for (size_t i = 0; i < texts->size(); ++i) {
        const CppCaller::Text& t = (*texts)[i];
        int64_t id = 0;
        if (t && CppCaller::parseId(*t, id)) {
            ids.push_back(id);
        } else {
            CorvelLog::uLog("[CppCaller] %s: id %zu (%s) is not a number, skipped", call, i,
                            t ? t->c_str() : "null");
        }
    }
    return ids;
}

} // namespace

// Leaves id untouched when it returns false. Leading zeros are accepted, so "007" gives 7.
bool CppCaller::parseId(const std::string& text, int64_t& id) {
    // The longest value, -9223372036854775808, has 20 characters with its sign.
    if (text.empty() || text.size() > 20) return false;
    size_t start = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits.
    if (start == text.size()) return false;
    // strtoll alone would also accept leading blanks and a plus sign, so each character is checked
    // first.
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // strtoll sets errno on overflow but does not clear it on success; without this an older
    // ERANGE would reject a good id. 9223372036854775808 passes the digit check and is turned down
    // only here.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0') return false;
    id = v;
    return true;
}

// ---- social network

void CppCaller::loginCallBack() {
    later([] { NativeTargets::social().loginFinished(); });
}

void CppCaller::logoutCallBack() {
    later([] { NativeTargets::social().logoutFinished(); });
}

void CppCaller::userLoggedIn(const Text& id) {
    if (const std::string* s = required(id, "userLoggedIn", "the id")) NativeTargets::social().userLoggedIn(*s);
}

void CppCaller::syncronizePlayerLevel(const Text& id, int levelFromSocial) {
    if (const std::string* s = required(id, "syncronizePlayerLevel", "the id"))
        NativeTargets::social().syncronizePlayerLevel(*s, levelFromSocial);
}

void CppCaller::setPlayer(const Text& id, const Text& firstName, const Text& lastName) {
    if (const std::string* s = required(id, "setPlayer", "the id"))
        NativeTargets::social().setPlayer(*s, orEmpty(firstName), orEmpty(lastName));
}

void CppCaller::addFriend(const Text& id, const Text& firstName, const Text& lastName) {
    if (const std::string* s = required(id, "addFriend", "the id"))
        NativeTargets::social().addFriend(*s, orEmpty(firstName), orEmpty(lastName));
}

void CppCaller::addFriendLevel(const Text& id, int level) {
    if (const std::string* s = required(id, "addFriendLevel", "the id"))
        NativeTargets::social().addFriendLevel(*s, level);
}

void CppCaller::friendsInfoDownloadFinished() {
    later([] { NativeTargets::social().friendsInfoDownloadFinished(); });
}

int CppCaller::getFriendsQuantity() { return NativeTargets::social().friendsQuantity(); }

bool CppCaller::isActiveFriend(const Text& id) {
    // A null id is simply not a friend; unlike the operations using required, this writes no log
    // line.
    return id && NativeTargets::social().isActiveFriend(*id);
}

void CppCaller::showFriendsPhotoOnWorldMap() {
    // Checked now to avoid queuing useless work, and again after the delay, since the world map
    // may have been left by then.
    if (!NativeTargets::gameState().inWorldMap()) return;
    later(
        [] {
            if (NativeTargets::gameState().inWorldMap()) NativeTargets::screens().showFriendsPhotos();
        },
        kWorldMapDelay);
}

void CppCaller::playerPhotoDownloadFinished() {}

void CppCaller::downloadPhotoFinished(const Text&) {}

// ---- friend requests

void CppCaller::insertNewRequests(int64_t playerId, int lastIndex, const TextArray& friendIds,
                                  const IntArray& itemIds, const TextArray& actions, const TextArray& dates) {
    // lastIndex is the index of the last request, not a count: 4 announces five requests, -1 none.
    size_t count = lastIndex >= 0 ? static_cast<size_t>(lastIndex) + 1 : 0;
    // The four arrays are parallel, one entry of each per request, so a single null array makes
    // all of them unusable.
    if (!friendIds || !itemIds || !actions || !dates) {
        if (count > 0) CorvelLog::uLog("[CppCaller] insertNewRequests: an array is null, no request taken");
        count = 0;
    } else {
        // Never reads past the shortest array: five announced with lengths 5, 5, 3 and 5 takes
        // three. Entries beyond the announced count are ignored.
        size_t shortest = std::min({friendIds->size(), itemIds->size(), actions->size(), dates->size()});
        if (shortest < count) {
            CorvelLog::uLog("[CppCaller] insertNewRequests: %zu requests announced, arrays hold %zu; "
                            "taking %zu",
                            count, shortest, shortest);
            count = shortest;
        }
    }

    std::vector<IncomingFriendRequest> requests;
    requests.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Text& sender = (*friendIds)[i];
        const Text& type = (*actions)[i];
        const Text& date = (*dates)[i];
        int64_t id = 0;
        // The id is parsed only to check it; the request carries the sender's original text.
        if (!sender || !type || !date || !parseId(*sender, id)) {
            CorvelLog::uLog("[CppCaller] insertNewRequests: request %zu incomplete or with a bad id, skipped", i);
            continue;
        }
        requests.push_back(IncomingFriendRequest{*sender, (*itemIds)[i], *type, *date});
    }
    // Goes back to the last-index form, counted after skipping: two kept requests give 1, none
    // gives -1. The target is called even with an empty list.
    NativeTargets::requests().insertNewRequests(playerId, requests, static_cast<int>(requests.size()) - 1);
}

void CppCaller::loadFBRequests(int64_t playerId) {
    // Set at once rather than in the queued work, so the player id is already in place when the
    // requests load.
    NativeTargets::gameState().setSocialPlayerId(playerId);
    later([playerId] { NativeTargets::requests().loadRequests(playerId); });
}

void CppCaller::eraseConsumedRequests() {
    later([] { NativeTargets::requests().eraseConsumedRequests(); });
}

void CppCaller::reorderFBRequests() {}

void CppCaller::removeFacebookRequestsLoading() {}

void CppCaller::showFacebookRequestsLoading() {
    later([] { NativeTargets::requests().showRequestsLoading(); });
}

void CppCaller::showAskFriendsPopUp() {
    later([] {
        // The screen is checked only when the work runs; a call made outside the world map still
        // queues it.
        if (NativeTargets::gameState().inWorldMap()) NativeTargets::requests().showAskFriendsPopUp();
    });
}

void CppCaller::reactiveAskForLivesButtons() {
    later([] { NativeTargets::social().reactiveAskForLivesButtons(); });
}

void CppCaller::reactiveFacebookButtons() {
    later([] { NativeTargets::social().reactiveFacebookButtons(); });
}

// ---- web service

void CppCaller::sendRequestToFriends(const Text& action, int idItem, const TextArray& friendIds) {
    const std::string* a = required(action, "sendRequestToFriends", "the action");
    if (!a) return;
    std::vector<int64_t> ids = parseIds(friendIds, "sendRequestToFriends");
    // Sent on even when no id could be read; the web service then gets an empty list.
    NativeTargets::webService().sendRequestToFriends(*a, idItem, ids);
}

void CppCaller::statisticSendInvitedFriends(const TextArray& friendIds) {
    // Created as an array so that no ids gives [] and not null.
    Json::Value ids(Json::arrayValue);
    for (int64_t id : parseIds(friendIds, "statisticSendInvitedFriends")) ids.append(Json::Int64(id));
    NativeTargets::webService().statisticSendInvitedFriends(ids);
}

void CppCaller::saveFacebookInfo() { NativeTargets::webService().saveFacebookInfo(); }

void CppCaller::sendReferrer(const Text&) {}

// ---- saved values

bool CppCaller::isWebServiceOn() { return NativeTargets::remoteSwitches().isWebServiceOn(); }

bool CppCaller::getIsCustomFriendPickerOn() { return NativeTargets::remoteSwitches().isCustomFriendPickerOn(); }

std::string CppCaller::getDevicePersistentId() { return NativeTargets::savedValues().persistentId(); }

void CppCaller::setDevicePersistentId(const Text& id) {
    // Only null is refused. An empty text passes and is saved as given.
    const std::string* s = required(id, "setDevicePersistentId", "the id");
    if (!s) return;
    NativeTargets::savedValues().setPersistentId(*s);
}

// An empty saved text counts as having no id, so saving an empty one makes this false.
bool CppCaller::hasDeviceCorvelId() { return !NativeTargets::savedValues().corvelId().empty(); }

void CppCaller::setDeviceCorvelId(const Text& id) {
    const std::string* s = required(id, "setDeviceCorvelId", "the id");
    if (!s) return;
    NativeTargets::savedValues().setCorvelId(*s);
}

void CppCaller::setAdvertisingTrackingEnabled(bool enabled) {
    NativeTargets::savedValues().setAdvertisingTrackingEnabled(enabled);
}

std::string CppCaller::getLastFacebookID() { return NativeTargets::savedValues().lastFacebookID(); }

int CppCaller::getLevel() { return NativeTargets::gameState().currentLevel(); }

int CppCaller::getLastUnlockedLevel() { return NativeTargets::gameState().lastUnlockedLevel(); }

int CppCaller::getScore() { return NativeTargets::gameState().score(); }

int CppCaller::getHighscore() { return NativeTargets::gameState().levelHighScore(); }

bool CppCaller::inWorldMap() { return NativeTargets::gameState().inWorldMap(); }

bool CppCaller::inLoading() { return NativeTargets::gameState().inLoading(); }

// ---- screens

void CppCaller::reloadWorldMap() {
    if (!NativeTargets::gameState().inWorldMap()) return;
    later(
        [] {
            if (NativeTargets::gameState().inWorldMap()) NativeTargets::screens().reloadWorldMap();
        },
        kWorldMapDelay);
}

void CppCaller::updateOwlLabel() {
    if (!NativeTargets::gameState().inWorldMap()) return;
    later(
        [] {
            if (NativeTargets::gameState().inWorldMap()) NativeTargets::requests().updateOwlLabel();
        },
        kWorldMapDelay);
}

void CppCaller::backToWorldMap() {
    // The screen is checked before queuing and after the 3-second wait. Each call queues its own
    // work; when an earlier one has already left the level, the later one does nothing.
    if (!NativeTargets::gameState().inGameLayer()) return;
    later(
        [] {
            if (NativeTargets::gameState().inGameLayer()) NativeTargets::screens().backToWorldMap();
        },
        kBackToWorldMapDelay);
}

void CppCaller::setGameWinShareButtonPressed(bool pressed) {
    if (!NativeTargets::gameState().inGameLayer()) return;
    later([pressed] {
        // Even without a delay the work waits in the queue, and the level may close before it
        // runs.
        if (NativeTargets::gameState().inGameLayer()) NativeTargets::screens().setGameWinShareButtonPressed(pressed);
    });
}

void CppCaller::setUnlockedBoosterShareButtonPressed(bool pressed) {
    if (!NativeTargets::gameState().inGameLayer()) return;
    later([pressed] {
        if (NativeTargets::gameState().inGameLayer())
            NativeTargets::screens().setUnlockedBoosterShareButtonPressed(pressed);
    });
}

void CppCaller::disableLeaderboardButtonByTag(int tag) {
    later([tag] { NativeTargets::leaderboards().disableButtonByTag(tag); });
}
