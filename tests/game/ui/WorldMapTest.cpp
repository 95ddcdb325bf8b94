// The world map: which buttons a saved game shows (locked, open, stars,
// secret levels by stars and by unlock), what a tap on them does, the
// reveal after a first win, the world's end, the quit popup and the top bar.

#include "game/ui/WorldMapTest.h"

#include <algorithm>

#include "game/leveldata/LevelDesign.h"
#include "game/ui/Congratulations.h"
#include "game/ui/LevelLockedPopUp.h"
#include "game/ui/LevelPopUp.h"
#include "game/ui/MailPopUp.h"
#include "game/social/RequestManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/Settings.h"
#include "game/ui/WorldCompletedPopUp.h"
#include "game/ui/WorldMap1.h"
#include "game/ui/WorldMap2.h"

namespace {

// Adds one star-counting helper to the shared fixture. The tests prepare the save and the pending
// flags first and call openMap afterwards, because the map builds its buttons, reveals and pop-ups
// from the state it finds on opening.
class WorldMapTest : public WorldMapWorld {
protected:
    // Tests visibility through the whole tree, so a star sprite that exists under a hidden parent
    // counts as 0. That lets the result be compared with the stars a player would see.
    static int visibleStars(int level) {
        int n = 0;
        for (engine::Sprite* s : map()->getLevelStars(level)) n += s->isVisibleInTree() ? 1 : 0;
        return n;
    }
};

} // namespace

// Nothing is written to the save before the map opens, so this pins down the state of an empty
// save.
TEST_F(WorldMapTest, ANewPlayerSeesOnlyLevelOneWithTheWizardHandAndNoStars) {
    WorldMap* m = openMap();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(dynamic_cast<WorldMap1*>(m), nullptr);
    ASSERT_NE(button(1), nullptr);
    EXPECT_TRUE(button(1)->isVisible());
    EXPECT_TRUE(button(1)->isEnabled());
    EXPECT_EQ(labelOf(1)->getString(), "1");
    // Locked buttons do exist on the map; they are hidden and disabled rather than absent, which
    // is why the null check comes first. Secret levels are numbered from 10001.
    for (int level : {2, 50, 105, 10001, 10018}) {
        SCOPED_TRACE(level);
        ASSERT_NE(button(level), nullptr);
        EXPECT_FALSE(button(level)->isVisible());
        EXPECT_FALSE(button(level)->isEnabled());
    }
    // Counts the star sprites themselves: with nothing won, none are created, not even hidden
    // ones.
    EXPECT_EQ(m->getStarBatch()->getChildrenCount(), 0u);
    engine::Node* hand = m->getContainer()->getChildByTag(WorldMap::kTagWizardHand);
    ASSERT_NE(hand, nullptr);
    EXPECT_GT(hand->getPositionY(), button(1)->getPositionY());
    // The map plays its music and the camera shows level 1.
    EXPECT_EQ(SoundManager::GetInstance()->getCurrentMusic(), SoundManager::kMapMusic);
    // Converting a point of the button to world space takes the container's position into account,
    // so the check fails if the camera opened on another part of the map.
    const engine::Vec2 onScreen = button(1)->convertToWorldSpace({55, 55});
    EXPECT_TRUE(engine::Rect(0, 0, 768, 1024).contains(onScreen));
}

