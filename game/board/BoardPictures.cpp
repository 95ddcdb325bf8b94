// The game's board view: the layers, the cells' pictures, and every larger
// picture of a move, of the enemies, of the special pieces, combinations,
// boosters and the black hole. None of it changes a value of the board.

#include "game/board/BoardPictures.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Director.h"
#include "engine/graphics/Animate.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/board/Board.h"
#include "game/board/BoardAnimation.h"
#include "game/board/BoardHost.h"
#include "game/board/OrbPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using engine::Vec2;

constexpr engine::Color3B kGreenFire{255, 255, 10};
constexpr engine::Color3B kDamageRed{225, 60, 60};
constexpr engine::Color3B kStreak{200, 200, 200};
constexpr uint8_t kStreakOpacity = 110;
// The enemies' walk: a side step's frames, a step up or down's frames.
constexpr double kSideFrame = 0.11655;
// A step up or down shows eight pictures of this length, 0.35 s in all, and enemyWalks also waits
// this long before it lets the walker move.
constexpr double kFrontFrame = 0.04375;

// Gives a braced list of literals a definite type, for the calls that pass their frame names to
// Animate::create through it.
std::vector<std::string> names(std::initializer_list<const char*> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

// Degrees (clockwise, as nodes turn) that point a picture lying along +x
// from `from` toward `to`, both in layer coordinates (y up).
float angleToward(Vec2 from, Vec2 to) {
    // With y up, atan2 counts counterclockwise, so the sign is turned for nodes. A target straight
    // below gives atan2(-70, 0) = -90 degrees and a rotation of 90.
    const double a = std::atan2(to.y - from.y, to.x - from.x);
    return static_cast<float>(-a * 180.0 / M_PI);
}

// Counts in cells when given cell coordinates, as bookBeam and wizardBolt do. Their scale formula
// depends on that; layer points would stretch a bolt far too long.
double cellDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec2 cellOf(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// A bolt lying from the centre of one cell toward another: anchored at its
// left middle, stretched along x. The bolt picture is 7.5 cells long, so a
// horizontal scale of 2 * distance / 15 reaches the target.
engine::SpritePtr boltSprite(Board& b, Vec2 from, Vec2 to) {
    // Both ends are cell coordinates, cut to whole numbers, not points. The caller adds the bolt
    // to a layer and must also give it an ending: the flicker started here repeats forever, so
    // without a RemoveSelf the node would stay.
    auto bolt = engine::Sprite::createWithSpriteFrameName("NewBolt1.png");
    bolt->setAnchorPoint({0, 0.5f});
    Vec2 a = b.cellPosition(static_cast<int>(from.x), static_cast<int>(from.y));
    Vec2 t = b.cellPosition(static_cast<int>(to.x), static_cast<int>(to.y));
    bolt->setPosition(a);
    bolt->setRotation(angleToward(a, t));
    // A fifth of the picture's width is 1.5 cells, which is where each bolt starts before its
    // caller scales it. A target nearer than that makes the bolt shrink: for a neighbour the final
    // scale is 2 * 1 / 15 = 0.133.
    bolt->setScaleX(0.2f);
    bolt->runAction(engine::RepeatForever::create(engine::Animate::create(names({"NewBolt1.png", "NewBolt2.png"}), 0.1)));
    return bolt;
}

// Returns a short burst that removes itself when it is finished. It has no position and no parent
// yet; both are left to the caller.
engine::ParticleSystemPtr burstOf(engine::ParticlePreset preset, const char* texture, int count, float seconds) {
    auto p = engine::ParticleSystem::create(preset, count);
    p->setTexture(texture);
    p->setDuration(seconds);
    p->setAutoRemoveOnFinish(true);
    return p;
}

// The pieces' layer shows its pieces only inside the board's cells: pieces
// dropping in above the board, or pushed past its edge, stay out of the sky
// and the displays around it. The rectangle is in the layer's own points,
// so it moves with the board when the board slides in or out.
class OrbClipLayer : public engine::Layer {
public:
    // A rectangle without width or height switches the clipping off, which is also the state
    // before the first call.
    void clipTo(engine::Rect local) {
        clip_ = local;
        clipping_ = local.size.width > 0 && local.size.height > 0;
    }

protected:
    // The renderer clips in world coordinates, so two opposite corners go through the layer's
    // transform. The minimum and the absolute differences keep the rectangle's size positive even
    // when the transform mirrors an axis. Two corners describe the area as long as the layer is
    // not turned at a slant.
    void beforeChildren(engine::Renderer& r, const DrawState& s) override {
        if (!clipping_) return;
        const engine::Vec2 a = s.world.apply(clip_.origin);
        const engine::Vec2 b = s.world.apply({clip_.maxX(), clip_.maxY()});
        r.pushClip(engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    }
    // Pops under the same condition that pushed. The clip must therefore not be switched on or off
    // between these two calls of one drawing pass, or the renderer's clip stack would lose its
    // balance.
    void afterChildren(engine::Renderer& r, const DrawState&) override {
        if (clipping_) r.popClip();
    }

private:
    engine::Rect clip_;
    bool clipping_ = false;
};

// The black hole's layer: its per-frame update moves the streaks.
class FollowLayer : public engine::Layer {
public:
    // Holds a callback into the BoardPictures that made the layer. blackHoleEnds empties it, and
    // an empty one makes the update do nothing.
    std::function<void()> follow;
    void update(float) override {
        if (follow) follow();
    }
};

// Pairs the engine's clock with the maker of the pictures. The overloads of create and
// createFromSnapshot below pass this pair on, so a board made through them runs on engine time and
// is drawn.
Board::Surroundings gameSurroundings() { return {makeEngineBoardClock(), &BoardPictures::make}; }

} // namespace

// ============================================================ the game's boards

std::shared_ptr<Board> Board::create(BoardHost& host) { return create(host, Options{}); }

std::shared_ptr<Board> Board::create(BoardHost& host, const Options& options) {
    return create(host, options, gameSurroundings());
}

std::shared_ptr<Board> Board::createFromSnapshot(BoardHost& host, const BoardSnapshot& snapshot) {
    return createFromSnapshot(host, snapshot, Options{});
}

std::shared_ptr<Board> Board::createFromSnapshot(BoardHost& host, const BoardSnapshot& snapshot,
                                                 const Options& options) {
    return createFromSnapshot(host, snapshot, options, gameSurroundings());
}

// The view keeps a reference to the board, not a share in it, so the board has to outlive its
// view.
std::unique_ptr<BoardView> BoardPictures::make(Board& board) { return std::make_unique<BoardPictures>(board); }

// The host's own size counts when both sides are positive; otherwise the director's visible size
// takes its place. The layout and the full-screen effects all ask here, so they agree on one size.
engine::Size BoardPictures::screenSizeOf(const BoardHost& host) {
    engine::Size s = host.screenSize();
    if (s.width > 0 && s.height > 0) return s;
    return engine::Director::getInstance().getVisibleSize();
}

// ================================================================== layers

BoardPictures::BoardPictures(Board& board) : board_(board) {
    // Three layers make the depth of the board: floors and the backs of webs at the bottom, pieces
    // with most effects in the middle, webs and the large effects on top. The tags are set here as
    // well as in addChild, so that the layers carry them even without a level screen.
    boardLayer_ = engine::Layer::create();
    orbLayer_ = std::make_shared<OrbClipLayer>();
    overLayer_ = engine::Layer::create();
    boardLayer_->setTag(Board::kBoardLayerTag);
    orbLayer_->setTag(Board::kOrbLayerTag);
    overLayer_->setTag(Board::kOverLayerTag);
    // Negative orders put all three layers behind whatever the level screen adds at 0 or above.
    // Without a screen they stay without a parent and are held by this view alone.
    if (engine::Node* screen = board.host().levelScreen()) {
        screen->addChild(boardLayer_, -3, Board::kBoardLayerTag);
        screen->addChild(orbLayer_, -2, Board::kOrbLayerTag);
        screen->addChild(overLayer_, -1, Board::kOverLayerTag);
    }
    // The board's layers keep running when no level screen holds them.
    for (auto* layer : {boardLayer_.get(), orbLayer_.get(), overLayer_.get()})
        if (!layer->isRunning()) layer->markRunning(true);
}

// The black hole goes first: its streaks may hang on the level screen, which emptying these three
// layers would not reach, and its follow callback points at this object. Afterwards the layers are
// emptied and taken off the screen, which could otherwise keep them after the board is gone.
BoardPictures::~BoardPictures() {
    blackHoleEnds();
    for (auto* layer : {boardLayer_.get(), orbLayer_.get(), overLayer_.get()}) {
        layer->removeAllChildren();
        layer->removeFromParent();
    }
}

std::unique_ptr<OrbView> BoardPictures::makeCellPictures(Orb& orb, bool onlyMain) {
    return std::make_unique<OrbPictures>(orb, onlyMain);
}

// The cast relies on the cell's view having come from makeCellPictures, which makes OrbPictures
// and nothing else.
void BoardPictures::addPiece(OrbView& cell) { orbLayer_->addChild(static_cast<OrbPictures&>(cell).main, 0); }

void BoardPictures::addFloors() {
    // Can be called again at any time: a picture that already has a parent is left where it is, so
    // that only new floors and webs are added. A tile lies at -200, under the web's back at 0 of
    // the same layer, while the web's two front pictures go above the pieces.
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            OrbPictures* p = OrbPictures::of(board_.orbAt(x, y));
            if (!p) continue;
            if (p->tile && !p->tile->getParent()) boardLayer_->addChild(p->tile, -200);
            if (p->webBack && !p->webBack->getParent()) boardLayer_->addChild(p->webBack, 0);
            if (p->web1 && !p->web1->getParent()) overLayer_->addChild(p->web1, 0);
            if (p->web2 && !p->web2->getParent()) overLayer_->addChild(p->web2, 0);
        }
}

// Sets the size of a cell first, because the layers' place, the clip rectangle and the cells' own
// positions are all worked out from it. The cells are placed last.
void BoardPictures::placeLayers() {
    Board& b = board_;
    if (b.showsPictures()) {
        auto probe = engine::Sprite::createWithSpriteFrameName("OrbeAzul.png");
        int h = static_cast<int>(probe->getContentSize().height);
        // A picture without a height leaves the cell size as it was, so the board does not
        // collapse to a point.
        if (h > 0) b.cellSize = h;
    }
    const int cellSize = b.cellSize;
    engine::Size screen = screenSizeOf(b.host());
    int w = static_cast<int>(screen.width), hgt = static_cast<int>(screen.height);
    // Centres the nine columns and then steps half a cell in, to the middle of column 0. On a 640
    // x 960 screen with cells of 70 that is (640 - 630) / 2 + 35 = 40. The next line does the same
    // from the top, as y goes up: 960 - 35 - 165 = 760 for the middle of row 0.
    int bx = (w - 9 * cellSize) / 2 + cellSize / 2;
    int by = hgt - cellSize / 2 - (hgt - 9 * cellSize) / 2;
    for (auto* layer : {boardLayer_.get(), orbLayer_.get(), overLayer_.get()})
        layer->setPosition(static_cast<float>(bx), static_cast<float>(by));
    // Cell (0, 0) is centred on the layer's origin; the rows go down.
    const float c = static_cast<float>(cellSize);
    // The origin is the lower left corner: half a cell left of column 0 and half a cell below row
    // 8. With cells of 70 the rectangle runs from -35 to 595 across and from -595 to 35 upward.
    static_cast<OrbClipLayer*>(orbLayer_.get())->clipTo({-c / 2, -8.5f * c, 9 * c, 9 * c});
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            Orb& orb = b.orbAt(x, y);
            orb.adjustPosition();
            orb.placeFloor();
        }
}

