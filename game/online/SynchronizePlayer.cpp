/*
 * Merges the server's sync answer into the saved game and works out which local scores the server
 * still lacks. An answer passes through levels, high scores and requests in that order, is then
 * saved and flushed, and ends with a scene reload told whether levels or scores changed. Scores
 * only rise and levels are only unlocked, so an older answer takes no progress away. Alongside
 * each score a mirror records what the server reported, and the difference between the two is what
 * gets sent. Level rules and request storage are reached through replaceable hooks, with defaults
 * standing in until others are set.
 */
#include "game/online/SynchronizePlayer.h"

#include "engine/core/JsonRead.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/online/OnlineTargets.h"
#include "game/online/WebService.h"
#include "game/progress/SaveGame.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <sstream>

namespace {

SyncLevelHooks& defaultLevelHooks() {
    static SyncLevelHooks h;
    return h;
}
ServerRequestSink& defaultSink() {
    static ServerRequestSink s;
    return s;
}
// Not owned: whoever sets a hook object must keep it alive while it is set. Null selects the
// default.
SyncLevelHooks* levelHooks = nullptr;
ServerRequestSink* requestSink = nullptr;

SyncLevelHooks& levels() { return levelHooks ? *levelHooks : defaultLevelHooks(); }
ServerRequestSink& sink() { return requestSink ? *requestSink : defaultSink(); }

// The web service's answers reach the merge through this handler.
class SyncHandler final : public SyncTarget {
public:
    void sync(const Json::Value& doc) override { SynchronizePlayer::sync(doc); }
    void synchronizeHighscores(const Json::Value& doc) override { SynchronizePlayer::synchronizeHighscores(doc); }
    Json::Value getNewHighscores() override { return SynchronizePlayer::getNewHighscores(); }
};

const Json::Value& field(const Json::Value& doc, const char* key) { return engine::jsonMember(doc, key); }

// On failure the output keeps its former value, so callers preset a default.
bool readInt(const Json::Value& v, int& out) {
    const std::optional<int> n = engine::jsonInt(v);
    if (!n) return false;
    out = *n;
    return true;
}

std::string textOf(const Json::Value& v) { return engine::jsonText(v).value_or(std::string()); }

int highestUnlocked() { return OnlineTargets::playerFacts().lastUnlockedLevel(); }

// The ids of requests already handed to the store, oldest first.
std::deque<int64_t> takenRequests() {
    // Reads the space-separated ids back in stored order; reading stops at the first piece that is
    // not a number.
    std::deque<int64_t> out;
    std::istringstream in(engine::SettingsStore::shared().getString(SynchronizePlayer::kTakenRequestsKey, ""));
    long long id = 0;
    while (in >> id) out.push_back(id);
    return out;
}

// Drops ids from the front, the oldest, until the limit is met; new ids must therefore be appended
// at the back.
void rememberTaken(std::deque<int64_t> ids) {
    while (static_cast<int>(ids.size()) > SynchronizePlayer::kRememberedRequests) ids.pop_front();
    std::string text;
    for (int64_t id : ids) {
        if (!text.empty()) text += ' ';
        text += std::to_string(id);
    }
    engine::SettingsStore::shared().setString(SynchronizePlayer::kTakenRequestsKey, text);
}

} // namespace

// ------------------------------------------------------------ the defaults

int SyncLevelHooks::secretLevelUnlock(int) { return 0; }
bool SyncLevelHooks::secretLevelHaveNextLevel(int) { return false; }
int SyncLevelHooks::targetScore(int) { return 0; }
void SyncLevelHooks::clearUnlockAnimation() {}
// Even without a scene to reload, the default calls removeLoading(), as sync() ends here whether
// or not anything changed.
void SyncLevelHooks::reloadScene(bool) { FacebookCaller::removeLoading(); }

int ServerRequestSink::heldRequests() { return 0; }
// Returning false makes synchronizeRequests() stop before it remembers the ids or asks for their
// deletion, so the requests can be offered again.
bool ServerRequestSink::insertNewRequests(int64_t, const std::vector<ServerRequest>& requests, int) {
    CorvelLog::uLog("[SynchronizePlayer] %d requests: no request store yet; left on the service",
                    static_cast<int>(requests.size()));
    return false;
}

