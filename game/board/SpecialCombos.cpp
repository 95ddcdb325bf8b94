// The effects of special pieces and of their combinations. Each is a list
// of destructions at fixed times on the board's clock (Board::after) plus
// the pictures that explain them, which the board's view draws.

#include "game/board/SpecialCombos.h"

#include "game/board/Board.h"
#include "game/board/BoardAnimation.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"
#include "game/board/BoosterAction.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using engine::Vec2;

// Gives the field of board.inFlight that belongs to a counter, as a reference the callers can
// change. None gets a shared dummy that is set back to 0 on each request, so it reads as 0 and
// callers need no special case.
int& counterOf(Board& board, SpecialCombos::Counter c) {
    static int none = 0;
    Board::EffectsInFlight& f = board.inFlight;
    switch (c) {
    case SpecialCombos::Counter::Fire: return f.fire;
    case SpecialCombos::Counter::Crystal: return f.crystal;
    case SpecialCombos::Counter::EnemyDamaged: return f.enemyDamaged;
    case SpecialCombos::Counter::Book: return f.book;
    case SpecialCombos::Counter::None: break;
    }
    none = 0;
    return none;
}

using Rule = SpecialCombos::ComboRule;
using C = SpecialCombos::Counter;
// Message sizes follow how loud each combination is; the bat and book's
// long message is set smaller so it fits the screen.
const std::array<Rule, 8> kRules = {{
    {Combination::MagicFireAndMagicFire, "MagicFireAndMagicFire", "Flaming Cross!", 55, "FlamingCross.mp3", 1000, 1.0,
     C::Fire, true},
    {Combination::MagicFireAndCrystalBall, "MagicFireAndCrystalBall", "Flaming Sphere!", 55, "FireCrystalCombo.mp3",
     1500, 2.0, C::Fire, true},
    {Combination::CrystalBallAndCrystalBall, "CrystalBallAndCrystalBall", "Rolling Sphere!", 55, "RollingSphere.mp3",
     2000, 5.0, C::Crystal, true},
    {Combination::MagicFireAndMagicBook, "MagicFireAndMagicBook", "Fire Storm!", 55, "", 2000, 2.0, C::Fire, true},
    {Combination::CrystalBallAndMagicBook, "CrystalBallAndMagicBook", "Crystal Storm!", 55, "", 3000, 2.5, C::Crystal,
     true},
    {Combination::MagicBookAndMagicBook, "MagicBookAndMagicBook", "Black Hole!", 60, "BlackHole.mp3", 0, -1, C::None,
     true},
    {Combination::BatAndMagicBook, "batAndMagicBook", "Spider Web Apocalypse!", 30, "", 0, 2.0, C::Book, true},
    {Combination::MagicBook, "MagicBook", "", 0, "", 0, 2.0, C::Book, false},
}};

// Seconds from an effect's start to its end. They must outlast the last destruction the effect
// books: a single fire's arms burn until 0.3 s and end at 1.0 s, and a storm's pieces go off at
// 1.5 s while the table ends the storms at 2.0 and 2.5 s.
constexpr double kFireEnds = 1.0;
constexpr double kCrystalEnds = 0.5;
constexpr double kEnemyDamageEnds = 0.7;
constexpr double kStormDestroyAfter = 1.5;

double cellDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec2 cellOf(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// Shared by the plain book and both storms. Pieces already marked are left out, so they get no
// second strike, and a hole does not count even when its colour matches.
bool isStormTarget(const Orb& o, int color) {
    return o.color == color && !o.markedToDelete && o.type != OrbType::Hole;
}

} // namespace

// =================================================================== table

const SpecialCombos::ComboRule& SpecialCombos::rule(Combination kind) {
    // A linear search is enough for eight rows. A kind without a row falls back to the last one,
    // the plain MagicBook, so that row should stay last.
    for (const auto& r : kRules)
        if (r.kind == kind) return r;
    return kRules.back();
}

// ====================================================== effects in flight

void SpecialCombos::resetVariables(Board& board) { board.inFlight = {}; }

