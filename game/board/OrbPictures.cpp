// How a cell is drawn from its values: the piece picture by colour and
// kind, the floor tile with its ice, the spider webs, the overlays of
// special pieces, enemies, bombs and hourglasses, hints, the fall
// animation, particle bursts and the collection flight of order pieces.

#include "game/board/OrbPictures.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Animate.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "game/board/BoardPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Indexed through potionIndex(); kPotion and kPotionShiny must keep the same order, or a potion
// would change its look when it is selected.
const char* const kPotion[] = {"Potion1.png", "Potion2.png", "Potion3.png"};
const char* const kPotionShiny[] = {"Potion1Shiny.png", "Potion2Shiny.png", "Potion3Shiny.png"};
// Picked with type - Wall1, so the order has to follow the codes 17 to 21: a Wall3 (19) takes
// index 2, "Wall3.png".
const char* const kWall[] = {"Wall1.png", "Wall2.png", "Wall3.png", "Wall4.png", "Wall5.png"};

// Picked with type - Frog, in the order of the codes 14 to 16: a Penguin (16) takes index 2. A new
// enemy kind needs its entry here at the matching place.
const char* const kEnemyIdle[] = {"Frog.png", "Spider.png", "Penguin.png"};

constexpr engine::Color3B kRed{255, 0, 0};
constexpr engine::Color3B kCrystalRed{255, 50, 50};

// A potion kind outside 0 to 2 falls back to the nearest end, so the two potion tables are never
// read out of bounds.
int potionIndex(int kind) { return std::clamp(kind, 0, 2); }

// Never returns an empty size: a null sprite, or one with either side missing, counts as 76 x 76,
// so positions worked out as a share of the size do not all fall on the corner.
engine::Size sizeOf(const engine::Sprite* s) {
    engine::Size size = s ? s->getContentSize() : engine::Size();
    if (size.width <= 0 || size.height <= 0) size = {76, 76};
    return size;
}

// Particle pictures are plain files: taken from the texture cache, so a
// burst for every destroyed piece costs no file lookup.
void setParticleTexture(engine::ParticleSystem& p, const char* file) {
    // If the cache cannot give a texture, the file name itself is handed to the particle system
    // instead.
    if (engine::TexturePtr t = engine::TextureCache::getInstance().addImage(file)) p.setTexture(std::move(t));
    else p.setTexture(file);
}

// The system emits for 0.1 seconds and removes itself when done, so a caller only has to place it
// and add it to a layer; nobody keeps a reference for cleaning up.
engine::ParticleSystemPtr burstOf(const char* texture, int particles, engine::ParticlePreset preset) {
    auto p = engine::ParticleSystem::create(preset, particles);
    setParticleTexture(*p, texture);
    p->setDuration(0.1f);
    p->setAutoRemoveOnFinish(true);
    return p;
}

} // namespace


// ---------------------------------------------------------------- building

OrbPictures::OrbPictures(Orb& o, bool onlyMainPicture) {
    // With onlyMainPicture the constructor stops after the piece sprite, so tile, ice and webs are
    // not created. That is why the floor methods test onlyMain or the sprite itself first.
    OrbPictures& p = *this;
    p.onlyMain = onlyMainPicture;
    const char* first = Orb::boardPicture(o.color);
    // A colour without a board picture starts as "OrbeAzul.png", while frame keeps the null, so
    // the next name given to setMainFrame() is applied and not skipped.
    p.main = engine::Sprite::createWithSpriteFrameName(first ? first : "OrbeAzul.png");
    p.frame = first;
    if (onlyMain) return;
    p.tile = engine::Sprite::createWithSpriteFrameName("BoardTile.png");
    p.ice = engine::Sprite::createWithSpriteFrameName("Frozen.png");
    engine::Size tile = sizeOf(p.tile.get());
    // The ice is a child of the tile: its position is measured inside the tile, and it moves and
    // disappears together with the tile.
    p.ice->setPosition(tile.width / 2, tile.height / 2);
    p.ice->setVisible(o.frozen);
    p.tile->addChild(p.ice);
    p.web1 = engine::Sprite::createWithSpriteFrameName("SpiderWeb1.png");
    p.web2 = engine::Sprite::createWithSpriteFrameName("SpiderWeb2.png");
    // In the two-layer state web1 and web2 show the same picture; the half turn is what makes the
    // second layer visible as a separate web.
    p.web2->setRotation(180);
    p.webBack = engine::Sprite::createWithSpriteFrameName("SpiderWebBack.png");
    redrawFloor(o);
}

