#include "game/online/WebService.h"

#include "engine/platform/Platform.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/online/BadRequestManager.h"
#include "game/online/DataSource.h"
#include "game/online/LogMask.h"
#include "game/online/Mirror.h"
#include "game/online/OnlineConfig.h"
#include "game/online/OnlineTargets.h"
#include "game/progress/SaveGame.h"

#include "engine/core/JsonRead.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <ctime>
#include <optional>
#include <cstdio>

namespace {

// The last full device record getDeviceInfo built; the integer 0 means nothing is pending. One
// value serves all calls, and saveMirrors leaves it in place: only resetPendingMirrors or a newer
// record replaces it.
Json::Value& pendingDevice() {
    static Json::Value v(0);
    return v;
}

// The same for the facebookInfo part of the player record, set by getPlayerInfo.
Json::Value& pendingProfile() {
    static Json::Value v(0);
    return v;
}

constexpr int64_t kDaySeconds = 86400;

// The hand-over point between offerResendSlot and the constructor; -1 means no slot is offered,
// while 0 is a valid slot.
int& offeredSlot() {
    static int slot = -1;
    return slot;
}

std::string& offeredId() {
    static std::string id;
    return id;
}

// The type is tested first because asInt throws on strings, arrays and objects, and turns null
// into 0. An empty object or a null is therefore not "nothing".
bool isNothing(const Json::Value& v) { return v.isInt() && v.asInt() == 0; }

bool webServiceOn() { return DataSource::GetInstance()->isWebServiceOn; }

const Json::Value& member(const Json::Value& doc, const char* key) { return engine::jsonMember(doc, key); }

bool responseIs200(const Json::Value& doc) { return engine::jsonInt(doc, "response") == 200; }

std::string textOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

// Only the unreserved characters of RFC 3986 pass; everything else is
// percent-encoded, so a token can never add to or cut the query.
std::string escapeQueryValue(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes above 127 positive, so the two hex lookups below stay
    // within 0-15.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // A slash is byte 0x2F: the high half gives 2, the low half 15, so "%2F" is written.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Starting from an array value makes an empty list serialise as [] and not as null; Json::Int64
// keeps the full width of the ids.
Json::Value idArray(const std::vector<int64_t>& ids) {
    Json::Value a(Json::arrayValue);
    for (int64_t id : ids) a.append(Json::Int64(id));
    return a;
}

// Every answer is outside bytes: the guarded reader.
bool parse(const std::string& text, Json::Value& out) {
    std::string errors;
    return engine::readOutsideJson(text, out, errors);
}

// Turns the body into text once. That text is both what is posted and what the completions hand to
// BadRequestManager when a call has to be repeated.
void send(const std::string& action, WebService::RequestType type, const Json::Value& body,
          WebService::Callback callback) {
    WebService::create(action, type, body.toStyledString(), callback);
}

// The device record passed through the gate, or false (nothing to send).
bool gatedDevice(Json::Value& device, const char* operation) {
    // getDeviceInfo also stores a changed record as pending, even if the gate then refuses it.
    // Both forms of the record carry the two ids, so the gate works on either.
    device = WebService::getDeviceInfo();
    if (WebService::passesDeviceGate(device)) return true;
    CorvelLog::uLog("[WebService] %s: the device ids are missing; not sent", operation);
    return false;
}

} // namespace

// ------------------------------------------------------------ construction

WebService::WebService(const std::string& action, RequestType type, std::string body, Callback callback, int count)
    : action_(action), requestType_(type), requestJSONData_(std::move(body)),
      callback_(callback ? callback : &WebService::onHttpRequestCompleted), badRequestCount_(count) {
    if (offeredSlot() >= 0) {
        resendSlot_ = offeredSlot();
        offeredSlot() = -1;
        requestId_ = std::move(offeredId());
        offeredId().clear();
    }
    if (!BadRequestManager::isValidRequestId(requestId_)) requestId_ = BadRequestManager::newRequestId();
}

// Ordinary calls have slot -1 and do nothing here. A resend that never reached runCallback, for
// example because the service was switched off before the handshake, gives its slot back.
WebService::~WebService() {
    // Dropped before its completion (downloads stopped, the client ended):
    // the queued entry stays for the next resend.
    if (resendSlot_ >= 0 && !resendFinished_) BadRequestManager::getInstance()->resendAbandoned(resendSlot_);
}

std::shared_ptr<WebService> WebService::create(const std::string& action, RequestType type) {
    return create(action, type, std::string(), nullptr, 0);
}
std::shared_ptr<WebService> WebService::create(const std::string& action, RequestType type, const std::string& body) {
    return create(action, type, body, nullptr, 0);
}
std::shared_ptr<WebService> WebService::create(const std::string& action, RequestType type, Callback callback) {
    return create(action, type, std::string(), callback, 0);
}
std::shared_ptr<WebService> WebService::create(const std::string& action, RequestType type, const std::string& body,
                                               Callback callback) {
    return create(action, type, body, callback, 0);
}
// The overload the others end in. The handshake starts after make_shared and not in the
// constructor, because shared_from_this needs an owning shared_ptr. A null callback has been
// replaced by onHttpRequestCompleted in the constructor.
std::shared_ptr<WebService> WebService::create(const std::string& action, RequestType type, const std::string& body,
                                               Callback callback, int badRequestCount) {
    auto ws = std::make_shared<WebService>(action, type, body, callback, badRequestCount);
    ws->startShakeHands();
    return ws;
}

void WebService::offerResendSlot(int slot, const std::string& id) {
    offeredSlot() = slot;
    offeredId() = id;
}

int WebService::withdrawResendSlot() {
    const int slot = offeredSlot();
    offeredSlot() = -1;
    offeredId().clear();
    return slot;
}

int WebService::kindOnFailure() const {
    if (callback_ == &WebService::sendRequestToFriendsCallback) return BadRequestManager::kFriendsRequest;
    if (callback_ == &WebService::resendSaveDailyGiftCallback) return BadRequestManager::kDailyGiftSave;
    // A pick's save queues itself only once its prize was given (the wait
    // ran out); before that the pick is simply not made.
    if (callback_ == &WebService::saveDailyGiftCallback && OnlineTargets::dailyGift().checkTimeOut())
        return BadRequestManager::kDailyGiftSave;
    return 0;
}

void WebService::dropped() {
    if (answered_) return;
    answered_ = true;
    // A resend keeps its slot on disk (the destructor lets the queue know).
    if (resendSlot_ >= 0) return;
    const int kind = kindOnFailure();
    if (kind == 0) return;
    CorvelLog::uLog("[WebService] %s: dropped before its answer; queued for the next launch", action_.c_str());
    BadRequestManager::getInstance()->saveUnsentRequest(kind, badRequestCount_, requestJSONData_, requestId_);
}

// --------------------------------------------------------------- handshake

std::string WebService::base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Through unsigned char, a byte of 128 or more is not sign-extended into the bits of its
    // neighbours.
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // Three bytes become four 6-bit indexes: "Man" is 0x4D616E, split into 19, 22, 5 and 46, which
    // gives "TWFu". Writing the test as i + 2 < size avoids the unsigned wrap that size - 2 would
    // have on short input.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte left fills two characters and two pads ("M" gives "TQ=="); two bytes left fill
    // three and one pad ("Ma" gives "TWE="). With no rest nothing is added, so empty input gives
    // an empty string.
    if (rest == 1) {
        const uint32_t n = at(i) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const uint32_t n = (at(i) << 16) | (at(i + 1) << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// HTTP Basic joins the two parts with a colon and the receiver splits at the first one, so the
// client id must not contain a colon.
std::string WebService::basicAuthorization(const std::string& clientId, const std::string& clientSecret) {
    return "Authorization: Basic " + base64(clientId + ":" + clientSecret);
}

void WebService::startShakeHands() {
    if (!webServiceOn()) return;
    const std::string id = OnlineConfig::clientId();
    const std::string secret = OnlineConfig::clientSecret();
    LogMask::addSecret(secret);
    LogMask::addSecret(base64(id + ":" + secret));

    auto request = GameHttpRequest::create();
    request->setRequestType(GameHttpRequest::Type::GET);
    request->setUrl(DataSource::GetInstance()->serverAddress + kTokenPath);
    request->setHeaders({"Content-Type: application/json", "Accept: application/json", basicAuthorization(id, secret)});
    request->setTag(action_);
    request->setResponseCallback(shared_from_this(), &WebService::onAccessTokenRequestCompleted);
    std::weak_ptr<WebService> weak = weak_from_this();
    request->setDropHandler([weak] {
        if (auto self = weak.lock()) self->dropped();
    });
    CorvelLog::uLog("[WebService] %s: asking for a token", action_.c_str());
    GameHttpClient::getInstance()->send(request);
}

// Without a token the real request is not sent. The call's own completion still runs, on the
// token's response, so its failure handling (queueing, removing the overlay, cancelling a prize)
// works as if the call itself had failed.
void WebService::onAccessTokenRequestCompleted(GameHttpClient* client, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) {
        CorvelLog::uLog("[WebService] %s: no token; the call fails", action_.c_str());
        runCallback(client, response);
        return;
    }
    const std::string token = textOf(member(doc, "access_token"));
    LogMask::addSecret(token);
    makeRequest(token);
}

void WebService::makeRequest(const std::string& token) {
    auto request = GameHttpRequest::create();
    switch (requestType_) {
    case RequestType::GET: request->setRequestType(GameHttpRequest::Type::GET); break;
    case RequestType::POST: request->setRequestType(GameHttpRequest::Type::POST); break;
    case RequestType::PUT: request->setRequestType(GameHttpRequest::Type::PUT); break;
    }
    std::vector<std::string> headers;
    if (requestType_ != RequestType::GET && !requestJSONData_.empty()) {
        headers = {"Content-Type: application/json", "Accept: application/json"};
        request->setRequestData(requestJSONData_);
    }
    headers.push_back(std::string(kIdempotencyHeader) + ": " + requestId_);
    request->setHeaders(std::move(headers));
    request->setUrl(DataSource::GetInstance()->serverAddress + action_ + "?access_token=" + escapeQueryValue(token));
    request->setTag(action_);
    std::shared_ptr<WebService> self = shared_from_this();
    request->setResponseCallback([self](GameHttpClient* c, GameHttpResponse* r) { self->runCallback(c, r); });
    request->setDropHandler([self] { self->dropped(); });
    std::string oneLine;
    for (char c : requestJSONData_)
        if (c != '\n' && c != '\t') oneLine += c;
    CorvelLog::uLog("[WebService] sending %s body %s", LogMask::apply(request->getUrl()).c_str(),
                    LogMask::apply(oneLine).c_str());
    GameHttpClient::getInstance()->send(request);
}

void WebService::runCallback(GameHttpClient* client, GameHttpResponse* response) {
    answered_ = true;
    const int slot = resendSlot_;
    if (slot >= 0 && !resendFinished_) {
        // The entry leaves the queue now; a failure queues it again inside
        // the completion.
        resendFinished_ = true;
        BadRequestManager::getInstance()->resendFinished(slot);
    }
    (this->*callback_)(client, response);
    // The removal reaches the disk with what the answer changed (or with
    // the entry queued again) before this returns: a kill right after a
    // resend succeeded must not send it once more at the next launch.
    if (slot >= 0) SaveGame::GetInstance()->commit();
}

std::vector<WebService::Completion> WebService::completions() {
    return {
        {"/statistics/devices", &WebService::statisticSendDeviceCallback},
        {"/statistics/requests", &WebService::statisticSendInvitedFriendsCallback},
        {"/statistics/facebookInfo", &WebService::saveFacebookInfoCallback},
        {"/players/requests", &WebService::sendRequestToFriendsCallback},
        {"/devices/dailygift/save", &WebService::saveDailyGiftCallback},
        {"/devices/dailygift/save", &WebService::resendSaveDailyGiftCallback},
        {"/devices/dailygift/check", &WebService::checkDailyGiftCallback},
        {"/friends/levels", &WebService::loadFriendsLevelCallback},
        {"/players/highscores", &WebService::updateHighscoreCallback},
        {"/players/level", &WebService::updatePlayerLevelCallback},
        {"/players/sync", &WebService::syncPlayerStatusCallback},
        {"/players/load", &WebService::playerStatusCallback},
        {"/leaderboard", &WebService::loadLeaderboardForLevelCallback},
        {"/players/requests", &WebService::onHttpRequestCompleted},
        {kTokenPath, &WebService::onAccessTokenRequestCompleted},
    };
}

// ------------------------------------------------------------------ answers

bool WebService::isFailure(const Json::Value& doc) { return isNothing(doc); }

bool WebService::isRefusedForLimits(const GameHttpResponse* response) {
    return response && (response->getResponseCode() == 413 || response->getResponseCode() == 429);
}

int64_t WebService::retryAfterSeconds(const std::string& headerBytes, int64_t now) {
    // The last answer's field wins (a redirect or "100 Continue" comes first).
    int64_t found = -1;
    size_t at = 0;
    while (at < headerBytes.size()) {
        size_t end = headerBytes.find('\n', at);
        if (end == std::string::npos) end = headerBytes.size();
        std::string line = headerBytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        static const std::string name = "retry-after:";
        if (line.size() < name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(line[i])) == name[i];
        if (!same) continue;
        std::string value = line.substr(name.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(value.begin());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        found = -1;
        if (!value.empty() && value.size() <= 12 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            found = std::stoll(value);
            continue;
        }
        // An HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
        std::tm tm{};
        const char* rest = ::strptime(value.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
        if (rest && *rest == '\0') {
            const int64_t when = static_cast<int64_t>(::timegm(&tm));
            found = when > now ? when - now : 0;
        }
    }
    return found;
}

Json::Value WebService::getResponseJson(GameHttpResponse* response) {
    const Json::Value failure(0);
    if (!response) return failure;
    if (isRefusedForLimits(response)) {
        // Never a success and never a document, whatever the body says: the
        // call fails and, where it queues itself, is sent again later.
        const int64_t wait =
            retryAfterSeconds(response->getResponseHeaderString(), engine::WallClock::now());
        CorvelLog::uLog("[WebService] %s refused by the service's limits (status %ld); retry after %lld s",
                        response->getHttpRequest() ? response->getHttpRequest()->getTag().c_str() : "a call",
                        response->getResponseCode(), static_cast<long long>(wait));
        if (wait > 0) BadRequestManager::getInstance()->deferResends(wait);
        return failure;
    }
    const std::string body = response->getResponseDataString();
    Json::Value doc;
    const bool parsed = parse(body, doc);
    if (response->isSucceed()) return parsed ? doc : failure;

    CorvelLog::uLog("[WebService] %s failed: %s (status %ld); body %s; header %s",
                    response->getHttpRequest() ? response->getHttpRequest()->getTag().c_str() : "a call",
                    response->getErrorBuffer().c_str(), response->getResponseCode(), LogMask::apply(body).c_str(),
                    LogMask::apply(response->getResponseHeaderString()).c_str());
    if (!parsed) return failure;
    const Json::Value& message = member(doc, "message");
    if (message.isString() && message.asString() == "5") {
        CorvelLog::uLog("[WebService] the server does not know this device; the device mirror is cleared");
        Mirror::getInstance()->deleteDeviceMirror();
        return failure;
    }
    if (message.isString() && message.asString() == "6") {
        CorvelLog::uLog("[WebService] the server does not know this profile; the profile mirror is cleared");
        Mirror::getInstance()->deleteFacebookInfoMirror();
        return failure;
    }
    return doc;
}

// Commits the pending records only when the service answered 200; after a refusal the mirrors stay
// as they were. The referrer flag falls together with a saved device record, because that record
// is the one that carries the referrer.
void WebService::saveMirrors(const Json::Value& doc) {
    if (!responseIs200(doc)) return;
    if (!isNothing(pendingDevice())) {
        Mirror::getInstance()->saveDeviceMirror(pendingDevice());
        SaveGame::GetInstance()->setHasToSendReferrer(false);
    }
    if (!isNothing(pendingProfile())) Mirror::getInstance()->saveFacebookInfoMirror(pendingProfile());
    SaveGame::GetInstance()->flush();
}

const Json::Value& WebService::pendingDeviceMirror() { return pendingDevice(); }
const Json::Value& WebService::pendingFacebookInfoMirror() { return pendingProfile(); }
void WebService::resetPendingMirrors() {
    pendingDevice() = Json::Value(0);
    pendingProfile() = Json::Value(0);
}

// ------------------------------------------------------------------ records

Json::Value WebService::getDeviceInfo() {
    // Builds the full record, then returns it only if it differs from the mirror; otherwise just
    // the two ids go out. Callers tell the forms apart by the presence of "model".
    const SaveGame* save = SaveGame::GetInstance();
    Json::Value d(Json::objectValue);
    d["corvelId"] = save->getCorvelId();
    d["persistentId"] = save->getPersistentId();
    d["advertisingTrackingEnabled"] = save->getAdvertisingTrackingEnabled();
    d["model"] = GeneralCaller::getDeviceModel();
    d["operSystem"] = "ANDROID";
    d["systemVersion"] = GeneralCaller::getSystemVersion();
    d["language"] = GeneralCaller::getDeviceLanguage();
    const float hours = GeneralCaller::getTimeZone();
    // Rounds to hundredths in double, so an offset read as the float 5.3 (about 5.30000019) is
    // written as 5.3: times 100 it rounds to 530, and 530 / 100 is 5.3.
    d["timezone"] = std::round(static_cast<double>(hours * 100.0f)) / 100.0;
    d["country"] = GeneralCaller::getDeviceCountry();
    // Added before the comparison below, so a referrer still to be sent takes part in deciding
    // whether the record has changed.
    if (save->getHasToSendReferrer()) d["referrer"] = GeneralCaller::getInstallReferrer();

    if (Mirror::getInstance()->isDeviceChanged(d)) {
        pendingDevice() = d;
        return d;
    }
    Json::Value ids(Json::objectValue);
    ids["corvelId"] = d["corvelId"];
    ids["persistentId"] = d["persistentId"];
    return ids;
}

Json::Value WebService::getPlayerInfo() {
    // Level and token stay outside facebookInfo and so outside the comparison: a new level alone
    // does not cause a full record. Calls that depend on a level put it in their own body.
    Json::Value p(Json::objectValue);
    p["level"] = OnlineTargets::playerFacts().lastUnlockedLevel();
    const std::string token = FacebookCaller::getAccessToken();
    LogMask::addSecret(token);
    p["accessToken"] = token;
    Json::Value fb(Json::objectValue);
    fb["name"] = FacebookCaller::getUserInformation("name");
    fb["gender"] = FacebookCaller::getUserInformation("gender");
    fb["locale"] = FacebookCaller::getUserInformation("locale");
    fb["timeZone"] = FacebookCaller::getUserTimeZone();
    fb["email"] = FacebookCaller::getUserInformation("email");
    fb["birthday"] = FacebookCaller::getUserInformation("birthday");
    p["facebookInfo"] = fb;

    // True means equal here, the reverse of isDeviceChanged. An equal profile is reduced to the
    // access token, which is included in both forms.
    if (Mirror::getInstance()->compareFacebookInfo(fb)) {
        Json::Value only(Json::objectValue);
        only["accessToken"] = token;
        return only;
    }
    pendingProfile() = fb;
    return p;
}

// Both ids must be non-empty strings. The type test comes first because asString throws on arrays
// and objects; a missing id arrives as null and is refused.
bool WebService::passesDeviceGate(const Json::Value& device) {
    const Json::Value& c = member(device, "corvelId");
    const Json::Value& p = member(device, "persistentId");
    return c.isString() && !c.asString().empty() && p.isString() && !p.asString().empty();
}

std::string WebService::dateGenerated() {
    const std::tm t = engine::WallClock::localTime(engine::WallClock::now());
    char buf[32];
    // tm_year counts from 1900 and tm_mon from 0, and nothing is padded: year 100, month 2, day 7
    // gives "2000-3-7".
    std::snprintf(buf, sizeof buf, "%d-%d-%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

// The gift time is saved as an offset from kDailyGiftEpoch, so both are subtracted: now 1000500,
// epoch 1000000 and saved 200 give 300 seconds.
int64_t WebService::secondsSinceLastDailyGift() {
    return engine::WallClock::now() - SaveGame::kDailyGiftEpoch - SaveGame::GetInstance()->getLastDailyGiftTime();
}

// --------------------------------------------------------------- operations

void WebService::statisticSendDevice() {
    if (!webServiceOn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "statisticSendDevice")) return;
    // Only the full record holds "model"; the short one means the mirror already matches and the
    // report would add nothing.
    if (!device.isMember("model")) {
        CorvelLog::uLog("[WebService] the device is as the server knows it; no report");
        return;
    }
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    send("/statistics/devices", RequestType::POST, body, &WebService::statisticSendDeviceCallback);
}

void WebService::statisticSendInvitedFriends(const Json::Value& friendIds) {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "statisticSendInvitedFriends")) return;
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    body["idFriendList"] = friendIds;
    send("/statistics/requests", RequestType::POST, body, &WebService::statisticSendInvitedFriendsCallback);
}

void WebService::sendRequestToFriends(const std::string& action, int idItem, const std::vector<int64_t>& friendIds) {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "sendRequestToFriends")) return;
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    body["action"] = action;
    body["idItemFK"] = idItem;
    // The date is fixed in the body when the request is first made. A resend posts the stored
    // text, so it keeps the original date.
    body["dateGenerated"] = dateGenerated();
    body["idFacebookFriendList"] = idArray(friendIds);
    send("/players/requests", RequestType::POST, body, &WebService::sendRequestToFriendsCallback);
}

// Posts the saved body unchanged, without building new records. The count travels with the call,
// so another failure hands it back to BadRequestManager along with the text.
void WebService::resendRequestToFriends(const std::string& body, int count) {
    if (!webServiceOn()) return;
    create("/players/requests", RequestType::POST, body, &WebService::sendRequestToFriendsCallback, count);
}

void WebService::saveDailyGift() {
    if (!webServiceOn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "saveDailyGift")) return;
    body["deviceInformation"] = device;
    // The gift belongs to the device, so no login is needed; the player is added only when there
    // is one.
    if (FacebookCaller::isLoggedIn()) body["playerInformation"] = getPlayerInfo();
    send("/devices/dailygift/save", RequestType::POST, body, &WebService::saveDailyGiftCallback);
}