TEST_F(WorldMapTest, ButtonsShowTheSavedProgress) {
    completeLevels(12, 2);
    // Star slots count from 0 while buttons count from 1: slot 3 is level 4 and slot 4 is level 5.
    // The cases below therefore expect three stars on level 4, one on level 5 and the default of
    // two on levels 1 and 12.
    save()->setStars(3, 3);
    save()->setStars(4, 1);
    save()->setSecretLevelUnlocked(0, true); // secret 1, opened by level 6
    openMap();
    struct Case {
        int level;
        bool visible;
        int stars;
    };
    // Level 12 is the last one won, so 13 is open without stars and 14 stays hidden. Only secret
    // slot 0 was unlocked, so 10001 shows and 10002 does not.
    const Case cases[] = {{1, true, 2}, {4, true, 3}, {5, true, 1}, {12, true, 2},
                          {13, true, 0}, // the next one to play
                          {14, false, 0}, {10001, true, 0}, {10002, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(button(c.level), nullptr);
        EXPECT_EQ(button(c.level)->isVisible(), c.visible);
        EXPECT_EQ(visibleStars(c.level), c.stars);
        ASSERT_NE(labelOf(c.level), nullptr);
        EXPECT_EQ(labelOf(c.level)->isVisible(), c.visible);
    }
    // Three stars stand above the button, the middle one highest.
    const auto stars = map()->getLevelStars(4);
    // An assertion rather than an expectation, since the next lines index into the vector.
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_GT(stars[1]->getPositionY(), stars[0]->getPositionY());
    EXPECT_GT(stars[0]->getPositionY(), button(4)->getPositionY());
    EXPECT_EQ(map()->getContainer()->getChildByTag(WorldMap::kTagWizardHand), nullptr);
}

TEST_F(WorldMapTest, ButtonPicturesFollowTheMission) {
    // Winning 104 levels opens 105 as well, so each button the loop visits belongs to an open
    // level.
    completeLevels(104);
    openMap();
    // Indexed by mission number. Missions run from 1 to 6, so slot 0 only pads the array, and the
    // two range assertions in the loop must come before the lookup.
    const char* pictures[7] = {"", "LevelButtonScore.png", "LevelButtonWeb.png", "LevelButtonPotions.png",
                               "LevelButtonEnemies.png", "LevelButtonIce.png", "LevelButtonPink.png"};
    for (int level = 1; level <= 105; ++level) {
        SCOPED_TRACE(level);
        const int mission = LevelDesign::getLevelMission(level);
        ASSERT_GE(mission, 1);
        ASSERT_LE(mission, 6);
        auto* face = dynamic_cast<engine::Sprite*>(button(level)->getNormalImage());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getSpriteFrameName(), pictures[mission]);
    }
    EXPECT_EQ(labelOf(105)->getString(), "105");
}

// A secret level needs both its unlock flag and enough stars. The flag is set in both cases, so
// only the star total decides what the tap does.
TEST_F(WorldMapTest, SecretLevelsAskForStarsOrOpenTheLevelPopUp) {
    struct Case {
        int stars;        // total stars held
        bool opensLevel;  // tapping plays, else it says what is missing
        int missing;
    };
    // The two sides of the limit of 18 stars: 17 leaves one missing, 18 leaves none.
    const Case cases[] = {{17, false, 1}, {18, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        // Winning with zero stars keeps the levels open while the loop below alone decides the
        // total.
        completeLevels(7, 0);
        // Deals the stars round the seven levels so that none gets more than three. For 17, the
        // first three levels get 3 and the other four get 2: 9 + 8. For 18, four levels get 3 and
        // three get 2: 12 + 6.
        for (int i = 0; i < c.stars; ++i) save()->setStars(i % 7, save()->getStars(i % 7) + 1);
        save()->setSecretLevelUnlocked(0, true);
        // Also proves that no stars from the previous case were carried over.
        ASSERT_EQ(game()->getTotalStars(), c.stars);
        openMap();
        engine::MenuItemSprite* secret = button(10001);
        ASSERT_TRUE(secret->isVisible());
        engine::Label* label = labelOf(10001);
        // The star is a child of the button, tagged with the level number plus a fixed offset. It
        // is there only while stars are missing.
        engine::Node* star = secret->getChildByTag(10001 + WorldMap::kTagRequiredStarOffset);
        if (c.opensLevel) {
            EXPECT_EQ(label->getString(), "1");
            EXPECT_EQ(star, nullptr);
        } else {
            // The label gives the full requirement, not the difference; the missing count of 1
            // appears only in the pop-up.
            EXPECT_EQ(label->getString(), "18"); // the stars it asks for, beside a star
            ASSERT_NE(star, nullptr);
            EXPECT_TRUE(star->isVisible());
        }
        tapOnMap(secret);
        if (c.opensLevel) {
            EXPECT_NE(mapPopUp<LevelPopUp>(WorldMap::kTagLevelPopUp), nullptr);
            EXPECT_EQ(game()->currentLevel, 10001);
        } else {
            auto* locked = mapPopUp<LevelLockedPopUp>(WorldMap::kTagLevelLockedPopUp);
            ASSERT_NE(locked, nullptr);
            EXPECT_EQ(locked->getMissingStars(), c.missing);
            EXPECT_EQ(mapPopUp(WorldMap::kTagLevelPopUp), nullptr);
        }
    }
}

TEST_F(WorldMapTest, ATapOpensOneLevelPopUpForOpenLevelsOnly) {
    completeLevels(3);
    openMap();
    tapOnMap(button(2));
    auto* popup = mapPopUp<LevelPopUp>(WorldMap::kTagLevelPopUp);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLevel(), 2);
    EXPECT_EQ(played("ButtonPressed.mp3"), 1);
    // A second tap on the map behind does nothing (the popup holds the touch).
    map()->menuLevel(button(3));
    // Calling menuLevel directly bypasses the touch handling, so the map itself has to refuse a
    // second level while a pop-up is open.
    EXPECT_EQ(mapPopUp<LevelPopUp>(WorldMap::kTagLevelPopUp)->getLevel(), 2);
    // Closed without waiting for time to run, so that the pop-up for level 2 is gone before the
    // locked button is tried and the null check below speaks for level 9 alone.
    popup->closePopUp(PopUp::CloseAtOnce);
    // A locked level's button does nothing even when pressed by hand.
    map()->menuLevel(button(9));
    EXPECT_EQ(mapPopUp(WorldMap::kTagLevelPopUp), nullptr);
    // Still the level of the first tap: neither refused press changed the current level.
    EXPECT_EQ(game()->currentLevel, 2);
}

