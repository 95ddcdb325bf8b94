// The keyboard and the gamepad on the play screen. A key press becomes the
// touch a finger would make (on the piece under the cursor, a drag past the
// swipe threshold, a tap on a booster button), so picking, swapping, the
// boosters' modes and the tutorial's checks are the touches' own.

#include "game/level/GameLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/graphics/Menu.h"
#include "game/board/Board.h"
#include "game/flow/Screen.h"

#include <algorithm>

using namespace engine;

namespace {
// A key's drag goes this far past the swipe threshold of 30 points.
constexpr float kKeyDrag = 45;
constexpr float kRimWidth = 5; // the cursor's frame, in design points at sizeM 1
const Color4B kRim{255, 210, 63, 235};

TouchDispatcher& touches() { return Director::getInstance().getTouchDispatcher(); }

// A frame of four bars around a w x h box whose centre is the node's position.
std::shared_ptr<Node> makeFrame(float w, float h, float rim) {
    auto frame = Node::create();
    frame->setContentSize({w, h});
    struct Bar {
        float x, y, w, h;
    } bars[] = {{-w / 2, h / 2 - rim, w, rim}, {-w / 2, -h / 2, w, rim},
                {-w / 2, -h / 2, rim, h},      {w / 2 - rim, -h / 2, rim, h}};
    for (const Bar& b : bars) {
        auto bar = LayerColor::create(kRim, b.w, b.h);
        bar->setPosition(b.x, b.y);
        frame->addChild(bar);
    }
    return frame;
}

} // namespace

Vec2 GameLayer::keyCellPoint(int x, int y) const {
    const Vec2 layer = board_->orbLayer() ? board_->orbLayer()->getPosition() : Vec2{};
    return convertToWorldSpace(layer + board_->cellPosition(x, y));
}

void GameLayer::keyTap(Vec2 world) {
    touches().touchBegan(kKeyTouchId, world);
    touches().touchEnded(kKeyTouchId, world);
}

// The cursor: a gold frame on the board's cell, or around the booster
// button it is on. Drawn once a key has been used, never before.
void GameLayer::placeKeyCursor() {
    if (!board_) return;
    keyCursorShown_ = true;
    Vec2 at;
    float w = float(board_->cellSize), h = float(board_->cellSize);
    MenuItemToggle* button = getBoosterButton(boosterFocus_);
    if (button) {
        const Rect box = button->getBoundingBox();
        const Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
        at = button->getParent() ? button->getParent()->convertToWorldSpace(centre) : centre;
        w = box.size.width * 1.1f;
        h = box.size.height * 1.1f;
    } else {
        at = keyCellPoint(cursorX_, cursorY_);
    }
    at = convertToNodeSpace(at);
    const float rim = kRimWidth * std::max(0.5f, ::sizeM);
    auto* frame = getChildByTag(kTagKeyCursor);
    if (!frame || frame->getContentSize().width != w || frame->getContentSize().height != h) {
        if (frame) removeChild(frame, true);
        auto made = makeFrame(w, h, rim);
        keyCursor_ = made.get();
        addChild(made, 15, kTagKeyCursor);
    }
    keyCursor_->setPosition(at);
    keyCursor_->setVisible(true);
}

bool GameLayer::onKey(const GameKey& k) {
    if (!board_ || popUpOpen_ || session().handedOver) return false;
    if (k.kind == GameKey::Undo || k.kind == GameKey::Redo) return false; // the editor's keys

    if (k.kind == GameKey::Number) {
        if (keyTouchDown_) touches().touchEnded(kKeyTouchId, keyCellPoint(cursorX_, cursorY_));
        keyTouchDown_ = false;
        if (MenuItemToggle* b = getBoosterButton(k.number - 1); b && b->isVisible()) {
            const Rect box = b->getBoundingBox();
            const Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
            keyTap(b->getParent() ? b->getParent()->convertToWorldSpace(centre) : centre);
        }
        return true;
    }
    if (k.kind == GameKey::Next || k.kind == GameKey::Previous) {
        // Over the booster bar; past either end, back to the board.
        if (keyTouchDown_) touches().touchEnded(kKeyTouchId, keyCellPoint(cursorX_, cursorY_));
        keyTouchDown_ = false;
        int next = boosterFocus_ + (k.kind == GameKey::Next ? 1 : -1);
        if (boosterFocus_ < 0 && k.kind == GameKey::Previous) next = 3;
        while (next >= 0 && next < 4 && !(getBoosterButton(next) && getBoosterButton(next)->isVisible()))
            next += k.kind == GameKey::Next ? 1 : -1;
        boosterFocus_ = next >= 0 && next < 4 ? next : -1;
        placeKeyCursor();
        return true;
    }
    if (k.kind == GameKey::Activate) {
        if (boosterFocus_ >= 0) {
            if (MenuItemToggle* b = getBoosterButton(boosterFocus_)) {
                const Rect box = b->getBoundingBox();
                const Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
                keyTap(b->getParent() ? b->getParent()->convertToWorldSpace(centre) : centre);
            }
            // A booster that works on a cell is used on the board next.
            boosterFocus_ = -1;
            placeKeyCursor();
            return true;
        }
        const Vec2 at = keyCellPoint(cursorX_, cursorY_);
        if (keyTouchDown_) {
            // A second press puts the piece down again (or ends the wand's path).
            keyTouchDown_ = false;
            touches().touchEnded(kKeyTouchId, at);
        } else {
            touches().touchBegan(kKeyTouchId, at);
            // Held while a piece is picked (it waits for a direction) or
            // the wand's path is being drawn; anything else was a tap.
            keyTouchDown_ = orbPicked_;
            if (!keyTouchDown_) touches().touchEnded(kKeyTouchId, at);
        }
        placeKeyCursor();
        return true;
    }
    // A direction.
    if (boosterFocus_ >= 0) {
        boosterFocus_ = -1;
        placeKeyCursor();
        return true;
    }
    const int nx = std::clamp(cursorX_ + k.dx(), 0, Board::kSize - 1);
    const int ny = std::clamp(cursorY_ + k.dy(), 0, Board::kSize - 1);
    if (keyTouchDown_ && orbPicked_ && !magicWandMode_) {
        // Swap that way: a drag past the threshold (screen y runs up).
        const Vec2 from = keyCellPoint(cursorX_, cursorY_);
        const Vec2 to = from + Vec2{k.dx() * kKeyDrag, -k.dy() * kKeyDrag};
        touches().touchMoved(kKeyTouchId, to);
        touches().touchEnded(kKeyTouchId, to);
        keyTouchDown_ = false;
    } else if (keyTouchDown_ && magicWandMode_) {
        touches().touchMoved(kKeyTouchId, keyCellPoint(nx, ny));
    } else if (keyTouchDown_) {
        touches().touchEnded(kKeyTouchId, keyCellPoint(cursorX_, cursorY_));
        keyTouchDown_ = false;
    }
    cursorX_ = nx;
    cursorY_ = ny;
    placeKeyCursor();
    return true;
}
