// Sound: the recording null backend, how sound names find their files, and
// SDL_mixer on the dummy audio driver.

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

// A short mono 16-bit WAV of a quiet tone.
void writeWav(const std::string& path, double seconds) {
    // The fields go out in the order the WAV format lays down, a 44-byte header and then the
    // samples. For 0.2 seconds that is 4410 samples, 8820 data bytes and a file of 8864 bytes.
    const uint32_t rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the bytes as they lie in memory, which gives WAV's little-endian fields
    // only on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own tag and length, eight bytes: 36 for the rest of the header
    // plus two bytes a sample.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The cast goes through int16_t first because turning a negative double straight into an
    // unsigned type is undefined.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.1))));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six X's at the end and writes the real name over them, so the string
        // must be writable and dir is copied only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "nocturna-audio-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        Resources::setSearchPaths({dir});
        writeWav(dir + "/ButtonPressed.wav", 0.2);
        writeWav(dir + "/Exact.mp3", 0.1); // a file under the very name asked for
        std::ofstream(dir + "/Theme.ogg") << "not really ogg";
        // The engine is a singleton shared by these tests. Each must start with an empty call
        // list, as some compare the whole list.
        audio().useNullBackend();
    }
    void TearDown() override {
        // The engine outlives the test, so it leaves the SDL backend and forgets the directory
        // before the files are deleted.
        audio().useNullBackend();
        Resources::setSearchPaths({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static AudioEngine& audio() { return AudioEngine::getInstance(); }
    std::string dir;
};

TEST_F(AudioTest, NullBackendRecordsEveryCall) {
    AudioEngine& a = audio();
    EXPECT_TRUE(a.isNullBackend());
    a.preloadEffect("ButtonPressed.mp3");
    const int first = a.playEffect("ButtonPressed.mp3");
    const int second = a.playEffect("Spell.mp3", true); // no file needed to be recorded
    // Handles are positive and grow from play to play; 0 is kept for "no sound", as a missing file
    // shows in the SDL test.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    a.stopEffect(first);
    a.pauseAll();
    a.resumeAll();
    a.playBackgroundMusic("NocturnaTheme.mp3");
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    // Music loops unless told otherwise, effects only when asked: the first music call is recorded
    // with "loop", this one without.
    a.playBackgroundMusic("LevelMoves.mp3", false);
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.stopAllEffects();
    a.setEffectsVolume(0.5f);
    a.stopEffect(0); // not a handle: nothing to record
    EXPECT_EQ(a.calls(), (Lines{"preload ButtonPressed.mp3", "play ButtonPressed.mp3", "play Spell.mp3 loop",
                                "stop " + std::to_string(first), "pauseAll", "resumeAll", "music NocturnaTheme.mp3 loop",
                                "pauseMusic", "resumeMusic", "music LevelMoves.mp3", "stopMusic", "stopAll",
                                "effectsVolume 0.50"}));
    a.clearCalls();
    EXPECT_TRUE(a.calls().empty());
}

TEST_F(AudioTest, VolumesAreClampedAndNaNIgnored) {
    AudioEngine& a = audio();
    struct Case {
        float in, out;
    };
    // The order matters: NaN comes after -1, so the 0 expected for it is the volume left from the
    // case before.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{3, 1}, Case{-1, 0}, Case{NAN, 0}}) {
        a.setMusicVolume(c.in);
        EXPECT_FLOAT_EQ(a.getMusicVolume(), c.out) << c.in;
    }
    // Starting from 0.7 tells an ignored NaN from one clamped to 0, which the loop above cannot
    // do.
    a.setEffectsVolume(0.7f);
    a.setEffectsVolume(NAN);
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.7f);
}

TEST_F(AudioTest, NamesResolveToTheExactFileThenOggThenWav) {
    std::ofstream(dir + "/Both.ogg") << "x";
    std::ofstream(dir + "/Both.wav") << "x";
    struct Case {
        const char* name;
        const char* file;
    };
    // Lookup goes by name and not by content, so the undecodable Theme.ogg is still found. "Both"
    // has no extension to replace and gets one added, .ogg before .wav.
    for (const Case& c : {Case{"Exact.mp3", "Exact.mp3"}, Case{"ButtonPressed.mp3", "ButtonPressed.wav"},
                          Case{"Theme.mp3", "Theme.ogg"}, Case{"Both.mp3", "Both.ogg"}, Case{"Both", "Both.ogg"},
                          Case{"Missing.mp3", ""}, Case{"", ""}}) {
        const std::string expected = *c.file ? dir + "/" + c.file : "";
        EXPECT_EQ(AudioEngine::resolve(c.name), expected) << c.name;
    }
}

