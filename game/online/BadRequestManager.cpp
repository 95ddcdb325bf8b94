/*
 * Keeps web service calls that are to be sent again in numbered slots of the settings store, four
 * entries to a slot. saveBadRequest() and saveUnsentRequest() fill a slot through writeSlot(), and
 * resendBadRequests() walks the slots and hands each waiting call to WebService. inFlight_ marks
 * the slots whose resend has not been settled; resendFinished() then frees the slot, while
 * resendAbandoned() keeps the call for a later pass. A wait asked for through deferResends() holds
 * back the whole queue.
 */
#include "game/online/BadRequestManager.h"

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/online/DataSource.h"
#include "game/online/WebService.h"
#include "engine/core/BusyFlag.h"

#include <algorithm>
#include <cstdio>

namespace {

BusyFlag busy("BadRequestManager");

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

// The slot number comes first, so slot 2 gives "2RequestType". These keys name stored data: change
// the pattern and calls already queued are no longer found.
std::string slotKey(int slot, const char* word) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%i%s", slot, word);
    return buf;
}

} // namespace

// The object is made on the first call and shared from then on; callers do not own the pointer.
BadRequestManager* BadRequestManager::getInstance() {
    BusyFlag::Hold hold(busy);
    static BadRequestManager m;
    return &m;
}

std::string BadRequestManager::typeKey(int slot) { return slotKey(slot, "RequestType"); }
std::string BadRequestManager::countKey(int slot) { return slotKey(slot, "RequestCount"); }
std::string BadRequestManager::dataKey(int slot) { return slotKey(slot, "RequestData"); }
std::string BadRequestManager::idKey(int slot) { return slotKey(slot, "RequestId"); }

int BadRequestManager::kindAt(int slot) const { return store().getInt(typeKey(slot), 0); }
int BadRequestManager::countAt(int slot) const { return store().getInt(countKey(slot), 0); }
std::string BadRequestManager::bodyAt(int slot) const { return store().getString(dataKey(slot), ""); }
std::string BadRequestManager::idAt(int slot) const { return store().getString(idKey(slot), ""); }

std::string BadRequestManager::newRequestId() { return engine::SystemRandom::hex(16); }

