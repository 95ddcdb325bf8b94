// How an Orb draws itself from its values: the piece picture by colour and
// kind, the floor tile with its ice, the spider webs, the overlays of
// special pieces, enemies, bombs and hourglasses, hints, the fall
// animation, particle bursts and the collection flight of order pieces.

#include "game/board/Orb.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Animate.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "game/board/OrbPictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char* const kBoard[] = {"OrbeAmarelo.png", "OrbeAzul.png", "OrbeCyan.png",
                              "OrbeLaranja.png", "OrbeRosa.png", "OrbeRoxo.png"};
const char* const kSelected[] = {"OrbeAmareloShiny.png", "OrbeAzulShiny.png", "OrbeCyanShiny.png",
                                 "OrbeLaranjaShiny.png", "OrbeRosaShiny.png", "OrbeRoxoShiny.png"};
const char* const kFrozen[] = {"OrbeAmareloIce.png", "OrbeAzulIce.png", "OrbeCyanIce.png",
                               "OrbeLaranjaIce.png", "OrbeRosaIce.png", "OrbeRoxoIce.png"};
const char* const kLoose[] = {"OrbMoon.png", "OrbApple.png", "OrbMushroom.png",
                              "OrbPumpkim.png", "OrbHat.png", "OrbSkull.png"};
const char* const kPotion[] = {"Potion1.png", "Potion2.png", "Potion3.png"};
const char* const kPotionShiny[] = {"Potion1Shiny.png", "Potion2Shiny.png", "Potion3Shiny.png"};
const char* const kWall[] = {"Wall1.png", "Wall2.png", "Wall3.png", "Wall4.png", "Wall5.png"};

const char* const kEnemyIdle[] = {"Frog.png", "Spider.png", "Penguin.png"};
const char* const kEnemyName[] = {"Frog", "Spider", "Penguin"};

constexpr engine::Color3B kRed{255, 0, 0};
constexpr engine::Color3B kCrystalRed{255, 50, 50};

const char* byColour(const char* const table[6], int color) {
    return color >= 1 && color <= 6 ? table[color - 1] : nullptr;
}

int potionIndex(int kind) { return std::clamp(kind, 0, 2); }

engine::Size sizeOf(const engine::Sprite* s) {
    engine::Size size = s ? s->getContentSize() : engine::Size();
    if (size.width <= 0 || size.height <= 0) size = {76, 76};
    return size;
}

// Particle pictures are plain files: taken from the texture cache, so a
// burst for every destroyed piece costs no file lookup.
void setParticleTexture(engine::ParticleSystem& p, const char* file) {
    if (engine::TexturePtr t = engine::TextureCache::getInstance().addImage(file)) p.setTexture(std::move(t));
    else p.setTexture(file);
}

engine::ParticleSystemPtr burst(const char* texture, int particles, engine::ParticlePreset preset) {
    auto p = engine::ParticleSystem::create(preset, particles);
    setParticleTexture(*p, texture);
    p->setDuration(0.1f);
    p->setAutoRemoveOnFinish(true);
    return p;
}

} // namespace

const char* Orb::boardPicture(int c) { return byColour(kBoard, c); }
const char* Orb::selectedPicture(int c) { return byColour(kSelected, c); }
const char* Orb::frozenPicture(int c) { return byColour(kFrozen, c); }
const char* Orb::loosePicture(int c) { return byColour(kLoose, c); }
const char* Orb::enemyName(int t) {
    return t >= OrbType::Frog && t <= OrbType::Penguin ? kEnemyName[t - OrbType::Frog] : "DefaultEnemy";
}

engine::Sprite* Orb::getSprite() const { return pictures_ ? pictures_->main.get() : nullptr; }

// ---------------------------------------------------------------- building

void Orb::buildPictures(bool onlyMain) {
    pictures_ = std::make_unique<OrbPictures>();
    OrbPictures& p = *pictures_;
    p.onlyMain = onlyMain;
    const char* first = boardPicture(color);
    p.main = engine::Sprite::createWithSpriteFrameName(first ? first : "OrbeAzul.png");
    p.frame = first;
    if (onlyMain) return;
    p.tile = engine::Sprite::createWithSpriteFrameName("BoardTile.png");
    p.ice = engine::Sprite::createWithSpriteFrameName("Frozen.png");
    engine::Size tile = sizeOf(p.tile.get());
    p.ice->setPosition(tile.width / 2, tile.height / 2);
    p.ice->setVisible(frozen);
    p.tile->addChild(p.ice);
    p.web1 = engine::Sprite::createWithSpriteFrameName("SpiderWeb1.png");
    p.web2 = engine::Sprite::createWithSpriteFrameName("SpiderWeb2.png");
    p.web2->setRotation(180);
    p.webBack = engine::Sprite::createWithSpriteFrameName("SpiderWebBack.png");
    reloadTileSprite();
}

