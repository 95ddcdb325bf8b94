#pragma once
// The player's inbox of friends' requests: 50 slots kept in the settings
// store under the player's id ("<id>ReqID<i>", "<id>ReqDate<i>",
// "<id>ReqType<i>", "<id>ItemId<i>"), sorted after every change so the
// filled ones come first, newest date first (dates compare as text). The
// inbox marks requests selected and consumed; accepted gifts become items,
// accepted asks open the Java side's give dialog and stay, consumed, until
// it reports the gifts sent (eraseConsumedRequests).
//
// Main thread only; the Java side's calls arrive through NativeTargets and
// are handed to the main loop.

#include "game/social/FBFriendRequest.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RequestManager {
public:
    static constexpr int kSlots = 50;

    // What the screens do when the inbox changed; each may be empty.
    struct Hooks {
        std::function<void()> reordered;   // refresh the inbox counter and the lives
        std::function<void()> inserted;    // show the inbox icon and its counter
        std::function<void()> showAskFriendsPopUp;
        std::function<void()> updateOwlLabel;
    };

    static RequestManager* getInstance();
    // Registers the Java side's request calls (NativeTargets).
    static void install();
    Hooks& hooks() { return hooks_; }

    void loadFBRequest(int64_t playerId);
    void justSaveRequests(int64_t playerId);
    void reorderFBRequests(int64_t playerId);
    void sortRequests();
    // The order of sortRequests: readable dates first, greatest text first,
    // then unreadable dates, then empty slots. A strict weak order over any
    // two records, whatever their dates hold.
    static bool sortsBefore(const FBFriendRequest& a, const FBFriendRequest& b);
    // Requests 0 to lastIndex of `requests`. Requests for an item the game
    // does not have are skipped (logged); a repeat of a kept request only
    // refreshes its date; with the slots full the newest replace the
    // oldest.
    void insertNewRequests(int64_t playerId, std::vector<FBFriendRequest> requests, int lastIndex);
    int getRequestCount() const;
    bool requestsEnd(int index) const;
    void setIndexToDefault(int index);
    // Empties the slots of senders who are no longer friends (and, with the
    // web service on, the "ask_life" ones).
    void cleanUnfriendRequests();
    void processGiveRequests();
    // The receivers of the accepted asks (the give dialog is opened for them).
    std::vector<std::string> processAskRequests();
    void eraseConsumedRequests(const std::string& type);
    // eraseConsumedRequests("ASK") on the next frame.
    void eraseRequestsDirizaruRududa();
    void clearAuxLists() { consumedIndexes_.clear(); }

    bool isLoaded() const { return loaded_; }
    // The player whose slots are loaded (0 before any).
    int64_t loadedPlayer() const { return loadedPlayer_; }
    FBFriendRequest& slot(int i) { return slots_[static_cast<size_t>(i)]; }
    const FBFriendRequest& slot(int i) const { return slots_[static_cast<size_t>(i)]; }
    const std::vector<int>& consumedIndexes() const { return consumedIndexes_; }
    // Forgets the loaded slots (a new player, tests).
    void unload();
    // The settings-store key of a slot's field ("ReqID", "ReqDate", "ReqType", "ItemId").
    static std::string key(int64_t playerId, const char* word, int index);
    // An item the inbox can hold: boosters 1-9 and a life (11).
    static bool knownItem(int itemId) { return (itemId >= 1 && itemId <= 9) || itemId == 11; }

private:
    RequestManager() = default;
    std::array<FBFriendRequest, kSlots> slots_{};
    std::vector<int> consumedIndexes_;
    bool loaded_ = false;
    int64_t loadedPlayer_ = 0;
    Hooks hooks_;
};
