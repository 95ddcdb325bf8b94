// The level start popup: what it says about the level, the booster choices
// and their rules, Play only with a life, and its way back from over the
// level screen.

#include "game/ui/WorldMapTest.h"

#include "game/progress/TypeOfBuy.h"
#include "game/ui/LevelPopUp.h"
#include "game/ui/Notice.h"

namespace {

class LevelPopUpTest : public WorldMapWorld {
protected:
    // The popup of `level` on the map, slid in.
    LevelPopUp* open(int level) {
        if (!map()) openMap();
        game()->currentLevel = level;
        map()->openLevelPopUp();
        runFor(0.7);
        return mapPopUp<LevelPopUp>(WorldMap::kTagLevelPopUp);
    }
    void close(LevelPopUp* p) {
        p->closePopUp(PopUp::CloseAtOnce);
        runFor(0.1);
    }
    static std::string text(PopUp* p, int tag) {
        auto* l = p ? dynamic_cast<engine::Label*>(p->getImage(tag)) : nullptr;
        return l ? l->getString() : "<none>";
    }
    static bool shown(PopUp* p, int tag) {
        engine::Node* n = p ? p->getImage(tag) : nullptr;
        return n && n->isVisible();
    }
    void tapBooster(LevelPopUp* p, int booster) { tap(menuItem(p, LevelPopUp::kTagButtonBase + booster)); }
};

} // namespace

TEST_F(LevelPopUpTest, ItNamesTheLevelItsTargetOrBestScoreAndTheStars) {
    completeLevels(6, 0);
    save()->setHighScore(1, 400); // level 2: below the target
    save()->setHighScore(2, 1500);
    save()->setStars(2, 2);
    save()->setSecretLevelUnlocked(2, true);
    struct Case {
        int level;
        const char* title;
        const char* score;
        int stars;
    };
    const Case cases[] = {{2, "Level 2", "Target: 1000", 0},
                          {3, "Level 3", "HighScore: 1500", 2},
                          {10003, "Special 3", "Target: 1000", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        LevelPopUp* p = open(c.level);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(text(p, LevelPopUp::kTagTitle), c.title);
        EXPECT_EQ(text(p, LevelPopUp::kTagScoreLabel), c.score);
        for (int s = 0; s < 3; ++s) {
            const bool earned = s < c.stars;
            EXPECT_EQ(p->getImage(LevelPopUp::kTagStarBase + s)->getColor() == PopUp::kPressedTint, !earned) << s;
        }
        const char* next[4] = {"Star1.png", "Star2.png", "Star3.png", "Star3.png"};
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(p->getImage(LevelPopUp::kTagNextStar))->getSpriteFrameName(),
                  next[c.stars]);
        close(p);
    }
}

TEST_F(LevelPopUpTest, PlayNeedsALifeAndStartsTheLevelOnce) {
    completeLevels(2);
    LevelPopUp* p = open(3);
    save()->setValueLives(0);
    store().setInt64("LifeClock", kNow - 60);
    tap(menuItem(p, LevelPopUp::kTagPlay));
    EXPECT_EQ(levelScenes, 0);
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_FALSE(p->isStarted());
    EXPECT_EQ(played("ButtonPressed.mp3"), 1); // only the click
    // A life came back (the clock owed one): Play works now, once.
    store().setInt64("LifeClock", kNow - 1801);
    tap(menuItem(p, LevelPopUp::kTagPlay));
    tap(menuItem(p, LevelPopUp::kTagPlay));
    EXPECT_EQ(levelScenes, 1);
    EXPECT_TRUE(game()->inGameLayer());
    EXPECT_EQ(game()->currentLevel, 3);
    EXPECT_EQ(save()->getLives(), 1); // the level screen takes it when the level begins
    EXPECT_EQ(javaCalls("setLevel"), std::vector<std::string>{"3"});
}

