/*
 * Lets the player turn over one of nine cards for a booster, and links the popup to the world map
 * and the web service. initPopUp chooses between the cards, the come-back clock and a question to
 * the server. A press on a card runs through chanceButton, which either pays at once or waits for
 * the server under a timer; answer, refusal and timeout end in givePrize or cancelPrize. chosen_,
 * chosenIndex_ and prizeGiven_ hold the state of the pick and keep it to one prize. Server answers
 * come in through GiftTarget, which looks the popup up on the map for each call, so a closed popup
 * is simply not found.
 */
#include "game/ui/DailyGift.h"

#include "engine/actions/Action.h"
#include "engine/core/Layer.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/online/DataSource.h"
#include "game/online/OnlineTargets.h"
#include "game/online/WebService.h"
#include "game/progress/SaveGame.h"
#include "game/ui/WorldMap.h"

#include <cstdio>

using namespace engine;

namespace {

constexpr Color3B kBrown{92, 51, 23};
constexpr const char* kLetters = "Lucida Calligraphy.ttf";
// Fractions of the popup, row by row from the top left. Position p, counted from 1, uses entry p -
// 1: card 5 lies at {0.5, 0.47}, the middle of the grid.
constexpr Vec2 kPositions[DailyGiftRules::kCards] = {{0.25f, 0.64f}, {0.5f, 0.64f}, {0.75f, 0.64f},
                                                     {0.25f, 0.47f}, {0.5f, 0.47f}, {0.75f, 0.47f},
                                                     {0.25f, 0.3f},  {0.5f, 0.3f},  {0.75f, 0.3f}};
// The subtitle on its plate, above the cards' top row and clear of it.
constexpr float kSubtitleY = 0.8f;
constexpr double kSpinSeconds = 1.5;

// Whether the last pick that waited for the server ran out of time; kept
// beyond the popup, so a late answer finds it after the popup closed.
bool lastPickTimedOut = false;

bool webServiceOn() { return DataSource::GetInstance()->isWebServiceOn; }

// Null when the map is not the current screen or its layer is not a WorldMap, so callers have to
// test the result.
WorldMap* worldMap() {
    GameManager* gm = GameManager::GetInstance();
    if (!gm->inWorldMap()) return nullptr;
    return dynamic_cast<WorldMap*>(gm->getWorldMapLayer());
}

// Finds the popup by its tag at the moment of the call instead of keeping a pointer, which could
// outlive the popup.
DailyGift* openGift() {
    WorldMap* map = worldMap();
    return map ? dynamic_cast<DailyGift*>(map->getChildByTag(WorldMap::kTagDailyGiftPopUp)) : nullptr;
}

void refreshMapCount() {
    if (WorldMap* map = worldMap()) map->updateDailyGiftLabel();
}

// Turns without end, one full circle in 1.5 seconds. Serves both the wait for the server's timer
// and the wait after a pick.
std::shared_ptr<Sprite> spinner() {
    auto s = Sprite::createWithSpriteFrameName("Loading.png");
    s->runAction(RepeatForever::create(RotateBy::create(kSpinSeconds, 360)));
    return s;
}

// The web service's answers to a pick, handed to the open popup.
class GiftTarget final : public DailyGiftTarget {
public:
    bool isWorldMapShown() override { return worldMap() != nullptr; }
    bool isGiftPopUpOpen() override { return openGift() != nullptr; }
    // Reads the file's own flag, not the popup's timedOut_, because the popup may be gone when the
    // answer arrives.
    bool checkTimeOut() override { return lastPickTimedOut; }
    void cancelPrize() override {
        if (DailyGift* g = openGift()) g->cancelPrize();
    }
    void givePrize() override {
        if (DailyGift* g = openGift()) g->givePrize();
    }
    // The clamp makes the narrowing to int lossless: a count of 3,000,000,000 would not fit a
    // 32-bit int. The sign is kept, and the sign is what later decides between clock and cards.
    void checkTimeRemainingCallback(int64_t seconds) override {
        if (WorldMap* map = worldMap()) map->checkTimeRemainingCallback(static_cast<int>(
                                            std::clamp<int64_t>(seconds, -DailyGiftRules::kDay, DailyGiftRules::kDay)));
    }
};

} // namespace

