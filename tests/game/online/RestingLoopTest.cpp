// The game loop at rest with the online hooks in place (the HTTP client's,
// and the main-thread queue's as the game registers it): it sleeps while
// nothing happens, and an answer from the development service (real
// loopback HTTP) ends its rest. The SDL backend runs offscreen.

#include "OnlineWorld.h"

#include "OffscreenLoop.h"
#include "engine/core/Scene.h"
#include "game/bridge/MainThreadQueue.h"

namespace {

class RestingOnline : public OnlineWorld {
protected:
    void SetUp() override {
        ServerOptions o;
        o.faults.push_back({"/slow", Fault::Kind::Slow, 1.0});
        o.slowMillis = 300; // well within the longest rest
        setUpWith(o);
        MainThreadQueue::shared().clear();
        engine::Director& d = engine::Director::getInstance();
        d.setAnimationInterval(1.0 / 60.0);
        GameHttpClient::getInstance(); // its hook
        d.addFrameStartHook([] { MainThreadQueue::shared().drainForFrame(); });
        static const char key = 0;
        d.getScheduler().scheduleOnce([this](float) { farFired = true; }, &key, 600.0, "far");
    }
    void TearDown() override {
        MainThreadQueue::shared().clear();
        OnlineWorld::TearDown();
        engine::Director::getInstance().setBackend(nullptr);
    }
    void useSdl(bool steppedClock) { ASSERT_EQ(runOffscreenLoop(64, steppedClock), ""); }
    bool farFired = false;
};

} // namespace

TEST_F(RestingOnline, AnIdleGameSleepsThroughWithoutLookingAtItsHooks) {
    useSdl(true);
    engine::Director& d = engine::Director::getInstance();
    const int64_t rests = d.rests();
    const int64_t frame = d.getScheduler().frame();
    d.mainLoop(20 * 60); // twenty seconds of game time
    EXPECT_EQ(d.getScheduler().frame() - frame, 20 * 60);
    // One rest per longest rest, not ten a second.
    const int64_t slept = d.rests() - rests;
    EXPECT_GE(slept, static_cast<int64_t>(20 / engine::Director::kLongestRest) - 1);
    EXPECT_LE(slept, static_cast<int64_t>(20 / engine::Director::kLongestRest) + 2);
    EXPECT_TRUE(GameHttpClient::getInstance()->isDispatcherPaused());
    EXPECT_FALSE(farFired);
}

TEST_F(RestingOnline, AnAnswerEndsTheRestAndReachesItsCompletion) {
    useSdl(false);
    engine::Director& d = engine::Director::getInstance();
    bool done = false;
    long code = 0;
    std::thread::id ranOn;
    auto r = GameHttpRequest::create();
    r->setRequestType(GameHttpRequest::Type::GET);
    r->setUrl(base + "/slow"); // answered after 300 ms: the loop rests meanwhile
    r->setResponseCallback([&](GameHttpClient*, GameHttpResponse* resp) {
        done = true;
        code = resp->getResponseCode();
        ranOn = std::this_thread::get_id();
        engine::Director::getInstance().end();
    });
    GameHttpClient::getInstance()->send(r);
    const int64_t rests = d.rests(), wakeUps = d.wakeUps();
    d.mainLoop(); // until the completion ends it
    ASSERT_TRUE(done);
    EXPECT_GT(code, 0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_GE(d.wakeUps() - wakeUps, 1) << "the answer ended a rest";
    EXPECT_EQ(d.rests() - rests, d.wakeUps() - wakeUps) << "a rest ran out of time before the answer was taken";
    EXPECT_FALSE(farFired);
}

TEST_F(RestingOnline, ATransferStillOnItsWayLetsTheLoopRestUntilItsAnswer) {
    useSdl(false);
    engine::Director& d = engine::Director::getInstance();
    // A quick answer first, then a slow one: between the two completions
    // the loop rests, and the slow answer ends the rest.
    std::vector<std::string> done;
    int64_t wakeUpsAtQuick = -1, wakeUpsAtSlow = -1;
    auto request = [&](const std::string& path, int64_t& wakeUpsAt, bool last) {
        auto r = GameHttpRequest::create();
        r->setRequestType(GameHttpRequest::Type::GET);
        r->setUrl(base + path);
        r->setResponseCallback([&, path, last](GameHttpClient*, GameHttpResponse*) {
            done.push_back(path);
            wakeUpsAt = engine::Director::getInstance().wakeUps();
            if (last) engine::Director::getInstance().end();
        });
        return r;
    };
    GameHttpClient::getInstance()->send(request(NocturnaServer::kConfigPath, wakeUpsAtQuick, false));
    GameHttpClient::getInstance()->send(request("/slow", wakeUpsAtSlow, true));
    const int64_t rests = d.rests(), wakeUps = d.wakeUps();
    d.mainLoop();
    ASSERT_EQ(done, (std::vector<std::string>{NocturnaServer::kConfigPath, "/slow"}));
    EXPECT_GE(wakeUpsAtSlow - wakeUpsAtQuick, 1) << "the loop ran frame by frame while the slow answer was on its way";
    EXPECT_EQ(d.rests() - rests, d.wakeUps() - wakeUps) << "a rest ran out of time before an answer was taken";
    EXPECT_TRUE(GameHttpClient::getInstance()->isDispatcherPaused());
    EXPECT_EQ(GameHttpClient::getInstance()->outstanding(), 0);
}
