#pragma once
// What AudioEngine needs of a sound backend. Paths are resolved files;
// names are what the game asked for (the null backend records those).

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool isNull() const { return false; }
    virtual const std::vector<std::string>* record() const { return nullptr; }
    virtual void clearRecord() {}

    virtual void preload(const std::string& name, const std::string& path) = 0;
    virtual void unload(const std::string& name, const std::string& path) = 0;
    // Returns the handle to use (> 0) or 0.
    virtual int play(const std::string& name, const std::string& path, bool loop, int handle) = 0;
    virtual void stop(int handle) = 0;
    virtual void stopAll() = 0;
    virtual void pauseEffects() = 0;
    virtual void resumeEffects() = 0;
    virtual void playMusic(const std::string& name, const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual void pauseAll() {
        pauseEffects();
        pauseMusic();
    }
    virtual void resumeAll() {
        resumeEffects();
        resumeMusic();
    }
};

std::unique_ptr<AudioBackend> createNullAudioBackend();
// SDL_mixer on the default device; null with `error` set when it fails.
std::unique_ptr<AudioBackend> createSdlAudioBackend(std::string& error);

} // namespace engine
