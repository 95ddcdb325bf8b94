/*
 * Keeps one session with an HTTP server and answers the game's controller operations from it.
 * Questions about the session are answered at once under the mutex, while operations that need the
 * network become jobs which a single worker thread runs one after another. A job's outcome goes
 * back to the game as CppCaller calls queued for the main thread, because the operation that
 * started it has already returned. One mutex guards the session, the job queue, the two id lists
 * and the state flags; it is released while a job runs, so jobs lock it themselves. While someone
 * is logged in, an idle worker also fetches new requests at intervals.
 */
#include "game/bridge/DesktopSocial.h"

#include "game/bridge/CorvelLog.h"
#include "game/bridge/CppCaller.h"
#include "game/bridge/MainThreadQueue.h"
#include "engine/core/JsonRead.h"

#include <curl/curl.h>
#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

namespace {

bool is(const JavaCall& c, const char* name) { return std::strcmp(c.method, name) == 0; }

// An argument that is absent, of another kind or null reads as "", so callers need no checks of
// their own.
std::string textArg(const JavaCall& c, size_t i) {
    return i < c.args.size() && c.args[i].kind == JavaArg::Kind::Text && c.args[i].text ? c.args[i].text
                                                                                         : std::string();
}

int intArg(const JavaCall& c, size_t i) {
    return i < c.args.size() && c.args[i].kind == JavaArg::Kind::Int ? c.args[i].i : 0;
}

// Write callback for libcurl, which may deliver one answer in several pieces, hence the append.
// Returning anything but the full byte count would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// The social host's answers are outside bytes: the guarded reader, and an
// object or nothing.
bool parseObject(const std::string& text, Json::Value& out) {
    std::string errs;
    if (!engine::readOutsideJson(text, out, errs)) {
        CorvelLog::uLog("[DesktopSocial] an answer that is not JSON was ignored (%s)", errs.c_str());
        return false;
    }
    // Valid JSON that is not an object, such as a list or a number, is refused too, but without a
    // log line.
    return out.isObject();
}

// A text member, or "" when it is missing or not a text.
std::string textOf(const Json::Value& v, const char* key) { return engine::jsonText(v, key).value_or(std::string()); }

// A level member: 0 (unknown) when it is missing, not a whole number or
// outside the levels a player can hold; logged.
int levelOf(const Json::Value& v, const char* what) {
    const Json::Value& l = engine::jsonMember(v, "level");
    // A null level reads 0 silently; only one that is present but unusable is logged.
    if (l.isNull()) return 0;
    if (const std::optional<int> n = engine::jsonInt(l, 0, 10020)) return *n;
    CorvelLog::uLog("[DesktopSocial] %s has a level the game cannot use; it reads 0", what);
    return 0;
}

std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

// The entry points run on the game's thread.
void onMain(std::function<void()> work) { MainThreadQueue::shared().post(std::move(work)); }

// True for 1 to 18 digits and nothing else, so no sign or space. The length limit keeps a later
// strtoll in range: eighteen nines fit in 64 bits, while a 19-digit number might not.
bool decimal(const std::string& s) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

DesktopSocial::Options DesktopSocial::fromEnvironment() {
    Options o;
    if (const char* v = std::getenv("NOCTURNA_SOCIAL_HOST")) o.server = v;
    if (const char* v = std::getenv("NOCTURNA_PLAYER")) o.player = v;
    while (!o.server.empty() && o.server.back() == '/') o.server.pop_back();
    return o;
}

DesktopSocial::DesktopSocial(Options options) : options_(std::move(options)) {
    // Started in the body, when the mutex, condition and queue that the loop uses already exist.
    worker_ = std::thread([this] { workerLoop(); });
}

// Jobs still queued are dropped, but a running one is finished first. A login makes up to five
// exchanges of at most 20 seconds each, so the join can take a while. Work already handed to the
// main thread may run after this object is gone, which is why those lambdas capture copies and
// never `this`.
DesktopSocial::~DesktopSocial() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool DesktopSocial::isLoggedIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return session_.id != 0;
}

int64_t DesktopSocial::playerId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return session_.id;
}

