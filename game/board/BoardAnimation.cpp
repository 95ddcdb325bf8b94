// The black hole of two magic books, the crystal ball's explosion and the
// flames. The rules' timing runs on the board's clock (Board::after); the
// pictures are children of the board's layers and of this layer, so they
// all go with the board.

#include "game/board/BoardAnimation.h"

#include "engine/actions/Action.h"
#include "engine/graphics/Animate.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "game/board/SpecialCombos.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

constexpr engine::Color3B kGreenFire{255, 255, 10};
constexpr engine::Color3B kStreak{200, 200, 200};
constexpr uint8_t kStreakOpacity = 110;

engine::ParticleSystemPtr burstOf(engine::ParticlePreset preset, const char* texture, int count, float seconds) {
    auto p = engine::ParticleSystem::create(preset, count);
    p->setTexture(texture);
    p->setDuration(seconds);
    p->setAutoRemoveOnFinish(true);
    return p;
}

void flameOn(Board& board, const Orb& orb, bool green) {
    if (!board.showsPictures() || !board.orbLayer()) return;
    auto flame = engine::Sprite::createWithSpriteFrameName("Fogo1.png");
    flame->setPosition(board.cellPosition(orb.x(), orb.y()));
    if (green) flame->setColor(kGreenFire);
    flame->runAction(engine::Sequence::of(
        engine::Animate::create({"Fogo1.png", "Fogo2.png", "Fogo3.png", "Fogo4.png"}, 0.1), engine::RemoveSelf::create()));
    board.orbLayer()->addChild(flame, 20);
}

// The black hole's layer: its per-frame update moves the streaks.
class FollowLayer : public engine::Layer {
public:
    std::function<void()> follow;
    void update(float) override {
        if (follow) follow();
    }
};

} // namespace

bool BoardAnimation::isAnimating(const Board& board) { return board.inFlight.blackHole; }

double BoardAnimation::suckTime(int dx, int dy) {
    return std::min(static_cast<double>(dx * dx + dy * dy) / 5.0, kLongestSuck);
}

BoardAnimation::BoardAnimation(Board& board, int x, int y) : board_(board), x_(x), y_(y) {}
BoardAnimation::~BoardAnimation() = default;

std::shared_ptr<BoardAnimation> BoardAnimation::play(Board& board, int x, int y) {
    auto hole = std::make_shared<BoardAnimation>(board, x, y);
    if (board.isTimeLevel()) board.host().pauseLevel();
    if (board.showsPictures() && board.boardLayer()) {
        auto layer = std::make_shared<FollowLayer>();
        std::weak_ptr<BoardAnimation> weak = hole;
        layer->follow = [weak] {
            if (auto me = weak.lock()) me->blackHoleUpdate();
        };
        board.boardLayer()->addChild(layer, 10, kTag);
        layer->markRunning(true);
        hole->layer_ = std::move(layer);
    }
    hole->magicBookAndMagicBookAnimation();
    return hole;
}

bool BoardAnimation::levelStillPlays() const {
    const BoardHost& host = board_.host();
    return host.isLevelScreenCurrent() && !host.levelLost();
}

double BoardAnimation::longestSuckTime() const {
    double t = 0;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) {
            const Orb& o = board_.orbAt(x, y);
            if ((x == x_ && y == y_) || o.markedToDelete || !o.isSuckedByBlackHole()) continue;
            t = std::max(t, suckTime(x - x_, y - y_));
        }
    return t;
}

void BoardAnimation::magicBookAndMagicBookAnimation() {
    board_.inFlight.blackHole = true;
    if (board_.showsPictures() && board_.orbLayer()) {
        book_ = engine::Sprite::createWithSpriteFrameName("MagicBookOpening1.png");
        book_->setPosition(board_.cellPosition(x_, y_));
        book_->runAction(engine::Animate::create({"MagicBookOpening1.png", "MagicBookOpening2.png", "MagicBookOpening3.png"},
                                                 0.2));
        board_.orbLayer()->addChild(book_, 15);
    }
    auto self = shared_from_this();
    board_.after(kHoleOpensAfter, [self] { self->blackHoleAnimation(); });
}