// Accepts only ASCII letters, digits and '-', up to kIdMaxLength characters. The ranges are
// spelled out, so the locale has no say in the result.
bool BadRequestManager::isValidRequestId(const std::string& id) {
    if (id.empty() || id.size() > static_cast<size_t>(kIdMaxLength)) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

int BadRequestManager::getEmptyNumber() const {
    for (int i = 0; i < kSlots; ++i) {
        // A slot whose resend is in flight is still taken.
        if (kindAt(i) == 0 && !inFlight_.count(i)) return i;
    }
    // With no free slot the last one is returned, so the next write replaces the call stored
    // there.
    return kSlots - 1;
}

namespace {

// Writes the slot; false when the limit of tries drops the call.
bool writeSlot(BadRequestManager& q, int kind, int count, const std::string& body, const std::string& id) {
    const int limit = DataSource::GetInstance()->badRequestsMaxTries;
    // count is the number of resends so far. With a limit of 3, calls with counts 0, 1 and 2 are
    // queued and one with 3 is dropped.
    if (count >= limit) {
        CorvelLog::uLog("[BadRequestManager] a call of kind %d was resent %d times (limit %d); dropped", kind, count,
                        limit);
        return false;
    }
    const int slot = q.getEmptyNumber();
    store().setInt(BadRequestManager::typeKey(slot), kind);
    store().setInt(BadRequestManager::countKey(slot), count);
    store().setString(BadRequestManager::dataKey(slot), body);
    // A valid id stays with its call each time it is queued again; anything else is replaced by a
    // new one.
    store().setString(BadRequestManager::idKey(slot),
                      BadRequestManager::isValidRequestId(id) ? id : BadRequestManager::newRequestId());
    CorvelLog::uLog("[BadRequestManager] a call of kind %d queued in slot %d (resent %d times)", kind, slot, count);
    return true;
}

} // namespace

void BadRequestManager::saveBadRequest(int kind, int count, const std::string& body, const std::string& id) {
    // Hands the write to the background so the caller need not wait for it; a dropped call changed
    // nothing and needs no flush.
    if (writeSlot(*this, kind, count, body, id)) store().flushInBackground();
}

void BadRequestManager::saveUnsentRequest(int kind, int count, const std::string& body, const std::string& id) {
    // The game may be ending: on disk before this returns.
    if (writeSlot(*this, kind, count, body, id)) store().flush();
}

// Kind 0 is what marks a slot as free for getEmptyNumber(); the other entries are cleared so
// nothing of the old call is left behind.
void BadRequestManager::deleteBadRequest(int slot) {
    store().setInt(typeKey(slot), 0);
    store().setInt(countKey(slot), 0);
    store().setString(dataKey(slot), "");
    store().setString(idKey(slot), "");
}

void BadRequestManager::deferResends(int64_t seconds) {
    const int64_t wait = std::clamp<int64_t>(seconds, 0, kLongestDeferral);
    // A new wait can only lengthen the current one: with 200 s left, a request for 100 s is
    // ignored and one for 250 s takes over. Zero or negative seconds change nothing.
    if (wait <= deferredFor()) return;
    // Stores the moment the wait ends rather than its length, so deferredFor() needs only the
    // clock to tell what is left.
    store().setInt64(kNotBeforeKey, engine::WallClock::now() + wait);
    CorvelLog::uLog("[BadRequestManager] the service asked to wait; no resend for %lld s", static_cast<long long>(wait));
}

int64_t BadRequestManager::deferredFor() const {
    const int64_t left = store().getInt64(kNotBeforeKey, 0) - engine::WallClock::now();
    // A clock set back never holds the queue for longer than the longest wait.
    return left <= 0 || left > kLongestDeferral ? 0 : left;
}

void BadRequestManager::resendBadRequests() {
    if (!DataSource::GetInstance()->isWebServiceOn) return;
    if (!FacebookCaller::hasConnectivity()) {
        CorvelLog::uLog("[BadRequestManager] no network; the queued calls wait");
        return;
    }
    if (const int64_t wait = deferredFor(); wait > 0) {
        CorvelLog::uLog("[BadRequestManager] the service asked to wait; the queued calls wait %lld s more",
                        static_cast<long long>(wait));
        return;
    }
    bool changed = false, newIds = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int kind = kindAt(slot);
        // A call whose resend is still open is passed over, so a second pass does not send it
        // twice.
        if (kind == 0 || inFlight_.count(slot)) continue;
        const std::string body = bodyAt(slot);
        if (body.empty()) continue;
        // The raised count is only handed to the resend; the stored one stays as it is. A slot
        // holding 1 is resent with 2.
        const int count = countAt(slot) + 1;
        std::string id = idAt(slot);
        if (!isValidRequestId(id)) {
            // Queued before calls had ids (or damaged): it gets one now, kept
            // for every resend from here on.
            id = newRequestId();
            store().setString(idKey(slot), id);
            newIds = true;
        }
        // The slot is marked and offered before the call is made, so that the resend can take the
        // slot up and report back on it later.
        inFlight_.insert(slot);
        WebService::offerResendSlot(slot, id);
        if (kind == kFriendsRequest) {
            WebService::resendRequestToFriends(body, count);
        } else if (kind == kDailyGiftSave) {
            WebService::resendSaveDailyGift(count);
        } else {
            CorvelLog::uLog("[BadRequestManager] slot %d holds an unknown kind %d; freed", slot, kind);
        }
        // Getting the same slot back means no resend took it up, as with an unknown kind. No
        // answer will follow, so the mark and the entries are removed here.
        if (WebService::withdrawResendSlot() == slot) {
            // Nothing was sent for it: it leaves the queue now.
            inFlight_.erase(slot);
            deleteBadRequest(slot);
            changed = true;
        }
    }
    // A new id is on disk before its call can reach the service, so a kill
    // cannot give one call two ids.
    if (newIds) store().flush();
    else if (changed) store().flushInBackground();
}

void BadRequestManager::resendFinished(int slot) {
    // Only a slot still marked is freed. A second report for the same resend does nothing and
    // cannot delete a call queued there since.
    if (!inFlight_.erase(slot)) return;
    deleteBadRequest(slot);
}

// Only the mark goes; the call, its id and its count stay stored, so a later pass sends it again
// with the same id and count.
void BadRequestManager::resendAbandoned(int slot) { inFlight_.erase(slot); }
