// The daily gift's table, its seeded rolls and its timer against clocks
// that are set back and forward.

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/online/DailyGiftRules.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks the daily gift in two groups. The table tests call the rules directly: a roll picks a
// row, a seeded generator deals nine cards and a number of seconds becomes clock text. The timer
// tests run on this fixture, which gives each of them a temporary data directory and a clock fixed
// at kNow; they then move that clock and ask whether a gift is due, offered or taken. The last
// gift's time and the waiting packs live in the shared SaveGame, so they carry over between the
// steps of one test.
class GiftTimer : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1772892000; // 2026-03-07 14:00:00 UTC
    static constexpr int64_t kDay = DailyGiftRules::kDay;
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string that ends in them.
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-gift-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        engine::DataDir::setOverride(dir);
        engine::WallClock::set(kNow);
        // The store is reopened and the save reloaded only after the directory override is set;
        // done earlier, they would still work on the data of the directory used before.
        engine::SettingsStore::reopenShared();
        SaveGame::GetInstance()->reload();
    }
    void TearDown() override {
        engine::WallClock::useSystem();
        engine::DataDir::clearOverride();
        std::filesystem::remove_all(dir);
    }
    static SaveGame* save() { return SaveGame::GetInstance(); }
    std::string dir;
};

} // namespace

// Each card appears with the first and last roll of its range, so a boundary moved by one fails
// here. The ranges fill 0 to 99 without a gap: 0 to 18 is 19 rolls for the Broom, 19 to 38 is 20
// for the Free Move, and so on down to 3 for the Wizard Spell.
TEST(GiftTable, EachRollGivesItsRowsCard) {
    struct Case {
        int r, tag;
        const char* wonText;
    } cases[] = {{0, ItemBroom, "a Broom"},           {18, ItemBroom, "a Broom"},
                 {19, ItemFreeMove, "a Free Move"},   {38, ItemFreeMove, "a Free Move"},
                 {39, ItemBat, "a Bat"},              {51, ItemBat, "a Bat"},
                 {52, ItemFireCrystalBall, "a Magic Combo"}, {61, ItemFireCrystalBall, "a Magic Combo"},
                 {62, ItemMagicBook, "a Magic Book"}, {71, ItemMagicBook, "a Magic Book"},
                 {72, ItemExtraSeconds, "an Extra Seconds"}, {81, ItemExtraSeconds, "an Extra Seconds"},
                 {82, ItemExtraMoves, "an Extra Move"}, {91, ItemExtraMoves, "an Extra Move"},
                 {92, ItemMagicWand, "a Magic Wand"}, {96, ItemMagicWand, "a Magic Wand"},
                 {97, ItemWizardSpell, "a Wizard Spell"}, {99, ItemWizardSpell, "a Wizard Spell"}};
    for (const Case& c : cases) {
        const GiftCard card = DailyGiftRules::cardForRoll(c.r);
        EXPECT_EQ(card.tag, c.tag) << c.r;
        EXPECT_STREQ(card.wonText, c.wonText) << c.r;
    }
    EXPECT_STREQ(DailyGiftRules::cardForRoll(75).badge, "SellPlus15Seconds.png");
    EXPECT_STREQ(DailyGiftRules::cardForRoll(85).picture, "Sell5Moves.png");
}

TEST(GiftTable, RollsComeFromTheGamesRandomSource) {
    // The same seed deals the same nine cards, positions 1 to 9 in order:
    // a saved seed replays a deal.
    struct Case {
        uint64_t seed;
        std::vector<int> tags;
    } cases[] = {{1, {5, 1, 8, 5, 3, 1, 6, 5, 4}},
                 {42, {5, 1, 1, 2, 3, 4, 2, 2, 2}},
                 {20261224, {1, 5, 4, 5, 2, 1, 2, 4, 6}}};
    for (const Case& c : cases) {
        // The expected tags depend on every draw made after this seed, so one more or one fewer
        // draw inside rollCards shifts the cards that follow and breaks these lists.
        engine::Random::seed(c.seed);
        std::vector<int> dealt;
        for (const GiftCard& g : DailyGiftRules::rollCards()) dealt.push_back(g.tag);
        EXPECT_EQ(dealt, c.tags) << c.seed;
    }
    // Over many deals each card comes about as often as its row's share.
    engine::Random::seed(7);
    int counts[10] = {};
    for (int d = 0; d < 2000; ++d)
        for (const GiftCard& g : DailyGiftRules::rollCards()) ++counts[g.tag];
    const int shares[10] = {0, 10, 10, 13, 19, 20, 10, 10, 5, 3}; // per cent, by tag
    // 2000 deals of nine cards make 18000, so 180 cards are one per cent. A share of 20 expects
    // 3600 cards and accepts 3420 to 3780. The fixed seed gives the same counts on every run.
    for (int tag = 1; tag <= 9; ++tag) EXPECT_NEAR(counts[tag] / 180.0, shares[tag], 1.0) << "tag " << tag;
}

