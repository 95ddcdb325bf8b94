// The effects of special pieces and of their combinations. Each is a list
// of destructions at fixed times on the board's clock plus the pictures
// that explain them; the pictures live on the board's layers and go with
// the board, and so do the timers (Board::after).

#include "game/board/SpecialCombos.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/graphics/Animate.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "game/board/Board.h"
#include "game/board/BoardAnimation.h"
#include "game/board/BoardHost.h"
#include "game/board/BoosterAction.h"
#include "game/board/OrbPictures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using engine::Vec2;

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

constexpr engine::Color3B kDamageRed{225, 60, 60};
constexpr double kFireEnds = 1.0;
constexpr double kCrystalEnds = 0.5;
constexpr double kEnemyDamageEnds = 0.7;
constexpr double kStormDestroyAfter = 1.5;

engine::Layer* orbLayerOf(Board& b) { return b.showsPictures() ? b.orbLayer() : nullptr; }
engine::Layer* overLayerOf(Board& b) { return b.showsPictures() ? b.overLayer() : nullptr; }

std::vector<std::string> names(std::initializer_list<const char*> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

// Degrees (clockwise, as nodes turn) that point a picture lying along +x
// from `from` toward `to`, both in layer coordinates (y up).
float angleToward(Vec2 from, Vec2 to) {
    const double a = std::atan2(to.y - from.y, to.x - from.x);
    return static_cast<float>(-a * 180.0 / M_PI);
}

double cellDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec2 cellOf(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// A bolt lying from the centre of one cell toward another: anchored at its
// left middle, stretched along x. The bolt picture is 7.5 cells long, so a
// horizontal scale of 2 * distance / 15 reaches the target.
engine::SpritePtr boltSprite(Board& b, Vec2 from, Vec2 to) {
    auto bolt = engine::Sprite::createWithSpriteFrameName("NewBolt1.png");
    bolt->setAnchorPoint({0, 0.5f});
    Vec2 a = b.cellPosition(static_cast<int>(from.x), static_cast<int>(from.y));
    Vec2 t = b.cellPosition(static_cast<int>(to.x), static_cast<int>(to.y));
    bolt->setPosition(a);
    bolt->setRotation(angleToward(a, t));
    bolt->setScaleX(0.2f);
    bolt->runAction(engine::RepeatForever::create(engine::Animate::create(names({"NewBolt1.png", "NewBolt2.png"}), 0.1)));
    return bolt;
}

bool isStormTarget(const Orb& o, int color) {
    return o.color == color && !o.markedToDelete && o.type != OrbType::Hole;
}

} // namespace

// =================================================================== table

const SpecialCombos::ComboRule& SpecialCombos::rule(Combination kind) {
    for (const auto& r : kRules)
        if (r.kind == kind) return r;
    return kRules.back();
}

// ====================================================== effects in flight

void SpecialCombos::resetVariables(Board& board) { board.inFlight = {}; }

int SpecialCombos::effectsInFlight(Board& board, Counter counter) { return counterOf(board, counter); }

bool SpecialCombos::anyEffectInFlight(const Board& board) {
    const Board::EffectsInFlight& f = board.inFlight;
    return f.fire > 0 || f.crystal > 0 || f.enemyDamaged > 0 || f.book > 0;
}

void SpecialCombos::startEffect(Board& board, Counter counter) {
    board.specialsAnimating = true;
    if (counter != Counter::None) ++counterOf(board, counter);
}

void SpecialCombos::endEffect(Board& board, Counter counter, const std::string& what) {
    int& n = counterOf(board, counter);
    if (counter != Counter::None && n > 0) --n;
    board.reportEffectEnd(what);
    end(board);
}

void SpecialCombos::end(Board& board) {
    // 1. Another effect still runs: its end comes later.
    if (anyEffectInFlight(board)) return;
    // 2-4. Clears the flag and, unless a booster or the black hole still
    // plays, resumes a paused time level and refills.
    board.specialEffectEnded();
}

void SpecialCombos::endFire(Board& board, const std::string& what) { endEffect(board, Counter::Fire, what); }
void SpecialCombos::endCrystal(Board& board, const std::string& what) { endEffect(board, Counter::Crystal, what); }
void SpecialCombos::endEnemyDamaged(Board& board) { endEffect(board, Counter::EnemyDamaged, "enemyDamaged"); }
void SpecialCombos::endBook(Board& board, const std::string& what) { endEffect(board, Counter::Book, what); }

// ========================================================= single pieces

void SpecialCombos::setOnFire(Board& board, int x, int y, bool green) {
    if (!Board::onBoard(x, y)) return;
    if (green) BoardAnimation::setOnGreenFire(board, board.orbAt(x, y));
    else BoardAnimation::setOnBlueFire(board, board.orbAt(x, y));
    board.markToDelete(x, y);
}

void SpecialCombos::setToBurn(Board& board, int x, int y, double delay, bool green) {
    if (!Board::onBoard(x, y)) return;
    Board* b = &board;
    board.after(delay, [b, x, y, green] { setOnFire(*b, x, y, green); });
}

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
        if (o.isInvunerable() || o.isBlocked() || o.markedToDelete || o.type == OrbType::Hole) return;
        o.type = kind == 1 ? OrbType::MagicFire : OrbType::CrystalBall;
        o.transformable = true;
        o.reloadSprite();
    });
}

