#pragma once
// A replay played headless on the real play screen (CmdReplay.cpp): what
// `play --replay` prints, and what the benchmark times.

#include "LevelSession.h"

#include "game/board/Replay.h"

#include <string>

namespace sim {

struct ReplayCheck {
    SessionResult result;
    std::string board;      // the board at the end, as a snapshot (JSON)
    std::string eventsJson; // the board's events (when asked for)
    bool versionMatches = false;
    bool recordMatches = false; // the level table's record is the replay's
    bool stoppedAtContinue = false;
    bool matches = false;       // ended won/lost/left on the replay's score
    int played = 0;             // entries played
    int refused = 0;            // of those, actions the screen did not take
};

// startRuntime must have run. False with an error when the level cannot be
// opened.
bool checkReplay(const Replay& replay, bool withEvents, ReplayCheck& out, std::string& error);

} // namespace sim
