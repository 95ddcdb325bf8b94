// The inbox's sort over any dates a friend can send: the records of the 50
// slots take the input's lines as dates (empty slots between them), and
// the same lines arrive again as new requests. The sort ends (a hang is a
// time-out), keeps every record, and leaves them in order: no slot sorts
// before the one above it, and the order is a strict weak one.
//
// Input: lines "date" (a line's first byte, mod 4, also picks its sender).

#include "FuzzSupport.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/JavaBridge.h"
#include "game/online/DataSource.h"
#include "game/online/OnlineConfig.h"
#include "game/social/RequestManager.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int64_t kPlayer = 1000001;

class SilentJava : public JavaBackend {
public:
    JavaValue call(const JavaCall&) override { return {}; }
};

std::vector<std::string> datesIn(const RequestManager* rm) {
    std::vector<std::string> d;
    for (int i = 0; i < RequestManager::kSlots; ++i)
        if (rm->slot(i).hasDate()) d.push_back(rm->slot(i).date);
    std::sort(d.begin(), d.end());
    return d;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    JavaBridge::setBackend(std::make_shared<SilentJava>());
    engine::DataDir::setOverride(fuzz::scratch());
    OnlineConfig::setConfigHost("");
    engine::SettingsStore::reopenShared();
    DataSource::GetInstance()->isWebServiceOn = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size && lines.size() < 60; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);

    RequestManager* rm = RequestManager::getInstance();
    rm->unload();
    rm->loadFBRequest(kPlayer);
    for (size_t k = 0; k < lines.size() && k < 50; ++k) {
        FBFriendRequest& r = rm->slot(static_cast<int>(k * 7 % 50));
        r.senderId = std::to_string(11 + (lines[k].empty() ? 0 : static_cast<unsigned char>(lines[k][0]) % 4));
        r.type = "GIVE";
        r.itemId = 11;
        r.date = lines[k];
    }
    const std::vector<std::string> before = datesIn(rm);
    rm->sortRequests();
    FUZZ_CHECK(datesIn(rm) == before);
    for (int i = 0; i + 1 < RequestManager::kSlots; ++i) {
        const FBFriendRequest& a = rm->slot(i);
        const FBFriendRequest& b = rm->slot(i + 1);
        FUZZ_CHECK(!RequestManager::sortsBefore(b, a));
        FUZZ_CHECK(!RequestManager::sortsBefore(a, a));
        FUZZ_CHECK(!(RequestManager::sortsBefore(a, b) && RequestManager::sortsBefore(b, a)));
    }

    // The same dates as new requests: the slots stay at most full, sorted.
    std::vector<FBFriendRequest> incoming;
    for (size_t k = 0; k < lines.size(); ++k) {
        FBFriendRequest r;
        r.senderId = std::to_string(20 + k % 7);
        r.type = k % 2 ? "GIVE" : "ASK";
        r.itemId = k % 3 ? 11 : 1;
        r.date = lines[k];
        incoming.push_back(r);
    }
    const int last = static_cast<int>(incoming.size()) - 1;
    rm->insertNewRequests(kPlayer, std::move(incoming), last);
    FUZZ_CHECK(rm->getRequestCount() <= RequestManager::kSlots);
    for (int i = 0; i + 1 < RequestManager::kSlots; ++i)
        FUZZ_CHECK(!RequestManager::sortsBefore(rm->slot(i + 1), rm->slot(i)));
    return 0;
}