void Orb::adjustPosition() {
    if (!pictures_ || !board_) return;
    pictures_->main->setPosition(board_->cellPosition(x(), y()));
}

// The floor never moves: placed once, when the board knows its cell size.
void Orb::placeFloor() {
    if (!pictures_ || !board_ || pictures_->onlyMain) return;
    engine::Vec2 at = board_->cellPosition(x(), y());
    OrbPictures& p = *pictures_;
    p.tile->setPosition(at);
    p.web1->setPosition(at);
    p.web2->setPosition(at);
    p.webBack->setPosition(at);
}

void Orb::setMainFrame(const char* frame) {
    if (!frame || !pictures_) return;
    OrbPictures& p = *pictures_;
    if (p.frame == frame) return;
    p.main->setSpriteFrame(frame);
    p.frame = frame;
}

// ------------------------------------------------------------ the picture

void Orb::changeSprite() {
    if (!pictures_) return;
    OrbPictures& p = *pictures_;
    engine::Sprite& main = *p.main;
    if (selected) {
        if (type == OrbType::Potion) {
            setMainFrame(kPotionShiny[potionIndex(potionKind)]);
        } else if (type == OrbType::MagicBook) {
            main.stopAllActionsByTag(OrbActionTag::Effect);
            main.setColor(engine::Color3B::white());
            main.setScale(1.0f);
            adjustPosition();
            main.removeChildByTag(OrbActionTag::Effect);
            setMainFrame("MagicBookShiny.png");
        } else if (isEnemy()) {
            setMainFrame(kEnemyIdle[type - OrbType::Frog]);
        } else {
            setMainFrame(selectedPicture(color));
        }
        return;
    }
    if (frozen) {
        const char* f = frozenPicture(color);
        setMainFrame(f ? f : "OrbeAzulIce.png");
        return;
    }
    if (type == OrbType::Potion) {
        setMainFrame(kPotion[potionIndex(potionKind)]);
    } else if (type == OrbType::MagicBook) {
        setMainFrame("BookClosed.png");
        main.stopAllActionsByTag(OrbActionTag::Effect);
        float h = sizeOf(&main).height;
        auto frames = engine::RepeatForever::create(engine::Animate::create({"BookClosed.png", "BookClosed2.png"}, 0.5));
        auto bob = engine::RepeatForever::create(engine::Sequence::of(engine::MoveBy::create(2.0, {0, 0.2f * h}),
                                                                      engine::MoveBy::create(2.0, {0, -0.2f * h})));
        auto pulse = engine::RepeatForever::create(
            engine::Sequence::of(engine::ScaleTo::create(2.0, 1.1f), engine::ScaleTo::create(2.0, 1.0f)));
        for (const engine::ActionPtr& a : {engine::ActionPtr(frames), engine::ActionPtr(bob), engine::ActionPtr(pulse)}) {
            a->setTag(OrbActionTag::Effect);
            main.runAction(a);
        }
        if (!main.getChildByTag(OrbActionTag::Effect)) {
            auto shine = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 12);
            setParticleTexture(*shine, "ParticleStar.png");
            engine::Size s = sizeOf(&main);
            shine->setPosition(s.width / 2, s.height / 2);
            main.addChild(shine, 1, OrbActionTag::Effect);
        }
    } else if (type == OrbType::Bat) {
        setMainFrame("BatOrb.png");
        main.stopAllActionsByTag(OrbActionTag::Effect);
        auto flap = engine::RepeatForever::create(
            engine::Animate::create({"BatOrb.png", "BatOrb.png", "BatOrb2.png", "BatOrb3.png"}, 0.6));
        float h = sizeOf(&main).height;
        auto hop = engine::RepeatForever::create(engine::JumpBy::create(1.2, {0, 0}, 0.06f * h, 1));
        flap->setTag(OrbActionTag::Effect);
        hop->setTag(OrbActionTag::Effect);
        main.runAction(flap);
        main.runAction(hop);
    } else if (isWall()) {
        setMainFrame(kWall[type - OrbType::Wall1]);
    } else if (isEnemy()) {
        setMainFrame(kEnemyIdle[type - OrbType::Frog]);
        main.stopAllActionsByTag(OrbActionTag::Effect);
        std::string name = enemyName(type);
        double frameTime = (3 + board_->random() % 5) / 10.0;
        auto idle = engine::RepeatForever::create(engine::Animate::create(
            {name + ".png", name + ".png", name + "2.png", name + ".png", name + ".png", name + "3.png"}, frameTime));
        idle->setTag(OrbActionTag::Effect);
        main.runAction(idle);
    } else {
        setMainFrame(boardPicture(color));
    }
}