int SpecialCombos::effectsInFlight(Board& board, Counter counter) { return counterOf(board, counter); }

// Looks at the four counters only. The booster and blackHole flags in the same struct are not
// counted here; GameBoardEffects::boosterOrAnimationRunning reads those.
bool SpecialCombos::anyEffectInFlight(const Board& board) {
    const Board::EffectsInFlight& f = board.inFlight;
    return f.fire > 0 || f.crystal > 0 || f.enemyDamaged > 0 || f.book > 0;
}

// Effects may overlap, so they are counted and not just flagged. A start with a counter needs one
// endEffect with the same counter, or the count stays above zero and end() keeps returning early.
void SpecialCombos::startEffect(Board& board, Counter counter) {
    board.specialsAnimating = true;
    if (counter != Counter::None) ++counterOf(board, counter);
}

// The test for n > 0 keeps the count from going negative when resetVariables has cleared it while
// an end was still pending. The end is reported before end() lets the board go on.
void SpecialCombos::endEffect(Board& board, Counter counter, const std::string& what) {
    int& n = counterOf(board, counter);
    if (counter != Counter::None && n > 0) --n;
    board.reportEffectEnd(what);
    end(board);
}

// With two fires started 0.4 s apart the count is 2: the first end, at 1.0 s, leaves 1 and returns
// here; the second, at 1.4 s, leaves 0 and hands over to the board.
void SpecialCombos::end(Board& board) {
    // Another effect still runs: its end comes later.
    if (anyEffectInFlight(board)) return;
    // Clears the flag and, unless a booster or the black hole still
    // plays, resumes a paused time level and refills.
    board.specialEffectEnded();
}

void SpecialCombos::endFire(Board& board, const std::string& what) { endEffect(board, Counter::Fire, what); }
void SpecialCombos::endCrystal(Board& board, const std::string& what) { endEffect(board, Counter::Crystal, what); }
void SpecialCombos::endEnemyDamaged(Board& board) { endEffect(board, Counter::EnemyDamaged, "enemyDamaged"); }
void SpecialCombos::endBook(Board& board, const std::string& what) { endEffect(board, Counter::Book, what); }

// ========================================================= single pieces

void SpecialCombos::setOnFire(Board& board, int x, int y, bool green) {
    // Cells off the board are ignored, so callers can aim past the edge without checking, as the
    // diagonals of the flaming cross do.
    if (!Board::onBoard(x, y)) return;
    if (green) BoardAnimation::setOnGreenFire(board, board.orbAt(x, y));
    else BoardAnimation::setOnBlueFire(board, board.orbAt(x, y));
    board.markToDelete(x, y);
}

// The timer keeps the cell's coordinates and not its piece, so the fire takes whatever stands
// there when the delay is over. Like the other timers here it holds a plain Board pointer and must
// not run once the board is gone.
void SpecialCombos::setToBurn(Board& board, int x, int y, double delay, bool green) {
    if (!Board::onBoard(x, y)) return;
    Board* b = &board;
    board.after(delay, [b, x, y, green] { setOnFire(*b, x, y, green); });
}