std::shared_ptr<DailyGift> DailyGift::create() {
    auto p = make<DailyGift>();
    p->initPopUp();
    return p;
}

DailyGift::DailyGift() : PopUp(0.5f, StyleBig, OpenFromTop) {}

// Decides the content once, in order of precedence: a pack in hand shows the cards whatever the
// clock says, and the server is asked only when no pack is left and the gift is due by the
// device's own reckoning.
void DailyGift::initPopUp() {
    if (!isBuilt()) return;
    playSound(kSoundButton);
    addCloseButton(CloseUp);
    addImage("PopUpStrips.png", {0.2f, 0.92f}, ImageStyle().flip());
    addImage("PopUpStrips.png", {0.78f, 0.92f});
    addImage("TargetNumberBack.png", {0.5f, 0.92f}, ImageStyle().scale(2));
    addLabel("Daily Gift!", {0.5f, 0.925f}, 60, Color3B::white());

    SaveGame* save = SaveGame::GetInstance();
    if (save->getGiftPack() > 0) {
        // checkTimeRemaining answers true when the gift is due, so the negated test below it means
        // that the player still has to wait.
        buildDailyGift();
    } else if (!checkTimeRemaining()) {
        buildComebackTomorrow();
    } else if (webServiceOn()) {
        checkDailyGiftInServer();
    } else {
        // Without the web service the device grants the pack itself. It is flushed before the
        // cards appear, so a player who closes the popup without a pick finds the pack, and with
        // it the cards, at the next opening.
        save->setUpGiftPack(1);
        save->flush();
        refreshMapCount();
        buildDailyGift();
    }
}

// Takes away the parts that differ between the contents and stops the clock; title, strips and
// close button stay. Each builder calls it first, because a server answer can replace the content
// of a popup already on screen.
void DailyGift::clearContent() {
    for (int tag : {kTagText, kTagClock, kTagSpinner, kTagNoInternet}) removeImage(tag);
    unschedule(kClockKey);
}

void DailyGift::buildDailyGift() {
    clearContent();
    addImage("PopDetailLong.png", {0.5f, kSubtitleY});
    addLabel("Choose one Mysterious Gift\n to win a free booster!", {0.5f, kSubtitleY}, 30,
             LabelStyle().font(kLetters).color(kBrown).noShadow().tag(kTagText));
    // The button's tag is the position, 1 to 9, and comes back through chanceButton, so these tags
    // must stay in step with kPositions and cards_.
    for (int p = 1; p <= DailyGiftRules::kCards; ++p) {
        addButton("SellBackgroundBooster.png", "SellBackgroundBooster.png", kPositions[p - 1],
                  [this](Node* sender) { chanceButton(sender->getTag()); }, ButtonStyle().tag(p));
        // The face-down mark, below the card that turns over onto it.
        addLabel("?", kPositions[p - 1], 100, LabelStyle().color(Color3B::white()).z(kLabelZ));
    }
    randomizeDailyGift();
}

// Rolls all nine gifts before the pick and lays their faces, hidden, over the buttons. What the
// other eight cards show after the pick is therefore what they really held.
void DailyGift::randomizeDailyGift() {
    cards_ = DailyGiftRules::rollCards();
    for (int p = 1; p <= DailyGiftRules::kCards; ++p) {
        const GiftCard& card = cards_[static_cast<size_t>(p - 1)];
        auto back = Sprite::createWithSpriteFrameName("SellBackgroundBooster.png");
        const Size size = back->getContentSize();
        auto picture = Sprite::createWithSpriteFrameName(card.picture);
        picture->setPosition(size.width / 2, size.height / 2);
        back->addChild(picture, 1);
        // An empty badge name means no badge. The first character is read directly, so the pointer
        // itself must not be null.
        if (*card.badge) {
            auto badge = Sprite::createWithSpriteFrameName(card.badge);
            badge->setPosition(size.width * 0.7f, size.height * 0.25f);
            back->addChild(badge, 2);
        }
        back->setVisible(false);
        back->setTag(kTagCardBase + p);
        // A plain pointer without ownership: givePrize uses it later, so the card must stay in the
        // popup until then.
        cardNodes_[static_cast<size_t>(p - 1)] = back.get();
        addNode(back, kPositions[p - 1], kLabelZ + 1);
    }
}

