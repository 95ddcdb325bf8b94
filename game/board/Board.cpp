// Building the board: the grid of random pieces, the layout of the level
// record, the construction loop that leaves no ready-made match and at
// least one move, the mission counters, and redrawing every cell.

#include "game/board/Board.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/board/BoardHelper.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/BoardView.h"

#include <algorithm>
#include <cmath>

namespace {
// Cell size when the piece picture cannot be measured (no resources).
constexpr int kDefaultCellSize = 76;
} // namespace

// A null clock is replaced by a BoardTimeline of the board's own, so clock_ can be used without a
// check. The effects, the view and the grid are not ready yet: buildCommon and then the cell setup
// must follow before the board can play.
Board::Board(BoardHost& host, std::unique_ptr<BoardClock> clock)
    : host_(host), clock_(clock ? std::move(clock) : std::make_unique<BoardTimeline>()) {}

// The order matters. Pending calls go first, since they may still reach into this board, then the
// pictures, and then the view they were added to. Left to the members' own destruction, view_
// would go before grid_, because it is declared after it.
Board::~Board() {
    clock_->cancelAll();
    for (auto& copy : newOrbCopies) copy.reset();
    newOrbCopies.clear();
    landSoundSteps.clear();
    for (auto& orb : grid_) orb.releasePictures();
    view_.reset();
    // A newer board may already have registered itself as the current one; clearing the pointer
    // without this test would unregister that board.
    if (BoardHelper::currentBoard() == this) BoardHelper::setCurrentBoard(nullptr);
}

engine::Layer* Board::boardLayer() const { return view_ ? view_->boardLayer() : nullptr; }
engine::Layer* Board::orbLayer() const { return view_ ? view_->orbLayer() : nullptr; }
engine::Layer* Board::overLayer() const { return view_ ? view_->overLayer() : nullptr; }

