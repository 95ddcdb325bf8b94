/*
 * Offers a rating, collects one to five stars and routes the answer onward. offerRating decides
 * from the switches, the level and GeneralCaller whether to ask at all; create builds the popup,
 * whose buttons call back into it. selectStar records the choice in selectedStars_, and
 * processSelectedStar later reads it to choose the follow-up popup and report the count. The
 * stars, Submit and the comment line are found again by tag, so the tags given while building must
 * match the later lookups.
 */
#include "game/ui/RatingPopUp.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/GeneralCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/progress/SaveGame.h"
#include "game/ui/FeedbackPopUp.h"
#include "game/ui/PopUpShareRating.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr Color3B kBrown{92, 51, 23};
constexpr const char* kScriptFont = "Lucida Calligraphy.ttf";
constexpr float kStarX[5] = {0.15f, 0.32f, 0.5f, 0.68f, 0.86f};

// A function-local static is constructed on first use, so the source can be installed at any point
// during start-up, whatever the order of static initialization.
std::function<RatingPopUp::Switches()>& source() {
    static std::function<RatingPopUp::Switches()> s;
    return s;
}

} // namespace

void RatingPopUp::setSwitchesSource(std::function<Switches()> s) { source() = std::move(s); }

RatingPopUp::Switches RatingPopUp::switches() { return source() ? source()() : Switches{}; }

// Out-of-range values give an empty string rather than null, so the result can be assigned
// straight to a std::string.
const char* RatingPopUp::commentFor(int stars) {
    static const char* comments[5] = {"Very Bad!", "Bad!", "Reasonable!", "Very good!", "Excellent!"};
    return stars >= 1 && stars <= 5 ? comments[stars - 1] : "";
}

std::shared_ptr<RatingPopUp> RatingPopUp::offerRating(Node* levelLayer, int level) {
    const Switches s = switches();
    // Any one of these ends the offer before the save is read or an event is sent. With
    // levelToCallRating at 3, level 2 returns null and level 3 goes on to the other two tests.
    if (level < s.levelToCallRating || s.dummy || !GeneralCaller::canShowRating()) return nullptr;
    SaveGame* save = SaveGame::GetInstance();
    // Gates only the first-time event and the save below, not the offer itself: a player who has
    // seen the popup can be asked again.
    const bool seen = save->getUserSawRatingPopUp();
    std::shared_ptr<RatingPopUp> popup;
    if (s.newRating) {
        if (!seen) GeneralCaller::uniqueUsersRatingPopUpEvent(1);
        popup = create();
        if (popup->isBuilt() && levelLayer) levelLayer->addChild(popup, kRatingZ);
        else popup.reset();
    } else {
        if (!seen) GeneralCaller::uniqueUsersRatingPopUpEvent(2);
        GeneralCaller::showRatingApp();
    }
    if (!seen) {
        save->setUserSawRatingPopUp(true);
        save->flush();
    }
    return popup;
}

std::shared_ptr<RatingPopUp> RatingPopUp::create() {
    auto p = make<RatingPopUp>();
    p->ratingPopUp();
    return p;
}

RatingPopUp::RatingPopUp() : PopUp(0.5f, StyleBig, OpenFromTop) {}