// A plain sum of the two positions, so the result is in the coordinates of the layer's parent. It
// follows the board while the layer slides.
engine::Vec2 BoardPictures::cellScreenPosition(int x, int y) const {
    return orbLayer_->getPosition() + board_.cellPosition(x, y);
}

// The first half of a pair: darken dims every cell, then highlight brings the chosen ones back,
// and lightUp ends it for the whole board. Called the other way round, darken would wipe out the
// highlight. Webs keep their colour throughout.
void BoardPictures::darken() {
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            OrbPictures* p = OrbPictures::of(board_.orbAt(x, y));
            if (!p) continue;
            p->main->setColor({80, 80, 80});
            if (p->tile) p->tile->setColor(engine::Color3B::black());
        }
}

// A cell outside the board is skipped, so a caller may pass a whole shape that reaches past the
// edge.
void BoardPictures::highlight(const std::vector<engine::Vec2>& cells) {
    for (engine::Vec2 cell : cells) {
        int x = static_cast<int>(cell.x), y = static_cast<int>(cell.y);
        if (!Board::onBoard(x, y)) continue;
        OrbPictures* p = OrbPictures::of(board_.orbAt(x, y));
        if (!p) continue;
        p->main->setColor(engine::Color3B::white());
        if (p->tile) p->tile->setColor(engine::Color3B::white());
    }
}

