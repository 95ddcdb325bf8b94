// The game's HTTP client in the browser: the same class, calls and queue as
// on the desktop (game/online/GameHttpClient.h), with the browser's fetch in
// place of the worker thread and libcurl. Transfers still run one at a time
// in the order sent; fetch answers on the main thread between frames, the
// answer is queued, and the frame's start hook un-pauses the dispatcher,
// which hands over at most one answer a frame as on the desktop.
//
// The page's origin must be allowed by the server (CORS); a transfer the
// browser refuses fails like one without an answer (status -1).

#include "game/online/GameHttpClient.h"

#include "engine/core/BusyFlag.h"
#include "engine/core/Director.h"

#include <emscripten/fetch.h>

#include <cstring>

namespace {

// Carries each request from send() through a queue to fetch and its answer back to the game's
// callback. startNextTransfer() takes the oldest request and hands it to fetch; onFetchDone()
// fills in the response, queues it, raises answerReady and starts the next transfer. A frame-start
// hook turns that flag into a resumed scheduler update, where dispatchResponseCallbacks() hands
// over one answer and pauses again once none wait. The queues live in Shared, which the client and
// the running fetch both own, so a late answer still finds them after the client is gone.
BusyFlag busy("GameHttpClient");
GameHttpClient* instance = nullptr;
std::string caPath; // the browser verifies HTTPS peers with its own store

// The frame-start hook reaches the client through this pointer instead of capturing it, because
// the hook is not removed when the client is destroyed. Null means there is no client to resume.
std::atomic<GameHttpClient*> liveClient{nullptr};

} // namespace

struct GameHttpClient::Shared {
    std::mutex requestMutex;
    std::deque<std::shared_ptr<GameHttpRequest>> requests;
    std::mutex responseMutex;
    std::deque<std::shared_ptr<GameHttpResponse>> responses;
    std::atomic<bool> quit{false};
    // Raised after an answer is queued and taken down by the frame-start hook, so one raise
    // resumes the dispatcher once, however many answers came in between.
    std::atomic<bool> answerReady{false};
    // The transfer under way (one at a time), with what fetch keeps
    // pointers to until it answers.
    std::shared_ptr<GameHttpResponse> current;
    // headerPointers points into these strings, so this list must be complete before the first
    // pointer is taken: a later push_back could move the strings.
    std::vector<std::string> headerText;
    std::vector<const char*> headerPointers;
    // Not null while a transfer is under way; startNextTransfer() relies on it to keep to one at a
    // time.
    emscripten_fetch_t* fetch = nullptr;

    static void onFetchDone(emscripten_fetch_t* f);
    static void startNextTransfer(const std::shared_ptr<Shared>& s);
};

// fetch's completions (success and error alike).
void GameHttpClient::Shared::onFetchDone(emscripten_fetch_t* f) {
    // The holder is the heap copy made in startNextTransfer(). Copying it before the delete keeps
    // the shared state alive to the end of this function, even if the client has already gone.
    auto* holder = static_cast<std::shared_ptr<GameHttpClient::Shared>*>(f->userData);
    std::shared_ptr<GameHttpClient::Shared> s = *holder;
    delete holder;
    s->fetch = nullptr;
    std::shared_ptr<GameHttpResponse> response = std::move(s->current);
    if (response && !s->quit.load()) {
        // A status of 0 means no HTTP answer came and becomes -1; a 404 stays 404.
        const long code = f->status > 0 ? static_cast<long>(f->status) : -1;
        response->setResponseCode(code);
        // As on the desktop: an answer larger than the game takes is a
        // failure, and none of it is kept.
        const bool tooLarge = f->numBytes > GameHttpClient::kMaxAnswerBytes;
        if (f->data && f->numBytes > 0 && !tooLarge)
            response->responseData().assign(f->data, f->data + static_cast<size_t>(f->numBytes));
        const size_t headerLength = emscripten_fetch_get_response_headers_length(f);
        if (headerLength > 0) {
            // One byte more than the headers for the closing zero, which the strlen below leaves
            // out of the stored text.
            std::vector<char> text(headerLength + 1, '\0');
            emscripten_fetch_get_response_headers(f, text.data(), text.size());
            response->responseHeader().assign(text.begin(), text.begin() + static_cast<long>(std::strlen(text.data())));
        }
        // Only 200 counts as success: a 204 fails with "HTTP status 204". An oversized answer
        // keeps its code of 200 but still fails.
        const bool ok = code == 200 && !tooLarge;
        response->setSucceed(ok);
        if (!ok) {
            if (tooLarge) {
                response->setErrorBuffer("the answer is larger than the game takes (" +
                                         std::to_string(GameHttpClient::kMaxAnswerBytes) + " bytes)");
            } else if (code > 0) {
                response->setErrorBuffer("HTTP status " + std::to_string(code));
            } else {
                response->setErrorBuffer(f->statusText[0] ? f->statusText : "no answer (refused by the browser or the network)");
            }
        }
        {
            std::lock_guard<std::mutex> lock(s->responseMutex);
            s->responses.push_back(std::move(response));
        }
        s->answerReady.store(true);
        engine::Director::wakeUp();
    }
    // Closing frees the fetch's data, so it comes after everything has been read from f.
    emscripten_fetch_close(f);
    if (!s->quit.load()) startNextTransfer(s);
}

