// The inbox and ask-for-lives popups: what a tap on a row, "Check All",
// "Accept" and "Send" do, and pages of a long friend list.

#include "SocialWorld.h"

#include "game/online/DataSource.h"
#include "game/social/RequestManager.h"
#include "game/ui/AskLifesPopUp.h"
#include "game/ui/MailPopUp.h"
#include "game/ui/Notice.h"

#include <algorithm>

namespace {

// Runs both popups headless with the web service off and the Java side answering 77 as the player
// id. Friends carry the ids "1", "2" and so on. The tests call the popups' own methods in place of
// taps, then read the result from three places: the popup's state, the save and request list, and
// the lines recorded for calls to Java. Those lines add up within a test, so a later count
// includes the earlier sends.
class SocialPopUpsTest : public SocialWorld {
protected:
    void SetUp() override {
        SocialWorld::SetUp();
        DataSource::GetInstance()->isWebServiceOn = false;
        JavaValue id;
        id.j = 77;
        java->answers["getPlayerID"] = id;
    }
    void addFriends(int n) {
        for (int i = 1; i <= n; ++i) {
            FBFriendPtr f = FBFriend::create(std::to_string(i), false);
            f->setFirstName("Friend" + std::to_string(i));
            social()->addFriend(f);
        }
    }
    // Matches the whole recorded line: method name, signature and argument. A call with argument 1
    // is therefore counted apart from the same call with argument 2.
    int calls(const std::string& line) { return static_cast<int>(std::count(java->calls.begin(), java->calls.end(), line)); }
    static FBFriendRequest req(const char* sender, const char* type, int item, const char* date) {
        FBFriendRequest r;
        r.senderId = sender;
        r.type = type;
        r.itemId = item;
        r.date = date;
        return r;
    }
};

TEST_F(SocialPopUpsTest, ALongFriendListHasPagesOf500WithArrowsThatGreyAtTheEnds) {
    // The counts sit on both sides of the page limit: 500 friends still fit one page, 501 need a
    // second, and 1200 make 500 + 500 + 200.
    struct Case {
        int friends, pages;
    } cases[] = {{3, 1}, {500, 1}, {501, 2}, {1200, 3}};
    for (const Case& c : cases) {
        // Ids restart at "1" in every case, so the friends of the case before have to go first.
        social()->clean();
        addFriends(c.friends);
        auto p = AskLifesPopUp::create();
        EXPECT_EQ(p->pageCount(), c.pages) << c.friends;
        EXPECT_EQ(p->linesBuilt(), std::min(c.friends, AskLifesPopUp::kLinesAtOnce)); // the rest come frame by frame
        auto* back = dynamic_cast<engine::MenuItem*>(p->getMenu()->getChildByTag(AskLifesPopUp::kTagPrevious));
        auto* next = dynamic_cast<engine::MenuItem*>(p->getMenu()->getChildByTag(AskLifesPopUp::kTagNext));
        EXPECT_EQ(back != nullptr, c.pages > 1) << c.friends;
        // With a single page both arrow pointers are null, so this check also keeps the lines
        // below from using them.
        if (c.pages < 3) continue;
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(next->isEnabled());
        p->askFriendsNextOrBack(1); // too soon after the page came: ignored
        EXPECT_EQ(p->page(), 0);
        // Two rounds for three pages, 0 to 1 to 2. A turn blocks the next one until the buttons
        // are made active again, hence the call before each.
        for (int page = 1; page < c.pages; ++page) {
            p->reactiveNextBackButton();
            p->askFriendsNextOrBack(1);
        }
        EXPECT_EQ(p->page(), 2);
        // The arrows were looked up before the first turn, so this holds only while page turns
        // keep the same menu items.
        EXPECT_TRUE(back->isEnabled());
        EXPECT_FALSE(next->isEnabled());
    }
}

TEST_F(SocialPopUpsTest, SendAsksTheTickedFriendsOfEveryPageOncePerOpening) {
    addFriends(3);
    auto p = AskLifesPopUp::create();
    EXPECT_TRUE(p->allSelected());
    p->checkAll(); // all were ticked: untick all
    EXPECT_FALSE(p->isSendActive());
    p->sendAskLifesRequest(); // nobody ticked: nothing
    EXPECT_EQ(calls("sendAskLivesRequest()V"), 0);
    // Rows count from 0 and ids from 1: rows 0 and 2 are friends "1" and "3", which is why no call
    // for "2" may appear.
    p->facebookFriendSelected(0);
    p->facebookFriendSelected(2);
    EXPECT_TRUE(p->isSendActive());
    p->sendAskLifesRequest();
    // The press is answered: a notice, and Send greyed until the social
    // network is done.
    EXPECT_EQ(Notice::currentText(), "Asked 2 friends for lives!");
    EXPECT_FALSE(p->isSendActive());
    auto* send = dynamic_cast<engine::MenuItem*>(p->getMenu()->getChildByTag(AskLifesPopUp::kTagSend));
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled());
    // Pressed while Send is greyed: the counts below must still be those of the first press.
    p->sendAskLifesRequest();
    EXPECT_EQ(calls("addIDToAskLivesRequest(Ljava/lang/String;)V 1"), 1);
    EXPECT_EQ(calls("addIDToAskLivesRequest(Ljava/lang/String;)V 2"), 0);
    EXPECT_EQ(calls("addIDToAskLivesRequest(Ljava/lang/String;)V 3"), 1);
    EXPECT_EQ(calls("sendAskLivesRequest()V"), 1);
    p->reactiveSendButton(); // the Java side is done: Send works again
    EXPECT_TRUE(send->isEnabled());
    // One tap leaves a single friend to ask, so the notice takes the singular and the total of
    // sends goes from 1 to 2.
    p->facebookFriendSelected(2);
    p->sendAskLifesRequest();
    EXPECT_EQ(calls("sendAskLivesRequest()V"), 2);
    EXPECT_EQ(Notice::currentText(), "Asked 1 friend for lives!");
}