TEST_F(AudioTest, SdlMixerPlaysAndStopsOnTheDummyDevice) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine& a = audio();
    ASSERT_TRUE(a.useSdlBackend());
    EXPECT_FALSE(a.isNullBackend());
    EXPECT_TRUE(a.calls().empty()); // only the null backend records
    const int h = a.playEffect("ButtonPressed.mp3");
    EXPECT_GT(h, 0);
    a.stopEffect(h);
    a.stopEffect(h); // again: nothing
    EXPECT_EQ(a.playEffect("Missing.mp3"), 0);
    const int looped = a.playEffect("ButtonPressed.mp3", true);
    // A stopped effect's handle is not handed out again, so a late stopEffect(h) cannot hit the
    // newer sound.
    EXPECT_GT(looped, h);
    a.pauseAll();
    a.resumeAll();
    a.stopAllEffects();
    a.playBackgroundMusic("Theme.mp3"); // undecodable: logged, nothing plays
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic("ButtonPressed.mp3");
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    // TearDown still calls useNullBackend() after this, so the engine must accept a change of
    // backend once ended.
    a.end();
}

// Preloading keeps an effect's file bytes; the samples are decoded on its
// first play (so a file gone since still plays), a file that does not decode
// plays nothing every time, and a long effect (its samples let go once it
// has finished) plays again and again.
TEST_F(AudioTest, EffectsDecodeOnFirstPlayFromTheBytesKeptAtPreload) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    writeWav(dir + "/Kept.wav", 0.2);
    writeWav(dir + "/Long.wav", 4.0); // 4 s: about 700 kB of samples at the mixer's rate
    std::ofstream(dir + "/Broken.wav") << "RIFF and nothing more";
    AudioEngine& a = audio();
    ASSERT_TRUE(a.useSdlBackend());
    for (const char* name : {"Kept.mp3", "Long.mp3", "Broken.mp3"}) a.preloadEffect(name);
    std::filesystem::remove(dir + "/Kept.wav");
    EXPECT_GT(a.playEffect("Kept.mp3"), 0);
    EXPECT_GT(a.playEffect("Kept.mp3"), 0);
    EXPECT_EQ(a.playEffect("Broken.mp3"), 0);
    EXPECT_EQ(a.playEffect("Broken.mp3"), 0);
    const int first = a.playEffect("Long.mp3");
    EXPECT_GT(first, 0);
    EXPECT_GT(a.playEffect("Long.mp3"), first); // while the first still plays
    a.stopAllEffects();
    EXPECT_GT(a.playEffect("Long.mp3"), 0); // decoded again from its bytes
    a.end();
}

TEST_F(AudioTest, NoDeviceFallsBackToTheNullBackend) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards old
    // only tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioEngine& a = audio();
    EXPECT_FALSE(a.useSdlBackend());
    EXPECT_TRUE(a.isNullBackend());
    a.playEffect("ButtonPressed.mp3");
    EXPECT_EQ(a.calls(), (Lines{"play ButtonPressed.mp3"}));
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
}

// Without a sound card the sound libraries under SDL complain on the
// terminal; the game keeps the terminal quiet and says it once in its log.
// ALSA is pointed at a device that exists nowhere, so it fails here
// whatever the machine has.
TEST_F(AudioTest, NoSoundCardIsOneLogLineAndNothingOnTheTerminal) {
    // The flag keeps an unset variable apart from one set to nothing, so that restore can unset it
    // again.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<std::string, bool>{v ? v : "", v != nullptr};
    };
    const auto driver = keep("SDL_AUDIODRIVER"), device = keep("AUDIODEV");
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "nocturna-no-such-device", 1);
    std::vector<std::string> logged;
    // The sink holds a reference to the local list, so it must be taken off before the test
    // returns.
    setLogSink([&](const std::string& line) { logged.push_back(line); });
    const std::string errPath = dir + "/stderr.txt";
    std::fflush(stderr);
    // Redirecting the descriptor itself also catches C libraries that write to stderr without
    // going through C++ streams. This duplicate is the way back.
    const int saved = dup(STDERR_FILENO);
    const int file = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    AudioEngine& a = audio();
    const bool first = a.useSdlBackend(), second = a.useSdlBackend();
    // Anything still buffered has to reach the file before the descriptor is switched back.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    setLogSink(nullptr);
    auto restore = [](const char* name, const std::pair<std::string, bool>& v) {
        if (v.second) setenv(name, v.first.c_str(), 1);
        else unsetenv(name);
    };
    restore("SDL_AUDIODRIVER", driver);
    restore("AUDIODEV", device);

    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(a.isNullBackend());
    std::ifstream err(errPath);
    const std::string printed((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed, "");
    int said = 0;
    // Each line with the phrase adds one. Other log lines are allowed and not counted.
    for (const std::string& line : logged) said += line.find("no sound device") != std::string::npos;
    EXPECT_EQ(said, 1) << "once, however often the device is looked for";
}

} // namespace