void Orb::stopEffects() {
    OrbPictures& p = *pictures_;
    engine::Sprite& main = *p.main;
    if (p.fire) {
        p.fire->stopAllActions();
        p.fire->setVisible(false);
    }
    if (p.crystal) p.crystal->setVisible(false);
    if (p.crystalStars) p.crystalStars->stopAllActions();
    main.removeChildByTag(OrbActionTag::Effect);
    main.removeChildByTag(OrbActionTag::Effect + 100);
    p.effectKind = -1;
}

void Orb::reloadSprite() {
    if (!board_) return;
    bool shown = !markedToDelete && type != OrbType::Hole && type != OrbType::Blocked;
    // The enemy's idle animation draws its frame time; a board without
    // pictures draws the same numbers so both play identically. (Checked
    // first: a board without pictures redraws nothing else.)
    const bool idleEnemy = shown && isEnemy() && !selected && !frozen;
    if (!pictures_ && !idleEnemy) return;
    BoardHost& host = board_->host();
    if (!host.isLevelScreenCurrent() || host.levelLost()) return;
    if (!pictures_) {
        board_->random();
        return;
    }
    OrbPictures& p = *pictures_;
    engine::Sprite& main = *p.main;

    // 1-2. Floor and the previous kind's effects.
    if (p.tile) p.tile->setVisible(type != OrbType::Hole);
    if (p.ice) p.ice->setVisible(frozen);
    if (p.effectKind != -1 && (p.effectKind != type || !shown)) stopEffects();
    if (type == OrbType::CrystalBallSecond) {
        for (int tag : {int(OrbActionTag::Hint), int(OrbActionTag::Effect), int(OrbActionTag::Drop), -1})
            main.stopAllActionsByTag(tag);
    } else {
        main.stopAllActions();
    }
    if (main.getChildrenCount() > 0) main.removeChildByTag(OrbActionTag::Effect);
    main.setScale(1.0f);
    main.setColor(engine::Color3B::white());
    main.setOpacity(255);
    main.setVisible(true);

    if (shown) {
        // 3. A piece to show.
        syncOverlays(true);
        if (type != p.effectKind) showKindEffect();
        previousType = type;
        changeSprite();
    } else {
        // 4. Marked, a hole or blocked.
        syncOverlays(false);
        if (frozen) {
            const char* f = frozenPicture(color);
            setMainFrame(f ? f : "OrbeAzulIce.png");
        } else {
            main.setVisible(false);
        }
    }
}

