#include "game/flow/GameManager.h"

#include "game/progress/BusyFlag.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"

GameManager* GameManager::GetInstance() {
    static BusyFlag busy("[Game Manager]");
    static GameManager* instance = nullptr;
    BusyFlag::Hold hold(busy);
    if (!instance) instance = new GameManager();
    return instance;
}

void GameManager::reset() {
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
    if (inWorldMap() && livesChanged_) livesChanged_();
}

void GameManager::reduceLifes() {
    LifeClock::checkLifes();
    SaveGame* save = SaveGame::GetInstance();
    if (save->getLives() > 0) {
        if (save->getLives() == LifeClock::kMaxLives) LifeClock::saveCurrentTimeWithKey(LifeClock::kKey);
        save->setUpLives(-1);
    }
    save->flush();
}

void GameManager::resetLastLifeTime() {
    LifeClock::checkLifes();
    SaveGame* save = SaveGame::GetInstance();
    if (save->getLives() == LifeClock::kMaxLives - 1) LifeClock::saveCurrentTimeWithKey(LifeClock::kKey);
    save->flush();
}

int GameManager::getLastUnlockedLevel() const {
    const SaveGame* save = SaveGame::GetInstance();
    int n = 0;
    while (n < SaveRecord::kUnlockEntries && save->getLevelUnlocked(n)) ++n;
    return n;
}

int GameManager::getLevelHighScore(int level) const {
    const SaveGame* save = SaveGame::GetInstance();
    if (level > SaveGame::kSecretLevelBase) return save->getHighScoresSecret(level - SaveGame::kSecretLevelBase - 1);
    return save->getHighScore(level - 1);
}