TEST_F(LevelPopUpTest, BoosterChoicesFollowTheInventoryAndStayForTheNextLevel) {
    completeLevels(20);
    // Levels without a tutorial: the tutorial levels lock every booster.
    save()->setValueMagicBookPack(2);
    save()->setValueBatPack(1);
    LevelPopUp* p = open(11);
    ASSERT_EQ(p->getBoosterMode(), LevelPopUp::Choose);
    // Counts on red badges, "0" included; a spent booster is greyed and
    // offers no "+" (there is nowhere to buy one).
    EXPECT_EQ(text(p, LevelPopUp::kTagCountBase + LevelPopUp::MagicBook), "2");
    EXPECT_TRUE(shown(p, LevelPopUp::kTagBadgeBase + LevelPopUp::MagicBook));
    EXPECT_FALSE(shown(p, LevelPopUp::kTagPlusBase - LevelPopUp::MagicBook));
    EXPECT_EQ(p->getImage(LevelPopUp::kTagPictureBase + LevelPopUp::MagicBook)->getColor(), engine::Color3B::white());
    EXPECT_TRUE(shown(p, LevelPopUp::kTagBadgeBase + LevelPopUp::FireCrystal));
    EXPECT_EQ(text(p, LevelPopUp::kTagCountBase + LevelPopUp::FireCrystal), "0");
    EXPECT_FALSE(shown(p, LevelPopUp::kTagPlusBase - LevelPopUp::FireCrystal));
    EXPECT_EQ(p->getChildByTag(LevelPopUp::kTagLockBase + LevelPopUp::FireCrystal), nullptr) << "spent, not locked";
    EXPECT_EQ(p->getImage(LevelPopUp::kTagPictureBase + LevelPopUp::FireCrystal)->getColor(),
              LevelPopUp::kSpentPicture);
    // None held: the tap changes nothing but says why.
    tapBooster(p, LevelPopUp::FireCrystal);
    EXPECT_FALSE(game()->fireCrystalSelected);
    EXPECT_EQ(p->getImage(LevelPopUp::kTagSelectedBase + LevelPopUp::FireCrystal), nullptr);
    EXPECT_NE(Notice::currentText().find("No fire and crystal packs left"), std::string::npos);
    // Held: the tap chooses, a second one lets go, a third chooses again.
    tapBooster(p, LevelPopUp::MagicBook);
    EXPECT_TRUE(game()->magicBookSelected);
    EXPECT_NE(p->getImage(LevelPopUp::kTagSelectedBase + LevelPopUp::MagicBook), nullptr);
    tapBooster(p, LevelPopUp::MagicBook);
    EXPECT_FALSE(game()->magicBookSelected);
    EXPECT_EQ(p->getImage(LevelPopUp::kTagSelectedBase + LevelPopUp::MagicBook), nullptr);
    tapBooster(p, LevelPopUp::MagicBook);
    tapBooster(p, LevelPopUp::Bat);
    EXPECT_TRUE(game()->batSelected);
    EXPECT_TRUE(game()->batTutorialPending);
    close(p);

    // The next popup shows the choices still made.
    p = open(12);
    EXPECT_TRUE(game()->magicBookSelected);
    EXPECT_NE(p->getImage(LevelPopUp::kTagSelectedBase + LevelPopUp::MagicBook), nullptr);
    EXPECT_NE(p->getImage(LevelPopUp::kTagSelectedBase + LevelPopUp::Bat), nullptr);
    close(p);

    // Once the bats are spent the choice goes.
    save()->setValueBatPack(0);
    p = open(13);
    EXPECT_FALSE(game()->batSelected);
    EXPECT_EQ(p->getImage(LevelPopUp::kTagSelectedBase + LevelPopUp::Bat), nullptr);
    EXPECT_TRUE(game()->magicBookSelected);
}