// Unlike a friends' request, the body is built afresh, because the age of the gift has to be
// measured at the time of the resend.
void WebService::resendSaveDailyGift(int count) {
    if (!webServiceOn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "resendSaveDailyGift")) return;
    const int64_t passed = secondsSinceLastDailyGift();
    // A gift exactly as old as the window is still sent; one second more and the save is dropped.
    if (passed > kDailyGiftResendWindow) {
        CorvelLog::uLog("[WebService] the daily gift is %lld s old; its save is not resent",
                        static_cast<long long>(passed));
        return;
    }
    body["secondsPassed"] = Json::Int64(passed);
    body["deviceInformation"] = device;
    if (FacebookCaller::isLoggedIn()) body["playerInformation"] = getPlayerInfo();
    // Calls create directly because send has no way to pass the resend count.
    create("/devices/dailygift/save", RequestType::POST, body.toStyledString(),
           &WebService::resendSaveDailyGiftCallback, count);
}

void WebService::checkDailyGift() {
    if (!webServiceOn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "checkDailyGift")) return;
    body["deviceInformation"] = device;
    if (FacebookCaller::isLoggedIn()) body["playerInformation"] = getPlayerInfo();
    send("/devices/dailygift/check", RequestType::POST, body, &WebService::checkDailyGiftCallback);
}

