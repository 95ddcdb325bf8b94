// An Orb's values and the rules that change them: construction, the copy
// of a new piece, moving, obstacles (ice, webs, walls, enemies, bombs) and
// the award of points. What the cell's pictures should show goes to its
// OrbView (BoardView.h); a cell without pictures skips it.

#include "game/board/Orb.h"

#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"

namespace {

// Entry 0 belongs to colour 1. The four tables must keep the same colour order, or a piece would
// change its look when it is selected, frozen or collected.
const char* const kBoard[] = {"OrbeAmarelo.png", "OrbeAzul.png", "OrbeCyan.png",
                              "OrbeLaranja.png", "OrbeRosa.png", "OrbeRoxo.png"};
const char* const kSelected[] = {"OrbeAmareloShiny.png", "OrbeAzulShiny.png", "OrbeCyanShiny.png",
                                 "OrbeLaranjaShiny.png", "OrbeRosaShiny.png", "OrbeRoxoShiny.png"};
const char* const kFrozen[] = {"OrbeAmareloIce.png", "OrbeAzulIce.png", "OrbeCyanIce.png",
                               "OrbeLaranjaIce.png", "OrbeRosaIce.png", "OrbeRoxoIce.png"};
const char* const kLoose[] = {"OrbMoon.png", "OrbApple.png", "OrbMushroom.png",
                              "OrbPumpkim.png", "OrbHat.png", "OrbSkull.png"};
// Indexed by the distance from OrbType::Frog, so the three enemy codes must stay consecutive and
// in this order.
const char* const kEnemyName[] = {"Frog", "Spider", "Penguin"};

const char* byColour(const char* const table[6], int color) {
    return color >= 1 && color <= 6 ? table[color - 1] : nullptr;
}

} // namespace

const char* Orb::boardPicture(int c) { return byColour(kBoard, c); }
const char* Orb::selectedPicture(int c) { return byColour(kSelected, c); }
const char* Orb::frozenPicture(int c) { return byColour(kFrozen, c); }
const char* Orb::loosePicture(int c) { return byColour(kLoose, c); }
const char* Orb::enemyName(int t) {
    // A kind that is no enemy still gets a usable name, whereas the picture lookups above return
    // null.
    return t >= OrbType::Frog && t <= OrbType::Penguin ? kEnemyName[t - OrbType::Frog] : "DefaultEnemy";
}

// Constructor and destructor are defined here because Orb.h only declares OrbView, and the
// unique_ptr that owns it needs the full type to delete it.
Orb::Orb() = default;

Orb::~Orb() { releasePictures(); }

void Orb::releasePictures() { pictures_.reset(); }

void Orb::buildPictures(bool onlyMain) {
    // Without a board or a view pictures_ is left as it was, and the drawing members then do
    // nothing on a cell that has none.
    BoardView* view = board_ ? board_->view() : nullptr;
    if (view) pictures_ = view->makeCellPictures(*this, onlyMain);
}

// An Orb serves its cell for the whole session, so every field of OrbValues is reset here. A new
// field needs a line here too, or the next piece inherits the old value, and one in copyOrb if the
// falling picture depends on it.
void Orb::init(Board* board, int c, engine::Vec2 position, bool pictures) {
    board_ = board;
    gridPosition = position;
    color = c;
    type = OrbType::Normal;
    previousType = OrbType::Normal;
    webState = WebState::NoWeb;
    potionKind = 0;
    life = 0;
    bombCountdown = 0;
    bombArmed = true;
    transformable = true;
    frozen = isTimeBooster = selected = markedToDelete = false;
    webHit = enemyHit = wallHit = inCombo = beingEaten = enemyMoved = false;
    animationOrb = nullptr;
    // Old pictures go even when no new ones are wanted; the new ones are built last, from the
    // values set above.
    releasePictures();
    if (pictures) {
        buildPictures(false);
        reloadSprite();
    }
}

// Life, ice, selection and the flags of the matching pass are not copied and keep their defaults.
// The copy stands for a new piece during its fall and does not replace the cell's Orb.
std::unique_ptr<Orb> Orb::copyOrb() const {
    auto copy = std::make_unique<Orb>();
    copy->board_ = board_;
    copy->gridPosition = gridPosition;
    copy->color = color;
    copy->type = type;
    copy->webState = webState;
    copy->potionKind = potionKind;
    copy->isTimeBooster = isTimeBooster;
    copy->animationOrb = animationOrb;
    copy->markedToDelete = markedToDelete;
    copy->transformable = transformable;
    copy->bombCountdown = bombCountdown;
    copy->bombArmed = bombArmed;
    // The values must be in place first, because both calls draw from them. The copy gets only the
    // main picture.
    if (pictures_) {
        copy->buildPictures(true);
        copy->reloadSprite();
    }
    return copy;
}

bool Orb::canBeMoved() const {
    // Free move lifts only the ban on enemies; ice, walls and marked cells stay fixed.
    if (board_ && board_->host().freeMoveActive()) return !markedToDelete && !isBlocked();
    return !markedToDelete && !isBlocked() && !isEnemy();
}