// Call it without holding mutex_, which is not recursive.
void DesktopSocial::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // The worker and waitIdle() sleep on the same condition, so waking just one could wake the
    // wrong one.
    wake_.notify_all();
}

// Must not be called from a job: busy_ stays true until that job returns, so the wait would not
// end. Idle covers the worker alone; calls it queued for the main thread may still be pending. It
// also returns once the object is stopping.
void DesktopSocial::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !busy_); });
}

bool DesktopSocial::isIdle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.empty() && !busy_;
}

void DesktopSocial::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            // Worked out anew on each pass. Only the login and logout jobs change the session id,
            // so polling starts or ends on the pass after them.
            const bool polling = session_.id != 0 && options_.pollSeconds > 0;
            if (polling) {
                const auto period = std::chrono::duration<double>(options_.pollSeconds);
                // False means the period passed with neither a job nor a stop, so a fetch is
                // queued like any other job. The period starts again whenever the queue runs
                // empty: with 20 seconds, the fetch comes 20 seconds after the last job.
                if (!wake_.wait_for(lock, period, [this] { return stopping_ || !jobs_.empty(); }))
                    jobs_.push_back([this] { fetchRequests(); });
            } else {
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            }
            // Back to the top, so that stopping_ and the queue are tested again before a job is
            // taken.
            continue;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop; otherwise waitIdle() could see an empty queue and no
        // busy worker just before the job starts.
        busy_ = true;
        // Jobs lock mutex_ themselves and may spend seconds on the network, during which the
        // game's thread must still get its answers.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        // Wakes waitIdle(), whose condition may now hold.
        wake_.notify_all();
    }
}

// True means that an HTTP answer arrived, whatever its status: a 404 or 500 also returns true, so
// callers test `status` as well. Without a completed transfer `status` stays 0. Takes mutex_
// briefly, so the caller must not hold it.
bool DesktopSocial::exchange(const std::string& method, const std::string& path, const std::string& body,
                             long& status, std::string& answer) {
    status = 0;
    answer.clear();
    if (options_.server.empty()) return false;
    std::string url = options_.server + path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!session_.token.empty()) url += "?access_token=" + session_.token;
    }
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    if (method != "GET") {
        // Replaces only the method's name; the body set below is what makes libcurl send data, so
        // a PUT carries its JSON just as a POST does.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        // libcurl keeps this pointer without copying, so `body` must live until the transfer is
        // done.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // The path only: the address carries the session's token.
    CorvelLog::uLog("[DesktopSocial] %s %s: %ld", method.c_str(), path.c_str(), status);
    return rc == CURLE_OK;
}

// Runs on the caller's thread and does not wait for the network. Operations that only start
// something leave `v` as the caller passed it. Arguments are copied out of `c` before a job is
// posted, since the job runs after this call has returned.
bool DesktopSocial::call(const JavaCall& c, JavaValue& v) {
    if (is(c, "justLogin")) {
        if (options_.server.empty() || options_.player.empty()) {
            CorvelLog::uLog("[DesktopSocial] no social server or player name; the login ends without a session");
            onMain([] { CppCaller::reactiveFacebookButtons(); });
        } else {
            post([this] { login(); });
        }
    } else if (is(c, "facebookLogout")) {
        post([this] { logout(); });
    } else if (is(c, "getIsLoggedIn")) {
        v.z = isLoggedIn();
    } else if (is(c, "getPlayerID")) {
        v.j = playerId();
    } else if (is(c, "getPlayerLevel")) {
        std::lock_guard<std::mutex> lock(mutex_);
        v.i = session_.level;
    } else if (is(c, "saveNewLevelOnFB")) {
        const int level = intArg(c, 0);
        // Without a session the level is dropped, not kept for a later login.
        if (isLoggedIn()) post([this, level] { saveLevel(level); });
    } else if (is(c, "getAccessToken")) {
        std::lock_guard<std::mutex> lock(mutex_);
        v.s = session_.token;
    } else if (is(c, "getUserInformation")) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string field = textArg(c, 0);
        if (field == "name" && session_.id != 0)
            v.s = session_.lastName.empty() ? session_.firstName : session_.firstName + " " + session_.lastName;
    } else if (is(c, "getUserTimeZone")) {
        v.i = 0;
    } else if (is(c, "tryRequestLives") || is(c, "openUIFacebookToRequestLivesFriendPicker")) {
        // The social network's own friend picker is the game's ask popup here.
        if (isLoggedIn()) onMain([] { CppCaller::showAskFriendsPopUp(); });
    } else if (is(c, "addIDToAskLivesRequest")) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Ids gather here one call at a time until sendAskLivesRequest takes the whole list.
        askList_.push_back(textArg(c, 0));
    } else if (is(c, "sendAskLivesRequest")) {
        std::vector<std::string> to;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Takes the ids and empties the list in one step, so the next batch starts clean. The
            // lock must end before post(), which takes the same mutex.
            to.swap(askList_);
        }
        post([this, to] { sendRequests("ASK", 11, to, 0); });
    } else if (is(c, "addIdToSendItemsArray")) {
        std::lock_guard<std::mutex> lock(mutex_);
        giveList_.push_back(textArg(c, 0));
    } else if (is(c, "openUIFacebookToGiveItems")) {
        std::vector<std::string> to;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            to.swap(giveList_);
        }
        const int tag = intArg(c, 0);
        post([this, to, tag] { sendRequests("GIVE", 11, to, tag); });
    } else {
        return false;
    }
    return true;
}