// Without a stream of its own the board draws from the engine's shared source, so each extra or
// missing draw shifts all that follow. The own stream is splitmix64: the state grows by a fixed
// odd step, wrapping at 64 bits, and the upper half of the mixed value is returned. Equal seeds
// give equal streams.
uint32_t Board::RandomSource::next() {
    if (!own) return engine::Random::next();
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// ----------------------------------------------------------------- reports

void Board::recordEvents(bool on) {
    // Stopping clears the list just as starting does, so events() has to be read before recording
    // is switched off.
    recording_ = on;
    events_.clear();
    eventsOrigin_ = clock_->now();
}

void Board::record(BoardEvent e) {
    // Replaces the 0 the callers put in the time field. With recording started at clock time 12.5,
    // an event at 13.0 is stored as 0.5.
    e.t = clock_->now() - eventsOrigin_;
    events_.push_back(std::move(e));
}

void Board::sound(const std::string& name) {
    // The event is stored before the host is told, here and in the other reports, so anything the
    // host reports in response lands after it in the list.
    if (recording_) record({BoardEvent::Sound, 0, name});
    host_.playSound(name);
}

void Board::message(const std::string& text, int size) {
    if (recording_) {
        BoardEvent e{BoardEvent::Message, 0, text};
        e.size = size;
        record(std::move(e));
    }
    host_.showMessage(text, size);
}

void Board::reportScore(int points, int x, int y, bool big) {
    if (recording_) {
        BoardEvent e{BoardEvent::Score, 0, ""};
        e.points = points;
        e.x = x;
        e.y = y;
        e.big = big;
        record(std::move(e));
    }
    host_.scoreShown(points, x, y, big);
}

void Board::reportEffectEnd(const std::string& what) {
    if (recording_) record({BoardEvent::EffectEnd, 0, what});
    host_.effectEnded(what);
}

namespace {
// Shared by all events about a cell. Those without a destination pass -1, -1 for it, and the enemy
// field also carries the piece type for destroyed, created and hit pieces.
BoardEvent moveEvent(BoardEvent::Kind kind, int enemy, int x, int y, int toX, int toY) {
    BoardEvent e{kind, 0, ""};
    e.enemy = enemy;
    e.x = x;
    e.y = y;
    e.toX = toX;
    e.toY = toY;
    return e;
}
} // namespace

void Board::reportEnemyStep(int type, int fromX, int fromY, int toX, int toY) {
    if (recording_) record(moveEvent(BoardEvent::EnemyStep, type, fromX, fromY, toX, toY));
    host_.enemyStepped(type, fromX, fromY, toX, toY);
}

void Board::reportEnemyAte(int type, int fromX, int fromY, int atX, int atY) {
    if (recording_) record(moveEvent(BoardEvent::EnemyAte, type, fromX, fromY, atX, atY));
    host_.enemyAte(type, fromX, fromY, atX, atY);
}

void Board::reportBombExplosion(int x, int y) {
    if (recording_) record(moveEvent(BoardEvent::BombExplosion, 0, x, y, -1, -1));
    host_.bombExploded(x, y);
}

void Board::reportDestroyed(int x, int y, int type, int color) {
    if (!recording_) return;
    BoardEvent e = moveEvent(BoardEvent::Destroyed, type, x, y, -1, -1);
    // The event's size field carries the colour here; for messages the same field holds the text
    // size.
    e.size = color;
    record(std::move(e));
}

void Board::reportCreated(int x, int y, int type) {
    if (recording_) record(moveEvent(BoardEvent::Created, type, x, y, -1, -1));
}

void Board::reportHit(int x, int y) {
    // The type is read from the grid at the time of the call, so a hit must be reported before the
    // piece there is changed.
    if (recording_) record(moveEvent(BoardEvent::Hit, orbAt(x, y).type, x, y, -1, -1));
}

// ---------------------------------------------------------------- building

std::shared_ptr<Board> Board::create(BoardHost& host, const Options& options, Surroundings surroundings) {
    auto board = std::make_shared<Board>(host, std::move(surroundings.clock));
    board->buildCommon(options, surroundings.view);
    Board& b = *board;

    // The level record, its potions and, on order levels, its orders.
    b.level = LevelDesign::currentLevel();
    b.levelDesign = LevelDesign::getLevelDesign();
    b.maxMoves = LevelDesign::getMaxMoves(b.level);
    b.potionQuantities = {b.levelDesign[8], b.levelDesign[9], b.levelDesign[10]};
    if (b.mission() == LevelMission::Orders) {
        for (int i = 0; i < 3; ++i) {
            // The record holds the three orders as parallel groups: quantities at 15-17, types at
            // 18-20, colours at 21-23. Order 1 is therefore read from 16, 19 and 22.
            b.orderQuantityInitial[i] = b.orderQuantity[i] = b.levelDesign[15 + i];
            b.orderType[i] = b.levelDesign[18 + i];
            b.orderColor[i] = b.levelDesign[21 + i];
        }
    }

    b.setupMode = true;
    b.buildGrid(true);
    b.placeLayers();
    b.constructionLoop();
    // Runs once, after the loop has settled on a board, whereas applyBoosters runs again on each
    // construction pass.
    b.effects_->reduceUsedBoosters(b);
    b.cleanBoard();
    b.applyTutorialHighLight();
    // Whatever the construction passes counted must not carry over into play.
    b.destroyedSincePotion = b.createdSincePotion = b.orbsCount = 0;
    b.setupMode = false;
    return board;
}

// Must run before any cell is set up: the cells are initialised with pictures_, and resetVariables
// needs effects_ to be chosen.
void Board::buildCommon(const Options& options, const ViewMaker& view) {
    effects_ = options.effects ? options.effects : &BoardEffects::current();
    if (view) view_ = view(*this);
    // Pictures asked for without a view are switched off. buildGrid and createFromSnapshot rely on
    // this when they use view_ unchecked for a cell that has pictures.
    pictures_ = options.pictures && view_;

    effects_->resetVariables(*this);
    swapX = swapY = -1;
    swapDirection = {0, 0};
    locked = false;
    specialsAnimating = false;
    step = MoveStep::Rest;
    reached = MoveStep::EndOfMove;
    timeBoosterCounter = 0;
    spiderCounter = 0;
    BoardHelper::setCurrentBoard(this);
}

void Board::buildGrid(bool randomColours) {
    // Keeps the colours within 1 to 6 whatever the level says: a count of 0 gives a board of
    // colour 1, a count of 8 uses six colours.
    int n = std::clamp(colorCount(), 1, 6);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int color = randomColours ? randomBelow(n) + 1 : OrbColor::None;
            Orb& orb = orbAt(x, y);
            orb.init(this, color, {static_cast<float>(x), static_cast<float>(y)}, pictures_);
            if (OrbView* p = orb.pictures()) view_->addPiece(*p);
        }
    }
    addTileAndWebPictures();
}

