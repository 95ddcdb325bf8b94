#include "game/online/GameHttpClient.h"

#include "engine/core/Director.h"
#include "game/online/LogMask.h"
#include "engine/core/BusyFlag.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

BusyFlag busy("GameHttpClient");
GameHttpClient* instance = nullptr;
std::mutex caMutex;
std::string caPath;

// The client the frame hook wakes; hooks outlive a destroyed client.
std::atomic<GameHttpClient*> liveClient{nullptr};

// A chunk of an answer, kept while the answer stays within its limit;
// returning less than was given ends the transfer with a write error.
size_t appendWithin(char* data, size_t n, std::vector<char>& out, size_t limit) {
    if (n > limit - std::min(limit, out.size())) return 0;
    out.insert(out.end(), data, data + n);
    return n;
}
size_t appendBody(char* data, size_t size, size_t count, void* userp) {
    return appendWithin(data, size * count, *static_cast<std::vector<char>*>(userp), GameHttpClient::kMaxAnswerBytes);
}
size_t appendHeader(char* data, size_t size, size_t count, void* userp) {
    return appendWithin(data, size * count, *static_cast<std::vector<char>*>(userp), GameHttpClient::kMaxHeaderBytes);
}

} // namespace

struct GameHttpClient::Shared {
    std::mutex requestMutex;
    std::deque<std::shared_ptr<GameHttpRequest>> requests;
    std::mutex responseMutex;
    std::deque<std::shared_ptr<GameHttpResponse>> responses;
    std::mutex sleepMutex;
    std::condition_variable wake;
    std::atomic<bool> quit{false};
    // Raised by the worker when an answer is queued; the frame hook turns
    // it into an un-paused dispatcher on the main thread.
    std::atomic<bool> answerReady{false};
    // One error text for all transfers: the worker runs one at a time.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
};

namespace {

// A non-zero return makes libcurl abandon the transfer, so the join in the destructor need not
// wait out the read timeout.
int abortOnQuit(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* quit = static_cast<std::atomic<bool>*>(clientp);
    return quit->load() ? 1 : 0;
}

// One transfer, filled into `response`. True when it succeeded.
bool perform(const GameHttpRequest& request, GameHttpResponse& response, char* errorBuffer,
             std::atomic<bool>& quit, int connectTimeout, int readTimeout) {
    errorBuffer[0] = '\0';
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::strncpy(errorBuffer, "could not start a transfer", CURL_ERROR_SIZE - 1);
        response.setResponseCode(-1);
        return false;
    }
    curl_slist* headers = nullptr;
    bool ok = true;
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer));
    set(curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(readTimeout)));
    set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout)));
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    const std::string ca = GameHttpClient::caFile();
    if (!ca.empty()) set(curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str()));
    // Only the web's own schemes, also after a redirect.
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortOnQuit));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &quit));
    for (const std::string& line : request.getHeaders()) {
        curl_slist* grown = curl_slist_append(headers, line.c_str());
        if (!grown) {
            ok = false;
            break;
        }
        headers = grown;
    }
    if (headers) set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));
    set(curl_easy_setopt(curl, CURLOPT_URL, request.getUrl().c_str()));
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.responseData()));
    set(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader));
    set(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.responseHeader()));

    const std::vector<char>& body = request.getRequestData();
    switch (request.getRequestType()) {
    case GameHttpRequest::Type::GET:
        set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
        break;
    case GameHttpRequest::Type::POST:
        set(curl_easy_setopt(curl, CURLOPT_POST, 1L));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data()));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
        break;
    case GameHttpRequest::Type::PUT:
        set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT"));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data()));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
        break;
    case GameHttpRequest::Type::DELETE:
        set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"));
        set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
        break;
    case GameHttpRequest::Type::UNKNOWN:
        ok = false;
        std::strncpy(errorBuffer, "the request has no method", CURL_ERROR_SIZE - 1);
        break;
    }
    if (!ok && errorBuffer[0] == '\0') std::strncpy(errorBuffer, "the transfer could not be set up", CURL_ERROR_SIZE - 1);

    long code = -1;
    if (ok) {
        CURLcode done = curl_easy_perform(curl);
        if (done == CURLE_WRITE_ERROR) {
            // Our own limit ended it: what came is dropped, not half read.
            ok = false;
            std::snprintf(errorBuffer, CURL_ERROR_SIZE, "the answer is larger than the game takes (%zu bytes)",
                          GameHttpClient::kMaxAnswerBytes);
            response.responseData().clear();
        } else if (done != CURLE_OK) {
            ok = false;
            if (errorBuffer[0] == '\0') std::strncpy(errorBuffer, curl_easy_strerror(done), CURL_ERROR_SIZE - 1);
        }
        long status = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status != 0) {
            code = status;
        } else {
            ok = false;
        }
        if (code != 200) ok = false;
    }
    response.setResponseCode(code);
    if (!ok && errorBuffer[0] == '\0' && code > 0) {
        std::snprintf(errorBuffer, CURL_ERROR_SIZE, "HTTP status %ld", code);
    }
    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return ok;
}

} // namespace

