// The rating offered after a win: when it is offered at all (remote switches,
// level, the platform's consent), which popup, the first-time bookkeeping,
// and where the stars lead.

#include "game/ui/WorldMapTest.h"

#include "game/ui/FeedbackPopUp.h"
#include "game/ui/PopUpShareRating.h"
#include "game/ui/RatingPopUp.h"

namespace {

// Starts each test with a platform that consents to the rating; the tests choose the remote
// switches themselves. The popup appears only if consent, switches and won level all agree.
class RatingPopUpTest : public WorldMapWorld {
protected:
    void SetUp() override {
        WorldMapWorld::SetUp();
        registerLevelScreen();
        JavaValue yes;
        yes.z = true;
        java->answers["canShowRating"] = yes;
    }
    void TearDown() override {
        // The source is static and would carry over into the next test if it were not cleared.
        RatingPopUp::setSwitchesSource(nullptr);
        WorldMapWorld::TearDown();
    }
    static void switches(int level, bool newRating, bool dummy) {
        // Captured by value, because the lambda is called after this function has returned.
        RatingPopUp::setSwitchesSource([=] { return RatingPopUp::Switches{level, newRating, dummy}; });
    }
    // Finds the first popup of type T that is not on its way out, or null. A closing popup stays
    // on the layer until its animation ends and would otherwise be taken for an open one. The
    // layer keeps ownership.
    template <class T> T* onLayer() {
        for (const auto& c : layer->getChildren())
            if (auto* p = dynamic_cast<T*>(c.get()); p && !p->isClosing()) return p;
        return nullptr;
    }
};

} // namespace

