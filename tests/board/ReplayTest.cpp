// The replay file: what write() makes, parse() reads back exactly, and
// every damaged or foreign file is refused with a reason, never a crash.

#include "game/board/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one replay with an entry of each kind used below. The refusal cases search its written
// text for exact pieces such as "draws 1234", so a value changed here must be changed there too.
Replay sample() {
    Replay r;
    r.version = "1.6.1";
    r.level = 14;
    // Comes first, so every slot not set below keeps 1.
    r.record.fill(1);
    r.record[0] = 25;   // moves
    r.record[1] = 5000; // target
    r.record[2] = 3;
    r.record[3] = 0;
    r.record[4] = 6;
    const int header[] = {10, 10, 20, -9, -9, -9, 15, -1, 0, 0}; // enemy lives, potions, spacing, bombs
    // Slots 5 to 14 take the ten header values (i = 5 reads header[0] = 10, i = 14 reads header[9]
    // = 0), and slots 15 to 26 take -1.
    for (int i = 5; i < 27; ++i) r.record[size_t(i)] = i < 15 ? header[i - 5] : -1;
    r.record[27] = 0;  // a hole
    r.record[80] = 17; // a wall
    // The largest 64-bit unsigned value; one more, ending in 616, must be refused as a bad seed.
    r.seed = 18446744073709551615ull;
    r.draws = 1234;
    r.book = true;
    r.bat = true;
    r.outcome = Replay::Outcome::Won;
    r.score = 7445;
    // Entries that carry no action, such as FreeMove and Continue, keep the default one.
    auto add = [&r](double t, Replay::Entry::Kind kind, PlayerAction a = {}) {
        r.entries.push_back({kind, t, std::move(a)});
    };
    add(0.6, Replay::Entry::Action, PlayerAction::bat(3, 4));
    // Times may not go back: the entry before is at 0.6, so a refusal case that turns 1.2333 into
    // 0.5 breaks the order.
    add(1.2333, Replay::Entry::Action, PlayerAction::swap(4, 3, 0, 1));
    add(2.5, Replay::Entry::FreeMove);
    add(2.5167, Replay::Entry::Action, PlayerAction::swap(0, 8, 1, 0));
    add(4, Replay::Entry::Action, PlayerAction::broom(8, 8));
    add(5, Replay::Entry::Action, PlayerAction::wizard());
    // Exactly eight cells, with 0,2 last; cutting ";0,2" from the text leaves seven, which parse()
    // must refuse.
    add(6, Replay::Entry::Action,
        PlayerAction::wand({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}}));
    add(9, Replay::Entry::Continue);
    return r;
}

TEST(Replay, WhatIsWrittenReadsBackTheSame) {
    const Replay r = sample();
    Replay back;
    std::string error;
    ASSERT_TRUE(Replay::parse(r.write(), back, error)) << error << "\n" << r.write();
    EXPECT_EQ(back.version, r.version);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.record, r.record);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.draws, r.draws);
    EXPECT_EQ(back.book, true);
    EXPECT_EQ(back.fireCrystal, false);
    EXPECT_EQ(back.bat, true);
    EXPECT_EQ(back.outcome, Replay::Outcome::Won);
    EXPECT_EQ(back.score, 7445);
    EXPECT_EQ(back.entries, r.entries);
    // Comparing the text again also covers what the field checks above do not name.
    EXPECT_EQ(back.write(), r.write());
}

// Replaces the first `from` of the sample's text by `to`.
std::string damaged(const std::string& from, const std::string& to) {
    std::string text = sample().write();
    const auto at = text.find(from);
    // ASSERT_NE cannot be used in a function that returns a value, so a missing piece is recorded
    // here and the guard below keeps replace() from throwing on npos.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Replay, DamagedAndForeignFilesAreRefusedWithAReason) {
    const std::string good = sample().write();
    struct Case {
        std::string text;
        std::string says;
    };
    // Each text is expected to fail for its own reason, and `says` need only be part of the error.
    // Since damaged() changes just the first match, longer pieces such as "level 14\nseed" pin
    // down the place meant.
    const Case cases[] = {
        {"", "is not a replay of this game"},
        {"\x89PNG\r\n\x1a\n", "is not a replay of this game"},
        {"level 14\nlimit: 25 moves\n", "is not a replay of this game"},
        {damaged("nocturna-replay 1", "nocturna-replay 2"), "newer format"},
        {good.substr(0, good.size() / 2), "has no end"},
        {damaged("seed 18446744073709551615", "seed 18446744073709551616"), "bad seed"},
        {damaged("seed ", "seed -"), "bad seed"},
        {damaged("level 14\nseed", "level 121\nseed"), "bad level"},
        {damaged("draws 1234", "draws 1234\ndraws 1"), "given twice"},
        {damaged("boosters book,bat", "boosters book,book"), "bad boosters"},
        {damaged("outcome won 7445", "outcome drawn 7445"), "bad outcome"},
        {damaged("outcome won 7445", "outcome won"), "bad outcome"},
        {damaged("version 1.6.1\n", ""), "lacks"},
        {damaged("colour", "color"), "record is damaged"},
        {damaged("target: 5000", "target: 0"), "record is damaged"},
        {damaged("1.2333 4,3,down", "0.5 4,3,down"), "never going back"},
        {damaged("1.2333 4,3,down", "nan 4,3,down"), "bad time"},
        {damaged("1.2333 4,3,down", "1.2333 4,3,sideways"), "unknown action"},
        {damaged("1.2333 4,3,down", "1.2333 9,3,down"), "unknown action"},
        {damaged("4.0000 broom 8,8", "4.0000 broom 8"), "broom wants a cell"},
        {damaged(";0,2", ""), "wand wants eight cells"},
        {damaged("5.0000 wizard", "5.0000 wizard 3"), "takes no value"},
        {damaged("end\n", ""), "record is damaged"},
        {good + "more\n", "text after the end"},
        {std::string(Replay::kMaxBytes + 1, 'x'), "too large"},
    };
    // The replay and error are new for each case, so a reason left by an earlier one cannot
    // satisfy the search.
    for (const Case& c : cases) {
        Replay r;
        std::string error;
        EXPECT_FALSE(Replay::parse(c.text, r, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "wanted \"" << c.says << "\", got \"" << error << "\"";
    }
}

} // namespace