// ------------------------------------------------------------------ set-up

void SynchronizePlayer::install() {
    // Static because OnlineTargets keeps the pointer for the rest of the process; installing twice
    // sets the same object.
    static SyncHandler handler;
    OnlineTargets::setSync(&handler);
}

void SynchronizePlayer::setLevelHooks(SyncLevelHooks* hooks) { levelHooks = hooks; }
void SynchronizePlayer::setRequestSink(ServerRequestSink* s) { requestSink = s; }

// Two separate ranges share one numbering: ordinary levels count from 1, secret ones from
// kSecretBase + 1. kSecretBase itself is no level.
bool SynchronizePlayer::isKnownLevel(int level) {
    return (level >= 1 && level <= SaveRecord::kLevels) ||
           (level > kSecretBase && level <= kSecretBase + SaveRecord::kSecretLevels);
}

int SynchronizePlayer::starsFor(int score, int targetScore) {
    if (targetScore <= 0 || score <= 0) return 0;
    // The score as a whole percentage of the target, rounded down: 2999 against 2000 gives 149,
    // one star, and 3000 gives 150, two stars. The 64-bit product matters because a score above
    // about 21 million times 100 would overflow an int.
    const int64_t p = int64_t{score} * 100 / targetScore;
    return p >= 200 ? 3 : p >= 150 ? 2 : p >= 100 ? 1 : 0;
}

// ------------------------------------------------------------------ login

void SynchronizePlayer::userLoggedIn(const std::string& id) {
    SaveGame* save = SaveGame::GetInstance();
    const std::string& last = save->getLastFacebookID();
    // A stored id of "default" does not count as another player, so the mirrors then stay as they
    // are.
    if (last != id && last != "default") {
        // Another player used this device: every local best score counts
        // as new for this one's account.
        CorvelLog::uLog("[SynchronizePlayer] another player than the last one; high-score mirrors reset");
        // Done before the sync call below, so that a comparison made from then on sees the cleared
        // mirrors. The new id is not stored here but in sync(), once an answer has been merged.
        save->deleteHighscoreMirror();
        save->flush();
    }
    WebService::syncPlayerStatus();
}

// ------------------------------------------------------------------- merge

void SynchronizePlayer::sync(const Json::Value& doc) {
    if (!doc.isObject()) {
        CorvelLog::uLog("[SynchronizePlayer] the sync answer is not a document; nothing merged");
        return;
    }
    // Levels go first because the score step fills in passed levels up to the highest unlocked
    // one, which this step may raise. Both results are kept in variables so that the second step
    // runs whatever the first returned.
    const bool levelsUnchanged = synchronizeLevels(doc);
    const bool scoresUnchanged = synchronizeHighscores(doc);
    synchronizeRequests(doc);
    SaveGame* save = SaveGame::GetInstance();
    const int64_t player = FacebookCaller::getPlayerID();
    // The id that userLoggedIn() compares with at the next login; without a positive player id the
    // former one stays.
    if (player > 0) save->setLastFacebookID(std::to_string(player));
    save->saveLevelsForAndroid();
    save->flush();
    reloadScene(!levelsUnchanged || !scoresUnchanged);
}

bool SynchronizePlayer::synchronizeLevels(const Json::Value& doc) {
    int serverLevel = 0;
    if (!readInt(field(doc, "currentLevel"), serverLevel)) serverLevel = 0;
    const int socialLevel = FacebookCaller::getPlayerLevel();
    // The higher of the two sources wins. A missing or unreadable "currentLevel" counts as 0,
    // leaving the social level to decide.
    const int target = std::max(serverLevel, socialLevel);
    if (target < 1 || target > kHighestLevelEntry) {
        if (target != 0) CorvelLog::uLog("[SynchronizePlayer] level %d is not in the game; no level changed", target);
        return true;
    }
    const int before = highestUnlocked();
    SaveGame* save = SaveGame::GetInstance();
    // Flags are indexed from 0, so a target of 3 unlocks entries 0, 1 and 2. Entries above the
    // target are not touched, so a lower server level locks nothing.
    for (int i = 0; i < target; ++i) {
        save->setLevelUnlocked(i, true);
        const int s = levels().secretLevelUnlock(i);
        // The hook answers with a secret level's number from 1, or 0 for none; the range check
        // keeps s - 1 within the saved flags.
        if (s >= 1 && s <= SaveRecord::kSecretLevels) save->setSecretLevelUnlocked(s - 1, true);
    }
    levels().clearUnlockAnimation();
    return target == before;
}

