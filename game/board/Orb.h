#pragma once
// The record of one board cell: the piece standing in it (colour, kind),
// the floor under it (spider web, ice), the enemy or obstacle state, and
// the flags one matching pass sets and clears. Each cell owns one Orb for
// the whole level session; pieces never move between Orb objects: the
// board copies values from one Orb to another and animates the pictures,
// and afterwards every Orb puts its pictures back on its own cell and
// redraws them from its values (reloadSprite).
//
// All rules read and write the plain values below. The pictures (when the
// board shows any) only follow them: the drawing members below tell the
// cell's OrbView (BoardView.h), which the pictures library implements; no
// rule reads a picture's position.

#include "engine/core/Types.h"
#include "game/board/OrbCodes.h"

#include <memory>
#include <string>

namespace engine {
class Sprite;
}
class Board;
class OrbView;

// The plain values of a cell: all the rules read and write. A board's copy
// (a bot's look-ahead) is 81 of these and the counters.
struct OrbValues {
    engine::Vec2 gridPosition; // column, row (whole numbers)
    int color = OrbColor::None;
    int type = OrbType::Normal;
    int webState = WebState::NoWeb;
    int potionKind = 0;
    int life = 0;
    int bombCountdown = 0;
    bool bombArmed = true;
    bool frozen = false;
    bool isTimeBooster = false;
    bool selected = false;
    bool markedToDelete = false;
    bool transformable = true;
    bool webHit = false;
    bool enemyHit = false;
    bool wallHit = false;
    bool inCombo = false;
    bool beingEaten = false;
    bool enemyMoved = false;
    int previousType = OrbType::Normal;

    bool operator==(const OrbValues&) const = default;
};

class Orb : public OrbValues {
public:
    Orb();
    ~Orb();
    Orb(const Orb&) = delete;
    Orb& operator=(const Orb&) = delete;
    OrbValues& values() { return *this; }
    const OrbValues& values() const { return *this; }
    // The cell of a copied board: the values, no pictures.
    void copyValuesFrom(Board* board, const OrbValues& v) {
        values() = v;
        board_ = board;
        animationOrb = nullptr;
    }

    // Orb(color, gridPosition): a plain piece of `color` at the cell; with
    // `pictures` it asks the board's view for its pictures and draws itself.
    void init(Board* board, int color, engine::Vec2 gridPosition, bool pictures);
    // The falling picture of a new piece: same colour, position, kind, web
    // state, potion kind, hourglass, animation Orb, marks and countdown.
    std::unique_ptr<Orb> copyOrb() const;

    // The Orb whose pictures show this cell's piece during a fall: the
    // cell's own, or the copy made for a new piece.
    Orb* animationOrb = nullptr;

    int x() const { return static_cast<int>(gridPosition.x); }
    int y() const { return static_cast<int>(gridPosition.y); }

