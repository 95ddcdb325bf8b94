/*
 * Lists the player's friends with ticks and sends a request for lives to the ticked ones. The
 * friend list is copied once, with a parallel list of entries that holds the ticks; lines are
 * drawn from those entries, so ticks survive a page change. Turning a page empties the scroll area
 * and builds the new lines, a few at once and the rest from a scheduled callback. Ticking,
 * checking all, paging and sending each call refreshButtons, which derives the look of the buttons
 * from the state. After a send, sendDone_ blocks another until reactiveSendButton clears it.
 */
#include "game/ui/AskLifesPopUp.h"

#include "game/ui/Notice.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/FacebookCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/social/SocialManager.h"
#include "game/ui/GameScrollView.h"
#include "game/ui/Notice.h"

#include <algorithm>

namespace {
constexpr engine::Color3B kFirstInk{148, 36, 32};
constexpr engine::Color3B kLastInk{180, 90, 30};
constexpr engine::Color3B kGrey{80, 80, 80};
constexpr const char* kFont = "Arial-BoldMT.ttf";
// Names the scheduled line builder, so that showPage can stop the one still running for the page
// being left.
constexpr const char* kBuildKey = "askLifesLines";
} // namespace

std::shared_ptr<AskLifesPopUp> AskLifesPopUp::create() {
    auto p = make<AskLifesPopUp>();
    p->initPopUp();
    return p;
}

AskLifesPopUp::AskLifesPopUp() : PopUp(0.5f, StyleScroll, OpenFromTop) {}

// Integer division gives the rows needed for two lines each plus two spare ones: 7 lines fill 4
// rows and get (7 + 5) / 2 = 6. showPage sizes the container with this and buildLine measures down
// from the same height, so both must pass the same line count.
float AskLifesPopUp::contentHeight(int lines) const {
    // A short list starts at the top of the window.
    return std::max(static_cast<float>((lines + 5) / 2) * kRowHeight * sizeM, getBackgroundSize().height * 0.7f);
}

// Rounds up: 500 friends give 1 page, 501 give 2. An empty list still counts as one page, which
// keeps page 0 valid.
int AskLifesPopUp::pageCount() const {
    return std::max(1, (static_cast<int>(buttons_.size()) + kPageSize - 1) / kPageSize);
}

bool AskLifesPopUp::isSendActive() const {
    return !sendDone_ && std::any_of(buttons_.begin(), buttons_.end(), [](const FBButton& b) { return b.selected; });
}

std::string AskLifesPopUp::sentText(int friends) {
    return "Asked " + std::to_string(friends) + (friends == 1 ? " friend" : " friends") + " for lives!";
}

// The ticks are left as they were, so Send becomes active again only if at least one friend is
// still ticked.
void AskLifesPopUp::reactiveSendButton() {
    sendDone_ = false;
    refreshButtons();
}

// all_of is true for an empty list, so emptiness is tested first; with no friends the label reads
// "Check All".
bool AskLifesPopUp::allSelected() const {
    return !buttons_.empty() && std::all_of(buttons_.begin(), buttons_.end(), [](const FBButton& b) { return b.selected; });
}

