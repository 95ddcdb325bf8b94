#pragma once
// The popup before a level: its number, the target score (or the best
// score once the target is reached), the stars already earned, the mission
// with its explanation on a tap, the pre-level boosters to take along, and
// Play. Play needs a life; the level screen takes the life when the level
// begins, and the board places the chosen boosters.
//
// The booster choices live in GameManager, so a choice made here stays for
// the next level while some of that booster are left. On level 10 only the
// bat can be taken (the bat tutorial); on a level with a tutorial none can.
//
// Opened by the world map (tag 7715) and, over the level screen, by Retry
// and Next Level; closed there without playing, it goes back to the map.

#include "game/ui/PopUp.h"

#include <array>
#include <functional>
#include <memory>

namespace engine {
class Label;
class Sprite;
} // namespace engine

class LevelPopUp : public PopUp {
public:
    enum Booster { MagicBook = 0, FireCrystal = 1, Bat = 2 };
    // How the booster buttons behave on this level.
    enum BoosterMode { Choose, BatOnly, AllLocked };

    static constexpr int kTagCountBase = 1000;    // + booster: the count label
    static constexpr int kTagPlusBase = -1000;    // - booster: the "Plus.png" mark
    static constexpr int kTagBadgeBase = 1010;    // + booster: the red badge
    static constexpr int kTagButtonBase = 1020;   // + booster: the button
    static constexpr int kTagPictureBase = 1040;  // + booster: its picture
    static constexpr int kTagSelectedBase = 81;   // + booster: the selected mark
    static constexpr int kTagLockBase = 1070;     // + booster: the lock of a booster not open yet
    static constexpr int kTagPlay = 1030;
    static constexpr int kTagMission = 1032;
    static constexpr int kTagTitle = 1050;
    static constexpr int kTagScoreLabel = 1051;
    static constexpr int kTagStarBase = 1060;     // + 0..2: the large stars
    static constexpr int kTagNextStar = 1063;
    static constexpr int kTagExplanation = 30;
    static constexpr int kTagBoosterLocked = 31;
    static constexpr int kSubPopUpZ = 20;
    static constexpr engine::Color3B kLockedPicture{80, 80, 80};
    static constexpr engine::Color3B kLockedCount{125, 125, 125};
    static constexpr engine::Color3B kSpentPicture{105, 105, 105}; // none in stock

    // Hands the popup to the friends' leaderboard of the level (until the
    // leaderboards install theirs, nothing).
    using LeaderboardHook = std::function<void(LevelPopUp& popup, int level)>;
    static void setLeaderboardHook(LeaderboardHook hook);

    // Built for GameManager's current level (0.5: centred; 0.61 leaves room
    // for the leaderboard below).
    static std::shared_ptr<LevelPopUp> create(float heightFraction = 0.5f);
    explicit LevelPopUp(float heightFraction);

    void initPopUp();
    void play();
    void explainLevel();
    void activeMagicBook() { toggleBooster(MagicBook); }
    void activeFirePlusCrystal() { toggleBooster(FireCrystal); }
    void activeBatBooster() { toggleBooster(Bat); }
    void showBoosterLockedPopUp();
    void updateMagicBookLabel() { updateBoosterLabel(MagicBook); }
    void updateFirePlusCrystalBallLabel() { updateBoosterLabel(FireCrystal); }
    void updateBatLabel() { updateBoosterLabel(Bat); }
    bool isAnyPopUpOpen() const;
    void openGameLayer();
    void removingPopUp() override;

    int getLevel() const { return level_; }
    bool isStarted() const { return started_; }
    BoosterMode getBoosterMode() const { return mode_; }
    // The choice GameManager holds for a booster.
    static bool isChosen(Booster b);
    // The inventory's count of a booster.
    static int countOf(Booster b);

private:
    static engine::NodePtr makeLock(float unit);
    void toggleBooster(int index);
    void updateBoosterLabel(int index);
    void setChosen(int index, bool on);
    void showSelectedMark(int index, bool on);
    bool acceptsTaps() const;

    int level_ = 1;
    bool started_ = false;
    BoosterMode mode_ = Choose;
    std::weak_ptr<PopUp> explanation_, boosterLocked_;
};