// If the piece is no longer a MagicFire, only the sound and the counted effect remain. Otherwise a
// fire at (1,4) burns (0,4) after 0.1 s and stops at the left edge, while its right arm burns
// (2,4), (3,4) and (4,4) after 0.1, 0.2 and 0.3 s.
void SpecialCombos::matchMagicFire(Board& board, int x, int y) {
    board.sound("MagicFire.mp3");
    startEffect(board, Counter::Fire);
    if (board.orbAt(x, y).type == OrbType::MagicFire) {
        setOnFire(board, x, y, false);
        // Up, down, right, left; three cells each way, the line stops at
        // the board's edge and after the first wall (which is burnt).
        static constexpr int kDirs[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
        for (const auto& d : kDirs) {
            for (int k = 1; k <= 3; ++k) {
                int cx = x + d[0] * k, cy = y + d[1] * k;
                if (!Board::onBoard(cx, cy)) break;
                setToBurn(board, cx, cy, 0.1 * k);
                // Walls are looked up now, when the arms are laid out, and not when the flames
                // arrive. The test comes after setToBurn so that the wall itself still burns.
                if (board.orbAt(cx, cy).isWall()) break;
            }
        }
    }
    Board* b = &board;
    board.after(kFireEnds, [b] { endFire(*b); });
}

void SpecialCombos::matchCrystalBall(Board& board, int x, int y) {
    board.sound("CrystalBall.mp3");
    startEffect(board, Counter::Crystal);
    // The ball stays, red and pulsing, for its second explosion in the
    // next pass.
    Orb& ball = board.orbAt(x, y);
    // The type has to change before the loop below, which marks the ball's own cell along with its
    // neighbours: markToDelete then finds a CrystalBallSecond there. In a corner only four cells
    // of the square are on the board.
    ball.type = OrbType::CrystalBallSecond;
    ball.markedToDelete = false;
    ball.transformable = false;
    ball.reloadSprite();
    ball.showSprite();
    BoardAnimation::crystalBallAnimation(board, ball);
    for (int cx = x - 1; cx <= x + 1; ++cx)
        for (int cy = y - 1; cy <= y + 1; ++cy)
            if (Board::onBoard(cx, cy)) board.markToDelete(cx, cy);
    Board* b = &board;
    board.after(kCrystalEnds, [b] { endCrystal(*b); });
}

void SpecialCombos::transformWithDelay(Board& board, int x, int y, double delay, int kind) {
    if (!Board::onBoard(x, y)) return;
    Board* b = &board;
    board.after(delay, [b, x, y, kind] {
        Orb& o = b->orbAt(x, y);
        // Checked when the beam arrives and not when it is sent, since the piece may have been
        // marked or replaced in the meantime.
        if (o.isInvunerable() || o.isBlocked() || o.markedToDelete || o.type == OrbType::Hole) return;
        o.type = kind == 1 ? OrbType::MagicFire : OrbType::CrystalBall;
        o.transformable = true;
        o.reloadSprite();
    });
}

// Strikes at once, unlike setToBurn. An invulnerable piece is not marked, but the bolt is still
// drawn over it.
void SpecialCombos::setToLightning(Board& board, int x, int y, bool flip) {
    if (!Board::onBoard(x, y)) return;
    if (!board.orbAt(x, y).isInvunerable()) board.markToDelete(x, y);
    if (BoardView* view = board.pictures()) view->lightning(x, y, flip);
}

// A beam crosses 15 cells a second: a target three columns and four rows away is 5 cells off and
// is reached after 0.33 s. The cap of 1.2 s must stay below kStormDestroyAfter, or a piece would
// go off before it is transformed.
double SpecialCombos::beamTime(Vec2 from, Vec2 to) { return std::min(cellDistance(from, to) / 15.0, 1.2); }

// Kinds 1 and 2 turn the target into a fire or a crystal ball when the beam lands; any other kind
// just destroys it. For a target 5 cells away, kind 3 marks it at 0.53 s, while kind 1 transforms
// it at 0.33 s and marks it at 1.5 s. Returns the beam's travel time.
double SpecialCombos::magicBookBeamsAnimation(Board& board, Vec2 book, Vec2 target, int kind) {
    board.sound("Thunders.mp3");
    const double f = beamTime(book, target);
    if (BoardView* view = board.pictures()) view->bookBeam(book, target, f);
    const int tx = static_cast<int>(target.x), ty = static_cast<int>(target.y);
    Board* b = &board;
    if (kind == 1 || kind == 2) {
        transformWithDelay(board, tx, ty, f, kind);
        // A fixed time and not one based on f, so the pieces of a storm go off together however
        // far they are from the book.
        board.after(kStormDestroyAfter, [b, tx, ty] { b->markToDelete(tx, ty); });
    } else {
        board.after(f + 0.2, [b, tx, ty] { b->markToDelete(tx, ty); });
    }
    return f;
}

// Picture only: on a board without a view this does nothing, and the rules run the same.
void SpecialCombos::bookOpening(Board& board, int x, int y) {
    BoardView* view = board.pictures();
    if (!view || !Board::onBoard(x, y)) return;
    view->bookOpens(x, y);
}

// Takes no life from the enemy; it plays the flash and holds a counter for the same 0.7 s, so
// end() waits for it. The cell must be on the board, as it is not checked here.
void SpecialCombos::enemyDamaged(Board& board, int x, int y) {
    startEffect(board, Counter::EnemyDamaged);
    Orb& enemy = board.orbAt(x, y);
    if (BoardView* view = board.pictures()) view->enemyFlashes(enemy, kEnemyDamageEnds);
    Board* b = &board;
    board.after(kEnemyDamageEnds, [b] { endEnemyDamaged(*b); });
}

// ============================================================ time bombs


void SpecialCombos::timeBombExplosion(Board& board, int x, int y) {
    BoardHost& host = board.host();
    // The end phase has begun: the level's result is being decided, a
    // bomb no longer changes it.
    if (host.levelOver()) return;
    board.sound("TimeBombExplosion.mp3");
    board.specialsAnimating = true;
    // Set now and not when the sequence ends, so another bomb that goes off in the meantime stops
    // at the check above.
    host.setLevelOver(true);
    host.setLevelLost(true);
    board.locked = true;
    board.reportBombExplosion(x, y);

    if (BoardView* view = board.pictures()) view->bombGoesOff(x, y);

    Board* b = &board;
    // The two inner timers start when the clean-up runs, so their delays count from there: the
    // level's end comes kBombCleanAfter plus kBombEndAfterClean after the explosion.
    board.after(kBombCleanAfter, [b] {
        // timeBombExplosionClean
        b->host().timeBombExplosionClean();
        b->after(kBombLevelFailedSound, [b] { b->sound("LevelFailed.mp3"); });
        // timeBombExplosionEnd
        b->after(kBombEndAfterClean, [b] { b->host().timeBombExplosionEnd(); });
    });
}

// ========================================================== combinations

void SpecialCombos::startCombination(Board& board, Combination kind) {
    // The common opening of the combinations, driven by the table row: an empty message or sound
    // is skipped, as are zero points. board.comboFirst must already hold the cell, since the score
    // is shown there.
    const ComboRule& r = rule(kind);
    BoardHost& host = board.host();
    if (r.message[0]) board.message(r.message, r.messageSize);
    if (r.sound[0]) board.sound(r.sound);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    if (r.points > 0 && Board::onBoard(a, b)) board.orbAt(a, b).showMatchScore(r.points, true);
    // Not resumed in this method: the pause lasts until end() finds no effect left and calls
    // specialEffectEnded.
    if (r.pausesTimeLevel && board.isTimeLevel()) host.pauseLevel();
    startEffect(board, r.counter);
    // A negative time means that the combination ends itself, as the black hole does, so no end is
    // booked.
    if (r.endsAfter >= 0) {
        Board* bp = &board;
        const Counter counter = r.counter;
        const std::string name = r.name;
        board.after(r.endsAfter, [bp, counter, name] { endEffect(*bp, counter, name); });
    }
}

// Burns the whole column and row through the first piece, 0.1 s later for each cell of distance,
// plus the four diagonal neighbours. A cell eight steps away burns at 0.8 s, just inside the 1.0 s
// the table gives this combination.
void SpecialCombos::MagicFireAndMagicFire(Board& board) {
    startCombination(board, Combination::MagicFireAndMagicFire);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    for (int i = 0; i < Board::kSize; ++i) {
        setToBurn(board, a, i, std::abs(i - b) * 0.1, true);
        // The centre is already burnt by the column, so the row leaves it out.
        if (i != a) setToBurn(board, i, b, std::abs(i - a) * 0.1, true);
    }
    for (int dx : {-1, 1})
        for (int dy : {-1, 1}) setToBurn(board, a + dx, b + dy, 0.1, true);
}

void SpecialCombos::MagicFireAndCrystalBall(Board& board) {
    startCombination(board, Combination::MagicFireAndCrystalBall);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    // The piece is hidden because the view's flaming sphere takes its place.
    board.orbAt(a, b).hideSprite();
    if (BoardView* view = board.pictures()) view->flamingSphere(a, b);
    for (int i = 0; i < Board::kSize; ++i) {
        setToBurn(board, i, b, std::abs(i - a) * 0.1, true);
        if (i != b) setToBurn(board, a, i, std::abs(i - b) * 0.1, true);
    }
    // Eight steps each way span a nine-cell board from any corner; setToLightning drops the cells
    // outside. The centre is skipped because the row above already burns it.
    for (int k = -8; k <= 8; ++k) {
        if (k == 0) continue;
        // The diagonal through the upper-left and lower-right shows its
        // bolts mirrored.
        setToLightning(board, a + k, b + k, true);
        setToLightning(board, a + k, b - k, false);
    }
}

// Two passes of a sphere three cells wide: down columns a-1 to a+1 from 1.0 s, then across rows
// b-1 to b+1 from 3.0 s, one step every 0.2 s. On nine cells the passes finish at 2.6 and 4.6 s,
// so the second starts after the first and both fit into the table's 5.0 s.
void SpecialCombos::CrystalBallAndCrystalBall(Board& board) {
    startCombination(board, Combination::CrystalBallAndCrystalBall);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    Board* bp = &board;
    // A pass of the sphere may hit an enemy or a wall again.
    auto clearHits = [bp] {
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y) {
                Orb& o = bp->orbAt(x, y);
                o.webHit = o.enemyHit = o.wallHit = false;
            }
    };
    // Keep these ahead of the loop: the first strike of each pass falls at the same 1.0 and 3.0 s,
    // and the hit flags are to be cleared before it.
    board.after(1.0, clearHits);
    board.after(3.0, clearHits);
    for (int i = 0; i < Board::kSize; ++i) {
        board.after(1.0 + i * 0.2, [bp, a, i] {
            for (int x = a - 1; x <= a + 1; ++x)
                if (Board::onBoard(x, i)) bp->markToDelete(x, i);
        });
        board.after(3.0 + i * 0.2, [bp, b, i] {
            for (int y = b - 1; y <= b + 1; ++y)
                if (Board::onBoard(i, y)) bp->markToDelete(i, y);
        });
    }

    if (BoardView* view = board.pictures()) view->rollingSphere(a, b);
}

