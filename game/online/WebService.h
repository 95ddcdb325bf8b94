#pragma once
// The client of the game's own web service (JSON over HTTP). Every call is
// one short-lived WebService object: it first asks the server for an OAuth 2
// client-credentials token, then sends the call itself with the token in the
// query string. Calls are fire-and-forget; each has a completion that runs
// on the main thread and hands the answer to the part of the game that owns
// the data (through OnlineTargets for the parts that live above this layer).
//
// The whole client is switched by the remote configuration's
// isWebServiceOn (off by default): while it is off no operation sends
// anything, not even the token request. The server's address is the remote
// configuration's serverAddress; the client id and secret are settings
// (OnlineConfig).
//
// Bodies are JsonCpp values sent as toStyledString (members sorted by key);
// 64-bit ids are JSON integers, flags JSON booleans.
//
// Every call has an id (BadRequestManager::newRequestId), made when the call
// is made and sent as the header "Idempotency-Key: <id>" with the call
// proper (not with its token request); a call resent from the failed-request
// queue carries the id it was first made with, so the service can take a
// call that reaches it twice only once.
//
// A call the HTTP client drops before its answer (the game ends, downloads
// are stopped) goes into the failed-request queue when it is one of the
// kinds that queue themselves on failure; a resend so dropped keeps its slot.
// Answers 413 and 429 (the service's limits) are failures, whatever their
// body says: such a call is queued like any failed one, and the queue waits
// the answer's Retry-After before it resends.
//
// No log line holds the client secret, the Basic credentials, an access
// token or the social network's token: URLs are logged with the token's
// value replaced, bodies and headers masked (LogMask).

