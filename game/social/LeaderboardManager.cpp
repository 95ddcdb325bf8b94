/*
 * Gets the scores of the current level, turns them into ranked rows and hands those to the popup's
 * strip through the hooks. An opening popup leads through checkForLeaderboard either to a kept
 * answer or to a web request whose answer comes back later in saveAndCreateLeaderboard; both ways
 * end in createLeaderboard. There the records are matched with the friend list, sorted, and cut
 * down to the rows by createFilteredArray. An answer can arrive after the popup has closed or
 * moved to another level, so both are checked before anything is shown. sendLive looks its row
 * number up in rows_, the same list that showRows received.
 */
#include "game/social/LeaderboardManager.h"

#include "engine/core/BusyFlag.h"
#include "engine/core/JsonRead.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/bridge/NativeTargets.h"
#include "game/online/DataSource.h"
#include "game/online/WebService.h"
#include "game/social/SocialManager.h"

#include <algorithm>
#include <optional>

namespace {

BusyFlag busy("LeaderboardManager");

class LeaderboardCallsHandler : public LeaderboardCalls {
public:
    void disableButtonByTag(int tag) override { LeaderboardManager::getInstance()->disableButtonByTag(tag); }
};

// A 64-bit id given as a number or as decimal text; false otherwise.
bool idOf(const Json::Value& v, std::string& out) {
    // Both forms end as plain decimal text, so the number 42 and the text "42" give one id, which
    // can be compared with the friends' ids and with those already seen.
    if (const std::optional<int64_t> n = engine::jsonInt64(v, int64_t{0})) {
        out = std::to_string(*n);
        return true;
    }
    const std::optional<std::string> text = engine::jsonText(v);
    if (text && FBFriend::isValidId(*text)) {
        out = *text;
        return true;
    }
    return false;
}

} // namespace

// Built on first use and never deleted, so the pointer that install() registers stays valid.
LeaderboardManager* LeaderboardManager::getInstance() {
    static LeaderboardManager* instance = nullptr;
    if (!instance) {
        BusyFlag::Hold hold(busy);
        if (!instance) instance = new LeaderboardManager();
    }
    return instance;
}

void LeaderboardManager::install() {
    static LeaderboardCallsHandler handler;
    NativeTargets::setLeaderboards(&handler);
    OnlineTargets::setLeaderboards(getInstance());
}

// Clears what the last popup showed but keeps the cached answers. With a login but an unfinished
// friend list nothing is asked for yet, because records of friends not listed are left out;
// facebookLoggedInCallback goes on from there once the list is complete.
void LeaderboardManager::requestLeaderboardInfo() {
    rows_.clear();
    records_.clear();
    playerIndex_ = 0;
    showing_ = false;
    if (!DataSource::GetInstance()->isWebServiceOn) return;
    if (FacebookCaller::isLoggedIn()) {
        if (SocialManager::GetInstance()->getFriendsInfoDownloadFinished()) checkForLeaderboard();
    } else if (hooks_.showLoggedOut) {
        hooks_.showLoggedOut();
    }
}

void LeaderboardManager::checkForLeaderboard() {
    if (hooks_.showSpinner) hooks_.showSpinner();
    const int level = currentLevel();
    // A hit does not move the entry, so the cache ages by arrival and not by use.
    for (const Leaderboard& l : leaderboards_) {
        if (l.level == level) {
            createLeaderboard(l.document);
            return;
        }
    }
    WebService::loadLeaderboardForLevel(level);
}

void LeaderboardManager::saveAndCreateLeaderboard(const Json::Value& doc) {
    const std::optional<int> known = engine::jsonInt(doc, "level");
    if (!known) {
        CorvelLog::uLog("[LeaderboardManager] an answer without a usable level was dropped");
        return;
    }
    const int level = *known;
    // One entry per level: a newer answer replaces an older one.
    std::erase_if(leaderboards_, [level](const Leaderboard& l) { return l.level == level; });
    // The front entry arrived first and goes first. Because the same level was removed above, a
    // repeat pushes nothing else out: with ten entries, one of them for level 5, a new answer for
    // level 5 leaves nine and then ten again.
    if (leaderboards_.size() >= kCacheSize) leaderboards_.pop_front();
    leaderboards_.push_back({doc, level});
    // An answer for level 7 that arrives while level 8 is open is kept for later and not drawn.
    if (level != currentLevel() || !popUpOpen()) return;
    rows_.clear();
    records_.clear();
    createLeaderboard(doc);
}

