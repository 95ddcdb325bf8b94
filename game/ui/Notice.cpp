#include "game/ui/Notice.h"

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "game/flow/Screen.h"
#include "game/ui/PopUp.h"

#include <algorithm>
#include <functional>

using namespace engine;

namespace {
constexpr const char* kFont = "Magic School One.ttf";
constexpr float kTextSize = 30;
constexpr int kZ = 1000; // above every popup

// The topmost popup showing (the one drawn last), or null.
PopUp* topmostPopUp(Node* root) {
    PopUp* top = nullptr;
    std::function<void(Node*)> walk = [&](Node* n) {
        if (!n->isVisible()) return;
        if (auto* p = dynamic_cast<PopUp*>(n); p && p->getBackground()) top = p;
        for (const auto& c : n->getChildren()) walk(c.get());
    };
    walk(root);
    return top;
}

// Where the plate goes: over a popup, in the wider free band below or above
// its background, shrunk to fit the band if need be, so that the popup's
// title and buttons stay in sight; otherwise in the upper part of the screen.
struct NoticePlace {
    float bottom;
    float scale = 1;
};
NoticePlace placeFor(Scene* scene, float plateH) {
    const float H = static_cast<float>(screenH);
    PopUp* p = topmostPopUp(scene);
    if (!p) return {H * 0.72f};
    const float margin = 4 * sizeM;
    // The background's place once the popup stands (its layer at rest at
    // the origin of its parent).
    const Vec2 origin = p->getParent() ? p->getParent()->convertToWorldSpace(p->getBackgroundOrigin())
                                       : p->getBackgroundOrigin();
    const float below = std::max(0.0f, origin.y);
    const float above = std::max(0.0f, H - (origin.y + p->getBackgroundSize().height));
    const bool useBelow = below >= plateH + 2 * margin || below >= above;
    const float band = useBelow ? below : above;
    const float room = std::max(1.0f, band - 2 * margin);
    const float scale = std::min(1.0f, room / plateH);
    const float h = plateH * scale;
    const float bandBottom = useBelow ? 0 : H - above;
    return {bandBottom + (band - h) / 2, scale};
}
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
    const NoticePlace place = placeFor(scene, plate->getContentSize().height);
    plate->setAnchorPoint({0, 0});
    plate->setScale(place.scale);
    plate->setPosition((static_cast<float>(screenW) - width * place.scale) / 2, place.bottom);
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