void Board::addTileAndWebPictures() {
    if (view_) view_->addFloors();
}

void Board::placeLayers() {
    // Set before the view is asked, so that a board without one still has a usable geometry.
    cellSize = kDefaultCellSize;
    if (view_) view_->placeLayers();
}

engine::Vec2 Board::cellScreenPosition(int x, int y) const {
    // Without a view this is the position inside the layers, where y grows upward: cell (2, 3)
    // with 76-pixel cells gives (152, -228).
    return view_ ? view_->cellScreenPosition(x, y) : cellPosition(x, y);
}

// Each pass lays the layout and the boosters over the current pieces, then tests the result. A
// rejected board is not rebuilt from nothing: special pieces are cleared, the gaps refilled, and
// the next pass lays the layout again.
void Board::constructionLoop() {
    for (int pass = 1;; ++pass) {
        applyLevelDesign();
        effects_->applyBoosters(*this);
        bool matched = destroyAllMatchedCandies();
        // Moves are searched for only when the pass found no match, since a match has already
        // taken pieces out of the grid.
        if (!matched && checkPossibleMoves()) return;
        if (pass >= kMaxConstructionPasses) {
            // A layout that keeps making matches or never has a move: take
            // the board as it is, with every cell filled and the layout's
            // kinds in place.
            engine::log("Board: level %d: no acceptable start after %d passes; playing the last one", level,
                        pass);
            // When the last pass found no match but also no move, nothing was removed and the
            // board is already complete. After a match the gaps are filled and the layout laid
            // once more, without another test for matches.
            if (matched) {
                destroyAllSpecialOrbs();
                dropAndCreateNewCandies();
                applyLevelDesign();
            }
            return;
        }
        destroyAllSpecialOrbs();
        dropAndCreateNewCandies();
    }
}

std::shared_ptr<Board> Board::createFromSnapshot(BoardHost& host, const BoardSnapshot& s, const Options& options,
                                                 Surroundings surroundings) {
    auto board = std::make_shared<Board>(host, std::move(surroundings.clock));
    board->buildCommon(options, surroundings.view);
    Board& b = *board;
    b.level = s.level;
    b.levelDesign = LevelDesign::recordOf(s.level);
    b.maxMoves = LevelDesign::getMaxMoves(s.level);
    b.potionQuantities = {b.levelDesign[8], b.levelDesign[9], b.levelDesign[10]};
    if (b.mission() == LevelMission::Orders) {
        for (int i = 0; i < 3; ++i) {
            b.orderQuantityInitial[i] = b.levelDesign[15 + i];
            // The initial quantity comes from the record even in a game under way: an order of 20
            // with 7 left keeps 20 as its initial value and 7 as its remaining one.
            b.orderQuantity[i] = s.session.orderQuantity ? (*s.session.orderQuantity)[i] : b.levelDesign[15 + i];
            b.orderType[i] = b.levelDesign[18 + i];
            b.orderColor[i] = b.levelDesign[21 + i];
        }
    } else if (s.session.orderQuantity) {
        b.orderQuantity = *s.session.orderQuantity;
    }

    b.setupMode = true;
    std::array<int, 3> potionsOnBoard{};
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            const SnapshotCell& c = s.cell(x, y);
            Orb& orb = b.orbAt(x, y);
            orb.init(&b, c.color, {static_cast<float>(x), static_cast<float>(y)}, b.pictures_);
            orb.type = c.type;
            orb.previousType = OrbType::Normal;
            orb.webState = c.webState;
            orb.frozen = c.frozen;
            orb.life = c.life;
            orb.bombCountdown = c.bombCountdown;
            orb.bombArmed = c.bombArmed;
            orb.potionKind = c.potionKind;
            orb.isTimeBooster = c.isTimeBooster;
            if (OrbView* p = orb.pictures()) b.view_->addPiece(*p);
            // The counters as the layout would have set them.
            if (orb.tileHaveSpiderWeb()) ++b.websLeft;
            else if (orb.frozen) ++b.iceLeft;
            if (orb.isEnemy()) {
                ++b.enemiesLeft;
                if (orb.type == OrbType::Frog) ++b.frogsLeft;
                if (orb.type == OrbType::Spider) ++b.spidersLeft;
                if (orb.type == OrbType::Penguin) ++b.penguinsLeft;
            }
            // potionKind is used as an index without a check, so a valid snapshot has to keep it
            // within 0 to 2 for potions.
            if (orb.type == OrbType::Potion) ++potionsOnBoard[static_cast<size_t>(orb.potionKind)];
        }
    }
    b.addTileAndWebPictures();
    for (int k = 0; k < 3; ++k) {
        int q = b.potionQuantities[k];
        b.potionsLeft[k] = q;
        // Potions already on the board are not created again: a quantity of 5 with 2 on the board
        // leaves 3 to come. A quantity of zero or less is kept as it is. Values stored in the
        // session replace both counters just below.
        b.potionsToCreate[k] = q > 0 ? std::max(0, q - potionsOnBoard[k]) : q;
    }
    if (s.session.potionsLeft) b.potionsLeft = *s.session.potionsLeft;
    if (s.session.potionsToCreate) b.potionsToCreate = *s.session.potionsToCreate;
    // The totals therefore describe the snapshot and not the full level: with 4 webs left on the
    // board, websTotal is 4.
    b.setTotalsFromCounters();
    b.spiderCounter = s.session.spiderCounter.value_or(0);
    b.timeBoosterCounter = s.session.timeBoosterCounter.value_or(0);
    b.destroyedSincePotion = s.session.destroyedSincePotion.value_or(0);
    b.createdSincePotion = s.session.createdSincePotion.value_or(0);
    host.setSessionValues(s.session.score.value_or(0), s.session.movesLeft.value_or(b.maxMoves),
                          s.session.secondsLeft.value_or(static_cast<float>(LevelDesign::getTime(s.level))));

    b.placeLayers();
    // init ran before the type, web and ice were filled in, so the tiles and then the pieces are
    // redrawn from the final values.
    for (auto& orb : b.grid_) orb.reloadTileSprite();
    b.cleanBoard();
    b.setupMode = false;
    return board;
}

