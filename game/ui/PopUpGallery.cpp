/*
 * Builds sample popups by name, so each look can be checked without playing to it. A caller asks
 * ready() whether a name can be shown yet, then make() picks the branch for it. The frame samples
 * are filled here by framed(), while the other names go to the game's own popup classes. For win,
 * lose and daily gift samples, make() first writes score, stars or gift packs into the shared
 * GameManager and SaveGame, and those values stay changed afterwards.
 */
#include "game/ui/PopUpGallery.h"

#include "game/bridge/FacebookCaller.h"
#include "game/bridge/NativeTargets.h"
#include "game/social/RequestManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/AskLifesPopUp.h"
#include "game/ui/LevelPopUp.h"
#include "game/ui/MailPopUp.h"

#include "engine/graphics/Label.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/leveldata/LevelDesign.h"
#include "game/online/DailyGiftRules.h"
#include "game/progress/SaveGame.h"
#include "game/ui/Congratulations.h"
#include "game/ui/DailyGift.h"
#include "game/ui/GameLosePopUp.h"
#include "game/ui/GameScrollView.h"
#include "game/ui/GameWinPopUp.h"
#include "game/ui/PopUp.h"
#include "game/ui/WorldMap.h"

namespace {

constexpr engine::Color3B kBrown{92, 51, 23};

// The style indexes the titles unchecked, so it must be 1 to 5; make() guarantees this by testing
// the digit before it calls. The first title merely fills index 0.
std::shared_ptr<PopUp> framed(int style) {
    const char* titles[] = {"", "A Small Scroll", "The Grand Scroll", "Premium Parchment", "A Witch's Note",
                            "The Long List"};
    auto p = PopUp::create(0.5f, style, style == PopUp::StyleTutorial ? PopUp::OpenFromLeft : PopUp::OpenFromTop);
    const auto brown = PopUp::LabelStyle().font("Lucida Calligraphy.ttf").color(kBrown);
    if (style == PopUp::StyleTutorial) {
        // The tutorial scroll gets its text and nothing else: returning here leaves it without a
        // close button.
        p->addLabel("Swap two pieces to line up three of a kind!", {0.5f, 0.55f}, 30,
                    PopUp::LabelStyle(brown).wrap({p->getBackgroundSize().width * 0.8f, p->getBackgroundSize().height * 0.6f}));
        return p;
    }
    p->addImage("PopUpStrips.png", {0.2f, 0.9f}, PopUp::ImageStyle().scale(0.5f, 1));
    p->addImage("PopUpStrips.png", {0.8f, 0.9f}, PopUp::ImageStyle().scale(0.6f, 1));
    engine::Sprite* plate = p->addImage("TargetNumberBack.png", {0.5f, 0.9f}, PopUp::ImageStyle().scale(2.6f, 1.8f));
    engine::Label* title = p->addLabel(titles[style], {0.5f, 0.905f}, 46, engine::Color3B::white());
    (void)plate;
    // Long titles are fitted to half the background's width and 9 % of its height, to stay on the
    // plate.
    GameManager::fitFontInBox(title, {p->getBackgroundSize().width * 0.5f, p->getBackgroundSize().height * 0.09f});
    p->addCloseButton(PopUp::CloseUp);
    if (style == PopUp::StyleScroll) {
        // Rows are placed from the bottom of the 1200-point content: row 1 sits at 1200 - 50 =
        // 1150 and row 12 at 1200 - (50 + 95 * 11) = 105, all times sizeM. More rows or wider
        // spacing need a taller content as well.
        GameScrollView* list = p->createScrollableArea(0.8f, 0.62f, 1200 * sizeM);
        for (int i = 0; i < 12; ++i) {
            auto row = engine::Label::createWithTTF("Row " + std::to_string(i + 1) + " of the list",
                                                    "Lucida Calligraphy.ttf", 30 * sizeM);
            row->setTextColor({kBrown.r, kBrown.g, kBrown.b, 255});
            row->setPosition(list->getViewSize().width / 2, 1200 * sizeM - (50 + 95 * i) * sizeM);
            list->getContainer()->addChild(row);
        }
        list->updatePagesAvailability();
        return p;
    }
    p->addLabel("Every dialog of the game", {0.5f, 0.62f}, 30, brown);
    p->addLabel("dims the night behind it.", {0.5f, 0.54f}, 30, brown);
    p->addOkCloseButton(PopUp::CloseUp, style == PopUp::StyleSmall ? 0.2f : 0.15f);
    return p;
}

} // namespace

