#pragma once
// Before a window opens: are the game's resources there and whole? The
// files the loading scene reads first (in every size class), the fonts, the
// sounds and the level table are looked for under the resources' root; a
// missing, empty or unreadable one, or one whose first bytes are not what
// its kind starts with, is named in one line for the player.

#include <string>

class ResourceCheck {
public:
    // True when everything is there. Otherwise `problem` names the first
    // file that is missing or damaged, with the folder looked in.
    static bool check(const std::string& root, std::string& problem);
};
