#pragma once
// The queue of failed web-service calls that must not be lost: a request
// sent to social-network friends (kind 2, its body resent as it is) and the
// save of a daily gift (kind 3, resent with a fresh body). It lives in the
// settings store as 1000 numbered slots of three keys each ("<n>RequestType",
// "<n>RequestCount", "<n>RequestData"; type 0 is a free slot) and is resent
// at launch and at every return to the foreground, with the web service on
// and a network.
//
// A slot is freed only when its resend's completion has run (the call
// succeeded, or failed and queued itself again), so a kill between the
// resend and its answer sends it again at the next launch. While its resend
// is in flight a slot is not sent a second time. A resend that sends
// nothing at all (a daily gift too old, missing device ids) frees its slot
// at once.

#include <set>
#include <string>

class BadRequestManager {
public:
    static constexpr int kSlots = 1000;
    enum Kind { kFree = 0, kFriendsRequest = 2, kDailyGiftSave = 3 };

    static BadRequestManager* getInstance();

    // Queues a failed call; `count` resends were already made for this
    // body. At or past the remote limit badRequestsMaxTries it is dropped.
    void saveBadRequest(int kind, int count, const std::string& body);
    // Frees a slot (no flush; the next save flushes).
    void deleteBadRequest(int slot);
    // Sends every queued call again, lowest slot first.
    void resendBadRequests();
    // The first free slot; 999 when all are used (the last is overwritten).
    int getEmptyNumber() const;

    // The completion of the resend from `slot` has run: the slot is freed.
    void resendFinished(int slot);
    // The resend from `slot` ended without a completion (dropped): the slot
    // keeps its entry for the next launch.
    void resendAbandoned(int slot);
    bool isResending(int slot) const { return inFlight_.count(slot) > 0; }

    // Slot keys and entries (tests, tools).
    static std::string typeKey(int slot);
    static std::string countKey(int slot);
    static std::string dataKey(int slot);
    int kindAt(int slot) const;
    int countAt(int slot) const;
    std::string bodyAt(int slot) const;

private:
    BadRequestManager() = default;
    std::set<int> inFlight_;
};
