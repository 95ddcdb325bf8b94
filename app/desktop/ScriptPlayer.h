#pragma once
// `nocturna --script FILE`: plays a list of steps the way a player (or the
// Android side) would, for end-to-end runs of the desktop game. Touches go
// into the engine's touch dispatcher, the same path the mouse takes; the
// Android side's calls go through the game's native entry points.
//
// One step a line, run in order; '#' starts a comment. Each step waits for
// what it needs on screen (up to 90 seconds of wall time, then the run
// ends with status 3), so a script does not depend on how fast the machine
// is. A tag path `A/B/C` is a node tagged C inside one tagged B inside one
// tagged A, anywhere in the running scene.
//
//   map                 the world map is on screen (loading and fades over)
//   wait PATH           a node at PATH is shown
//   press PATH          a button at PATH is shown, enabled and at rest: tap it
//   see PATH TEXT       a label reading TEXT is shown inside PATH
//   call NAME           a native entry point: showAskFriendsPopUp
//   play                the level on screen is played to its end with drags
//                       (the tutorial's taught swipes first); it must be won
//   online-idle         no web-service call or social-network exchange is
//                       under way (for half a second)
//   key NAME            a key, as the window's arrive: left, right, up, down,
//                       enter, tab, back, 1-9, fullscreen (F11),
//                       screenshot (F12), undo (Ctrl+Z) or redo (Ctrl+Y)
//   wait-file FILE      FILE exists (a go-ahead from whoever drives the run)
//   quit                the game ends, as by its quit popup

#include <memory>
#include <string>
#include <vector>

class ScriptPlayer {
public:
    struct Step {
        int line = 0;
        std::string text;          // the line as written, for messages
        std::string command;
        std::vector<int> path;     // the tag path
        std::string argument;      // TEXT, NAME or FILE
    };

    // Reads FILE; false with `error` ("line N: ...") when it cannot be run.
    bool load(const std::string& file, std::string& error);
    // Starts playing on the running game's clock.
    void start();
    // Why the script stopped short; empty while it runs or after it ended well.
    const std::string& failure() const { return failure_; }
    bool finished() const { return next_ >= steps_.size(); }

private:
    void frame();
    // True when the current step is done.
    bool runStep(const Step& step);
    bool playLevel();
    bool onlineIdle();

    std::string file_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    double stepStarted_ = -1; // wall clock, seconds
    std::string failure_;
    // Per-step state: how long a wanted button has stood still, and where.
    int stillFrames_ = 0;
    float lastX_ = 0, lastY_ = 0;
    int idleFrames_ = 0;
    int settleFrames_ = 0;
    bool bonusTapped_ = false;
};