void DailyGift::buildComebackTomorrow() {
    clearContent();
    addLabel("Time remaining for \n the next gift:", {0.5f, 0.75f}, 40,
             LabelStyle().font(kLetters).color(kBrown).noShadow().tag(kTagText));
    addImage("TargetNumberBack.png", {0.5f, 0.58f}, ImageStyle().scale(2, 1.5f));
    addImage("SellHourGlass.png", {0.25f, 0.58f});
    addLabel("", {0.4f, 0.58f}, 50,
             LabelStyle().color(Color3B::white()).anchor({0, 0.5f}).tag(kTagClock));
    // Fills the label now; it was created empty and would otherwise stay so until the first tick.
    updateClock();
    schedule([this](float) { updateClock(); }, 1.0, kClockKey);
}

// Does nothing when the clock label is not there. Zero seconds still shows as a time; the wait
// ends only when the remainder turns negative.
void DailyGift::updateClock() {
    auto* clock = dynamic_cast<Label*>(getImage(kTagClock));
    if (!clock) return;
    const int64_t remaining = DailyGiftRules::secondsRemainingNow();
    if (remaining < 0) {
        clock->setString("Time's Up");
        // The timer stops before playAgainButton closes this popup, and the return keeps the rest
        // of the method off a popup that is closing.
        unschedule(kClockKey);
        playAgainButton();
        return;
    }
    clock->setString(DailyGiftRules::clockText(remaining));
}

void DailyGift::checkDailyGiftInServer() {
    clearContent();
    if (!FacebookCaller::hasConnectivity()) {
        addLabel("Please check your\ninternet connection\nand try again later", {0.483f, 0.5f}, 35,
                 LabelStyle().font(kLetters).color(kBrown).noShadow().tag(kTagNoInternet));
        return;
    }
    // The spinner goes up before the request, so that even an immediate answer finds it and
    // removes it in checkTimeRemainingCallback.
    auto wait = spinner();
    wait->setTag(kTagSpinner);
    addNode(wait, {0.5f, 0.5f});
    WebService::checkDailyGift();
}

// The server's number only chooses the content: above zero the clock, zero or less the cards. The
// clock itself then counts by secondsRemainingNow, not by this value.
void DailyGift::checkTimeRemainingCallback(int64_t remaining) {
    removeImage(kTagSpinner);
    if (remaining > 0) {
        buildComebackTomorrow();
    } else {
        buildDailyGift();
    }
}

// Presses outside 1 to 9, during closing or after the prize do nothing. The connection is tested
// before chosen_ is set, so a player who was offline can pick again once the network is back.
void DailyGift::chanceButton(int tag) {
    if (tag < 1 || tag > DailyGiftRules::kCards || isClosing() || prizeGiven_) return;
    if (webServiceOn() && !FacebookCaller::hasConnectivity()) {
        showNoInternetPopUp();
        return;
    }
    if (chosen_) return;
    chosen_ = true;
    // From position to array index: a press on card 5 stores 4. -1 stands for no pick.
    chosenIndex_ = tag - 1;
    // Only the last pack has to be noted by the server. With three packs, for instance, the first
    // two picks pay at once and the third one waits.
    if (SaveGame::GetInstance()->getGiftPack() == 1) {
        showLoading();
        timedOut_ = false;
        lastPickTimedOut = false;
        // At least one second, so that a setting of 0 or less does not end the wait at once.
        const int wait = std::max(1, DataSource::GetInstance()->dailyGiftTimeOut);
        // The timer must be set before the call below it: with the web service off that call goes
        // straight to givePrize, which cancels the timer. Set afterwards, it would outlive the
        // prize.
        scheduleOnce([this](float) { setTimeOut(); }, wait, kTimeOutKey);
        saveDailyPlayOnServer();
    } else {
        givePrize();
    }
}

