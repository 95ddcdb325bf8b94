// The online services on loopback: calls per second through the game's
// client and the development web service, the main thread's cost per frame
// while 100 answers are handed out (one per frame), and the service's
// requests per second on two cores.

#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/JavaBridge.h"
#include "game/online/DataSource.h"
#include "game/online/GameHttpClient.h"
#include "game/online/OnlineConfig.h"
#include "game/online/WebService.h"
#include "game/progress/SaveGame.h"

#include "Server.h"
#include "TwoCores.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The Java side for a benchmark: device facts, no log output.
class QuietJava : public JavaBackend {
public:
    JavaValue call(const JavaCall& c) override {
        JavaValue v;
        const std::string m = c.method;
        if (m == "getDeviceModel") v.s = "Bench Phone";
        else if (m == "hasConnectivity") v.z = true;
        return v;
    }
};

struct Loopback {
    std::string dir;
    NocturnaServer server;
    std::thread thread;
    std::string base;

    Loopback() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-bench-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = ::mkdtemp(buf.data());
        engine::DataDir::setOverride(dir);
        engine::SettingsStore::reopenShared();
        JavaBridge::setBackend(std::make_shared<QuietJava>());
        SaveGame::GetInstance()->reload();
        SaveGame::GetInstance()->setCorvelId("bench-corvel");
        SaveGame::GetInstance()->setPersistentId("bench-persistent");
        std::FILE* f = std::fopen((dir + "/data.json").c_str(), "w");
        std::fputs("{\"iwso\": true}", f);
        std::fclose(f);
        ServerOptions o;
        o.dbPath = dir + "/server.sqlite";
        o.configPath = dir + "/data.json";
        o.clientId = OnlineConfig::clientId();
        o.clientSecret = OnlineConfig::clientSecret();
        o.logRequests = false;
        std::string err;
        if (!server.start(o, err)) std::abort();
        thread = std::thread([this] { server.run(); });
        base = "http://127.0.0.1:" + std::to_string(server.port());
        OnlineConfig::setConfigHost("");
        DataSource* ds = DataSource::GetInstance();
        ds->isWebServiceOn = true;
        ds->serverAddress = base;
        engine::Director::reset();
    }
    ~Loopback() {
        GameHttpClient::destroyInstance();
        server.stop();
        thread.join();
        JavaBridge::setBackend(nullptr);
        engine::DataDir::clearOverride();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void pumpUntil(const std::function<bool()>& done) {
    while (!done()) {
        engine::Director::getInstance().stepFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// One GET of the configuration document, from send to completion.
void BM_ClientRoundTrip(benchmark::State& state) {
    Loopback net;
    int done = 0;
    for (auto _ : state) {
        auto r = GameHttpRequest::create();
        r->setRequestType(GameHttpRequest::Type::GET);
        r->setUrl(net.base + NocturnaServer::kConfigPath);
        r->setResponseCallback([&done](GameHttpClient*, GameHttpResponse*) { ++done; });
        const int before = done;
        GameHttpClient::getInstance()->send(r);
        pumpUntil([&] { return done > before; });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A whole web-service call: the token request, then the call and its answer.
void BM_WebServiceCall(benchmark::State& state) {
    Loopback net;
    for (auto _ : state) {
        WebService::checkDailyGift();
        pumpUntil([] { return GameHttpClient::getInstance()->outstanding() == 0; });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WebServiceCall)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The frames that hand out 100 answers already waiting: each frame runs one
// completion (a JSON parse of a small answer) and nothing more.
void BM_FrameWhileAnswersArrive(benchmark::State& state) {
    Loopback net;
    int64_t frames = 0, completions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameHttpClient* c = GameHttpClient::getInstance();
        int done = 0;
        for (int i = 0; i < 100; ++i) {
            auto r = GameHttpRequest::create();
            r->setRequestType(GameHttpRequest::Type::GET);
            r->setUrl(net.base + NocturnaServer::kConfigPath);
            r->setResponseCallback([&done](GameHttpClient*, GameHttpResponse* resp) {
                benchmark::DoNotOptimize(WebService::getResponseJson(resp));
                ++done;
            });
            c->send(r);
        }
        while (c->queuedResponses() < 100) std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        while (done < 100) {
            engine::Director::getInstance().stepFrame();
            ++frames;
        }
        completions += done;
    }
    state.counters["completions_per_frame"] = static_cast<double>(completions) / static_cast<double>(frames);
    // Timed seconds per frame (shown with its unit).
    state.counters["frame"] = benchmark::Counter(static_cast<double>(frames),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWhileAnswersArrive)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The service alone on two cores: two keep-alive clients posting the
// device report.
void BM_ServerOnTwoCores(benchmark::State& state) {
    // Threads made from here on (the service's and the clients') inherit
    // the two cores.
    OnTwoCores pinned;
    Loopback net;

    httplib::Client tokenClient("127.0.0.1", net.server.port());
    auto tok = tokenClient.Get("/oauth/token?grant_type=client_credentials",
                               {{"Authorization", "Basic " + WebService::base64(OnlineConfig::clientId() + ":" +
                                                                                OnlineConfig::clientSecret())}});
    const std::string token = tok ? tok->body.substr(tok->body.find(": \"") + 3, 32) : std::string();
    const std::string body =
        "{\"deviceInformation\": {\"corvelId\": \"c\", \"persistentId\": \"p\", \"model\": \"m\"}}";
    const std::string path = "/statistics/devices?access_token=" + token;
    constexpr int kPerClient = 200;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int k = 0; k < 2; ++k) {
            clients.emplace_back([&] {
                httplib::Client cl("127.0.0.1", net.server.port());
                cl.set_keep_alive(true);
                cl.set_tcp_nodelay(true);
                for (int i = 0; i < kPerClient; ++i) benchmark::DoNotOptimize(cl.Post(path.c_str(), body, "application/json"));
            });
        }
        for (auto& t : clients) t.join();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPerClient);
}
BENCHMARK(BM_ServerOnTwoCores)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