void Orb::showKindEffect() {
    OrbPictures& p = *pictures_;
    engine::Sprite& main = *p.main;
    engine::Size s = sizeOf(&main);
    engine::Vec2 centre(s.width / 2, s.height / 2);
    switch (type) {
    case OrbType::MagicFire: {
        if (!p.fire) {
            p.fire = engine::Sprite::createWithSpriteFrameName("Fogo1.png");
            main.addChild(p.fire, 2);
        }
        p.fire->setPosition(centre);
        p.fire->setVisible(true);
        p.fire->stopAllActions();
        p.fire->runAction(engine::RepeatForever::create(engine::Animate::create(
            {"Fogo1.png", "Fogo2.png", "Fogo3.png", "Fogo4.png", "Fogo3.png", "Fogo2.png"}, 0.1)));
        auto flames = engine::ParticleSystem::create(engine::ParticlePreset::Fire, 20);
        setParticleTexture(*flames, "ParticleStar.png");
        flames->setPosition(centre);
        flames->setScale(0.3f);
        main.addChild(flames, 1, OrbActionTag::Effect + 100);
        break;
    }
    case OrbType::CrystalBall:
    case OrbType::CrystalBallSecond: {
        if (!p.crystal) {
            p.crystal = engine::Sprite::createWithSpriteFrameName("CrystalBall.png");
            p.crystalStars = engine::Sprite::createWithSpriteFrameName("CrystalBallStars.png");
            engine::Size c = sizeOf(p.crystal.get());
            p.crystalStars->setPosition(c.width / 2, c.height / 2);
            p.crystal->addChild(p.crystalStars);
            main.addChild(p.crystal, 2);
        }
        p.crystal->setPosition(centre);
        p.crystal->setVisible(true);
        p.crystalStars->stopAllActions();
        p.crystalStars->runAction(engine::RepeatForever::create(engine::RotateBy::create(4.0, 360)));
        if (type == OrbType::CrystalBallSecond) {
            main.stopAllActionsByTag(OrbActionTag::CrystalPulse);
            auto pulse = engine::RepeatForever::create(engine::Sequence::of(
                engine::TintTo::create(0.25, kCrystalRed), engine::TintTo::create(0.25, engine::Color3B::white())));
            pulse->setTag(OrbActionTag::CrystalPulse);
            main.runAction(pulse);
        }
        break;
    }
    default: break;
    }
    p.effectKind = type;
}

// Heart, hourglass and bomb follow the values each redraw.
void Orb::syncOverlays(bool shown) {
    OrbPictures& p = *pictures_;
    engine::Sprite& main = *p.main;
    engine::Size s = sizeOf(&main);
    float sizeM = board_->host().sizeM();

    bool heart = shown && isEnemy();
    if (heart && !p.heart) {
        p.heart = engine::Sprite::createWithSpriteFrameName("Heart.png");
        p.heart->setScale(0.22f);
        main.addChild(p.heart, 3);
        p.lifeLabel = engine::Label::createWithTTF("0", "Arial-BoldMT.ttf", 20 * sizeM);
        p.lifeLabel->enableShadow();
        main.addChild(p.lifeLabel, 4);
    }
    if (p.heart) {
        if (heart && p.heartKind != type) placeHeart();
        p.heart->setVisible(heart);
        p.lifeLabel->setVisible(heart);
        if (heart) refreshLifeLabel();
    }

    bool glass = shown && isTimeBooster && board_->isTimeLevel();
    if (glass && !p.hourglass) {
        p.hourglass = engine::Sprite::createWithSpriteFrameName("HourGlass.png");
        p.hourglass->setPosition(0.75f * s.width, 0.66f * s.height);
        main.addChild(p.hourglass, 3);
    }
    if (p.hourglass) p.hourglass->setVisible(glass);

    bool bomb = shown && isBomb();
    if (bomb && !p.bomb) {
        p.bomb = engine::Sprite::createWithSpriteFrameName("TimeBomb1.png");
        p.bomb->setPosition(0.25f * s.width, 0.33f * s.height);
        main.addChild(p.bomb, 3);
        p.bombLabel = engine::Label::createWithTTF("0", "Arial-BoldMT.ttf", 20 * sizeM);
        p.bombLabel->enableOutline({0, 0, 0, 255}, 2);
        p.bombLabel->setPosition(0.18f * s.width, 0.28f * s.height);
        main.addChild(p.bombLabel, 4);
        p.bomb->runAction(engine::RepeatForever::create(engine::Animate::create({"TimeBomb1.png", "TimeBomb2.png"}, 0.05)));
    }
    if (p.bomb) {
        p.bomb->setVisible(bomb);
        p.bombLabel->setVisible(bomb);
        if (bomb) refreshBombLabel();
    }
}

void Orb::placeHeart() {
    OrbPictures& p = *pictures_;
    engine::Size s = sizeOf(p.main.get());
    bool top = type == OrbType::Spider;
    p.heart->setPosition(0.82f * s.width, top ? 0.82f * s.height : 0.18f * s.height);
    p.lifeLabel->setPosition(0.82f * s.width, top ? 0.82f * s.height : 0.18f * s.height);
    p.heartKind = type;
}

void Orb::refreshLifeLabel() {
    if (!pictures_ || !pictures_->lifeLabel) return;
    pictures_->lifeLabel->setString(std::to_string(life));
}

