#pragma once
// The daily gift's rules on plain values: the gift table and its rolls
// from the game's one random source, the 24-hour timer on the saved game's
// "lastDailyGiftTime" (whole seconds from 2013-12-21 00:00:00 UTC), the
// server's answer folded into that timer, and the prize.
//
// The timer trusts the device's clock only as far as it must: a gift
// counts as taken no earlier than the latest time the game has seen, so
// setting the clock back to pick again and then forward again gives no
// second gift in a day; a clock set forward gives one waiting gift at most
// (a gift pack is added only when none waits).

#include <array>
#include <cstdint>
#include <string>

struct GiftCard {
    int tag = 0;          // the item (TypeOfBuy 1-9)
    const char* picture = "";
    const char* badge = ""; // the second picture ("" none)
    const char* wonText = "";
};

class DailyGiftRules {
public:
    static constexpr int64_t kDay = 86400;
    static constexpr int kCards = 9;
    static constexpr const char* kLatestSeenKey = "DailyGiftLatestSeenTime";

    // ---- the table: r in 0..99
    static GiftCard cardForRoll(int r);
    // One roll per card, positions 1 to 9 in order, r = random() % 100.
    static std::array<GiftCard, kCards> rollCards();

    // ---- the timer, on values (seconds from the gift epoch)
    // Due when never taken or more than a day has passed.
    static bool isDue(int64_t lastGift, int64_t now);
    // Seconds until the next gift (negative once due).
    static int64_t secondsRemaining(int64_t lastGift, int64_t now);
    // "HH:MM:SS" of a remaining time (clamped to 0..24 h).
    static std::string clockText(int64_t remaining);

    // ---- the timer, on the saved game and the wall clock
    // Seconds from the gift epoch now; remembers the latest time seen.
    static int64_t now();
    static bool isDueNow();
    static int64_t secondsRemainingNow();
    // The gift was taken now (saveDailyPlayOnDevice).
    static void markTakenNow();
    // The server says this many seconds remain (0 or less: due): the local
    // timer is set to end with the server's; above a day counts as a day.
    // Answers whether a gift is due.
    static bool alignToServer(int64_t remaining);
    // With the web service off: one gift pack when none waits and the day
    // has passed. Answers whether one was added.
    static bool offerLocalGift();

    // One unit of the card's booster (9 and any other tag: the Wizard Spell).
    static void givePrize(int tag);
};
