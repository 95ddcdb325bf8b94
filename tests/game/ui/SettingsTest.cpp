// The slide-out settings: opening and closing the strip, the switches
// written through to the saved game and flushed, the settings popup, the
// help pages, and what differs between the map and a level.

#include "engine/core/Motion.h"
#include "game/ui/WorldMapTest.h"

#include "game/ui/Settings.h"

namespace {

class SettingsTest : public WorldMapWorld {
protected:
    Settings* openStrip() {
        if (!map()) openMap();
        Settings* s = map()->getSettings();
        runFor(0.6); // slid in
        s->openSettings();
        runFor(0.2);
        return s;
    }
    static engine::Node* stripButton(Settings* s, int tag) {
        return s->getStripMenu() ? s->getStripMenu()->getChildByTag(tag) : nullptr;
    }
};

} // namespace

TEST_F(SettingsTest, TheStripOpensWithItsButtonsAndATouchElsewherePutsItAway) {
    Settings* s = openStrip();
    EXPECT_TRUE(s->isOpen());
    EXPECT_TRUE(s->isFullyOpen());
    for (int tag : {Settings::kTagSound, Settings::kTagMusic, Settings::kTagHelp, Settings::kTagSettingsButton})
        EXPECT_NE(stripButton(s, tag), nullptr) << tag;
    EXPECT_EQ(stripButton(s, Settings::kTagHome), nullptr); // the map has no way home
    EXPECT_EQ(played(PopUp::kSoundIn), 1);
    // Every button sits on the wood.
    const float width = s->getStrip()->getChildrenCount() > 0 ? 7 * 92 + 60 : 0;
    for (const auto& item : s->getStripMenu()->getChildren()) {
        EXPECT_GT(item->getPositionX(), 0);
        EXPECT_LT(item->getPositionX(), width);
    }
    // A touch on the map: the strip goes, and the map did not see the touch.
    const engine::Vec2 before = map()->getContainer()->getPosition();
    drag({400, 600}, {400, 400});
    EXPECT_FALSE(s->isOpen());
    EXPECT_EQ(map()->getContainer()->getPosition(), before);
    runFor(0.2);
    EXPECT_EQ(s->getStripMenu(), nullptr);
    EXPECT_EQ(played(PopUp::kSoundOut), 1);
    // Blocked (the map is busy): it does not open.
    s->setIsBlockedToTrue();
    s->openSettings();
    EXPECT_FALSE(s->isOpen());
}

TEST_F(SettingsTest, TheSwitchesAreWrittenThroughAndFlushed) {
    Settings* s = openStrip();
    tap(stripButton(s, Settings::kTagSound));
    tap(stripButton(s, Settings::kTagMusic));
    EXPECT_FALSE(save()->getSoundState());
    EXPECT_FALSE(save()->getMusicState());
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getEffectsVolume(), 0);
    restart(); // what the next launch reads
    EXPECT_FALSE(save()->getSoundState());
    EXPECT_FALSE(save()->getMusicState());
    // Notifications live in the settings popup.
    tap(stripButton(s, Settings::kTagSettingsButton));
    runFor(0.7);
    PopUp* config = scenePopUp(Settings::kTagConfigPopUp);
    ASSERT_NE(config, nullptr);
    auto* caption = dynamic_cast<engine::Label*>(config->getImage(Settings::kTagNotifications + 1));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Notifications On");
    tap(menuItem(config, Settings::kTagNotifications));
    EXPECT_EQ(caption->getString(), "Notifications Off");
    restart();
    EXPECT_FALSE(save()->getNotificationState());
    // "Reduce motion": written through, and the engine's motion follows.
    auto* still = dynamic_cast<engine::Label*>(config->getImage(Settings::kTagReduceMotion + 1));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->getString(), "Reduce Motion Off");
    tap(menuItem(config, Settings::kTagReduceMotion));
    EXPECT_EQ(still->getString(), "Reduce Motion On");
    EXPECT_TRUE(engine::Motion::reduced());
    EXPECT_DOUBLE_EQ(engine::Motion::fade(0.8), 0.25);
    restart();
    EXPECT_TRUE(save()->getReduceMotion());
    tap(menuItem(config, Settings::kTagReduceMotion));
    EXPECT_FALSE(engine::Motion::reduced());
    EXPECT_DOUBLE_EQ(engine::Motion::fade(0.8), 0.8);
    // Feedback goes to the Java side; the login too (no session on desktop).
    tap(menuItem(config, Settings::kTagFeedback));
    EXPECT_EQ(javaCalls("sendFeedbackEmail").size(), 1u);
    tap(menuItem(config, Settings::kTagLogin));
    tap(menuItem(config, Settings::kTagLogin));
    EXPECT_EQ(javaCalls("justLogin").size(), 1u); // busy until the answer comes
    EXPECT_TRUE(s->isSocialBusy());
}

TEST_F(SettingsTest, HelpPagesTurnOneAtATimeAndAlwaysReopenAtTheFirst) {
    Settings* s = openStrip();
    tap(stripButton(s, Settings::kTagHelp));
    runFor(0.5);
    ASSERT_NE(s->getHelpPopUp(), nullptr);
    EXPECT_EQ(s->getHelpPage(), 0);
    // "Next" twice quickly: one page.
    s->nextPageHelp();
    s->nextPageHelp();
    EXPECT_EQ(s->getHelpPage(), 1);
    runFor(1);
    EXPECT_FALSE(s->isHelpBusy());
    ASSERT_NE(s->getHelpPopUp(), nullptr);
    for (int page = 2; page <= 4; ++page) {
        s->nextPageHelp();
        runFor(1);
        EXPECT_EQ(s->getHelpPage(), page);
    }
    s->nextPageHelp(); // no page after the last
    EXPECT_EQ(s->getHelpPage(), 4);
    s->previousPageHelp();
    runFor(1);
    EXPECT_EQ(s->getHelpPage(), 3);
    // Closing goes back to page 0 and puts the strip away.
    s->resetHelp();
    runFor(1);
    EXPECT_EQ(s->getHelpPage(), 0);
    EXPECT_EQ(s->getHelpPopUp(), nullptr);
    EXPECT_FALSE(s->isOpen());
    // Pages 2 and 4 open with a line of their own.
    EXPECT_STRNE(Settings::helpIntroduction(2), "");
    EXPECT_STRNE(Settings::helpIntroduction(4), "");
}

TEST_F(SettingsTest, InALevelTheHelpPausesItAndHomeLeavesIt) {
    int paused = 0, resumed = 0, quits = 0;
    Settings::LevelHooks hooks;
    hooks.pauseForHelp = [&] { ++paused; };
    hooks.resumeAfterHelp = [&] { ++resumed; };
    hooks.quitLevel = [&] { ++quits; };
    auto s = Settings::create(Settings::InLevel, hooks);
    layer->addChild(s, 10);
    runFor(0.6);
    s->openSettings();
    runFor(0.2);
    ASSERT_NE(stripButton(s.get(), Settings::kTagHome), nullptr);
    EXPECT_EQ(stripButton(s.get(), Settings::kTagSettingsButton), nullptr);
    s->openTutorialFromRight();
    runFor(0.5);
    EXPECT_EQ(paused, 1);
    s->resetHelp();
    runFor(1);
    EXPECT_EQ(resumed, 1);
    s->openSettings();
    runFor(0.2);
    tap(stripButton(s.get(), Settings::kTagHome));
    EXPECT_EQ(quits, 1);
}
