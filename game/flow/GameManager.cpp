/*
 * Implements the manager's single instance, its reset, the changes to the player's lives and two
 * progress lookups. Lives and scores are kept in SaveGame, and LifeClock holds the regeneration
 * period, so the life methods settle the clock first where the count decides something, then
 * change the save and flush it. Before main, a static initialiser hands callbacks to the
 * lower-level modules and the Java bridge, which reach the manager through them.
 */
#include "game/flow/GameManager.h"

#include "game/bridge/NativeTargets.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "engine/core/BusyFlag.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"

namespace {

// The Java side's questions about the global state.
class GameStateTarget final : public GameStateCalls {
public:
    bool inLoading() override { return GameManager::GetInstance()->inLoading(); }
    bool inWorldMap() override { return GameManager::GetInstance()->inWorldMap(); }
    bool inGameLayer() override { return GameManager::GetInstance()->inGameLayer(); }
    int currentLevel() override { return GameManager::GetInstance()->currentLevel; }
    int lastUnlockedLevel() override { return GameManager::GetInstance()->getLastUnlockedLevel(); }
    int score() override { return GameManager::GetInstance()->score(); }
    int levelHighScore() override { return GameManager::GetInstance()->getLevelHighScore(); }
    void setSocialPlayerId(int64_t playerId) override { GameManager::GetInstance()->socialPlayerId = playerId; }
};

// The folders below reach the global state only through the hooks they
// offer; it installs itself in them before main, whenever it is part of
// the program. The manager itself is still made on first use.
const bool hooksInstalled = [] {
    // The callbacks look the manager up when they are called, not when they are registered, so
    // registering them does not need the instance to exist yet.
    LevelDesign::setCurrentLevelOwner([] { return GameManager::GetInstance()->currentLevel; },
                                      [](int level) { GameManager::GetInstance()->currentLevel = level; });
    LifeClock::setLifeGiver([] { GameManager::GetInstance()->giveLife(); });
    Tutorial::setSessionFactsSource([] {
        const GameManager* gm = GameManager::GetInstance();
        return Tutorial::SessionFacts{gm->batTutorialPending, gm->lastLostLevel};
    });
    // Static because the bridge is given only its address and may use it for the rest of the
    // process.
    static GameStateTarget state;
    NativeTargets::setGameState(&state);
    GameManager::installSyncHandlers();
    return true;
}();

} // namespace

GameManager* GameManager::GetInstance() {
    static BusyFlag busy("[Game Manager]");
    static GameManager* instance = nullptr;
    BusyFlag::Hold hold(busy);
    if (!instance) instance = new GameManager();
    return instance;
}

void GameManager::reset() {
    // These three are set aside because the assignment below returns every member to its initial
    // value. They come from other parts that install them once, so a reset must not drop them; the
    // layer handles and level-screen hooks do go.
    std::function<void()> handler = std::move(livesChanged_);
    auto builders = std::move(builders_);
    ProgressReports reports = std::move(reports_);
    *this = GameManager();
    livesChanged_ = std::move(handler);
    builders_ = std::move(builders);
    reports_ = std::move(reports);
}

void GameManager::giveLife() {
    SaveGame* save = SaveGame::GetInstance();
    save->setUpLives(1);
    save->flush();
    // The life is already saved by now; outside the world map only the label refresh is skipped.
    if (inWorldMap() && livesChanged_) livesChanged_();
}

void GameManager::livesChanged() {
    if (inWorldMap() && livesChanged_) livesChanged_();
}

void GameManager::reduceLifes() {
    // Owed lives must be credited before the count is read, or the test for a full stock would use
    // an outdated number.
    LifeClock::checkLifes();
    SaveGame* save = SaveGame::GetInstance();
    if (save->getLives() > 0) {
        // Stamps the time only when leaving a full stock, and so before the decrement. Going from
        // 3 lives to 2 keeps the period already running; a new stamp would throw away the time
        // waited so far.
        if (save->getLives() == LifeClock::kMaxLives) LifeClock::saveCurrentTimeWithKey(LifeClock::kKey);
        save->setUpLives(-1);
    }
    save->flush();
}

void GameManager::resetLastLifeTime() {
    LifeClock::checkLifes();
    SaveGame* save = SaveGame::GetInstance();
    // Only a stock one short of full restarts the period; with fewer lives the running one
    // continues.
    if (save->getLives() == LifeClock::kMaxLives - 1) LifeClock::saveCurrentTimeWithKey(LifeClock::kKey);
    save->flush();
}

// Entries count from 0, so the count is also the level number: entries 0 to 4 open and 5 locked
// gives 5. The first locked entry ends the count, even if later ones are open.
int GameManager::getLastUnlockedLevel() const {
    const SaveGame* save = SaveGame::GetInstance();
    int n = 0;
    while (n < SaveRecord::kUnlockEntries && save->getLevelUnlocked(n)) ++n;
    return n;
}

int GameManager::getLevelHighScore(int level) const {
    const SaveGame* save = SaveGame::GetInstance();
    // Both tables start at 0: level 7 reads entry 6, and id kSecretLevelBase + 3 reads secret
    // entry 2.
    if (level > SaveGame::kSecretLevelBase) return save->getHighScoresSecret(level - SaveGame::kSecretLevelBase - 1);
    return save->getHighScore(level - 1);
}
