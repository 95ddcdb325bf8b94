#pragma once
// The sound switches, the music of each screen, effects after a delay and
// the few loud effects that must not stack when many pieces burst at once.
// Playback itself is the engine's audio engine; most screens play their
// effects straight through it (or through playEffect below).
//
// SoundManager is a node that never joins a scene: it runs by itself so
// that its guard timer keeps going for the whole process.

#include "engine/core/Node.h"

#include <array>
#include <memory>
#include <string>

class SoundManager : public engine::Node {
public:
    static constexpr double kGuardWindow = 0.3; // seconds
    static constexpr const char* kButtonSound = "ButtonPressed.mp3";
    // Guarded effects, types 1-3.
    static constexpr std::array<const char*, 3> kGuarded = {"CrystalBall.mp3", "MagicFire.mp3", "CrystalBall2.mp3"};
    // Screen music.
    static constexpr const char* kMapMusic = "NocturnaTheme.mp3";
    static constexpr const char* kMovesLevelMusic = "LevelMoves.mp3";
    static constexpr const char* kTimeLevelMusic = "LevelTime.mp3";

    // The singleton; made at start-up. It applies the saved "soundState" and
    // "musicState" as the effects and music volumes when made. (After
    // engine::Director::reset() the next call starts its timer again.)
    static SoundManager* GetInstance();

    // Effects on <-> off, stored as "soundState" and flushed. Turning them on
    // plays the click.
    void soundClickOnOff();
    // Music on <-> off, stored as "musicState" and flushed. The track keeps
    // playing at volume 0 while off.
    void musicBackgroundOnOff();
    bool isSoundOn() const;
    bool isMusicOn() const;

    // Starts `fileName` looping unless it is the track already playing.
    void playBackgroundMusic(const std::string& fileName);
    const std::string& getCurrentMusic() const { return music_; }
    // Stops the music; the next playBackgroundMusic starts its track anew.
    void stopBackgroundMusic();

    // Plays `fileName` once after `seconds`, on the layer of the current
    // scene (world map or level): when the scene goes, the sound goes too.
    // Nothing when neither scene is current.
    void playWithDelay(const std::string& fileName, float seconds);
    void delayedPlay(const std::string& name);

    // Plays guarded effect `type` (1-3) at most once per 0.3 s window; a new
    // start cuts off the previous instance of the same type. Other types:
    // nothing.
    void singlePlay(int type);

    // Re-reads the switches from the saved game and applies them as
    // volumes (start-up, a reloaded save).
    void applySwitches();

    // Plays an effect once through the audio engine; returns its id (0: none).
    static unsigned playEffect(const std::string& fileName);

    SoundManager(); // use GetInstance()

private:
    void startGuardTimer();

    std::string music_;
    std::array<unsigned, 3> guardId_{};
    std::array<bool, 3> guardPlayed_{};
};
