#pragma once
// Who the player of a web-service call is. The game sends the social
// network's access token of the player ("playerInformation"."accessToken");
// the service takes the player only from a token the social network vouches
// for. This development service's social network is its own social role, so
// it checks the sessions that role issued (social_tokens, in the same
// database, whichever process issued them). A production service asks the
// social network itself instead (for Facebook, the Graph API's token check,
// debug_token, with the app's own token: it answers the user id, the app the
// token was issued to and whether it is still valid) and keeps the answer
// for a few minutes.

#include "Storage.h"

#include <cstdint>
#include <string>
#include <vector>

class IdentityCheck {
public:
    virtual ~IdentityCheck() = default;
    // The player's social-network id for a valid token; 0 otherwise.
    virtual int64_t playerOf(const std::string& accessToken, int64_t now) = 0;
    // The player's friends on the social network, as it lists them.
    virtual std::vector<int64_t> friendsOf(int64_t player) = 0;
};

// The sessions of the stand-in social network.
class SessionIdentity : public IdentityCheck {
public:
    explicit SessionIdentity(Storage& storage) : storage_(storage) {}
    int64_t playerOf(const std::string& accessToken, int64_t now) override {
        return storage_.sessionAccount(accessToken, now);
    }
    std::vector<int64_t> friendsOf(int64_t player) override { return storage_.socialFriends(player); }

private:
    Storage& storage_;
};