TEST_F(WorldMapTest, ADragThatStartsOnAButtonPansTheMapAndOpensNothing) {
    completeLevels(3);
    openMap();
    PanZoomLayer* c = map()->getContainer();
    // Brings button 2 into view first. The touch point and the starting position are read after
    // this move, otherwise the drag would begin away from the button.
    c->setPosition(map()->cameraTarget(button(2)->getPosition()));
    const engine::Vec2 at = button(2)->convertToWorldSpace({55, 55});
    const engine::Vec2 before = c->getPosition();
    drag(at, at + engine::Vec2{0, -150});
    EXPECT_EQ(mapPopUp(WorldMap::kTagLevelPopUp), nullptr);
    EXPECT_NE(c->getPosition(), before);
}

TEST_F(WorldMapTest, AFirstWinRevealsTheNextLevelAndOffersIt) {
    // Level 4 just won for the first time: the map opens on 4 and flies to 5.
    completeLevels(4);
    game()->unlockAnimationPending = true;
    // The current level is the one to be revealed, not the one just won.
    game()->currentLevel = 5;
    WorldMap* m = openMap();
    EXPECT_EQ(m->getUnlockingLevel(), 5);
    // -1 means that no secret level is revealed along with the normal one.
    EXPECT_EQ(m->getUnlockingSecret(), -1);
    EXPECT_TRUE(m->isMapLocked());
    EXPECT_TRUE(m->getContainer()->isLocked());
    EXPECT_FALSE(button(5)->isVisible());
    EXPECT_FALSE(labelOf(5)->isVisible());
    runFor(2.2); // the camera has arrived, the button is fading in
    EXPECT_TRUE(button(5)->isVisible());
    const engine::Vec2 target = m->cameraTarget(button(5)->getPosition());
    // The camera cannot always centre a button near the map's edge, so the wanted position goes
    // through the same bounds before it is compared.
    const engine::Vec2 expected = m->stayOnBounds(target.x, target.y);
    EXPECT_NEAR(m->getContainer()->getPositionX(), expected.x, 1);
    EXPECT_NEAR(m->getContainer()->getPositionY(), expected.y, 1);
    EXPECT_EQ(played("LevelUnlocked.mp3"), 1);
    // Now 3.2 s after opening: the label has followed the button, but the pop-up is not due yet.
    runFor(1);
    EXPECT_TRUE(labelOf(5)->isVisible());
    EXPECT_EQ(mapPopUp(WorldMap::kTagLevelPopUp), nullptr);
    runFor(2.1); // 5 s after the map opened
    auto* popup = mapPopUp<LevelPopUp>(WorldMap::kTagLevelPopUp);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLevel(), 5);
    EXPECT_FALSE(game()->unlockAnimationPending);
    // The lock outlasts the arrival of the pop-up. It still holds at 5.3 s and is gone by 7.3 s.
    EXPECT_TRUE(m->isMapLocked());
    runFor(2);
    EXPECT_FALSE(m->isMapLocked());
    EXPECT_FALSE(m->getContainer()->isLocked());
}

