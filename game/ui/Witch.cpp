/*
 * Brings a sprite into a popup and takes it out again by chaining actions on the node itself. The
 * entrance ends by starting two endless motions, a sway and a bob, and the exit stops them before
 * it moves the node away. The parent owns the sprite, and callers get a plain pointer that is
 * valid until the exit removes it.
 */
#include "game/ui/Witch.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Sprite.h"

engine::Sprite* Witch::slideIn(engine::Node* parent, const std::string& picture, engine::Vec2 target, float fromX,
                               float seconds, float scale, const WitchMotion& motion, int z) {
    using namespace engine;
    if (!parent) return nullptr;
    auto witch = Sprite::createWithSpriteFrameName(picture);
    witch->setScale(scale);
    witch->setPosition(fromX, target.y);
    parent->addChild(witch, z);
    Sprite* raw = witch.get();
    // Content size leaves out the scale, so it is multiplied in: a picture 500 high at scale 0.8
    // bobs by 8.
    const float bob = witch->getContentSize().height * scale * kBobFraction;
    // RotateTo goes to fixed angles, so the sway cannot drift, and the up and down moves below
    // cancel each other out.
    auto sway = RepeatForever::create(Sequence::of(RotateTo::create(motion.swaySeconds, kSwayDegrees),
                                                   RotateTo::create(motion.swaySeconds, -kSwayDegrees)));
    auto bobbing = RepeatForever::create(Sequence::of(EaseSineInOut::create(MoveBy::create(motion.bobSeconds, {0, bob})),
                                                      EaseSineInOut::create(MoveBy::create(motion.bobSeconds, {0, -bob}))));
    // The endless motions start from a callback after the slide, as the bob would otherwise shift
    // her position during it. The raw pointer is enough there, because the action runs on that
    // very sprite.
    witch->runAction(Sequence::of(EaseBackOut::create(MoveTo::create(seconds, target)), CallFunc::create([raw, sway, bobbing] {
                                      raw->runAction(sway);
                                      raw->runAction(bobbing);
                                  })));
    return raw;
}

void Witch::slideOut(engine::Node* witch, float toX) {
    using namespace engine;
    if (!witch) return;
    // Ends the bob, the sway and an entrance still under way, which would all compete with the
    // exit move.
    witch->stopAllActions();
    witch->runAction(Sequence::of(EaseBackIn::create(MoveTo::create(0.5, {toX, witch->getPositionY()})),
                                  RemoveSelf::create()));
}
