#pragma once
// The friends' leaderboard strip under the level start popup and the won
// and lost popups: the login
// invitation when logged out, a spinner while the scores come, then up to
// six columns (rank, photo, first name, score, a "Give" button for
// friends), or the be-the-first or connection-error message. The ranking
// itself is LeaderboardManager's.

class PopUp;

class LeaderboardStrip {
public:
    static constexpr int kTagInvitation = 40000;
    static constexpr int kTagSpinner = 78;
    static constexpr int kTagStrip = 40010;
    static constexpr int kTagMessage = 40020;
    static constexpr int kTagGiveBase = 40100; // + row
    static constexpr int kTagBackground = 40030;

    // Hooks the strip into the level start popup and the leaderboards.
    static void install();
    // The strip for this popup (what the hook does).
    static void attach(PopUp& popup);
};