TEST_F(SocialPopUpsTest, TheInboxAcceptsOnlyWhatIsTickedAndDropsExFriendsRequests) {
    addFriends(2);
    RequestManager* rm = RequestManager::getInstance();
    rm->insertNewRequests(77, {req("1", "GIVE", 11, "2014-01-03"), req("2", "ASK", 11, "2014-01-02"),
                               req("9", "GIVE", 11, "2014-01-01")}, 2);
    // Taken before accepting, so the check below measures the one life gained and not a fixed
    // total.
    const int lives = save()->getLives();
    auto p = MailPopUp::create();
    EXPECT_EQ(p->rowCount(), 2); // 9 is no friend
    EXPECT_FALSE(p->isAcceptActive());
    p->processSelectedRequest(); // nothing ticked: nothing
    EXPECT_EQ(rm->getRequestCount(), 2);
    p->selectRequest(0);
    EXPECT_TRUE(p->isAcceptActive());
    EXPECT_FALSE(p->allSelected());
    p->selectRequest(1);
    EXPECT_TRUE(p->allSelected());
    // A tap on a ticked row unticks it. Accept stays active while at least one row is ticked and
    // goes off with the last.
    p->selectRequest(1);
    p->selectRequest(0);
    EXPECT_FALSE(p->isAcceptActive());
    p->selectAllRequests();
    EXPECT_TRUE(p->isAcceptActive());
    p->processSelectedRequest();
    p->processSelectedRequest(); // a second press spends nothing
    EXPECT_EQ(save()->getLives(), lives + 1);
    EXPECT_EQ(calls("openUIFacebookToGiveItems(I)V 1"), 1);
    EXPECT_EQ(rm->getRequestCount(), 1); // the ask waits for the give dialog
    EXPECT_TRUE(p->isClosing());
}

} // namespace
