#pragma once
// Sample popups for looking at the frame and the end-of-level popups
// without playing to them: `nocturna --popup NAME` opens one over the first
// scene after loading.

#include <memory>
#include <string>
#include <vector>

class PopUp;

class PopUpGallery {
public:
    // "style1" .. "style5", "win0" .. "win3" (stars), "winbest" (a new best
    // score), "lose", "congratulations", "pleasewait", "dailygift" (a gift
    // waiting), "dailygiftwon" (card 5 picked), "dailygiftwait" (tomorrow),
    // and over a logged-in world map "mail" (the inbox), "asklives" and
    // "levelstart" (the level start popup with the friends' leaderboard).
    static const std::vector<std::string>& names();
    // Builds the popup (the game state is set up to suit it); null for an
    // unknown name. "pleasewait" goes through GameManager and answers null.
    static std::shared_ptr<PopUp> make(const std::string& name);
    // Whether the popup can be shown now: the social ones wait for the
    // friend list (and the inbox for a request) while a login is under way.
    static bool ready(const std::string& name);
};
