// The player's progress merged after a social-network login: with the web
// service through SynchronizePlayer, without it from the level the social
// network keeps.

#include "game/flow/GameManager.h"

#include "engine/core/Node.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/NativeTargets.h"
#include "game/leveldata/LevelDesign.h"
#include "game/online/DataSource.h"
#include "game/online/SynchronizePlayer.h"
#include "game/online/WebService.h"
#include "game/progress/SaveGame.h"

#include <algorithm>

namespace {

constexpr double kMapReloadDelay = 0.1;

// Answers the synchronizer's questions from LevelDesign's tables and passes its results to the
// GameManager singleton.
class LevelHooks final : public SyncLevelHooks {
public:
    int secretLevelUnlock(int level) override { return LevelDesign::secretLevelUnlock(level); }
    bool secretLevelHaveNextLevel(int level) override { return LevelDesign::secretLevelHaveNextLevel(level); }
    int targetScore(int level) override { return LevelDesign::getTargetScore(level); }
    void clearUnlockAnimation() override { GameManager::GetInstance()->unlockAnimationPending = false; }
    void reloadScene(bool changed) override { GameManager::GetInstance()->progressSynced(changed); }
};

// The login's two native entry points. The social layer's own handler of
// these calls, once it exists, hands the same two on here.
class LoginCalls final : public SocialCalls {
public:
    // The login itself goes to SynchronizePlayer, while the level reported next to it goes to
    // GameManager, which decides whether the web service is used.
    void userLoggedIn(const std::string& id) override { SynchronizePlayer::userLoggedIn(id); }
    void syncronizePlayerLevel(const std::string& id, int levelFromSocial) override {
        GameManager::GetInstance()->syncronizePlayerLevel(id, levelFromSocial);
    }
};

void lockLevel(SaveGame* save, int n) {
    // n is 1-based; entry 121 has no stars or score.
    save->setLevelUnlocked(n - 1, false);
    // The last unlock entry has only its flag, so stars and score are written just for real
    // levels.
    if (n <= SaveRecord::kLevels) {
        save->setStars(n - 1, 0);
        save->setHighScore(n - 1, 0);
    }
}

} // namespace

void GameManager::installSyncHandlers() {
    // The objects are handed out by address and must outlive this call, hence static. A repeated
    // call installs the same two again.
    static LevelHooks hooks;
    static LoginCalls login;
    SynchronizePlayer::setLevelHooks(&hooks);
    NativeTargets::setSocial(&login);
}

void GameManager::progressSynced(bool changed) {
    // With a handler installed on the map, the handler gets the result and the loading notice is
    // not removed here. Otherwise the map and a level only drop the notice, and other scenes do
    // nothing.
    if (inWorldMap() && progressSynced_) {
        progressSynced_(changed);
    } else if (inWorldMap() || inGameLayer()) {
        FacebookCaller::removeLoading();
    }
}

void GameManager::syncronizePlayerLevel(const std::string& id, int levelFromSocial) {
    // With the web service on, both arguments go unused and the save is not touched here.
    if (DataSource::GetInstance()->isWebServiceOn) {
        WebService::loadPlayerStatus();
        return;
    }
    // A level the game does not have is taken as the highest there is.
    const int fromSocial = std::clamp(levelFromSocial, 0, SaveRecord::kUnlockEntries);
    // From here on only fromSocial is used: it lies between 0 and kUnlockEntries, so the loops
    // below stay inside the save's entries. A value of 0 means the network has no level.
    if (fromSocial != levelFromSocial)
        CorvelLog::uLog("[GameManager] the social network's level %d is out of range; %d used", levelFromSocial,
                        fromSocial);
    SaveGame* save = SaveGame::GetInstance();
    // Read before anything is changed, since the functions below need to know how far the device's
    // progress reached.
    const int level = getLastUnlockedLevel();
    const std::string& last = save->getLastFacebookID();
    // A last id of "default" counts as the same player, so progress made on the device is merged
    // rather than replaced.
    if (last == id || last == "default") {
        if (fromSocial > 0) {
            setLevelForOldPlayer(level, fromSocial);
            unlockSpecialLevels(fromSocial);
        } else {
            FacebookCaller::saveNewLevelOnFB(level);
        }
    } else {
        // Has to come before unlockSpecialLevels, which then reopens only the secret levels this
        // player has reached.
        lockAllSpecialLevels();
        unlockAnimationPending = false;
        if (fromSocial > 0) {
            // Points at the level before the highest open one, kept within the real levels: 10
            // gives 9, 1 stays 1, and 121 gives 120.
            currentLevel = std::max(1, std::min(fromSocial - 1, SaveRecord::kLevels));
            setLevelForAnotherPlayer(level, fromSocial);
            unlockSpecialLevels(fromSocial);
        } else {
            setLevelForNewPlayer(level);
            currentLevel = 1;
        }
    }
    // The new id is stored only after the choice above, which depends on the previous one.
    save->setLastFacebookID(id);
    callSaveWithDelay();

    if (inWorldMap()) {
        // Compares with the level from before the merge. Device 5 and network 8 gives true, and
        // the notice then stays up until the delayed progressSynced; otherwise it goes now.
        const bool raised = level < fromSocial;
        if (!raised) FacebookCaller::removeLoading();
        if (engine::Node* map = getWorldMapLayer()) {
            map->scheduleOnce([raised](float) { GameManager::GetInstance()->progressSynced(raised); }, kMapReloadDelay,
                              "syncronizePlayerLevel");
        }
    } else if (inGameLayer()) {
        FacebookCaller::removeLoading();
    }
}

