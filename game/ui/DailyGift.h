#pragma once
// The daily gift on the world map: nine face-down mysterious gifts, one
// pick per gift pack, the booster behind the picked card won. With the web
// service on, a pick with the last gift pack waits for the server to note
// the day (at most dailyGiftTimeOut seconds, then the prize is given and a
// late failure is queued for resending); without it, or with more packs,
// the prize comes at once. With no gift waiting it shows the time left.

#include "game/ui/PopUp.h"
#include "game/online/DailyGiftRules.h"

#include <array>
#include <memory>

namespace engine {
class Label;
class MenuItem;
class Sprite;
} // namespace engine

class DailyGift : public PopUp {
public:
    static constexpr int kTagText = 601;       // the choose-one / won text
    static constexpr int kTagClock = 602;      // the come-back clock
    static constexpr int kTagSpinner = 603;    // waiting for the server's timer
    static constexpr int kTagNoInternet = 604; // the no-connection text
    static constexpr int kTagPlayAgain = 610;
    static constexpr int kTagThanks = 611;
    static constexpr int kTagCardBase = 620;   // card of position p: 620 + p (p = 1..9)
    static constexpr int kTagErrorPopUp = 7731;
    static constexpr int kTagLoading = 7732;
    static constexpr const char* kTimeOutKey = "dailyGiftTimeOut";
    static constexpr const char* kClockKey = "updateClock";

    static std::shared_ptr<DailyGift> create();
    DailyGift();

    void initPopUp();
    void buildDailyGift();
    void randomizeDailyGift();
    void buildComebackTomorrow();
    void updateClock();
    void checkDailyGiftInServer();
    static bool checkTimeRemaining() { return DailyGiftRules::isDueNow(); }
    void checkTimeRemainingCallback(int64_t remaining);
    void chanceButton(int tag);
    void saveDailyPlayOnServer();
    static void saveDailyPlayOnDevice() { DailyGiftRules::markTakenNow(); }
    void setTimeOut();
    bool checkTimeOut() const { return timedOut_; }
    void givePrize();
    void cancelPrize();
    void showLoading();
    void dismissLoading();
    void showNoInternetPopUp();
    void playAgainButton();

    bool isChosen() const { return chosen_; }
    int getChosenIndex() const { return chosenIndex_; }
    bool isPrizeGiven() const { return prizeGiven_; }
    const std::array<GiftCard, DailyGiftRules::kCards>& getCards() const { return cards_; }
    engine::Sprite* getCard(int index) const { return cardNodes_[static_cast<size_t>(index)]; }

    // The world map's part: its services open this popup and hand it the
    // server's answers; the web service's completions reach it as the
    // daily-gift target.
    static void installOnMap();

    void removingPopUp() override;

private:
    void clearContent();
    std::array<GiftCard, DailyGiftRules::kCards> cards_{};
    std::array<engine::Sprite*, DailyGiftRules::kCards> cardNodes_{};
    bool chosen_ = false;
    int chosenIndex_ = -1;
    bool timedOut_ = false;
    bool prizeGiven_ = false;
};
