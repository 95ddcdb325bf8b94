#pragma once
// The social-network session as the game keeps it: the player's own record
// and the friends who play, in the order the Java side added them, and
// whether the whole list has arrived. The Java side's native calls reach it
// through NativeTargets (setPlayer, addFriend, addFriendLevel, ...), the web
// service's friends' levels through OnlineTargets; the screens above hook in
// to hear of a login, a logout, the complete friend list and a friend whose
// level became known (install()).
//
// Main thread only.

#include "game/bridge/NativeTargets.h"
#include "game/online/OnlineTargets.h"
#include "game/social/FBFriend.h"

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

class SocialManager : public FriendsTarget {
public:
    // What the screens do on the session's events; each may be empty.
    struct Hooks {
        std::function<void()> loggedIn;        // the login finished
        std::function<void()> loggedOut;       // after clean()
        std::function<void()> friendsComplete; // the whole friend list is here
        std::function<void()> cleaned;         // player and friends forgotten
        std::function<void(const FBFriend&)> friendLevelKnown;
        std::function<void()> reactiveFacebookButtons;
        std::function<void()> reactiveAskForLivesButtons;
        // The player synchronisation's part of the session.
        std::function<void(const std::string& id)> userLoggedIn;
        std::function<void(const std::string& id, int levelFromSocial)> syncronizePlayerLevel;
    };

    static SocialManager* GetInstance();
    // Registers the manager with NativeTargets and OnlineTargets.
    static void install();
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    Hooks& hooks() { return hooks_; }

    void setPlayer(FBFriendPtr player) { player_ = std::move(player); }
    FBFriendPtr getPlayer() const { return player_; }
    // Appends; a friend whose id is already listed is skipped (logged).
    void addFriend(FBFriendPtr f);
    const std::vector<FBFriendPtr>& getFriends() const { return friends_; }
    FBFriendPtr getFriendAtIndex(int i) const;
    void setFriendsInfoDownloadFinished(bool v) { friendsInfoDownloadFinished_ = v; }
    bool getFriendsInfoDownloadFinished() const { return friendsInfoDownloadFinished_; }
    // After a logout: downloads stopped, player and friends forgotten,
    // leaderboards emptied.
    void clean();

    bool isActiveFriend(const std::string& id) const;
    FBFriendPtr getFriendByFacebookId(const std::string& id) const;
    engine::SpritePtr getPhotoByfacebookId(const std::string& id) const;
    std::string getFirstNameByFacebookId(const std::string& id) const;
    std::string getLastNameByFacebookId(const std::string& id) const;
    void updatePhoto(engine::TexturePtr texture, const std::string& id);
    // Whether the record is the player or still listed.
    bool isKnown(const FBFriend* f) const;

    // ---- the native calls
    void onSetPlayer(const std::string& id, const std::string& firstName, const std::string& lastName);
    void onAddFriend(const std::string& id, const std::string& firstName, const std::string& lastName);
    void onAddFriendLevel(const std::string& id, int level);
    void onLoginFinished();
    void onLogoutFinished();
    void onFriendsInfoDownloadFinished();

    // ---- FriendsTarget: the answers of "/friends/levels" and the gift check
    void updateFriendsLevels(const Json::Value& doc) override;
    std::vector<int64_t> friendsIds() override;
    int friendsCount() override { return static_cast<int>(friends_.size()); }

private:
    SocialManager() = default;
    FBFriendPtr player_;
    std::vector<FBFriendPtr> friends_;
    bool friendsInfoDownloadFinished_ = false;
    Hooks hooks_;
};