void DailyGift::saveDailyPlayOnServer() {
    if (webServiceOn()) {
        WebService::saveDailyGift();
    } else {
        givePrize();
    }
}

// Marks the timeout in the popup and in the file's flag, then pays: a slow server does not cost
// the player the prize. The flags are set first, so they already hold when the prize is given.
void DailyGift::setTimeOut() {
    timedOut_ = true;
    lastPickTimedOut = true;
    CorvelLog::uLog("[DailyGift] no answer from the server in time; the prize is given");
    dismissLoading();
    givePrize();
}

// Puts the pick back to its starting state so that the player may choose again. The gift pack
// needs no refund, since givePrize is what takes it. The timer has to go too, or it would later
// mark a cancelled pick as timed out.
void DailyGift::cancelPrize() {
    if (prizeGiven_) return;
    chosen_ = false;
    chosenIndex_ = -1;
    dismissLoading();
    unschedule(kTimeOutKey);
    showNoInternetPopUp();
}

void DailyGift::givePrize() {
    // One prize per pick, whatever answers arrive after it.
    if (prizeGiven_ || chosenIndex_ < 0) return;
    prizeGiven_ = true;
    dismissLoading();
    unschedule(kTimeOutKey);
    playSound(kSoundButton);
    scheduleOnce([](float) { playSound("Highscore.mp3"); }, 0.25, "prizeSound1");
    scheduleOnce([](float) { playSound(kSoundButton); }, 2.5, "prizeSound2");

    const GiftCard card = cards_[static_cast<size_t>(chosenIndex_)];
    // All nine cards grow from scale 0. The picked one opens in 0.3 seconds and then pulses
    // between 1.2 and 1.4; the others stay hidden for 0.7 seconds and take one more to open, so
    // the won card is seen first.
    for (int i = 0; i < DailyGiftRules::kCards; ++i) {
        Sprite* c = cardNodes_[static_cast<size_t>(i)];
        if (!c) continue;
        c->setScale(0);
        if (i == chosenIndex_) {
            c->setTexture("SellBackgroundBoosterNumber.png");
            c->setVisible(true);
            c->runAction(Sequence::of(ScaleTo::create(0.3, 1.0f),
                                      CallFunc::create([c] {
                                          c->runAction(RepeatForever::create(Sequence::of(
                                              ScaleTo::create(0.6, 1.2f), ScaleTo::create(0.6, 1.4f))));
                                      })));
            auto burst = ParticleSystem::create(ParticlePreset::Explosion, 60);
            burst->setTexture("ParticleStar.png");
            burst->setPosition(c->getPosition());
            burst->setAutoRemoveOnFinish(true);
            addChild(burst, kLabelZ + 2);
        } else {
            // Show is needed because randomizeDailyGift made the faces invisible; at scale 0 it
            // causes no jump.
            c->runAction(Sequence::of(DelayTime::create(0.7), Show::create(), ScaleTo::create(1.0, 1.0f)));
        }
    }

    SaveGame* save = SaveGame::GetInstance();
    // The pack is taken before the count is read below: from 2 packs 1 is left and "Play again!"
    // appears, from 1 none is left, the gift is marked as taken and "Thanks!" appears.
    DailyGiftRules::givePrize(card.tag);
    save->setUpGiftPack(-1);
    GeneralCaller::flurryEvent("DailyGiftWon");
    refreshMapCount();
    if (save->getGiftPack() > 0) {
        addButton("ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.12f},
                  [this](Node*) { playAgainButton(); }, ButtonStyle().tag(kTagPlayAgain).caption("Play again!", 60));
    } else {
        saveDailyPlayOnDevice();
        // Tagged, so that a script finds it like "Play again!".
        addButton(
            "ButtonUnlockGreen.png", "ButtonUnlockGreen.png", {0.5f, 0.12f},
            [this](Node*) {
                if (isClosing()) return;
                playSound("ButtonPressed.mp3");
                closePopUp(CloseUp);
            },
            ButtonStyle().tag(kTagThanks).caption("Thanks!", 60));
    }
    // Comes after both branches, so prize, pack count and taken mark are set before the save is
    // written.
    save->flush();
    // The new text reuses this tag, so the old one goes first; otherwise two labels would share
    // it.
    removeImage(kTagText);
    char text[128];
    std::snprintf(text, sizeof text, "Congratulations!\n You've won %s!", card.wonText);
    addLabel(text, {0.5f, kSubtitleY}, 27, LabelStyle().font(kLetters).color(kBrown).noShadow().tag(kTagText));
}

