#include "game/start/NativeWiring.h"

#include "engine/settings/SettingsStore.h"
#include "game/bridge/NativeTargets.h"
#include "game/flow/GameManager.h"
#include "game/level/GameLayer.h"
#include "game/ui/RatingPopUp.h"
#include "game/ui/WorldMap.h"

namespace {

WorldMap* runningMap() {
    GameManager* gm = GameManager::GetInstance();
    return gm->inWorldMap() ? dynamic_cast<WorldMap*>(gm->getWorldMapLayer()) : nullptr;
}

GameLayer* runningLevel() {
    GameManager* gm = GameManager::GetInstance();
    return gm->inGameLayer() ? dynamic_cast<GameLayer*>(gm->getGameLayer()) : nullptr;
}

// The bridge has already waited the delays its calls ask for and checked
// the scene; a screen that went in the meantime is simply not reached.
class ScreenTargets : public ScreenCalls {
public:
    void showFriendsPhotos() override {
        if (WorldMap* map = runningMap()) map->showFriendsPhoto();
    }
    void reloadWorldMap() override {
        if (WorldMap* map = runningMap()) map->reloadWorldMap();
    }
    void backToWorldMap() override {
        if (GameLayer* level = runningLevel()) level->backToWorldMap();
    }
    void setGameWinShareButtonPressed(bool pressed) override {
        if (GameLayer* level = runningLevel()) level->setGameWinShareButtonPressed(pressed);
    }
    void setUnlockedBoosterShareButtonPressed(bool pressed) override {
        if (GameLayer* level = runningLevel()) level->setUnlockedBoosterShareButtonPressed(pressed);
    }
};

} // namespace

void NativeWiring::install() {
    static ScreenTargets screens;
    NativeTargets::setScreens(&screens);

    // The remote configuration keeps its values in the settings store; the
    // rating reads them there, with their defaults until one arrives.
    RatingPopUp::setSwitchesSource([] {
        const engine::SettingsStore& store = engine::SettingsStore::shared();
        RatingPopUp::Switches s;
        s.levelToCallRating = store.getInt("levelToCallRating", s.levelToCallRating);
        s.newRating = store.getBool("newRating", s.newRating);
        s.dummy = store.getBool("Dummy", s.dummy);
        return s;
    });

    WorldMapServices services = WorldMap::services();
    services.isWebServiceOn = [] { return NativeTargets::remoteSwitches().isWebServiceOn(); };
    services.showDailyGift = [] { return engine::SettingsStore::shared().getBool("ShowDailyGift", false); };
    services.playerSyncDelay = [] { return engine::SettingsStore::shared().getInt("playerSyncDelay", 30); };
    WorldMap::setServices(std::move(services));
}