// --------------------------------------------------------------- obstacles

void Orb::setFrozen(bool on) {
    if (on) {
        // Also when already frozen: a piece refilled into a frozen cell
        // during construction must become Blocked again.
        type = OrbType::Blocked;
        // Returning after the kind is set, not before, is what lets a repeated call restore
        // Blocked without showing the ice again.
        if (frozen) return;
        frozen = true;
        if (pictures_) pictures_->iceShown(true);
        changeSprite();
    } else {
        if (!frozen) return;
        frozen = false;
        // Freezing does not remember the earlier kind, so a frozen MagicFire thaws into a plain
        // piece. A kind other than Blocked is left alone.
        if (type == OrbType::Blocked) type = OrbType::Normal;
        if (pictures_) pictures_->iceShown(false);
    }
}

void Orb::setIceTile() {
    if (!board_) return;
    Board& b = *board_;
    b.after(0.3, [&b] { b.sound("IceCreation.mp3"); });
    // Both counters rise on every call, so the caller must choose a cell that is not frozen yet,
    // or one tile would count twice.
    ++b.iceTotal;
    ++b.iceLeft;
    b.host().updateIceLabel();
    isTimeBooster = false;
    setFrozen(true);
    if (pictures_) pictures_->iceGrows();
    reloadSprite();
}

void Orb::setSpiderWeb() {
    if (!board_) return;
    Board& b = *board_;
    b.sound("SpiderWebCreation.mp3");
    // Only a cell without a web adds to the counters; thickening an existing web leaves the totals
    // as they are. The test reads webState, so it has to come before the assignment below.
    if (!tileHaveSpiderWeb()) {
        ++b.websLeft;
        ++b.websTotal;
        b.host().updateWebsLabel();
    }
    webState = WebState::Cocoon;
    // The wrapped piece is lost: its colour and kind are overwritten, and the cell no longer
    // matches any colour.
    color = OrbColor::None;
    type = OrbType::Blocked;
    reloadTileSprite();
    if (pictures_) pictures_->webGrows();
    reloadSprite();
}

bool Orb::removeWallLayer() {
    // wallHit limits a wall to one layer per pass, however many neighbours are destroyed beside
    // it. The flag must be cleared before the wall can be hit again.
    if (!isWall() || markedToDelete || wallHit) return false;
    wallHit = true;
    if (board_) board_->reportHit(x(), y());
    // Relies on consecutive wall codes: Wall3 becomes Wall2, then Wall1, and the third hit breaks
    // it.
    if (type > OrbType::Wall1) {
        --type;
        reloadSprite();
        createWallParticles(5);
    } else {
        // The last layer leaves a plain colourless cell that is marked directly, so isEmptyCell()
        // holds and the refill can fill it.
        type = OrbType::Normal;
        color = OrbColor::None;
        markedToDelete = true;
        hideSprite();
        explosionRing();
        createWallParticles(15);
    }
    return true;
}

bool Orb::applyDamageToEnemy() {
    if (!isEnemy() || markedToDelete || enemyHit || !board_) return false;
    Board& b = *board_;
    enemyHit = true;
    // An enemy already at 0 life skips the damage but is still defeated below.
    if (life > 0) {
        --life;
        b.reportHit(x(), y());
        if (pictures_) pictures_->lifeLost(*this);
        if (type == OrbType::Spider) {
            b.sound("SpiderDamaged.mp3");
        } else {
            // The number comes from the board's random source whether or not the cell has
            // pictures, which keeps both kinds of board in step. Spiders have one sound and draw
            // nothing.
            bool second = b.random() % 2 == 1;
            if (type == OrbType::Penguin)
                b.sound(second ? "PenguinDamaged2.mp3" : "PenguinDamaged1.mp3");
            else
                b.sound(second ? "FrogDamaged2.mp3" : "FrogDamaged1.mp3");
        }
        b.effects().enemyDamaged(b, x(), y());
    }
    // With 1 life left, the hit above brings it to 0 and the enemy falls in the same call. The
    // defeat is reported before the cell is marked.
    if (life == 0) {
        b.enemyDefeated(*this);
        b.markToDelete(x(), y());
    }
    return true;
}

void Orb::enemyGotLife() {
    ++life;
    if (pictures_) pictures_->lifeGained(*this);
}

void Orb::decreaseBombCountdown() {
    // This only counts and shows the number; reaching 0 has no effect here.
    --bombCountdown;
    if (pictures_) pictures_->bombCountdownChanged(*this);
}

void Orb::setIsTimeBooster(bool on) {
    isTimeBooster = on;
    // The value is kept on a marked cell, but its hourglass stays hidden.
    if (pictures_) pictures_->hourglassShown(on && !markedToDelete);
}

// ----------------------------------------------------- selection and score

