// The boosters played on the board: broom, wizard spell, magic wand and
// bats, with their common start and end, and the bounded random draws of
// cells they and the pre-level boosters use.

#include "game/board/BoosterAction.h"

#include "game/board/BoardHelper.h"

#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardView.h"
#include "engine/core/BusyFlag.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec2;

// The index is also the order of play: entry 0 gathers the colourless targets, which are hit
// first, then colours 1 to 6 follow one by one.
constexpr int kWizardColours[7] = {OrbColor::None, 1, 2, 3, 4, 5, 6};

Vec2 cellOf(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

double cellDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// There is no separate test for ice, because Orb::setFrozen turns a frozen piece into Blocked and
// so the kind alone rules it out.
bool batTargetKind(const Orb& o) {
    return !o.markedToDelete &&
           (o.type == OrbType::Normal || o.type == OrbType::MagicFire || o.type == OrbType::CrystalBall);
}

// Draws a random cell until `ok` holds, at most kMaxRandomDraws times,
// then picks uniformly among the cells for which it holds. `columns` is
// the number of columns drawn from (8 for the pair of the fire and the
// crystal ball).
template <class Ok> bool drawCell(Board& board, int columns, Ok ok, int& x, int& y) {
    // Each try takes two numbers from the board's random source, the column before the row.
    // Changing that order or the number of draws shifts the random results that come after it.
    for (int i = 0; i < BoosterAction::kMaxRandomDraws; ++i) {
        int cx = board.randomBelow(columns);
        int cy = board.randomBelow(Board::kSize);
        if (ok(cx, cy)) {
            x = cx;
            y = cy;
            return true;
        }
    }
    // Reached only after every random try has failed. With one fitting cell among 81 that is very
    // rare, so in practice this scan mostly settles the case where no cell fits.
    std::vector<Vec2> cells;
    for (int cx = 0; cx < columns; ++cx)
        for (int cy = 0; cy < Board::kSize; ++cy)
            if (ok(cx, cy)) cells.push_back(cellOf(cx, cy));
    // x and y keep the caller's values here, and randomBelow is not asked to pick from zero cells.
    if (cells.empty()) return false;
    Vec2 c = cells[static_cast<size_t>(board.randomBelow(static_cast<int>(cells.size())))];
    x = static_cast<int>(c.x);
    y = static_cast<int>(c.y);
    return true;
}

} // namespace

// The state is read from the board on screen, not from this object, so a booster playing on some
// other board does not count. Without a current board the answer is false.
bool BoosterAction::isAnimating() const {
    const Board* board = BoardHelper::currentBoard();
    return board && board->inFlight.booster;
}

// The instance is created on first use and not deleted here, so the callbacks below can capture
// `this`. It keeps no data of its own: what a play needs is in the Board or captured by its
// callbacks.
BoosterAction* BoosterAction::GetInstance() {
    static BusyFlag busy("[BoosterAction]");
    static BoosterAction* instance = nullptr;
    BusyFlag::Hold hold(busy);
    if (!instance) instance = new BoosterAction();
    return instance;
}

// ---------------------------------------------------------- start and end

void BoosterAction::begin(Board& board) {
    // Every booster goes through these steps before it marks a cell, and schedules one matching
    // end(). The lock is not lifted in end(): the cascade that follows the refill does that. The
    // multiplier goes back to 1 so that one left by an earlier move does not carry over.
    board.locked = true;
    board.host().boosterStarted();
    board.comboMultiplier = 1.0f;
    board.cleanBoard();
    board.inFlight.booster = true;
}

// The flag has to drop before specialsAnimating is tested. A special effect that outlasts the
// booster must find it finished, or it would leave the refill to an end() that has already run.
void BoosterAction::end(Board& board, const char* what) {
    board.inFlight.booster = false;
    board.reportEffectEnd(what);
    // A special effect the booster set off still runs: its end refills and
    // resumes the level.
    if (board.specialsAnimating) return;
    board.dropAndCreateNewCandies();
    if (board.isTimeLevel()) board.host().resumeLevel();
}

