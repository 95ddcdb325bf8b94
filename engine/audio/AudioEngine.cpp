/*
 * Carries the game's sound requests to a single backend, created the first time it is needed: SDL
 * if a device opens, otherwise a null one that only records calls. Names are resolved to files on
 * the way; a missing file stops a play or preload on a real backend, while the null one records
 * the name anyway. Volumes are kept in the engine, so an SDL backend made later starts with them.
 * end() releases the backend, and the next request that needs one creates another.
 */
#include "engine/audio/AudioEngine.h"

#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace engine {

namespace {

// The text goes through %s so that a percent sign in a file name isn't read as a format. The key
// is the whole message, so two missing sounds are both reported.
void logOnceAudio(const std::string& what) {
    static std::unordered_set<std::string> seen;
    if (seen.insert(what).second) engine::log("%s", what.c_str());
}

std::string volumeText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

// Plays nothing, remembers everything.
class NullAudioBackend : public AudioBackend {
public:
    bool isNull() const override { return true; }
    const std::vector<std::string>* record() const override { return &calls_; }
    void clearRecord() override { calls_.clear(); }

    void preload(const std::string& name, const std::string&) override { add("preload " + name); }
    void unload(const std::string& name, const std::string&) override { add("unload " + name); }
    int play(const std::string& name, const std::string&, bool loop, int handle) override {
        add("play " + name + (loop ? " loop" : ""));
        return handle;
    }
    void stop(int handle) override { add("stop " + std::to_string(handle)); }
    void stopAll() override { add("stopAll"); }
    void pauseEffects() override { add("pauseEffects"); }
    void resumeEffects() override { add("resumeEffects"); }
    void playMusic(const std::string& name, const std::string&, bool loop) override {
        add("music " + name + (loop ? " loop" : ""));
        music_ = true;
        musicPaused_ = false;
    }
    void stopMusic() override {
        add("stopMusic");
        music_ = false;
    }
    void pauseMusic() override {
        add("pauseMusic");
        musicPaused_ = true;
    }
    void resumeMusic() override {
        add("resumeMusic");
        musicPaused_ = false;
    }
    bool isMusicPlaying() const override { return music_ && !musicPaused_; }
    void setMusicVolume(float v) override { add("musicVolume " + volumeText(v)); }
    void setEffectsVolume(float v) override { add("effectsVolume " + volumeText(v)); }
    // Replaces the base version, which would record pauseEffects and pauseMusic as two lines; the
    // pause flag therefore has to be set here too.
    void pauseAll() override {
        add("pauseAll");
        musicPaused_ = true;
    }
    void resumeAll() override {
        add("resumeAll");
        musicPaused_ = false;
    }

private:
    // At 100000 entries the oldest 50000 go in one block, so the new line becomes entry 50001 and
    // the costly shift of the vector stays rare.
    void add(std::string line) {
        // A long headless run must not grow without end.
        if (calls_.size() >= 100000) calls_.erase(calls_.begin(), calls_.begin() + 50000);
        calls_.push_back(std::move(line));
    }
    std::vector<std::string> calls_;
    bool music_ = false, musicPaused_ = false;
};

// Starts at 1 because 0 means that nothing plays. It isn't reset with the backend, so numbers used
// with an earlier one aren't offered again.
int nextHandle = 1;

} // namespace

std::unique_ptr<AudioBackend> createNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

AudioEngine::AudioEngine() = default;
AudioEngine::~AudioEngine() = default;

AudioEngine& AudioEngine::getInstance() {
    static auto* engine = new AudioEngine(); // lives for the process; the device closes in end()
    return *engine;
}

// Even a query such as isNullBackend() opens the device if no backend exists yet; for a silent
// run, call useNullBackend() first.
AudioBackend& AudioEngine::backend() {
    if (!backend_) useSdlBackend();
    return *backend_;
}

void AudioEngine::useNullBackend() {
    backend_ = createNullAudioBackend();
}

// backend_ is set on both paths, which backend() relies on when it dereferences it; false only
// tells that the null one was taken.
bool AudioEngine::useSdlBackend() {
    std::string error;
    auto b = createSdlAudioBackend(error);
    if (!b) {
        logOnceAudio("Audio: no sound device (" + error + "); the game runs on without sound");
        backend_ = createNullAudioBackend();
        return false;
    }
    backend_ = std::move(b);
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
    return true;
}

bool AudioEngine::isNullBackend() { return backend().isNull(); }