void LeaderboardManager::createLeaderboard(const Json::Value& doc) {
    if (!popUpOpen()) return;
    records_.clear();
    rows_.clear();
    SocialManager* social = SocialManager::GetInstance();
    const std::string playerId = std::to_string(FacebookCaller::getPlayerID());
    std::vector<std::string> seen;
    const Json::Value& list = engine::jsonMember(doc, "records");
    if (list.isArray()) {
        for (const Json::Value& e : list) {
            // An entry without the id member ends the reading, and the records taken before it
            // still count. An unusable value in a member that is there costs that one record
            // alone.
            if (!e.isObject() || !e.isMember("facebookId")) break;
            std::string id;
            // Scores are what a level can give: a whole number, not negative.
            const std::optional<int> score = engine::jsonInt(e, "score", 0);
            if (!idOf(engine::jsonMember(e, "facebookId"), id) || !score) {
                CorvelLog::uLog("[LeaderboardManager] a record without a usable id or score was skipped");
                continue;
            }
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
                CorvelLog::uLog("[LeaderboardManager] a second record of %s was skipped", id.c_str());
                continue;
            }
            FBFriendPtr who = social->getFriendByFacebookId(id);
            if (!who && id == playerId) who = social->getPlayer();
            if (!who) continue; // neither a friend nor the player
            seen.push_back(id);
            records_.push_back({who, *score, 0});
        }
    }
    // Set before the empty case as well, since the "be the first" message also counts as showing.
    showing_ = true;
    if (records_.empty()) {
        if (hooks_.showBeTheFirst) hooks_.showBeTheFirst();
        return;
    }
    shellSort(records_);
    createFilteredArray();
    if (hooks_.showRows) hooks_.showRows(rows_);
}

// Compares records a gap apart and exchanges them when the later score is higher. For six records
// the gaps are 3, 2 and 1, and passes at gap 1 repeat until one changes nothing. That last quiet
// pass proves that every neighbouring pair is in order.
void LeaderboardManager::shellSort(std::vector<LeaderboardRecord>& r) {
    const int n = static_cast<int>(r.size());
    int gap = n;
    bool exchanged = true;
    while (gap > 1 || exchanged) {
        gap = std::max(1, (gap + 1) / 2);
        exchanged = false;
        for (int j = 0; j + gap < n; ++j) {
            if (r[static_cast<size_t>(j)].score < r[static_cast<size_t>(j + gap)].score) {
                std::swap(r[static_cast<size_t>(j)], r[static_cast<size_t>(j + gap)]);
                exchanged = true;
            }
        }
        if (n < 2) break;
    }
}

// Needs records_ sorted already, because a rank is simply the index plus 1. When the player has no
// record playerIndex_ stays 0, which leads to the plain list of the first rows.
void LeaderboardManager::createFilteredArray() {
    const std::string playerId = std::to_string(FacebookCaller::getPlayerID());
    playerIndex_ = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        records_[i].rank = static_cast<int>(i) + 1;
        if (records_[i].fbFriend && records_[i].fbFriend->getId() == playerId) playerIndex_ = static_cast<int>(i);
    }
    rows_.clear();
    const int n = static_cast<int>(records_.size());
    auto take = [&](int i) {
        if (i >= 0 && i < n) rows_.push_back(records_[static_cast<size_t>(i)]);
    };
    if (playerIndex_ <= 4) {
        for (int i = 0; i < std::min(n, kMaxRows); ++i) take(i);
        return;
    }
    // Here the player's index is at least 5, so the lowest neighbour taken is index 3 and no row
    // appears twice. With ten records, index 7 gives ranks 1, 2, 3, 7, 8 and 9; the last index, 9,
    // has nobody below it and gives 1, 2, 3, 8, 9 and 10.
    for (int i = 0; i < 3; ++i) take(i);
    const int p = playerIndex_;
    if (p == n - 1) {
        take(p - 2);
        take(p - 1);
        take(p);
    } else {
        take(p - 1);
        take(p);
        take(p + 1);
    }
}

void LeaderboardManager::connectionError(int level) {
    // A failure for a level the player has left must not replace what the strip shows now.
    if (!popUpOpen() || level != currentLevel()) return;
    showing_ = true;
    if (hooks_.showConnectionError) hooks_.showConnectionError();
}

void LeaderboardManager::facebookLoggedInCallback() {
    if (!popUpOpen()) return;
    rows_.clear();
    records_.clear();
    checkForLeaderboard();
}

void LeaderboardManager::facebookLogin() { FacebookCaller::login(); }

void LeaderboardManager::deleteLeaderboardFromLevel(int) {
    const int level = currentLevel();
    std::erase_if(leaderboards_, [level](const Leaderboard& l) { return l.level == level; });
}

void LeaderboardManager::disableButtonByTag(int tag) {
    if (hooks_.disableButton) hooks_.disableButton(tag);
}

void LeaderboardManager::sendLive(int row) {
    // The rows can be cleared or replaced after the strip was drawn, so the number is checked
    // against the present list before it is used.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !rows_[static_cast<size_t>(row)].fbFriend) return;
    if (!FacebookCaller::hasConnectivity()) {
        GeneralCaller::showNoInternetMessage();
        return;
    }
    FacebookCaller::openUIFacebookToGiveItems({rows_[static_cast<size_t>(row)].fbFriend->getId()}, row);
}

// Unlike requestLeaderboardInfo this drops the kept answers too, so the next popup asks the web
// service again. The hooks stay set.
void LeaderboardManager::cleanUp() {
    leaderboards_.clear();
    records_.clear();
    rows_.clear();
    playerIndex_ = 0;
    showing_ = false;
}
