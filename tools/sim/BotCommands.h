#pragma once
// The subcommands that play whole level sessions: `play` (a list of steps),
// `autoplay` (the bots) and `campaign` (every level, and the difficulty
// report). Commands.cpp lists them with the others.

#include "LevelSession.h"
#include "Sim.h"

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace sim {

int runPlay(Args& args);
int runAutoplay(Args& args);
int runCampaign(Args& args);
// estimate LEVEL_FILE (CmdEstimate.cpp).
int runEstimate(Args& args);
extern const char* const kEstimateUsage;
// play --replay FILE (CmdReplay.cpp).
int runPlayReplay(Args& args, const std::string& file);

extern const char* const kPlayUsage;
extern const char* const kAutoplayUsage;
extern const char* const kCampaignUsage;

// ---- shared by the three (CmdPlay.cpp)
// Reads a step list: one step a line ("X,Y,DIR", "broom X,Y", "wizard",
// "wand X,Y;X,Y;...", "bat X,Y", "wait"); blank lines and '#' comments are
// skipped. `name` names the input in errors ("FILE:LINE: ...").
bool readSteps(std::istream& in, const std::string& name, std::vector<PlayStep>& steps, std::string& error);
// --level N, --seed S (required when `needSeed`), --boosters none|pre,
// --think SECONDS.
bool takeSessionOptions(Args& args, SessionOptions& options, bool needSeed, std::string& error);
bool parseBoosters(const std::string& text, bool& pre);
bool parseThink(const std::string& text, double& seconds);
// A session's end state as a JSON object, with extra members at its end.
std::string sessionJson(const SessionResult& r, const std::string& indent,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});
// autoplay's and campaign's options: --level LIST (into `levels`, "" when
// not given), --games, --seed, --policy, --boosters, --think, --jobs,
// --record (--policy only when `takePolicy`).
struct AutoplayOptions;
bool takeAutoplayOptions(Args& args, AutoplayOptions& options, std::string& levels, bool takePolicy,
                         std::string& error);
// A number as JSON with at most `decimals` decimals, no trailing zeros.
std::string number(double v, int decimals = 4);

} // namespace sim
