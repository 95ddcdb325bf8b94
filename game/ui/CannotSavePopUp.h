#pragma once
// Tells the player, once, that progress is not being saved and why: another
// copy of the game holds the profile, the data folder cannot be written,
// the saved game cannot be read. The world map opens it a moment after it
// appears; the game plays on either way.

#include "game/ui/PopUp.h"

#include <memory>
#include <string>

namespace engine {
class Node;
}

class CannotSavePopUp : public PopUp {
public:
    static constexpr int kTagMessage = 502;
    static constexpr int kTag = 7726; // as a child of the map

    static std::shared_ptr<CannotSavePopUp> create(const std::string& why);
    CannotSavePopUp();

    void initPopUp(const std::string& why);
    const std::string& getReason() const { return why_; }

    // Opens the popup over `layer` when the settings store reports a saving
    // problem that has not been shown yet in this run. Answers whether it
    // opened one.
    static bool showOnce(engine::Node& layer);
    // Forgets what was shown (tests).
    static void resetShown();

private:
    std::string why_;
};