void WebService::loadLeaderboardForLevel(int level) {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value body(Json::objectValue);
    // No device or player record goes with this call. The level in the body has a second use: the
    // completion reads it back when the call fails.
    body["friendsIds"] = idArray(OnlineTargets::friends().friendsIds());
    body["level"] = level;
    send("/leaderboard", RequestType::POST, body, &WebService::loadLeaderboardForLevelCallback);
}

void WebService::loadFriendsLevel() {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    if (OnlineTargets::friends().friendsCount() <= 0) return;
    Json::Value body(Json::objectValue);
    body["friendsIds"] = idArray(OnlineTargets::friends().friendsIds());
    send("/friends/levels", RequestType::POST, body, &WebService::loadFriendsLevelCallback);
}

void WebService::updateHighscore(int level, int score) {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "updateHighscore")) return;
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    body["level"] = level;
    body["score"] = score;
    send("/players/highscores", RequestType::POST, body, &WebService::updateHighscoreCallback);
}

void WebService::updatePlayerLevel(int level, int score) {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "updatePlayerLevel")) return;
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    body["level"] = level;
    body["score"] = score;
    send("/players/level", RequestType::POST, body, &WebService::updatePlayerLevelCallback);
}

void WebService::syncPlayerStatus() {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "syncPlayerStatus")) {
        // No request goes out, so no completion will take the loading overlay down; it has to go
        // here. The completion does the same after a failed answer.
        FacebookCaller::removeLoading();
        return;
    }
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    body["currentLevel"] = OnlineTargets::playerFacts().lastUnlockedLevel();
    Json::Value highscores = OnlineTargets::sync().getNewHighscores();
    // Anything but an array is replaced by an empty one, so the service receives an array for
    // "highscores" in all cases.
    body["highscores"] = highscores.isArray() ? highscores : Json::Value(Json::arrayValue);
    body["requests"] = Json::Value(Json::arrayValue);
    send("/players/sync", RequestType::POST, body, &WebService::syncPlayerStatusCallback);
}

