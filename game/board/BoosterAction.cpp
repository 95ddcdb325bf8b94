// The boosters played on the board: broom, wizard spell, magic wand and
// bats, with their common start and end, and the bounded random draws of
// cells they and the pre-level boosters use.

#include "game/board/BoosterAction.h"

#include "game/board/BoardHelper.h"

#include "engine/actions/Action.h"
#include "engine/core/Layer.h"
#include "engine/graphics/Animate.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "engine/core/BusyFlag.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec2;

constexpr int kWizardColours[7] = {OrbColor::None, 1, 2, 3, 4, 5, 6};

Vec2 cellOf(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

float angleToward(Vec2 from, Vec2 to) {
    return static_cast<float>(-std::atan2(to.y - from.y, to.x - from.x) * 180.0 / M_PI);
}

double cellDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

engine::Layer* overLayerOf(Board& b) { return b.showsPictures() ? b.overLayer() : nullptr; }
engine::Layer* orbLayerOf(Board& b) { return b.showsPictures() ? b.orbLayer() : nullptr; }

bool batTargetKind(const Orb& o) {
    return !o.markedToDelete &&
           (o.type == OrbType::Normal || o.type == OrbType::MagicFire || o.type == OrbType::CrystalBall);
}

// Draws a random cell until `ok` holds, at most kMaxRandomDraws times,
// then picks uniformly among the cells for which it holds. `columns` is
// the number of columns drawn from (8 for the pair of the fire and the
// crystal ball).
template <class Ok> bool drawCell(Board& board, int columns, Ok ok, int& x, int& y) {
    for (int i = 0; i < BoosterAction::kMaxRandomDraws; ++i) {
        int cx = board.randomBelow(columns);
        int cy = board.randomBelow(Board::kSize);
        if (ok(cx, cy)) {
            x = cx;
            y = cy;
            return true;
        }
    }
    std::vector<Vec2> cells;
    for (int cx = 0; cx < columns; ++cx)
        for (int cy = 0; cy < Board::kSize; ++cy)
            if (ok(cx, cy)) cells.push_back(cellOf(cx, cy));
    if (cells.empty()) return false;
    Vec2 c = cells[static_cast<size_t>(board.randomBelow(static_cast<int>(cells.size())))];
    x = static_cast<int>(c.x);
    y = static_cast<int>(c.y);
    return true;
}

} // namespace

bool BoosterAction::isAnimating() const {
    const Board* board = BoardHelper::currentBoard();
    return board && board->inFlight.booster;
}

BoosterAction* BoosterAction::GetInstance() {
    static BusyFlag busy("[BoosterAction]");
    static BoosterAction* instance = nullptr;
    BusyFlag::Hold hold(busy);
    if (!instance) instance = new BoosterAction();
    return instance;
}

// ---------------------------------------------------------- start and end

void BoosterAction::begin(Board& board) {
    board.locked = true;
    board.host().boosterStarted();
    board.comboMultiplier = 1.0f;
    board.cleanBoard();
    board.inFlight.booster = true;
}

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
    begin(board);
    BoardHost& host = board.host();
    Board* b = &board;
    board.after(0.5, [b] { b->sound("Broom.mp3"); });
    board.after(1.7, [b] { b->sound("Broom.mp3"); });
    if (engine::Layer* layer = overLayerOf(board)) {
        auto broom = engine::Sprite::createWithSpriteFrameName("BroomAction.png");
        const float h = broom->getContentSize().height;
        const Vec2 at = board.cellPosition(x, y);
        broom->setPosition(at.x, at.y + 1.25f * h);
        broom->setOpacity(0);
        broom->runAction(engine::Sequence::of(
            engine::Spawn::of(engine::FadeIn::create(0.5), engine::MoveBy::create(0.5, {0, -h})),
            engine::RotateTo::create(0.3, -30), engine::RotateTo::create(0.3, 30), engine::RotateTo::create(0.3, -30),
            engine::RotateTo::create(0.3, 30), engine::RotateTo::create(0.3, -30)));
        broom->runAction(engine::Sequence::of(engine::DelayTime::create(1.7), engine::FadeOut::create(0.3),
                                              engine::RemoveSelf::create()));
        layer->addChild(broom, 10);
        if (engine::Layer* pieces = orbLayerOf(board)) {
            auto smoke = engine::ParticleSystem::create(engine::ParticlePreset::Smoke, 5);
            smoke->setTexture("Smoke.png");
            smoke->setDuration(1.6f);
            smoke->setAutoRemoveOnFinish(true);
            smoke->setPosition(at);
            smoke->setScale(0.1f);
            smoke->runAction(engine::Sequence::of(engine::DelayTime::create(0.4),
                                                  engine::ScaleTo::create(0.3, 0.75f * host.sizeM())));
            pieces->addChild(smoke, 21);
        }
    }
    board.after(kBroomDestroys, [b, x, y] { b->markToDelete(x, y); });
    board.after(kBroomEnds, [this, b] { end(*b, "broom"); });
}