// ------------------------------------------------------------------ broom

void BoosterAction::broomBooster(Board& board, int x, int y) {
    // The cell is marked at 2.0 s and end() runs at 2.2 s, so the refill finds the gap already
    // made. The callbacks hold a plain pointer to the board, which must exist as long as they are
    // pending.
    begin(board);
    Board* b = &board;
    board.after(0.5, [b] { b->sound("Broom.mp3"); });
    board.after(1.7, [b] { b->sound("Broom.mp3"); });
    if (BoardView* view = board.pictures()) view->broomSweeps(x, y);
    board.after(kBroomDestroys, [b, x, y] { b->markToDelete(x, y); });
    board.after(kBroomEnds, [this, b] { end(*b, "broom"); });
}

// ----------------------------------------------------------- wizard spell

void BoosterAction::wizardSpellBooster(Board& board) {
    begin(board);
    Board* b = &board;
    board.after(0.25, [b] { b->sound("WizardSpell1.mp3"); });
    BoardView* view = board.pictures();
    if (view) view->wizardArrives(3, 4);
    // The clamp keeps the index into kWizardColours within 0 to 6. The loop includes n, so a board
    // of five colours makes six passes: the colourless targets and colours 1 to 5.
    const int n = std::clamp(board.colorCount(), 1, 6);
    for (int i = 0; i <= n; ++i) {
        const int colour = kWizardColours[i];
        bool first = true;
        for (int x = 0; x < Board::kSize; ++x) {
            for (int y = 0; y < Board::kSize; ++y) {
                // All targets are chosen now, in one scan, while their destruction is only
                // scheduled. The callbacks therefore carry cells, not pieces.
                const Orb& o = board.orbAt(x, y);
                if (o.color != colour || o.type == OrbType::Hole || o.markedToDelete) continue;
                // Colourless cells qualify only with a web, a wall or an enemy; other colourless
                // pieces are spared.
                if (colour == OrbColor::None && !o.targetOfWizardSpell()) continue;
                // One sound per pass, and none for a colour that has no cell on the board.
                if (first) {
                    first = false;
                    board.after(i * 0.5 + 1.0, [b] { b->sound("WizardSpell2.mp3"); });
                }
                if (view) view->wizardBolt(3, 4, x, y, (i + 2) * 0.5);
                // Pass i destroys half a second after its sound: pass 0 sounds at 1.0 s and
                // destroys at 1.5 s, pass 6 at 4.0 s and 4.5 s. Both come before the end at 6.0 s.
                board.after((i + 3) * 0.5, [b, x, y] { b->markToDelete(x, y); });
            }
        }
    }
    board.after(kWizardEnds, [this, b] { end(*b, "wizard"); });
}

// ------------------------------------------------------------- magic wand

void BoosterAction::magicWandBooster(Board& board, const std::vector<Vec2>& pieces) {
    begin(board);
    board.sound("MagicWand.mp3");
    Board* b = &board;
    std::vector<Vec2> cells;
    // Filtering comes before the timing, so a skipped cell leaves no pause between its neighbours.
    for (Vec2 p : pieces)
        if (Board::onBoard(static_cast<int>(p.x), static_cast<int>(p.y))) cells.push_back(p);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x = static_cast<int>(cells[i].x), y = static_cast<int>(cells[i].y);
        // A piece stays selected until its own turn, then loses the highlight just before it is
        // marked.
        auto take = [b, x, y] {
            b->orbAt(x, y).unselect();
            b->markToDelete(x, y);
        };
        // Eight cells fit the booster: the last is taken at 7 * 0.3 = 2.1 s, ahead of the end at
        // 2.4 s. A ninth would fall on the end itself.
        if (i == 0) take(); // the first at once
        else board.after(static_cast<double>(i) * kWandStep, take);
    }
    if (BoardView* view = board.pictures(); view && !cells.empty()) view->wandTouches(cells, kWandStep);
    board.after(kWandEnds, [this, b] { end(*b, "wand"); });
}

