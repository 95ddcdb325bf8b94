/*
 * Keeps a fixed number of friend requests in slots, stores them per player in the settings and
 * carries out the ones the player selected. Requests come from the social network's side and from
 * the player sync, and both go through insertAll into insertNewRequests, which merges repeats,
 * fills empty slots and sorts. Sorting puts the newest first and empty slots last; the loops that
 * run while requestsEnd() is true depend on that, since they stop at the first empty slot.
 * Processing marks a request consumed, and a separate later step erases it. Changes reach the
 * settings through justSaveRequests.
 */
#include "game/social/RequestManager.h"

#include "engine/core/BusyFlag.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/bridge/NativeTargets.h"
#include "game/online/DataSource.h"
#include "game/online/SynchronizePlayer.h"
#include "game/progress/ItemsManager.h"
#include "game/social/SocialManager.h"

#include <algorithm>
#include <cinttypes>

namespace {

BusyFlag busy("RequestManager");

// Puts work on the main thread's queue, so it runs after the present call has returned.
void nextFrame(std::function<void()> work) { MainThreadQueue::shared().post(std::move(work)); }

FBFriendRequest request(const std::string& sender, int item, const std::string& type, const std::string& date) {
    FBFriendRequest q;
    q.senderId = sender;
    q.itemId = item;
    q.type = type;
    q.date = date;
    return q;
}

// Requests from the Java side or from the web service's sync, into the slots.
template <class In, class Convert>
void insertAll(int64_t playerId, const std::vector<In>& in, int lastIndex, Convert convert) {
    std::vector<FBFriendRequest> requests;
    for (const In& r : in) requests.push_back(convert(r));
    RequestManager::getInstance()->insertNewRequests(playerId, std::move(requests), lastIndex);
}

// Receives the calls from the native side. Inserting and asking for an erase go straight to the
// manager, while loading and the screen hooks are posted to the main thread's queue. A hook is
// looked up when the work runs, so one that was removed meanwhile is not called.
class RequestCallsHandler : public RequestCalls {
public:
    void insertNewRequests(int64_t playerId, const std::vector<IncomingFriendRequest>& in, int lastIndex) override {
        insertAll(playerId, in, lastIndex,
                  [](const IncomingFriendRequest& r) { return request(r.senderId, r.itemId, r.type, r.date); });
    }
    void loadRequests(int64_t playerId) override {
        nextFrame([playerId] { RequestManager::getInstance()->loadFBRequest(playerId); });
    }
    void eraseConsumedRequests() override { RequestManager::getInstance()->eraseRequestsDirizaruRududa(); }
    void showAskFriendsPopUp() override {
        nextFrame([] {
            auto& h = RequestManager::getInstance()->hooks();
            if (h.showAskFriendsPopUp) h.showAskFriendsPopUp();
        });
    }
    void updateOwlLabel() override {
        MainThreadQueue::shared().post(
            [] {
                auto& h = RequestManager::getInstance()->hooks();
                if (h.updateOwlLabel) h.updateOwlLabel();
            },
            0.1);
    }
};

} // namespace

RequestManager* RequestManager::getInstance() {
    static RequestManager* instance = nullptr;
    if (!instance) {
        BusyFlag::Hold hold(busy);
        if (!instance) instance = new RequestManager();
    }
    return instance;
}

namespace {
// The requests the web service's player sync hands over (those friends sent
// through the service) go into the same slots as the social network's.
class SyncRequestSink : public ServerRequestSink {
public:
    int heldRequests() override { return RequestManager::getInstance()->getRequestCount(); }
    bool insertNewRequests(int64_t playerId, const std::vector<ServerRequest>& in, int lastIndex) override {
        insertAll(playerId, in, lastIndex, [](const ServerRequest& r) {
            return request(r.idFriendFacebook, r.idItemFK, r.action, r.dateGenerated);
        });
        return true;
    }
};
} // namespace

// The handler and the sink are static because their addresses stay registered after this function
// returns.
void RequestManager::install() {
    static RequestCallsHandler handler;
    static SyncRequestSink sink;
    NativeTargets::setRequests(&handler);
    SynchronizePlayer::setRequestSink(&sink);
}