// The sprites also hang in the board's layers, so dropping the references held here would leave
// them on screen. Each one is cleaned up and detached; ice, fire, crystal and the overlays are
// children and go with their parents. The null test covers pieces built with the main picture
// only.
OrbPictures::~OrbPictures() {
    for (engine::Node* n : {static_cast<engine::Node*>(main.get()), static_cast<engine::Node*>(tile.get()),
                            static_cast<engine::Node*>(web1.get()), static_cast<engine::Node*>(web2.get()),
                            static_cast<engine::Node*>(webBack.get())}) {
        if (!n) continue;
        n->cleanup();
        if (n->getParent()) n->removeFromParent();
    }
}

// The cast is unchecked: whatever orb.pictures() returns must be an OrbPictures or null, and null
// comes back as null.
OrbPictures* OrbPictures::of(const Orb& orb) { return static_cast<OrbPictures*>(orb.pictures()); }

engine::Sprite* OrbPictures::sprite() const { return main.get(); }

// Needs an orb that is already on a board. Besides the first placing, it puts back a piece that an
// animation has moved off its cell.
void OrbPictures::placePiece(const Orb& o) {
    main->setPosition(o.board()->cellPosition(o.x(), o.y()));
}

// The floor never moves: placed once, when the board knows its cell size.
void OrbPictures::placeFloor(const Orb& o) {
    if (onlyMain) return;
    engine::Vec2 at = o.board()->cellPosition(o.x(), o.y());
    OrbPictures& p = *this;
    p.tile->setPosition(at);
    p.web1->setPosition(at);
    p.web2->setPosition(at);
    p.webBack->setPosition(at);
}

// A null name keeps the current picture, so callers may pass on the result of a picture lookup
// that found nothing. A name equal to the last one set costs nothing.
void OrbPictures::setMainFrame(const char* name) {
    if (!name) return;
    if (frame == name) return;
    main->setSpriteFrame(name);
    frame = name;
}

// ------------------------------------------------------------ the picture