// The storms of a book with a fire (kind 1) or a crystal ball (kind 2):
// every piece of the partner's colour is struck and becomes one, then
// goes off 1.5 s after the book opened.
void SpecialCombos::stormFromBook(Board& board, int kind) {
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    Orb& book = board.orbAt(a, b);
    // The book becomes an ordinary piece before it is marked, so markToDelete does not meet it as
    // a book.
    book.type = OrbType::Normal;
    board.markToDelete(a, b);
    bookOpening(board, a, b);
    Board* bp = &board;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            const Orb& o = board.orbAt(x, y);
            if (!isStormTarget(o, board.comboColor)) continue;
            // In a fire storm a piece that is already special keeps its type and gets no beam, but
            // goes off with the others at 1.5 s. A crystal storm has no such exception and sends
            // its beam to these pieces too.
            if (kind == 1 && o.isSpecialOrb()) {
                board.after(kStormDestroyAfter, [bp, x, y] { bp->markToDelete(x, y); });
                continue;
            }
            magicBookBeamsAnimation(board, cellOf(a, b), cellOf(x, y), kind);
        }
}

void SpecialCombos::MagicFireAndMagicBook(Board& board) {
    startCombination(board, Combination::MagicFireAndMagicBook);
    stormFromBook(board, 1);
}