const std::vector<std::string>& PopUpGallery::names() {
    static const std::vector<std::string> n{"style1", "style2", "style3",         "style4",    "style5",
                                            "win0",   "win1",   "win2",           "win3",      "winbest",
                                            "lose",   "congratulations", "pleasewait", "dailygift", "dailygiftwon", "dailygiftwait",
                                            "mail",   "asklives",        "levelstart"};
    return n;
}

namespace {
// As level play opens them: room for the friends' leaderboard with the web service on.
float endHeight() { return NativeTargets::remoteSwitches().isWebServiceOn() ? 0.61f : 0.5f; }
} // namespace

// Win, lose and level start samples wait for the friend list only when logged in. Mail and lives
// need a login and the finished list, so they stay unready while logged out, and mail also needs
// at least one request. Names are not validated: an unknown one answers true and then gets null
// from make().
bool PopUpGallery::ready(const std::string& name) {
    if (name.rfind("win", 0) == 0 || name == "lose" || name == "levelstart") return !FacebookCaller::isLoggedIn() || SocialManager::GetInstance()->getFriendsInfoDownloadFinished();
    if (name != "mail" && name != "asklives") return true;
    if (!FacebookCaller::isLoggedIn() || !SocialManager::GetInstance()->getFriendsInfoDownloadFinished()) return false;
    return name != "mail" || RequestManager::getInstance()->getRequestCount() > 0;
}

std::shared_ptr<PopUp> PopUpGallery::make(const std::string& name) {
    GameManager* gm = GameManager::GetInstance();
    if (name.size() == 6 && name.rfind("style", 0) == 0 && name[5] >= '1' && name[5] <= '5') return framed(name[5] - '0');
    if (name.rfind("win", 0) == 0) {
        const int target = LevelDesign::getTargetScore(gm->currentLevel);
        int stars = 3;
        // The length test rejects names such as "win12"; "winbest" keeps the default 3 stars.
        if (name.size() == 4 && name[3] >= '0' && name[3] <= '3') stars = name[3] - '0';
        else if (name != "winbest") return nullptr;
        // Percent of the current level's target score, indexed by stars: with a target of 1000,
        // "win0" scores 600, "win2" 1700 and "winbest" 2300.
        const int percent[4] = {60, 120, 170, 230};
        gm->session().score = target * percent[stars] / 100;
        gm->lastWinStars = static_cast<float>(stars);
        // Assigned for every win sample, so a flag left by "winbest" doesn't carry over to the
        // next one.
        gm->newHighScore = name == "winbest";
        return GameWinPopUp::create(endHeight());
    }
    if (name == "lose") {
        // Half the target keeps the score short of winning: 500 for a target of 1000.
        gm->session().score = LevelDesign::getTargetScore(gm->currentLevel) / 2;
        return GameLosePopUp::create(endHeight());
    }
    if (name == "congratulations") return Congratulations::create();
    if (name.rfind("dailygift", 0) == 0) {
        // The gift as the map offers it without the web service: a pack
        // waiting, a pick made, or the wait for tomorrow.
        SaveGame* save = SaveGame::GetInstance();
        const bool wait = name == "dailygiftwait";
        // Passes the difference between the wanted and the held count, not the count itself: with
        // 3 packs held, "dailygift" passes 1 - 3 = -2 and "dailygiftwait" passes -3.
        save->setUpGiftPack((wait ? 0 : 1) - save->getGiftPack());
        if (wait) DailyGiftRules::markTakenNow();
        // Runs after the gift state is set; when the current map layer isn't a WorldMap the cast
        // gives null and the step is skipped.
        if (auto* map = dynamic_cast<WorldMap*>(gm->getWorldMapLayer())) map->createDailyGiftButton();
        auto gift = DailyGift::create();
        if (name == "dailygiftwon") gift->chanceButton(5);
        return gift;
    }
    if (name == "mail") return MailPopUp::create();
    if (name == "levelstart") return LevelPopUp::create(0.61f); // with the friends' leaderboard under it
    if (name == "asklives") return AskLifesPopUp::create();
    if (name == "pleasewait") {
        gm->showFacebookRequestsLoading();
        return nullptr;
    }
    return nullptr;
}
