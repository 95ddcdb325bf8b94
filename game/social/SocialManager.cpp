/*
 * Keeps the social session's player record and friends list, and turns the session's events into
 * changes to them and calls to the screens' hooks. Native calls enter through a small handler that
 * forwards to the one manager; friends' levels also come as a JSON document from the web service.
 * The list has to be filled before levels arrive, because a level for an id not listed is dropped.
 * Ids are compared as text, and the lookups by id search the friends, not the player. A logout
 * empties the state before the screens are told.
 */
#include "game/social/SocialManager.h"

#include "engine/core/BusyFlag.h"
#include "engine/core/JsonRead.h"
#include "game/bridge/CorvelLog.h"
#include "game/leveldata/LevelTable.h"
#include "game/online/WebService.h"
#include "game/social/LeaderboardManager.h"
#include "game/social/PhotoDownloader.h"

#include <cstdlib>
#include <optional>

namespace {

BusyFlag busy("SocialManager");

// Given as first or last name for an id that is not a listed friend, which includes the player's
// own id.
const char* kNoName = "No Name";

// The native calls of the social session, handed to the manager.
class SocialCallsHandler : public SocialCalls {
public:
    void loginFinished() override { SocialManager::GetInstance()->onLoginFinished(); }
    void logoutFinished() override { SocialManager::GetInstance()->onLogoutFinished(); }
    // With no hook set, this and syncronizePlayerLevel fall back to the base class's handling,
    // whereas the two button calls below do nothing.
    void userLoggedIn(const std::string& id) override {
        auto& h = SocialManager::GetInstance()->hooks();
        if (h.userLoggedIn) h.userLoggedIn(id);
        else SocialCalls::userLoggedIn(id);
    }
    void syncronizePlayerLevel(const std::string& id, int level) override {
        auto& h = SocialManager::GetInstance()->hooks();
        if (h.syncronizePlayerLevel) h.syncronizePlayerLevel(id, level);
        else SocialCalls::syncronizePlayerLevel(id, level);
    }
    void setPlayer(const std::string& id, const std::string& first, const std::string& last) override {
        SocialManager::GetInstance()->onSetPlayer(id, first, last);
    }
    void addFriend(const std::string& id, const std::string& first, const std::string& last) override {
        SocialManager::GetInstance()->onAddFriend(id, first, last);
    }
    void addFriendLevel(const std::string& id, int level) override {
        SocialManager::GetInstance()->onAddFriendLevel(id, level);
    }
    void friendsInfoDownloadFinished() override { SocialManager::GetInstance()->onFriendsInfoDownloadFinished(); }
    int friendsQuantity() override { return SocialManager::GetInstance()->friendsCount(); }
    bool isActiveFriend(const std::string& id) override { return SocialManager::GetInstance()->isActiveFriend(id); }
    void reactiveAskForLivesButtons() override {
        auto& h = SocialManager::GetInstance()->hooks();
        if (h.reactiveAskForLivesButtons) h.reactiveAskForLivesButtons();
    }
    void reactiveFacebookButtons() override {
        auto& h = SocialManager::GetInstance()->hooks();
        if (h.reactiveFacebookButtons) h.reactiveFacebookButtons();
    }
};

} // namespace

// Created on first use and not deleted here, so the pointer install() registers stays valid.
SocialManager* SocialManager::GetInstance() {
    static SocialManager* instance = nullptr;
    if (!instance) {
        BusyFlag::Hold hold(busy);
        if (!instance) instance = new SocialManager();
    }
    return instance;
}

void SocialManager::install() {
    // Static because setSocial is given its address, which has to outlive this call.
    static SocialCallsHandler handler;
    NativeTargets::setSocial(&handler);
    OnlineTargets::setFriends(GetInstance());
    LeaderboardManager::install();
}

void SocialManager::addFriend(FBFriendPtr f) {
    if (!f) return;
    if (getFriendByFacebookId(f->getId())) {
        CorvelLog::uLog("[SocialManager] friend %s is listed already; the repeat is skipped", f->getId().c_str());
        return;
    }
    friends_.push_back(std::move(f));
}

// Gives null outside 0 to size - 1. The test is made on signed values, so -1 is refused before the
// cast could turn it into a huge index.
FBFriendPtr SocialManager::getFriendAtIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(friends_.size())) return nullptr;
    return friends_[static_cast<size_t>(i)];
}

void SocialManager::clean() {
    // Downloads stop before the records they serve are dropped; the cleaned hook runs last and
    // finds the player and friends already gone.
    PhotoDownloader::stopDownloads();
    friendsInfoDownloadFinished_ = false;
    player_.reset();
    friends_.clear();
    LeaderboardManager::getInstance()->cleanUp();
    if (hooks_.cleaned) hooks_.cleaned();
}

bool SocialManager::isActiveFriend(const std::string& id) const { return getFriendByFacebookId(id) != nullptr; }

FBFriendPtr SocialManager::getFriendByFacebookId(const std::string& id) const {
    for (const FBFriendPtr& f : friends_)
        if (f->getId() == id) return f;
    return nullptr;
}

engine::SpritePtr SocialManager::getPhotoByfacebookId(const std::string& id) const {
    if (FBFriendPtr f = getFriendByFacebookId(id)) return f->getPhoto();
    return engine::Sprite::create(FBFriend::kNoPhoto);
}