bool SynchronizePlayer::synchronizeHighscores(const Json::Value& doc) {
    SaveGame* save = SaveGame::GetInstance();
    bool unchanged = true;
    const Json::Value& list = field(doc, "highscores");
    std::vector<std::pair<int, int>> mirrors;
    if (list.isArray()) {
        for (const Json::Value& e : list) {
            // An entry that is no object or lacks "level" ends the whole list, whereas one with
            // unusable values is only skipped. Entries merged before the break still count.
            if (!e.isObject() || !e.isMember("level")) break;
            int level = 0, score = 0;
            if (!readInt(field(e, "level"), level) || !readInt(field(e, "score"), score) || score < 0 || !isKnownLevel(level)) {
                CorvelLog::uLog("[SynchronizePlayer] a high score the game cannot hold was ignored");
                continue;
            }
            // Noted even when the local score is higher: with 500 here and 300 on the server, the
            // mirror becomes 300 and getNewHighscores() goes on reporting the 500.
            mirrors.emplace_back(level, score);
            if (level < kSecretBase) {
                const int i = level - 1;
                if (save->getHighScore(i) < score) {
                    save->setHighScore(i, score);
                    // A remote target raised since cannot take stars away.
                    save->setStars(i, std::max(save->getStars(i), starsFor(score, levels().targetScore(level))));
                    unchanged = false;
                }
            } else {
                const int n = level - kSecretBase;
                if (save->getHighScoresSecret(n - 1) < score) {
                    save->setHighScoresSecret(n - 1, score);
                    // The target is asked for by full level number, while the save is indexed by n
                    // - 1.
                    save->setStarsSecret(n - 1, std::max(save->getStarsSecret(n - 1),
                                                         starsFor(score, levels().targetScore(level))));
                    save->setSecretLevelCompleted(n - 1, true);
                    // Secret level n sits at index n - 1, so index n is the one after it; the
                    // bound keeps the last secret level from unlocking an entry past the end.
                    if (levels().secretLevelHaveNextLevel(level) && n < SaveRecord::kSecretLevels)
                        save->setSecretLevelUnlocked(n, true);
                    unchanged = false;
                }
            }
        }
    }
    // A passed level without a score gets the least a pass is worth.
    const int last = std::min(highestUnlocked(), SaveRecord::kLevels + 1);
    // The upper bound is exclusive because the highest unlocked level is not yet passed: with
    // level 5 unlocked, 1 to 4 are filled. The cap of kLevels + 1 still lets the last ordinary
    // level be filled. Running after the merge, this touches only levels for which the server had
    // no score either.
    for (int level = 1; level < last; ++level) {
        if (save->getHighScore(level - 1) != 0) continue;
        const int target = levels().targetScore(level);
        // Without a known target there is no pass score to give; the default hooks answer 0, so
        // nothing is filled in with them.
        if (target <= 0) continue;
        save->setHighScore(level - 1, target);
        save->setStars(level - 1, std::max(save->getStars(level - 1), 1));
    }
    // Only scores the server sent are mirrored. A score filled in above gets no mirror here, so it
    // can still be reported as new, and it does not affect the returned flag.
    for (const auto& [level, score] : mirrors) save->setHighscoreMirror(level, score);
    return unchanged;
}