void Board::setTotalsFromCounters() {
    websTotal = websLeft;
    iceTotal = iceLeft;
    enemiesTotal = enemiesLeft;
    frogsTotal = frogsLeft;
    spidersTotal = spidersLeft;
    penguinsTotal = penguinsLeft;
}

// ------------------------------------------------------------------ layout

void Board::applyLevelDesign() {
    // The counters start afresh on each call because the construction loop calls this once per
    // pass; otherwise webs, ice and enemies would add up over the passes.
    potionsLeft = potionQuantities;
    potionsToCreate = potionQuantities;
    websLeft = iceLeft = enemiesLeft = enemiesTotal = 0;
    frogsLeft = spidersLeft = penguinsLeft = 0;

    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The record is stored row by row while grid_ is stored column by column: cell (2, 1)
            // is entry 11 of the layout but index 19 in grid_.
            int code = levelDesign[static_cast<size_t>(LevelDesign::getBoardStart() + 9 * y + x)];
            Orb& orb = orbAt(x, y);
            switch (code) {
            case 0:
                orb.type = OrbType::Hole;
                orb.color = OrbColor::None;
                break;
            case 2:
            case 3:
                orb.webState = code;
                ++websLeft;
                break;
            case 4:
                orb.type = OrbType::Blocked;
                orb.webState = WebState::Cocoon;
                orb.color = OrbColor::None;
                ++websLeft;
                break;
            case 5:
                applyPotionsToLevel(orb);
                break;
            case 6: orb.type = OrbType::MagicFire; break;
            case 7: orb.type = OrbType::CrystalBall; break;
            case 8:
                orb.type = OrbType::Bat;
                orb.color = OrbColor::None;
                break;
            case 9:
                orb.setFrozen(true);
                ++iceLeft;
                break;
            case 10:
            case 11:
                orb.setFrozen(true);
                // Codes 10 and 11 are web states 2 and 3 under ice. Such a cell counts as a web
                // and not as ice, and createFromSnapshot counts it the same way.
                orb.webState = code - 8;
                ++websLeft;
                break;
            case 12:
            case 13:
            case 14:
                // Relies on Frog, Spider and Penguin being consecutive OrbType values, in that
                // order. Their lives are record entries 5, 6 and 7, so code 13 makes a spider with
                // the life from entry 6. The walls below depend on consecutive values too.
                orb.type = OrbType::Frog + (code - 12);
                orb.color = OrbColor::None;
                orb.life = levelDesign[static_cast<size_t>(5 + code - 12)];
                ++enemiesLeft;
                ++enemiesTotal;
                if (code == 12) ++frogsLeft;
                if (code == 13) ++spidersLeft;
                if (code == 14) ++penguinsLeft;
                break;
            case 15:
            case 16:
            case 17:
            case 18:
            case 19:
                orb.type = OrbType::Wall1 + (code - 15);
                orb.color = OrbColor::None;
                break;
            case 20:
                orb.type = OrbType::TimeBomb;
                orb.bombCountdown = LevelDesign::bombsRandomTurn(levelDesign, random());
                orb.bombArmed = true;
                break;
            default: break; // 1 and unknown codes: the random plain piece
            }
        }
    }
    setTotalsFromCounters();

    for (auto& orb : grid_) orb.reloadTileSprite();
    addTileAndWebPictures();

    // Comes after the layout so that the lesson's colours replace the random ones, and inside this
    // method so that they return after each refill of the construction loop.
    if (host_.tutorialShowing() && (!host_.wizardTutorialSeen() || level <= 10)) applyLevelColors(host_.tutorialColors());
}

