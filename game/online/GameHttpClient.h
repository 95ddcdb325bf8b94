#pragma once
// The game's asynchronous HTTP client: one worker thread performs the
// transfers (libcurl's easy interface, one at a time, in the order sent),
// and the main thread gets the answers back through a per-frame dispatcher
// that runs at most one completion per frame. The web service, the remote
// configuration and the friends' photos all go through this one client.
//
// Threads: send(), stopDownloads(), the dispatcher and every completion run
// on the main thread; the worker touches only the two queues (each under its
// own mutex) and its own transfer. When the worker has queued an answer it
// raises an atomic flag and wakes the game loop if it rests
// (engine::Director::wakeUp); the frame's start hook sees it and un-pauses the
// dispatcher, which pauses itself again once no answer waits, so an idle
// client (or one whose transfer is still on its way) costs the frame one
// atomic read, and the loop may rest meanwhile.
//
// HTTPS peers are verified (certificate and host name). A CA bundle for a
// development server can be given with setCaFile().

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class GameHttpClient;
class GameHttpResponse;

class GameHttpRequest {
public:
    enum class Type { GET = 0, POST = 1, PUT = 2, DELETE = 3, UNKNOWN = 4 };
    // The completion: runs on the main thread with the client and the answer.
    using Callback = std::function<void(GameHttpClient* client, GameHttpResponse* response)>;

    static std::shared_ptr<GameHttpRequest> create() { return std::make_shared<GameHttpRequest>(); }

    void setRequestType(Type t) { requestType_ = t; }
    Type getRequestType() const { return requestType_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestData(const char* data, size_t size) { requestData_.assign(data, data + size); }
    void setRequestData(const std::string& body) { requestData_.assign(body.begin(), body.end()); }
    const std::vector<char>& getRequestData() const { return requestData_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }
    // Complete header lines, e.g. "Accept: application/json".
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // The completion as a member function of a shared target: the request
    // keeps a reference on the target until the request itself is released.
    template <class T>
    void setResponseCallback(std::shared_ptr<T> target, void (T::*selector)(GameHttpClient*, GameHttpResponse*)) {
        if (!target || !selector) {
            callback_ = nullptr;
            return;
        }
        callback_ = [target, selector](GameHttpClient* c, GameHttpResponse* r) { ((*target).*selector)(c, r); };
    }
    void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
    bool hasCallback() const { return static_cast<bool>(callback_); }
    const Callback& getCallback() const { return callback_; }
    // Runs on the main thread when the request is dropped without a
    // completion: downloads stopped, or the client ended (also while its
    // transfer was under way). Whoever must not lose the call keeps it
    // here; the handler must not send anything.
    void setDropHandler(std::function<void()> handler) { dropHandler_ = std::move(handler); }
    void runDropHandler() {
        std::function<void()> h = std::move(dropHandler_);
        dropHandler_ = nullptr;
        if (h) h();
    }

private:
    Type requestType_ = Type::UNKNOWN;
    std::string url_;
    std::vector<char> requestData_;
    std::string tag_;
    void* userData_ = nullptr;
    std::vector<std::string> headers_;
    Callback callback_;
    std::function<void()> dropHandler_;
};

class GameHttpResponse {
public:
    explicit GameHttpResponse(std::shared_ptr<GameHttpRequest> request) : request_(std::move(request)) {}

    GameHttpRequest* getHttpRequest() const { return request_.get(); }
    const std::shared_ptr<GameHttpRequest>& getHttpRequestPtr() const { return request_; }
    bool isSucceed() const { return succeed_; }
    const std::vector<char>& getResponseData() const { return responseData_; }
    std::string getResponseDataString() const { return std::string(responseData_.begin(), responseData_.end()); }
    const std::vector<char>& getResponseHeader() const { return responseHeader_; }
    std::string getResponseHeaderString() const {
        return std::string(responseHeader_.begin(), responseHeader_.end());
    }
    // The HTTP status; -1 when none was obtained.
    long getResponseCode() const { return responseCode_; }
    const std::string& getErrorBuffer() const { return errorBuffer_; }

    // Filled by the worker (and by tests that build an answer by hand).
    void setSucceed(bool v) { succeed_ = v; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setErrorBuffer(const std::string& text) { errorBuffer_ = text; }
    std::vector<char>& responseData() { return responseData_; }
    std::vector<char>& responseHeader() { return responseHeader_; }

private:
    std::shared_ptr<GameHttpRequest> request_;
    bool succeed_ = false;
    std::vector<char> responseData_;
    std::vector<char> responseHeader_;
    long responseCode_ = -1;
    std::string errorBuffer_;
};

class GameHttpClient {
public:
    static constexpr int kTimeoutForConnect = 30; // seconds
    static constexpr int kTimeoutForRead = 60;    // seconds, the whole transfer
    // The most an answer may hold: the game's largest (the configuration
    // document) is read up to 1 MB, a friend's photo up to 256 KB. A larger
    // answer ends its transfer as a failure before it can fill the memory.
    static constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;

    // The client, created on first use: the dispatcher is registered with
    // the frame loop and paused at once. The worker starts with the first
    // send().
    static GameHttpClient* getInstance();
    // Ends the worker (a transfer in flight is aborted), drops both queues
    // without completions (each dropped request's drop handler runs, the
    // aborted one's too) and releases the client. The next getInstance()
    // makes a fresh one.
    static void destroyInstance();
    static bool hasInstance();

    // Queues a request; null is ignored.
    void send(std::shared_ptr<GameHttpRequest> request);
    // Empties both queues: the requests still waiting and the answers not
    // yet dispatched never get a completion (their drop handlers run). A
    // transfer already running finishes and its answer is dispatched
    // normally.
    void stopDownloads();
    // Main-thread step of every frame while not paused: hands at most one
    // answer to its completion, and pauses itself when no answer waits.
    void dispatchResponseCallbacks(float delta);

    int getTimeoutForConnect() const { return timeoutForConnect_; }
    int getTimeoutForRead() const { return timeoutForRead_; }
    // Requests sent and not yet dispatched (dropped ones excluded).
    int outstanding() const { return outstanding_; }
    bool isDispatcherPaused() const;
    // Answers queued by the worker and not yet dispatched.
    size_t queuedResponses() const;

    // A CA bundle (PEM file) that verifies HTTPS peers besides the system's
    // store; empty for the system's store only. Takes effect on the next
    // transfer.
    static void setCaFile(const std::string& path);
    static std::string caFile();

    ~GameHttpClient();
    GameHttpClient(const GameHttpClient&) = delete;
    GameHttpClient& operator=(const GameHttpClient&) = delete;

private:
    struct Shared; // the queues, mutexes and flags the worker shares

    GameHttpClient();
    void ensureStarted();
    void ensureRegistered();
    static void workerLoop(std::shared_ptr<Shared> shared);
    // Takes every request still waiting and every answer not dispatched
    // out of the queues.
    std::vector<std::shared_ptr<GameHttpRequest>> takeQueued();

    const int timeoutForConnect_ = kTimeoutForConnect;
    const int timeoutForRead_ = kTimeoutForRead;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    int outstanding_ = 0;
    // Alive while our frame hook and update are registered with the current
    // director; a director reset drops both and this expires.
    std::weak_ptr<int> registration_;
};
