#pragma once
// Tells the player, once, that the saved progress could not be read when
// the game started: the settings store moved the damaged file aside and the
// game started afresh. It says where the damaged copy lies, so that nothing
// is lost for good. The world map opens it a moment after it appears.

#include "game/ui/PopUp.h"

#include <memory>
#include <string>

namespace engine {
class Node;
}

class DamagedSavePopUp : public PopUp {
public:
    static constexpr int kTagMessage = 502;
    static constexpr int kTag = 7727; // as a child of the map

    static std::shared_ptr<DamagedSavePopUp> create(const std::string& copyPath);
    DamagedSavePopUp();

    void initPopUp(const std::string& copyPath);
    const std::string& getCopyPath() const { return copy_; }
    // "Your saved progress could not be read..." with the copy's place.
    static std::string message(const std::string& copyPath);

    // Opens the popup over `layer` when the settings store moved a damaged
    // saved game aside at start and this run has not said so yet. Answers
    // whether it opened one.
    static bool showOnce(engine::Node& layer);
    // Forgets what was shown (tests).
    static void resetShown();

private:
    std::string copy_;
};