void DesktopSocial::login() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared first, so a failed login leaves no session and the login request carries no old
        // token.
        session_ = Session{};
    }
    Json::Value body(Json::objectValue);
    body["name"] = options_.player;
    long status = 0;
    std::string text;
    Json::Value doc;
    // The tests run left to right: the text is parsed only after a 200, and the members are read
    // only from an object.
    if (!exchange("POST", "/social/login", compact(body), status, text) || status != 200 || !parseObject(text, doc) ||
        !decimal(textOf(doc, "id")) || !engine::jsonText(doc, "token")) {
        CorvelLog::uLog("[DesktopSocial] login failed (%ld)", status);
        onMain([] { CppCaller::reactiveFacebookButtons(); });
        return;
    }
    Session s;
    s.id = std::strtoll(textOf(doc, "id").c_str(), nullptr, 10);
    s.token = textOf(doc, "token");
    s.firstName = textOf(doc, "firstName");
    s.lastName = textOf(doc, "lastName");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored before the next exchanges because exchange() takes the token from session_. From
        // here the game sees a session, with level 0 until the player's record is read.
        session_ = s;
    }
    Json::Value me, friends;
    if (exchange("GET", "/social/me", "", status, text) && status == 200 && parseObject(text, me))
        s.level = levelOf(me, "the player's own record");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        session_.level = s.level;
    }
    // A failed friend list counts as an empty one, so the login still completes.
    if (!exchange("GET", "/social/friends", "", status, text) || status != 200 || !parseObject(text, friends))
        friends = Json::Value(Json::objectValue);
    const std::string id = std::to_string(s.id);
    // One piece of work for the whole sequence, so the calls keep their order and the game hears
    // of the session before its friends.
    onMain([id, s, friends] {
        CppCaller::loginCallBack();
        CppCaller::userLoggedIn(id);
        CppCaller::syncronizePlayerLevel(id, s.level);
        CppCaller::setPlayer(id, s.firstName, s.lastName);
        const Json::Value& list = engine::jsonMember(friends, "friends");
        if (list.isArray()) {
            for (const Json::Value& f : list) {
                const std::string fid = textOf(f, "id");
                if (!f.isObject() || !decimal(fid)) {
                    CorvelLog::uLog("[DesktopSocial] a friend record without an id was skipped");
                    continue;
                }
                CppCaller::addFriend(fid, textOf(f, "firstName"), textOf(f, "lastName"));
                CppCaller::addFriendLevel(fid, levelOf(f, "a friend's record"));
            }
        }
        CppCaller::friendsInfoDownloadFinished();
        CppCaller::showFriendsPhotoOnWorldMap();
    });
    // Comes after the work above is posted, so the requests are queued behind the friends they may
    // refer to.
    fetchRequests();
}

// Purely local: the server is not told. Clearing the id also ends the polling, and emptying both
// lists keeps gathered ids out of the next session.
void DesktopSocial::logout() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        session_ = Session{};
        askList_.clear();
        giveList_.clear();
    }
    onMain([] { CppCaller::logoutCallBack(); });
}