TEST_F(WorldMapTest, AFirstWinOfLevelSixRevealsLevelSevenAndTheFirstSecretLevel) {
    completeLevels(6);
    // Secret slot 0 is level 10001, so this win has two buttons to reveal at once.
    save()->setSecretLevelUnlocked(0, true);
    game()->unlockAnimationPending = true;
    game()->currentLevel = 7;
    WorldMap* m = openMap();
    EXPECT_EQ(m->getUnlockingLevel(), 7);
    EXPECT_EQ(m->getUnlockingSecret(), 10001);
    EXPECT_FALSE(button(10001)->isVisible());
    runFor(3);
    EXPECT_TRUE(button(7)->isVisible());
    EXPECT_TRUE(button(10001)->isVisible());
    // Full opacity shows that the fade-in has finished, not merely begun.
    EXPECT_EQ(button(10001)->getOpacity(), 255);
}

TEST_F(WorldMapTest, TheFirstWorldsLastWinShowsTheWorldCompletedPopUpThenTheSecondWorld) {
    completeLevels(105);
    game()->worldCompletedPending = true;
    // Both flags are pending, yet the world's end takes precedence: opening the map clears both,
    // and the pop-up follows about a second later.
    game()->unlockAnimationPending = true;
    game()->currentLevel = 106;
    // The first world is asked for explicitly, although the current level 106 already belongs to
    // the second.
    WorldMap* m = openMap(1);
    EXPECT_FALSE(game()->worldCompletedPending);
    EXPECT_FALSE(game()->unlockAnimationPending);
    EXPECT_TRUE(m->isMapLocked());
    EXPECT_EQ(mapPopUp(WorldMap::kTagWorldCompletedPopUp), nullptr);
    runFor(1.1);
    auto* done = mapPopUp<WorldCompletedPopUp>(WorldMap::kTagWorldCompletedPopUp);
    ASSERT_NE(done, nullptr);
    runFor(0.4);
    tap(menuItem(done, WorldCompletedPopUp::kTagContinue));
    // One tap does not finish the pop-up; it stays alive after the first and takes a second on the
    // same button.
    tap(menuItem(done, WorldCompletedPopUp::kTagContinue));
    runFor(1);
    EXPECT_EQ(game()->currentWorld, 2);
    // Asks for the current map again, because the one opened above has been replaced by the second
    // world's.
    EXPECT_NE(dynamic_cast<WorldMap2*>(map()), nullptr);
}

TEST_F(WorldMapTest, TheSecondWorldEndsWithTheButtonAfterLevelOneTwenty) {
    completeLevels(120);
    WorldMap* m = openMap(2);
    ASSERT_NE(dynamic_cast<WorldMap2*>(m), nullptr);
    EXPECT_EQ(button(105), nullptr); // not on this map
    // The extra button follows level 120 and is reached like a level button, but its tap leads to
    // the congratulations instead of a level.
    engine::MenuItemSprite* last = button(WorldMap::kExtraButton);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(last->getNormalImage())->getSpriteFrameName(), "Underconstruction.png");
    tapOnMap(last);
    EXPECT_NE(mapPopUp<Congratulations>(WorldMap::kTagCongratulationsPopUp), nullptr);
    EXPECT_EQ(mapPopUp(WorldMap::kTagLevelPopUp), nullptr);
    // The cloud cover lies over the three closed quarters only.
    auto* clouds = dynamic_cast<WorldMap2*>(m)->getClouds();
    ASSERT_NE(clouds, nullptr);
    // Keeps the loop below from passing merely because there are no clouds to test.
    EXPECT_GT(clouds->getChildrenCount(), 10u);
    for (const auto& cloud : clouds->getChildren()) {
        // Children that are not sprites are no cloud pictures and are left out of the overlap
        // test.
        if (!dynamic_cast<engine::Sprite*>(cloud.get())) continue;
        const engine::Rect over = cloud->getBoundingBox();
        for (int level = 106; level <= WorldMap::kExtraButton; ++level)
            EXPECT_FALSE(over.intersects(button(level)->getBoundingBox())) << level;
        for (int secret : {10019, 10020}) EXPECT_FALSE(over.intersects(button(secret)->getBoundingBox())) << secret;
    }
}