// ----------------------------------------------------------- wizard spell

void BoosterAction::wizardSpellBooster(Board& board) {
    begin(board);
    Board* b = &board;
    board.after(0.25, [b] { b->sound("WizardSpell1.mp3"); });
    const Vec2 caster = cellOf(3, 4);
    if (engine::Layer* layer = overLayerOf(board)) {
        auto wizard = engine::Sprite::createWithSpriteFrameName("WizardCasting.png");
        wizard->setAnchorPoint({0.85f, 0.9f});
        const Vec2 to = board.cellPosition(3, 4);
        wizard->setPosition(-layer->getPosition().x, to.y);
        wizard->runAction(engine::Sequence::of(engine::MoveTo::create(1.0, to), engine::DelayTime::create(3.5),
                                               engine::FadeOut::create(1.0), engine::RemoveSelf::create()));
        layer->addChild(wizard, 10);
    }
    const int n = std::clamp(board.colorCount(), 1, 6);
    engine::Layer* bolts = orbLayerOf(board);
    for (int i = 0; i <= n; ++i) {
        const int colour = kWizardColours[i];
        bool first = true;
        for (int x = 0; x < Board::kSize; ++x) {
            for (int y = 0; y < Board::kSize; ++y) {
                const Orb& o = board.orbAt(x, y);
                if (o.color != colour || o.type == OrbType::Hole || o.markedToDelete) continue;
                if (colour == OrbColor::None && !o.targetOfWizardSpell()) continue;
                if (first) {
                    first = false;
                    board.after(i * 0.5 + 1.0, [b] { b->sound("WizardSpell2.mp3"); });
                }
                if (bolts) {
                    const Vec2 from = board.cellPosition(3, 4), at = board.cellPosition(x, y);
                    auto bolt = engine::Sprite::createWithSpriteFrameName("NewBolt1.png");
                    bolt->setAnchorPoint({0, 0.5f});
                    bolt->setPosition(from);
                    bolt->setRotation(angleToward(from, at));
                    bolt->setScaleX(0.2f);
                    bolt->setOpacity(0);
                    bolt->runAction(
                        engine::RepeatForever::create(engine::Animate::create({"NewBolt1.png", "NewBolt2.png"}, 0.1)));
                    const float reach = static_cast<float>(2.0 * cellDistance(caster, cellOf(x, y)) / 15.0);
                    bolt->runAction(engine::Sequence::of(engine::DelayTime::create((i + 2) * 0.5),
                                                         engine::FadeIn::create(0.1),
                                                         engine::ScaleTo::create(0.5, reach, 1.0f),
                                                         engine::RemoveSelf::create()));
                    bolts->addChild(bolt, 14);
                }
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
    for (Vec2 p : pieces)
        if (Board::onBoard(static_cast<int>(p.x), static_cast<int>(p.y))) cells.push_back(p);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x = static_cast<int>(cells[i].x), y = static_cast<int>(cells[i].y);
        auto take = [b, x, y] {
            b->orbAt(x, y).unselect();
            b->markToDelete(x, y);
        };
        if (i == 0) take(); // the first at once
        else board.after(static_cast<double>(i) * kWandStep, take);
    }
    engine::Layer* layer = overLayerOf(board);
    if (layer && !cells.empty()) {
        auto wand = engine::Sprite::createWithSpriteFrameName("MagicWandAction.png");
        wand->setAnchorPoint({0.8f, 0.8f});
        wand->setPosition(board.cellPosition(static_cast<int>(cells[0].x), static_cast<int>(cells[0].y)));
        engine::Size s = wand->getContentSize();
        auto sparkle = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 30);
        sparkle->setTexture("ParticleStar.png");
        sparkle->setPosition(s.width * 0.8f, s.height * 0.8f);
        wand->addChild(sparkle, -1);
        std::vector<engine::FiniteActionPtr> steps;
        for (size_t i = 1; i < cells.size(); ++i)
            steps.push_back(engine::MoveTo::create(
                kWandStep, board.cellPosition(static_cast<int>(cells[i].x), static_cast<int>(cells[i].y))));
        steps.push_back(engine::DelayTime::create(kWandStep));
        steps.push_back(engine::RemoveSelf::create());
        wand->runAction(engine::Sequence::create(std::move(steps)));
        layer->addChild(wand, 10);
    }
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
            webs.erase(webs.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        return targets;
    }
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
    if (!Board::onBoard(x, y) || board.orbAt(x, y).type != OrbType::Bat) return false;
    begin(board);
    board.sound("Bats.mp3");
    Board* b = &board;
    const Vec2 from = cellOf(x, y);
    double longest = 0;
    engine::Layer* layer = overLayerOf(board);
    for (Vec2 t : batTargets(board)) {
        const double g = std::min(cellDistance(from, t) / 5.0, 3.0);
        longest = std::max(longest, g);
        const int tx = static_cast<int>(t.x), ty = static_cast<int>(t.y);
        if (layer) {
            auto bat = engine::Sprite::createWithSpriteFrameName("Bat1.png");
            const Vec2 a = board.cellPosition(x, y), to = board.cellPosition(tx, ty);
            bat->setPosition(a);
            if (tx != x || ty != y) bat->setRotation(angleToward(a, to) + 90.0f);
            bat->runAction(engine::RepeatForever::create(
                engine::Animate::create({"Bat1.png", "Bat2.png", "Bat3.png", "Bat2.png"}, 0.1)));
            bat->runAction(engine::Sequence::of(engine::MoveTo::create(g, to), engine::RemoveSelf::create()));
            layer->addChild(bat, 10);
        }
        board.after(g, [b, tx, ty] {
            Orb& o = b->orbAt(tx, ty);
            if (o.webState == WebState::Cocoon && o.type == OrbType::Blocked && !o.frozen) o.type = OrbType::Normal;
            b->markToDelete(tx, ty);
        });
    }
    Orb& piece = board.orbAt(x, y);
    piece.type = OrbType::Normal;
    board.markToDelete(x, y);
    board.after(longest, [this, b] { end(*b, "bats"); });
    return true;
}

// ----------------------------------------------------------- free cells

bool BoosterAction::isFreeCell(const Board& board, int x, int y) {
    if (!Board::onBoard(x, y)) return false;
    const Orb& o = board.orbAt(x, y);
    return o.type == OrbType::Normal && !o.frozen && !o.markedToDelete && o.color >= OrbColor::Moon &&
           o.color <= OrbColor::Skull;
}

bool BoosterAction::drawFreeCell(Board& board, int& x, int& y) {
    return drawCell(board, Board::kSize, [&board](int cx, int cy) { return isFreeCell(board, cx, cy); }, x, y);
}

bool BoosterAction::drawFreePair(Board& board, int& x, int& y) {
    return drawCell(board, Board::kSize - 1,
                    [&board](int cx, int cy) { return isFreeCell(board, cx, cy) && isFreeCell(board, cx + 1, cy); }, x,
                    y);
}