void DailyGift::showLoading() {
    // One loading layer at a time, above the cards and labels.
    if (getChildByTag(kTagLoading)) return;
    auto dark = LayerColor::create({30, 30, 30, 120});
    auto s = spinner();
    s->setPosition(static_cast<float>(screenW) / 2, static_cast<float>(screenH) / 2);
    dark->addChild(s);
    addChild(dark, kLabelZ + 5, kTagLoading);
}

// Does nothing when no layer is up, so each way out of the wait can call it without asking.
void DailyGift::dismissLoading() {
    if (Node* n = getChildByTag(kTagLoading)) n->removeFromParent();
}

// The error goes on this popup's parent, one layer above the gift, and is skipped without a parent
// or while one is already up.
void DailyGift::showNoInternetPopUp() {
    Node* parent = getParent();
    if (!parent || parent->getChildByTag(kTagErrorPopUp)) return;
    auto p = PopUp::create(0.55f, StyleSmall, OpenFromTop);
    p->addImage("PopUpStrips.png", {0.19f, 0.85f}, ImageStyle().scale(0.5f, 1).flip());
    p->addImage("PopUpStrips.png", {0.8f, 0.85f}, ImageStyle().scale(0.6f, 1));
    p->addImage("TargetNumberBack.png", {0.491f, 0.85f}, ImageStyle().scale(1.8f));
    p->addLabel("Error", {0.49f, 0.86f}, 48, Color3B::white());
    p->addLabel("Please check your internet\nconnection and try again later.", {0.483f, 0.575f}, 30,
                LabelStyle().font(kLetters).color(kBrown).noShadow());
    p->addOkCloseButton(CloseUp, 0.25f);
    parent->addChild(p, WorldMap::kPopUpZ + 1, kTagErrorPopUp);
}

void DailyGift::playAgainButton() {
    // The parent is read before closing, since a closed popup may no longer have one. The closing
    // is immediate because openDailyGift refuses while a popup with the gift's tag is still on the
    // map.
    WorldMap* map = dynamic_cast<WorldMap*>(getParent());
    closePopUp(CloseAtOnce);
    if (map) map->showDailyGift();
}

void DailyGift::removingPopUp() {
    unschedule(kClockKey);
    PopUp::removingPopUp();
}

void DailyGift::installOnMap() {
    // Static, because the pointer handed over must stay valid after this function returns.
    static GiftTarget target;
    OnlineTargets::setDailyGift(&target);
    // Starts from the present services and replaces single entries, so that those not named here
    // survive.
    WorldMapServices s = WorldMap::services();
    s.isWebServiceOn = [] { return DataSource::GetInstance()->isWebServiceOn; };
    s.showDailyGift = [] { return DataSource::GetInstance()->showDailyGift; };
    s.playerSyncDelay = [] { return DataSource::GetInstance()->playerSyncDelay; };
    s.syncPlayerStatus = [] { WebService::syncPlayerStatus(); };
    s.checkDailyGift = [] { WebService::checkDailyGift(); };
    s.openDailyGift = [](WorldMap& map) {
        // Keeps the map to one gift popup.
        if (map.getChildByTag(WorldMap::kTagDailyGiftPopUp)) return;
        map.addChild(DailyGift::create(), WorldMap::kPopUpZ, WorldMap::kTagDailyGiftPopUp);
    };
    // An answer that comes after the popup has closed finds no popup and is dropped.
    s.dailyGiftAnswer = [](int seconds) {
        if (DailyGift* g = openGift()) g->checkTimeRemainingCallback(seconds);
    };
    WorldMap::setServices(std::move(s));
}