// Text is limited at both ends: a negative remainder shows as zero, and 200000 seconds, more than
// two days, shows as 24:00:00.
TEST(GiftTable, ClockText) {
    struct Case {
        int64_t remaining;
        const char* text;
    } cases[] = {{86399, "23:59:59"}, {3600, "01:00:00"}, {61, "00:01:01"}, {0, "00:00:00"}, {-5, "00:00:00"},
                 {200000, "24:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(DailyGiftRules::clockText(c.remaining), c.text) << c.remaining;
}

TEST_F(GiftTimer, ADayAfterTheLastGiftTheNextIsDue) {
    EXPECT_TRUE(DailyGiftRules::isDueNow()) << "never taken";
    DailyGiftRules::markTakenNow();
    engine::WallClock::advance(1);
    EXPECT_EQ(DailyGiftRules::clockText(DailyGiftRules::secondsRemainingNow()), "23:59:59");
    EXPECT_FALSE(DailyGiftRules::isDueNow());
    // Together with the second already passed this is kDay + 1 seconds after the gift.
    engine::WallClock::advance(kDay);
    EXPECT_TRUE(DailyGiftRules::isDueNow());
}

// An expectedLeft of -1 means the remaining time is not checked. 200000 seconds are cut to one
// day, and zero or less makes the gift due and adds a pack, except in the last row, where one
// already waits and the count stays at 1.
TEST_F(GiftTimer, TheServersTimeRemainingSetsTheLocalClock) {
    struct Case {
        int64_t remaining, expectedLeft;
        int packsBefore, packsAfter;
    } cases[] = {{3600, 3600, 0, 0}, {200000, kDay, 0, 0}, {0, -1, 0, 1}, {-30, -1, 0, 1}, {0, -1, 1, 1}};
    for (const Case& c : cases) {
        // setUpGiftPack takes a change, not a new total, so the difference brings the count left
        // by the previous row to packsBefore.
        save()->setUpGiftPack(c.packsBefore - save()->getGiftPack());
        save()->setLastDailyGiftTime(0);
        const bool due = DailyGiftRules::alignToServer(c.remaining);
        EXPECT_EQ(due, c.remaining <= 0);
        EXPECT_EQ(save()->getGiftPack(), c.packsAfter) << c.remaining;
        if (c.expectedLeft > 0) {
            EXPECT_EQ(DailyGiftRules::secondsRemainingNow(), c.expectedLeft) << c.remaining;
        }
    }
}

TEST_F(GiftTimer, AClockSetBackGivesNoSecondGiftInADay) {
    // Taken today, then the clock goes back three days: nothing is due.
    DailyGiftRules::markTakenNow();
    engine::WallClock::set(kNow - 3 * kDay);
    EXPECT_FALSE(DailyGiftRules::isDueNow());
    EXPECT_FALSE(DailyGiftRules::offerLocalGift());

    // A gift waits (two days passed), the clock goes back three days to
    // take it, then forward again: the next one is a day after the latest
    // time the game saw, not three days earlier.
    save()->setLastDailyGiftTime(static_cast<int>(kNow - SaveGame::kDailyGiftEpoch - 2 * kDay));
    engine::WallClock::set(kNow);
    EXPECT_TRUE(DailyGiftRules::offerLocalGift());
    engine::WallClock::set(kNow - 3 * kDay);
    DailyGiftRules::markTakenNow();
    // The waiting pack is used up by hand; if it stayed, offerLocalGift would refuse because of it
    // and the checks below would say nothing about the timer.
    save()->setUpGiftPack(-1);
    // Had the gift been booked at the set-back time, kNow - 3 days, the next would have been due
    // at kNow - 2 days and would be offered here.
    engine::WallClock::set(kNow + 3600);
    EXPECT_FALSE(DailyGiftRules::isDueNow());
    EXPECT_FALSE(DailyGiftRules::offerLocalGift());
    engine::WallClock::set(kNow + kDay + 1);
    EXPECT_TRUE(DailyGiftRules::offerLocalGift());
}

TEST_F(GiftTimer, AClockSetForwardGivesAtMostOne) {
    DailyGiftRules::markTakenNow();
    engine::WallClock::set(kNow + 10 * kDay);
    EXPECT_TRUE(DailyGiftRules::offerLocalGift());
    EXPECT_FALSE(DailyGiftRules::offerLocalGift());
    // Twenty more days pass with the first gift still unclaimed, and gifts do not pile up: the
    // pack count stays at 1.
    engine::WallClock::set(kNow + 30 * kDay);
    EXPECT_FALSE(DailyGiftRules::offerLocalGift());
    EXPECT_EQ(save()->getGiftPack(), 1);
}

// Tag 42 belongs to no card and falls back to the Wizard Spell. That booster is therefore given
// twice, which is why the quantity is read anew before each prize.
TEST_F(GiftTimer, ThePrizeIsOneUnitOfTheCardsBooster) {
    struct Case {
        int tag, type;
    } cases[] = {{ItemBroom, ItemBroom},         {ItemMagicBook, ItemMagicBook}, {ItemExtraSeconds, ItemExtraSeconds},
                 {ItemWizardSpell, ItemWizardSpell}, {42, ItemWizardSpell}};
    for (const Case& c : cases) {
        const int before = save()->getBoosterQuantity(c.type);
        DailyGiftRules::givePrize(c.tag);
        EXPECT_EQ(save()->getBoosterQuantity(c.type), before + 1) << c.tag;
    }
}