// Sends no level or scores, unlike syncPlayerStatus, but the answer goes through the same merge.
void WebService::loadPlayerStatus() {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "loadPlayerStatus")) return;
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    send("/players/load", RequestType::POST, body, &WebService::playerStatusCallback);
}

void WebService::deleteProcessedRequests(const std::vector<int64_t>& requestIds) {
    // An empty list ends here, before the records are built, so it leaves no pending mirror
    // behind.
    if (!webServiceOn() || !FacebookCaller::isLoggedIn() || requestIds.empty()) return;
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "deleteProcessedRequests")) return;
    body["deviceInformation"] = device;
    body["playerInformation"] = getPlayerInfo();
    body["idRequestList"] = idArray(requestIds);
    // PUT on the path that POST uses to create requests. The default completion only logs, so this
    // call does not commit pending mirrors.
    send("/players/requests", RequestType::PUT, body, &WebService::onHttpRequestCompleted);
}

void WebService::saveFacebookInfo() {
    if (!webServiceOn() || !FacebookCaller::isLoggedIn()) return;
    Json::Value player = getPlayerInfo();
    // The name is present only in the full player record. It is checked before the device record
    // is built, so an unchanged profile ends the call early.
    if (!member(member(player, "facebookInfo"), "name").isString()) {
        CorvelLog::uLog("[WebService] the profile is as the server knows it; not sent");
        return;
    }
    Json::Value body(Json::objectValue), device;
    if (!gatedDevice(device, "saveFacebookInfo")) return;
    body["playerInformation"] = player;
    body["deviceInformation"] = device;
    send("/statistics/facebookInfo", RequestType::POST, body, &WebService::saveFacebookInfoCallback);
}

