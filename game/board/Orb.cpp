// An Orb's values and the rules that change them: construction, the copy
// of a new piece, moving, obstacles (ice, webs, walls, enemies, bombs) and
// the score pop-up.

#include "game/board/Orb.h"

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "game/board/Board.h"
#include "game/board/BoardHost.h"
#include "game/board/OrbPictures.h"

#include <cstdio>

Orb::Orb() = default;

Orb::~Orb() { releasePictures(); }

void Orb::releasePictures() {
    if (!pictures_) return;
    for (engine::Node* n : {static_cast<engine::Node*>(pictures_->main.get()), static_cast<engine::Node*>(pictures_->tile.get()),
                            static_cast<engine::Node*>(pictures_->web1.get()), static_cast<engine::Node*>(pictures_->web2.get()),
                            static_cast<engine::Node*>(pictures_->webBack.get())}) {
        if (!n) continue;
        n->cleanup();
        if (n->getParent()) n->removeFromParent();
    }
    pictures_.reset();
}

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
    releasePictures();
    if (pictures) {
        buildPictures(false);
        reloadSprite();
    }
}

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
    if (pictures_) {
        copy->buildPictures(true);
        copy->reloadSprite();
    }
    return copy;
}

bool Orb::canBeMoved() const {
    if (board_ && board_->host().freeMoveActive()) return !markedToDelete && !isBlocked();
    return !markedToDelete && !isBlocked() && !isEnemy();
}

// --------------------------------------------------------------- obstacles

void Orb::setFrozen(bool on) {
    if (on) {
        // Also when already frozen: a piece refilled into a frozen cell
        // during construction must become Blocked again.
        type = OrbType::Blocked;
        if (frozen) return;
        frozen = true;
        if (pictures_ && pictures_->ice) pictures_->ice->setVisible(true);
        changeSprite();
    } else {
        if (!frozen) return;
        frozen = false;
        if (type == OrbType::Blocked) type = OrbType::Normal;
        if (pictures_ && pictures_->ice) pictures_->ice->setVisible(false);
    }
}

void Orb::setIceTile() {
    if (!board_) return;
    Board& b = *board_;
    b.after(0.3, [&b] { b.sound("IceCreation.mp3"); });
    ++b.iceTotal;
    ++b.iceLeft;
    b.host().updateIceLabel();
    isTimeBooster = false;
    setFrozen(true);
    if (pictures_ && pictures_->ice) {
        pictures_->ice->setScale(0);
        pictures_->ice->runAction(engine::Sequence::of(engine::DelayTime::create(0.28),
                                                       engine::ScaleTo::create(0.07, 1.0f)));
    }
    reloadSprite();
}

void Orb::setSpiderWeb() {
    if (!board_) return;
    Board& b = *board_;
    b.sound("SpiderWebCreation.mp3");
    if (!tileHaveSpiderWeb()) {
        ++b.websLeft;
        ++b.websTotal;
        b.host().updateWebsLabel();
    }
    webState = WebState::Cocoon;
    color = OrbColor::None;
    type = OrbType::Blocked;
    reloadTileSprite();
    if (pictures_ && pictures_->web1) {
        pictures_->web1->setScale(0.2f);
        pictures_->web1->runAction(engine::ScaleTo::create(0.35, 1.0f));
    }
    reloadSprite();
}

bool Orb::removeWallLayer() {
    if (!isWall() || markedToDelete || wallHit) return false;
    wallHit = true;
    if (board_) board_->reportHit(x(), y());
    if (type > OrbType::Wall1) {
        --type;
        reloadSprite();
        createWallParticles(5);
    } else {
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
    if (life > 0) {
        --life;
        b.reportHit(x(), y());
        refreshLifeLabel();
        if (pictures_ && pictures_->heart) {
            pictures_->heart->runAction(engine::Sequence::of(engine::ScaleTo::create(0.25, 0.308f),
                                                             engine::ScaleTo::create(0.25, 0.22f)));
        }
        if (pictures_ && pictures_->lifeLabel) {
            pictures_->lifeLabel->runAction(engine::Sequence::of(engine::ScaleTo::create(0.25, 1.4f),
                                                                 engine::ScaleTo::create(0.25, 1.0f)));
        }
        if (type == OrbType::Spider) {
            b.sound("SpiderDamaged.mp3");
        } else {
            bool second = b.random() % 2 == 1;
            if (type == OrbType::Penguin)
                b.sound(second ? "PenguinDamaged2.mp3" : "PenguinDamaged1.mp3");
            else
                b.sound(second ? "FrogDamaged2.mp3" : "FrogDamaged1.mp3");
        }
        b.effects().enemyDamaged(b, x(), y());
    }
    if (life == 0) {
        b.enemyDefeated(*this);
        b.markToDelete(x(), y());
    }
    return true;
}

void Orb::enemyGotLife() {
    ++life;
    refreshLifeLabel();
    if (pictures_ && pictures_->heart) {
        pictures_->heart->runAction(engine::Sequence::of(engine::ScaleTo::create(0.25, 0.308f),
                                                         engine::ScaleTo::create(0.25, 0.22f)));
    }
}

void Orb::decreaseBombCountdown() {
    --bombCountdown;
    refreshBombLabel();
}

void Orb::setIsTimeBooster(bool on) {
    isTimeBooster = on;
    if (pictures_ && pictures_->hourglass) pictures_->hourglass->setVisible(on && !markedToDelete);
}

// ----------------------------------------------------- selection and score

void Orb::select(bool force) {
    if (!force && !canBeMoved()) return;
    if (selected) return;
    selected = true;
    changeSprite();
    if (pictures_) pictures_->main->setScale(1.25f);
}

void Orb::unselect() {
    if (!selected) return;
    selected = false;
    changeSprite();
    if (pictures_) pictures_->main->setScale(1.0f);
}

void Orb::showMatchScore(int value, bool big) {
    if (!board_) return;
    Board& b = *board_;
    BoardHost& host = b.host();
    int points = host.levelOver() ? value * 2 : value;
    host.addScore(points);
    b.reportScore(points, x(), y(), big);
    if (!pictures_ || !b.orbLayer()) return;

    char text[16];
    std::snprintf(text, sizeof text, "%d", points);
    auto label = engine::Label::createWithBMFont("NumbersBlack.fnt", text);
    float sizeM = host.sizeM();
    float scale = big ? static_cast<float>(value / 1000 + 2) * sizeM * 0.18f
                      : (value > 999 ? 1.25f : 2.0f) * sizeM * 0.18f;
    label->setScale(scale);
    engine::Vec2 drift = value == 20   ? engine::Vec2(-12.5f, -25.0f)
                         : value == 12 ? engine::Vec2(-12.5f, 25.0f)
                                       : engine::Vec2(12.5f, 25.0f);
    label->runAction(engine::Sequence::of(engine::MoveBy::create(1.5, drift * sizeM), engine::DelayTime::create(1.0),
                                          engine::FadeOut::create(0.5), engine::RemoveSelf::create()));
    if (big) {
        engine::Size screen = host.screenSize();
        engine::Vec2 centre(screen.width / 2, screen.height / 2);
        if (engine::Node* level = host.levelScreen()) {
            label->setPosition(centre);
            level->addChild(label, 30);
        } else {
            label->setPosition(centre - b.orbLayer()->getPosition());
            b.orbLayer()->addChild(label, 30);
        }
    } else {
        label->setPosition(b.cellPosition(x(), y()));
        b.orbLayer()->addChild(label, 30);
    }
}