void SpecialCombos::setToLightning(Board& board, int x, int y, bool flip) {
    if (!Board::onBoard(x, y)) return;
    if (!board.orbAt(x, y).isInvunerable()) board.markToDelete(x, y);
    if (engine::Layer* layer = orbLayerOf(board)) {
        auto bolt = engine::Sprite::createWithSpriteFrameName("NewThunder1.png");
        bolt->setPosition(board.cellPosition(x, y));
        bolt->setScale(1.2f);
        bolt->setFlippedX(flip);
        bolt->runAction(engine::Repeat::create(engine::Animate::create(names({"NewThunder1.png", "NewThunder2.png"}), 0.1),
                                               13));
        bolt->runAction(engine::Sequence::of(engine::DelayTime::create(2.5), engine::RemoveSelf::create()));
        layer->addChild(bolt, 16);
    }
}

double SpecialCombos::beamTime(Vec2 from, Vec2 to) { return std::min(cellDistance(from, to) / 15.0, 1.2); }

double SpecialCombos::magicBookBeamsAnimation(Board& board, Vec2 book, Vec2 target, int kind) {
    board.sound("Thunders.mp3");
    const double d = cellDistance(book, target);
    const double f = beamTime(book, target);
    if (engine::Layer* layer = orbLayerOf(board)) {
        auto bolt = boltSprite(board, book, target);
        bolt->runAction(engine::Sequence::of(engine::ScaleTo::create(f, static_cast<float>(2.0 * d / 15.0), 1.0f),
                                             engine::DelayTime::create(0.2), engine::RemoveSelf::create()));
        layer->addChild(bolt, 16);
    }
    const int tx = static_cast<int>(target.x), ty = static_cast<int>(target.y);
    Board* b = &board;
    if (kind == 1 || kind == 2) {
        transformWithDelay(board, tx, ty, f, kind);
        board.after(kStormDestroyAfter, [b, tx, ty] { b->markToDelete(tx, ty); });
    } else {
        board.after(f + 0.2, [b, tx, ty] { b->markToDelete(tx, ty); });
    }
    return f;
}

void SpecialCombos::bookOpening(Board& board, int x, int y) {
    engine::Layer* layer = orbLayerOf(board);
    if (!layer || !Board::onBoard(x, y)) return;
    auto book = engine::Sprite::createWithSpriteFrameName("MagicBookOpening1.png");
    book->setPosition(board.cellPosition(x, y));
    book->runAction(engine::Animate::create(
        names({"MagicBookOpening1.png", "MagicBookOpening2.png", "MagicBookOpening3.png"}), 0.2));
    book->runAction(engine::Sequence::of(engine::DelayTime::create(2.0), engine::RemoveSelf::create()));
    layer->addChild(book, 15);
}

