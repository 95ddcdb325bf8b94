// The strip under the level start popup: what it shows logged out, with a
// cached answer, and what a late answer does once the popup has gone.

#include "SocialWorld.h"

#include "engine/graphics/Menu.h"
#include "game/online/DataSource.h"
#include "game/social/LeaderboardManager.h"
#include "game/ui/LeaderboardStrip.h"
#include "game/ui/LevelPopUp.h"

namespace {

// The manager and DataSource are singletons that outlive a test, so the fixture resets them before
// and after each one. Tests start logged out; those that need a player call logIn() before they
// create the popup.
class LeaderboardStripTest : public SocialWorld {
protected:
    void SetUp() override {
        SocialWorld::SetUp();
        LeaderboardManager::getInstance()->cleanUp();
        DataSource::GetInstance()->isWebServiceOn = true;
        // A leaderboard request goes nowhere but a closed local port.
        DataSource::GetInstance()->serverAddress = "http://127.0.0.1:1";
        // This must match the level in answerForLevel1(), or the popup would not find the cached
        // answer.
        game()->currentLevel = 1;
    }
    void TearDown() override {
        LeaderboardManager::getInstance()->cleanUp();
        DataSource::GetInstance()->isWebServiceOn = false;
        SocialWorld::TearDown();
    }
    // The login state and the player's id come from the Java side, the friends from the social
    // manager. The player is 500 and the friends are 1 and 2, the same ids the answer below uses.
    void logIn() {
        JavaValue yes;
        yes.z = true;
        java->answers["getIsLoggedIn"] = yes;
        JavaValue id;
        id.j = 500;
        java->answers["getPlayerID"] = id;
        social()->setPlayer(FBFriend::create("500", false));
        for (const char* f : {"1", "2"}) social()->addFriend(FBFriend::create(f, false));
        // The friends' data is marked as complete, so the strip does not stay waiting for a
        // download that no test performs.
        social()->setFriendsInfoDownloadFinished(true);
    }
    static Json::Value answerForLevel1() {
        Json::Value doc(Json::objectValue);
        doc["level"] = 1;
        // The player's 200 lies between the two friends, which puts the own column in the middle
        // and gives it index 1.
        for (auto [id, score] : {std::pair{1, 300}, std::pair{500, 200}, std::pair{2, 100}}) {
            Json::Value r(Json::objectValue);
            r["facebookId"] = Json::Int64(id);
            r["score"] = score;
            doc["records"].append(r);
        }
        return doc;
    }
    // Each item of each menu directly under the strip is counted, so the number is right only
    // while those menus hold nothing but give buttons.
    static int giveButtons(engine::Node* strip) {
        int n = 0;
        for (const auto& c : strip->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(c.get())) n += static_cast<int>(menu->getChildren().size());
        return n;
    }
};

TEST_F(LeaderboardStripTest, LoggedOutThePopupInvitesToLogIn) {
    openMap();
    auto popup = LevelPopUp::create(0.61f);
    EXPECT_NE(popup->getImage(LeaderboardStrip::kTagInvitation), nullptr);
    EXPECT_NE(popup->getImage(LeaderboardStrip::kTagBackground), nullptr);
    EXPECT_EQ(popup->getImage(LeaderboardStrip::kTagStrip), nullptr);
}

TEST_F(LeaderboardStripTest, ACachedAnswerShowsRankedColumnsWithGiveForFriendsOnly) {
    logIn();
    openMap();
    LeaderboardManager::getInstance()->saveAndCreateLeaderboard(answerForLevel1()); // no popup yet: cached
    auto popup = LevelPopUp::create(0.61f);
    engine::Node* strip = popup->getImage(LeaderboardStrip::kTagStrip);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(giveButtons(strip), 2); // not on the player's own column
    EXPECT_EQ(popup->getImage(LeaderboardStrip::kTagSpinner), nullptr);
    // The index counts from 0: friend 1 leads with 300 and the player comes second with 200.
    EXPECT_EQ(LeaderboardManager::getInstance()->playerIndex(), 1);
    // The Java side reports the gift to the second row's friend sent.
    LeaderboardManager::getInstance()->disableButtonByTag(2);
    // The number passed to disableButtonByTag() is added to kTagGiveBase to form the button's tag.
    // The casts pass over children that are no menus.
    for (const auto& c : strip->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(c.get()))
            if (auto* b = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(LeaderboardStrip::kTagGiveBase + 2))) {
                EXPECT_FALSE(b->isEnabled());
            }
}

TEST_F(LeaderboardStripTest, AnAnswerAfterThePopupClosedIsOnlyCached) {
    logIn();
    openMap();
    {
        // The popup lives only in this block. Its end stands for the player closing it while the
        // request is still under way.
        auto popup = LevelPopUp::create(0.61f);
        EXPECT_NE(popup->getImage(LeaderboardStrip::kTagSpinner), nullptr); // asked the service
    }
    LeaderboardManager::getInstance()->saveAndCreateLeaderboard(answerForLevel1());
    // An error for the same level follows the answer. It must neither draw into the popup that has
    // gone nor throw away the entry just cached.
    LeaderboardManager::getInstance()->connectionError(1);
    EXPECT_FALSE(LeaderboardManager::getInstance()->isShowing());
    EXPECT_EQ(LeaderboardManager::getInstance()->cache().size(), 1u);
}

} // namespace
