#pragma once
// A short message over whatever screen is showing: a dark plate with a line
// or two of text that fades away by itself, in the upper part of the screen,
// or over a popup beside its frame (never over its title or buttons).
// Buttons that cannot do what they promise here (no stock left, nothing to
// share with, no social network on this machine) say so with one, so that
// no press goes unanswered. A newer notice takes the place of one still
// showing.

#include <string>

namespace engine {
class Node;
}

class Notice {
public:
    static constexpr int kTag = 7790;         // on the running scene
    static constexpr int kTagText = 1;        // the label inside the plate
    static constexpr double kShowSeconds = 2.6; // fully shown, then a short fade
    static constexpr double kFadeSeconds = 0.4;

    // Shows `text` on the running scene; null when there is no scene.
    static engine::Node* show(const std::string& text) { return show(text, kShowSeconds); }
    // The same, fully shown for `seconds` (a short confirmation).
    static engine::Node* show(const std::string& text, double seconds);
    // The notice showing now (null when none).
    static engine::Node* current();
    // Its text ("" when none).
    static std::string currentText();
};
