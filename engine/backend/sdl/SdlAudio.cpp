// Sound through SDL2_mixer: effects on mixing channels, music streamed from
// its file. Effect handles map to the channel they play on; a handle whose
// channel has moved on to another sound no longer stops anything.
//
// An effect is kept as its file's own compact bytes (a few kilobytes of Ogg)
// from the moment it is preloaded, and decoded to the mixer's samples only
// when it first plays. The long ones are decoded for each play and their
// samples let go once no channel plays them any more, so only the short
// ones (played again and again) keep their samples.

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

constexpr int kChannels = 32;
// Decoded samples above this size (about 3 s at 44.1 kHz stereo) are not kept
// once the effect has finished playing.
constexpr Uint32 kLongestKeptBytes = 512 * 1024;

// One sound effect: the file's bytes, and its samples once decoded.
struct Effect {
    std::vector<unsigned char> bytes; // empty: the file could not be read
    Mix_Chunk* samples = nullptr;
};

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
        for (auto& entry : effects_)
            if (entry.second.samples) Mix_FreeChunk(entry.second.samples);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void preload(const std::string&, const std::string& path) override { effect(path); }
    void unload(const std::string&, const std::string& path) override {
        auto it = effects_.find(path);
        if (it == effects_.end()) return;
        if (it->second.samples) Mix_FreeChunk(it->second.samples); // halts the channels playing it
        effects_.erase(it);
    }
    int play(const std::string& name, const std::string& path, bool loop, int handle) override {
        letGoOfFinishedLongEffects();
        Mix_Chunk* c = samples(path);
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
    // The effect's record, reading its file the first time (a file that
    // cannot be read is not tried again).
    Effect* effect(const std::string& path) {
        if (path.empty()) return nullptr;
        auto it = effects_.find(path);
        if (it != effects_.end()) return &it->second;
        Effect& e = effects_[path];
        std::ifstream in(path, std::ios::binary);
        if (in) e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (e.bytes.empty()) logOnce("Audio: cannot read " + path);
        return &e;
    }
    // The effect's samples, decoded from its bytes on its first play.
    Mix_Chunk* samples(const std::string& path) {
        Effect* e = effect(path);
        if (!e || e->bytes.empty()) return nullptr;
        if (e->samples) return e->samples;
        SDL_RWops* rw = SDL_RWFromConstMem(e->bytes.data(), static_cast<int>(e->bytes.size()));
        e->samples = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!e->samples) {
            logOnce("Audio: cannot decode " + path + ": " + Mix_GetError());
            e->bytes.clear(); // a broken file is not retried
        } else if (e->samples->alen > kLongestKeptBytes) {
            long_.push_back(path);
        }
        return e->samples;
    }
    // The samples of long effects that no channel plays any more.
    void letGoOfFinishedLongEffects() {
        for (auto it = long_.begin(); it != long_.end();) {
            auto found = effects_.find(*it);
            Mix_Chunk* c = found == effects_.end() ? nullptr : found->second.samples;
            bool playing = false;
            for (int ch = 0; c && ch < kChannels && !playing; ++ch)
                playing = Mix_Playing(ch) && Mix_GetChunk(ch) == c;
            if (playing) {
                ++it;
                continue;
            }
            if (c) {
                Mix_FreeChunk(c);
                found->second.samples = nullptr;
            }
            it = long_.erase(it);
        }
    }

    bool opened_ = false;
    bool effectsPaused_ = false, musicPaused_ = false;
    std::unordered_map<std::string, Effect> effects_;
    std::vector<std::string> long_; // decoded long effects, let go once finished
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