void AskLifesPopUp::initPopUp() {
    if (!isBuilt()) return;
    addCloseButton(CloseUp);
    addImage("PopUpStrips.png", {0.2f, 0.93f});
    addImage("PopUpStrips.png", {0.78f, 0.93f}, ImageStyle().flip());
    addImage("TargetNumberBack.png", {0.5f, 0.93f}, ImageStyle().scale(2.25f));
    addLabel("Ask for Lives!", {0.5f, 0.935f}, 60, engine::Color3B::white());
    addImage("HeartPlus.png", {0.14f, 0.93f});
    friends_ = SocialManager::GetInstance()->getFriends();
    // buttons_[i] belongs to friends_[i]. The same index also serves as the tag of the line's
    // toggle, so neither list may be reordered or shortened on its own.
    for (const FBFriendPtr& f : friends_) buttons_.push_back({f->getId(), true});

    // The callbacks hold a weak pointer, so a button owned by the popup does not keep the popup
    // alive; once it is gone, lock gives null and the press does nothing.
    std::weak_ptr<engine::Node> weak = ptr();
    auto self = [weak]() { return std::static_pointer_cast<AskLifesPopUp>(weak.lock()); };
    // Exactly 500 friends still fit one page and get no arrows. With arrows, Send and Check All
    // move right to make room at the left edge.
    const bool paged = static_cast<int>(buttons_.size()) > kPageSize;
    addButton("ButtonBlue.png", "ButtonBlue.png", {paged ? 0.67f : 0.745f, 0.095f},
              [self](engine::Node*) {
                  if (auto p = self()) p->sendAskLifesRequest();
              },
              ButtonStyle().tag(kTagSend).caption("Send", 40));
    addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {paged ? 0.37f : 0.3f, 0.095f},
              [self](engine::Node*) {
                  if (auto p = self()) p->checkAll();
              },
              ButtonStyle().tag(kTagCheckAll));
    addLabel("Uncheck All", {paged ? 0.37f : 0.3f, 0.095f}, 36, LabelStyle().tag(kTagCheckAllLabel));
    if (paged) {
        addButton("ButtonArrow.png", "ButtonArrow.png", {0.15f, 0.095f},
                  [self](engine::Node*) {
                      if (auto p = self()) p->askFriendsNextOrBack(-1);
                  },
                  ButtonStyle().tag(kTagPrevious));
        // The same arrow picture serves both directions; this one is mirrored to point back.
        if (auto* back = getMenu()->getChildByTag(kTagPrevious)) back->setScaleX(-1);
        addButton("ButtonArrow.png", "ButtonArrow.png", {0.89f, 0.095f},
                  [self](engine::Node*) {
                      if (auto p = self()) p->askFriendsNextOrBack(1);
                  },
                  ButtonStyle().tag(kTagNext));
    }
    showPage(0);
}

// Only the sign of direction counts, and a step past either end is dropped without a sound.
// Presses are also ignored until reactiveNextBackButton releases the page change.
void AskLifesPopUp::askFriendsNextOrBack(int direction) {
    if (pageChangePending_) return;
    const int next = page_ + (direction < 0 ? -1 : 1);
    if (next < 0 || next >= pageCount()) return;
    playSound("ButtonPressed.mp3");
    showPage(next);
}

void AskLifesPopUp::showPage(int page) {
    page_ = page;
    pageChangePending_ = true;
    // The arrows are released after half a second, not when the page is complete, so the builder
    // of a long page may still be running here. Left alone, it would go on with the old page's
    // first and count against the new page's linesBuilt_.
    unschedule(kBuildKey);
    // The last page's photos go, to keep memory low with many friends.
    if (GameScrollView* old = getScrollView()) old->getContainer()->removeAllChildren();
    // With 1203 friends, page 2 starts at index 1000 and holds min(500, 1203 - 1000) = 203 lines.
    const int first = page * kPageSize;
    const int count = std::min(kPageSize, static_cast<int>(buttons_.size()) - first);
    GameScrollView* list = createScrollableArea(0.9f, 0.7f, contentHeight(count));
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    list->getContainer()->addChild(menu, 1, kTagLinesMenu);
    linesBuilt_ = 0;
    for (int i = 0; i < count && i < kLinesAtOnce; ++i) buildLine(first + i);
    // The first ten lines appear immediately; each later call of the callback adds one, so a page
    // of 500 is not built in one go. buildLine advances linesBuilt_, which is both the next line's
    // offset and the test for stopping.
    if (linesBuilt_ < count) {
        std::weak_ptr<engine::Node> weak = ptr();
        schedule(
            [weak, first, count](float) {
                auto p = std::static_pointer_cast<AskLifesPopUp>(weak.lock());
                if (!p) return;
                p->buildLine(first + p->linesBuilt_);
                if (p->linesBuilt_ >= count) p->unschedule(kBuildKey);
            },
            0, kBuildKey);
    }
    refreshButtons();
    scheduleOnce([this](float) { reactiveNextBackButton(); }, 0.5, "askLifesPage");
}