// Merges upwards only. With device 5 and network 8, levels 5 to 7 are opened with at least one
// star, 8 is opened with its stars untouched, and scores stay. A lower network level is updated
// from the device instead, and equal levels change nothing.
void GameManager::setLevelForOldPlayer(int level, int levelFromSocial) {
    SaveGame* save = SaveGame::GetInstance();
    if (level < levelFromSocial) {
        // The lower bound of 1 keeps a level of 0 from giving index -1.
        for (int n = std::max(1, level); n < levelFromSocial; ++n) {
            save->setLevelUnlocked(n - 1, true);
            if (n <= SaveRecord::kLevels) save->setStars(n - 1, std::max(1, save->getStars(n - 1)));
        }
        save->setLevelUnlocked(levelFromSocial - 1, true);
        unlockAnimationPending = false;
    } else if (levelFromSocial < level) {
        FacebookCaller::saveNewLevelOnFB(level);
    }
}

// Replaces the device's progress. With device 10 and network 4, entries 5 to 11 are locked, 1 to 3
// become open with one star and no score, and 4 is open without stars.
void GameManager::setLevelForAnotherPlayer(int level, int levelFromSocial) {
    SaveGame* save = SaveGame::GetInstance();
    for (int n = levelFromSocial + 1; n <= std::min(level + 1, SaveRecord::kUnlockEntries); ++n) lockLevel(save, n);
    for (int n = 1; n < levelFromSocial; ++n) {
        save->setLevelUnlocked(n - 1, true);
        if (n <= SaveRecord::kLevels) {
            save->setStars(n - 1, 1);
            save->setHighScore(n - 1, 0);
        }
    }
    save->setLevelUnlocked(levelFromSocial - 1, true);
    if (levelFromSocial <= SaveRecord::kLevels) {
        save->setStars(levelFromSocial - 1, 0);
        save->setHighScore(levelFromSocial - 1, 0);
    }
}

void GameManager::setLevelForNewPlayer(int level) {
    SaveGame* save = SaveGame::GetInstance();
    // Locks one entry past the last open level, capped at the end of the table. The first level is
    // locked too, so it has to be reopened afterwards.
    for (int n = 1; n <= std::min(level + 1, SaveRecord::kUnlockEntries); ++n) lockLevel(save, n);
    save->setLevelUnlocked(0, true);
}

void GameManager::unlockSpecialLevels(int levelFromSocial) {
    SaveGame* save = SaveGame::GetInstance();
    int seen = 0;
    for (int j = 5; j <= levelFromSocial && seen < SaveRecord::kSecretLevels; ++j) {
        const int s = LevelDesign::secretLevelUnlock(j);
        if (s <= 0 || s > SaveRecord::kSecretLevels) continue;
        // Counts the secret levels found, including those already open, so the scan can stop early
        // once all have been met.
        ++seen;
        // An open secret level keeps its stars and score; only a newly opened one starts from
        // zero.
        if (save->getSecretLevelUnlocked(s - 1)) continue;
        save->setSecretLevelUnlocked(s - 1, true);
        save->setStarsSecret(s - 1, 0);
        save->setHighScoresSecret(s - 1, 0);
    }
}

void GameManager::lockAllSpecialLevels() {
    SaveGame* save = SaveGame::GetInstance();
    for (int i = 0; i < SaveRecord::kSecretLevels; ++i) {
        save->setSecretLevelUnlocked(i, false);
        save->setSecretLevelCompleted(i, false);
        save->setStarsSecret(i, 0);
        save->setHighScoresSecret(i, 0);
    }
}
