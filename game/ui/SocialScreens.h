#pragma once
// Joins the social session (game/social) to the screens: the world map
// hears of logins, logouts and friends' levels, shows the player's and the
// friends' photos, and the Java side's screen calls reach it.

class SocialScreens {
public:
    // The world map's social popups.
    static constexpr int kTagMailPopUp = 7731;
    static constexpr int kTagAskLifesPopUp = 7732;

    // Registers the social manager and the screens' hooks; once at start.
    static void install();
};