void Orb::select(bool force) {
    // `force` skips the movability test, not the next one: selecting a selected piece changes
    // nothing.
    if (!force && !canBeMoved()) return;
    if (selected) return;
    selected = true;
    changeSprite();
    if (pictures_) pictures_->selected(true);
}

void Orb::unselect() {
    // Harmless on a piece that is not selected, so callers such as the magic wand need not check.
    if (!selected) return;
    selected = false;
    changeSprite();
    if (pictures_) pictures_->selected(false);
}

void Orb::showMatchScore(int value, bool big) {
    if (!board_) return;
    Board& b = *board_;
    BoardHost& host = b.host();
    // Once the level is over, 100 is added and reported as 200. The picture receives both numbers.
    int points = host.levelOver() ? value * 2 : value;
    host.addScore(points);
    b.reportScore(points, x(), y(), big);
    if (pictures_) pictures_->scoreShown(*this, value, points, big);
}

// ------------------------------------------------------------ drawing

engine::Sprite* Orb::getSprite() const { return pictures_ ? pictures_->sprite() : nullptr; }

void Orb::adjustPosition() {
    if (pictures_ && board_) pictures_->placePiece(*this);
}

void Orb::placeFloor() {
    if (pictures_ && board_) pictures_->placeFloor(*this);
}

void Orb::changeSprite() {
    if (pictures_) pictures_->redrawPiece(*this);
}

void Orb::reloadSprite() {
    if (!board_) return;
    bool shown = !markedToDelete && type != OrbType::Hole && type != OrbType::Blocked;
    // The enemy's idle animation draws its frame time; a board without
    // pictures draws the same numbers so both play identically. (Checked
    // first: a board without pictures redraws nothing else.)
    const bool idleEnemy = shown && isEnemy() && !selected && !frozen;
    // On a board without pictures only an idle enemy goes on, because it still has a random number
    // to take.
    if (!pictures_ && !idleEnemy) return;
    BoardHost& host = board_->host();
    // Both kinds of board pass this test before any number is drawn, so they also skip the draw in
    // the same situations.
    if (!host.isLevelScreenCurrent() || host.levelLost()) return;
    if (!pictures_) {
        board_->random();
        return;
    }
    // A hidden piece does not update this, so a piece that turns Blocked keeps the kind it last
    // showed.
    if (shown) previousType = type;
    pictures_->redraw(*this);
}

void Orb::reloadTileSprite() {
    if (pictures_) pictures_->redrawFloor(*this);
}

void Orb::hint() {
    if (pictures_) pictures_->hint();
}

void Orb::spriteFadeIn() {
    if (pictures_) pictures_->fadeIn();
}
void Orb::spriteFadeOut() {
    if (pictures_) pictures_->fadeOut();
}
void Orb::showSprite() {
    if (pictures_) pictures_->setPieceShown(true);
}
void Orb::hideSprite() {
    if (pictures_) pictures_->setPieceShown(false);
}
void Orb::explosionStars() {
    if (pictures_) pictures_->burst(*this, OrbView::Burst::Stars, 10);
}
void Orb::explosionRing() {
    if (pictures_) pictures_->burst(*this, OrbView::Burst::Ring, 10);
}
void Orb::createIceParticles() {
    if (pictures_) pictures_->burst(*this, OrbView::Burst::Ice, 10);
}
void Orb::createWallParticles(int count) {
    if (pictures_) pictures_->burst(*this, OrbView::Burst::Wall, count);
}
void Orb::createSpiderWebParticles() {
    if (pictures_) pictures_->burst(*this, OrbView::Burst::Web, 10);
}

void Orb::addDropAnimation(engine::Vec2 offset, int startStep) {
    // A slide has a fixed length and passes false for the ease; the overload below passes true for
    // falls. A startStep of 3 begins 3 * 0.18 = 0.54 s after the run starts.
    if (pictures_) pictures_->addDrop(offset, startStep, Board::kStep, false);
}
void Orb::addDropAnimation(engine::Vec2 offset, int startStep, double seconds) {
    if (pictures_) pictures_->addDrop(offset, startStep, seconds, true);
}
void Orb::runDropAnimations() {
    if (pictures_) pictures_->runDrops();
}
void Orb::clearDropAnimations() {
    if (pictures_) pictures_->clearDrops();
}

void Orb::OrderOrbCollected(int order, bool byColourOrder) {
    if (!board_) return;
    Board& b = *board_;
    // The flight lives on the level screen, which may outlast the board.
    std::weak_ptr<const int> alive = b.aliveToken();
    // The token is tested before `b` is touched, since the reference may dangle by then. The
    // quantity is read on arrival, so it includes changes made during the flight. `order` must be
    // a valid index of orderQuantity.
    auto arrive = [&b, alive, order] {
        if (alive.expired()) return;
        b.host().orderPieceArrived(order, b.orderQuantity[static_cast<size_t>(order)]);
    };
    // If there are no pictures, or the view starts no flight, the arrival is reported at once, so
    // the order's display is updated either way.
    if (!pictures_ || !pictures_->collectFlight(*this, order, byColourOrder, arrive)) arrive();
}