void Orb::refreshBombLabel() {
    if (!pictures_ || !pictures_->bombLabel) return;
    OrbPictures& p = *pictures_;
    p.bombLabel->setString(std::to_string(bombCountdown));
    bool warn = bombCountdown <= 3;
    if (warn == p.bombWarning) return;
    p.bombWarning = warn;
    p.bomb->stopAllActionsByTag(OrbActionTag::BombPulse);
    p.bombLabel->stopAllActionsByTag(OrbActionTag::BombPulse);
    p.bomb->setColor(engine::Color3B::white());
    p.bomb->setScale(1.0f);
    p.bombLabel->setScale(1.0f);
    if (!warn) return;
    auto tint = engine::RepeatForever::create(
        engine::Sequence::of(engine::TintTo::create(0.5, kRed), engine::TintTo::create(0.5, engine::Color3B::white())));
    for (engine::Node* n : {static_cast<engine::Node*>(p.bomb.get()), static_cast<engine::Node*>(p.bombLabel.get())}) {
        auto size = engine::RepeatForever::create(
            engine::Sequence::of(engine::ScaleTo::create(0.5, 1.3f), engine::ScaleTo::create(0.5, 1.0f)));
        size->setTag(OrbActionTag::BombPulse);
        n->runAction(size);
    }
    tint->setTag(OrbActionTag::BombPulse);
    p.bomb->runAction(tint);
}

void Orb::reloadTileSprite() {
    if (!pictures_ || pictures_->onlyMain) return;
    OrbPictures& p = *pictures_;
    p.ice->setVisible(frozen);
    switch (webState) {
    case WebState::OneLayer:
        p.web1->setSpriteFrame("SpiderWeb2.png");
        p.web1->setScale(1.0f);
        p.web1->setVisible(true);
        p.web2->setVisible(false);
        p.webBack->setVisible(false);
        break;
    case WebState::TwoLayers:
        p.web1->setSpriteFrame("SpiderWeb2.png");
        p.web1->setVisible(true);
        p.web2->setVisible(true);
        p.webBack->setVisible(false);
        break;
    case WebState::Cocoon:
        p.web1->setSpriteFrame("SpiderWeb3.png");
        p.web1->setScale(1.0f);
        p.web1->setVisible(true);
        p.web2->setVisible(false);
        p.webBack->setVisible(true);
        break;
    default:
        p.web1->setVisible(false);
        p.web2->setVisible(false);
        p.webBack->setVisible(false);
        break;
    }
}

// ------------------------------------------------------------------ hints

void Orb::hint() {
    if (!pictures_) return;
    engine::Sprite& main = *pictures_->main;
    main.stopAllActionsByTag(OrbActionTag::Hint);
    auto tint = engine::RepeatForever::create(engine::Sequence::of(
        engine::Repeat::create(engine::Sequence::of(engine::TintTo::create(0.5, engine::Color3B::black()),
                                                    engine::TintTo::create(0.5, engine::Color3B::white())),
                               3),
        engine::DelayTime::create(3.0)));
    auto scale = engine::RepeatForever::create(engine::Sequence::of(
        engine::ScaleTo::create(0.5, 1.0f), engine::ScaleTo::create(0.5, 1.15f), engine::ScaleTo::create(0.5, 1.0f),
        engine::ScaleTo::create(0.5, 1.15f), engine::ScaleTo::create(0.5, 1.0f), engine::ScaleTo::create(0.5, 1.0f),
        engine::DelayTime::create(3.0)));
    tint->setTag(OrbActionTag::Hint);
    scale->setTag(OrbActionTag::Hint);
    main.runAction(tint);
    main.runAction(scale);
}

// ------------------------------------------------------- small effects

void Orb::spriteFadeIn() {
    if (pictures_) pictures_->main->runAction(engine::FadeIn::create(0.5));
}
void Orb::spriteFadeOut() {
    if (pictures_) pictures_->main->runAction(engine::FadeOut::create(0.1));
}
void Orb::showSprite() {
    if (pictures_) pictures_->main->setVisible(true);
}
void Orb::hideSprite() {
    if (pictures_) pictures_->main->setVisible(false);
}

namespace {
void addBurst(Board* board, const Orb& orb, engine::ParticleSystemPtr p) {
    if (!board || !board->orbLayer()) return;
    p->setPosition(board->cellPosition(orb.x(), orb.y()));
    board->orbLayer()->addChild(p, 20);
}
} // namespace