void OrbPictures::redrawPiece(Orb& o) {
    // The states are tried in order of rank: selected first, then frozen, then the kind. A
    // selected piece therefore shows its selected picture even when it is frozen, and the idle
    // animations below start only for a piece that is neither.
    OrbPictures& p = *this;
    engine::Sprite& main = *p.main;
    if (o.selected) {
        if (o.type == OrbType::Potion) {
            setMainFrame(kPotionShiny[potionIndex(o.potionKind)]);
        } else if (o.type == OrbType::MagicBook) {
            // A closed book bobs and pulses, so stopping it can leave it off its cell and at an
            // odd size. Colour, scale and position are put back by hand before the shiny picture
            // is set, and the star particles are taken away.
            main.stopAllActionsByTag(OrbActionTag::Effect);
            main.setColor(engine::Color3B::white());
            main.setScale(1.0f);
            placePiece(o);
            main.removeChildByTag(OrbActionTag::Effect);
            setMainFrame("MagicBookShiny.png");
        } else if (o.isEnemy()) {
            setMainFrame(kEnemyIdle[o.type - OrbType::Frog]);
        } else {
            setMainFrame(Orb::selectedPicture(o.color));
        }
        return;
    }
    if (o.frozen) {
        const char* f = Orb::frozenPicture(o.color);
        setMainFrame(f ? f : "OrbeAzulIce.png");
        return;
    }
    if (o.type == OrbType::Potion) {
        setMainFrame(kPotion[potionIndex(o.potionKind)]);
    } else if (o.type == OrbType::MagicBook) {
        setMainFrame("BookClosed.png");
        // Stopping the old loops first keeps repeated redraws from stacking several bobs and
        // pulses on one sprite.
        main.stopAllActionsByTag(OrbActionTag::Effect);
        float h = sizeOf(&main).height;
        auto frames = engine::RepeatForever::create(engine::Animate::create({"BookClosed.png", "BookClosed2.png"}, 0.5));
        // The two moves cancel out over 4 seconds: a picture 76 high goes 15.2 one way and 15.2
        // back. Stopped halfway, the piece keeps the offset until someone places it again.
        auto bob = engine::RepeatForever::create(engine::Sequence::of(engine::MoveBy::create(2.0, {0, 0.2f * h}),
                                                                      engine::MoveBy::create(2.0, {0, -0.2f * h})));
        auto pulse = engine::RepeatForever::create(
            engine::Sequence::of(engine::ScaleTo::create(2.0, 1.1f), engine::ScaleTo::create(2.0, 1.0f)));
        // All three loops carry the Effect tag, so one stopAllActionsByTag() ends them together.
        for (const engine::ActionPtr& a : {engine::ActionPtr(frames), engine::ActionPtr(bob), engine::ActionPtr(pulse)}) {
            a->setTag(OrbActionTag::Effect);
            main.runAction(a);
        }
        // The particles are a child node and not an action, so stopping the actions leaves them in
        // place; this test prevents a second set.
        if (!main.getChildByTag(OrbActionTag::Effect)) {
            auto shine = engine::ParticleSystem::create(engine::ParticlePreset::Flower, 12);
            setParticleTexture(*shine, "ParticleStar.png");
            engine::Size s = sizeOf(&main);
            shine->setPosition(s.width / 2, s.height / 2);
            main.addChild(shine, 1, OrbActionTag::Effect);
        }
    } else if (o.type == OrbType::Bat) {
        setMainFrame("BatOrb.png");
        main.stopAllActionsByTag(OrbActionTag::Effect);
        // "BatOrb.png" is listed twice, which makes the wings rest for half of the cycle.
        auto flap = engine::RepeatForever::create(
            engine::Animate::create({"BatOrb.png", "BatOrb.png", "BatOrb2.png", "BatOrb3.png"}, 0.6));
        float h = sizeOf(&main).height;
        // A jump with no displacement lands where it began, so the endless hop does not drift off
        // the cell.
        auto hop = engine::RepeatForever::create(engine::JumpBy::create(1.2, {0, 0}, 0.06f * h, 1));
        flap->setTag(OrbActionTag::Effect);
        hop->setTag(OrbActionTag::Effect);
        main.runAction(flap);
        main.runAction(hop);
    } else if (o.isWall()) {
        setMainFrame(kWall[o.type - OrbType::Wall1]);
    } else if (o.isEnemy()) {
        setMainFrame(kEnemyIdle[o.type - OrbType::Frog]);
        main.stopAllActionsByTag(OrbActionTag::Effect);
        std::string name = Orb::enemyName(o.type);
        // With random() % 5 giving 0 to 4, the frame time is 0.3 to 0.7 seconds, so neighbouring
        // enemies do not move in step. Each such redraw takes one number from the board's random
        // source.
        double frameTime = (3 + o.board()->random() % 5) / 10.0;
        auto idle = engine::RepeatForever::create(engine::Animate::create(
            {name + ".png", name + ".png", name + "2.png", name + ".png", name + ".png", name + "3.png"}, frameTime));
        idle->setTag(OrbActionTag::Effect);
        main.runAction(idle);
    } else {
        setMainFrame(Orb::boardPicture(o.color));
    }
}

