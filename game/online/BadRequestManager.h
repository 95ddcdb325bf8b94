#pragma once
// The queue of failed web-service calls that must not be lost: a request
// sent to social-network friends (kind 2, its body resent as it is) and the
// save of a daily gift (kind 3, resent with a fresh body). It lives in the
// settings store as 1000 numbered slots of three keys each ("<n>RequestType",
// "<n>RequestCount", "<n>RequestData"; type 0 is a free slot) and is resent
// at launch and at every return to the foreground, with the web service on
// and a network.
//
// Each slot also keeps the call's id ("<n>RequestId", 1 to 64 characters
// of A-Z, a-z, 0-9 and '-'), made when the call was first made and sent
// unchanged with every resend (the Idempotency-Key header), so the service
// can take a call that reaches it twice only once. A slot saved before ids
// existed gets one when it is loaded for a resend; older games read the
// other three keys as before.
//
// A slot is freed only when its resend's completion has run (the call
// succeeded, or failed and queued itself again), and that removal reaches
// the disk before the completion returns, so a kill right after a resend
// succeeded does not send it again; a kill between the resend and its
// answer sends it again at the next launch (with its id). While its resend
// is in flight a slot is not sent a second time. A resend that sends
// nothing at all (a daily gift too old, missing device ids) frees its slot
// at once.
//
// A service that answers "too many" or "too large" (429, 413) may say when
// to come back (Retry-After): the queue then waits at least that long, at
// most kLongestDeferral, before it resends anything.

#include <cstdint>
#include <set>
#include <string>

class BadRequestManager {
public:
    static constexpr int kSlots = 1000;
    enum Kind { kFree = 0, kFriendsRequest = 2, kDailyGiftSave = 3 };
    static constexpr int kIdMaxLength = 64;
    static constexpr int64_t kLongestDeferral = 3600; // seconds
    // When the queue may resend again (Unix seconds; absent: at once).
    static constexpr const char* kNotBeforeKey = "BadRequestsNotBefore";

    static BadRequestManager* getInstance();

    // Queues a failed call; `count` resends were already made for this
    // body, `id` is the call's id (empty: a new one). At or past the remote
    // limit badRequestsMaxTries it is dropped.
    void saveBadRequest(int kind, int count, const std::string& body, const std::string& id = std::string());
    // The same for a call that never got its answer because the game
    // ended or its downloads were stopped; written to disk at once.
    void saveUnsentRequest(int kind, int count, const std::string& body, const std::string& id);
    // Frees a slot (no flush; the next save flushes).
    void deleteBadRequest(int slot);
    // Sends every queued call again, lowest slot first (not before the
    // time a service asked for).
    void resendBadRequests();
    // A service asked to wait `seconds` before calling again (clamped to
    // 0..kLongestDeferral; a later deferral never shortens an earlier one).
    void deferResends(int64_t seconds);
    // Seconds until resends may go again (0: now).
    int64_t deferredFor() const;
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
    static std::string idKey(int slot);
    int kindAt(int slot) const;
    int countAt(int slot) const;
    std::string bodyAt(int slot) const;
    std::string idAt(int slot) const;

    // A new call id: 32 hex digits from the system's random source.
    static std::string newRequestId();
    // 1 to kIdMaxLength characters of A-Z, a-z, 0-9 and '-'.
    static bool isValidRequestId(const std::string& id);

private:
    BadRequestManager() = default;
    std::set<int> inFlight_;
};