void DesktopSocial::fetchRequests() {
    int64_t player = playerId();
    // Reached when a fetch runs without a session.
    if (player == 0) return;
    long status = 0;
    std::string text;
    Json::Value doc;
    if (!exchange("GET", "/social/requests", "", status, text) || status != 200 || !parseObject(text, doc)) return;
    // Parallel lists: entry i of each describes the same request. A record is therefore checked in
    // full before anything is added.
    std::vector<CppCaller::Text> ids, actions, dates;
    std::vector<int> items;
    // Holds the requests' own ids, whereas `ids` holds the senders'.
    Json::Value taken(Json::arrayValue);
    const Json::Value& list = engine::jsonMember(doc, "requests");
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        const Json::Value& r = list[i];
        const std::optional<int> item = engine::jsonInt(r, "itemId");
        const std::optional<int64_t> idRequest = engine::jsonInt64(r, "idRequest");
        const std::string from = textOf(r, "from");
        if (!r.isObject() || !decimal(from) || !item || !idRequest) {
            // Left on the host: an unusable record is not taken.
            CorvelLog::uLog("[DesktopSocial] a request record with a missing or unusable field was skipped");
            continue;
        }
        ids.emplace_back(from);
        items.push_back(*item);
        actions.emplace_back(textOf(r, "type"));
        dates.emplace_back(textOf(r, "date"));
        taken.append(Json::Int64(*idRequest));
    }
    if (ids.empty()) return;
    // The index of the last entry, not the count: three requests give 2.
    const int lastIndex = static_cast<int>(ids.size()) - 1;
    onMain([player, lastIndex, ids, items, actions, dates] {
        CppCaller::insertNewRequests(player, lastIndex, ids, items, actions, dates);
    });
    Json::Value body(Json::objectValue);
    body["ids"] = taken;
    // Tells the server which requests were taken, after they have been queued for the game.
    // Skipped records are not in the list.
    exchange("PUT", "/social/requests", compact(body), status, text);
}

// Runs for both kinds of request. With no usable id or no session nothing is sent and `delivered`
// stays false, yet the main-thread work is still posted. For example, {"12", "x"} sends only "12".
void DesktopSocial::sendRequests(const std::string& type, int itemId, std::vector<std::string> to, int tag) {
    std::vector<CppCaller::Text> sent;
    Json::Value list(Json::arrayValue);
    for (const std::string& id : to) {
        if (!decimal(id)) continue; // only ids go to the network
        list.append(id);
        sent.emplace_back(id);
    }
    long status = 0;
    std::string text;
    bool delivered = false;
    if (!list.empty() && playerId() != 0) {
        Json::Value body(Json::objectValue);
        body["type"] = type;
        body["itemId"] = itemId;
        body["to"] = list;
        delivered = exchange("POST", "/social/requests", compact(body), status, text) && status == 200;
    }
    const bool ask = type == "ASK";
    // The ask buttons come back whether or not the sending worked, so the player can try again. A
    // give that failed calls nothing.
    onMain([ask, delivered, itemId, tag, sent, type] {
        if (delivered) CppCaller::sendRequestToFriends(type, itemId, sent);
        if (ask) {
            CppCaller::reactiveAskForLivesButtons();
        } else if (delivered) {
            // The give dialog is done: the inbox's consumed asks go, or
            // the leaderboard row's button greys.
            if (tag == 1) CppCaller::eraseConsumedRequests();
            else CppCaller::disableLeaderboardButtonByTag(tag);
        }
    });
}

void DesktopSocial::saveLevel(int level) {
    Json::Value body(Json::objectValue);
    body["level"] = level;
    long status = 0;
    std::string text;
    Json::Value doc;
    // The session takes the level the server answers, not the one sent: if 30 is sent and 35 comes
    // back, getPlayerLevel gives 35. When the exchange fails the old level stays.
    if (exchange("POST", "/social/level", compact(body), status, text) && status == 200 && parseObject(text, doc)) {
        std::lock_guard<std::mutex> lock(mutex_);
        session_.level = levelOf(doc, "the saved level's answer");
    }
}
