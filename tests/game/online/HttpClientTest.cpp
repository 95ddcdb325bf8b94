// The game's HTTP client over real loopback HTTP against the development
// web service: completions on the main thread, one per frame, in order;
// failures with their status and body; stopped downloads; the worker's end.

#include "OnlineWorld.h"

#include <json/reader.h>

#include <algorithm>
#include <cstdio>

namespace {

// Copies of what a completion was given, with the thread and frame it ran on, so a test can check
// them after the callback has returned.
struct Seen {
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string tag;
    std::thread::id thread;
    int64_t frame = 0;
};

// Builds a GET request but does not send it. The callback keeps a reference to out, so the vector
// has to live until the request has completed or can no longer complete.
std::shared_ptr<GameHttpRequest> get(const std::string& url, const std::string& tag, std::vector<Seen>& out) {
    auto r = GameHttpRequest::create();
    r->setRequestType(GameHttpRequest::Type::GET);
    r->setUrl(url);
    r->setTag(tag);
    r->setResponseCallback([&out](GameHttpClient*, GameHttpResponse* resp) {
        // The values are listed in the order of the fields of Seen; a field added or moved there
        // has to be matched here.
        out.push_back({resp->isSucceed(), resp->getResponseCode(), resp->getResponseDataString(),
                       resp->getHttpRequest()->getTag(), std::this_thread::get_id(),
                       engine::Director::getInstance().getScheduler().frame()});
    });
    return r;
}

// The fixture's service has a slow path for the tests that need a transfer still running, and a
// small configuration document for those that need a quick answer.
class HttpClient : public OnlineWorld {
protected:
    void SetUp() override {
        ServerOptions o;
        o.faults.push_back({"/slow", Fault::Kind::Slow, 1.0});
        // The delay has to stay well above the 1500 ms that the destroy test allows, or a client
        // that waited for the transfer would pass too.
        o.slowMillis = 2500;
        o.configPath = "config.json";
        setUpWith(o);
        std::FILE* f = std::fopen(folder.file("config.json").c_str(), "w");
        // There is no newline at the end, because a test compares the body with exactly this text.
        std::fputs("{\"iwso\": true}", f);
        std::fclose(f);
    }
    std::string configUrl() const { return base + NocturnaServer::kConfigPath; }
};

} // namespace

// A null request must neither be counted as outstanding nor wake the dispatcher, which would then
// run with nothing to deliver.
TEST_F(HttpClient, NullRequestChangesNothing) {
    GameHttpClient* c = GameHttpClient::getInstance();
    c->send(nullptr);
    EXPECT_EQ(c->outstanding(), 0);
    EXPECT_TRUE(c->isDispatcherPaused());
}

TEST_F(HttpClient, AnswerReachesItsCompletionOnTheMainThread) {
    std::vector<Seen> seen;
    GameHttpClient::getInstance()->send(get(configUrl(), "config", seen));
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_TRUE(seen[0].succeed);
    EXPECT_EQ(seen[0].code, 200);
    EXPECT_EQ(seen[0].body, "{\"iwso\": true}");
    EXPECT_EQ(seen[0].tag, "config");
    // The test itself runs on the main thread and steps the frames, so its own thread id is the
    // one expected.
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
    settle();
    EXPECT_TRUE(GameHttpClient::getInstance()->isDispatcherPaused()) << "nothing outstanding: the dispatcher rests";
}

TEST_F(HttpClient, FailuresCarryStatusBodyAndError) {
    struct Case {
        const char* name;
        std::string url;
        long code;
        bool bodyExpected;
    };
    // Both 401 answers are complete HTTP exchanges, yet they count as failures and keep their
    // status and body. With nobody listening there is no status at all, which is reported as -1
    // with an empty body.
    const Case cases[] = {
        {"a call without a token", base + "/players/sync", 401, true},
        {"a token request without credentials", base + "/oauth/token?grant_type=client_credentials", 401, true},
        {"nobody listening", "http://127.0.0.1:1/x", -1, false},
    };
    for (const Case& c : cases) {
        std::vector<Seen> seen;
        GameHttpClient::getInstance()->send(get(c.url, c.name, seen));
        ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); })) << c.name;
        EXPECT_FALSE(seen[0].succeed) << c.name;
        EXPECT_EQ(seen[0].code, c.code) << c.name;
        EXPECT_EQ(!seen[0].body.empty(), c.bodyExpected) << c.name;
    }
}

TEST_F(HttpClient, AnAnswerLargerThanTheGameTakesFailsAndIsDropped) {
    // The service's configuration document, at the limit and one byte past it.
    const size_t limit = GameHttpClient::kMaxAnswerBytes;
    // The first size must be accepted whole and the second refused, which pins the limit as
    // inclusive.
    for (const size_t size : {limit, limit + 1}) {
        SCOPED_TRACE(size);
        {
            std::FILE* f = std::fopen(folder.file("config.json").c_str(), "w");
            const std::string chunk(64 * 1024, ' ');
            // The file is written in chunks of 64 KiB with a shorter last one: 65537 bytes would
            // be written as 65536 and then 1.
            for (size_t left = size; left > 0;) {
                const size_t n = std::min(left, chunk.size());
                std::fwrite(chunk.data(), 1, n, f);
                left -= n;
            }
            std::fclose(f);
        }
        std::vector<Seen> seen;
        GameHttpClient::getInstance()->send(get(configUrl(), "large", seen));
        ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen[0].succeed, size <= limit);
        // An answer that is too large leaves an empty body, not one cut at the limit.
        EXPECT_EQ(seen[0].body.size(), size <= limit ? size : 0u);
    }
}

