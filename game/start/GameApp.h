#pragma once
// The application: what happens at launch, when the app goes to the
// background and when it comes back.
//
// Launch chooses the resolution class from the frame (the device screen in
// pixels; on desktop the window), points the resource search at the
// class's picture folder and the shared root, applies the saved sound
// switches, cancels pending notifications, runs the saved game's one-time
// new-version update and starts the loading scene, which opens the world
// map (or, for development, a given level).

#include "game/flow/Screen.h"

#include <string>
#include <vector>

class GameApp {
public:
    struct Options {
        // Level to open straight after loading instead of the world map
        // (0: the world map).
        int startLevel = 0;
        // The resources' root; empty: resourceRoot().
        std::string resourceDir;
        // The remote configuration and the web service (the desktop game
        // and the Android build; tests and tools stay offline).
        bool onlineServices = false;
    };

    // What "notifications" is called with when the player goes away: the
    // lives-full notice (when lives are missing) and its timing.
    struct NotificationPlan {
        bool livesNotice = false;
        int hour = 0, minute = 0, delaySeconds = 0;
    };

    static GameApp& getInstance();

    // The start-up sequence; the director's backend and frame are set.
    // False when the game cannot start (startFailure() says why: the level
    // table holds no level); nothing is shown then.
    bool applicationDidFinishLaunching(const Options& options);
    bool applicationDidFinishLaunching() { return applicationDidFinishLaunching(Options{}); }
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // The window took a new shape: the next scene is laid out for it, and
    // the world map is rebuilt for it at once (after the resizing settles).
    // A level in play keeps its layout, fitted into the window, until it ends.
    void windowResized(int visibleWidth, int visibleHeight);

    // Why the last start stopped, in words for the player; empty after a start.
    const std::string& startFailure() const { return startFailure_; }
    const Options& options() const { return options_; }
    const ResolutionClass& resolution() const { return resolution_; }

    // $NOCTURNA_RESOURCES when set, else the installed copy next to the
    // program (<program's folder>/../share/nocturna, so a staged or moved
    // install plays), else the folder the build generated.
    static std::string resourceRoot();
    // Where resourceRoot() looked, in words, for a message about missing
    // resources ("$NOCTURNA_RESOURCES", "next to the program", "the build's").
    static std::string resourceRootOrigin();
    // [<root>/<class folder>, <root>].
    static std::vector<std::string> searchPathsFor(const ResolutionClass& rc, const std::string& root);

    // The timing of the lives-full notice for `lives` held, the life
    // clock's countdown and the local time of day.
    static NotificationPlan planNotifications(int lives, int remainMinutes, int remainSeconds, int secondOfDay,
                                              int hour, int minute);
    // Builds the plan from the saved game, the life clock and the local
    // time, and hands it to the Android side.
    static void scheduleNotifications();

    // The saved game's one-time update for a new version of the game.
    static void runNewVersionUpdate();

    // Scene builders for GameManager (the world map and the level).
    static void installScenes();

private:
    GameApp() = default;

    Options options_;
    std::string startFailure_;
    ResolutionClass resolution_{3, "ipad", 768, 1024, 1.2f};
};
