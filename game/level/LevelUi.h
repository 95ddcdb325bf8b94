#pragma once
// Small building blocks the play screen's files share: pictures by name,
// labels in the game's faces, the pulse of a changed counter, and sizes
// that never come out as zero when a picture is missing.

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/Screen.h"

#include <string>

namespace levelui {

constexpr const char* kMagicFont = "Magic School One.ttf";
constexpr const char* kScriptFont = "Lucida Calligraphy.ttf";
constexpr const char* kArialBold = "Arial-BoldMT.ttf";
constexpr engine::Color3B kGold{255, 215, 0};
constexpr engine::Color3B kBrown{92, 51, 23};
constexpr engine::Color3B kTargetBrown{132, 72, 0};
constexpr engine::Color3B kPressedGrey{80, 80, 80};

inline float sz(float base) { return base * sizeM; }
inline float W() { return float(screenW); }
inline float H() { return float(screenH); }

// An atlas frame, else a picture file of that name (an empty sprite when
// neither exists).
inline engine::SpritePtr picture(const std::string& name) {
    return engine::Sprite::createWithSpriteFrameName(name);
}

// A TrueType label; `size` is a base size (times sizeM).
inline engine::LabelPtr text(const std::string& s, const char* font, float size,
                             engine::Color3B color = engine::Color3B::white(), bool shadow = true,
                             engine::Size box = {}) {
    auto label = engine::Label::createWithTTF(s, font, sz(size), box);
    label->setTextColor(engine::Color4B(color, 255));
    if (shadow) label->enableShadow({0, 0, 0, 160}, {sz(2.5f), -sz(2.5f)});
    return label;
}

// The node's size, or `fallback` when it has none (a missing picture).
inline engine::Size sizeOr(const engine::Node* node, engine::Size fallback) {
    if (!node) return fallback;
    engine::Size s = node->getContentSize();
    if (s.width <= 0 || s.height <= 0) return fallback;
    return {s.width * node->getScaleX(), s.height * node->getScaleY()};
}

// The pulse of a changed counter: gold in 0.05 s, grow in 0.2 s, back in
// 0.2 s, white again in 0.2 s.
inline engine::FiniteActionPtr pulse(float scale) {
    using namespace engine;
    return Sequence::of(TintTo::create(0.05, kGold), ScaleTo::create(0.2, scale), ScaleTo::create(0.2, 1.0f),
                        TintTo::create(0.2, Color3B::white()));
}

} // namespace levelui
