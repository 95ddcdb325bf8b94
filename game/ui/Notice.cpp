#include "game/ui/Notice.h"

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "game/flow/Screen.h"

#include <algorithm>

using namespace engine;

namespace {
constexpr const char* kFont = "Magic School One.ttf";
constexpr float kTextSize = 30;
constexpr int kZ = 1000; // above every popup
} // namespace

Node* Notice::show(const std::string& text, double seconds) {
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    scene->removeChildByTag(kTag);
    const float width = static_cast<float>(screenW) * 0.84f;
    const float pad = 18 * sizeM;
    auto label = Label::createWithTTF(text, kFont, kTextSize * sizeM, {width - 2 * pad, 0}, TextHAlign::Center);
    label->setAnchorPoint({0.5f, 0.5f});
    const float textH = std::max(label->getContentSize().height, kTextSize * sizeM);
    auto plate = LayerColor::create({24, 12, 44, 225}, width, textH + 2 * pad);
    plate->setPosition((static_cast<float>(screenW) - width) / 2, static_cast<float>(screenH) * 0.72f);
    label->setPosition(width / 2, plate->getContentSize().height / 2);
    plate->addChild(label, 1, kTagText);
    plate->runAction(Sequence::of(DelayTime::create(seconds), FadeOut::create(kFadeSeconds), RemoveSelf::create()));
    scene->addChild(plate, kZ, kTag);
    return plate.get();
}

Node* Notice::current() {
    Scene* scene = Director::getInstance().getRunningScene();
    return scene ? scene->getChildByTag(kTag) : nullptr;
}

std::string Notice::currentText() {
    Node* n = current();
    auto* label = n ? dynamic_cast<Label*>(n->getChildByTag(kTagText)) : nullptr;
    return label ? label->getString() : std::string();
}