void SynchronizePlayer::synchronizeRequests(const Json::Value& doc) {
    const Json::Value& list = field(doc, "requests");
    if (!list.isArray() || list.empty()) return;
    if (sink().heldRequests() > kMaxHeldRequests) {
        CorvelLog::uLog("[SynchronizePlayer] the request store is full; requests stay on the service");
        return;
    }
    std::deque<int64_t> taken = takenRequests();
    // The deque keeps the age order needed for trimming; this set serves the lookups.
    std::set<int64_t> known(taken.begin(), taken.end());
    std::vector<ServerRequest> fresh;
    std::vector<int64_t> processed;
    // Requests beyond the limit are neither stored nor listed for deletion, so they are left for a
    // later sync.
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(list.size(), kMaxRequestsPerSync);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& e = list[i];
        if (!e.isObject()) break;
        const std::optional<int64_t> id = engine::jsonInt64(field(e, "idRequest"), 1);
        if (!id) {
            CorvelLog::uLog("[SynchronizePlayer] a request without a usable id was skipped");
            continue;
        }
        const int64_t requestId = *id;
        // The same id twice in one answer is handled once; otherwise the store would receive it
        // twice.
        if (std::find(processed.begin(), processed.end(), requestId) != processed.end()) continue;
        // Listed before the check for known ids, so a request taken earlier is deleted again on
        // the service without being stored a second time.
        processed.push_back(requestId);
        if (known.count(requestId)) continue; // taken before; only its delete was lost
        ServerRequest r;
        r.idRequest = requestId;
        readInt(field(e, "idItemFK"), r.idItemFK);
        r.action = textOf(field(e, "action"));
        r.dateGenerated = textOf(field(e, "dateGenerated"));
        const Json::Value& from = field(e, "idFriendFacebook");
        // The sender may come as a number or as text; a value that does not read as an integer is
        // kept as its text.
        const std::optional<int64_t> fromId = engine::jsonInt64(from, int64_t{0});
        r.idFriendFacebook = fromId ? std::to_string(*fromId) : textOf(from);
        fresh.push_back(std::move(r));
    }
    if (!fresh.empty()) {
        const int64_t player = FacebookCaller::getPlayerID();
        // The store must accept the batch before anything is remembered or deleted. On refusal
        // this returns with every request, known ones included, still on the service. The last
        // argument is the index of the last entry: 3 requests pass 2.
        if (!sink().insertNewRequests(player, fresh, static_cast<int>(fresh.size()) - 1)) return;
        for (const ServerRequest& r : fresh) taken.push_back(r.idRequest);
        // Remembered before the delete is sent: if that call is lost, the next sync recognises the
        // ids and only repeats the delete.
        rememberTaken(std::move(taken));
    }
    WebService::deleteProcessedRequests(processed);
}

Json::Value SynchronizePlayer::getNewHighscores() {
    const SaveGame* save = SaveGame::GetInstance();
    Json::Value out(Json::arrayValue);
    for (int n = 1; n <= SaveRecord::kLevels; ++n) {
        const int score = save->getHighScore(n - 1);
        // Strictly greater, so a score the server already has is not sent again: 500 against a
        // mirror of 500 is left out, 501 is reported.
        if (score > save->getHighscoreMirrorForLevel(n)) {
            Json::Value e(Json::objectValue);
            e["level"] = n;
            e["score"] = score;
            out.append(e);
        }
    }
    for (int n = 1; n <= SaveRecord::kSecretLevels; ++n) {
        const int score = save->getHighScoresSecret(n - 1);
        if (score > save->getHighscoreMirrorForLevel(kSecretBase + n)) {
            Json::Value e(Json::objectValue);
            // Reported under the same offset numbering that synchronizeHighscores() reads, so the
            // server's answer finds its way back to the same secret level.
            e["level"] = kSecretBase + n;
            e["score"] = score;
            out.append(e);
        }
    }
    return out;
}

void SynchronizePlayer::reloadScene(bool changed) { levels().reloadScene(changed); }

void SynchronizePlayer::forgetTakenRequests() {
    // After this, a request the service still offers counts as new and goes to the store again,
    // even if it was taken before.
    engine::SettingsStore::shared().setString(kTakenRequestsKey, "");
}