void BoardAnimation::blackHoleAnimation() {
    Board& b = board_;
    const bool pictures = b.showsPictures() && b.orbLayer();
    const engine::Vec2 centre = b.cellPosition(x_, y_);
    longest_ = longestSuckTime();

    if (pictures) {
        hole_ = engine::Sprite::createWithSpriteFrameName("Plus.png");
        hole_->setPosition(centre);
        hole_->setColor(engine::Color3B::black());
        hole_->setScale(2.0f);
        hole_->runAction(engine::Sequence::of(engine::RotateBy::create(longest_ + 1.0, 1080), engine::RemoveSelf::create()));
        b.orbLayer()->addChild(hole_, 15);
        auto sun = engine::ParticleSystem::create(engine::ParticlePreset::Sun, 285);
        sun->setTexture("StarParticle.png");
        sun->setPosition(centre);
        b.orbLayer()->addChild(sun, 11, kSunTag);
    }

    Board* bp = &b;
    auto self = shared_from_this();
    for (int x = 0; x < Board::kSize; ++x) {
        for (int y = 0; y < Board::kSize; ++y) {
            if (x == x_ && y == y_) continue;
            Orb& o = b.orbAt(x, y);
            if (o.markedToDelete) continue;
            if (o.isDamagedByBlackHole()) {
                b.after(kWallsAndEnemiesHitAfter, [bp, x, y] {
                    Orb& hit = bp->orbAt(x, y);
                    if (!bp->host().isLevelScreenCurrent() || bp->host().levelLost()) return;
                    if (hit.isEnemy()) hit.applyDamageToEnemy();
                    else if (hit.isWall()) hit.removeWallLayer();
                });
                continue;
            }
            if (!o.isSuckedByBlackHole()) continue;
            // Ice breaks before its piece goes in.
            if (o.frozen) {
                --b.iceLeft;
                b.host().updateIceLabel();
                o.createIceParticles();
                o.setFrozen(false);
                o.showMatchScore(12);
            }
            const double t = suckTime(x - x_, y - y_);
            if (pictures && hole_) {
                const char* loose = Orb::loosePicture(o.color);
                engine::SpritePtr copy;
                if (loose) copy = engine::Sprite::create(loose);
                else if (engine::Sprite* s = o.getSprite())
                    copy = engine::Sprite::createWithSpriteFrameName(s->getSpriteFrameName());
                if (copy && copy->hasPicture()) {
                    engine::Size hs = hole_->getContentSize();
                    engine::Vec2 world = b.orbLayer()->convertToWorldSpace(b.cellPosition(x, y));
                    copy->setPosition(hole_->convertToNodeSpace(world));
                    copy->setScale(0.5f); // the hole is drawn at twice its size
                    copy->runAction(engine::MoveTo::create(t, {hs.width / 2, hs.height / 2}));
                    copy->runAction(engine::FadeOut::create(2.0));
                    hole_->addChild(copy, 1);
                    Flight flight{copy, nullptr};
                    if (o.color >= OrbColor::Moon && o.color <= OrbColor::Skull) {
                        const float width = 50 * b.host().sizeM();
                        flight.streak = engine::MotionStreak::create(0.8f, 0.01f, width, kStreak, loose);
                        // Faint: seventy trails swirl over the board at once.
                        flight.streak->setOpacity(kStreakOpacity);
                        if (engine::Node* screen = b.host().levelScreen()) {
                            flight.streak->setPosition(world);
                            screen->addChild(flight.streak, 10);
                        } else {
                            flight.streak->setPosition(b.orbLayer()->convertToNodeSpace(world));
                            b.orbLayer()->addChild(flight.streak, 10);
                        }
                    }
                    flights_.push_back(std::move(flight));
                }
            }
            o.hideSprite();
            // Sucked in as a plain piece: a special piece sets nothing off.
            o.type = OrbType::Normal;
            b.after(t, [self, bp, x, y] { self->deleteAfterAnimation(bp->orbAt(x, y)); });
        }
    }
    if (!flights_.empty() && layer_) {
        following_ = true;
        layer_->scheduleUpdate();
    }
    b.after(longest_, [self] { self->closeBook(); });
    // The end follows the book's closing, but never comes before the hit
    // on enemies and walls (registered above, so it runs first at equal
    // times): the board must not refill under it.
    b.after(std::max(longest_ + kCloseToEnd, kWallsAndEnemiesHitAfter), [self] { self->end(); });
}

