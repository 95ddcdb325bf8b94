// The social answers: the friends' levels, a level's leaderboard, the
// service's requests for the inbox, and a friend's photo bytes. Never a
// crash; a friend's level is one the game has or 0; a leaderboard shows at
// most six rows, ranked in order, of friends or the player only; the inbox
// holds at most 50 requests, sorted; a photo is 64 x 64 or the placeholder.
//
// Input: byte 0 picks the answer, the rest is its body.

#include "FuzzSupport.h"
#include "engine/core/JsonRead.h"
#include "engine/render/Texture.h"
#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/JavaBridge.h"
#include "game/online/DataSource.h"
#include "game/online/OnlineConfig.h"
#include "game/online/SynchronizePlayer.h"
#include "game/social/LeaderboardManager.h"
#include "game/social/PhotoDownloader.h"
#include "game/social/RequestManager.h"
#include "game/social/SocialManager.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kPlayer = 1000001;

class SilentJava : public JavaBackend {
public:
    JavaValue call(const JavaCall& c) override {
        JavaValue v;
        if (std::strcmp(c.method, "getIsLoggedIn") == 0) v.z = true;
        if (std::strcmp(c.method, "getPlayerID") == 0) v.j = kPlayer;
        return v;
    }
};

std::vector<FBFriendPtr> friends;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    JavaBridge::setBackend(std::make_shared<SilentJava>());
    engine::DataDir::setOverride(fuzz::scratch());
    OnlineConfig::setConfigHost("");
    engine::SettingsStore::reopenShared();
    DataSource::GetInstance()->isWebServiceOn = false;
    PhotoDownloader::setEnabled(false);
    SocialManager::install();
    RequestManager::install();
    SocialManager* social = SocialManager::GetInstance();
    social->setPlayer(FBFriend::create(std::to_string(kPlayer), false));
    for (const char* f : {"11", "12", "13", "9223372036854775807"}) {
        friends.push_back(FBFriend::create(f, false));
        social->addFriend(friends.back());
    }
    social->setFriendsInfoDownloadFinished(true);
    LeaderboardManager::Hooks& hooks = LeaderboardManager::getInstance()->hooks();
    hooks.currentLevel = [] { return 5; };
    hooks.popUpOpen = [] { return true; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    Json::Value doc;
    std::string error;
    const bool parsed = engine::readOutsideJson(body, doc, error);
    switch (data[0] % 4) {
    case 0: {
        if (!parsed) return 0;
        SocialManager::GetInstance()->updateFriendsLevels(doc);
        for (const FBFriendPtr& f : friends) FUZZ_CHECK(f->getLevel() >= 0 && f->getLevel() <= 10020);
        break;
    }
    case 1: {
        if (!parsed) return 0;
        LeaderboardManager* boards = LeaderboardManager::getInstance();
        boards->saveAndCreateLeaderboard(doc);
        FUZZ_CHECK(boards->rows().size() <= 6);
        for (size_t i = 0; i < boards->records().size(); ++i) {
            const LeaderboardRecord& r = boards->records()[i];
            FUZZ_CHECK(r.fbFriend);
            FUZZ_CHECK(r.score >= 0);
            FUZZ_CHECK(r.rank == static_cast<int>(i) + 1);
            if (i > 0) FUZZ_CHECK(boards->records()[i - 1].score >= r.score);
        }
        break;
    }
    case 2: {
        if (!parsed) return 0;
        // The requests of a sync answer, handed to the inbox.
        Json::Value answer(Json::objectValue);
        answer["requests"] = doc.isObject() ? engine::jsonMember(doc, "requests") : doc;
        SynchronizePlayer::synchronizeRequests(answer);
        RequestManager* inbox = RequestManager::getInstance();
        FUZZ_CHECK(inbox->getRequestCount() <= RequestManager::kSlots);
        for (int i = 0; i + 1 < RequestManager::kSlots; ++i)
            FUZZ_CHECK(!RequestManager::sortsBefore(inbox->slot(i + 1), inbox->slot(i)));
        if (inbox->getRequestCount() >= RequestManager::kSlots) {
            inbox->unload();
            SynchronizePlayer::forgetTakenRequests();
        }
        break;
    }
    default: {
        FBFriendPtr f = friends[size % friends.size()];
        f->deletePhoto();
        PhotoDownloader::photoArrived(f, std::vector<char>(body.begin(), body.end()));
        if (f->hasPhoto()) {
            FUZZ_CHECK(f->getPhotoTexture()->width() == PhotoDownloader::kPhotoSide);
            FUZZ_CHECK(f->getPhotoTexture()->height() == PhotoDownloader::kPhotoSide);
            FUZZ_CHECK(body.size() <= PhotoDownloader::kMaxPhotoBytes);
        }
        break;
    }
    }
    return 0;
}
