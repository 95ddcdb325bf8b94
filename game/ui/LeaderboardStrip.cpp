/*
 * Draws the friends' leaderboard beneath a level popup and connects it to the leaderboard manager.
 * install() registers the callbacks; opening a popup then runs attach(), which remembers it and
 * asks for the scores. The manager answers through its hooks, each of which looks up the
 * remembered popup and replaces what the strip showed before. An answer that arrives when the
 * popup is closing or gone is dropped.
 */
#include "game/ui/LeaderboardStrip.h"

#include "engine/actions/Action.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/online/DataSource.h"
#include "game/flow/Screen.h"
#include "game/social/LeaderboardManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/GameWinPopUp.h"
#include "game/ui/LevelPopUp.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kScript = "Lucida Calligraphy.ttf";
constexpr engine::Color3B kBlack{0, 0, 0};
constexpr engine::Color3B kGrey{80, 80, 80};

// One slot for the whole program: the popup attached last receives the answers. It is weak, so
// remembering a popup does not keep it alive.
std::weak_ptr<engine::Node>& current() {
    static std::weak_ptr<engine::Node> popup;
    return popup;
}

PopUp* openPopUp() {
    // The static cast holds because attach() is the only writer and stores nothing but PopUp
    // objects. An expired reference casts to null.
    auto p = std::static_pointer_cast<PopUp>(current().lock());
    return p && !p->isClosing() ? p.get() : nullptr;
}

// Several nodes share one tag, header() alone adding four, so each tag is removed until none is
// found. The background's tag is left out on purpose of staying: it remains behind every state.
void clearStrip(PopUp& p) {
    for (int tag : {LeaderboardStrip::kTagInvitation, LeaderboardStrip::kTagSpinner, LeaderboardStrip::kTagStrip,
                    LeaderboardStrip::kTagMessage})
        while (p.getImage(tag)) p.removeImage(tag);
}

// Heights are fractions of the popup, so negative ones lie below its bottom edge. The caller's tag
// ties the header to the state it belongs to, and clearStrip() removes both together.
void header(PopUp& p, int tag) {
    p.addImage("PopUpStrips.png", {0.2f, -0.07f}, PopUp::ImageStyle().tag(tag).flip());
    p.addImage("PopUpStrips.png", {0.8f, -0.07f}, PopUp::ImageStyle().tag(tag));
    p.addImage("TargetNumberBack.png", {0.5f, -0.07f}, PopUp::ImageStyle().scale(1.3f).tag(tag));
    p.addLabel("Leaderboard", {0.5f, -0.065f}, 45, PopUp::LabelStyle().color(engine::Color3B::white()).tag(tag));
}

void message(PopUp& p, const char* first, const char* second) {
    clearStrip(p);
    header(p, LeaderboardStrip::kTagMessage);
    auto style = PopUp::LabelStyle().font(kScript).color(kBlack).noShadow().tag(LeaderboardStrip::kTagMessage);
    p.addLabel(first, {0.5f, -0.17f}, 30, style);
    p.addLabel(second, {0.5f, -0.24f}, 30, style);
}