void BoardAnimation::blackHoleUpdate() {
    if (!following_) return;
    for (auto& f : flights_) {
        if (!f.streak || !f.copy || !f.copy->getParent()) continue;
        engine::Size cs = f.copy->getContentSize();
        engine::Vec2 world = f.copy->convertToWorldSpace({cs.width / 2, cs.height / 2});
        engine::Node* parent = f.streak->getParent();
        f.streak->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    }
}

void BoardAnimation::closeBook() {
    following_ = false;
    if (layer_) layer_->unscheduleUpdate();
    // The level ended meanwhile (a time bomb): the book stays open and
    // scores nothing.
    if (!levelStillPlays()) return;
    Board& b = board_;
    if (b.showsPictures() && b.orbLayer()) {
        auto flower = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 80);
        flower->setTexture("ParticleStar.png");
        flower->setDuration(0.6f);
        flower->setAutoRemoveOnFinish(true);
        flower->setPosition(b.cellPosition(x_, y_));
        b.orbLayer()->addChild(flower, 16);
    }
    b.orbAt(x_, y_).showMatchScore(5000, true);
    if (book_) {
        book_->stopAllActions();
        book_->runAction(
            engine::Animate::create({"MagicBookOpening3.png", "MagicBookOpening2.png", "MagicBookOpening1.png"}, 0.2));
    }
}

void BoardAnimation::end() {
    Board& b = board_;
    if (book_) book_->removeFromParent();
    book_.reset();
    for (auto& f : flights_)
        if (f.streak) f.streak->removeFromParent();
    flights_.clear();
    if (engine::Layer* layer = b.orbLayer()) layer->removeChildByTag(kSunTag);
    b.inFlight.blackHole = false;
    b.reportEffectEnd("MagicBookAndMagicBook");
    if (levelStillPlays()) {
        b.markToDelete(x_, y_);
        // An effect still in flight (an enemy's damage, a fire set off by
        // a hit wall's neighbour...) refills when it ends.
        if (!SpecialCombos::anyEffectInFlight(b)) {
            b.specialsAnimating = false;
            if (b.isTimeLevel()) b.host().resumeLevel();
            b.dropAndCreateNewCandies();
        }
    } else {
        b.specialsAnimating = false;
    }
    if (layer_) {
        auto* follow = static_cast<FollowLayer*>(layer_.get());
        follow->follow = nullptr;
        layer_->unscheduleUpdate();
        layer_->removeFromParent();
        layer_.reset();
    }
}

void BoardAnimation::deleteAfterAnimation(Orb& orb) {
    if (!levelStillPlays()) return;
    board_.markToDelete(orb.x(), orb.y());
}

// ------------------------------------------------------- small pictures

void BoardAnimation::crystalBallAnimation(Board& board, const Orb& orb) {
    if (!board.showsPictures() || !board.orbLayer()) return;
    const engine::Vec2 at = board.cellPosition(orb.x(), orb.y());
    const float sizeM = board.host().sizeM();
    auto glass = burstOf(engine::ParticlePreset::Explosion, "CrystalBallPiece.png", 10, 0.1f);
    glass->setStartSize(4 * sizeM * 6);
    glass->setEndSize(2 * sizeM * 6);
    glass->setGravity({0, -120});
    auto smoke = burstOf(engine::ParticlePreset::Smoke, "Smoke.png", 10, 0.2f);
    auto stars = burstOf(engine::ParticlePreset::Explosion, "ParticleStar.png", 25, 0.1f);
    for (auto& p : {glass, smoke, stars}) {
        p->setPosition(at);
        board.orbLayer()->addChild(p, 21);
    }
}

void BoardAnimation::setOnBlueFire(Board& board, const Orb& orb) {
    if (orb.isWall()) return;
    flameOn(board, orb, false);
}

void BoardAnimation::setOnGreenFire(Board& board, const Orb& orb) { flameOn(board, orb, true); }