TEST_F(HttpClient, NotFoundKeepsItsBody) {
    // The configuration path with no document behind it answers 404 with a body.
    restartServer(ServerOptions{});
    std::vector<Seen> seen;
    GameHttpClient::getInstance()->send(get(configUrl(), "missing", seen));
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_FALSE(seen[0].succeed);
    EXPECT_EQ(seen[0].code, 404);
    Json::Value doc;
    std::istringstream in(seen[0].body);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, nullptr)) << seen[0].body;
    EXPECT_EQ(doc["error"].asString(), "no configuration document");
}

TEST_F(HttpClient, TwoAnswersOfOneFrameArriveOnConsecutiveFramesOldestFirst) {
    std::vector<Seen> seen;
    GameHttpClient* c = GameHttpClient::getInstance();
    c->send(get(configUrl(), "first", seen));
    c->send(get(configUrl(), "second", seen));
    // Both answers wait in the queue before any frame runs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This wait only sleeps and steps no frame, since a frame could already deliver the first
    // answer. The time limit keeps a lost answer from hanging the test; the ASSERT after it then
    // fails.
    while (c->queuedResponses() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(c->queuedResponses(), 2u);
    engine::Director::getInstance().stepFrame(); // the hook wakes the dispatcher
    engine::Director::getInstance().stepFrame();
    engine::Director::getInstance().stepFrame();
    // Three frames are enough: one to wake the dispatcher and one for each answer.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].tag, "first");
    EXPECT_EQ(seen[1].tag, "second");
    // A difference of exactly 1 shows that the two answers neither shared a frame nor left one
    // empty between them.
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
}

TEST_F(HttpClient, StoppedDownloadsNeverComplete) {
    std::vector<Seen> seen;
    GameHttpClient* c = GameHttpClient::getInstance();
    // The slow request goes first to keep the worker busy, so the other two are still queued when
    // the downloads are stopped.
    c->send(get(base + "/slow", "running", seen));
    c->send(get(configUrl(), "waiting-1", seen));
    c->send(get(configUrl(), "waiting-2", seen));
    // The worker is inside the slow transfer while the two wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c->stopDownloads();
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    // The condition is never true, so this just keeps the frames running for a while. A dropped
    // request that completed after all would be caught by the count below.
    pumpUntil([] { return false; }, 0.5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, "running") << "the transfer under way finishes and is dispatched";
    EXPECT_EQ(c->outstanding(), 0);
    EXPECT_TRUE(seenOn(NocturnaServer::kConfigPath).empty()) << "the dropped requests were never sent";
}

TEST_F(HttpClient, MethodsAndBodiesReachTheService) {
    struct Case {
        GameHttpRequest::Type type;
        const char* method;
        std::string body;
    };
    // The PUT body has a zero byte in the middle, so its length of 3 is given explicitly; a body
    // handled as a C string would arrive as just "x".
    const Case cases[] = {{GameHttpRequest::Type::POST, "POST", "{\"a\": 1}"},
                          {GameHttpRequest::Type::PUT, "PUT", std::string("x\0y", 3)},
                          {GameHttpRequest::Type::DELETE, "DELETE", ""}};
    for (const Case& c : cases) {
        // The record of requests is emptied for each case, so the check for exactly one request
        // counts this case alone.
        server->clearSeen();
        std::vector<Seen> seen;
        auto r = get(base + "/players/requests", c.method, seen);
        // get() has set the type to GET, so the real method has to be set after it and before
        // sending.
        r->setRequestType(c.type);
        if (!c.body.empty()) r->setRequestData(c.body.data(), c.body.size());
        GameHttpClient::getInstance()->send(r);
        ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); })) << c.method;
        auto got = seenOn("/players/requests");
        ASSERT_EQ(got.size(), 1u) << c.method;
        EXPECT_EQ(got[0].method, c.method);
        EXPECT_EQ(got[0].body, c.body) << c.method;
    }
}

TEST_F(HttpClient, DestroyEndsTheWorkerEvenDuringATransfer) {
    std::vector<Seen> seen;
    GameHttpClient::getInstance()->send(get(base + "/slow", "slow", seen));
    // The short sleep lets the worker get into the slow transfer, so that destroying the client
    // has something to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    GameHttpClient::destroyInstance();
    // libcurl looks at the quit flag at least once a second while it waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500))
        << "the running transfer is cut, not waited for";
    // hasInstance() is asked because getInstance() would make a new client, as it does further
    // down.
    EXPECT_FALSE(GameHttpClient::hasInstance());
    pumpUntil([] { return false; }, 0.1);
    // The cut request must not complete, even as a failure, though frames went on running after
    // the client was gone.
    EXPECT_TRUE(seen.empty());
    // A fresh client works again.
    GameHttpClient::getInstance()->send(get(configUrl(), "again", seen));
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0].tag, "again");
}

TEST_F(HttpClient, ClientOutlivesADirectorReset) {
    // The client has to exist before the reset; one created afterwards would simply attach to the
    // new Director and the test would show nothing.
    GameHttpClient::getInstance();
    engine::Director::reset(); // a new clock drops the dispatcher and the frame hook
    std::vector<Seen> seen;
    GameHttpClient::getInstance()->send(get(configUrl(), "after-reset", seen));
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_TRUE(seen[0].succeed);
}

TEST_F(HttpClient, HttpsPeerThatCannotBeVerifiedFails) {
    // Our service speaks plain HTTP; an https transfer to it must not
    // succeed (no certificate at all is the simplest unverifiable peer).
    std::vector<Seen> seen;
    GameHttpClient::getInstance()->send(
        get("https://127.0.0.1:" + std::to_string(server->port()) + NocturnaServer::kConfigPath, "tls", seen));
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_FALSE(seen[0].succeed);
    // The transfer ends before any HTTP answer, so the code is -1, the same as when nobody is
    // listening.
    EXPECT_EQ(seen[0].code, -1);
}