// Player 7, word "ReqID" and slot 3 give "7ReqID3". The word stands between the two numbers, so
// player 1 with slot 12 and player 11 with slot 2 cannot share a key. Changing the format would
// make requests already stored impossible to find.
std::string RequestManager::key(int64_t playerId, const char* word, int index) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%" PRId64 "%s%d", playerId, word, index);
    return buf;
}

// Empties memory without saving or touching the settings. With loaded_ false the count reads 0,
// requestsEnd() fails for every index, and the next insert loads the slots again first.
void RequestManager::unload() {
    for (FBFriendRequest& r : slots_) r.reset();
    consumedIndexes_.clear();
    loaded_ = false;
    loadedPlayer_ = 0;
}

// Replaces whatever the slots held, so changes not yet saved are lost. A key that was never stored
// reads as the empty marker, which gives a new player nothing but empty slots.
void RequestManager::loadFBRequest(int64_t playerId) {
    const engine::SettingsStore& s = engine::SettingsStore::shared();
    for (int i = 0; i < kSlots; ++i) {
        FBFriendRequest& r = slot(i);
        r.reset();
        r.senderId = s.getString(key(playerId, "ReqID", i), FBFriendRequest::kEmpty);
        r.date = s.getString(key(playerId, "ReqDate", i), FBFriendRequest::kEmpty);
        r.type = s.getString(key(playerId, "ReqType", i), FBFriendRequest::kEmpty);
        r.itemId = s.getInt(key(playerId, "ItemId", i), -1);
    }
    loaded_ = true;
    loadedPlayer_ = playerId;
}

// Empty slots are written too; otherwise a removed request would come back from its old keys at
// the next load. The selected and consumed marks are not stored, so they are false after loading.
void RequestManager::justSaveRequests(int64_t playerId) {
    engine::SettingsStore& s = engine::SettingsStore::shared();
    for (int i = 0; i < kSlots; ++i) {
        const FBFriendRequest& r = slot(i);
        s.setString(key(playerId, "ReqID", i), r.senderId);
        s.setString(key(playerId, "ReqDate", i), r.date);
        s.setString(key(playerId, "ReqType", i), r.type);
        s.setInt(key(playerId, "ItemId", i), r.itemId);
    }
    s.flushInBackground();
}

namespace {

// A date the game can order: it starts with a digit and holds only what
// dates are written with ("2014-3-7", "2026-01-05 10:00:00"). Anything else
// ("!", " 2026-1-5", "") is a date of its own, older than every readable one.
bool readableDate(const std::string& d) {
    if (d.empty() || d[0] < '0' || d[0] > '9') return false;
    for (char c : d) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '-' && c != ':' && c != '.' && c != ' ' && c != 'T' && c != 'Z' && c != '+') return false;
    }
    return true;
}

// 0: a readable date, 1: an unreadable one, 2: no date (an empty slot).
int dateRank(const FBFriendRequest& r) {
    if (!r.hasDate()) return 2;
    return readableDate(r.date) ? 0 : 1;
}

} // namespace

bool RequestManager::sortsBefore(const FBFriendRequest& a, const FBFriendRequest& b) {
    const int ra = dateRank(a), rb = dateRank(b);
    if (ra != rb) return ra < rb;
    // Two empty slots are equal. Saying otherwise would make sortRequests exchange them forever,
    // because its last passes go on until nothing changes.
    if (ra == 2) return false;
    // Dates compare as text, the greatest first.
    return a.date > b.date;
}

void RequestManager::sortRequests() {
    // A gap sort: the gap halves (rounding up) before each pass, and passes
    // go on while the gap is above 1 or the last pass changed something.
    // Records change places only when the later one sorts strictly before
    // the earlier (a strict weak order over any date text), so every change
    // at gap 1 removes an inversion and the passes end.
    int gap = kSlots;
    bool changed = true;
    while (gap > 1 || changed) {
        gap = (gap + 1) / 2;
        changed = false;
        for (int j = 0; j + gap < kSlots; ++j) {
            FBFriendRequest& a = slot(j);
            FBFriendRequest& b = slot(j + gap);
            if (!sortsBefore(b, a)) continue;
            if (a.hasDate()) {
                std::swap(a, b);
            } else {
                // A slot without a date counts as empty here, so the later request moves forward
                // and leaves its own slot empty. Over the passes this gathers the requests at the
                // front.
                a = b;
                b.reset();
            }
            changed = true;
        }
    }
}