// Sets plain white and does not restore an earlier colour, so a tint given to a piece or tile for
// another reason is lost here too.
void BoardPictures::lightUp() {
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            OrbPictures* p = OrbPictures::of(board_.orbAt(x, y));
            if (!p) continue;
            p->main->setColor(engine::Color3B::white());
            if (p->tile) p->tile->setColor(engine::Color3B::white());
        }
}

// ================================================================ the move

void BoardPictures::swapSlide(Orb& a, Orb& b, engine::Vec2 direction, double seconds) {
    // The direction counts rows downward while the layer's y goes up, hence the minus. For a swap
    // downward, (0, 1), and cells of 70, piece a slides by (0, -70) and b by (0, 70). A cell
    // without a sprite is passed over and the other still slides.
    const float c = static_cast<float>(board_.cellSize);
    engine::Vec2 offset(direction.x * c, -direction.y * c);
    if (engine::Sprite* sa = a.getSprite()) sa->runAction(engine::MoveBy::create(seconds, offset));
    if (engine::Sprite* sb = b.getSprite()) sb->runAction(engine::MoveBy::create(seconds, offset * -1.0f));
}

// Puts the picture of a piece still to come over its column: rowsAbove 2 with cells of 70 means
// 140 points above the middle of row 0. It is hidden until the delay has passed. The fall itself
// is not started here, and the tag lets the waiting pictures be found on the layer.
void BoardPictures::newPieceWaits(Orb& copy, int column, int rowsAbove, double delay) {
    OrbPictures* p = OrbPictures::of(copy);
    if (!p) return;
    engine::Sprite* sprite = p->main.get();
    engine::Vec2 top = board_.cellPosition(column, 0);
    sprite->setPosition(top.x, top.y + static_cast<float>(rowsAbove * board_.cellSize));
    sprite->setVisible(false);
    orbLayer_->addChild(p->main, 1, Board::kNewOrbTag);
    sprite->runAction(engine::Sequence::of(engine::DelayTime::create(delay), engine::Show::create()));
}

// Runs after recreateAllCandies has chosen the new colours, and picks the cells by the same test,
// so the pictures that fade are those of the recoloured pieces. The new picture is put in while
// the old one is faded out, which hides the change.
void BoardPictures::recolour() {
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            Orb& orb = board_.orbAt(x, y);
            if (orb.type != OrbType::Normal || orb.color == OrbColor::None || !orb.getSprite()) continue;
            // The action keeps a bare pointer to the cell, so the cell must stay where it is until
            // the fade is over. Each row waits y / 9 s: row 0 changes at once, row 8 about 0.89 s
            // later, and the last piece is back after roughly 1.5 s.
            Orb* o = &orb;
            orb.getSprite()->runAction(engine::Sequence::of(engine::FadeOut::create(0.1),
                                                            engine::DelayTime::create(orb.y() / 9.0),
                                                            engine::CallFunc::create([o] { o->changeSprite(); }),
                                                            engine::FadeIn::create(0.5)));
        }
    // One shower of stars per column travels from row 0 to row 8 in one second, the same second
    // for which it gives off stars.
    for (int x = 0; x < Board::kSize; ++x) {
        auto flower = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 30);
        flower->setTexture("ParticleStar.png");
        flower->setDuration(1.0f);
        flower->setAutoRemoveOnFinish(true);
        flower->setPosition(board_.cellPosition(x, 0));
        flower->runAction(engine::MoveTo::create(1.0, board_.cellPosition(x, 8)));
        orbLayer_->addChild(flower, 25);
    }
}

// ================================================================= enemies