TEST_F(LevelPopUpTest, LevelTenTakesOnlyTheBat) {
    completeLevels(9);
    save()->setValueMagicBookPack(3);
    save()->setValueFirePlusCrystalPack(3);
    game()->magicBookSelected = true;
    game()->fireCrystalSelected = true;
    struct Case {
        int bats;
        bool batChosen;
        bool batButton;
    };
    for (const Case& c : {Case{2, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.bats);
        save()->setValueBatPack(c.bats);
        LevelPopUp* p = open(10);
        EXPECT_EQ(p->getBoosterMode(), LevelPopUp::BatOnly);
        EXPECT_FALSE(game()->magicBookSelected);
        EXPECT_FALSE(game()->fireCrystalSelected);
        EXPECT_EQ(game()->batSelected, c.batChosen);
        EXPECT_EQ(game()->batTutorialPending, c.batChosen);
        EXPECT_EQ(menuItem(p, LevelPopUp::kTagButtonBase + LevelPopUp::Bat) != nullptr, c.batButton);
        EXPECT_EQ(p->getImage(LevelPopUp::kTagPictureBase + LevelPopUp::MagicBook)->getColor(),
                  LevelPopUp::kLockedPicture);
        // A booster not open yet shows a lock, not a count that reads "none left".
        for (int b : {LevelPopUp::MagicBook, LevelPopUp::FireCrystal}) {
            EXPECT_TRUE(shown(p, LevelPopUp::kTagLockBase + b)) << b;
            EXPECT_FALSE(shown(p, LevelPopUp::kTagCountBase + b)) << b;
            EXPECT_FALSE(shown(p, LevelPopUp::kTagBadgeBase + b)) << b;
        }
        EXPECT_EQ(p->getChildByTag(LevelPopUp::kTagLockBase + LevelPopUp::Bat), nullptr);
        // The book says it is not available yet.
        tapBooster(p, LevelPopUp::MagicBook);
        EXPECT_NE(p->getChildByTag(LevelPopUp::kTagBoosterLocked), nullptr);
        EXPECT_TRUE(p->isAnyPopUpOpen());
        EXPECT_FALSE(game()->magicBookSelected);
        // While it is open, Play waits.
        p->play();
        EXPECT_EQ(levelScenes, 0);
        close(p);
    }
}

TEST_F(LevelPopUpTest, TheMissionIconExplainsTheMissionAndItsLimiter) {
    completeLevels(120);
    // The first level of each mission kind.
    for (int mission = 1; mission <= 6; ++mission) {
        int level = 1;
        while (level <= 105 && LevelDesign::getLevelMission(level) != mission) ++level;
        if (level > 105) continue;
        SCOPED_TRACE(level);
        LevelPopUp* p = open(level);
        tap(menuItem(p, LevelPopUp::kTagMission));
        auto* explanation = dynamic_cast<PopUp*>(p->getChildByTag(LevelPopUp::kTagExplanation));
        ASSERT_NE(explanation, nullptr);
        const char* titles[6] = {"Score Level", "Spider Web Level", "Potion Level", "Enemy Level", "Ice Level",
                                 "Collection Level"};
        bool titled = false, limited = false;
        const bool time = LevelDesign::getLevelLimiter(level) == 1;
        for (const auto& child : explanation->getChildren()) {
            if (auto* l = dynamic_cast<engine::Label*>(child.get())) {
                titled = titled || l->getString() == titles[mission - 1];
                limited = limited || l->getString().find(time ? "run out of time" : "run out of moves") !=
                                         std::string::npos;
            }
        }
        EXPECT_TRUE(titled);
        EXPECT_TRUE(limited);
        close(p);
    }
}

TEST_F(LevelPopUpTest, ClosedOverTheLevelScreenItGoesBackToTheMap) {
    completeLevels(4);
    openMap();
    game()->runSceneWithID(SceneGame);
    runFor(1);
    ASSERT_TRUE(game()->inGameLayer());
    game()->currentLevel = 4;
    auto p = LevelPopUp::create();
    game()->getGameLayer()->addChild(p, 20);
    runFor(0.7);
    tap(menuItem(p.get(), 5)); // the close button closes upwards (type 5)
    runFor(1.5);
    EXPECT_TRUE(game()->inWorldMap());
    // Opening a level popup ends the map's pending reveal.
    game()->unlockAnimationPending = true;
    open(4);
    EXPECT_FALSE(game()->unlockAnimationPending);
}