void GameHttpClient::Shared::startNextTransfer(const std::shared_ptr<Shared>& s) {
    if (s->fetch || s->quit.load()) return;
    std::shared_ptr<GameHttpRequest> request;
    {
        std::lock_guard<std::mutex> lock(s->requestMutex);
        if (s->requests.empty()) return;
        request = std::move(s->requests.front());
        s->requests.pop_front();
    }
    auto response = std::make_shared<GameHttpResponse>(std::move(request));
    const GameHttpRequest& r = *response->getHttpRequest();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const char* method = nullptr;
    switch (r.getRequestType()) {
    case GameHttpRequest::Type::GET: method = "GET"; break;
    case GameHttpRequest::Type::POST: method = "POST"; break;
    case GameHttpRequest::Type::PUT: method = "PUT"; break;
    case GameHttpRequest::Type::DELETE: method = "DELETE"; break;
    case GameHttpRequest::Type::UNKNOWN: break;
    }
    // A request without a method is answered here as a failure, so its callback still runs. The
    // call below then goes on to the next request; each round removes one, so it ends at an empty
    // queue or a started transfer.
    if (!method) {
        response->setSucceed(false);
        response->setErrorBuffer("the request has no method");
        {
            std::lock_guard<std::mutex> lock(s->responseMutex);
            s->responses.push_back(std::move(response));
        }
        s->answerReady.store(true);
        startNextTransfer(s);
        return;
    }
    std::strncpy(attr.requestMethod, method, sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(kTimeoutForRead) * 1000;
    // "Name: value" lines become fetch's name, value pairs.
    s->headerText.clear();
    for (const std::string& line : r.getHeaders()) {
        const size_t colon = line.find(':');
        // A line with no colon, or with nothing before it, is left out. Only the first colon
        // splits: "Referer: a:b" gives "Referer" and "a:b".
        if (colon == std::string::npos || colon == 0) continue;
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        s->headerText.push_back(line.substr(0, colon));
        s->headerText.push_back(line.substr(v));
    }
    s->headerPointers.clear();
    for (const std::string& t : s->headerText) s->headerPointers.push_back(t.c_str());
    // fetch finds the end of the list by this null.
    s->headerPointers.push_back(nullptr);
    attr.requestHeaders = s->headerPointers.data();
    const std::vector<char>& body = r.getRequestData();
    if (r.getRequestType() == GameHttpRequest::Type::POST || r.getRequestType() == GameHttpRequest::Type::PUT) {
        attr.requestData = body.data();
        attr.requestDataSize = body.size();
    }
    attr.onsuccess = onFetchDone;
    attr.onerror = onFetchDone;
    // Owned by the transfer from here on; onFetchDone() deletes it.
    attr.userData = new std::shared_ptr<Shared>(s);
    // The response owns the request, so keeping it in current keeps the request alive during the
    // transfer. The local pointer is empty after the move, hence the URL is read through current.
    s->current = std::move(response);
    s->fetch = emscripten_fetch(&attr, s->current->getHttpRequest()->getUrl().c_str());
}

GameHttpClient* GameHttpClient::getInstance() {
    BusyFlag::Hold hold(busy);
    if (!instance) {
        instance = new GameHttpClient();
        liveClient.store(instance);
    }
    instance->ensureRegistered();
    return instance;
}

bool GameHttpClient::hasInstance() { return instance != nullptr; }

void GameHttpClient::destroyInstance() {
    BusyFlag::Hold hold(busy);
    if (!instance) return;
    // Cleared before the delete so that the frame-start hook cannot pick up a dying client. The
    // update is unscheduled first too, as its lambda holds the bare pointer.
    liveClient.store(nullptr);
    if (engine::Director::exists()) engine::Director::getInstance().getScheduler().unscheduleUpdate(instance);
    delete instance;
    instance = nullptr;
}

GameHttpClient::GameHttpClient() = default;

GameHttpClient::~GameHttpClient() {
    if (!shared_) return;
    // A transfer under way answers into the shared state it keeps, and its
    // answer is dropped.
    shared_->quit.store(true);
    std::lock_guard<std::mutex> a(shared_->requestMutex);
    std::lock_guard<std::mutex> b(shared_->responseMutex);
    shared_->requests.clear();
    shared_->responses.clear();
}

void GameHttpClient::ensureRegistered() {
    // The two lambdas below hold the token and registration_ only watches it, so it expires when
    // the director has dropped both, and the next call registers again.
    if (!registration_.expired()) return;
    auto& director = engine::Director::getInstance();
    auto token = std::make_shared<int>(0);
    registration_ = token;
    director.getScheduler().scheduleUpdate(this, 0, true, [this, token](float dt) { dispatchResponseCallbacks(dt); });
    director.getScheduler().pauseTarget(this);
    director.addFrameStartHook([token] {
        GameHttpClient* c = liveClient.load();
        if (!c || !c->shared_) return;
        if (!c->shared_->answerReady.exchange(false)) return;
        engine::Director::getInstance().getScheduler().resumeTarget(c);
    });
}

void GameHttpClient::ensureStarted() {
    if (shared_) return;
    shared_ = std::make_shared<Shared>();
}

void GameHttpClient::send(std::shared_ptr<GameHttpRequest> request) {
    if (!request) return;
    ensureRegistered();
    ensureStarted();
    // Counts requests sent but not yet handed over or dropped, including the one under way.
    ++outstanding_;
    {
        std::lock_guard<std::mutex> lock(shared_->requestMutex);
        shared_->requests.push_back(std::move(request));
    }
    Shared::startNextTransfer(shared_);
}

// The transfer under way is not cancelled. With one running, two queued and one answered,
// outstanding_ goes from 4 to 1, and the running one still reaches its callback.
void GameHttpClient::stopDownloads() {
    if (!shared_) return;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(shared_->requestMutex);
        dropped += shared_->requests.size();
        shared_->requests.clear();
    }
    {
        std::lock_guard<std::mutex> lock(shared_->responseMutex);
        dropped += shared_->responses.size();
        shared_->responses.clear();
    }
    outstanding_ -= static_cast<int>(dropped);
    if (outstanding_ < 0) outstanding_ = 0;
    if (outstanding_ == 0 && engine::Director::exists()) engine::Director::getInstance().getScheduler().pauseTarget(this);
}