GameHttpClient* GameHttpClient::getInstance() {
    BusyFlag::Hold hold(busy);
    if (!instance) {
        static std::once_flag curlInit;
        std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        instance = new GameHttpClient();
        liveClient.store(instance);
    }
    instance->ensureRegistered();
    return instance;
}

bool GameHttpClient::hasInstance() { return instance != nullptr; }

void GameHttpClient::destroyInstance() {
    GameHttpClient* ending = nullptr;
    {
        BusyFlag::Hold hold(busy);
        if (!instance) return;
        ending = instance;
        instance = nullptr;
        liveClient.store(nullptr);
        if (engine::Director::exists()) {
            engine::Director::getInstance().getScheduler().unscheduleUpdate(ending);
        }
    }
    // The drop handlers run in here, with no client left to send through.
    delete ending;
}

GameHttpClient::GameHttpClient() = default;

GameHttpClient::~GameHttpClient() {
    if (shared_) {
        shared_->quit.store(true);
        {
            std::lock_guard<std::mutex> lock(shared_->sleepMutex);
            shared_->wake.notify_all();
        }
        if (worker_.joinable()) worker_.join();
        // On the main thread, now the worker is gone: what never completed
        // (the aborted transfer is back at the front) is handed to its owner.
        for (const auto& request : takeQueued()) request->runDropHandler();
    }
}

std::vector<std::shared_ptr<GameHttpRequest>> GameHttpClient::takeQueued() {
    std::vector<std::shared_ptr<GameHttpRequest>> taken;
    if (!shared_) return taken;
    {
        std::lock_guard<std::mutex> lock(shared_->requestMutex);
        for (auto& r : shared_->requests) taken.push_back(std::move(r));
        shared_->requests.clear();
    }
    {
        std::lock_guard<std::mutex> lock(shared_->responseMutex);
        for (auto& r : shared_->responses)
            if (r->getHttpRequestPtr()) taken.push_back(r->getHttpRequestPtr());
        shared_->responses.clear();
    }
    return taken;
}

void GameHttpClient::ensureRegistered() {
    if (!registration_.expired()) return;
    auto& director = engine::Director::getInstance();
    // The two lambdas hold the token and the client keeps a weak reference, so the token expires
    // once the director has dropped both.
    auto token = std::make_shared<int>(0);
    registration_ = token;
    director.getScheduler().scheduleUpdate(this, 0, true, [this, token](float dt) { dispatchResponseCallbacks(dt); });
    director.getScheduler().pauseTarget(this);
    director.addFrameStartHook([token] {
        // Read through liveClient, not a captured this: after destroyInstance() and a new client,
        // an old and a new hook can both run, and whichever comes first resumes the current
        // client.
        GameHttpClient* c = liveClient.load();
        if (!c || !c->shared_) return;
        if (!c->shared_->answerReady.exchange(false)) return;
        engine::Director::getInstance().getScheduler().resumeTarget(c);
    });
}

void GameHttpClient::ensureStarted() {
    if (shared_) return;
    shared_ = std::make_shared<Shared>();
    shared_->quit.store(false);
    worker_ = std::thread(&GameHttpClient::workerLoop, shared_);
}

void GameHttpClient::send(std::shared_ptr<GameHttpRequest> request) {
    if (!request) return;
    ensureRegistered();
    ensureStarted();
    ++outstanding_;
    {
        std::lock_guard<std::mutex> lock(shared_->requestMutex);
        shared_->requests.push_back(std::move(request));
    }
    // Taken after requestMutex is released. The worker locks sleepMutex first and requestMutex
    // inside it, so holding both here in the other order could deadlock.
    std::lock_guard<std::mutex> lock(shared_->sleepMutex);
    shared_->wake.notify_one();
}