// Sorting comes before saving so that the stored order has no gaps, and the hook comes last so
// that the screen sees the final order.
void RequestManager::reorderFBRequests(int64_t playerId) {
    sortRequests();
    justSaveRequests(playerId);
    if (hooks_.reordered) hooks_.reordered();
}

void RequestManager::insertNewRequests(int64_t playerId, std::vector<FBFriendRequest> requests, int lastIndex) {
    // The slots belong to one player at a time. Without this load, requests for another player
    // would be mixed with those in memory and then saved under the new player's keys.
    if (!loaded_ || loadedPlayer_ != playerId) loadFBRequest(playerId);
    // lastIndex is the index of the last request and not a count: 2 means three requests. It is
    // limited to what the list holds, and -1 inserts nothing.
    const int count = std::min(lastIndex + 1, static_cast<int>(requests.size()));
    std::vector<FBFriendRequest> unplaced;
    for (int k = 0; k < count; ++k) {
        FBFriendRequest in = requests[static_cast<size_t>(k)];
        in.selected = in.consumed = false;
        if (!knownItem(in.itemId) || in.senderId.empty() || in.type.empty() || in.type == FBFriendRequest::kEmpty) {
            CorvelLog::uLog("[RequestManager] a request for item %d (type %s) was skipped", in.itemId,
                            in.type.c_str());
            continue;
        }
        // "0" is a readable date, unlike empty text, so the request sorts before those with
        // unreadable dates. As text it is less than "2014-3-7", so it still comes after requests
        // with such real dates.
        if (in.date.empty()) in.date.assign(1, '0');
        int firstEmpty = -1;
        bool placed = false;
        for (int i = 0; i < kSlots && !placed; ++i) {
            FBFriendRequest& s = slot(i);
            // The first empty slot is only noted while the search goes on, because a repeat may
            // sit in a later slot and must win over a new entry.
            if (s.isEmpty() && firstEmpty < 0) firstEmpty = i;
            if (!s.isEmpty() && s.sameAs(in)) {
                // A repeat only refreshes the date.
                s.date = in.date;
                placed = true;
            }
        }
        if (!placed && firstEmpty >= 0) {
            slot(firstEmpty) = in;
            placed = true;
        }
        if (!placed) unplaced.push_back(in);
    }
    // This sort brings the oldest requests to the end, which is where the replacing below begins.
    sortRequests();
    if (!unplaced.empty()) {
        // Full: the newest take the places of the oldest, from the end.
        int at = kSlots - 1;
        for (const FBFriendRequest& in : unplaced) {
            bool kept = false;
            // The same request can be twice among the unplaced ones. Once the first has taken a
            // slot, the second is found here and dropped, so it does not cost another old request
            // its place.
            for (int i = 0; i < kSlots && !kept; ++i) kept = slot(i).sameAs(in);
            if (kept || at < 0) continue;
            // The first unplaced request takes the last slot, the second the one before it, and so
            // on. When at falls below 0 every slot has been replaced and the rest are dropped.
            slot(at--) = in;
        }
        sortRequests();
    }
    // The save writes the slots as they are when it runs, including changes made in between.
    nextFrame([playerId] { RequestManager::getInstance()->justSaveRequests(playerId); });
    nextFrame([] {
        auto& h = RequestManager::getInstance()->hooks();
        if (h.inserted) h.inserted();
    });
    FacebookCaller::removeLoading();
}

int RequestManager::getRequestCount() const {
    if (!loaded_) return 0;
    int n = 0;
    for (const FBFriendRequest& r : slots_)
        if (!r.isEmpty()) ++n;
    return n;
}