TEST_F(WorldMapTest, TheBackKeyOpensOneQuitPopUpThatItClosesAgainAndEndGameEndsTheApp) {
    openMap();
    // Counts every child with the tag, since looking up a single one would not reveal a second
    // pop-up stacked on it.
    auto quits = [] {
        int n = 0;
        for (const auto& c : map()->getChildren()) n += c->getTag() == WorldMap::kTagQuitPopUp ? 1 : 0;
        return n;
    };
    backKey();
    EXPECT_EQ(quits(), 1);
    // A second press closes it instead of stacking another.
    runFor(0.4);
    backKey();
    EXPECT_EQ(quits(), 0);
    EXPECT_FALSE(engine::Director::getInstance().hasEnded());
    backKey();
    auto* quit = mapPopUp(WorldMap::kTagQuitPopUp);
    runFor(0.4);
    // Guards the two index lookups below: entry 0 cancels and entry 1 ends the game.
    ASSERT_EQ(quit->getMenu()->getChildrenCount(), 2u);
    // "Cancel" closes it at once; the key then opens it again.
    std::vector<std::string> captions;
    for (const auto& c : quit->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(c.get())) captions.push_back(l->getString());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Cancel"), captions.end());
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Play"), captions.end());
    tap(quit->getMenu()->getChildren()[0].get());
    EXPECT_FALSE(map()->isQuitPopUpOpen());
    backKey();
    runFor(0.4);
    // Fetched anew, because the earlier pointer belongs to the pop-up that was cancelled.
    quit = mapPopUp(WorldMap::kTagQuitPopUp);
    tap(quit->getMenu()->getChildren()[1].get());
    EXPECT_TRUE(engine::Director::getInstance().hasEnded());
}

TEST_F(WorldMapTest, TheTopBarShowsLivesAndTheirCountdown) {
    save()->setValueLives(3);
    // The clock stores the moment the period began. The 2:05 already gone and the 27:54 expected
    // below add up to 29:59.
    store().setInt64("LifeClock", kNow - 125); // 2:05 into the period
    openMap();
    auto* lives = dynamic_cast<engine::Label*>(map()->getChildByTag(WorldMap::kTagLivesLabel));
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->getString(), "3");
    EXPECT_EQ(map()->getLifeClock()->getTime()->getString(), LifeClock::countdownText(27, 54));
    // The desktop stand-in has no social session: the login button shows,
    // no photos, no inbox.
    engine::Node* login = map()->getTopBar()->getChildByTag(WorldMap::kTagLoginButton);
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(map()->getContainer()->getChildByTag(WorldMap::kTagPlayerPhoto), nullptr);
    EXPECT_EQ(map()->getTopBar()->getChildByTag(WorldMap::kTagInboxButton), nullptr);
    // A life given back on the map shows at once.
    game()->giveLife();
    // The label found before the life was given carries the new number, so it is updated in place.
    EXPECT_EQ(lives->getString(), "4");
    // The gift button only exists with the remote switch on.
    EXPECT_EQ(map()->getTopBar()->getChildByTag(WorldMap::kTagGiftButton), nullptr);
}

// A life a friend gave, taken from the inbox while the lives are full: the
// hearts show it at once, not when the map is built again.
TEST_F(WorldMapTest, ALifeTakenFromTheInboxAtFullLivesShowsAtOnce) {
    save()->setValueLives(5);
    JavaValue id;
    id.j = 77;
    // The player id answered here must equal the 77 under which the request is inserted, just as
    // the friend's id "1" must equal the sender's.
    java->answers["getPlayerID"] = id;
    // The social manager is a singleton that outlives the test, so its friends are cleared both
    // before use and at the end.
    SocialManager::GetInstance()->clean();
    FBFriendPtr friendOne = FBFriend::create("1", false);
    friendOne->setFirstName("Agatha");
    SocialManager::GetInstance()->addFriend(friendOne);
    FBFriendRequest gift;
    gift.senderId = "1";
    gift.type = "GIVE";
    gift.itemId = 11;
    gift.date = "2026-03-07";
    RequestManager::getInstance()->insertNewRequests(77, {gift}, 0);
    openMap();
    auto* lives = dynamic_cast<engine::Label*>(map()->getChildByTag(WorldMap::kTagLivesLabel));
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->getString(), "5");
    EXPECT_EQ(map()->getLifeClock()->getTime()->getString(), "MAX");

    auto inbox = MailPopUp::create();
    ASSERT_EQ(inbox->rowCount(), 1);
    map()->addChild(inbox, WorldMap::kPopUpZ);
    inbox->selectAllRequests();
    inbox->processSelectedRequest();
    runFor(0.1);
    // A gift may lift the lives above the full five, and the countdown still reads "MAX".
    EXPECT_EQ(save()->getLives(), 6);
    EXPECT_EQ(lives->getString(), "6");
    EXPECT_EQ(map()->getLifeClock()->getTime()->getString(), "MAX");
    SocialManager::GetInstance()->clean();
}