void SpecialCombos::CrystalBallAndMagicBook(Board& board) {
    startCombination(board, Combination::CrystalBallAndMagicBook);
    stormFromBook(board, 2);
}

void SpecialCombos::MagicBookAndMagicBook(Board& board) {
    // This row has Counter::None and no end time, so the call gives the message and sound and sets
    // specialsAnimating, but leaves nothing for anyEffectInFlight to see.
    startCombination(board, Combination::MagicBookAndMagicBook);
    // The black hole ends itself (BoardAnimation::end refills).
    BoardAnimation::play(board, static_cast<int>(board.comboFirst.x), static_cast<int>(board.comboFirst.y));
}

void SpecialCombos::batAndMagicBook(Board& board) {
    startCombination(board, Combination::BatAndMagicBook);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    // Here the first cell is the bat and the second the book, so the beams start from comboSecond;
    // in the other book combinations the book is comboFirst.
    const int bx = static_cast<int>(board.comboSecond.x), by = static_cast<int>(board.comboSecond.y);
    Orb& bat = board.orbAt(a, b);
    bat.type = OrbType::Normal;
    board.markToDelete(a, b);
    bookOpening(board, bx, by);
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
            if (board.orbAt(x, y).tileHaveSpiderWeb()) magicBookBeamsAnimation(board, cellOf(bx, by), cellOf(x, y), 3);
}