// With a null backend this is the live record, not a copy: it grows with later requests, and the
// reference dies with the backend in end() or useNullBackend().
const std::vector<std::string>& AudioEngine::calls() {
    static const std::vector<std::string> none;
    const auto* r = backend().record();
    return r ? *r : none;
}

void AudioEngine::clearCalls() { backend().clearRecord(); }

std::string AudioEngine::resolve(const std::string& name) {
    if (name.empty()) return "";
    // A sound is played again and again under the same name (a piece
    // landing, a swipe): what it resolved to is kept, misses included,
    // until the search paths change.
    static std::unordered_map<std::string, std::string> resolved;
    static unsigned generation = 0;
    if (generation != Resources::generation()) {
        resolved.clear();
        generation = Resources::generation();
    }
    if (auto it = resolved.find(name); it != resolved.end()) return it->second;
    std::string p = lookUp(name);
    resolved.emplace(name, p);
    return p;
}

std::string AudioEngine::lookUp(const std::string& name) {
    std::string p = Resources::fullPath(name);
    if (!p.empty()) return p;
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    // Only a dot after the last slash starts an extension: sfx/land.mp3 becomes sfx/land, while
    // fx.v2/land stays whole. The npos test on slash matters because npos is the largest value;
    // without it the dot in land.mp3 would seem to lie before a slash.
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot);
    for (const char* ext : {".ogg", ".wav"}) {
        p = Resources::fullPath(stem + ext);
        if (!p.empty()) return p;
    }
    return "";
}

namespace {
// The file for `name`, logging once when there is none.
std::string fileFor(const std::string& name, bool null) {
    std::string p = AudioEngine::resolve(name);
    if (p.empty() && !null) logOnceAudio("Audio: no sound named " + name);
    return p;
}
} // namespace

void AudioEngine::preloadEffect(const std::string& name) {
    AudioBackend& b = backend();
    std::string p = fileFor(name, b.isNull());
    if (!p.empty() || b.isNull()) b.preload(name, p);
}

void AudioEngine::unloadEffect(const std::string& name) {
    AudioBackend& b = backend();
    b.unload(name, resolve(name));
}

int AudioEngine::playEffect(const std::string& name, bool loop) {
    AudioBackend& b = backend();
    std::string p = fileFor(name, b.isNull());
    if (p.empty() && !b.isNull()) return 0;
    const int handle = nextHandle;
    const int got = b.play(name, p, loop, handle);
    // The backend may answer with another handle than the one offered. Offered 5 and given 9, the
    // next is 10; given 2, it is 6. A failed play leaves the number for the next try.
    if (got > 0) nextHandle = std::max(nextHandle, got) + 1;
    return got;
}

void AudioEngine::stopEffect(int handle) {
    // The 0 from a failed play is ignored, so callers can pass it on unchecked.
    if (handle > 0) backend().stop(handle);
}
void AudioEngine::stopAllEffects() { backend().stopAll(); }
void AudioEngine::pauseAllEffects() { backend().pauseEffects(); }
void AudioEngine::resumeAllEffects() { backend().resumeEffects(); }

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    AudioBackend& b = backend();
    std::string p = fileFor(name, b.isNull());
    if (p.empty() && !b.isNull()) return;
    b.playMusic(name, p, loop);
}

void AudioEngine::preloadBackgroundMusic(const std::string& name) {
    // Music streams from its file; checking it exists is all there is to do.
    AudioBackend& b = backend();
    fileFor(name, b.isNull());
}

void AudioEngine::stopBackgroundMusic() { backend().stopMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend().pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend().resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() { return backend().isMusicPlaying(); }
void AudioEngine::pauseAll() { backend().pauseAll(); }
void AudioEngine::resumeAll() { backend().resumeAll(); }

void AudioEngine::setMusicVolume(float v) {
    // clamp() would let NaN through, since comparisons with it are false, and it would then be
    // kept for later backends.
    if (std::isnan(v)) return;
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    backend().setMusicVolume(musicVolume_);
}

void AudioEngine::setEffectsVolume(float v) {
    if (std::isnan(v)) return;
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    backend().setEffectsVolume(effectsVolume_);
}

void AudioEngine::end() {
    // Tests the pointer directly: backend() would open a device just to close it.
    if (!backend_) return;
    backend_->stopAll();
    backend_->stopMusic();
    backend_.reset();
}

} // namespace engine