// Rows are laid out as columns from left to right in a node of their own, which is then scaled as
// a whole to fit the popup.
void showRows(PopUp& p, const std::vector<LeaderboardRecord>& rows) {
    clearStrip(p);
    const engine::Size bg = p.getBackgroundSize();
    const float colW = 200 * sizeM, colH = 160 * sizeM;
    // The extra 16 is a margin of 8 on either side, matching the 8 in cx below.
    const float width = colW * static_cast<float>(rows.size()) + 16 * sizeM;
    auto strip = engine::Node::create();
    // The columns fit the popup's width (at most six of them).
    const float fit = std::min(1.0f, bg.width / std::max(1.0f, width));
    // With sizeM 1, four rows need 816 points; on a 700-point popup the strip shrinks to about
    // 0.86. A strip that already fits is not enlarged.
    strip->setScale(fit);
    strip->setContentSize({width, colH});
    strip->setAnchorPoint({0.5f, 0.5f});
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    strip->addChild(menu, 5);
    for (size_t i = 0; i < rows.size(); ++i) {
        const LeaderboardRecord& r = rows[i];
        // This is the column's centre: with sizeM 1 the first is at 108 and the second at 308.
        const float cx = 8 * sizeM + colW * (static_cast<float>(i) + 0.5f);
        auto face = engine::Sprite::createWithSpriteFrameName("leaderboard_face.png");
        face->setPosition(cx, colH * 0.5f);
        strip->addChild(face, 0);
        char text[32];
        std::snprintf(text, sizeof text, "%i", r.rank);
        auto rank = engine::Label::createWithTTF(text, "Magic School One.ttf", 65 * sizeM);
        rank->setPosition(cx - colW * 0.36f, colH * 0.78f);
        strip->addChild(rank, 3);
        // A record without a friend shows rank and score but no photo, frame or name plate.
        if (r.fbFriend) {
            engine::SpritePtr photo = r.fbFriend->getPhoto();
            photo->setScale(colH * 0.42f / 64.0f);
            photo->setPosition(cx, colH * 0.58f);
            strip->addChild(photo, 2);
            auto frame = engine::Sprite::createWithSpriteFrameName("WoodPhotoFrame.png");
            const engine::Size fs = frame->getContentSize();
            // The picture is scaled to half the column's height: with colH 160, a frame 100 high
            // gets 0.8. The test avoids dividing by zero for an empty size.
            if (fs.height > 0) frame->setScale(colH * 0.5f / fs.height);
            frame->setPosition(photo->getPosition());
            strip->addChild(frame, 3);
            auto plate = engine::Sprite::createWithSpriteFrameName("TargetNumberBack.png");
            plate->setPosition(cx, colH * 0.22f);
            const engine::Size ps = plate->getContentSize();
            if (ps.width > 0) plate->setScale(colW * 0.8f / ps.width);
            strip->addChild(plate, 2);
            auto name = engine::Label::createWithTTF(r.fbFriend->getFirstName(), kScript, 30 * sizeM);
            name->enableShadow();
            name->setPosition(plate->getPosition());
            // Names vary in length, so the font is fitted to a box slightly narrower than the
            // plate, 0.75 against 0.8 of a column.
            GameManager::fitFontInBox(name.get(), {colW * 0.75f, colH * 0.18f});
            strip->addChild(name, 3);
        }
        std::snprintf(text, sizeof text, "%i", r.score);
        auto score = engine::Label::createWithTTF(text, kScript, 40 * sizeM);
        score->setPosition(cx, colH * 0.06f);
        GameManager::fitFontInBox(score.get(), {colW * 0.8f, colH * 0.16f});
        strip->addChild(score, 3);
        // The player's own column gets no button for giving a life.
        const bool isPlayer = r.fbFriend && r.fbFriend == SocialManager::GetInstance()->getPlayer();
        if (!isPlayer) {
            auto up = engine::Sprite::createWithSpriteFrameName("leaderboard_life.png");
            auto down = engine::Sprite::createWithSpriteFrameName("leaderboard_life.png");
            down->setColor(kGrey);
            auto off = engine::Sprite::createWithSpriteFrameName("leaderboard_life.png");
            off->setColor(kGrey);
            // The callback outlives this loop, so it takes the row number by value and not the
            // record.
            const int row = static_cast<int>(i);
            auto give = engine::MenuItemSprite::create(up, down, off, [row](engine::MenuItem*) {
                PopUp::playSound("ButtonPressed.mp3");
                LeaderboardManager::getInstance()->sendLive(row);
            });
            give->setPosition(cx + colW * 0.34f, colH * 0.8f);
            give->setScale(0.8f);
            // The row number is also part of the tag, which is how disableButton finds this button
            // again.
            menu->addItem(give, 0, LeaderboardStrip::kTagGiveBase + row);
        }
        // Lines stand between columns only, so four rows get three.
        if (i + 1 < rows.size()) {
            auto line = engine::Sprite::createWithSpriteFrameName("leaderboard_line.png");
            line->setPosition(cx + colW * 0.5f, colH * 0.5f);
            strip->addChild(line, 1);
        }
    }
    p.addNode(strip, {0.5f, -0.165f});
    // clearStrip() and disableButton both find the strip by this tag; without it old rows would
    // pile up under new ones.
    strip->setTag(LeaderboardStrip::kTagStrip);
}

} // namespace

