/*
 * Routes the web service's answers to replaceable handlers. Each target type has a slot with a
 * built-in fallback object and an optional pointer; setters change the pointer, and accessors
 * return a reference to whichever applies, so callers need no null check. The fallbacks are plain
 * instances of the base classes, whose methods are defined here. A handler that overrides just
 * some methods therefore inherits the default behaviour for the rest.
 */
#include "game/online/OnlineTargets.h"

#include "game/bridge/CorvelLog.h"
#include "game/progress/SaveGame.h"

namespace {

void notTaken(const char* what) {
    CorvelLog::uLog("[WebService] %s: nobody takes this answer yet; ignored", what);
}

// The pointer is not owned, so a handler must outlive its installation. T must be
// default-constructible and not abstract, since the fallback is a real T.
template <class T>
struct Slot {
    T fallback;
    T* handler = nullptr;
    T& get() { return handler ? *handler : fallback; }
};

// The slots are function statics, created on first use, so a setter may run before or after the
// first lookup without depending on start-up order.
Slot<SyncTarget>& syncSlot() { static Slot<SyncTarget> s; return s; }
Slot<FriendsTarget>& friendsSlot() { static Slot<FriendsTarget> s; return s; }
Slot<LeaderboardTarget>& boardSlot() { static Slot<LeaderboardTarget> s; return s; }
Slot<DailyGiftTarget>& giftSlot() { static Slot<DailyGiftTarget> s; return s; }
Slot<PlayerFacts>& factsSlot() { static Slot<PlayerFacts> s; return s; }

} // namespace

void SyncTarget::sync(const Json::Value&) { notTaken("player sync"); }
void SyncTarget::synchronizeHighscores(const Json::Value&) { notTaken("high-score sync"); }
// An empty array rather than a null value, so the result has the same JSON type as a real
// handler's answer.
Json::Value SyncTarget::getNewHighscores() { return Json::Value(Json::arrayValue); }

void FriendsTarget::updateFriendsLevels(const Json::Value&) { notTaken("friends' levels"); }
std::vector<int64_t> FriendsTarget::friendsIds() { return {}; }
int FriendsTarget::friendsCount() { return 0; }

void LeaderboardTarget::saveAndCreateLeaderboard(const Json::Value&) { notTaken("leaderboard"); }
void LeaderboardTarget::connectionError(int level) {
    CorvelLog::uLog("[WebService] leaderboard of level %d failed; no leaderboard screen yet", level);
}

// With these defaults the map counts as not shown and the popup as closed.
bool DailyGiftTarget::isWorldMapShown() { return false; }
bool DailyGiftTarget::isGiftPopUpOpen() { return false; }
bool DailyGiftTarget::checkTimeOut() { return false; }
void DailyGiftTarget::cancelPrize() { notTaken("daily gift cancel"); }
void DailyGiftTarget::givePrize() { notTaken("daily gift prize"); }
void DailyGiftTarget::checkTimeRemainingCallback(int64_t) { notTaken("daily gift time remaining"); }

int PlayerFacts::lastUnlockedLevel() {
    const SaveGame* save = SaveGame::GetInstance();
    // Counts the unbroken run of unlocked entries from index 0. With entries 0, 1 and 2 set and 3
    // clear the result is 3, even if entry 5 is set. Entry n belongs to level n + 1, so the count
    // is also the level number, and 0 means none is unlocked.
    int n = 0;
    while (n < SaveRecord::kUnlockEntries && save->getLevelUnlocked(n)) ++n;
    return n;
}

void OnlineTargets::setSync(SyncTarget* h) { syncSlot().handler = h; }
void OnlineTargets::setFriends(FriendsTarget* h) { friendsSlot().handler = h; }
void OnlineTargets::setLeaderboards(LeaderboardTarget* h) { boardSlot().handler = h; }
void OnlineTargets::setDailyGift(DailyGiftTarget* h) { giftSlot().handler = h; }
void OnlineTargets::setPlayerFacts(PlayerFacts* h) { factsSlot().handler = h; }

SyncTarget& OnlineTargets::sync() { return syncSlot().get(); }
FriendsTarget& OnlineTargets::friends() { return friendsSlot().get(); }
LeaderboardTarget& OnlineTargets::leaderboards() { return boardSlot().get(); }
DailyGiftTarget& OnlineTargets::dailyGift() { return giftSlot().get(); }
PlayerFacts& OnlineTargets::playerFacts() { return factsSlot().get(); }