// Fire and crystal are only hidden, because showKindEffect() reuses them; the flame particles are
// removed and built anew. Setting effectKind to -1 makes the next redraw() of a shown piece build
// its effect again.
void OrbPictures::stopEffects() {
    OrbPictures& p = *this;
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

void OrbPictures::redraw(Orb& o) {
    // Blocked counts as not shown, which switches off overlays and effects; a frozen piece still
    // gets its ice picture in the last branch.
    const bool shown = !o.markedToDelete && o.type != OrbType::Hole && o.type != OrbType::Blocked;
    OrbPictures& p = *this;
    engine::Sprite& main = *p.main;

    // Floor and the previous kind's effects.
    if (p.tile) p.tile->setVisible(o.type != OrbType::Hole);
    if (p.ice) p.ice->setVisible(o.frozen);
    // Effects of an unchanged kind keep running, so redrawing a fire piece does not restart its
    // flames. They end when the kind changes or the piece is no longer shown.
    if (p.effectKind != -1 && (p.effectKind != o.type || !shown)) stopEffects();
    // CrystalPulse is missing from this list on purpose of the loop: showKindEffect() starts the
    // pulse just once, when the kind changes, so stopping every action here would end it for good.
    if (o.type == OrbType::CrystalBallSecond) {
        for (int tag : {int(OrbActionTag::Hint), int(OrbActionTag::Effect), int(OrbActionTag::Drop), -1})
            main.stopAllActionsByTag(tag);
    } else {
        main.stopAllActions();
    }
    if (main.getChildrenCount() > 0) main.removeChildByTag(OrbActionTag::Effect);
    // Hints, pulses and fades may have been cut off midway, so their scale, tint and opacity are
    // put back to normal. The position is not touched here.
    main.setScale(1.0f);
    main.setColor(engine::Color3B::white());
    main.setOpacity(255);
    main.setVisible(true);

    if (shown) {
        // A piece to show.
        syncOverlays(o, true);
        // Runs once per change of kind. Plain kinds are recorded in effectKind too, although
        // nothing is built for them.
        if (o.type != p.effectKind) showKindEffect(o);
        redrawPiece(o);
    } else {
        // Marked, a hole or blocked.
        syncOverlays(o, false);
        // Only a frozen cell keeps a visible main sprite here. Otherwise it is hidden, and its
        // children with it.
        if (o.frozen) {
            const char* f = Orb::frozenPicture(o.color);
            setMainFrame(f ? f : "OrbeAzulIce.png");
        } else {
            main.setVisible(false);
        }
    }
}

void OrbPictures::showKindEffect(const Orb& o) {
    OrbPictures& p = *this;
    engine::Sprite& main = *p.main;
    engine::Size s = sizeOf(&main);
    engine::Vec2 centre(s.width / 2, s.height / 2);
    switch (o.type) {
    case OrbType::MagicFire: {
        // The sprite is created for the first fire this piece becomes and kept afterwards; later
        // calls only place it, show it and restart its animation.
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
        // The tag differs from Effect because redraw() removes the Effect child every time; under
        // its own tag the flame lasts until stopEffects().
        main.addChild(flames, 1, OrbActionTag::Effect + 100);
        break;
    }
    case OrbType::CrystalBall:
    case OrbType::CrystalBallSecond: {
        if (!p.crystal) {
            p.crystal = engine::Sprite::createWithSpriteFrameName("CrystalBall.png");
            p.crystalStars = engine::Sprite::createWithSpriteFrameName("CrystalBallStars.png");
            engine::Size c = sizeOf(p.crystal.get());
            // The stars belong to the crystal, so hiding the crystal hides them as well. They turn
            // once every 4 seconds.
            p.crystalStars->setPosition(c.width / 2, c.height / 2);
            p.crystal->addChild(p.crystalStars);
            main.addChild(p.crystal, 2);
        }
        p.crystal->setPosition(centre);
        p.crystal->setVisible(true);
        p.crystalStars->stopAllActions();
        p.crystalStars->runAction(engine::RepeatForever::create(engine::RotateBy::create(4.0, 360)));
        // After the first explosion the main sprite blinks between reddish and white in a
        // half-second cycle. The tag is what lets redraw() spare this loop.
        if (o.type == OrbType::CrystalBallSecond) {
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
    // Must be set for every kind, as redraw() compares it with the type to decide whether effects
    // have to be stopped or started.
    p.effectKind = o.type;
}

// Heart, hourglass and bomb follow the values each redraw.
void OrbPictures::syncOverlays(const Orb& o, bool shown) {
    // Each overlay is built the first time it is needed and from then on only shown or hidden, so
    // most pieces never carry one. The orb must have a board, since the label size comes from its
    // host.
    OrbPictures& p = *this;
    engine::Sprite& main = *p.main;
    engine::Size s = sizeOf(&main);
    float sizeM = o.board()->host().sizeM();

    bool heart = shown && o.isEnemy();
    if (heart && !p.heart) {
        p.heart = engine::Sprite::createWithSpriteFrameName("Heart.png");
        p.heart->setScale(0.22f);
        main.addChild(p.heart, 3);
        p.lifeLabel = engine::Label::createWithTTF("0", "Arial-BoldMT.ttf", 20 * sizeM);
        p.lifeLabel->enableShadow();
        main.addChild(p.lifeLabel, 4);
    }
    if (p.heart) {
        // The place depends on the enemy kind, so it is worked out again only when a different
        // enemy takes this cell.
        if (heart && p.heartKind != o.type) placeHeart(o);
        p.heart->setVisible(heart);
        p.lifeLabel->setVisible(heart);
        if (heart) refreshLifeLabel(o);
    }

    // The booster flag alone is not enough: the hourglass appears only in levels played against
    // time.
    bool glass = shown && o.isTimeBooster && o.board()->isTimeLevel();
    if (glass && !p.hourglass) {
        p.hourglass = engine::Sprite::createWithSpriteFrameName("HourGlass.png");
        p.hourglass->setPosition(0.75f * s.width, 0.66f * s.height);
        main.addChild(p.hourglass, 3);
    }
    if (p.hourglass) p.hourglass->setVisible(glass);

    bool bomb = shown && o.isBomb();
    if (bomb && !p.bomb) {
        p.bomb = engine::Sprite::createWithSpriteFrameName("TimeBomb1.png");
        p.bomb->setPosition(0.25f * s.width, 0.33f * s.height);
        main.addChild(p.bomb, 3);
        p.bombLabel = engine::Label::createWithTTF("0", "Arial-BoldMT.ttf", 20 * sizeM);
        p.bombLabel->enableOutline({0, 0, 0, 255}, 2);
        p.bombLabel->setPosition(0.18f * s.width, 0.28f * s.height);
        main.addChild(p.bombLabel, 4);
        // This blinking loop has no BombPulse tag, so it goes on when bombCountdownChanged() stops
        // the warning.
        p.bomb->runAction(engine::RepeatForever::create(engine::Animate::create({"TimeBomb1.png", "TimeBomb2.png"}, 0.05)));
    }
    if (p.bomb) {
        p.bomb->setVisible(bomb);
        p.bombLabel->setVisible(bomb);
        if (bomb) bombCountdownChanged(o);
    }
}

void OrbPictures::placeHeart(const Orb& o) {
    OrbPictures& p = *this;
    engine::Size s = sizeOf(p.main.get());
    // The spider wears its heart at the other end of the picture's height. On a 76 x 76 picture
    // the heart is at (62.32, 62.32) for a spider and at (62.32, 13.68) for the others.
    bool top = o.type == OrbType::Spider;
    p.heart->setPosition(0.82f * s.width, top ? 0.82f * s.height : 0.18f * s.height);
    p.lifeLabel->setPosition(0.82f * s.width, top ? 0.82f * s.height : 0.18f * s.height);
    p.heartKind = o.type;
}

void OrbPictures::refreshLifeLabel(const Orb& o) {
    // There is no label until syncOverlays() has shown an enemy here, and the call then does
    // nothing.
    if (!lifeLabel) return;
    lifeLabel->setString(std::to_string(o.life));
}

void OrbPictures::bombCountdownChanged(const Orb& o) {
    if (!bombLabel) return;
    OrbPictures& p = *this;
    p.bombLabel->setString(std::to_string(o.bombCountdown));
    // The warning covers a countdown of 3 or less. Going from 4 to 3 starts the pulse; from 3 to 2
    // only the number changes, because the early return keeps the running loop from starting over.
    // A rise above 3 ends it.
    bool warn = o.bombCountdown <= 3;
    if (warn == p.bombWarning) return;
    p.bombWarning = warn;
    p.bomb->stopAllActionsByTag(OrbActionTag::BombPulse);
    p.bombLabel->stopAllActionsByTag(OrbActionTag::BombPulse);
    // The stopped loops may have left the bomb tinted or enlarged, so both are put back before the
    // new state begins.
    p.bomb->setColor(engine::Color3B::white());
    p.bomb->setScale(1.0f);
    p.bombLabel->setScale(1.0f);
    if (!warn) return;
    auto tint = engine::RepeatForever::create(
        engine::Sequence::of(engine::TintTo::create(0.5, kRed), engine::TintTo::create(0.5, engine::Color3B::white())));
    // An action runs on one node, so bomb and label each get their own size loop. The red tint
    // goes to the bomb alone.
    for (engine::Node* n : {static_cast<engine::Node*>(p.bomb.get()), static_cast<engine::Node*>(p.bombLabel.get())}) {
        auto size = engine::RepeatForever::create(
            engine::Sequence::of(engine::ScaleTo::create(0.5, 1.3f), engine::ScaleTo::create(0.5, 1.0f)));
        size->setTag(OrbActionTag::BombPulse);
        n->runAction(size);
    }
    tint->setTag(OrbActionTag::BombPulse);
    p.bomb->runAction(tint);
}

void OrbPictures::redrawFloor(const Orb& o) {
    if (onlyMain) return;
    OrbPictures& p = *this;
    p.ice->setVisible(o.frozen);
    switch (o.webState) {
    case WebState::OneLayer:
        p.web1->setSpriteFrame("SpiderWeb2.png");
        // webGrows() may have left this sprite smaller than full size, so the scale is set again.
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
    // NoWeb and any value not listed above hide all three web sprites.
    default:
        p.web1->setVisible(false);
        p.web2->setVisible(false);
        p.webBack->setVisible(false);
        break;
    }
}

// ------------------------------------------------------------------ hints

void OrbPictures::hint() {
    // Ends an earlier hint, so two do not run at once. Both loops last 6 seconds and stay in step:
    // three 1-second blinks plus a 3-second rest, and six half-second scalings plus the same rest.
    main->stopAllActionsByTag(OrbActionTag::Hint);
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
    main->runAction(tint);
    main->runAction(scale);
}

// ------------------------------------------------------- small effects

void OrbPictures::fadeIn() { main->runAction(engine::FadeIn::create(0.5)); }
void OrbPictures::fadeOut() { main->runAction(engine::FadeOut::create(0.1)); }
void OrbPictures::setPieceShown(bool shown) { main->setVisible(shown); }
// Changes the size only; the selected picture comes from redrawPiece(). As redraw() sets the scale
// to 1, call this after it.
void OrbPictures::selected(bool on) { main->setScale(on ? 1.25f : 1.0f); }

void OrbPictures::burst(const Orb& orb, Burst kind, int particles) {
    Board* board = orb.board();
    if (!board || !board->orbLayer()) return;
    engine::ParticleSystemPtr p;
    switch (kind) {
    case Burst::Stars: p = burstOf("StarParticle.png", particles, engine::ParticlePreset::Explosion); break;
    case Burst::Ring: p = burstOf("ParticleStar.png", particles, engine::ParticlePreset::Flower); break;
    case Burst::Ice: p = burstOf("FrozenParticle.png", particles, engine::ParticlePreset::Explosion); break;
    case Burst::Wall: p = burstOf("WallParticle.png", particles, engine::ParticlePreset::Explosion); break;
    case Burst::Web: p = burstOf("SpiderWebParticle.png", particles, engine::ParticlePreset::Explosion); break;
    }
    p->setPosition(board->cellPosition(orb.x(), orb.y()));
    // The burst goes to the layer and not to the piece, so it plays on when the piece is hidden or
    // moves away.
    board->orbLayer()->addChild(p, 20);
}

// ---------------------------------------------------------- obstacles

void OrbPictures::iceShown(bool shown) {
    if (ice) ice->setVisible(shown);
}

void OrbPictures::iceGrows() {
    if (!ice) return;
    // Starts at nothing, waits 0.28 seconds and snaps to full size in 0.07, ending at 0.35 seconds
    // like webGrows(). Visibility is left to iceShown() and the redraws.
    ice->setScale(0);
    ice->runAction(engine::Sequence::of(engine::DelayTime::create(0.28), engine::ScaleTo::create(0.07, 1.0f)));
}

void OrbPictures::webGrows() {
    if (!web1) return;
    web1->setScale(0.2f);
    web1->runAction(engine::ScaleTo::create(0.35, 1.0f));
}

void OrbPictures::lifeLost(const Orb& o) {
    refreshLifeLabel(o);
    // 0.22 is the heart's resting scale from syncOverlays() and 0.308 is 1.4 times that, so heart
    // and number swell by the same share. Changing the resting scale means changing it here and in
    // lifeGained().
    if (heart)
        heart->runAction(engine::Sequence::of(engine::ScaleTo::create(0.25, 0.308f), engine::ScaleTo::create(0.25, 0.22f)));
    if (lifeLabel)
        lifeLabel->runAction(engine::Sequence::of(engine::ScaleTo::create(0.25, 1.4f), engine::ScaleTo::create(0.25, 1.0f)));
}

void OrbPictures::lifeGained(const Orb& o) {
    refreshLifeLabel(o);
    if (heart)
        heart->runAction(engine::Sequence::of(engine::ScaleTo::create(0.25, 0.308f), engine::ScaleTo::create(0.25, 0.22f)));
}

void OrbPictures::hourglassShown(bool shown) {
    if (hourglass) hourglass->setVisible(shown);
}

// ------------------------------------------------------------------ score

void OrbPictures::scoreShown(const Orb& o, int value, int points, bool big) {
    // points is the number printed, while value only chooses the size and the direction of the
    // drift.
    Board& b = *o.board();
    if (!b.orbLayer()) return;
    BoardHost& host = b.host();
    // Sixteen characters hold any 32-bit number with its sign and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", points);
    auto label = engine::Label::createWithBMFont("NumbersBlack.fnt", text);
    float sizeM = host.sizeM();
    // The division is between integers, so a big label grows in steps: 2500 gives 2 + 2 = 4, a
    // scale of 0.72 times sizeM. Small labels get 0.36 times sizeM, or 0.225 when value is above
    // 999.
    float scale = big ? static_cast<float>(value / 1000 + 2) * sizeM * 0.18f
                      : (value > 999 ? 1.25f : 2.0f) * sizeM * 0.18f;
    label->setScale(scale);
    engine::Vec2 drift = value == 20   ? engine::Vec2(-12.5f, -25.0f)
                         : value == 12 ? engine::Vec2(-12.5f, 25.0f)
                                       : engine::Vec2(12.5f, 25.0f);
    // The label lives 3 seconds, 1.5 moving, 1 resting and 0.5 fading, and then removes itself.
    label->runAction(engine::Sequence::of(engine::MoveBy::create(1.5, drift * sizeM), engine::DelayTime::create(1.0),
                                          engine::FadeOut::create(0.5), engine::RemoveSelf::create()));
    if (big) {
        engine::Size screen = BoardPictures::screenSizeOf(host);
        engine::Vec2 centre(screen.width / 2, screen.height / 2);
        if (engine::Node* level = host.levelScreen()) {
            label->setPosition(centre);
            level->addChild(label, 30);
        } else {
            // Without a level screen the label goes into the orb layer, so the layer's own offset
            // is subtracted: a centre of (320, 480) and a layer at (20, 100) give (300, 380).
            label->setPosition(centre - b.orbLayer()->getPosition());
            b.orbLayer()->addChild(label, 30);
        }
    } else {
        label->setPosition(b.cellPosition(o.x(), o.y()));
        b.orbLayer()->addChild(label, 30);
    }
}

// ------------------------------------------------------------------ falls

void OrbPictures::addDrop(engine::Vec2 offset, int startStep, double seconds, bool bounce) {
    // Only queues the move; nothing happens on screen until runDrops(). The offset is relative to
    // where the piece stands when its turn comes.
    drops.push_back({startStep, seconds, offset, bounce});
}

void OrbPictures::clearDrops() { drops.clear(); }

// Queued moves run one after another in the order of their start steps
// (a piece that falls, slides and falls again).
void OrbPictures::runDrops() {
    if (drops.empty()) return;
    // Stable, so moves with the same start step keep the order in which they were added.
    std::stable_sort(drops.begin(), drops.end(),
                     [](const OrbPictures::Drop& a, const OrbPictures::Drop& b) { return a.startStep < b.startStep; });
    std::vector<engine::FiniteActionPtr> steps;
    double cursor = 0;
    for (const auto& d : drops) {
        // cursor is the time at which the previous move ends. If that is 0.3 and this move starts
        // at 0.5, a delay of 0.2 fills the gap; if it should start at 0.2, it follows directly at
        // 0.3, so moves never overlap. The tiny margin ignores rounding errors.
        double start = d.startStep * Board::kStep;
        if (start > cursor + 1e-9) steps.push_back(engine::DelayTime::create(start - cursor));
        cursor = std::max(cursor, start);
        engine::FiniteActionPtr move = engine::MoveBy::create(d.seconds, d.offset);
        if (d.bounce) move = engine::EaseBounceOut::create(move);
        steps.push_back(move);
        cursor += d.seconds;
    }
    auto seq = engine::Sequence::create(std::move(steps));
    // The tag lets redraw() stop the fall. The queue is not emptied here: without clearDrops(), a
    // second call would run the same moves again.
    seq->setTag(OrbActionTag::Drop);
    main->runAction(seq);
}

// ------------------------------------------------------ collection flight

bool OrbPictures::collectFlight(const Orb& o, int order, bool byColourOrder, std::function<void()> arrive) {
    // False means that nothing flies and arrive will not be called, so the caller has to count the
    // piece itself. On true, arrive is called at the end of the flight.
    if (!o.board()) return false;
    Board& b = *o.board();
    BoardHost& host = b.host();
    engine::Vec2 target;
    engine::Node* screen = host.levelScreen();
    if (!screen || !host.orderIconPosition(order, target)) return false;
    const char* picture = nullptr;
    if (byColourOrder) picture = Orb::loosePicture(o.color);
    else if (o.type == OrbType::CrystalBall || o.type == OrbType::CrystalBallSecond) picture = "CrystalBall.png";
    else if (o.type == OrbType::MagicBook) picture = "BookClosed.png";
    else picture = "Fogo1.png";
    // The flyer is a separate sprite, so the piece in the cell can be redrawn or destroyed during
    // the flight. It starts from screen coordinates because it is added to the level screen.
    auto flyer = engine::Sprite::createWithSpriteFrameName(picture ? picture : "OrbApple.png");
    engine::Vec2 start = b.cellScreenPosition(o.x(), o.y());
    flyer->setPosition(start);
    engine::Size screenSize = BoardPictures::screenSizeOf(host);
    // The speed is 500 units times sizeM per second, with a limit of 1.5 seconds: at sizeM 1, a
    // distance of 300 takes 0.6 seconds, while 1000 is cut from 2 to 1.5.
    double d = std::min(1.5, static_cast<double>(start.distance(target)) / (host.sizeM() * 500.0));
    engine::BezierConfig path{{0.6f * screenSize.width, 0.7f * screenSize.height},
                              {0.8f * screenSize.width, 0.8f * screenSize.height},
                              target};
    // Curve, turn and scaling all last d, so they end together on the icon: with d = 1.2 the
    // picture grows for 0.3 seconds and shrinks for 0.9.
    flyer->runAction(engine::Spawn::of(engine::BezierTo::create(d, path), engine::RotateBy::create(d, 360),
                                       engine::Sequence::of(engine::ScaleTo::create(d / 4, 1.3f),
                                                            engine::ScaleTo::create(d * 3 / 4, 0.68f))));
    // The delay matches the flight time, so arrive runs as the flyer reaches the icon, just before
    // the flyer removes itself.
    flyer->runAction(engine::Sequence::of(engine::DelayTime::create(d), engine::CallFunc::create(arrive),
                                          engine::RemoveSelf::create()));
    screen->addChild(flyer, 30);
    return true;
}