void BoardPictures::frogEats(int frogX, int frogY, int x, int y, double seconds) {
    const Vec2 at = board_.cellPosition(frogX, frogY), target = board_.cellPosition(x, y);
    const bool diagonal = frogX != x && frogY != y;
    if (Orb& frog = board_.orbAt(frogX, frogY); frog.getSprite()) {
        frog.hideSprite();
        auto face = engine::Sprite::createWithSpriteFrameName("FrogEating1.png");
        face->setPosition(at);
        face->runAction(engine::Animate::create({"FrogEating1.png", "Frog.png"}, seconds / 2));
        face->runAction(engine::Sequence::of(engine::DelayTime::create(seconds), engine::RemoveSelf::create()));
        orbLayer_->addChild(face, 12);
        auto tongue = engine::Sprite::createWithSpriteFrameName("FrogTongue.png");
        tongue->setAnchorPoint({0, 0.5f});
        tongue->setPosition(at);
        tongue->setRotation(static_cast<float>(-std::atan2(target.y - at.y, target.x - at.x) * 180.0 / M_PI));
        tongue->setScaleX(0.2f);
        // A diagonal neighbour is about 1.41 cells away instead of 1, so the tongue stretches
        // further to it.
        const float reach = diagonal ? 1.0f : 0.8f;
        tongue->runAction(engine::Sequence::of(engine::ScaleTo::create(seconds / 2, reach, 1.0f),
                                               engine::ScaleTo::create(seconds / 2, 0.2f, 1.0f),
                                               engine::RemoveSelf::create()));
        orbLayer_->addChild(tongue, 11);
    }
    if (engine::Sprite* eaten = board_.orbAt(x, y).getSprite()) {
        // Whatever the piece was still doing, such as a hint or a move, would pull against the
        // scaling and the ride to the frog, so it is stopped first.
        eaten->stopAllActions();
        eaten->runAction(engine::Sequence::of(
            engine::DelayTime::create(seconds / 2),
            engine::Spawn::of(engine::ScaleTo::create(seconds / 2, 0.3f), engine::MoveTo::create(seconds / 2, at))));
    }
}

// Acts the step out with copies that remove themselves after the given time, while the real
// pictures of both cells are hidden. The type is passed in and not read from the cell. Showing the
// two cells again is left to the code that moves the values.
void BoardPictures::enemyWalks(int fromX, int fromY, int toX, int toY, int enemyType, double seconds) {
    Orb& enemy = board_.orbAt(fromX, fromY);
    Orb& piece = board_.orbAt(toX, toY);
    const std::string name = Orb::enemyName(enemyType);
    const Vec2 from = board_.cellPosition(fromX, fromY), to = board_.cellPosition(toX, toY);

    auto walker = engine::Sprite::createWithSpriteFrameName(name + ".png");
    walker->setPosition(from);
    // Along a row the walker hops in one arc half a cell high, and it is mirrored when it goes
    // left. Its four pictures take about 0.47 s.
    if (fromY == toY) {
        walker->setFlippedX(toX < fromX);
        walker->runAction(engine::Animate::create(
            {name + "MovingSide1.png", name + "MovingSide2.png", name + "MovingSide3.png", name + ".png"}, kSideFrame));
        walker->runAction(engine::JumpTo::create(seconds, to, 0.5f * static_cast<float>(board_.cellSize), 1));
    } else {
        // Up or down, the two step pictures alternate with the standing one. The walk itself takes
        // half the given time, after which the walker stands on the new cell until it is removed.
        std::vector<std::string> frames;
        for (int i = 0; i < 4; ++i) {
            frames.push_back(name + (i % 2 == 0 ? "MovingFront1.png" : "MovingFront2.png"));
            frames.push_back(name + ".png");
        }
        walker->runAction(engine::Animate::create(frames, kFrontFrame));
        walker->runAction(
            engine::Sequence::of(engine::DelayTime::create(kFrontFrame), engine::MoveTo::create(seconds / 2, to)));
    }
    walker->runAction(engine::Sequence::of(engine::DelayTime::create(seconds), engine::RemoveSelf::create()));
    orbLayer_->addChild(walker, 12);

    // The copy takes the frame the piece shows at this moment, so it has to be made before the
    // piece is hidden below. A piece that is already hidden or has no picture gets no copy.
    if (engine::Sprite* shown = piece.getSprite(); shown && shown->isVisible() && shown->hasPicture()) {
        auto pushed = engine::Sprite::createWithSpriteFrameName(shown->getSpriteFrameName());
        pushed->setPosition(to);
        // A spider's victim shrinks away where it lies; with any other enemy the piece changes
        // places and slides to the cell the enemy leaves.
        if (enemyType == OrbType::Spider) pushed->runAction(engine::ScaleTo::create(seconds, 0.1f));
        else pushed->runAction(engine::MoveTo::create(seconds, from));
        pushed->runAction(engine::Sequence::of(engine::DelayTime::create(seconds), engine::RemoveSelf::create()));
        orbLayer_->addChild(pushed, 11);
    }
    enemy.hideSprite();
    piece.hideSprite();
}

// ============================================ special pieces and combinations

void BoardPictures::flame(int x, int y, bool green) {
    // Four pictures of 0.1 s each: the flame is gone after 0.4 s.
    auto flame = engine::Sprite::createWithSpriteFrameName("Fogo1.png");
    flame->setPosition(board_.cellPosition(x, y));
    if (green) flame->setColor(kGreenFire);
    flame->runAction(engine::Sequence::of(
        engine::Animate::create({"Fogo1.png", "Fogo2.png", "Fogo3.png", "Fogo4.png"}, 0.1), engine::RemoveSelf::create()));
    orbLayer_->addChild(flame, 20);
}

// Three bursts at one spot. The glass alone gets its own sizes, scaled by sizeM so that they suit
// the screen (from 24 down to 12 times it), and a downward pull; smoke and stars keep what their
// presets give.
void BoardPictures::crystalBurst(int x, int y) {
    const engine::Vec2 at = board_.cellPosition(x, y);
    const float sizeM = board_.host().sizeM();
    auto glass = burstOf(engine::ParticlePreset::Explosion, "CrystalBallPiece.png", 10, 0.1f);
    glass->setStartSize(4 * sizeM * 6);
    glass->setEndSize(2 * sizeM * 6);
    glass->setGravity({0, -120});
    auto smoke = burstOf(engine::ParticlePreset::Smoke, "Smoke.png", 10, 0.2f);
    auto stars = burstOf(engine::ParticlePreset::Explosion, "ParticleStar.png", 25, 0.1f);
    for (auto& p : {glass, smoke, stars}) {
        p->setPosition(at);
        orbLayer_->addChild(p, 21);
    }
}