// index counts through the whole friend list, not the page. The line is placed from its position
// on the page, so page_ must already be the page being built.
void AskLifesPopUp::buildLine(int index) {
    GameScrollView* list = getScrollView();
    if (!list || index < 0 || index >= static_cast<int>(buttons_.size())) return;
    const int onPage = index - page_ * kPageSize;
    const int count = std::min(kPageSize, static_cast<int>(buttons_.size()) - page_ * kPageSize);
    const float rowH = kRowHeight * sizeM;
    const float width = list->getViewSize().width;
    const float contentH = contentHeight(count);
    const float lineW = width / 2;
    // Even positions go to the left column, odd ones to the right. Position 5 is in the right
    // column of the third row, with its centre 2.5 row heights below the top of the content.
    const float x0 = (onPage % 2) * lineW;
    const float y = contentH - (static_cast<float>(onPage / 2) + 0.5f) * rowH;
    engine::Node* container = list->getContainer();

    auto back = engine::Sprite::createWithSpriteFrameName("ButtonStars.png");
    const engine::Size bs = back->getContentSize();
    // The smaller of the two ratios keeps the picture's shape while fitting it into both the width
    // and the height; the test before it avoids dividing by zero.
    if (bs.width > 0 && bs.height > 0) back->setScale(std::min(lineW * 0.96f / bs.width, rowH * 0.9f / bs.height));
    back->setPosition(x0 + lineW / 2, y);
    container->addChild(back, 0);

    auto plus = engine::Sprite::createWithSpriteFrameName("Plus.png");
    auto ticked = engine::Sprite::createWithSpriteFrameName("BoosterSelected.png");
    // The order matters: look 0 is the plus and look 1 the tick, matching the 0 or 1 given to
    // setSelectedIndex here, in facebookFriendSelected and in checkAll.
    std::vector<engine::MenuItemPtr> looks{engine::MenuItemSprite::create(plus, plus),
                                           engine::MenuItemSprite::create(ticked, ticked)};
    std::weak_ptr<engine::Node> weak = ptr();
    auto toggle = engine::MenuItemToggle::create(
        [weak, index](engine::MenuItem*) {
            if (auto p = std::static_pointer_cast<AskLifesPopUp>(weak.lock())) p->facebookFriendSelected(index);
        },
        std::move(looks));
    toggle->setSelectedIndex(buttons_[static_cast<size_t>(index)].selected ? 1 : 0);
    toggle->setScale(0.6f);
    toggle->setPosition(x0 + lineW * 0.88f, y);
    // The toggle's tag is the friend's index in the whole list, which is how
    // facebookFriendSelected finds it again.
    if (auto* menu = container->getChildByTagAs<engine::Menu>(kTagLinesMenu)) menu->addItem(toggle, 0, index);

    const FBFriendPtr& f = friends_[static_cast<size_t>(index)];
    engine::SpritePtr photo = f->getPhoto();
    photo->setScale(rowH * 0.7f / 64.0f);
    photo->setPosition(x0 + lineW * 0.14f, y);
    container->addChild(photo, 2);
    auto frame = engine::Sprite::createWithSpriteFrameName("WoodPhotoFrame.png");
    const engine::Size fs = frame->getContentSize();
    if (fs.height > 0) frame->setScale(rowH * 0.85f / fs.height);
    frame->setPosition(photo->getPosition());
    container->addChild(frame, 3);

    auto first = engine::Label::createWithTTF(f->getFirstName(), kFont, 25 * sizeM);
    first->setTextColor({kFirstInk.r, kFirstInk.g, kFirstInk.b, 255});
    first->setAnchorPoint({0, 0.5f});
    first->setPosition(x0 + lineW * 0.3f, y + rowH * 0.15f);
    GameManager::fitFontInBox(first.get(), {lineW * 0.45f, rowH * 0.4f});
    container->addChild(first, 3);
    auto last = engine::Label::createWithTTF(f->getLastName(), kFont, 20 * sizeM);
    last->setTextColor({kLastInk.r, kLastInk.g, kLastInk.b, 255});
    last->setAnchorPoint({0, 0.5f});
    last->setPosition(x0 + lineW * 0.3f, y - rowH * 0.18f);
    GameManager::fitFontInBox(last.get(), {lineW * 0.45f, rowH * 0.35f});
    container->addChild(last, 3);
    ++linesBuilt_;
    list->updatePagesAvailability();
}