void WebService::updateBoosterQuantity(int) {}
void WebService::updateAllBoostersQuantity() {}
void WebService::sendReferrer(const std::string&) {}

// -------------------------------------------------------------- completions

void WebService::onHttpRequestCompleted(GameHttpClient*, GameHttpResponse* response) {
    // Parsing matters even though the document is not used further: getResponseJson clears a
    // mirror the server no longer recognises.
    const Json::Value doc = getResponseJson(response);
    if (!isFailure(doc)) CorvelLog::uLog("[WebService] %s answered", action_.c_str());
}

void WebService::statisticSendDeviceCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) return;
    CorvelLog::uLog("[WebService] the device report was answered (%s)", responseIs200(doc) ? "taken" : "refused");
    saveMirrors(doc);
}

void WebService::statisticSendInvitedFriendsCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (!isFailure(doc)) saveMirrors(doc);
}

void WebService::saveFacebookInfoCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (!isFailure(doc)) saveMirrors(doc);
}

void WebService::sendRequestToFriendsCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    // A refusal with a JSON body (a 500 page, a rejected token) would lose
    // the friends' request as surely as no answer: it is queued as well.
    if (isFailure(doc) || !responseIs200(doc)) {
        BadRequestManager::getInstance()->saveBadRequest(BadRequestManager::kFriendsRequest, badRequestCount_,
                                                         requestJSONData_, requestId_);
        return;
    }
    saveMirrors(doc);
}