// Thirteen rounds of two pictures at 0.1 s last 2.6 s, a little longer than the 2.5 s after which
// the bolt is removed, so it flickers right up to its end.
void BoardPictures::lightning(int x, int y, bool flip) {
    auto bolt = engine::Sprite::createWithSpriteFrameName("NewThunder1.png");
    bolt->setPosition(board_.cellPosition(x, y));
    bolt->setScale(1.2f);
    bolt->setFlippedX(flip);
    bolt->runAction(
        engine::Repeat::create(engine::Animate::create(names({"NewThunder1.png", "NewThunder2.png"}), 0.1), 13));
    bolt->runAction(engine::Sequence::of(engine::DelayTime::create(2.5), engine::RemoveSelf::create()));
    orbLayer_->addChild(bolt, 16);
}

// Book and target are cell coordinates. From (0, 0) to (3, 4) the distance is 5, so the bolt grows
// to scale 0.667, which is 5 of its 7.5 cells. The RemoveSelf at the end also stops the endless
// flicker from boltSprite.
void BoardPictures::bookBeam(engine::Vec2 book, engine::Vec2 target, double seconds) {
    const double d = cellDistance(book, target);
    auto bolt = boltSprite(board_, book, target);
    bolt->runAction(engine::Sequence::of(engine::ScaleTo::create(seconds, static_cast<float>(2.0 * d / 15.0), 1.0f),
                                         engine::DelayTime::create(0.2), engine::RemoveSelf::create()));
    orbLayer_->addChild(bolt, 16);
}

// The book needs 0.6 s to open and is removed after 2 s.
void BoardPictures::bookOpens(int x, int y) {
    auto book = engine::Sprite::createWithSpriteFrameName("MagicBookOpening1.png");
    book->setPosition(board_.cellPosition(x, y));
    book->runAction(engine::Animate::create(
        names({"MagicBookOpening1.png", "MagicBookOpening2.png", "MagicBookOpening3.png"}), 0.2));
    book->runAction(engine::Sequence::of(engine::DelayTime::create(2.0), engine::RemoveSelf::create()));
    orbLayer_->addChild(book, 15);
}

// Shows the damaged picture for half the time and the normal one for the rest, while two red
// flashes of 0.14 s each run over it and end on white.
void BoardPictures::enemyFlashes(const Orb& enemy, double seconds) {
    engine::Sprite* s = enemy.getSprite();
    if (!s) return;
    std::string name = Orb::enemyName(enemy.type);
    // Only the action tagged as an effect is stopped. A second hit therefore replaces the picture
    // change of the first instead of running against it, and the enemy's other actions go on.
    s->stopAllActionsByTag(OrbActionTag::Effect);
    auto frames = engine::Animate::create({name + "Damaged.png", name + ".png"}, seconds / 2);
    frames->setTag(OrbActionTag::Effect);
    s->runAction(frames);
    auto flash = [] {
        return engine::Sequence::of(engine::TintTo::create(0.07, kDamageRed),
                                    engine::TintTo::create(0.07, engine::Color3B::white()));
    };
    s->runAction(engine::Sequence::of(flash(), flash()));
}

// The parts are timed against each other: the bomb swells and reddens for 2 s, the white screen
// starts to fade in after 1 s and is full just as the bomb reaches its largest. It stays for 1 s
// and is gone at 3.5 s.
void BoardPictures::bombGoesOff(int x, int y) {
    engine::Layer* layer = orbLayer_.get();
    BoardHost& host = board_.host();
    if (engine::Sprite* bomb = board_.orbAt(x, y).getSprite()) {
        // Pieces lie at 0 and waiting new ones at 1, so order 2 lets the swelling bomb cover its
        // neighbours.
        layer->reorderChild(bomb, 2);
        bomb->runAction(engine::Spawn::of(engine::ScaleTo::create(2.0, 3.0f),
                                          engine::TintTo::create(2.0, engine::Color3B{255, 0, 0})));
    }
    engine::Size screen = screenSizeOf(host);
    auto white = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, screen.width, screen.height);
    white->setOpacity(0);
    white->runAction(engine::Sequence::of(engine::DelayTime::create(1.0), engine::FadeIn::create(1.0),
                                          engine::DelayTime::create(1.0), engine::FadeOut::create(0.5),
                                          engine::RemoveSelf::create()));
    if (engine::Node* screenNode = host.levelScreen()) {
        screenNode->addChild(white, 25);
    } else {
        // Without a level screen the white sheet is a child of the pieces' layer, so that layer's
        // offset is taken away again: with the layer at (40, 760) the sheet goes to (-40, -760),
        // the corner of the screen.
        white->setPosition(engine::Vec2() - layer->getPosition());
        layer->addChild(white, 25);
    }
    auto flower = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 60);
    flower->setTexture("ParticleStar.png");
    flower->setDuration(0.5f);
    flower->setAutoRemoveOnFinish(true);
    flower->setPosition(board_.cellPosition(x, y));
    layer->addChild(flower, 21);
}

