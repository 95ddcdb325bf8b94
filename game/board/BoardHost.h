#pragma once
// What the board needs from the level around it: the session's score,
// moves and end-phase flags, the level screen's clock, displays, sounds
// and floating messages, the tutorial, the pre-level boosters, and the
// level session's end check.
//
// The board knows nothing above it: a host keeps the session's values
// (each host says where), and the base class shows nothing and has no
// tutorial and no pre-level boosters. The play screen's host
// (GameBoardHost, with the level) answers from the game's own state; the
// simulator, the tests and the bots' look-ahead keep the values themselves
// (RecordingBoardHost, ValueBoardHost). Every operation here is called on
// the main thread by the board's rules.

#include "engine/core/Types.h"
#include "game/leveldata/LevelSession.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Node;
}
class Board;

// The board's mission counters, as the session's checks read them.
BoardCounters countersOf(const Board& board);

class BoardHost {
public:
    virtual ~BoardHost() = default;

    // ------------------------------------------------------- level screen
    // The level screen is the current scene: the board's rules act only
    // then (a cascade that fires after the level screen went does nothing).
    virtual bool isLevelScreenCurrent() const { return true; }
    // The node the board's three layers are attached to (null: none; the
    // board then keeps its layers running by itself).
    virtual engine::Node* levelScreen() { return nullptr; }
    // Text and icon scale of the screen (fonts, offsets), and the visible
    // size in points (the game's screen globals).
    virtual float sizeM() const { return 1; }
    // The base class: none (0 x 0); the pictures then take the engine's
    // visible size.
    virtual engine::Size screenSize() const;

    // ------------------------------------------------- the level session
    // The session the board's level is played in: its score, limiter and end
    // state, and the one end-of-move check (each host says where it lives).
    virtual LevelSession& session() = 0;
    const LevelSession& session() const { return const_cast<BoardHost*>(this)->session(); }
    // The level a board plays, as its session sees it.
    static LevelSession::Level levelOf(const Board& board);
    virtual int score() const = 0;
    // Adds to the session score (the board has already doubled it in the
    // end phase) and refreshes the score display.
    virtual void addScore(int points) = 0;
    virtual int movesLeft() const = 0;
    virtual void reduceMoves() = 0;
    virtual bool levelOver() const = 0;
    virtual bool levelLost() const = 0;
    virtual bool bonusShown() const = 0;
    virtual void setLevelOver(bool on) = 0;
    virtual void setLevelLost(bool on) = 0;

    // -------------------------------------------- the level screen's clock
    virtual float secondsLeft() const { return -1; }
    virtual bool timeOver() const { return false; }
    // An hourglass piece was destroyed: 5 more seconds, the time display
    // pulses.
    virtual void addHourglassSeconds(int seconds) {}
    // Time levels stop their countdown while a combination plays.
    virtual void pauseLevel() {}
    virtual void resumeLevel() {}

    // ----------------------------------------------------------- displays
    virtual void playSound(const std::string& name) {}
    // The host plays no sound at all (playSound does nothing): a board
    // that records nothing need not time the sounds of its pieces' landing.
    virtual bool silent() const { return false; }
    // A floating message on the level screen ("Magic Shuffle!", praise).
    virtual void showMessage(const std::string& text, int size) {}
    // Every award of points, as shown (cell of the piece; big awards stand
    // at the screen centre). Called after addScore.
    virtual void scoreShown(int points, int x, int y, bool big) {}
    virtual void updateWebsLabel() {}
    virtual void updateIceLabel() {}
    virtual void updateEnemiesLabel() {}
    virtual void updatePotionsLabel(int kind, int left) {}
    virtual void updateOrdersLabel(int order, int left) {}
    // Where the icon of order 0-2 stands on the level screen (the target
    // of the collection flight). Null position: no panel, no flight.
    virtual bool orderIconPosition(int order, engine::Vec2& at) const { return false; }
    // A collected piece reached its order's icon: the label shows what is
    // left and "OrbCollected.mp3" plays.
    virtual void orderPieceArrived(int order, int left);

    // ----------------------------------------------------------- tutorial
    virtual bool tutorialShowing() const { return false; }
    virtual void closeTutorialStep() {}
    // End of a move: the tutorial checks whether its step is done.
    virtual void tutorialCheckStep() {}
    // The cells a tutorial step lights up (the rest of the board is dark).
    virtual std::vector<engine::Vec2> tutorialHighlight() const { return {}; }
    // The tutorial's fixed starting colours, 81 codes row by row (empty:
    // none).
    virtual std::vector<int> tutorialColors() const { return {}; }
    // Whether the saved flag "ShowWizardTutorial" is set.
    virtual bool wizardTutorialSeen() const { return false; }

    // ------------------------------------------------------------ boosters
    virtual bool freeMoveActive() const { return false; }
    // Ends the free-move booster: the level screen clears its mode, takes
    // one from the inventory, removes the description and unblocks the
    // settings button.
    virtual void endFreeMove() {}

    // --------------------------------------------------- the level's end
    // The end check at the end of a move: either the level ends (the board
    // calls missionComplete) or the board unlocks. The base class asks the
    // session's end-of-move check with the board's counters.
    virtual void checkGameSituation(Board& board);
    // A board built from a snapshot starts its session with these values.
    virtual void setSessionValues(int score, int movesLeft, float secondsLeft) = 0;
    // The end phase has begun or goes on: the next step of the end-of-level
    // bonus. The base class runs none.
    virtual void bonusStep(Board& board) {}

    // ============ special effects, enemies and boosters (SpecialCombos.h)
    // What they report to the level around the board. The simulator and
    // tests record these; the level screen draws what it needs.
    // An effect in flight ended: "fire", "crystal", "enemyDamaged", or a
    // combination's or booster's name ("MagicBookAndMagicBook", "broom"...).
    virtual void effectEnded(const std::string& what) {}
    // An enemy stepped from one cell to another, or (a frog) ate the
    // piece at (atX, atY).
    virtual void enemyStepped(int enemyType, int fromX, int fromY, int toX, int toY) {}
    virtual void enemyAte(int enemyType, int fromX, int fromY, int atX, int atY) {}
    // A time bomb went off: the explosion sequence starts.
    virtual void bombExploded(int x, int y) {}
    // 2.5 s into the explosion: the level screen clears its interface and
    // pauses every sound effect.
    virtual void timeBombExplosionClean() {}
    // 1.5 s later the level is lost (the play screen hands it over).
    virtual void timeBombExplosionEnd() {}
    // A booster starts playing: the booster description goes and the
    // settings control is unblocked.
    virtual void boosterStarted() {}
    // A pre-level booster was taken from the inventory (the web service
    // hears of the new quantity).
    virtual void boosterQuantityChanged(int itemType) {}
    // The cells the tutorial makes magic books while the board is built
    // (its special elements).
    virtual std::vector<engine::Vec2> tutorialSpecialElements() const { return {}; }

    // The pre-level boosters chosen for this level: placed while the board
    // is built (BoardBoosters.cpp).
    struct PreLevelChoice {
        bool book = false, fireCrystal = false, bat = false;
    };
    virtual PreLevelChoice preLevelBoosters() const { return {}; }
    // Once the board is accepted: which of them found a place (the magic
    // book, the fire with the crystal ball, the bat). The level spends those.
    virtual void preLevelBoostersUsed(const std::array<bool, 3>& placed) {}
};