// A book used on its own: its row has no message, sound or points and does not pause a time level.
// Pieces of board.comboColor are destroyed one by one as their beams land, nearest first.
void SpecialCombos::MagicBook(Board& board) {
    startCombination(board, Combination::MagicBook);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    bookOpening(board, a, b);
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
            if (isStormTarget(board.orbAt(x, y), board.comboColor))
                magicBookBeamsAnimation(board, cellOf(a, b), cellOf(x, y), 3);
}

// ============================================== the game's board effects

namespace {

// Connects the board's effect hooks to the functions above. It holds no state of its own, since
// the counts live in each board's inFlight, so a single object can serve several boards.
class GameBoardEffects : public BoardEffects {
public:
    void resetVariables(Board& board) override { SpecialCombos::resetVariables(board); }
    void matchMagicFire(Board& board, int x, int y) override { SpecialCombos::matchMagicFire(board, x, y); }
    void matchCrystalBall(Board& board, int x, int y) override { SpecialCombos::matchCrystalBall(board, x, y); }
    void crystalBallSecondExplosion(Board& board, int x, int y) override {
        // Adds only the pulse picture; the explosion itself is left to the base class.
        BoardAnimation::crystalBallAnimation(board, board.orbAt(x, y));
        BoardEffects::crystalBallSecondExplosion(board, x, y);
    }
    // Goes through the board's own methods and not straight to SpecialCombos. There is no default
    // case, so a compiler can point out a new Combination that is not handled.
    void playCombination(Board& board, Combination kind) override {
        switch (kind) {
        case Combination::MagicFireAndMagicFire: board.MagicFireAndMagicFire(); break;
        case Combination::MagicFireAndCrystalBall: board.MagicFireAndCrystalBall(); break;
        case Combination::CrystalBallAndCrystalBall: board.CrystalBallAndCrystalBall(); break;
        case Combination::MagicFireAndMagicBook: board.MagicFireAndMagicBook(); break;
        case Combination::CrystalBallAndMagicBook: board.CrystalBallAndMagicBook(); break;
        case Combination::MagicBookAndMagicBook: board.MagicBookAndMagicBook(); break;
        case Combination::BatAndMagicBook: board.batAndMagicBook(); break;
        case Combination::MagicBook: board.MagicBook(); break;
        }
    }
    void enemyDamaged(Board& board, int x, int y) override { SpecialCombos::enemyDamaged(board, x, y); }
    void timeBombExplosion(Board& board, int x, int y) override { SpecialCombos::timeBombExplosion(board, x, y); }
    void enemiesAct(Board& board) override { board.enemiesAct(); }
    void applyBoosters(Board& board) override { board.applyBoosters(); }
    void reduceUsedBoosters(Board& board) override { board.reduceUsedBoosters(); }
    // Covers what the four counters do not: a running booster and the black hole.
    bool boosterOrAnimationRunning(const Board& board) const override {
        return board.inFlight.booster || board.inFlight.blackHole;
    }
};

// Has static lifetime because install() hands out its address, which must stay valid as long as
// boards use it.
GameBoardEffects gameEffects;

} // namespace

// Gives access to the effects without installing them; install() is what makes them the ones in
// use.
BoardEffects& SpecialCombos::effects() { return gameEffects; }
void SpecialCombos::install() { BoardEffects::install(&gameEffects); }