// Smoke and stars are children of the ball, placed at the middle of its own picture, so they grow
// and vanish with it. The ball doubles in 1 s and is removed after 2 s. Order 31 puts it above the
// other effects of this layer.
void BoardPictures::flamingSphere(int x, int y) {
    auto ball = engine::Sprite::createWithSpriteFrameName("CrystalBall.png");
    ball->setPosition(board_.cellPosition(x, y));
    engine::Size s = ball->getContentSize();
    for (const auto& [pic, turn] : {std::pair<const char*, double>{"CrystalBallSmoke.png", 1.5},
                                    std::pair<const char*, double>{"CrystalBallStars.png", 1.0}}) {
        auto layerPic = engine::Sprite::createWithSpriteFrameName(pic);
        layerPic->setPosition(s.width / 2, s.height / 2);
        layerPic->runAction(engine::RotateBy::create(turn, 360));
        ball->addChild(layerPic, 1);
    }
    ball->runAction(engine::ScaleTo::create(1.0, 2.0f));
    ball->runAction(engine::Sequence::of(engine::DelayTime::create(2.0), engine::RemoveSelf::create()));
    orbLayer_->addChild(ball, 31);
}

// One sphere seems to take the whole route, but there are three sprites made at once and started
// by delays: it rises from 0 to 1 s, rolls down the column from 1 to 3 s and across the row from 3
// to 5 s. A change to one time has to be carried into the delays after it. They use the top layer,
// which has no clip, so they can be seen beyond the board.
void BoardPictures::rollingSphere(int a, int b) {
    engine::Layer* layer = overLayer_.get();
    const engine::Size screen = screenSizeOf(board_.host());
    // Measured from the middle of row 0, where the layer has its origin. On a 960 high screen with
    // that origin at 760, the sphere rises to 760 + 384 = 1144, out of sight. The way down ends at
    // 760 - 960 = -200, below the lower edge.
    const float top = 0.4f * screen.height;
    const Vec2 c = board_.cellPosition(a, b);
    auto rise = engine::Sprite::createWithSpriteFrameName("Rolling1.png");
    rise->setPosition(c);
    rise->setScale(0.333f);
    rise->runAction(engine::Sequence::of(
        engine::Spawn::of(engine::ScaleTo::create(1.0, 1.0f), engine::MoveTo::create(1.0, {c.x, top})),
        engine::RemoveSelf::create()));
    layer->addChild(rise, 15);

    // Builds a sphere that rolls and smokes without end but is still hidden. The caller gives it a
    // place, a Show at its moment and the RemoveSelf that finishes it.
    auto roller = [](float rotation) {
        auto s = engine::Sprite::createWithSpriteFrameName("Rolling1.png");
        s->setRotation(rotation);
        s->runAction(engine::RepeatForever::create(engine::Animate::create(
            names({"Rolling1.png", "Rolling2.png", "Rolling3.png", "Rolling4.png", "Rolling5.png", "Rolling6.png"}),
            1.0 / 12)));
        auto smoke = engine::Sprite::createWithSpriteFrameName("RollingSmoke.png");
        engine::Size sz = s->getContentSize();
        smoke->setPosition(sz.width / 2, sz.height / 2);
        smoke->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0, 360)));
        s->addChild(smoke, -1);
        s->setVisible(false);
        return s;
    };
    auto down = roller(90);
    down->setPosition(c.x, top);
    down->runAction(engine::Sequence::of(engine::DelayTime::create(1.0), engine::Show::create(),
                                         engine::MoveTo::create(2.0, {c.x, -screen.height}),
                                         engine::RemoveSelf::create()));
    layer->addChild(down, 1);
    auto across = roller(0);
    // Starts a fifth of the screen's width left of the layer's origin and ends 1.2 widths to its
    // right. With the origin at 40 on a 640 wide screen that is from -88 to 808, outside on both
    // sides.
    across->setPosition(-0.2f * screen.width, c.y);
    across->runAction(engine::Sequence::of(engine::DelayTime::create(3.0), engine::Show::create(),
                                           engine::MoveTo::create(2.0, {1.2f * screen.width, c.y}),
                                           engine::RemoveSelf::create()));
    layer->addChild(across, 1);
}

// ================================================================ boosters

void BoardPictures::broomSweeps(int x, int y) {
    auto broom = engine::Sprite::createWithSpriteFrameName("BroomAction.png");
    const float h = broom->getContentSize().height;
    const Vec2 at = board_.cellPosition(x, y);
    // Starts 1.25 of its heights above the cell and comes down by one, so it sweeps a quarter of
    // its height above the middle.
    broom->setPosition(at.x, at.y + 1.25f * h);
    broom->setOpacity(0);
    broom->runAction(engine::Sequence::of(
        engine::Spawn::of(engine::FadeIn::create(0.5), engine::MoveBy::create(0.5, {0, -h})),
        engine::RotateTo::create(0.3, -30), engine::RotateTo::create(0.3, 30), engine::RotateTo::create(0.3, -30),
        engine::RotateTo::create(0.3, 30), engine::RotateTo::create(0.3, -30)));
    // Timed to the sequence above: 0.5 s down and five turns of 0.3 s end at 2.0 s, and the fade
    // from 1.7 to 2.0 s covers the last turn. A change to the sweeps needs the same change here.
    broom->runAction(
        engine::Sequence::of(engine::DelayTime::create(1.7), engine::FadeOut::create(0.3), engine::RemoveSelf::create()));
    overLayer_->addChild(broom, 10);
    auto smoke = engine::ParticleSystem::create(engine::ParticlePreset::Smoke, 5);
    smoke->setTexture("Smoke.png");
    smoke->setDuration(1.6f);
    smoke->setAutoRemoveOnFinish(true);
    smoke->setPosition(at);
    smoke->setScale(0.1f);
    // The smoke stays tiny until the broom is almost down, then spreads to a size that follows the
    // screen's scale.
    smoke->runAction(engine::Sequence::of(engine::DelayTime::create(0.4),
                                          engine::ScaleTo::create(0.3, 0.75f * board_.host().sizeM())));
    orbLayer_->addChild(smoke, 21);
}