void WebService::saveDailyGiftCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    DailyGiftTarget& gift = OnlineTargets::dailyGift();
    auto queueOrCancel = [&] {
        if (gift.checkTimeOut()) {
            BadRequestManager::getInstance()->saveBadRequest(BadRequestManager::kDailyGiftSave, badRequestCount_,
                                                             requestJSONData_, requestId_);
        } else {
            gift.cancelPrize();
        }
    };
    // A pick whose wait ran out has had its prize: its failed save is
    // resent even when the popup has been closed since, so the service's
    // timer learns of the gift and does not offer another the same day.
    if (isFailure(doc)) {
        if (gift.isGiftPopUpOpen() || gift.checkTimeOut()) queueOrCancel();
        return;
    }
    saveMirrors(doc);
    if (!gift.isGiftPopUpOpen()) {
        if (!responseIs200(doc) && gift.checkTimeOut()) queueOrCancel();
        return;
    }
    if (!responseIs200(doc)) {
        queueOrCancel();
    } else if (!gift.checkTimeOut()) {
        gift.givePrize();
    }
}

void WebService::resendSaveDailyGiftCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    const bool later = isRefusedForLimits(response);
    // A transport failure is not queued again; a refusal for the service's
    // limits is, as is a refusal with a document.
    if (isFailure(doc) && !later) return;
    if (!later) saveMirrors(doc);
    if (later || !responseIs200(doc)) {
        BadRequestManager::getInstance()->saveBadRequest(BadRequestManager::kDailyGiftSave, badRequestCount_,
                                                         requestJSONData_, requestId_);
    }
}