void RatingPopUp::ratingPopUp() {
    selectedStars_ = -1;
    starComment_.clear();
    if (!isBuilt()) return;
    // The buttons' callbacks hold a weak pointer, so they do not keep the popup alive, and a press
    // arriving after its destruction does nothing.
    std::weak_ptr<Node> weak = weak_from_this();
    auto self = [weak]() -> RatingPopUp* {
        auto p = weak.lock();
        return p ? static_cast<RatingPopUp*>(p.get()) : nullptr;
    };
    addImage("PopUpStrips.png", {0.225f, 0.93f}, ImageStyle().scale(0.89f).flip());
    addImage("PopUpStrips.png", {0.78f, 0.93f}, ImageStyle().scale(0.95f));
    Sprite* plate = addImage("TargetNumberBack.png", {0.5f, 0.93f}, ImageStyle().scale(1.5f));
    Label* title = addLabel("Rate Us!", {0.5f, 0.93f}, 50, Color3B::white());
    // The box is taken from the plate's unscaled size, so the plate's 1.5 scale is multiplied in
    // before the margins of 0.9 and 0.85.
    GameManager::fitFontInBox(title, {plate->getContentSize().width * 1.5f * 0.9f,
                                      plate->getContentSize().height * 1.5f * 0.85f});
    const float width = std::min(486.4f * sizeM, getBackgroundSize().width * 0.86f);
    addLabel("How would you rate your Nocturna Experience?", {0.5f, 0.855f}, 30,
             LabelStyle().font(kScriptFont).color(kBrown).noShadow().anchor({0.5f, 1}).wrap({width, 0})
                 .tag(kTagText));
    // Tags 1 to 5 double as star values, which is how selectStar finds the buttons again. State 1
    // is the unlit face, so all five start dark.
    for (int i = 0; i < 5; ++i) {
        addToggleButton("Star3.png", "Star3.png", {kStarX[i], 0.5f},
                        [self, i](Node*) {
                            if (RatingPopUp* p = self()) p->selectStar(i + 1);
                        },
                        ToggleStyle().tag(i + 1).scale(0.7f).state(1));
    }
    addLabel("", {0.5f, 0.65f}, 30, LabelStyle().font(kScriptFont).color(kBrown).noShadow().tag(kTagComment));
    addToggleButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.3f},
                    [self](Node*) {
                        if (RatingPopUp* p = self()) p->processSelectedStar();
                    },
                    ToggleStyle().tag(kTagSubmit).state(1).caption("Submit", 55));
    setBackButton(addButton("ButtonEndGame.png", "ButtonEndGame.png", {0.5f, 0.15f},
              [self](Node*) {
                  if (RatingPopUp* p = self()) p->dontRateApp();
              },
              ButtonStyle().scale(0.8f).caption("Not now", 40).tag(kTagNotNow)));
}

void RatingPopUp::buttonSubmitChangeState(bool inactive) {
    auto* toggles = getChildByTag(kToggleMenuTag);
    if (auto* submit = toggles ? dynamic_cast<MenuItemToggle*>(toggles->getChildByTag(kTagSubmit)) : nullptr)
        submit->setSelectedIndex(inactive ? 1 : 0);
}

void RatingPopUp::selectStar(int star) {
    if (isClosing() || isDone() || star < 1 || star > 5) return;
    buttonSubmitChangeState(false);
    Node* toggles = getChildByTag(kToggleMenuTag);
    // Each star is set outright instead of trusting the state its own press left. Choosing 3 gives
    // index 0 (lit) to stars 1 to 3 and index 1 to stars 4 and 5.
    for (int i = 1; i <= 5; ++i)
        if (auto* t = toggles ? dynamic_cast<MenuItemToggle*>(toggles->getChildByTag(i)) : nullptr)
            t->setSelectedIndex(i <= star ? 0 : 1);
    selectedStars_ = star;
    starComment_ = commentFor(star);
    if (auto* comment = dynamic_cast<Label*>(getChildByTag(kTagComment))) comment->setString(starComment_);
}

void RatingPopUp::processSelectedStar() {
    // Submit without a star is put back to its inactive face and the popup stays open. This comes
    // before takeFirstPress so that such a press does not count as the one that answers the popup.
    if (selectedStars_ < 1) {
        buttonSubmitChangeState(true);
        return;
    }
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    std::shared_ptr<PopUp> next;
    if (selectedStars_ < 4) next = FeedbackPopUp::create();
    else next = PopUpShareRating::create();
    GameManager* gm = GameManager::GetInstance();
    // The follow-up must hang on a node other than this popup, which is about to close: the game
    // layer during play, otherwise this popup's own parent.
    Node* host = gm->inGameLayer() && gm->getGameLayer() ? gm->getGameLayer() : getParent();
    // Without a host or a built follow-up that step is skipped, but the rating is still reported
    // and the popup still closes.
    if (host && next->isBuilt()) host->addChild(next, kFollowUpZ);
    GeneralCaller::ratingSubmitted();
    GeneralCaller::numberOfStarsEvent(selectedStars_, gm->currentLevel);
    closePopUp(CloseUp);
}

void RatingPopUp::dontRateApp() {
    if (!takeFirstPress()) return;
    playSound(kSoundButton);
    GeneralCaller::ratingLater();
    closePopUp(CloseUp);
}