void BoardPictures::wizardArrives(int x, int y) {
    auto wizard = engine::Sprite::createWithSpriteFrameName("WizardCasting.png");
    // The cell is not under the middle of the wizard but under a point near the upper right of his
    // picture.
    wizard->setAnchorPoint({0.85f, 0.9f});
    const Vec2 to = board_.cellPosition(x, y);
    // Minus the layer's own x is the left edge of the screen in the layer's coordinates, so he
    // comes in from there along the target's row. He is gone after 1 + 3.5 + 1 = 5.5 s.
    wizard->setPosition(-overLayer_->getPosition().x, to.y);
    wizard->runAction(engine::Sequence::of(engine::MoveTo::create(1.0, to), engine::DelayTime::create(3.5),
                                           engine::FadeOut::create(1.0), engine::RemoveSelf::create()));
    overLayer_->addChild(wizard, 10);
}

// Starts invisible and waits out its delay, so a whole series of bolts can be made in one go and
// still strike one after another. Each is gone 0.6 s after its delay.
void BoardPictures::wizardBolt(int fromX, int fromY, int x, int y, double delay) {
    const Vec2 from = board_.cellPosition(fromX, fromY), at = board_.cellPosition(x, y);
    auto bolt = engine::Sprite::createWithSpriteFrameName("NewBolt1.png");
    bolt->setAnchorPoint({0, 0.5f});
    bolt->setPosition(from);
    bolt->setRotation(angleToward(from, at));
    bolt->setScaleX(0.2f);
    bolt->setOpacity(0);
    bolt->runAction(engine::RepeatForever::create(engine::Animate::create({"NewBolt1.png", "NewBolt2.png"}, 0.1)));
    const float reach = static_cast<float>(2.0 * cellDistance(cellOf(fromX, fromY), cellOf(x, y)) / 15.0);
    bolt->runAction(engine::Sequence::of(engine::DelayTime::create(delay), engine::FadeIn::create(0.1),
                                         engine::ScaleTo::create(0.5, reach, 1.0f), engine::RemoveSelf::create()));
    orbLayer_->addChild(bolt, 14);
}

void BoardPictures::wandTouches(const std::vector<engine::Vec2>& cells, double step) {
    // The first cell is read without a further check below, so an empty list has to leave here.
    if (cells.empty()) return;
    auto wand = engine::Sprite::createWithSpriteFrameName("MagicWandAction.png");
    wand->setAnchorPoint({0.8f, 0.8f});
    wand->setPosition(board_.cellPosition(static_cast<int>(cells[0].x), static_cast<int>(cells[0].y)));
    engine::Size s = wand->getContentSize();
    auto sparkle = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 30);
    sparkle->setTexture("ParticleStar.png");
    // The same 0.8 as the wand's anchor, so the sparkle sits on the very point that touches the
    // cells. It has no duration of its own and ends with the wand.
    sparkle->setPosition(s.width * 0.8f, s.height * 0.8f);
    wand->addChild(sparkle, -1);
    std::vector<engine::FiniteActionPtr> steps;
    for (size_t i = 1; i < cells.size(); ++i)
        steps.push_back(engine::MoveTo::create(
            step, board_.cellPosition(static_cast<int>(cells[i].x), static_cast<int>(cells[i].y))));
    // Gives the last cell its share of time too. For three cells and a step of 0.4 s the wand is
    // on them at 0, 0.4 and 0.8 s and leaves at 1.2 s, one step for each cell.
    steps.push_back(engine::DelayTime::create(step));
    steps.push_back(engine::RemoveSelf::create());
    wand->runAction(engine::Sequence::create(std::move(steps)));
    overLayer_->addChild(wand, 10);
}

void BoardPictures::batFlies(int x, int y, int tx, int ty, double seconds) {
    auto bat = engine::Sprite::createWithSpriteFrameName("Bat1.png");
    const Vec2 a = board_.cellPosition(x, y), to = board_.cellPosition(tx, ty);
    bat->setPosition(a);
    // angleToward is meant for pictures lying along +x; this one heads upward, which takes a
    // further quarter turn. A bat whose target is its own cell has no direction and is left
    // upright instead of being turned on its side.
    if (tx != x || ty != y) bat->setRotation(angleToward(a, to) + 90.0f);
    bat->runAction(
        engine::RepeatForever::create(engine::Animate::create({"Bat1.png", "Bat2.png", "Bat3.png", "Bat2.png"}, 0.1)));
    bat->runAction(engine::Sequence::of(engine::MoveTo::create(seconds, to), engine::RemoveSelf::create()));
    overLayer_->addChild(bat, 10);
}

// ============================================================== black hole

void BoardPictures::blackHoleBook(int x, int y) {
    // Clears away an earlier black hole first, so that its streaks, book and layer are not left
    // behind when the members are set again. This call begins the sequence: blackHoleOpens,
    // blackHoleSucks for each piece, blackHoleCloses and blackHoleEnds follow.
    blackHoleEnds();
    auto layer = std::make_shared<FollowLayer>();
    // Keeps a bare pointer to this view; blackHoleEnds, which the destructor also calls, empties
    // it. The updates are not scheduled until the first piece flies.
    layer->follow = [this] { followFlights(); };
    boardLayer_->addChild(layer, 10, BoardAnimation::kTag);
    layer->markRunning(true);
    holeLayer_ = std::move(layer);

    book_ = engine::Sprite::createWithSpriteFrameName("MagicBookOpening1.png");
    book_->setPosition(board_.cellPosition(x, y));
    book_->runAction(
        engine::Animate::create({"MagicBookOpening1.png", "MagicBookOpening2.png", "MagicBookOpening3.png"}, 0.2));
    orbLayer_->addChild(book_, 15);
}