// A layout potion takes a kind that still has potions to create. A layout
// with more potion cells than potions leaves the extra cells as the plain
// pieces they are (the level table reports such records when it loads).
void Board::applyPotionsToLevel(Orb& orb) {
    int kinds[3];
    int count = 0;
    for (int k = 0; k < 3; ++k)
        if (potionQuantities[k] > 0 && potionsToCreate[k] > 0) kinds[count++] = k;
    if (count == 0) return;
    // The kinds left are equally likely, however many potions each still has: with 5 of one and 1
    // of another, each has a chance of one half.
    int kind = kinds[randomBelow(count)];
    orb.type = OrbType::Potion;
    orb.color = OrbColor::None;
    orb.potionKind = kind;
    --potionsToCreate[kind];
}

void Board::applyLevelColors(const std::vector<int>& colors) {
    // A list that does not cover all 81 cells is ignored as a whole, so an empty one leaves the
    // random colours alone.
    if (colors.size() != kCells) return;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Orb& orb = orbAt(x, y);
            int c = colors[static_cast<size_t>(9 * y + x)];
            // A value outside 1 to 6 leaves that cell's colour as it is, which lets a lesson fix
            // just some of the cells.
            if (!orb.isColorless() && c >= 1 && c <= 6) orb.color = c;
        }
}

void Board::darkenBoard() {
    if (view_) view_->darken();
}

void Board::applyTutorialHighLight() {
    if (!host_.tutorialShowing()) return;
    darkenBoard();
    if (view_) view_->highlight(host_.tutorialHighlight());
}

// Writes the values directly, so nothing is scored or reported. Holes and cocoons stay, as the
// layout would put them back in the same cells; the other special pieces become colourless plain
// ones marked for the refill that must follow.
void Board::destroyAllSpecialOrbs() {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Orb& orb = orbAt(x, y);
            if (orb.type == OrbType::Hole || orb.type == OrbType::Normal || orb.type == OrbType::Blocked) continue;
            orb.color = OrbColor::None;
            orb.type = OrbType::Normal;
            orb.life = 0;
            orb.bombCountdown = 0;
            orb.potionKind = 0;
            orb.previousType = OrbType::Normal;
            orb.webState = WebState::NoWeb;
            orb.markedToDelete = true;
        }
}

void Board::cleanBoard() {
    if (!pictures_) {
        // Cells without pictures redraw nothing; an idle enemy still draws
        // its frame time (Orb::reloadSprite), so both kinds of board play
        // the same numbers.
        for (auto& orb : grid_)
            if (orb.isEnemy()) orb.reloadSprite();
        return;
    }
    // Both branches walk the cells in grid_ order, so idle enemies take their random frame times
    // in the same sequence with or without pictures.
    for (auto& orb : grid_) {
        orb.adjustPosition();
        orb.reloadSprite();
    }
}
