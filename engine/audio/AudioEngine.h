#pragma once
// Sound effects and background music.
//
// Names: the game names its sounds as "ButtonPressed.mp3"; the files are
// "<stem>.ogg" or "<stem>.wav". A name is resolved through
// Resources::fullPath by trying the exact name, then the stem + ".ogg",
// then the stem + ".wav". A name that resolves to nothing plays nothing and
// is logged once.
//
// Backends: SDL2_mixer, chosen on first use. When no audio device can be
// opened the engine says so once in the log and falls back to the null
// backend, so the game runs on without sound. The null backend plays
// nothing and records every call as a readable line (tests read calls()):
//   "preload X", "play X", "play X loop", "stop 3", "stopAll", "pauseAll",
//   "resumeAll", "pauseEffects", "resumeEffects", "music X loop", "music X",
//   "stopMusic", "pauseMusic", "resumeMusic", "musicVolume 0.50",
//   "effectsVolume 0.50"
// where X is the name as the game gave it and 3 an effect handle.
//
// Effect handles are positive and never reused within a run; stopping a
// handle whose sound has already ended (or was never played) does nothing.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;

class AudioEngine {
public:
    static AudioEngine& getInstance();

    // Switches to the recording null backend (and clears its record).
    void useNullBackend();
    // Tries SDL_mixer; false (null backend in use) when there is no device.
    bool useSdlBackend();
    bool isNullBackend();
    const std::vector<std::string>& calls();
    void clearCalls();

    void preloadEffect(const std::string& name);
    void unloadEffect(const std::string& name);
    // A handle (> 0), or 0 when nothing could be played.
    int playEffect(const std::string& name, bool loop = false);
    void stopEffect(int handle);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();

    void playBackgroundMusic(const std::string& name, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    void preloadBackgroundMusic(const std::string& name);

    // Effects and music together (the app going to the background).
    void pauseAll();
    void resumeAll();

    // 0..1, clamped; NaN leaves the volume as it was.
    void setMusicVolume(float volume);
    void setEffectsVolume(float volume);
    float getMusicVolume() const { return musicVolume_; }
    float getEffectsVolume() const { return effectsVolume_; }

    // The file a sound name stands for ("" when none), see the rule above.
    static std::string resolve(const std::string& name);
    // The search behind resolve(), every time.
    static std::string lookUp(const std::string& name);

    // Stops everything and closes the device (the app's exit).
    void end();

private:
    AudioEngine();
    ~AudioEngine();
    AudioBackend& backend();

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1, effectsVolume_ = 1;
};

} // namespace engine