void BoardPictures::blackHoleOpens(int x, int y, double longest) {
    const engine::Vec2 centre = board_.cellPosition(x, y);
    hole_ = engine::Sprite::createWithSpriteFrameName("Plus.png");
    hole_->setPosition(centre);
    hole_->setColor(engine::Color3B::black());
    hole_->setScale(2.0f);
    // Three full turns, lasting one second longer than the given time. The sprite then leaves the
    // layer by itself, but hole_ still holds it until blackHoleEnds, so the pointer stays valid
    // for the pieces inside.
    hole_->runAction(engine::Sequence::of(engine::RotateBy::create(longest + 1.0, 1080), engine::RemoveSelf::create()));
    orbLayer_->addChild(hole_, 15);
    auto sun = engine::ParticleSystem::create(engine::ParticlePreset::Sun, 285);
    sun->setTexture("StarParticle.png");
    sun->setPosition(centre);
    // The sun has no duration and would shine on without end; blackHoleEnds finds it by this tag.
    orbLayer_->addChild(sun, 11, BoardAnimation::kSunTag);
}

// Needs blackHoleOpens to have run, and does nothing before that. The flying copy is a child of
// the turning hole, so a straight move to the centre becomes a spiral on the screen without any
// path being worked out.
void BoardPictures::blackHoleSucks(const Orb& o, double t) {
    if (!hole_) return;
    Board& b = board_;
    const char* loose = Orb::loosePicture(o.color);
    engine::SpritePtr copy;
    // A colour with a loose picture uses that; any other piece borrows the frame its cell shows
    // now. If neither yields a picture, no flight is made.
    if (loose) copy = engine::Sprite::create(loose);
    else if (engine::Sprite* s = o.getSprite()) copy = engine::Sprite::createWithSpriteFrameName(s->getSpriteFrameName());
    if (!copy || !copy->hasPicture()) return;
    engine::Size hs = hole_->getContentSize();
    engine::Vec2 world = orbLayer_->convertToWorldSpace(b.cellPosition(o.x(), o.y()));
    // The cell's place goes through world coordinates into the hole's own, so the copy starts
    // exactly over its piece however the hole is turned or scaled at that moment.
    copy->setPosition(hole_->convertToNodeSpace(world));
    copy->setScale(0.5f); // the hole is drawn at twice its size
    copy->runAction(engine::MoveTo::create(t, {hs.width / 2, hs.height / 2}));
    copy->runAction(engine::FadeOut::create(2.0));
    hole_->addChild(copy, 1);
    Flight flight{copy, nullptr};
    // Only real colours leave a trail. The streak hangs outside the hole, on the level screen or
    // the pieces' layer, because as a child of the hole its whole trail would turn along with it.
    if (o.color >= OrbColor::Moon && o.color <= OrbColor::Skull) {
        const float width = 50 * b.host().sizeM();
        flight.streak = engine::MotionStreak::create(0.8f, 0.01f, width, kStreak, loose);
        // Faint: seventy trails swirl over the board at once.
        flight.streak->setOpacity(kStreakOpacity);
        if (engine::Node* screen = b.host().levelScreen()) {
            flight.streak->setPosition(world);
            screen->addChild(flight.streak, 10);
        } else {
            flight.streak->setPosition(orbLayer_->convertToNodeSpace(world));
            orbLayer_->addChild(flight.streak, 10);
        }
    }
    flights_.push_back(std::move(flight));
    // The first flight starts the updates; later ones join the list that is already being
    // followed.
    if (!following_ && holeLayer_) {
        following_ = true;
        holeLayer_->scheduleUpdate();
    }
}

// Runs once per frame while the hole is open and moves each streak to the middle of its copy, by
// way of world coordinates because the two have different parents. Flights without a streak, or
// whose copy has been taken off the hole, are passed over.
void BoardPictures::followFlights() {
    if (!following_) return;
    for (auto& f : flights_) {
        if (!f.streak || !f.copy || !f.copy->getParent()) continue;
        engine::Size cs = f.copy->getContentSize();
        engine::Vec2 world = f.copy->convertToWorldSpace({cs.width / 2, cs.height / 2});
        engine::Node* parent = f.streak->getParent();
        f.streak->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    }
}

// Stops the following but leaves the streaks in place; they are removed in blackHoleEnds. Without
// scores that is all. With scores come a burst of stars and the book's opening pictures played
// backward.
void BoardPictures::blackHoleCloses(int x, int y, bool scores) {
    following_ = false;
    if (holeLayer_) holeLayer_->unscheduleUpdate();
    if (!scores) return;
    auto flower = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 80);
    flower->setTexture("ParticleStar.png");
    flower->setDuration(0.6f);
    flower->setAutoRemoveOnFinish(true);
    flower->setPosition(board_.cellPosition(x, y));
    orbLayer_->addChild(flower, 16);
    if (book_) {
        // Stops the opening in case it is still running, so that the two animations do not both
        // set the book's picture.
        book_->stopAllActions();
        book_->runAction(
            engine::Animate::create({"MagicBookOpening3.png", "MagicBookOpening2.png", "MagicBookOpening1.png"}, 0.2));
    }
}

// May be called at any stage and more than once, also with no black hole at all: each part is
// checked before it is touched. blackHoleBook and the destructor rely on that.
void BoardPictures::blackHoleEnds() {
    if (book_) book_->removeFromParent();
    book_.reset();
    hole_.reset();
    for (auto& f : flights_)
        if (f.streak) f.streak->removeFromParent();
    flights_.clear();
    if (orbLayer_) orbLayer_->removeChildByTag(BoardAnimation::kSunTag);
    following_ = false;
    if (holeLayer_) {
        // Emptied before the layer is let go: should something else still hold the layer, a late
        // update finds no callback and does not reach into this view.
        static_cast<FollowLayer*>(holeLayer_.get())->follow = nullptr;
        holeLayer_->unscheduleUpdate();
        holeLayer_->removeFromParent();
        holeLayer_.reset();
    }
}
