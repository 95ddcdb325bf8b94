#pragma once
// nocturna-sim's shared pieces: the argument list of a subcommand, the
// headless game runtime every subcommand starts, and the table of
// subcommands (Commands.cpp). A new subcommand is a function in its own
// Cmd*.cpp plus one line in the table.

#include "engine/core/Types.h"
#include "game/board/PlayerAction.h"
#include "game/board/RecordingBoardHost.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Board;

namespace engine {
class Scene;
}

namespace sim {

// Exit codes.
constexpr int kOk = 0;
constexpr int kFailed = 1;   // the run itself went wrong (a board that never settles)
constexpr int kBadInput = 2; // bad arguments or a bad snapshot

// The arguments after the subcommand's name.
class Args {
public:
    explicit Args(std::vector<std::string> args) : args_(std::move(args)) {}
    // Takes "--name VALUE" (every occurrence, in order); false with an
    // error when the value is missing.
    bool takeAll(const std::string& name, std::vector<std::string>& out, std::string& error);
    // The last "--name VALUE"; `found` tells whether it was given.
    bool take(const std::string& name, std::string& out, bool& found, std::string& error);
    bool takeFlag(const std::string& name);
    // Takes every option of `withValue` (with its value) and of `flags`
    // (without), in the order given (EffectSteps.cpp).
    bool takeSequence(const std::vector<std::string>& withValue, const std::vector<std::string>& flags,
                      std::vector<std::pair<std::string, std::string>>& out, std::string& error);
    // The first argument left that is not an option (call it once the
    // options with values are taken); false when there is none.
    bool takePositional(std::string& out);
    // Anything not taken is an error.
    bool finish(std::string& error) const;

private:
    std::vector<std::string> args_;
};

// Plain decimal (an optional '-', then digits; no blanks, no '+') within
// lo..hi.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out);
// An output file (or a PREFIX of files) whose folder exists and takes
// files; checked before any work so a run is never wasted on it.
bool outputPathUsable(const std::string& option, const std::string& path, std::string& error);
// An output folder: made when missing, and it must take files.
bool outputFolderUsable(const std::string& option, const std::string& dir, std::string& error);

// The game, headless: director, clock, resources with real picture sizes,
// the level table and the running level scene.
struct Runtime {
    std::shared_ptr<engine::Scene> scene;
};
// Options every subcommand accepts: --levels FILE, --resources DIR.
bool startRuntime(Args& args, Runtime& runtime, std::string& error);

// One subcommand.
struct Command {
    const char* name;
    const char* usage; // the lines of --help for it
    int (*run)(Args& args);
};
const std::vector<Command>& commands();

int runBoard(Args& args);
int runMove(Args& args);
int runPicture(Args& args);
int runShots(Args& args); // CmdShots.cpp

// ---- boosters, pre-level boosters and effect events (EffectSteps.cpp)
// A step of `move`: a swap (its text is parsed by CmdMove) or a booster.
// A step as the tools read it: the player's action and the text it was
// given as.
struct Step : PlayerAction {
    std::string text;
};
// --swap X,Y,DIR, --broom X,Y, --wizard, --wand X,Y;X,Y;... (eight
// neighbouring cells), --bat X,Y, in the order given.
bool takeSteps(Args& args, std::vector<Step>& steps, std::string& error);
// --pre book,firecrystal,bat: the pre-level boosters chosen for `board`.
bool takePreLevelBoosters(Args& args, std::string& error);
// The JSON members after "t" of an enemy's step or eat, a bomb's explosion
// or an effect's end; "" for the other events.
std::string effectEventJson(const RecordingBoardHost::Event& e);
// Events as a JSON list, one a line; `indent` is the list's own.
std::string eventsJson(const std::vector<BoardEvent>& events, const std::string& indent);

// A one-line error on stderr; returns kBadInput.
int badInput(const std::string& message);

// Seconds as JSON: at most 4 decimals, no trailing zeros.
std::string seconds(double t);
std::string jsonString(const std::string& s);

} // namespace sim