// True while the index holds a request, despite the name. An index outside the slots gives false,
// so a loop can count up without a bound of its own.
bool RequestManager::requestsEnd(int index) const {
    return loaded_ && index >= 0 && index < kSlots && !slot(index).isEmpty();
}

// Leaves a gap and does not save. Loops over requestsEnd() stop at that gap until the next sort
// closes it.
void RequestManager::setIndexToDefault(int index) {
    if (index >= 0 && index < kSlots) slot(index).reset();
}

// Drops requests whose sender is not an active friend and, with the web service on, those of type
// "ask_life" from anyone. The gaps are closed once after the loop: sorting inside it would move an
// unchecked request into a slot already passed. If nothing was dropped, nothing is saved.
void RequestManager::cleanUnfriendRequests() {
    const SocialManager* social = SocialManager::GetInstance();
    const bool webServiceOn = DataSource::GetInstance()->isWebServiceOn;
    bool emptied = false;
    for (int i = 0; requestsEnd(i); ++i) {
        FBFriendRequest& r = slot(i);
        if (!social->isActiveFriend(r.senderId) || (webServiceOn && r.type == "ask_life")) {
            r.reset();
            emptied = true;
        }
    }
    if (emptied) reorderFBRequests(FacebookCaller::getPlayerID());
}

// Adds up the selected gifts per item, so each item is credited in one call. With selected gifts
// for items 1, 9 and 1, the first round credits two of item 1, the second one of item 9, and the
// third slot is passed over because its mark is already cleared. Clearing selected is also what
// keeps a second call from crediting the same gifts again.
void RequestManager::processGiveRequests() {
    for (int i = 0; requestsEnd(i); ++i) {
        const FBFriendRequest& first = slot(i);
        if (first.type != "GIVE" || !first.selected) continue;
        // Copied before the inner loop, which begins at this same slot and changes it.
        const int item = first.itemId;
        int n = 0;
        for (int j = i; j < kSlots; ++j) {
            FBFriendRequest& r = slot(j);
            if (r.type == "GIVE" && r.selected && r.itemId == item) {
                r.selected = false;
                r.consumed = true;
                consumedIndexes_.push_back(j);
                ++n;
            }
        }
        if (n > 0) ItemsManager::incrementPlayerBoosters(item, n);
    }
}

std::vector<std::string> RequestManager::processAskRequests() {
    std::vector<std::string> receivers;
    for (int i = 0; requestsEnd(i); ++i) {
        const FBFriendRequest& first = slot(i);
        if (first.type != "ASK" || !first.selected) continue;
        const int item = first.itemId;
        for (int j = i; j < kSlots; ++j) {
            FBFriendRequest& r = slot(j);
            if (r.type == "ASK" && r.selected && r.itemId == item) {
                r.selected = false;
                r.consumed = true;
                consumedIndexes_.push_back(j);
                // A friend who asked for two items is listed once, so the dialog names each
                // receiver a single time.
                if (std::find(receivers.begin(), receivers.end(), r.senderId) == receivers.end())
                    receivers.push_back(r.senderId);
            }
        }
    }
    // One dialog serves all receivers, and none opens when nothing was selected. The requests are
    // marked consumed by now but stay in their slots until eraseConsumedRequests runs.
    if (!receivers.empty()) FacebookCaller::openUIFacebookToGiveItems(receivers, 1);
    return receivers;
}

void RequestManager::eraseConsumedRequests(const std::string& type) {
    // Every consumed request of the type goes, wherever a sort since has
    // moved it (its index in consumedIndexes may point elsewhere by now).
    for (FBFriendRequest& r : slots_)
        if (r.type == type && r.consumed) r.reset();
    // Closes the gaps and saves, even when no request matched.
    reorderFBRequests(FacebookCaller::getPlayerID());
}

void RequestManager::eraseRequestsDirizaruRududa() {
    // Waits for the queue, so the slots are not sorted under a caller that is still working with
    // them. Consumed requests of type "GIVE" stay.
    nextFrame([] { RequestManager::getInstance()->eraseConsumedRequests("ASK"); });
}
