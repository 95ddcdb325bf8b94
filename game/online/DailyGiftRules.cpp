/*
 * Decides when the daily gift is due, rolls its cards and adds the prize to the saved game. The
 * timer functions come in pairs: one works on plain values, and its "Now" partner feeds it the
 * saved gift time and now(), which also records the latest time seen. A gift waits as a gift pack,
 * added by alignToServer or offerLocalGift, and markTakenNow starts the next day's wait.
 */
#include "game/online/DailyGiftRules.h"

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"

#include <algorithm>
#include <cstdio>

namespace {

struct Row {
    int upTo; // the last r of the row
    GiftCard card;
};

// Rows must stay in rising order of upTo, ending at 99. A row's chance is its upTo minus the one
// before: the Free Move has 38 - 18 = 20 in 100, the Wizard Spell 99 - 96 = 3.
constexpr Row kTable[] = {
    {18, {ItemBroom, "SellBroom.png", "", "a Broom"}},
    {38, {ItemFreeMove, "SellFreeMove.png", "", "a Free Move"}},
    {51, {ItemBat, "BoosterBat.png", "", "a Bat"}},
    {61, {ItemFireCrystalBall, "BoosterFireAndCrystal.png", "", "a Magic Combo"}},
    {71, {ItemMagicBook, "BoosterMagicBook.png", "", "a Magic Book"}},
    {81, {ItemExtraSeconds, "SellHourGlass.png", "SellPlus15Seconds.png", "an Extra Seconds"}},
    {91, {ItemExtraMoves, "Sell5Moves.png", "SellPlus5Moves.png", "an Extra Move"}},
    {96, {ItemMagicWand, "SellMagicWand.png", "", "a Magic Wand"}},
    {99, {ItemWizardSpell, "SellWizardSpell.png", "", "a Wizard Spell"}},
};

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

} // namespace

GiftCard DailyGiftRules::cardForRoll(int r) {
    const int v = std::clamp(r, 0, 99);
    // The first row that reaches v wins: 18 is still a Broom, 19 fails that row and gives a Free
    // Move.
    for (const Row& row : kTable)
        if (v <= row.upTo) return row.card;
    return kTable[std::size(kTable) - 1].card;
}

std::array<GiftCard, DailyGiftRules::kCards> DailyGiftRules::rollCards() {
    std::array<GiftCard, kCards> cards;
    // Cards are rolled independently, so the same gift can appear on several of them.
    for (GiftCard& c : cards) c = cardForRoll(static_cast<int>(engine::Random::next() % 100));
    return cards;
}

// The comparison is strict: a gift taken at 1000 is due from 87401, although secondsRemaining
// already gives 0 at 87400.
bool DailyGiftRules::isDue(int64_t lastGift, int64_t now) { return lastGift == 0 || lastGift + kDay < now; }

int64_t DailyGiftRules::secondsRemaining(int64_t lastGift, int64_t now) { return lastGift + kDay - now; }

std::string DailyGiftRules::clockText(int64_t remaining) {
    // The clamp keeps the text at eight characters. For example, 3661 gives "01:01:01" and a full
    // day "24:00:00".
    const int64_t r = std::clamp<int64_t>(remaining, 0, kDay);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(r / 3600), static_cast<int>(r / 60 % 60),
                  static_cast<int>(r % 60));
    return text;
}

int64_t DailyGiftRules::now() {
    const int64_t t = engine::WallClock::now() - SaveGame::kDailyGiftEpoch;
    // The stored time only moves forward, and the upper bound keeps the cast to int from
    // overflowing.
    if (t > store().getInt(kLatestSeenKey, 0) && t <= INT32_MAX) store().setInt(kLatestSeenKey, static_cast<int>(t));
    return t;
}

bool DailyGiftRules::isDueNow() {
    const int64_t t = now();
    return isDue(SaveGame::GetInstance()->getLastDailyGiftTime(), t);
}

int64_t DailyGiftRules::secondsRemainingNow() {
    const int64_t t = now();
    // A saved time ahead of the clock would show more than a day: gift at 100000, now 50000 gives
    // 136400, cut to 86400.
    return std::min(secondsRemaining(SaveGame::GetInstance()->getLastDailyGiftTime(), t), kDay);
}

void DailyGiftRules::markTakenNow() {
    const int64_t t = now();
    // Never earlier than the latest time seen: a clock set back to take a
    // gift does not move the next one closer.
    const int64_t latest = store().getInt(kLatestSeenKey, 0);
    // The lower bound is 1 because isDue reads 0 as never taken.
    const int64_t at = std::clamp<int64_t>(std::max(t, latest), 1, INT32_MAX);
    SaveGame::GetInstance()->setLastDailyGiftTime(static_cast<int>(at));
}

bool DailyGiftRules::alignToServer(int64_t remaining) {
    SaveGame* save = SaveGame::GetInstance();
    // Called for its side effect: the recorded time is the floor markTakenNow uses later.
    now();
    if (remaining > 0) {
        save->saveTimeRemaining(static_cast<int>(std::min(remaining, kDay)));
        return false;
    }
    if (save->getGiftPack() < 1) save->setUpGiftPack(1);
    return true;
}

bool DailyGiftRules::offerLocalGift() {
    SaveGame* save = SaveGame::GetInstance();
    // Adding a pack does not restart the timer, so the gift stays due until it is marked taken.
    // The waiting pack is what stops a second call from adding another.
    if (save->getGiftPack() > 0 || !isDueNow()) return false;
    save->setUpGiftPack(1);
    return true;
}

void DailyGiftRules::givePrize(int tag) {
    SaveGame* save = SaveGame::GetInstance();
    switch (tag) {
    case ItemMagicBook: save->setUpMagicBookPack(1); break;
    case ItemFireCrystalBall: save->setUpFirePlusCrystalPack(1); break;
    case ItemBat: save->setUpBatPack(1); break;
    case ItemBroom: save->setUpBroomPack(1); break;
    case ItemFreeMove: save->setUpFreeMovePack(1); break;
    case ItemExtraMoves: save->setUpExtraMovesPack(1); break;
    case ItemExtraSeconds: save->setUpExtraSecondsPack(1); break;
    case ItemMagicWand: save->setUpMagicWandPack(1); break;
    default: save->setUpWizardSpellPack(1); break;
    }
}
