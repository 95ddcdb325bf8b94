#pragma once
// One whole level session on the real play screen (GameLayer), headless on
// the fast-forward clock: the level opens as the game flow opens it, every
// step goes in as the player's touches and button presses, and the session
// runs until the board takes the next step or the level is handed over as
// won or lost. `play` replays a list of steps with it; the bots play it.
//
// The session never draws from the game's random source itself: with the
// same level, seed and steps it plays the same game every time.
//
// Thinking time: on time levels the level clock runs while the player
// thinks. Before every step of a time level the session lets
// `thinkSeconds` (1.5 s by default) of game time pass, so the clock, not
// the number of moves, ends the level. Moves levels take steps at once.
//
// Every session starts from a fresh saved game in a folder of the tool's
// own (removed when the tool ends): five lives, no continue packs (the
// continue offer is declined, so a level that runs out is lost), 99 of each
// booster of the booster bar (booster steps of a replay work) and, when
// pre-level boosters are chosen, one of each of those.

#include "Sim.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class Board;
class GameLayer;

namespace sim {

// The thinking time of a time level's player, in game seconds.
constexpr double kDefaultThinkSeconds = 1.5;

// One step of a step list: a swap or booster step, or a wait (the player
// thinks and does nothing; on a time level the clock runs meanwhile).
struct PlayStep {
    bool wait = false;
    Step step;
};

struct SessionOptions {
    int level = 1;
    uint64_t seed = 0;
    bool preLevelBoosters = false; // the magic book, fire and crystal ball, and bat
    // Instead of preLevelBoosters, when set: book, fire and crystal ball, bat
    // chosen one by one (a replay's).
    std::optional<std::array<bool, 3>> preLevelChoice;
    // Numbers drawn from the random source after seeding, before the level
    // opens (a replay made in the middle of a game's stream).
    uint64_t draws = 0;
    double thinkSeconds = kDefaultThinkSeconds;
    // The board's piece pictures (the bots play without them: the same
    // game, faster).
    bool boardPictures = false;
};

// What a session ended with (or stands at, while it runs).
struct SessionResult {
    int level = 0;
    uint64_t seed = 0;
    bool won = false;
    bool lost = false;
    bool finished = false; // won or lost
    bool timeLevel = false;
    int score = 0;
    int target = 0;
    int stars = 0;        // 0 unless won
    int limit = 0;        // the level's moves or seconds
    int movesUsed = 0;    // moves spent until the end phase (time levels: moves played)
    int secondsUsed = 0;  // ticks of the level clock until the end phase (time levels)
    int movesLeft = 0;    // moves or seconds left when the end phase began
    int steps = 0;        // steps the session was given
    int refused = 0;      // steps the screen did not take (nothing happened)
    bool stuck = false;   // the board never took another step (the session gave up; neither won nor lost)
    double endPhaseSeconds = 0; // game time from the end phase's start to the hand-over
};

class LevelSession {
public:
    LevelSession();
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    // Opens the level (startRuntime must have run in this process). False
    // with an error when the level cannot be opened.
    bool start(const SessionOptions& options, std::string& error);

    // The board takes a step now.
    bool ready() const;
    bool over() const { return won_ || lost_ || stuck_; }

    // Plays one step as the player would and runs the clock until the
    // board is ready again or the level is over. False when the screen did
    // not take the step (a refused swap, a booster that cannot act, a
    // step after the end); nothing happened then.
    bool play(const Step& step);
    // A wait, or play(step).
    bool play(const PlayStep& step);
    // Gives up: the board never became ready again.
    void giveUp();
    // Lets game time pass up to `time` on the clock (nothing when it is
    // past), then runs until the board is ready or the level is over.
    void waitUntil(double time);

    SessionResult result() const;
    Board& board() const;
    GameLayer& layer() const { return *layer_; }
    const SessionOptions& options() const { return options_; }
    bool isTimeLevel() const { return timeLevel_; }

private:
    bool settle();
    void observe();
    // Lets `seconds` of game time pass (the clock of a time level runs).
    void wait(double seconds);
    bool touchSwap(int x, int y, engine::Vec2 direction);
    bool playBooster(const Step& step);

    SessionOptions options_;
    std::shared_ptr<GameLayer> layer_;
    bool timeLevel_ = false;
    bool won_ = false, lost_ = false, stuck_ = false;
    int steps_ = 0, refused_ = 0;
    int movesLeftAtEnd_ = 0;
    float lastSeconds_ = 0;
    int ticks_ = 0;
    int movesPlayed_ = 0;
    bool endPhaseSeen_ = false;
    double endPhaseStart_ = 0, handOver_ = 0;
};

// The game's own log (and the analytics events it carries) goes to
// stderr only with --verbose; the desktop stand-in of the Java side
// answers everything else as before.
void quietGameLog(bool verbose);

// Removes the saved-game folder of this process (worker processes end
// without running destructors; they call this first).
void removeSessionFiles();


} // namespace sim