// An offer ends in one of three ways: the game's popup is returned, the platform's dialog is
// called and null returned, or nothing happens. The level limit is inclusive: with a limit of 3,
// winning level 2 gives nothing and level 3 gives the popup.
TEST_F(RatingPopUpTest, WhenTheRatingIsOffered) {
    struct Case {
        const char* why;
        int callLevel;
        bool newRating, dummy, canShow;
        int wonLevel;
        bool ownPopUp, platformDialog;
    };
    const Case cases[] = {
        {"the default switches", 3, true, true, true, 5, false, false},
        {"below the level", 3, true, false, true, 2, false, false},
        {"at the level", 3, true, false, true, 3, true, false},
        {"the platform says no", 3, true, false, false, 5, false, false},
        {"the platform's own dialog", 3, false, false, true, 5, false, true},
        {"a secret level", 3, true, false, true, 10004, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared for each case, so the count of dialog calls at the end belongs to this row
        // alone.
        java->calls.clear();
        JavaValue v;
        v.z = c.canShow;
        java->answers["canShowRating"] = v;
        // A null source falls back to the default switches, which offer nothing even at level 5.
        // The row is recognised by its text, so the two strings must stay equal.
        if (std::string(c.why) == "the default switches") RatingPopUp::setSwitchesSource(nullptr);
        else switches(c.callLevel, c.newRating, c.dummy);
        auto p = RatingPopUp::offerRating(layer.get(), c.wonLevel);
        EXPECT_EQ(p != nullptr, c.ownPopUp);
        if (p) {
            EXPECT_EQ(p->getParent(), layer.get());
            EXPECT_EQ(p->getLocalZOrder(), RatingPopUp::kRatingZ);
            p->closePopUp(PopUp::CloseAtOnce);
        }
        EXPECT_EQ(javaCalls("showRatingApp").size(), c.platformDialog ? 1u : 0u);
    }
}

TEST_F(RatingPopUpTest, TheFirstOfferIsCountedOnceAndRemembered) {
    switches(3, true, false);
    // Levels 4 and 5 both pass the limit of 3, so neither result is null; only the first offer may
    // send the event.
    RatingPopUp::offerRating(layer.get(), 4)->closePopUp(PopUp::CloseAtOnce);
    RatingPopUp::offerRating(layer.get(), 5)->closePopUp(PopUp::CloseAtOnce);
    EXPECT_EQ(javaCalls("uniqueUsersRatingPopUpEvent"), std::vector<std::string>{"1"});
    // Loads the save again, so the flag must have been stored and not just kept in memory.
    restart();
    EXPECT_TRUE(save()->getUserSawRatingPopUp());
}

// The road forks between 3 and 4 stars: fewer lead to the feedback popup, more to the one that
// opens the store.
TEST_F(RatingPopUpTest, StarsLeadToFeedbackOrTheStore) {
    switches(3, true, false);
    struct Case {
        int stars;
        const char* comment;
        bool feedback;
    };
    const Case cases[] = {{1, "Very Bad!", true}, {3, "Reasonable!", true}, {4, "Very good!", false},
                          {5, "Excellent!", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        java->calls.clear();
        game()->currentLevel = 7;
        auto p = RatingPopUp::offerRating(layer.get(), 7);
        ASSERT_NE(p, nullptr);
        runFor(0.7);
        // "Submit" before any star does nothing.
        tap(toggle(p.get(), RatingPopUp::kTagSubmit));
        EXPECT_EQ(p->getSelectedStars(), -1);
        EXPECT_FALSE(p->isClosing());
        EXPECT_EQ(p->getToggleState(RatingPopUp::kTagSubmit), 1); // still inactive
        tap(toggle(p.get(), c.stars));
        EXPECT_EQ(p->getSelectedStars(), c.stars);
        EXPECT_EQ(p->getStarComment(), c.comment);
        // State 0 is a lit star and 1 an unlit one: with 3 stars chosen, 1 to 3 read 0 while 4 and
        // 5 read 1.
        for (int s = 1; s <= 5; ++s) EXPECT_EQ(p->getToggleState(s), s <= c.stars ? 0 : 1) << s;
        tap(toggle(p.get(), RatingPopUp::kTagSubmit));
        EXPECT_TRUE(p->isClosing());
        // No time has run since the tap, so the follow-up popup must open within the submit
        // itself, while the rating popup is still closing.
        EXPECT_EQ(onLayer<FeedbackPopUp>() != nullptr, c.feedback);
        EXPECT_EQ(onLayer<PopUpShareRating>() != nullptr, !c.feedback);
        EXPECT_EQ(javaCalls("ratingSubmitted").size(), 1u);
        EXPECT_EQ(javaCalls("numberOfStarsEvent").size(), 1u);
        if (c.feedback) {
            FeedbackPopUp* f = onLayer<FeedbackPopUp>();
            runFor(0.7);
            tap(menuItem(f, FeedbackPopUp::kTagSend));
            // The second tap must not send a second mail.
            tap(menuItem(f, FeedbackPopUp::kTagSend));
            EXPECT_EQ(javaCalls("sendFeedbackEmail").size(), 1u);
        } else {
            PopUpShareRating* s = onLayer<PopUpShareRating>();
            runFor(0.7);
            tap(menuItem(s, PopUpShareRating::kTagYes));
            EXPECT_EQ(javaCalls("openRatingApp").size(), 1u);
            EXPECT_EQ(javaCalls("uniqueUsersAcceptedPopUpEvent").size(), 1u);
        }
        // Gives closing popups time to leave before the next case opens its own.
        runFor(1);
    }
}

TEST_F(RatingPopUpTest, NotNowPutsItOff) {
    switches(3, true, false);
    auto p = RatingPopUp::offerRating(layer.get(), 3);
    runFor(0.7);
    tap(menuItem(p.get(), RatingPopUp::kTagNotNow));
    // The popup is already closing after the first tap, so this one must not be reported again.
    tap(menuItem(p.get(), RatingPopUp::kTagNotNow));
    EXPECT_EQ(javaCalls("ratingLater").size(), 1u);
    EXPECT_TRUE(p->isClosing());
}