#include "game/online/GameHttpClient.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WebService : public std::enable_shared_from_this<WebService> {
public:
    enum class RequestType { GET = 0, POST = 1, PUT = 2 };
    using Callback = void (WebService::*)(GameHttpClient* client, GameHttpResponse* response);

    static constexpr const char* kTokenPath = "/oauth/token?grant_type=client_credentials";
    static constexpr const char* kIdempotencyHeader = "Idempotency-Key";
    // Longest gap after the last daily gift for which a failed save is resent.
    static constexpr int64_t kDailyGiftResendWindow = 86400;

    // ---- the five constructors: body empty, callback onHttpRequestCompleted
    // and count 0 when not given. Each starts the token handshake at once;
    // the object lives until its last completion has run.
    static std::shared_ptr<WebService> create(const std::string& action, RequestType type);
    static std::shared_ptr<WebService> create(const std::string& action, RequestType type, const std::string& body);
    static std::shared_ptr<WebService> create(const std::string& action, RequestType type, Callback callback);
    static std::shared_ptr<WebService> create(const std::string& action, RequestType type, const std::string& body,
                                              Callback callback);
    static std::shared_ptr<WebService> create(const std::string& action, RequestType type, const std::string& body,
                                              Callback callback, int badRequestCount);

    // ---- operations (none answers anything to the caller)
    static void statisticSendDevice();
    // `friendIds`: a JSON array, sent as given.
    static void statisticSendInvitedFriends(const Json::Value& friendIds);
    static void sendRequestToFriends(const std::string& action, int idItem, const std::vector<int64_t>& friendIds);
    static void resendRequestToFriends(const std::string& body, int count);
    static void saveDailyGift();
    static void resendSaveDailyGift(int count);
    static void checkDailyGift();
    static void loadLeaderboardForLevel(int level);
    static void loadFriendsLevel();
    static void updateHighscore(int level, int score);
    static void updatePlayerLevel(int level, int score);
    static void syncPlayerStatus();
    static void loadPlayerStatus();
    static void deleteProcessedRequests(const std::vector<int64_t>& requestIds);
    static void saveFacebookInfo();
    // Booster counts and the referrer are not reported to the server.
    static void updateBoosterQuantity(int type);
    static void updateAllBoostersQuantity();
    static void sendReferrer(const std::string& referrer);

    // ---- records and the common steps (public for the sync layer and tests)
    // The device record: whole when it differs from the device mirror (then
    // also kept as pendingDeviceMirror), else only the two ids.
    static Json::Value getDeviceInfo();
    // The player record: whole when the profile differs from the profile
    // mirror (then kept as pendingFacebookInfoMirror), else only the token.
    static Json::Value getPlayerInfo();
    // True when "corvelId" and "persistentId" are both non-empty texts.
    static bool passesDeviceGate(const Json::Value& deviceInformation);
    // The answer as a document, or the failure marker (the JSON integer 0).
    // A 413 or 429 answer is always the failure marker; its Retry-After
    // defers the failed-request queue.
    static Json::Value getResponseJson(GameHttpResponse* response);
    // The service refused the call for its limits (413, 429): try later.
    static bool isRefusedForLimits(const GameHttpResponse* response);
    // Retry-After of an answer's header bytes in seconds (delta-seconds or
    // an HTTP date); -1 when absent or unreadable.
    static int64_t retryAfterSeconds(const std::string& headerBytes, int64_t now);
    static bool isFailure(const Json::Value& doc);
    // On "response" 200: the pending snapshots become the mirrors; flush.
    static void saveMirrors(const Json::Value& doc);
    // "Authorization: Basic " + RFC 4648 Base64 of "id:secret".
    static std::string basicAuthorization(const std::string& clientId, const std::string& clientSecret);
    static std::string base64(const std::string& bytes);
    // "2014-3-7": the local date, no zero padding.
    static std::string dateGenerated();
    // Seconds since the last daily gift, from the saved game's time.
    static int64_t secondsSinceLastDailyGift();

    static const Json::Value& pendingDeviceMirror();
    static const Json::Value& pendingFacebookInfoMirror();
    // Back to "nothing pending" (a second profile, tests).
    static void resetPendingMirrors();

    // ---- one call
    void startShakeHands();
    void onAccessTokenRequestCompleted(GameHttpClient* client, GameHttpResponse* response);
    void makeRequest(const std::string& token);

    // ---- completions
    void onHttpRequestCompleted(GameHttpClient* client, GameHttpResponse* response);
    void statisticSendDeviceCallback(GameHttpClient* client, GameHttpResponse* response);
    void statisticSendInvitedFriendsCallback(GameHttpClient* client, GameHttpResponse* response);
    void saveFacebookInfoCallback(GameHttpClient* client, GameHttpResponse* response);
    void sendRequestToFriendsCallback(GameHttpClient* client, GameHttpResponse* response);
    void saveDailyGiftCallback(GameHttpClient* client, GameHttpResponse* response);
    void resendSaveDailyGiftCallback(GameHttpClient* client, GameHttpResponse* response);
    void checkDailyGiftCallback(GameHttpClient* client, GameHttpResponse* response);
    void loadFriendsLevelCallback(GameHttpClient* client, GameHttpResponse* response);
    void updateHighscoreCallback(GameHttpClient* client, GameHttpResponse* response);
    void updatePlayerLevelCallback(GameHttpClient* client, GameHttpResponse* response);
    void syncPlayerStatusCallback(GameHttpClient* client, GameHttpResponse* response);
    void playerStatusCallback(GameHttpClient* client, GameHttpResponse* response);
    void loadLeaderboardForLevelCallback(GameHttpClient* client, GameHttpResponse* response);

    const std::string& getAction() const { return action_; }
    RequestType getRequestType() const { return requestType_; }
    const std::string& getRequestJSONData() const { return requestJSONData_; }
    int getBadRequestCount() const { return badRequestCount_; }

    // The queue slot this call was resent from (-1: a first attempt). The
    // failed-request queue frees the slot when this call's completion has
    // run, so a kill in between sends it again at the next launch.
    int getResendSlot() const { return resendSlot_; }
    // The failed-request queue's hand-over: the next call created takes
    // the offered slot as its resend slot, and the slot's id as its own.
    // withdrawResendSlot() answers -1 when a call took it, else the slot
    // (no call was made).
    static void offerResendSlot(int slot, const std::string& id = std::string());
    static int withdrawResendSlot();
    // The call's id, sent as Idempotency-Key.
    const std::string& getRequestId() const { return requestId_; }

    ~WebService();

    WebService(const std::string& action, RequestType type, std::string body, Callback callback, int count);

    // Every completion of a call proper with the path of its call, for the
    // tools that hand a call an answer of their own (the answer fuzzer).
    struct Completion {
        const char* path;
        Callback callback;
    };
    static std::vector<Completion> completions();
    // Runs this call's completion with `response`, as the HTTP client does.
    void complete(GameHttpClient* client, GameHttpResponse* response) { runCallback(client, response); }

private:
    void runCallback(GameHttpClient* client, GameHttpResponse* response);
    // The HTTP client dropped this call's request before its answer.
    void dropped();
    // The queue kind this call takes on failure (0: it does not queue).
    int kindOnFailure() const;

    std::string action_;
    RequestType requestType_;
    std::string requestJSONData_;
    Callback callback_;
    int badRequestCount_;
    int resendSlot_ = -1;
    bool resendFinished_ = false;
    std::string requestId_;
    bool answered_ = false; // a completion ran, or the drop was handled
};