void SpecialCombos::enemyDamaged(Board& board, int x, int y) {
    startEffect(board, Counter::EnemyDamaged);
    Orb& enemy = board.orbAt(x, y);
    if (engine::Sprite* s = enemy.getSprite()) {
        std::string name = Orb::enemyName(enemy.type);
        s->stopAllActionsByTag(OrbActionTag::Effect);
        auto frames = engine::Animate::create({name + "Damaged.png", name + ".png"}, kEnemyDamageEnds / 2);
        frames->setTag(OrbActionTag::Effect);
        s->runAction(frames);
        auto flash = [] {
            return engine::Sequence::of(engine::TintTo::create(0.07, kDamageRed),
                                        engine::TintTo::create(0.07, engine::Color3B::white()));
        };
        s->runAction(engine::Sequence::of(flash(), flash()));
    }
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
    host.setLevelOver(true);
    host.setLevelLost(true);
    board.locked = true;
    board.reportBombExplosion(x, y);

    if (engine::Layer* layer = orbLayerOf(board)) {
        if (engine::Sprite* bomb = board.orbAt(x, y).getSprite()) {
            layer->reorderChild(bomb, 2);
            bomb->runAction(engine::Spawn::of(engine::ScaleTo::create(2.0, 3.0f),
                                              engine::TintTo::create(2.0, engine::Color3B{255, 0, 0})));
        }
        engine::Size screen = host.screenSize();
        auto white = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, screen.width, screen.height);
        white->setOpacity(0);
        white->runAction(engine::Sequence::of(engine::DelayTime::create(1.0), engine::FadeIn::create(1.0),
                                              engine::DelayTime::create(1.0), engine::FadeOut::create(0.5),
                                              engine::RemoveSelf::create()));
        if (engine::Node* screenNode = host.levelScreen()) {
            screenNode->addChild(white, 25);
        } else {
            white->setPosition(engine::Vec2() - layer->getPosition());
            layer->addChild(white, 25);
        }
        auto flower = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 60);
        flower->setTexture("ParticleStar.png");
        flower->setDuration(0.5f);
        flower->setAutoRemoveOnFinish(true);
        flower->setPosition(board.cellPosition(x, y));
        layer->addChild(flower, 21);
    }

    Board* b = &board;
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
    const ComboRule& r = rule(kind);
    BoardHost& host = board.host();
    if (r.message[0]) board.message(r.message, r.messageSize);
    if (r.sound[0]) board.sound(r.sound);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    if (r.points > 0 && Board::onBoard(a, b)) board.orbAt(a, b).showMatchScore(r.points, true);
    if (r.pausesTimeLevel && board.isTimeLevel()) host.pauseLevel();
    startEffect(board, r.counter);
    if (r.endsAfter >= 0) {
        Board* bp = &board;
        const Counter counter = r.counter;
        const std::string name = r.name;
        board.after(r.endsAfter, [bp, counter, name] { endEffect(*bp, counter, name); });
    }
}

void SpecialCombos::MagicFireAndMagicFire(Board& board) {
    startCombination(board, Combination::MagicFireAndMagicFire);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    for (int i = 0; i < Board::kSize; ++i) {
        setToBurn(board, a, i, std::abs(i - b) * 0.1, true);
        if (i != a) setToBurn(board, i, b, std::abs(i - a) * 0.1, true);
    }
    for (int dx : {-1, 1})
        for (int dy : {-1, 1}) setToBurn(board, a + dx, b + dy, 0.1, true);
}

