// The sound switches, the screen music, delayed effects and the guarded
// effects that never stack.

#include "game/flow/FlowWorld.h"

using SoundManagerTest = FlowWorld;

namespace {
SoundManager* sound() { return SoundManager::GetInstance(); }
engine::AudioEngine& audio() { return engine::AudioEngine::getInstance(); }
} // namespace

TEST_F(SoundManagerTest, TheSavedSwitchesBecomeTheVolumes) {
    // The four pairs show that the switches act apart: each sets its own volume to 1 or 0.
    const std::pair<bool, bool> cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (auto [soundOn, musicOn] : cases) {
        save()->setSoundState(soundOn);
        save()->setMusicState(musicOn);
        sound()->applySwitches();
        EXPECT_FLOAT_EQ(audio().getEffectsVolume(), soundOn ? 1 : 0);
        EXPECT_FLOAT_EQ(audio().getMusicVolume(), musicOn ? 1 : 0);
    }
}

TEST_F(SoundManagerTest, TurningSoundOnClicksAndTurningItOffIsSilent) {
    // Sound starts switched on. The switch-off makes no click; the total of one click below
    // belongs to switching on, when the volume is back at 1.
    sound()->soundClickOnOff(); // on -> off
    EXPECT_FALSE(save()->getSoundState());
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0);
    EXPECT_EQ(played("ButtonPressed.mp3"), 0);

    sound()->soundClickOnOff(); // off -> on
    EXPECT_TRUE(save()->getSoundState());
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 1);
    EXPECT_EQ(played("ButtonPressed.mp3"), 1);
    restart();
    EXPECT_TRUE(save()->getSoundState());
}

TEST_F(SoundManagerTest, MusicOffKeepsTheTrackPlayingSilently) {
    sound()->playBackgroundMusic("NocturnaTheme.mp3");
    // Switching the music off just sets its volume to 0. Neither a stop nor a pause is logged, so
    // the track runs on and needs no restart when the volume returns.
    sound()->musicBackgroundOnOff();
    EXPECT_FALSE(save()->getMusicState());
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0);
    EXPECT_TRUE(sounds("stopMusic").empty());
    EXPECT_TRUE(sounds("pauseMusic").empty());
    EXPECT_EQ(played("ButtonPressed.mp3"), 1);

    sound()->musicBackgroundOnOff();
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 1);
    EXPECT_EQ(sounds("music ").size(), 1u); // never restarted
    restart();
    EXPECT_TRUE(save()->getMusicState());
}

TEST_F(SoundManagerTest, TheSameTrackTwiceDoesNotRestartIt) {
    sound()->playBackgroundMusic("LevelMoves.mp3");
    sound()->playBackgroundMusic("LevelMoves.mp3");
    sound()->playBackgroundMusic("LevelTime.mp3");
    // Three calls, two starts: the repeated track is skipped.
    EXPECT_EQ(sounds("music "), (std::vector<std::string>{"music LevelMoves.mp3 loop", "music LevelTime.mp3 loop"}));
    EXPECT_EQ(sound()->getCurrentMusic(), "LevelTime.mp3");
    sound()->playBackgroundMusic(""); // nothing to play: the track stays
    EXPECT_EQ(sound()->getCurrentMusic(), "LevelTime.mp3");
}

TEST_F(SoundManagerTest, GuardedEffectsStartOncePerWindowAndCutTheirPredecessor) {
    // Line up with the guard's window: the reset has just run.
    clock().runFor(SoundManager::kGuardWindow);
    sound()->singlePlay(2);
    runFor(0.1);
    // 0.1 after the first start the guard still holds and the call is dropped; 0.4 after it the
    // window has passed and the effect starts again.
    sound()->singlePlay(2);
    EXPECT_EQ(played("MagicFire.mp3"), 1);
    runFor(0.3);
    sound()->singlePlay(2);
    EXPECT_EQ(played("MagicFire.mp3"), 2);
    const auto stops = sounds("stop ");
    // The one stop belongs to the second start, which cuts the first; the dropped call stopped
    // nothing.
    ASSERT_EQ(stops.size(), 1u);

    // Each type has its own guard; unknown types play nothing.
    sound()->singlePlay(1);
    sound()->singlePlay(3);
    sound()->singlePlay(0);
    sound()->singlePlay(4);
    EXPECT_EQ(played("CrystalBall.mp3"), 1);
    EXPECT_EQ(played("CrystalBall2.mp3"), 1);
    // Two fires and one of each ball; types 0 and 4 added none.
    EXPECT_EQ(sounds().size(), 4u);
}

TEST_F(SoundManagerTest, DelayedEffectsPlayOnTheCurrentSceneAndGoWithIt) {
    registerLevelScreen();
    sound()->playWithDelay("LevelFailed.mp3", 0.5f);
    // At 0.4 the effect is not yet due; 0.2 later, at 0.6, the 0.5 has passed.
    runFor(0.4);
    EXPECT_EQ(played("LevelFailed.mp3"), 0);
    runFor(0.2);
    EXPECT_EQ(played("LevelFailed.mp3"), 1);

    // The scene goes before the sound is due: nothing plays.
    sound()->playWithDelay("Highscore.mp3", 1.0f);
    // The delay runs on the layer, so removing the layer cancels it; 1.5 is well past the due time
    // of 1.0.
    layer->removeFromParent();
    runFor(1.5);
    EXPECT_EQ(played("Highscore.mp3"), 0);

    // No world map or level showing: nothing is scheduled.
    game()->currentScene = SceneLoading;
    sound()->playWithDelay("PopUpIn.mp3", 0.1f);
    runFor(0.5);
    EXPECT_EQ(played("PopUpIn.mp3"), 0);
}