// -------------------------------------------------------------------- bats

std::vector<Vec2> BoosterAction::batTargets(Board& board) {
    std::vector<Vec2> webs;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
            if (board.orbAt(x, y).tileHaveSpiderWeb()) webs.push_back(cellOf(x, y));
    std::vector<Vec2> targets;
    if (webs.size() > 3) {
        for (int k = 0; k < 3; ++k) {
            size_t pick = static_cast<size_t>(board.randomBelow(static_cast<int>(webs.size())));
            targets.push_back(webs[pick]);
            // Removing the pick from the list guarantees three different webs.
            webs.erase(webs.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        return targets;
    }
    // Up to three webs are all taken, and random pieces fill the rest: one web leaves two draws.
    targets = webs;
    while (targets.size() < 3) {
        int x = 0, y = 0;
        if (!drawCell(board, Board::kSize, [&board](int cx, int cy) { return batTargetKind(board.orbAt(cx, cy)); }, x, y))
            break; // nothing left to hit: fewer bats fly
        targets.push_back(cellOf(x, y));
    }
    return targets;
}

bool BoosterAction::batsBooster(Board& board, int x, int y) {
    // Tested before begin(), so a refused call leaves the board unlocked and unchanged.
    if (!Board::onBoard(x, y) || board.orbAt(x, y).type != OrbType::Bat) return false;
    begin(board);
    board.sound("Bats.mp3");
    Board* b = &board;
    const Vec2 from = cellOf(x, y);
    double longest = 0;
    BoardView* view = board.pictures();
    // The released piece is still of kind Bat while the targets are chosen, so the random draws
    // cannot pick its cell.
    for (Vec2 t : batTargets(board)) {
        // Flight time grows with distance: from (0, 0) to (3, 4) is 5 cells, hence 1 second.
        const double g = std::min(cellDistance(from, t) / 5.0, 3.0);
        longest = std::max(longest, g);
        const int tx = static_cast<int>(t.x), ty = static_cast<int>(t.y);
        if (view) view->batFlies(x, y, tx, ty, g);
        board.after(g, [b, tx, ty] {
            Orb& o = b->orbAt(tx, ty);
            // A cocoon's Blocked kind is lifted before the cell is marked. Under ice the kind
            // stays, since it then belongs to the ice as well.
            if (o.webState == WebState::Cocoon && o.type == OrbType::Blocked && !o.frozen) o.type = OrbType::Normal;
            b->markToDelete(tx, ty);
        });
    }
    Orb& piece = board.orbAt(x, y);
    // A Bat counts as invulnerable (Orb::isInvunerable), so it becomes a plain piece before it is
    // marked.
    piece.type = OrbType::Normal;
    board.markToDelete(x, y);
    // The end waits for the farthest flight; without targets the delay is 0.
    board.after(longest, [this, b] { end(*b, "bats"); });
    return true;
}

// ----------------------------------------------------------- free cells

bool BoosterAction::isFreeCell(const Board& board, int x, int y) {
    if (!Board::onBoard(x, y)) return false;
    const Orb& o = board.orbAt(x, y);
    // The colour range matters because a cell can be Normal and colourless, as a broken wall is
    // until the refill. Webs are not tested, so a plain piece on a webbed floor can qualify.
    return o.type == OrbType::Normal && !o.frozen && !o.markedToDelete && o.color >= OrbColor::Moon &&
           o.color <= OrbColor::Skull;
}

bool BoosterAction::drawFreeCell(Board& board, int& x, int& y) {
    return drawCell(board, Board::kSize, [&board](int cx, int cy) { return isFreeCell(board, cx, cy); }, x, y);
}

bool BoosterAction::drawFreePair(Board& board, int& x, int& y) {
    // The last column is left out of the draw so that cx + 1 is still on the board.
    return drawCell(board, Board::kSize - 1,
                    [&board](int cx, int cy) { return isFreeCell(board, cx, cy) && isFreeCell(board, cx + 1, cy); }, x,
                    y);
}
