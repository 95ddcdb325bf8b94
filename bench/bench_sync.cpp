// Player synchronisation: the main thread's cost of merging one sync
// answer for a player with all 140 levels scored and 50 waiting requests
// (a frame is 16.7 ms; the merge should stay under 2 ms of the main
// thread's time; the saved game's flush at its end hands the save to the
// writer thread; BM_SyncAnswerWaitingForTheDisk shows what the frame paid
// when that flush waited for the disk), and the
// development service's syncs per second on two cores.

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/GameManager.h"
#include "game/online/OnlineConfig.h"
#include "game/online/SynchronizePlayer.h"
#include "game/online/WebService.h"
#include "game/progress/SaveGame.h"

#include "Server.h"
#include "TwoCores.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string tempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-bench-sync-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return ::mkdtemp(buf.data());
}

class KeptRequests : public ServerRequestSink {
public:
    int heldRequests() override { return 0; }
    bool insertNewRequests(int64_t, const std::vector<ServerRequest>& r, int) override {
        kept = r.size();
        return true;
    }
    size_t kept = 0;
};

Json::Value highscores(int base) {
    Json::Value list(Json::arrayValue);
    for (int n = 1; n <= 120; ++n) {
        Json::Value e(Json::objectValue);
        e["level"] = n;
        e["score"] = base + n;
        list.append(e);
    }
    for (int n = 1; n <= 20; ++n) {
        Json::Value e(Json::objectValue);
        e["level"] = 10000 + n;
        e["score"] = base + n;
        list.append(e);
    }
    return list;
}

// One sync answer merged: all levels, 140 raised scores, 50 new requests.
// Wall time on the main thread, the disk's wait included when it is there.
void syncAnswer(benchmark::State& state, bool waitForDisk) {
    const std::string dir = tempDir();
    engine::DataDir::setOverride(dir);
    engine::SettingsStore::reopenShared();
    engine::SettingsStore::shared().setBackgroundWrites(true); // as the game runs
    OnlineConfig::setConfigHost(""); // no download: the merge alone
    SaveGame::GetInstance()->reload();
    GameManager::installSyncHandlers();
    KeptRequests sink;
    SynchronizePlayer::setRequestSink(&sink);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Json::Value doc(Json::objectValue);
        doc["currentLevel"] = 121;
        doc["highscores"] = highscores(1000 * ++round);
        Json::Value requests(Json::arrayValue);
        for (int i = 0; i < 50; ++i) {
            Json::Value r(Json::objectValue);
            r["idRequest"] = Json::Int64(int64_t{round} * 100 + i);
            r["idItemFK"] = 11;
            r["action"] = "askLife";
            r["dateGenerated"] = "2026-12-24";
            r["idFriendFacebook"] = Json::Int64(2000000 + i);
            requests.append(r);
        }
        doc["requests"] = requests;
        // The writer has finished the last round's save (as it would have,
        // seconds apart, in the game).
        engine::SettingsStore::shared().waitForWrites();
        state.ResumeTiming();
        SynchronizePlayer::sync(doc);
        // A commit that waits for the disk, as the saved game's flush did.
        if (waitForDisk) engine::SettingsStore::shared().flush();
    }
    engine::SettingsStore::shared().waitForWrites();
    engine::SettingsStore::shared().setBackgroundWrites(false);
    if (sink.kept != 50) state.SkipWithError("the requests were not taken");
    SynchronizePlayer::setRequestSink(nullptr);
    engine::DataDir::clearOverride();
    std::filesystem::remove_all(dir);
}
void BM_SyncAnswerOnTheMainThread(benchmark::State& state) { syncAnswer(state, false); }
BENCHMARK(BM_SyncAnswerOnTheMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_SyncAnswerWaitingForTheDisk(benchmark::State& state) { syncAnswer(state, true); }
BENCHMARK(BM_SyncAnswerWaitingForTheDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The service alone on two cores: two keep-alive clients each syncing a
// player of their own with 140 scores.
void BM_ServerSyncsOnTwoCores(benchmark::State& state) {
    // Threads made from here on (the service's and the clients') inherit
    // the two cores.
    OnTwoCores pinned;

    const std::string dir = tempDir();
    NocturnaServer server;
    ServerOptions o;
    o.dbPath = dir + "/server.sqlite";
    o.clientId = OnlineConfig::clientId();
    o.clientSecret = OnlineConfig::clientSecret();
    o.logRequests = false;
    std::string err;
    if (!server.start(o, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::thread serving([&] { server.run(); });
    httplib::Client tokenClient("127.0.0.1", server.port());
    auto tok = tokenClient.Get("/oauth/token?grant_type=client_credentials",
                               {{"Authorization", "Basic " + WebService::base64(OnlineConfig::clientId() + ":" +
                                                                                OnlineConfig::clientSecret())}});
    const std::string token = tok ? tok->body.substr(tok->body.find(": \"") + 3, 32) : std::string();
    const std::string path = "/players/sync?access_token=" + token;
    auto bodyFor = [](int player) {
        Json::Value b(Json::objectValue);
        b["deviceInformation"]["corvelId"] = "c" + std::to_string(player);
        b["deviceInformation"]["persistentId"] = "p";
        b["deviceInformation"]["model"] = "m";
        b["playerInformation"]["accessToken"] = std::to_string(player) + ".token";
        b["playerInformation"]["facebookInfo"]["name"] = "Bench Witch";
        b["currentLevel"] = 121;
        b["highscores"] = highscores(player);
        b["requests"] = Json::Value(Json::arrayValue);
        return b.toStyledString();
    };
    const std::string bodies[2] = {bodyFor(1000001), bodyFor(1000002)};
    constexpr int kPerClient = 50;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int k = 0; k < 2; ++k) {
            clients.emplace_back([&, k] {
                httplib::Client cl("127.0.0.1", server.port());
                cl.set_keep_alive(true);
                cl.set_tcp_nodelay(true);
                for (int i = 0; i < kPerClient; ++i)
                    benchmark::DoNotOptimize(cl.Post(path.c_str(), bodies[k], "application/json"));
            });
        }
        for (auto& t : clients) t.join();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPerClient);
    server.stop();
    serving.join();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ServerSyncsOnTwoCores)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