void GameHttpClient::dispatchResponseCallbacks(float) {
    std::shared_ptr<GameHttpResponse> response;
    if (shared_) {
        // The lock ends before the callback runs, since a callback that calls stopDownloads()
        // takes the same mutex again.
        std::lock_guard<std::mutex> lock(shared_->responseMutex);
        if (!shared_->responses.empty()) {
            response = std::move(shared_->responses.front());
            shared_->responses.pop_front();
        }
    }
    if (response) {
        --outstanding_;
        GameHttpRequest* request = response->getHttpRequest();
        if (request && request->hasCallback()) {
            GameHttpRequest::Callback cb = request->getCallback();
            // The callback gets a bare pointer, and the client lets go of the response right
            // afterwards; what is needed later must be copied.
            cb(this, response.get());
        }
        response.reset();
    }
    // Looked up again because the callback may have changed the queue. With three answers waiting,
    // the update stays on for two more frames and pauses after the third.
    bool answerWaits = false;
    if (shared_) {
        std::lock_guard<std::mutex> lock(shared_->responseMutex);
        answerWaits = !shared_->responses.empty();
    }
    if (outstanding_ <= 0) outstanding_ = 0;
    if (outstanding_ == 0 || !answerWaits) engine::Director::getInstance().getScheduler().pauseTarget(this);
}

bool GameHttpClient::isDispatcherPaused() const {
    return engine::Director::getInstance().getScheduler().isTargetPaused(this);
}

// Counts only answers that wait for their callback, not requests still queued or under way.
size_t GameHttpClient::queuedResponses() const {
    if (!shared_) return 0;
    std::lock_guard<std::mutex> lock(shared_->responseMutex);
    return shared_->responses.size();
}

void GameHttpClient::setCaFile(const std::string& path) { caPath = path; }

std::string GameHttpClient::caFile() { return caPath; }

// The desktop's worker has no part in the browser.
void GameHttpClient::workerLoop(std::shared_ptr<Shared>) {}