std::string SocialManager::getFirstNameByFacebookId(const std::string& id) const {
    FBFriendPtr f = getFriendByFacebookId(id);
    return f ? f->getFirstName() : kNoName;
}

std::string SocialManager::getLastNameByFacebookId(const std::string& id) const {
    FBFriendPtr f = getFriendByFacebookId(id);
    return f ? f->getLastName() : kNoName;
}

// Friends are tried first, then the player. A texture whose id matches neither, such as one
// arriving after clean(), is dropped.
void SocialManager::updatePhoto(engine::TexturePtr texture, const std::string& id) {
    if (FBFriendPtr f = getFriendByFacebookId(id)) f->updatePhoto(std::move(texture));
    else if (player_ && player_->getId() == id) player_->updatePhoto(std::move(texture));
}

// Compares addresses, not ids, and does not read the record: one kept from before clean() is
// unknown even if a new record has the same id.
bool SocialManager::isKnown(const FBFriend* f) const {
    if (!f) return false;
    if (player_.get() == f) return true;
    for (const FBFriendPtr& g : friends_)
        if (g.get() == f) return true;
    return false;
}

void SocialManager::onSetPlayer(const std::string& id, const std::string& first, const std::string& last) {
    FBFriendPtr p = FBFriend::create(id);
    // A refused id leaves the earlier player in place.
    if (!p) return;
    p->setFirstName(first);
    p->setLastName(last);
    setPlayer(p);
}

void SocialManager::onAddFriend(const std::string& id, const std::string& first, const std::string& last) {
    // Tested before a record is built; the names received first stay.
    if (getFriendByFacebookId(id)) {
        CorvelLog::uLog("[SocialManager] friend %s is listed already; the repeat is skipped", id.c_str());
        return;
    }
    FBFriendPtr f = FBFriend::create(id);
    if (!f) return;
    f->setFirstName(first);
    f->setLastName(last);
    addFriend(f);
}

void SocialManager::onAddFriendLevel(const std::string& id, int level) {
    FBFriendPtr f = getFriendByFacebookId(id);
    if (!f) {
        CorvelLog::uLog("[SocialManager] level for an unknown friend %s ignored", id.c_str());
        return;
    }
    f->setLevel(level);
}

void SocialManager::onLoginFinished() {
    if (hooks_.loggedIn) hooks_.loggedIn();
}

void SocialManager::onLogoutFinished() {
    clean();
    if (hooks_.loggedOut) hooks_.loggedOut();
}

void SocialManager::onFriendsInfoDownloadFinished() {
    // Set before the hook, so a screen that asks during friendsComplete already reads true. The
    // levels are requested last, when the friends they belong to are listed.
    friendsInfoDownloadFinished_ = true;
    if (hooks_.friendsComplete) hooks_.friendsComplete();
    LeaderboardManager::getInstance()->facebookLoggedInCallback();
    WebService::loadFriendsLevel();
}

void SocialManager::updateFriendsLevels(const Json::Value& doc) {
    const Json::Value& list = engine::jsonMember(doc, "friendsLevels");
    if (!list.isArray()) return;
    for (const Json::Value& e : list) {
        // An entry without an id ends the reading; levels applied before it stay.
        if (!e.isObject() || !e.isMember("facebookId")) break;
        const Json::Value& idv = engine::jsonMember(e, "facebookId");
        std::string id;
        // A numeric id becomes decimal text to match the stored ids: 42 is looked up as "42".
        if (const std::optional<int64_t> n = engine::jsonInt64(idv, int64_t{0})) id = std::to_string(*n);
        else id = engine::jsonText(idv).value_or(std::string());
        // A level the game does not have reads 0 (unknown): no photo on the map.
        const Json::Value& lv = engine::jsonMember(e, "level");
        const std::optional<int> known = engine::jsonInt(lv, 0, LevelTable::kSecretLevelBase + LevelTable::kSecretLevels);
        // A null level becomes 0 without a log line; a value that is present but unusable is
        // logged.
        if (!known && !lv.isNull()) CorvelLog::uLog("[SocialManager] a friend's level the game cannot use reads 0");
        const int level = known.value_or(0);
        if (!FBFriend::isValidId(id)) {
            CorvelLog::uLog("[SocialManager] a level without a usable friend id was ignored");
            continue;
        }
        FBFriendPtr f = getFriendByFacebookId(id);
        if (!f) {
            CorvelLog::uLog("[SocialManager] level for an unknown friend %s ignored", id.c_str());
            continue;
        }
        f->setLevel(level);
        // Runs after setLevel, so the hook reads the new level. The local pointer f keeps the
        // record alive even if the hook empties the list.
        if (hooks_.friendLevelKnown) hooks_.friendLevelKnown(*f);
    }
}

// The player comes first, when there is one, then the friends in list order. With player 5 and
// friends 7 and 9 the result is 5, 7, 9, while friendsCount() gives 2.
std::vector<int64_t> SocialManager::friendsIds() {
    std::vector<int64_t> ids;
    auto push = [&](const FBFriendPtr& f) {
        if (f) ids.push_back(std::strtoll(f->getId().c_str(), nullptr, 10)); // ids are checked digits
    };
    push(player_);
    for (const FBFriendPtr& f : friends_) push(f);
    return ids;
}