// The entry in buttons_ is the truth and the toggle is set to match it. A friend whose line is not
// built has no toggle to update; buildLine reads the entry when the line is made.
void AskLifesPopUp::facebookFriendSelected(int index) {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
    FBButton& b = buttons_[static_cast<size_t>(index)];
    b.selected = !b.selected;
    playSound("ButtonPressed.mp3");
    if (GameScrollView* list = getScrollView())
        if (auto* menu = list->getContainer()->getChildByTagAs<engine::Menu>(kTagLinesMenu))
            if (auto* t = menu->getChildByTagAs<engine::MenuItemToggle>(index)) t->setSelectedIndex(b.selected ? 1 : 0);
    refreshButtons();
}

void AskLifesPopUp::checkAll() {
    playSound("ButtonPressed.mp3");
    // A mixed list becomes fully ticked; only a list already fully ticked is cleared. The choice
    // is made once, before any entry changes.
    const bool select = !allSelected();
    // Entries on all pages change, while the loop below reaches just the toggles built for the
    // page on show.
    for (FBButton& b : buttons_) b.selected = select;
    if (GameScrollView* list = getScrollView())
        if (auto* menu = list->getContainer()->getChildByTagAs<engine::Menu>(kTagLinesMenu))
            for (const auto& c : menu->getChildren())
                if (auto* t = dynamic_cast<engine::MenuItemToggle*>(c.get())) t->setSelectedIndex(select ? 1 : 0);
    refreshButtons();
}

void AskLifesPopUp::refreshButtons() {
    if (auto* label = dynamic_cast<engine::Label*>(getImage(kTagCheckAllLabel))) {
        const bool all = allSelected();
        label->setString(all ? "Uncheck All" : "Check All");
        label->setScale(all ? 0.9f : 1.0f);
    }
    if (auto* send = dynamic_cast<engine::MenuItem*>(getMenu()->getChildByTag(kTagSend))) {
        send->setEnabled(isSendActive());
        send->setOpacity(isSendActive() ? 255 : 110);
    }
    // The arrows exist only when there is more than one page, hence the null test. The previous
    // arrow's tag is negative, and that sign picks which end of the list is tested.
    for (int tag : {kTagPrevious, kTagNext}) {
        auto* arrow = dynamic_cast<engine::MenuItem*>(getMenu()->getChildByTag(tag));
        if (!arrow) continue;
        const bool can = tag < 0 ? page_ > 0 : page_ + 1 < pageCount();
        arrow->setEnabled(can);
        arrow->setColor(can ? engine::Color3B::white() : kGrey);
    }
}

void AskLifesPopUp::sendAskLifesRequest() {
    if (sendDone_ || isClosing()) return;
    std::vector<std::string> ids;
    // Ticked friends are collected from every page, not only the one on show.
    for (const FBButton& b : buttons_)
        if (b.selected) ids.push_back(b.friendId);
    if (ids.empty()) return;
    // Set before the request goes out: if the answer came back during the call, setting it
    // afterwards would undo reactiveSendButton and leave Send blocked.
    sendDone_ = true;
    playSound("ButtonPressed.mp3");
    FacebookCaller::sendAskLifesRequestToSelectedFriends(ids);
    // The press is answered: Send rests greyed until the social network is
    // done with the ask, and a notice says whom it went to.
    refreshButtons();
    Notice::show(sentText(static_cast<int>(ids.size())));
}
