/*
 * Answers the board's questions by forwarding them, so the host keeps no copy of score, moves or
 * end flags. Session calls go through session(), which asks the manager afresh each time; the
 * tutorial calls go to Tutorial's static functions. Pre-level boosters take two steps: the board
 * reads the choices, then reports which ones it placed, and only then is the inventory charged.
 */
#include "game/level/GameBoardHost.h"

#include "engine/core/Director.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/ItemsManager.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"

GameBoardHost::GameBoardHost() : manager_(GameManager::GetInstance()) {}

bool GameBoardHost::isLevelScreenCurrent() const { return manager_->inGameLayer(); }

float GameBoardHost::sizeM() const { return ::sizeM; }

engine::Size GameBoardHost::screenSize() const {
    // Both globals must be positive; if either is still zero, the director's visible size is used.
    if (screenW > 0 && screenH > 0) return {static_cast<float>(screenW), static_cast<float>(screenH)};
    return engine::Director::getInstance().getVisibleSize();
}

LevelSession& GameBoardHost::session() { return manager_->session(); }

int GameBoardHost::score() const { return session().score; }
// Changes the session alone; GameLayer overrides this and reduceMoves to go through GameManager.
void GameBoardHost::addScore(int points) { session().addScore(points); }
int GameBoardHost::movesLeft() const { return session().movesLeft; }
void GameBoardHost::reduceMoves() { session().reduceMoves(); }
bool GameBoardHost::levelOver() const { return session().levelOver; }
bool GameBoardHost::levelLost() const { return session().levelLost; }
bool GameBoardHost::bonusShown() const { return session().bonusShown; }
void GameBoardHost::setLevelOver(bool on) { session().levelOver = on; }
void GameBoardHost::setLevelLost(bool on) { session().levelLost = on; }
float GameBoardHost::secondsLeft() const { return session().secondsLeft; }
bool GameBoardHost::timeOver() const { return session().timeOver; }

void GameBoardHost::setSessionValues(int score, int movesLeft, float) {
    session().score = score;
    session().movesLeft = movesLeft;
}

bool GameBoardHost::tutorialShowing() const { return Tutorial::showTutorial(); }
std::vector<engine::Vec2> GameBoardHost::tutorialHighlight() const { return Tutorial::getHighlight(); }
std::vector<int> GameBoardHost::tutorialColors() const { return Tutorial::getLevelColors(); }

std::vector<engine::Vec2> GameBoardHost::tutorialSpecialElements() const {
    if (!Tutorial::containSpecialElement()) return {};
    return {engine::Vec2(5, 5)};
}

void GameBoardHost::timeBombExplosionEnd() { GameManager::GetInstance()->timeBombExplode(); }

BoardHost::PreLevelChoice GameBoardHost::chosenPreLevelBoosters() {
    const GameManager* gm = GameManager::GetInstance();
    return {gm->magicBookSelected, gm->fireCrystalSelected, gm->batSelected};
}

void GameBoardHost::spendPreLevelBoosters(const std::array<bool, 3>& placed, BoardHost& host) {
    // Indices into placed, in the same order as the choices returned by chosenPreLevelBoosters;
    // keep the two in step.
    enum PreLevel { kBook = 0, kFireCrystal = 1, kBat = 2 };
    GameManager* gm = GameManager::GetInstance();
    SaveGame* save = SaveGame::GetInstance();
    struct Choice {
        // A reference to GameManager's own flag, so clearing it below also changes the choice for
        // the next level.
        bool& chosen;
        int item;
        PreLevel placed;
    };
    // The rows are not in the order of placed, so each carries its own index.
    const Choice choices[] = {{gm->batSelected, ItemBat, kBat},
                              {gm->magicBookSelected, ItemMagicBook, kBook},
                              {gm->fireCrystalSelected, ItemFireCrystalBall, kFireCrystal}};
    for (const Choice& c : choices) {
        // A chosen booster that found no place costs nothing and stays chosen.
        if (!c.chosen || !placed[c.placed]) continue;
        const int held = save->getBoosterQuantity(c.item);
        // With 3 held, 2 are stored and the choice stays; with 1 held, 0 is stored and the choice
        // is cleared. With none held, nothing is written, but the choice is still cleared.
        if (held > 0) ItemsManager::setValuePlayerBoosters(c.item, held - 1);
        save->flush();
        host.boosterQuantityChanged(c.item);
        // Still chosen for the next level while some are left.
        if (save->getBoosterQuantity(c.item) <= 0) c.chosen = false;
    }
}