void SpecialCombos::MagicFireAndCrystalBall(Board& board) {
    startCombination(board, Combination::MagicFireAndCrystalBall);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    board.orbAt(a, b).hideSprite();
    if (engine::Layer* layer = orbLayerOf(board)) {
        auto ball = engine::Sprite::createWithSpriteFrameName("CrystalBall.png");
        ball->setPosition(board.cellPosition(a, b));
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
        layer->addChild(ball, 31);
    }
    for (int i = 0; i < Board::kSize; ++i) {
        setToBurn(board, i, b, std::abs(i - a) * 0.1, true);
        if (i != b) setToBurn(board, a, i, std::abs(i - b) * 0.1, true);
    }
    for (int k = -8; k <= 8; ++k) {
        if (k == 0) continue;
        // The diagonal through the upper-left and lower-right shows its
        // bolts mirrored.
        setToLightning(board, a + k, b + k, true);
        setToLightning(board, a + k, b - k, false);
    }
}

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

    engine::Layer* layer = overLayerOf(board);
    if (!layer) return;
    const engine::Size screen = board.host().screenSize();
    const float top = 0.4f * screen.height;
    const Vec2 c = board.cellPosition(a, b);
    auto rise = engine::Sprite::createWithSpriteFrameName("Rolling1.png");
    rise->setPosition(c);
    rise->setScale(0.333f);
    rise->runAction(engine::Sequence::of(
        engine::Spawn::of(engine::ScaleTo::create(1.0, 1.0f), engine::MoveTo::create(1.0, {c.x, top})),
        engine::RemoveSelf::create()));
    layer->addChild(rise, 15);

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
    across->setPosition(-0.2f * screen.width, c.y);
    across->runAction(engine::Sequence::of(engine::DelayTime::create(3.0), engine::Show::create(),
                                           engine::MoveTo::create(2.0, {1.2f * screen.width, c.y}),
                                           engine::RemoveSelf::create()));
    layer->addChild(across, 1);
}

// The storms of a book with a fire (kind 1) or a crystal ball (kind 2):
// every piece of the partner's colour is struck and becomes one, then
// goes off 1.5 s after the book opened.
void SpecialCombos::stormFromBook(Board& board, int kind) {
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    Orb& book = board.orbAt(a, b);
    book.type = OrbType::Normal;
    board.markToDelete(a, b);
    bookOpening(board, a, b);
    Board* bp = &board;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            const Orb& o = board.orbAt(x, y);
            if (!isStormTarget(o, board.comboColor)) continue;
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
    startCombination(board, Combination::MagicBookAndMagicBook);
    // The black hole ends itself (BoardAnimation::end refills).
    BoardAnimation::play(board, static_cast<int>(board.comboFirst.x), static_cast<int>(board.comboFirst.y));
}

void SpecialCombos::batAndMagicBook(Board& board) {
    startCombination(board, Combination::BatAndMagicBook);
    const int a = static_cast<int>(board.comboFirst.x), b = static_cast<int>(board.comboFirst.y);
    const int bx = static_cast<int>(board.comboSecond.x), by = static_cast<int>(board.comboSecond.y);
    Orb& bat = board.orbAt(a, b);
    bat.type = OrbType::Normal;
    board.markToDelete(a, b);
    bookOpening(board, bx, by);
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
            if (board.orbAt(x, y).tileHaveSpiderWeb()) magicBookBeamsAnimation(board, cellOf(bx, by), cellOf(x, y), 3);
}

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

class GameBoardEffects : public BoardEffects {
public:
    void resetVariables(Board& board) override { SpecialCombos::resetVariables(board); }
    void matchMagicFire(Board& board, int x, int y) override { SpecialCombos::matchMagicFire(board, x, y); }
    void matchCrystalBall(Board& board, int x, int y) override { SpecialCombos::matchCrystalBall(board, x, y); }
    void crystalBallSecondExplosion(Board& board, int x, int y) override {
        BoardAnimation::crystalBallAnimation(board, board.orbAt(x, y));
        BoardEffects::crystalBallSecondExplosion(board, x, y);
    }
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
    bool boosterOrAnimationRunning(const Board& board) const override {
        return board.inFlight.booster || board.inFlight.blackHole;
    }
};

GameBoardEffects gameEffects;

} // namespace

BoardEffects& SpecialCombos::effects() { return gameEffects; }
void SpecialCombos::install() { BoardEffects::install(&gameEffects); }
