// Sound through SDL2_mixer: effects on mixing channels, music streamed from
// its file. Effect handles map to the channel they play on; a handle whose
// channel has moved on to another sound no longer stops anything.

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

constexpr int kChannels = 32;

int mixVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }

// While the sound device is looked for, the sound libraries under SDL
// (ALSA above all) print their own complaints to the terminal when there is
// no sound card. The game says it once in its log instead: the terminal's
// error stream is parked on /dev/null for that moment only.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) {
            if (saved_ >= 0) close(saved_);
            saved_ = -1;
        }
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

class SdlAudioBackend : public AudioBackend {
public:
    bool open(std::string& error) {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error = Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        opened_ = true;
        Mix_AllocateChannels(kChannels);
        owner_.assign(kChannels, 0);
        return true;
    }
    ~SdlAudioBackend() override {
        if (!opened_) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& entry : chunks_)
            if (entry.second) Mix_FreeChunk(entry.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void preload(const std::string&, const std::string& path) override { chunk(path); }
    void unload(const std::string&, const std::string& path) override {
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return;
        if (it->second) Mix_FreeChunk(it->second); // halts the channels playing it
        chunks_.erase(it);
    }
    int play(const std::string& name, const std::string& path, bool loop, int handle) override {
        Mix_Chunk* c = chunk(path);
        if (!c) return 0;
        const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (ch < 0 || ch >= static_cast<int>(owner_.size())) {
            // Every channel busy: a sound effect more or less is not worth more.
            return 0;
        }
        if (effectsPaused_) Mix_Pause(ch);
        owner_[static_cast<size_t>(ch)] = handle;
        (void)name;
        return handle;
    }
    void stop(int handle) override {
        for (size_t ch = 0; ch < owner_.size(); ++ch) {
            if (owner_[ch] != handle) continue;
            owner_[ch] = 0;
            if (Mix_Playing(static_cast<int>(ch))) Mix_HaltChannel(static_cast<int>(ch));
        }
    }
    void stopAll() override {
        Mix_HaltChannel(-1);
        owner_.assign(owner_.size(), 0);
    }
    void pauseEffects() override {
        effectsPaused_ = true;
        Mix_Pause(-1);
    }
    void resumeEffects() override {
        effectsPaused_ = false;
        Mix_Resume(-1);
    }
    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            logOnce("Audio: cannot play " + name + " (" + path + "): " + Mix_GetError());
            return;
        }
        Mix_PlayMusic(music_, loop ? -1 : 1);
        if (musicPaused_) Mix_PauseMusic();
    }
    void stopMusic() override {
        Mix_HaltMusic();
        musicPaused_ = false;
    }
    void pauseMusic() override {
        musicPaused_ = true;
        Mix_PauseMusic();
    }
    void resumeMusic() override {
        musicPaused_ = false;
        Mix_ResumeMusic();
    }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
    void setMusicVolume(float v) override { Mix_VolumeMusic(mixVolume(v)); }
    void setEffectsVolume(float v) override { Mix_Volume(-1, mixVolume(v)); }

private:
    static void logOnce(const std::string& what) {
        static std::unordered_set<std::string> seen;
        if (seen.insert(what).second) engine::log("%s", what.c_str());
    }
    Mix_Chunk* chunk(const std::string& path) {
        if (path.empty()) return nullptr;
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) logOnce("Audio: cannot decode " + path + ": " + Mix_GetError());
        chunks_[path] = c; // a broken file is not retried
        return c;
    }

    bool opened_ = false;
    bool effectsPaused_ = false, musicPaused_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::vector<int> owner_; // handle per channel
    Mix_Music* music_ = nullptr;
};

} // namespace

std::unique_ptr<AudioBackend> createSdlAudioBackend(std::string& error) {
    auto b = std::make_unique<SdlAudioBackend>();
    if (!b->open(error)) return nullptr;
    return b;
}

} // namespace engine
