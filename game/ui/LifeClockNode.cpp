/*
 * Connects a LifeClock to three labels: the clock calls show() with its new texts, and a timer
 * calls adjustTime() to move the clock on. build() makes the labels before the clock, whose first
 * call would otherwise find none to fill.
 */
#include "game/ui/LifeClockNode.h"

#include "game/flow/Screen.h"

namespace {

// Places are fractions of the screen, so x = 0.5 is the middle at any width. A negative tag leaves
// the label untagged.
engine::LabelPtr makeLabel(const LifeLabelStyle& style, const std::string& text) {
    engine::LabelPtr label = engine::Label::createWithTTF(text, style.font, style.baseSize * sizeM);
    label->setTextColor(engine::Color4B(style.r, style.g, style.b));
    label->setPosition(static_cast<float>(screenW) * style.x, static_cast<float>(screenH) * style.y);
    if (style.tag >= 0) label->setTag(style.tag);
    return label;
}

} // namespace

LifeClockNodePtr LifeClockNode::create() {
    auto node = std::make_shared<LifeClockNode>();
    node->build();
    return node;
}

void LifeClockNode::build() {
    lives_ = makeLabel(LifeClock::livesLabelStyle(), "");
    countdown_ = makeLabel(LifeClock::countdownLabelStyle(), LifeClock::countdownText(30, 0));
    popupCountdown_ = makeLabel(LifeClock::popupCountdownLabelStyle(), LifeClock::countdownText(30, 0));
    // The clock's first texts arrive through the view at once.
    clock_ = std::make_unique<LifeClock>([this](const LifeClock& c) { show(c); });
    if (clock_->isTicking()) schedule([this](float) { adjustTime(); }, 1.0, kUpdateKey);
}

void LifeClockNode::adjustTime() { clock_->adjustTime(); }

// The first call comes while the clock is still being constructed and clock_ is empty, so the
// texts must be read from `c`. No timer exists then either, hence the isScheduled() check.
void LifeClockNode::show(const LifeClock& c) {
    if (lives_) lives_->setString(c.getLifesText());
    if (countdown_) countdown_->setString(c.getTimeText());
    if (popupCountdown_) popupCountdown_->setString(c.getTimePopUpText());
    if (!c.isTicking() && isScheduled(kUpdateKey)) unschedule(kUpdateKey);
}
