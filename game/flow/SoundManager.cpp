/*
 * Turns the saved sound and music switches into volumes and starts the game's music and effects. A
 * switch is changed in the save, applied to the audio engine and flushed in the same call. Delayed
 * effects travel on a node in the current layer, while the guarded effects depend on a repeating
 * timer that GetInstance keeps alive. Both kinds end in playEffect.
 */
#include "game/flow/SoundManager.h"

#include "engine/actions/Action.h"
#include "engine/audio/AudioEngine.h"
#include "game/flow/GameManager.h"
#include "engine/core/BusyFlag.h"
#include "game/progress/SaveGame.h"

namespace {
const char* const kGuardTimer = "guardReset";
}

SoundManager* SoundManager::GetInstance() {
    static BusyFlag busy("[Sound Manager]");
    // Never destroyed: the guard timer runs for the whole process.
    static std::shared_ptr<SoundManager>* instance = nullptr;
    BusyFlag::Hold hold(busy);
    if (!instance) {
        instance = new std::shared_ptr<SoundManager>(std::make_shared<SoundManager>());
        (*instance)->applySwitches();
        (*instance)->markRunning(true);
    }
    // A fresh clock (engine::Director::reset) forgets every timer.
    if (!(*instance)->isScheduled(kGuardTimer)) (*instance)->startGuardTimer();
    return instance->get();
}

SoundManager::SoundManager() = default;

void SoundManager::startGuardTimer() {
    // Cleared at once, because a timer lost in mid-window would otherwise leave effects blocked
    // until the new one first fires.
    guardPlayed_.fill(false);
    // The windows follow this timer, not each effect: one played shortly before a tick may play
    // again right after it.
    schedule([this](float) { guardPlayed_.fill(false); }, kGuardWindow, kGuardTimer);
}

void SoundManager::applySwitches() {
    const SaveGame* save = SaveGame::GetInstance();
    auto& audio = engine::AudioEngine::getInstance();
    audio.setEffectsVolume(save->getSoundState() ? 1.0f : 0.0f);
    audio.setMusicVolume(save->getMusicState() ? 1.0f : 0.0f);
    guardPlayed_.fill(false);
    // Forgets the old handles, so singlePlay will not try to stop them.
    guardId_.fill(0);
}

bool SoundManager::isSoundOn() const { return SaveGame::GetInstance()->getSoundState(); }
bool SoundManager::isMusicOn() const { return SaveGame::GetInstance()->getMusicState(); }

void SoundManager::soundClickOnOff() {
    SaveGame* save = SaveGame::GetInstance();
    auto& audio = engine::AudioEngine::getInstance();
    if (save->getSoundState()) {
        save->setSoundState(false);
        audio.setEffectsVolume(0);
    } else {
        save->setSoundState(true);
        // The volume must be up before the click is played, or the click would be silent.
        audio.setEffectsVolume(1);
        playEffect(kButtonSound);
    }
    save->flush();
}

void SoundManager::musicBackgroundOnOff() {
    SaveGame* save = SaveGame::GetInstance();
    auto& audio = engine::AudioEngine::getInstance();
    // The click follows the effects volume, so it sounds the same whether the music goes on or
    // off.
    playEffect(kButtonSound);
    const bool wasOn = save->getMusicState();
    save->setMusicState(!wasOn);
    audio.setMusicVolume(wasOn ? 0.0f : 1.0f);
    save->flush();
}

void SoundManager::playBackgroundMusic(const std::string& fileName) {
    // Asking for the current track again lets it run on instead of restarting it.
    if (fileName.empty() || fileName == music_) return;
    music_ = fileName;
    engine::AudioEngine::getInstance().playBackgroundMusic(fileName, true);
}

void SoundManager::stopBackgroundMusic() {
    // Without clearing the name, asking for the same track again would be taken as already
    // playing.
    music_.clear();
    engine::AudioEngine::getInstance().stopBackgroundMusic();
}

void SoundManager::playWithDelay(const std::string& fileName, float seconds) {
    GameManager* gm = GameManager::GetInstance();
    engine::Node* layer = nullptr;
    if (gm->inWorldMap()) layer = gm->getWorldMapLayer();
    else if (gm->inGameLayer()) layer = gm->getGameLayer();
    if (!layer) return;
    // Each call gets its own carrier, so several delayed sounds can wait side by side.
    auto carrier = engine::Node::create();
    layer->addChild(carrier);
    // Captured by value, since the caller's string may be gone when the delay ends.
    std::string name = fileName;
    carrier->runAction(engine::Sequence::of(engine::DelayTime::create(seconds < 0 ? 0 : seconds),
                                            engine::CallFunc::create([name] {
                                                SoundManager::GetInstance()->delayedPlay(name);
                                            }),
                                            engine::RemoveSelf::create()));
}

void SoundManager::delayedPlay(const std::string& name) { playEffect(name); }

void SoundManager::singlePlay(int type) {
    if (type < 1 || type > static_cast<int>(kGuarded.size())) return;
    const size_t i = static_cast<size_t>(type - 1);
    // A second request in the same window is dropped. In a later window, the handle kept from the
    // earlier start is used to cut that one off first.
    if (guardPlayed_[i]) return;
    guardPlayed_[i] = true;
    auto& audio = engine::AudioEngine::getInstance();
    if (guardId_[i] != 0) audio.stopEffect(static_cast<int>(guardId_[i]));
    guardId_[i] = playEffect(kGuarded[i]);
}

unsigned SoundManager::playEffect(const std::string& fileName) {
    const int handle = engine::AudioEngine::getInstance().playEffect(fileName);
    // Zero or negative handles all become 0, which singlePlay reads as nothing to stop.
    return handle > 0 ? static_cast<unsigned>(handle) : 0;
}
