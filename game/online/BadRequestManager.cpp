/*
 * Queues failed web-service calls in the settings store and sends them again later. saveBadRequest
 * fills a numbered slot, resendBadRequests walks the slots and hands their entries to WebService,
 * and resendFinished or resendAbandoned ends a resend that is under way. The store holds what must
 * outlive the process, while inFlight_ exists in memory alone and marks slots whose resend has not
 * ended, so after a restart their entries are sent again.
 */
#include "game/online/BadRequestManager.h"

#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/online/DataSource.h"
#include "game/online/WebService.h"
#include "engine/core/BusyFlag.h"

#include <cstdio>

namespace {

BusyFlag busy("BadRequestManager");

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

std::string slotKey(int slot, const char* word) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%i%s", slot, word);
    return buf;
}

} // namespace

BadRequestManager* BadRequestManager::getInstance() {
    BusyFlag::Hold hold(busy);
    static BadRequestManager m;
    return &m;
}

std::string BadRequestManager::typeKey(int slot) { return slotKey(slot, "RequestType"); }
std::string BadRequestManager::countKey(int slot) { return slotKey(slot, "RequestCount"); }
std::string BadRequestManager::dataKey(int slot) { return slotKey(slot, "RequestData"); }

int BadRequestManager::kindAt(int slot) const { return store().getInt(typeKey(slot), 0); }
int BadRequestManager::countAt(int slot) const { return store().getInt(countKey(slot), 0); }
std::string BadRequestManager::bodyAt(int slot) const { return store().getString(dataKey(slot), ""); }

int BadRequestManager::getEmptyNumber() const {
    for (int i = 0; i < kSlots; ++i) {
        // A slot whose resend is in flight is still taken.
        if (kindAt(i) == 0 && !inFlight_.count(i)) return i;
    }
    return kSlots - 1;
}

void BadRequestManager::saveBadRequest(int kind, int count, const std::string& body) {
    const int limit = DataSource::GetInstance()->badRequestsMaxTries;
    // With a limit of 100, a call already resent 99 times is still queued and one resent 100 times
    // is dropped.
    if (count >= limit) {
        CorvelLog::uLog("[BadRequestManager] a call of kind %d was resent %d times (limit %d); dropped", kind, count,
                        limit);
        return;
    }
    const int slot = getEmptyNumber();
    store().setInt(typeKey(slot), kind);
    store().setInt(countKey(slot), count);
    store().setString(dataKey(slot), body);
    store().flushInBackground();
    CorvelLog::uLog("[BadRequestManager] a call of kind %d queued in slot %d (resent %d times)", kind, slot, count);
}

void BadRequestManager::deleteBadRequest(int slot) {
    store().setInt(typeKey(slot), 0);
    store().setInt(countKey(slot), 0);
    store().setString(dataKey(slot), "");
}

void BadRequestManager::resendBadRequests() {
    if (!DataSource::GetInstance()->isWebServiceOn) return;
    if (!FacebookCaller::hasConnectivity()) {
        CorvelLog::uLog("[BadRequestManager] no network; the queued calls wait");
        return;
    }
    bool freedAny = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int kind = kindAt(slot);
        if (kind == 0 || inFlight_.count(slot)) continue;
        const std::string body = bodyAt(slot);
        if (body.empty()) continue;
        // The stored count leaves out the resend about to start, so a first resend passes 1. A
        // call that fails and queues itself again with that number moves towards the limit.
        const int count = countAt(slot) + 1;
        // Marked before the call goes out, because resendFinished ignores a slot that is not in
        // the set.
        inFlight_.insert(slot);
        WebService::offerResendSlot(slot);
        if (kind == kFriendsRequest) {
            WebService::resendRequestToFriends(body, count);
        } else if (kind == kDailyGiftSave) {
            WebService::resendSaveDailyGift(count);
        } else {
            CorvelLog::uLog("[BadRequestManager] slot %d holds an unknown kind %d; freed", slot, kind);
        }
        // Getting the same slot back means no request took it up. An unknown kind also ends here,
        // since neither branch above sent anything.
        if (WebService::withdrawResendSlot() == slot) {
            // Nothing was sent for it: it leaves the queue now.
            inFlight_.erase(slot);
            deleteBadRequest(slot);
            freedAny = true;
        }
    }
    if (freedAny) store().flushInBackground();
}

void BadRequestManager::resendFinished(int slot) {
    // erase answers 0 for a slot that is not in flight, so a repeated completion cannot delete an
    // entry stored there since.
    if (!inFlight_.erase(slot)) return;
    deleteBadRequest(slot);
}

// The stored count is not raised, so a dropped resend does not use up a try.
void BadRequestManager::resendAbandoned(int slot) { inFlight_.erase(slot); }