    // -------------------------------------------------------- predicates
    bool isSpecialOrb() const {
        return type == OrbType::MagicFire || type == OrbType::CrystalBall || type == OrbType::MagicBook;
    }
    bool isInvunerable() const {
        return type == OrbType::Potion || type == OrbType::Bat || (type == OrbType::MagicBook && !inCombo);
    }
    bool isFrozen() const { return frozen; }
    bool isEnemy() const { return type >= OrbType::Frog && type <= OrbType::Penguin; }
    bool isWall() const { return type >= OrbType::Wall1 && type <= OrbType::Wall5; }
    bool isBomb() const { return type == OrbType::TimeBomb; }
    bool isColorless() const {
        return type == OrbType::Hole || type == OrbType::MagicBook || type == OrbType::Potion ||
               type == OrbType::Bat || type == OrbType::Blocked || webState == WebState::Cocoon || isEnemy();
    }
    bool tileHaveSpiderWeb() const { return webState >= WebState::OneLayer && webState <= WebState::Cocoon; }
    bool isBlocked() const { return type == OrbType::Blocked || frozen || isWall(); }
    bool isValid() const { return !isBlocked() && !markedToDelete && type != OrbType::Hole; }
    bool canSwitch() const { return !isBlocked() && type != OrbType::Hole && !markedToDelete && !isEnemy(); }
    bool canMatch(int c) const { return canSwitch() && color == c; }
    // Enemies may be moved only while the free-move booster is active.
    bool canBeMoved() const;
    bool canMatchWithMagicBook() const { return type != OrbType::Potion && !isEnemy(); }
    bool walkableByEnemy(int enemyType) const {
        if (isBlocked() || markedToDelete || type == OrbType::Hole || isEnemy() || enemyMoved || beingEaten)
            return false;
        if (enemyType == OrbType::Spider)
            return type != OrbType::Potion && type != OrbType::Bat && !isBomb();
        return true;
    }
    bool targetOfWizardSpell() const {
        return color == OrbColor::None && (tileHaveSpiderWeb() || isWall() || isEnemy());
    }
    bool targetOfMagicWand() const {
        return type == OrbType::Normal || type == OrbType::MagicFire || type == OrbType::CrystalBall ||
               type == OrbType::Blocked || isWall() || isEnemy() || isBomb();
    }
    bool isSuckedByBlackHole() const {
        return type != OrbType::Hole && type != OrbType::MagicBook && type != OrbType::Potion && !isEnemy() &&
               !isWall();
    }
    bool isDamagedByBlackHole() const { return isEnemy() || isWall(); }
    bool getIstimeBooster() const { return isTimeBooster; }
    // A cell with nothing in it until the refill (a hole is not empty).
    bool isEmptyCell() const { return markedToDelete && type != OrbType::Hole; }

    // ------------------------------------------ obstacles and enemies
    // Freezing: kind Blocked and the ice shows. Thawing: kind Normal.
    void setFrozen(bool on);
    // A penguin freezes the piece (loses any hourglass).
    void setIceTile();
    // A spider wraps the cell into a cocoon.
    void setSpiderWeb();
    // One hit on a wall: nothing when not a wall, marked, or hit in this
    // pass. True when a layer was taken.
    bool removeWallLayer();
    // One hit on an enemy (at most once per pass, never on a marked cell).
    // At 0 life the enemy is defeated: 1000 points, counters, cell destroyed.
    bool applyDamageToEnemy();
    void enemyGotLife();
    void decreaseBombCountdown();
    void setIsTimeBooster(bool on);

    // ---------------------------------------------- selection and hints
    void select(bool force = false);
    void unselect();
    void hint();

    // Adds `value` to the session score (doubled in the end phase) and
    // shows it: big at the screen centre, small on the piece.
    void showMatchScore(int value, bool big = false);

    // ------------------------------------------------------------ drawing
    void reloadSprite();
    void changeSprite();
    void reloadTileSprite();
    void adjustPosition();
    void placeFloor();
    void spriteFadeIn();
    void spriteFadeOut();
    void showSprite();
    void hideSprite();
    void explosionStars();
    void explosionRing();
    void createIceParticles();
    void createWallParticles(int count = 5);
    void createSpiderWebParticles();
    // A loose copy of the piece flies to order `order`'s icon.
    void OrderOrbCollected(int order, bool byColour);
    // The main piece picture (null on a board without pictures).
    engine::Sprite* getSprite() const;
    bool hasPictures() const { return pictures_ != nullptr; }
    OrbView* pictures() const { return pictures_.get(); }

    // ----------------------------------------------------------- the fall
    // Queues a straight move of the piece picture by `offset` (points)
    // starting `startStep` steps of 0.18 s from now, lasting 0.18 s (slides)
    // or `seconds` with the bounce-out ease (falls).
    void addDropAnimation(engine::Vec2 offset, int startStep);
    void addDropAnimation(engine::Vec2 offset, int startStep, double seconds);
    void runDropAnimations();
    void clearDropAnimations();

    Board* board() const { return board_; }
    // Removes every picture of the cell from its layer.
    void releasePictures();

    // Frame name of the colour's pictures, null outside 1-6.
    static const char* boardPicture(int color);
    static const char* selectedPicture(int color);
    static const char* frozenPicture(int color);
    static const char* loosePicture(int color);
    static const char* enemyName(int type);

private:
    void buildPictures(bool onlyMain);

    Board* board_ = nullptr;
    std::unique_ptr<OrbView> pictures_;
};