TEST_F(WorldMapTest, TheDailyGiftWithTheWebServiceOffGivesOneGiftADay) {
    WorldMapServices s;
    // Only the switch is supplied; the other services keep their defaults.
    s.showDailyGift = [] { return true; };
    WorldMap::setServices(s);
    openMap();
    EXPECT_EQ(save()->getGiftPack(), 1);
    engine::Node* gift = map()->getTopBar()->getChildByTag(WorldMap::kTagGiftButton);
    ASSERT_NE(gift, nullptr);
    EXPECT_NE(gift->getChildByTag(WorldMap::kTagGiftBadge), nullptr);
    // The login button moved down under the gift.
    EXPECT_LT(map()->getTopBar()->getChildByTag(WorldMap::kTagLoginButton)->getPositionY(), gift->getPositionY());
    // A gift taken today: tomorrow's is not due yet.
    save()->setUpGiftPack(-1);
    // The time is stored in seconds since the gift epoch, here one hour ago. Advancing the clock
    // by 86400 s makes that 25 hours, and the next gift is due.
    save()->setLastDailyGiftTime(static_cast<int>(kNow - SaveGame::kDailyGiftEpoch - 3600));
    EXPECT_FALSE(map()->checkTimeRemaining());
    engine::WallClock::advance(86400);
    EXPECT_TRUE(map()->checkTimeRemaining());
}

TEST_F(WorldMapTest, WithASocialSessionThePhotosShowAndGoAtLogout) {
    JavaValue yes;
    yes.z = true;
    java->answers["getIsLoggedIn"] = yes;
    WorldMapServices s;
    s.friends = [] {
        // Friends are placed by level. This map ends at 105, so only the friend on level 3 gets a
        // photo; 110 and 200 lie outside it.
        return std::vector<MapFriend>{{"11", 3, "", {}}, {"12", 200, "", {}}, {"13", 110, "", {}}};
    };
    WorldMap::setServices(s);
    completeLevels(5);
    openMap();
    engine::Node* photo = map()->getContainer()->getChildByTag(WorldMap::kTagPlayerPhoto);
    ASSERT_NE(photo, nullptr);
    EXPECT_GT(photo->getPositionX(), button(6)->getPositionX()); // beside the last open level, to the right
    EXPECT_FALSE(map()->getTopBar()->getChildByTag(WorldMap::kTagLoginButton)->isVisible());
    runFor(1);
    // One friend on this map (level 3); the others are beyond it.
    int friends = 0;
    for (const auto& c : map()->getContainer()->getChildren()) friends += c->getTag() == WorldMap::kTagFriendPhoto;
    EXPECT_EQ(friends, 1);
    // Logging out changes the open map in place: both kinds of photo go and the login button
    // returns.
    map()->facebookLoggedOut();
    EXPECT_EQ(map()->getContainer()->getChildByTag(WorldMap::kTagPlayerPhoto), nullptr);
    EXPECT_EQ(map()->getContainer()->getChildByTag(WorldMap::kTagFriendPhoto), nullptr);
    EXPECT_TRUE(map()->getTopBar()->getChildByTag(WorldMap::kTagLoginButton)->isVisible());
}

TEST_F(WorldMapTest, ASynchronisationThatOpensLevelsRebuildsTheButtons) {
    completeLevels(2);
    openMap();
    EXPECT_FALSE(button(6)->isVisible());
    completeLevels(5);
    // The save has changed behind an open map, and this call brings the buttons in line with it:
    // five levels won open the sixth.
    map()->updateUnlockedLevels();
    EXPECT_TRUE(button(6)->isVisible());
    EXPECT_EQ(map()->getLevelStars(5).size(), 3u);
    EXPECT_NE(map()->getSettings(), nullptr);
}

TEST_F(WorldMapTest, ThePlayerSynchronisationRunsWhileTheMapShows) {
    int syncs = 0;
    WorldMapServices s;
    s.syncPlayerStatus = [&syncs] { ++syncs; };
    s.playerSyncDelay = [] { return 30; };
    WorldMap::setServices(s);
    openMap();
    EXPECT_EQ(syncs, 1);
    // With a delay of 30 s, the run at opening is followed by others at 30 and 60 s, which makes
    // three by 61 s.
    clock().fastForwardFor(61);
    EXPECT_EQ(syncs, 3);
}