void Orb::explosionStars() {
    if (pictures_) addBurst(board_, *this, burst("StarParticle.png", 10, engine::ParticlePreset::Explosion));
}
void Orb::explosionRing() {
    if (pictures_) addBurst(board_, *this, burst("ParticleStar.png", 10, engine::ParticlePreset::Flower));
}
void Orb::createIceParticles() {
    if (pictures_) addBurst(board_, *this, burst("FrozenParticle.png", 10, engine::ParticlePreset::Explosion));
}
void Orb::createWallParticles(int count) {
    if (pictures_) addBurst(board_, *this, burst("WallParticle.png", count, engine::ParticlePreset::Explosion));
}
void Orb::createSpiderWebParticles() {
    if (pictures_) addBurst(board_, *this, burst("SpiderWebParticle.png", 10, engine::ParticlePreset::Explosion));
}

// ------------------------------------------------------------------ falls

void Orb::addDropAnimation(engine::Vec2 offset, int startStep) {
    if (pictures_) pictures_->drops.push_back({startStep, Board::kStep, offset, false});
}

void Orb::addDropAnimation(engine::Vec2 offset, int startStep, double seconds) {
    if (pictures_) pictures_->drops.push_back({startStep, seconds, offset, true});
}

// Queued moves run one after another in the order of their start steps
// (a piece that falls, slides and falls again).
void Orb::runDropAnimations() {
    if (!pictures_ || pictures_->drops.empty()) return;
    auto& drops = pictures_->drops;
    std::stable_sort(drops.begin(), drops.end(),
                     [](const OrbPictures::Drop& a, const OrbPictures::Drop& b) { return a.startStep < b.startStep; });
    std::vector<engine::FiniteActionPtr> steps;
    double cursor = 0;
    for (const auto& d : drops) {
        double start = d.startStep * Board::kStep;
        if (start > cursor + 1e-9) steps.push_back(engine::DelayTime::create(start - cursor));
        cursor = std::max(cursor, start);
        engine::FiniteActionPtr move = engine::MoveBy::create(d.seconds, d.offset);
        if (d.bounce) move = engine::EaseBounceOut::create(move);
        steps.push_back(move);
        cursor += d.seconds;
    }
    auto seq = engine::Sequence::create(std::move(steps));
    seq->setTag(OrbActionTag::Drop);
    pictures_->main->runAction(seq);
}

void Orb::clearDropAnimations() {
    if (pictures_) pictures_->drops.clear();
}

// ------------------------------------------------------ collection flight

void Orb::OrderOrbCollected(int order, bool byColourOrder) {
    if (!board_) return;
    Board& b = *board_;
    BoardHost& host = b.host();
    engine::Vec2 target;
    engine::Node* screen = host.levelScreen();
    // The flight lives on the level screen, which may outlast the board.
    std::weak_ptr<const int> alive = b.aliveToken();
    auto arrive = [&b, alive, order] {
        if (alive.expired()) return;
        b.host().orderPieceArrived(order, b.orderQuantity[static_cast<size_t>(order)]);
    };
    if (!pictures_ || !screen || !host.orderIconPosition(order, target)) {
        arrive();
        return;
    }
    const char* picture = nullptr;
    if (byColourOrder) picture = loosePicture(color);
    else if (type == OrbType::CrystalBall || type == OrbType::CrystalBallSecond) picture = "CrystalBall.png";
    else if (type == OrbType::MagicBook) picture = "BookClosed.png";
    else picture = "Fogo1.png";
    auto flyer = engine::Sprite::createWithSpriteFrameName(picture ? picture : "OrbApple.png");
    engine::Vec2 start = b.cellScreenPosition(x(), y());
    flyer->setPosition(start);
    engine::Size screenSize = host.screenSize();
    double d = std::min(1.5, static_cast<double>(start.distance(target)) / (host.sizeM() * 500.0));
    engine::BezierConfig path{{0.6f * screenSize.width, 0.7f * screenSize.height},
                              {0.8f * screenSize.width, 0.8f * screenSize.height},
                              target};
    flyer->runAction(engine::Spawn::of(engine::BezierTo::create(d, path), engine::RotateBy::create(d, 360),
                                       engine::Sequence::of(engine::ScaleTo::create(d / 4, 1.3f),
                                                            engine::ScaleTo::create(d * 3 / 4, 0.68f))));
    flyer->runAction(engine::Sequence::of(engine::DelayTime::create(d), engine::CallFunc::create(arrive),
                                          engine::RemoveSelf::create()));
    screen->addChild(flyer, 30);
}