void GameHttpClient::stopDownloads() {
    if (!shared_) return;
    const std::vector<std::shared_ptr<GameHttpRequest>> dropped = takeQueued();
    outstanding_ -= static_cast<int>(dropped.size());
    if (outstanding_ < 0) outstanding_ = 0;
    if (outstanding_ == 0 && engine::Director::exists()) engine::Director::getInstance().getScheduler().pauseTarget(this);
    for (const auto& request : dropped) request->runDropHandler();
}

void GameHttpClient::dispatchResponseCallbacks(float) {
    std::shared_ptr<GameHttpResponse> response;
    if (shared_) {
        // The lock ends before the completion runs, because a completion may call methods such as
        // stopDownloads() that lock this mutex themselves.
        std::lock_guard<std::mutex> lock(shared_->responseMutex);
        if (!shared_->responses.empty()) {
            response = std::move(shared_->responses.front());
            shared_->responses.pop_front();
        }
    }
    if (response) {
        // Counted down before the completion, so outstanding() read there no longer includes the
        // answer being handled.
        --outstanding_;
        GameHttpRequest* request = response->getHttpRequest();
        if (request && request->hasCallback()) {
            // A copy: the completion may drop the last reference to its request.
            GameHttpRequest::Callback cb = request->getCallback();
            cb(this, response.get());
        }
        response.reset();
    }
    // Paused again while no answer waits (the worker's next one resumes it
    // through the frame's hook): a transfer still on its way lets the loop
    // rest until its answer wakes it.
    bool answerWaits = false;
    if (shared_) {
        std::lock_guard<std::mutex> lock(shared_->responseMutex);
        answerWaits = !shared_->responses.empty();
    }
    if (outstanding_ <= 0) outstanding_ = 0;
    // An answer that lands just after the check is not lost: the worker raises answerReady after
    // queueing, and the next frame's hook resumes the dispatcher.
    if (outstanding_ == 0 || !answerWaits) {
        engine::Director::getInstance().getScheduler().pauseTarget(this);
    }
}

bool GameHttpClient::isDispatcherPaused() const {
    return engine::Director::getInstance().getScheduler().isTargetPaused(this);
}

size_t GameHttpClient::queuedResponses() const {
    if (!shared_) return 0;
    std::lock_guard<std::mutex> lock(shared_->responseMutex);
    return shared_->responses.size();
}

void GameHttpClient::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(caMutex);
    caPath = path;
}

std::string GameHttpClient::caFile() {
    std::lock_guard<std::mutex> lock(caMutex);
    return caPath;
}

void GameHttpClient::workerLoop(std::shared_ptr<Shared> s) {
    while (!s->quit.load()) {
        std::shared_ptr<GameHttpRequest> request;
        {
            std::unique_lock<std::mutex> sleep(s->sleepMutex);
            {
                std::lock_guard<std::mutex> lock(s->requestMutex);
                if (!s->requests.empty()) {
                    request = std::move(s->requests.front());
                    s->requests.pop_front();
                }
            }
            if (!request) {
                // Checked and waited on with the sleep mutex held, so a
                // request sent in between is not missed.
                if (!s->quit.load()) s->wake.wait(sleep);
                continue;
            }
        }
        // The response takes the worker's reference: the worker must never
        // hold the last one (its completion target dies on the main thread).
        auto response = std::make_shared<GameHttpResponse>(std::move(request));
        const bool ok = perform(*response->getHttpRequest(), *response, s->errorBuffer, s->quit, kTimeoutForConnect, kTimeoutForRead);
        response->setSucceed(ok);
        if (!ok) response->setErrorBuffer(s->errorBuffer);
        if (s->quit.load()) {
            // Aborted by the client's end: back to the front of the queue,
            // so the main thread drops it like those that never started.
            std::lock_guard<std::mutex> lock(s->requestMutex);
            s->requests.push_front(response->getHttpRequestPtr());
            break;
        }
        {
            std::lock_guard<std::mutex> lock(s->responseMutex);
            s->responses.push_back(std::move(response));
        }
        s->answerReady.store(true);
        engine::Director::wakeUp(); // the frame it brings takes the answer
    }
    // What still waits is left to the client's destructor, on the main
    // thread: a request's completion target must never die here.
}
