#pragma once
// One request between friends as the inbox keeps it: a friend asks the
// player for an item ("ASK") or gives one ("GIVE"); other types are kept as
// the server sends them. An empty slot holds "-1" everywhere (item -1).

#include <string>

struct FBFriendRequest {
    static constexpr const char* kEmpty = "-1";

    int itemId = -1;
    std::string senderId = kEmpty;
    std::string type = kEmpty;
    std::string date = kEmpty;
    bool selected = false;
    bool consumed = false;

    bool isEmpty() const { return type == kEmpty; }
    bool hasDate() const { return date != kEmpty; }
    // Same friend, same type, same item: a repeat of this request.
    bool sameAs(const FBFriendRequest& o) const {
        return senderId == o.senderId && type == o.type && itemId == o.itemId;
    }
    void reset() { *this = FBFriendRequest{}; }
};
