/*
 * Builds the popup for GameManager's current level and carries its taps through to the start of
 * the level. Construction makes only the frame; initPopUp then picks the booster mode, drops
 * choices that are out of stock, and adds the nodes under tags, by which later updates find them
 * again. The booster choices are written straight into GameManager, so they outlive the popup.
 * Taps pass through acceptsTaps, which lets nothing in while a level is starting, the popup is
 * closing or a small popup lies on top. Closing without playing over a level screen leads back to
 * the world map.
 */
#include "game/ui/LevelPopUp.h"

#include "game/bridge/FacebookCaller.h"

#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/GeneralCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/Tutorial.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"
#include "game/ui/Notice.h"

#include <cstdio>
#include <string>

using namespace engine;

namespace {

constexpr const char* kScriptFont = "Lucida Calligraphy.ttf";
constexpr const char* kNumberFont = "Arial-BoldMT.ttf";
constexpr Color3B kBrown{92, 51, 23};
constexpr Color3B kHeading{132, 72, 0};
constexpr int kBatLevel = 10;

// One booster's inventory item, picture and three positions. The positions are fractions of the
// popup: button for the tap area and picture, badge for the count or the lock, mark for the
// selected sign.
struct BoosterRow {
    int item;
    const char* picture;
    Vec2 button, badge, mark;
};
// What a tap on a booster with none in stock says.
constexpr const char* kNoneLeft[3] = {
    "No magic books left. Win more as level prizes and daily gifts!",
    "No fire and crystal packs left. Win more as level prizes and daily gifts!",
    "No bats left. Win more as level prizes and daily gifts!",
};

// Indexed by LevelPopUp::Booster, as is kNoneLeft, so the rows must stay in the order magic book,
// fire and crystal, bat. A swapped row would count one item and select another.
constexpr BoosterRow kBoosters[3] = {
    {ItemMagicBook, "BoosterMagicBook.png", {0.25f, 0.32f}, {0.18f, 0.39f}, {0.3f, 0.27f}},
    {ItemFireCrystalBall, "BoosterFireAndCrystal.png", {0.5f, 0.32f}, {0.43f, 0.39f}, {0.55f, 0.27f}},
    {ItemBat, "BoosterBat.png", {0.75f, 0.32f}, {0.68f, 0.39f}, {0.8f, 0.27f}},
};

// What one kind of mission shows: the icon and tint go on the round button and again in the
// explanation, where the level's limiter picks between the moves and time texts.
struct Mission {
    const char* icon;
    Color3B tint;
    const char* title;
    const char* moves;
    const char* time;
};
// Ordered by mission number less one; missionOf relies on exactly six entries.
const Mission kMissions[6] = {
    {"MissionScore.png", {0, 255, 0}, "Score Level", "Reach the target score before you run out of moves!",
     "Reach the target score before you run out of time!"},
    {"MissionSpiderWeb.png", {0, 0, 255}, "Spider Web Level",
     "Clear all the spider webs and reach the target score before you run out of moves!",
     "Clear all the spider webs and reach the target score before you run out of time!"},
    {"MissionPotions.png", {255, 0, 255}, "Potion Level",
     "Bring down all potions and reach the target score before you run out of moves!",
     "Bring down all potions and reach the target score before you run out of time!"},
    {"MissionEnemies.png", {255, 128, 0}, "Enemy Level",
     "Defeat all enemies and reach the target score before you run out of moves!",
     "Defeat all enemies and reach the target score before you run out of time!"},
    {"MissionIce.png", {200, 200, 200}, "Ice Level",
     "Remove all the Ice and reach the target score before you run out of moves!",
     "Remove all the Ice and reach the target score before you run out of time!"},
    {"MissionOrder.png", {246, 166, 201}, "Collection Level",
     "Collect all the requested items and reach the target score before you run out of moves!",
     "Collect all the requested items and reach the target score before you run out of time!"},
};

// Missions 1 to 6 map to entries 0 to 5. Any other number falls back to the score mission, so 0 or
// 7 gives "Score Level" instead of reading outside the table.
const Mission& missionOf(int level) {
    const int m = LevelDesign::getLevelMission(level);
    return kMissions[m >= 1 && m <= 6 ? m - 1 : 0];
}

// A function-local static is built on first use, so the hook can be set at any point of start-up,
// whatever the order in which other globals are initialised. Until it is set it is empty and tests
// false.
LevelPopUp::LeaderboardHook& leaderboardHook() {
    static LevelPopUp::LeaderboardHook hook;
    return hook;
}

// Returns a reference into GameManager, so callers both read and write the choice through it. An
// index other than 0 or 1 ends up at the bat; range checks are the caller's job.
bool& choiceOf(int index) {
    GameManager* gm = GameManager::GetInstance();
    switch (index) {
    case LevelPopUp::MagicBook: return gm->magicBookSelected;
    case LevelPopUp::FireCrystal: return gm->fireCrystalSelected;
    default: return gm->batSelected;
    }
}

// The format must contain exactly one int conversion. Results longer than 63 characters are cut
// off, which the short captions used here don't reach.
std::string format(const char* fmt, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// A title on a plate stays inside it.
void fitOnPlate(Label* label, const Sprite* plate, float sx, float sy) {
    // Content size leaves out the scale the plate is drawn at, so the caller passes the same scale
    // again. A plate 400 wide drawn at 0.6 leaves the title 400 * 0.6 * 0.88 = 211.2.
    if (!label || !plate) return;
    const Size p = plate->getContentSize();
    GameManager::fitFontInBox(label, {p.width * sx * 0.88f, p.height * sy * 0.8f});
}

// The small titled popups on top of this one (explanation, booster locked).
std::shared_ptr<PopUp> smallPopUp(const std::string& title, float titleSize, float y) {
    auto p = PopUp::create(0.55f, PopUp::StyleSmall, PopUp::OpenFromTop);
    // An unbuilt popup is returned as it is, not as null, so callers have to test isBuilt again
    // before adding their own content.
    if (!p->isBuilt()) return p;
    p->addImage("PopUpStrips.png", {0.19f, y}, PopUp::ImageStyle().scale(0.5f, 1).flip());
    p->addImage("PopUpStrips.png", {0.8f, y}, PopUp::ImageStyle().scale(0.6f, 1));
    Sprite* plate = p->addImage("TargetNumberBack.png", {0.491f, y}, PopUp::ImageStyle().scale(1.8f));
    Label* t = p->addLabel(title, {0.49f, y + 0.01f}, titleSize, Color3B::white());
    fitOnPlate(t, plate, 1.8f, 1.8f);
    return p;
}

} // namespace

void LevelPopUp::setLeaderboardHook(LeaderboardHook hook) { leaderboardHook() = std::move(hook); }

std::shared_ptr<LevelPopUp> LevelPopUp::create(float heightFraction) {
    // Two steps, because initPopUp calls weak_from_this, which gives an empty pointer inside a
    // constructor, before a shared_ptr owns the object.
    auto p = make<LevelPopUp>(heightFraction);
    p->initPopUp();
    return p;
}

LevelPopUp::LevelPopUp(float heightFraction) : PopUp(heightFraction, StyleBig, OpenFromTop) {}

bool LevelPopUp::isChosen(Booster b) { return choiceOf(b); }

int LevelPopUp::countOf(Booster b) { return SaveGame::GetInstance()->getBoosterQuantity(kBoosters[b].item); }

void LevelPopUp::initPopUp() {
    GameManager* gm = GameManager::GetInstance();
    level_ = gm->currentLevel;
    started_ = false;
    // The level number is set even when the frame could not be built; the booster mode then stays
    // at Choose and GameManager's choices are left untouched.
    if (!isBuilt()) return;
    const bool secret = level_ > SaveGame::kSecretLevelBase;
    std::weak_ptr<Node> weak = weak_from_this();
    // The popup owns its buttons and the buttons own their actions, so a strong pointer in an
    // action would keep the popup alive for good. Each action locks the weak pointer when tapped
    // and does nothing if the popup is gone.
    auto self = [weak]() -> LevelPopUp* {
        auto p = weak.lock();
        return p ? static_cast<LevelPopUp*>(p.get()) : nullptr;
    };

    // 1-2. Close button, title.
    addCloseButton(CloseUp);
    addImage("PopUpStrips.png", {0.25f, 0.9f}, ImageStyle().flip());
    addImage("PopUpStrips.png", {0.75f, 0.9f});
    Sprite* plate = addImage("TargetPlaceHolder.png", {0.5f, 0.9f}, ImageStyle().scale(0.6f, 1));
    // Secret levels are numbered from just above kSecretLevelBase: base + 3 reads "Special 3".
    // Ordinary levels show the number getWorldLevel gives.
    const std::string title = secret ? format("Special %i", level_ - SaveGame::kSecretLevelBase)
                                     : format("Level %i", GameManager::getWorldLevel(level_));
    Label* titleLabel = addLabel(title, {0.5f, 0.905f}, 53, LabelStyle().color(Color3B::white()).tag(kTagTitle));
    fitOnPlate(titleLabel, plate, 0.6f, 1);

    // Target, or the best score once the target is reached.
    Sprite* scorePlate = addImage("TargetPlaceHolder.png", {0.5f, 0.55f}, ImageStyle().scale(1.3f, 1));
    const int best = gm->getLevelHighScore(level_);
    const int target = LevelDesign::getTargetScore(level_);
    // Reaching the target exactly counts as reached: with a target of 5000, a best of 4999 shows
    // "Target: 5000" and a best of 5000 shows "HighScore: 5000".
    const std::string score = best < target ? format("Target: %i", target) : format("HighScore: %i", best);
    Label* scoreLabel = addLabel(score, {0.55f, 0.55f}, 50, LabelStyle().color(Color3B::white()).tag(kTagScoreLabel));
    if (scoreLabel && scorePlate) {
        // Right of the small star, inside the plate.
        const Size p = scorePlate->getContentSize();
        GameManager::fitFontInBox(scoreLabel, {p.width * 1.3f * 0.7f, p.height * 0.8f});
    }

    // The stars earned, and the next one to earn beside the target.
    const int stars = gm->getLevelStars(level_);
    const char* starPictures[3] = {"Star1.png", "Star2.png", "Star3.png"};
    const Vec2 starAt[3] = {{0.25f, 0.725f}, {0.5f, 0.75f}, {0.75f, 0.725f}};
    const float starTurn[3] = {-20, 0, 20};
    for (int i = 0; i < 3; ++i) {
        ImageStyle st = ImageStyle().rotation(starTurn[i]).tag(kTagStarBase + i);
        // Stars not yet earned are darkened. With one star earned, index 0 keeps its colours and 1
        // and 2 get the tint.
        if (i >= stars) st.tint(kPressedTint);
        addImage(starPictures[i], starAt[i], st);
    }
    // Picks the star after those earned: 0 gives Star1, 1 gives Star2, and 2 or 3 give Star3, so a
    // fully won level goes on showing the third.
    addImage(starPictures[stars <= 0 ? 0 : stars == 1 ? 1 : 2], {0.25f, 0.56f},
             ImageStyle().scale(0.5f).tag(kTagNextStar));

    // The boosters' heading.
    // The strips end short of the heading.
    addImage("PopUpStrips.png", {0.2f, 0.465f}, ImageStyle().scale(0.62f, 1).flip());
    addImage("PopUpStrips.png", {0.8f, 0.465f}, ImageStyle().scale(0.62f, 1));
    Label* heading = addLabel("Select Boosters", {0.5f, 0.465f}, 50, LabelStyle().color(kHeading).noShadow());
    GameManager::fitFontInBox(heading, {getBackgroundSize().width * 0.38f, getBackgroundSize().height * 0.08f});

    // Which boosters this level lets the player take.
    if (level_ == kBatLevel) mode_ = BatOnly;
    else if (Tutorial::haveTutorial()) mode_ = AllLocked;
    else mode_ = Choose;
    // On the bat level the choices are forced rather than carried over: the other two boosters are
    // switched off, and the bat is preselected with its tutorial pending if there is one in stock.
    if (mode_ == BatOnly) {
        gm->magicBookSelected = false;
        gm->fireCrystalSelected = false;
        if (countOf(Bat) > 0) {
            gm->batSelected = true;
            gm->batTutorialPending = true;
        } else {
            gm->batSelected = false;
            gm->batTutorialPending = false;
        }
    }
    // A choice whose boosters are all spent is dropped.
    for (int i = 0; i < 3; ++i)
        if (countOf(static_cast<Booster>(i)) <= 0) setChosen(i, false);

    // 6-7. Badges, counts, marks and the booster buttons.
    for (int i = 0; i < 3; ++i) {
        const BoosterRow& row = kBoosters[i];
        const bool locked = mode_ == AllLocked || (mode_ == BatOnly && i != Bat);
        // With no bat in stock on the bat level, the picture stands without a button, so it can't
        // be tapped.
        const bool plainBat = mode_ == BatOnly && i == Bat && countOf(Bat) <= 0;
        if (!plainBat) {
            ButtonAction action;
            if (locked) {
                // A locked booster keeps a live button: the tap explains why it can't be taken
                // instead of being ignored.
                action = [self](Node*) {
                    if (LevelPopUp* p = self()) p->showBoosterLockedPopUp();
                };
            } else {
                // The index is captured by value; the loop variable is gone by the time the button
                // is tapped.
                action = [self, i](Node*) {
                    if (LevelPopUp* p = self()) p->toggleBooster(i);
                };
            }
            addButton("BlueSquare.png", "BlueSquare.png", row.button, action, ButtonStyle().tag(kTagButtonBase + i));
        }
        ImageStyle pic = ImageStyle().tag(kTagPictureBase + i);
        if (locked) pic.tint(kLockedPicture);
        addImage(row.picture, row.button, pic);

        ImageStyle badgeStyle = ImageStyle().scale(0.9f).z(kImageZ + 1).tag(kTagBadgeBase + i);
        if (locked) badgeStyle.tint(kLockedCount);
        addImage("RedBoosterNotifier1.png", row.badge, badgeStyle);
        Label* count = addLabel(format("%i", countOf(static_cast<Booster>(i))), row.badge, 30,
                                LabelStyle().font(kNumberFont).color(locked ? kLockedCount : Color3B::white())
                                    .z(kLabelZ + 1).tag(kTagCountBase + i));
        if (Node* badge = getImage(kTagBadgeBase + i))
            GameManager::fitFontInBox(count, {badge->getContentSize().width * 0.75f,
                                              badge->getContentSize().height * 0.75f});
        // The tags count downwards from -1000, so the three marks have -1000, -1001 and -1002.
        // updateBoosterLabel looks them up with the same subtraction.
        addImage("Plus.png", {row.badge.x + 0.12f, 0.27f}, ImageStyle().z(kImageZ + 1).tag(kTagPlusBase - i));
        if (locked) {
            // Not open yet on this level: a lock in place of the count, so
            // that it does not read as "none left".
            const float unit = 9 * sizeM;
            NodePtr lock = makeLock(unit);
            lock->setTag(kTagLockBase + i);
            addNode(lock, row.badge, kImageZ + 2);
        }
        // Comes after the count, badge, plus, picture and button have been added, because it finds
        // them by tag and skips what isn't there yet.
        updateBoosterLabel(i);
        // A choice kept from an earlier level gets its mark back here.
        if (!locked && isChosen(static_cast<Booster>(i))) showSelectedMark(i, true);
    }

    // The mission, explained on a tap.
    const Mission& m = missionOf(level_);
    addImage("MissionButtonWhite.png", {0.175f, 0.15f}, ImageStyle().tint(m.tint).z(6));
    addImage(m.icon, {0.175f, 0.15f}, ImageStyle().z(7));
    addButton("MissionButtonFront.png", "MissionButtonFront.png", {0.175f, 0.15f},
              [self](Node*) {
                  if (LevelPopUp* p = self()) p->explainLevel();
              },
              ButtonStyle().tag(kTagMission));

    // Play.
    addButton("ButtonPlay.png", "ButtonPlay.png", {0.5f, 0.15f},
              [self](Node*) {
                  if (LevelPopUp* p = self()) p->play();
              },
              ButtonStyle().caption("Play", 85).tag(kTagPlay));

    // The map's reveal is over once a level is offered; the leaderboard.
    gm->unlockAnimationPending = false;
    // Called last, so the hook receives a popup whose own content is complete.
    if (leaderboardHook()) leaderboardHook()(*this, level_);
}

// ------------------------------------------------------------------ boosters

// A padlock drawn in plain shapes, `unit` points to a stroke: a gold body
// with a dark keyhole under a shackle. Centred on its position.
NodePtr LevelPopUp::makeLock(float unit) {
    // All measures are multiples of unit: the body is 4.4 by 3.4 and the shackle rises 2.6 above
    // it, so the whole lock is 6 units high and the centre anchor fits the real outline.
    const Color4B gold{232, 184, 64, 255}, shade{120, 82, 20, 255}, dark{40, 24, 8, 255};
    auto lock = Node::create();
    const float w = 4.4f * unit, h = 3.4f * unit;
    lock->setContentSize({w, h + 2.6f * unit});
    auto part = [&](Color4B c, float x, float y, float pw, float ph) {
        auto r = LayerColor::create(c, pw, ph);
        r->setPosition(x, y);
        lock->addChild(r);
    };
    // Shackle: two posts and a bar.
    part(shade, 0.7f * unit, h - 0.2f * unit, 0.8f * unit, 2.2f * unit);
    part(shade, w - 1.5f * unit, h - 0.2f * unit, 0.8f * unit, 2.2f * unit);
    part(shade, 0.7f * unit, h + 1.8f * unit, w - 1.4f * unit, 0.8f * unit);
    // Body, its rim and the keyhole.
    part(shade, 0, 0, w, h);
    // Inset by a quarter unit on each side, so the darker rectangle behind it remains visible as a
    // rim.
    part(gold, 0.25f * unit, 0.25f * unit, w - 0.5f * unit, h - 0.5f * unit);
    part(dark, w / 2 - 0.4f * unit, 0.7f * unit, 0.8f * unit, 1.6f * unit);
    lock->setAnchorPoint({0.5f, 0.5f});
    return lock;
}

// started_ blocks a second Play tap while the level is being opened; the last condition keeps taps
// from reaching this popup under an open explanation.
bool LevelPopUp::acceptsTaps() const { return !started_ && !isClosing() && !isAnyPopUpOpen(); }

void LevelPopUp::setChosen(int index, bool on) {
    choiceOf(index) = on;
    // Dropping the bat also drops its pending tutorial, except on the bat level, where initPopUp
    // has already set the flag according to the stock.
    if (index == Bat && !on && mode_ != BatOnly) GameManager::GetInstance()->batTutorialPending = false;
}

void LevelPopUp::showSelectedMark(int index, bool on) {
    const int tag = kTagSelectedBase + index;
    // Removing first means that repeated calls can't stack two marks under the same tag, and
    // switching off is simply the removal alone.
    removeImage(tag);
    if (on) addImage("BoosterSelected.png", kBoosters[index].mark, ImageStyle().z(kImageZ + 2).tag(tag));
}

void LevelPopUp::toggleBooster(int index) {
    // The range check guards the lookups in kNoneLeft and kBoosters further down.
    if (index < 0 || index > 2 || !acceptsTaps()) return;
    GameManager* gm = GameManager::GetInstance();
    // A spent booster stays tappable: the tap forces the choice off and tells where more come
    // from.
    if (countOf(static_cast<Booster>(index)) <= 0) {
        choiceOf(index) = false;
        playSound(kSoundButton);
        Notice::show(kNoneLeft[index]);
        return;
    }
    playSound(kSoundButton);
    const bool on = !choiceOf(index);
    choiceOf(index) = on;
    if (index == Bat) gm->batTutorialPending = !gm->batTutorialPending;
    showSelectedMark(index, on);
}

void LevelPopUp::updateBoosterLabel(int index) {
    if (index < 0 || index > 2) return;
    const int count = countOf(static_cast<Booster>(index));
    const bool some = count >= 1;
    // The count shows "0" too, and a spent booster is greyed; there is no
    // shop behind a "+", so none is shown.
    const bool locked = mode_ == AllLocked || (mode_ == BatOnly && index != Bat);
    // The count label is found through getImage by its tag. A missing node gives null, the cast of
    // null is null again, and the update is skipped.
    if (auto* label = dynamic_cast<Label*>(getImage(kTagCountBase + index))) {
        label->setString(format("%i", count));
        label->setVisible(!locked);
    }
    if (Node* badge = getImage(kTagBadgeBase + index)) badge->setVisible(!locked);
    if (Node* plus = getImage(kTagPlusBase - index)) plus->setVisible(false);
    // Locked boosters are left out so that their darker tint from initPopUp isn't overwritten by
    // white or the spent grey.
    if (Node* picture = getImage(kTagPictureBase + index); picture && !locked)
        picture->setColor(some ? Color3B::white() : kSpentPicture);
    // The button can be absent, as on the bat level without bats, so the menu, the item and its
    // image are each tested before the colour is set.
    if (auto* button = getMenu() ? dynamic_cast<MenuItemSprite*>(getMenu()->getChildByTag(kTagButtonBase + index))
                                 : nullptr;
        button && button->getNormalImage() && !locked)
        button->getNormalImage()->setColor(some ? Color3B::white() : kSpentPicture);
}

// ---------------------------------------------------------------- sub-popups

bool LevelPopUp::isAnyPopUpOpen() const {
    for (const auto* w : {&explanation_, &boosterLocked_}) {
        // A live pointer alone isn't enough: something else may still hold a small popup that has
        // already been taken off the screen, so it must have a parent too.
        auto p = w->lock();
        if (p && p->getParent()) return true;
    }
    return false;
}

void LevelPopUp::explainLevel() {
    if (!acceptsTaps()) return;
    playSound(kSoundButton);
    const Mission& m = missionOf(level_);
    auto p = smallPopUp(m.title, 54, 0.88f);
    if (!p->isBuilt()) return;
    p->addCloseButton(CloseUp);
    p->addImage("MissionButtonWhite.png", {0.38f, 0.6f}, ImageStyle().tint(m.tint));
    p->addImage(m.icon, {0.38f, 0.6f});
    p->addImage("MissionButtonFront.png", {0.38f, 0.6f});
    p->addLabel("+", {0.5f, 0.6f}, 50, LabelStyle().font(kScriptFont).color(kBrown).noShadow());
    // Limiter 1 means the level runs against time; any other value is explained as a limit on
    // moves.
    const bool time = LevelDesign::getLevelLimiter(level_) == 1;
    p->addImage(time ? "SellHourGlass.png" : "Sell5Moves.png", {0.62f, 0.6f});
    // The words hang from just under the pictures and keep clear of the
    // frame below: two or three lines, shrunk when they would not fit.
    const float width = p->getBackgroundSize().width * 0.8f;
    // Anchored at its top edge, the text grows downwards from 0.42 of the height. With at most 0.3
    // allowed below, it ends no lower than 0.12.
    Label* words = p->addLabel(time ? m.time : m.moves, {0.5f, 0.42f}, 25,
                               LabelStyle().font(kScriptFont).color(kBrown).noShadow().anchor({0.5f, 1}).wrap({width, 0}));
    GameManager::fitFontInBox(words, {width, p->getBackgroundSize().height * 0.3f});
    addChild(p, kSubPopUpZ, kTagExplanation);
    // Only a weak pointer is kept; being a child of this popup is what keeps the explanation
    // alive, and once it is gone taps are accepted again.
    explanation_ = p;
}

void LevelPopUp::showBoosterLockedPopUp() {
    if (!acceptsTaps()) return;
    playSound(kSoundButton);
    auto p = smallPopUp("Booster Locked", 48, 0.85f);
    if (!p->isBuilt()) return;
    p->addLabel("This booster is not available yet!\nKeep playing to unlock it!", {0.483f, 0.575f}, 30,
                LabelStyle().font(kScriptFont).color(kBrown).noShadow());
    p->addOkCloseButton(CloseUp, 0.25f);
    addChild(p, kSubPopUpZ, kTagBoosterLocked);
    boosterLocked_ = p;
}

// ---------------------------------------------------------------------- play

void LevelPopUp::play() {
    if (!acceptsTaps()) return;
    // Set before anything else happens, so that further taps are refused and a removal of the
    // popup during the scene change doesn't send the player to the map.
    started_ = true;
    playSound(kSoundButton);
    LifeClock::checkLifes();
    if (SaveGame::GetInstance()->getLives() < 1) {
        // Released again, so Play can be tapped once more after lives arrive, and closing the
        // popup still counts as not having played.
        started_ = false;
        // Out of lives with a social session: the Java side offers to ask friends.
        if (FacebookCaller::isLoggedIn()) FacebookCaller::tryRequestLives();
        return;
    }
    openGameLayer();
}

void LevelPopUp::openGameLayer() {
    GameManager* gm = GameManager::GetInstance();
    // When the popup lies over a running level, that level's touch handlers are removed before the
    // scene is replaced. From the world map there is nothing to remove.
    if (gm->inGameLayer())
        if (Node* level = gm->getGameLayer()) Director::getInstance().getTouchDispatcher().removeAllFor(level);
    GeneralCaller::setLevel(level_);
    // The level number has to be in place before runSceneWithID, which is given only the scene and
    // not the level.
    gm->currentLevel = level_;
    gm->runSceneWithID(SceneGame);
    if (gm->currentScene != SceneGame) {
        // The level could not be built: the popup stays and Play works again.
        CorvelLog::uLog("[Level PopUp] level %d could not start", level_);
        started_ = false;
    }
}

void LevelPopUp::removingPopUp() {
    // Decided before the base class removes the popup. Closing a Retry popup over a level gives
    // true; after a successful Play started_ is true and the new level is left alone.
    const bool backToMap = !started_ && GameManager::GetInstance()->inGameLayer();
    // The base removal may release the last other owner, so this pointer keeps the object alive
    // until the function has returned.
    auto keep = weak_from_this().lock();
    PopUp::removingPopUp();
    if (backToMap) GameManager::GetInstance()->loadWorldMap();
}