void LeaderboardStrip::attach(PopUp& popup) {
    // The popup must be remembered before the request below, because the hooks find their target
    // only through current().
    current() = popup.ptr();
    // The strip's background, under the popup (with the web service on).
    if (DataSource::GetInstance()->isWebServiceOn && !popup.getImage(kTagBackground)) {
        engine::Sprite* back = popup.addImage("leaderboard_scroll.png", {0.5f, -0.165f},
                                              PopUp::ImageStyle().z(1).tag(kTagBackground));
        const engine::Size bs = back->getContentSize();
        // The picture is made 2 percent wider than the popup: for a 700-point popup and a
        // 1000-point picture the scale is 0.714.
        if (bs.width > 0) back->setScale(popup.getBackgroundSize().width * 1.02f / bs.width);
    }
    LeaderboardManager::getInstance()->requestLeaderboardInfo();
}

// Sets the hooks of the popups and of the manager. The callbacks capture no popup and look
// everything up when called, so one installation serves every popup that follows.
void LeaderboardStrip::install() {
    LevelPopUp::setLeaderboardHook([](LevelPopUp& p, int) { attach(p); });
    // currentLevel must still be the level just won when this runs, since it names the cache to
    // delete. A lost level keeps its cached scores.
    PopUp::setEndLeaderboardHook([](PopUp& p) {
        // A won level's cached scores are old now: the strip asks again.
        if (dynamic_cast<GameWinPopUp*>(&p))
            LeaderboardManager::getInstance()->deleteLeaderboardFromLevel(GameManager::GetInstance()->currentLevel);
        attach(p);
    });
    LeaderboardManager::Hooks& h = LeaderboardManager::getInstance()->hooks();
    h.currentLevel = [] { return GameManager::GetInstance()->currentLevel; };
    // This uses the same test as the drawing hooks, so a closing popup already counts as not open.
    h.popUpOpen = [] { return openPopUp() != nullptr; };
    h.showLoggedOut = [] {
        PopUp* p = openPopUp();
        if (!p) return;
        clearStrip(*p);
        header(*p, kTagInvitation);
        auto style = PopUp::LabelStyle().font(kScript).color(kBlack).noShadow().anchor({0, 0.5f}).tag(kTagInvitation);
        p->addLabel("Connect to Facebook", {0.05f, -0.13f}, 30, style);
        p->addLabel("to see your friends scores!", {0.05f, -0.2f}, 30, style);
        engine::MenuItem* login = p->addButton("FacebookButton.png", "FacebookButton.png", {0.85f, -0.19f},
                                               [](engine::Node*) { LeaderboardManager::getInstance()->facebookLogin(); });
        // The button sits in the popup's menu, out of clearStrip()'s reach; this tag lets
        // showSpinner take it away.
        login->setTag(kTagInvitation);
    };
    h.showSpinner = [] {
        PopUp* p = openPopUp();
        if (!p) return;
        clearStrip(*p);
        while (p->getMenu()->getChildByTag(kTagInvitation)) p->getMenu()->removeChildByTag(kTagInvitation);
        engine::Sprite* s = p->addImage("Loading.png", {0.5f, -0.165f}, PopUp::ImageStyle().scale(0.7f).tag(kTagSpinner));
        // One turn takes 1.5 seconds, repeated until the next answer removes the sprite through
        // clearStrip().
        s->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.5, 360)));
    };
    h.showRows = [](const std::vector<LeaderboardRecord>& rows) {
        // Rows that come too late for an open popup are ignored here, as are the messages below.
        if (PopUp* p = openPopUp()) showRows(*p, rows);
    };
    h.showBeTheFirst = [] {
        if (PopUp* p = openPopUp()) message(*p, "Be the first of your friends", "to complete this level!");
    };
    h.showConnectionError = [] {
        if (PopUp* p = openPopUp()) message(*p, "Please check your internet connection", "and try again later.");
    };
    // The tag passed in is a row number, to which kTagGiveBase is added just as in showRows().
    h.disableButton = [](int tag) {
        PopUp* p = openPopUp();
        engine::Node* strip = p ? p->getImage(kTagStrip) : nullptr;
        // Any other state, such as the spinner or a message, has no strip and so no button to
        // disable.
        if (!strip) return;
        // The menu carries no tag of its own, so it is recognised by type among the strip's
        // children.
        for (const auto& c : strip->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(c.get()))
                if (auto* b = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(kTagGiveBase + tag))) b->setEnabled(false);
    };
}