void WebService::checkDailyGiftCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) return;
    saveMirrors(doc);
    OnlineTargets::friends().updateFriendsLevels(doc);
    const Json::Value& remaining = member(doc, "timeRemaining");
    if (remaining.isNull() || !OnlineTargets::dailyGift().isWorldMapShown()) return;
    // The service's timer is a day at most; a wait beyond it (or a number
    // the game cannot hold) would lock the gift for good.
    if (const std::optional<int64_t> seconds = engine::jsonInt64(remaining, INT32_MIN, kDaySeconds)) {
        OnlineTargets::dailyGift().checkTimeRemainingCallback(*seconds);
    } else {
        CorvelLog::uLog("[WebService] a \"timeRemaining\" the game cannot use was ignored");
    }
}

void WebService::loadFriendsLevelCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (!isFailure(doc)) OnlineTargets::friends().updateFriendsLevels(doc);
}

void WebService::updateHighscoreCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) return;
    saveMirrors(doc);
    OnlineTargets::sync().synchronizeHighscores(doc);
}

void WebService::updatePlayerLevelCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) return;
    saveMirrors(doc);
    OnlineTargets::sync().synchronizeHighscores(doc);
}

void WebService::syncPlayerStatusCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) {
        FacebookCaller::removeLoading();
        return;
    }
    // The mirrors are saved before the merge, because the merge can send further calls (the
    // deletion of taken requests), and their records are compared with the mirrors.
    saveMirrors(doc);
    OnlineTargets::sync().sync(doc);
}

// Completion of loadPlayerStatus: the same merge as after a sync, but a failure leaves the loading
// overlay alone.
void WebService::playerStatusCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) return;
    saveMirrors(doc);
    OnlineTargets::sync().sync(doc);
}

void WebService::loadLeaderboardForLevelCallback(GameHttpClient*, GameHttpResponse* response) {
    const Json::Value doc = getResponseJson(response);
    if (isFailure(doc)) {
        Json::Value own;
        if (parse(requestJSONData_, own)) {
            if (const std::optional<int> level = engine::jsonInt(own, "level"))
                OnlineTargets::leaderboards().connectionError(*level);
        }
        return;
    }
    OnlineTargets::leaderboards().saveAndCreateLeaderboard(doc);
}
