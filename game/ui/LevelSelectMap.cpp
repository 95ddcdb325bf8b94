/*
 * Builds and runs the screen where the player picks a level, from the state that GameManager and
 * SaveGame hold. create() registers the layer, then build() lays out the header, the scrolling
 * buttons and the world switch once; changing world goes through a new scene, not a rebuild. The
 * life clock and the lives handler exist between onEnter() and onExit(), and both report to
 * refreshLives(). A tap reaches levelPressed() or switchWorld(), which write the choice to
 * GameManager before asking it for the next scene. Both share leaving_, so a second tap can't
 * start another change.
 */
#include "game/ui/LevelSelectMap.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/Screen.h"
#include "game/flow/SoundManager.h"
#include "game/leveldata/LevelDesign.h"
#include "game/progress/LifeClock.h"
#include "game/progress/SaveGame.h"
#include "game/ui/Congratulations.h"
#include "game/ui/GameScrollView.h"
#include "game/ui/PopUp.h"
#include "game/leveldata/LevelTable.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kFont = "Magic School One.ttf";
constexpr int kSecretBase = LevelTable::kSecretLevelBase;
// Highest normal level id. openLevels() ends world 2 here, and onEnter() treats an id between this
// and kSecretBase as having passed the end of the game.
constexpr int kLastLevel = 120;

// Ids above kSecretBase return before their mission is looked up, so a secret level looks the same
// whatever its mission. A mission outside 2 to 6 falls to the score picture, so each level gets a
// button face.
std::string buttonPicture(int level) {
    if (level > kSecretBase) return "LevelButtonPink.png";
    switch (LevelDesign::getLevelMission(level)) {
    case 2: return "LevelButtonWeb.png";
    case 3: return "LevelButtonPotions.png";
    case 4: return "LevelButtonEnemies.png";
    case 5: return "LevelButtonIce.png";
    case 6: return "LevelButtonGold.png";
    default: return "LevelButtonScore.png";
    }
}

// The size and the shadow offset are both multiplied by sizeM, so the shadow keeps its proportion
// to the letters. Color3B has no alpha, hence the explicit 255.
engine::LabelPtr text(const std::string& s, float size, engine::Color3B c = engine::Color3B::white()) {
    auto l = engine::Label::createWithTTF(s, kFont, size * sizeM);
    l->setTextColor({c.r, c.g, c.b, 255});
    l->enableShadow({0, 0, 0, 160}, {2 * sizeM, -2 * sizeM});
    return l;
}

} // namespace

std::shared_ptr<engine::Scene> LevelSelectMap::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

std::shared_ptr<LevelSelectMap> LevelSelectMap::create() {
    auto map = std::make_shared<LevelSelectMap>();
    // The layer registers itself before build() runs, so GameManager already knows it while the
    // buttons are made. build() is a separate step because this needs the shared pointer, which
    // does not exist inside the constructor.
    GameManager::GetInstance()->setWorldMapLayer(map);
    map->build();
    return map;
}

LevelSelectMap::LevelSelectMap() = default;
LevelSelectMap::~LevelSelectMap() = default;

// Normal levels stop at the first closed one, while secret levels are tested one by one because
// they can open with gaps. With levels 1 to 7 open and secrets 2 and 5, world 1 gives 1 to 7, then
// kSecretBase + 2 and kSecretBase + 5. World 2 covers 106 to 120 and secrets 19 and 20.
std::vector<int> LevelSelectMap::openLevels(int world) {
    GameManager* gm = GameManager::GetInstance();
    std::vector<int> levels;
    const int first = world == 2 ? 106 : 1;
    const int last = world == 2 ? kLastLevel : 105;
    for (int level = first; level <= last && gm->isLevelOpen(level); ++level) levels.push_back(level);
    const int firstSecret = world == 2 ? 19 : 1;
    const int lastSecret = world == 2 ? 20 : 18;
    for (int n = firstSecret; n <= lastSecret; ++n)
        if (gm->isLevelOpen(kSecretBase + n)) levels.push_back(kSecretBase + n);
    return levels;
}

void LevelSelectMap::build() {
    using namespace engine;
    GameManager* gm = GameManager::GetInstance();
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    const int world = gm->currentWorld == 2 ? 2 : 1;

    // The world's picture, covering the screen.
    auto back = Sprite::create(world == 2 ? "BackgroundWorld2.png" : "BackgroundWorld1.png");
    Size bs = back->getContentSize();
    // The larger of the two ratios covers the screen without distortion and lets the other axis
    // overhang. A 1000 x 1000 picture on an 800 x 1200 screen gets max(0.8, 1.2) = 1.2. A picture
    // with no size keeps its own scale, which avoids a division by zero.
    if (bs.width > 0 && bs.height > 0) back->setScale(std::max(w / bs.width, h / bs.height));
    back->setPosition(w / 2, h / 2);
    addChild(back, 0);
    auto shade = LayerGradient::create({0, 0, 0, 150}, {0, 0, 0, 40});
    shade->setContentSize({w, h});
    addChild(shade, 1);

    // Header: world name, lives with their countdown, stars.
    auto title = text(world == 2 ? "World 2" : "World 1", 64);
    title->setPosition(w / 2, h * 0.935f);
    addChild(title, 5);
    auto heart = Sprite::createWithSpriteFrameName("MapHudHeart.png");
    heart->setPosition(w * 0.1f, h * 0.935f);
    addChild(heart, 5);
    auto lives = text("", 40);
    lives->setPosition(heart->getPosition());
    // A plain pointer kept for refreshLives(); the child list owns the label, so it must stay a
    // child as long as this pointer is used. The same holds for countdown_ and list_.
    livesLabel_ = lives.get();
    addChild(lives, 6);
    auto countdown = text("", 24, {255, 214, 120});
    countdown->setPosition(w * 0.1f, h * 0.935f - heart->getContentSize().height * 0.62f);
    countdown_ = countdown.get();
    addChild(countdown, 6);
    auto star = Sprite::createWithSpriteFrameName("Star3.png");
    star->setScale(0.4f);
    star->setPosition(w * 0.83f, h * 0.935f);
    addChild(star, 5);
    auto stars = text(std::to_string(gm->getTotalStars()), 40);
    stars->setAnchorPoint({0, 0.5f});
    stars->setPosition(w * 0.87f, h * 0.935f);
    addChild(stars, 6);

    // The list of open levels.
    const std::vector<int> levels = openLevels(world);
    const int last = gm->getLastUnlockedLevel();
    const float cell = w * 0.8f / kColumns;
    // Integer division rounded up, so a part-filled row counts: 9 levels in 4 columns give (9 + 3)
    // / 4 = 3 rows.
    const int rows = (static_cast<int>(levels.size()) + kColumns - 1) / kColumns;
    const Size view{w * 0.86f, h * 0.72f};
    // Never lower than the window, so a few levels still start at its top edge. Each row takes
    // 1.12 cells, and the extra 0.3 cell leaves a margin.
    const float inner = std::max(view.height, static_cast<float>(rows) * cell * 1.12f + cell * 0.3f);
    auto list = GameScrollView::create(view, inner);
    list->setPosition(w * 0.07f, h * 0.11f);
    addChild(list, 4);
    list_ = list.get();
    auto menu = Menu::create();
    menu->setPosition(0, 0);
    menu->setContentSize({view.width, inner});
    list->getContainer()->addChild(menu);
    for (size_t i = 0; i < levels.size(); ++i) {
        const int level = levels[i];
        const int col = static_cast<int>(i % kColumns), row = static_cast<int>(i / kColumns);
        // Columns are centred on the middle of the view: with four, they sit at -1.5, -0.5, 0.5
        // and 1.5 cells from it. y grows upwards, so row 0 is measured down from the top of the
        // content. The row formula is repeated below for the opening position and must change
        // along with it.
        const Vec2 at{view.width / 2 + (static_cast<float>(col) - (kColumns - 1) / 2.0f) * cell,
                      inner - cell * 0.65f - static_cast<float>(row) * cell * 1.12f};
        auto up = Sprite::createWithSpriteFrameName(buttonPicture(level));
        auto down = Sprite::createWithSpriteFrameName(buttonPicture(level));
        down->setColor({80, 80, 80});
        auto item = MenuItemSprite::create(up, down, [this, level](MenuItem*) { levelPressed(level); });
        item->setPosition(at);
        menu->addItem(item, 0, kTagLevelBase + level);
        const Size face = up->getContentSize();
        auto number = text(level > kSecretBase ? "S" + std::to_string(level - kSecretBase)
                                               : std::to_string(GameManager::getWorldLevel(level)),
                           34);
        number->setPosition(face.width / 2, face.height * 0.55f);
        GameManager::fitFontInBox(number.get(), {face.width * 0.7f, face.height * 0.6f});
        item->addChild(number, 2);
        const int got = gm->getLevelStars(level);
        for (int s = 0; s < 3; ++s) {
            auto pip = Sprite::createWithSpriteFrameName(s < got ? "ProgressStar1.png" : "ProgressStarOff.png");
            pip->setScale(0.55f);
            pip->setPosition(face.width * (0.22f + 0.28f * static_cast<float>(s)), -face.height * 0.02f);
            item->addChild(pip, 3);
        }
        // The comparison is by level id, so no button pulses when the last unlocked level belongs
        // to the other world.
        if (level == last) {
            item->runAction(RepeatForever::create(Sequence::of(EaseSineInOut::create(ScaleTo::create(0.6, 1.08f)),
                                                               EaseSineInOut::create(ScaleTo::create(0.6, 1.0f)))));
        }
    }
    // Show the newest level: the list opens at the row that holds it.
    list->scrollToTop();
    if (!levels.empty()) {
        // Stays 0 when the last unlocked level is not in this list, which opens the list at its
        // first row.
        size_t index = 0;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i] == last) index = i;
        const float rowY = inner - cell * 0.65f - static_cast<float>(index / kColumns) * cell * 1.12f;
        // Shifts the content so that the row's centre meets the middle of the window: with a
        // window of 700 and rowY at 1000 the offset is -650, and 1000 - 650 = 350.
        list->setContentOffset({0, view.height / 2 - rowY});
    }

    // The other world, once it is open.
    if (gm->isWorldUnlocked(2)) {
        auto menuTop = Menu::create();
        menuTop->setPosition(0, 0);
        addChild(menuTop, 7);
        auto up = Sprite::createWithSpriteFrameName("WorldButton.png");
        auto down = Sprite::createWithSpriteFrameName("WorldButton.png");
        down->setColor({80, 80, 80});
        auto item = MenuItemSprite::create(up, down, [this](MenuItem*) { switchWorld(); });
        item->setPosition(w * 0.5f, h * 0.055f);
        menuTop->addItem(item, 0, kTagWorldButton);
        auto label = text(world == 2 ? "World 1" : "World 2", 22);
        label->setPosition(up->getContentSize().width / 2, -up->getContentSize().height * 0.1f);
        item->addChild(label, 2);
    }

    refreshLives();
}

void LevelSelectMap::onEnter() {
    engine::Layer::onEnter();
    GameManager* gm = GameManager::GetInstance();
    SoundManager::GetInstance()->playBackgroundMusic(SoundManager::kMapMusic);
    clock_ = std::make_unique<LifeClock>([this](const LifeClock&) { refreshLives(); });
    // build() ran its refresh before clock_ existed and left the countdown empty; this call can
    // fill it in.
    refreshLives();
    gm->setLivesChangedHandler([this] { refreshLives(); });
    schedule([this](float dt) { if (clock_) clock_->update(dt); }, 0, "lifeClock");
    // This map has no unlock or world-completed animation: the flags are done with.
    gm->unlockAnimationPending = false;
    gm->worldCompletedPending = false;
    // Finishing level 120 can leave 121 here. Putting it back to 120 keeps the congratulations
    // from coming up again on the next entry. The upper bound leaves secret levels alone, as their
    // ids are far above 120 too.
    if (gm->currentLevel > kLastLevel && gm->currentLevel < kSecretBase) {
        gm->currentLevel = kLastLevel;
        auto congrats = Congratulations::create();
        addChild(congrats, 20, kTagCongratulations);
    }
}

void LevelSelectMap::onExit() {
    // The handler captures this layer by plain pointer, so it has to be gone before the layer can
    // be destroyed. The schedule is dropped before the clock it updates.
    GameManager::GetInstance()->setLivesChangedHandler(nullptr);
    unschedule("lifeClock");
    clock_.reset();
    engine::Layer::onExit();
}

// Also runs from build(), before the clock exists, so each pointer is tested and a missing clock
// gives an empty countdown.
void LevelSelectMap::refreshLives() {
    const SaveGame* save = SaveGame::GetInstance();
    if (livesLabel_) livesLabel_->setString(std::to_string(save->getLives()));
    if (countdown_) countdown_->setString(clock_ ? clock_->getTimeText() : "");
}

void LevelSelectMap::levelPressed(int level) {
    if (leaving_ || (list_ && list_->isScrolling())) return;
    SoundManager::playEffect(SoundManager::kButtonSound);
    // Runs before the lives are read, so that the test below sees the count as this call leaves
    // it.
    LifeClock::checkLifes();
    if (SaveGame::GetInstance()->getLives() < 1) {
        showNoLives();
        return;
    }
    leaving_ = true;
    GameManager* gm = GameManager::GetInstance();
    gm->currentLevel = level;
    gm->runSceneWithID(SceneGame);
    // On success leaving_ stays true and further taps are ignored; without a game layer the map
    // remains in use and must accept taps again.
    if (!gm->inGameLayer()) leaving_ = false; // the level could not be built
}

void LevelSelectMap::switchWorld() {
    if (leaving_) return;
    SoundManager::playEffect(SoundManager::kButtonSound);
    leaving_ = true;
    GameManager* gm = GameManager::GetInstance();
    // Set before the scene change because build() reads currentWorld to choose the picture and the
    // levels. Any value other than 2 counts as world 1 and switches to 2.
    gm->currentWorld = gm->currentWorld == 2 ? 1 : 2;
    gm->runSceneWithID(SceneWorldMap);
}

void LevelSelectMap::showNoLives() {
    // The tag marks an open popup, so repeated taps on levels do not stack several of them.
    if (getChildByTag(kTagNoLivesPopUp)) return;
    auto popup = PopUp::create(0.5f, PopUp::StyleSmall, PopUp::OpenFromTop);
    popup->addImage("PopUpStrips.png", {0.19f, 0.86f}, PopUp::ImageStyle().scale(0.5f, 1));
    popup->addImage("PopUpStrips.png", {0.8f, 0.86f}, PopUp::ImageStyle().scale(0.6f, 1));
    popup->addImage("TargetNumberBack.png", {0.491f, 0.86f}, PopUp::ImageStyle().scale(2.2f, 1.8f));
    popup->addLabel("No lives left", {0.49f, 0.87f}, 44, engine::Color3B::white());
    popup->addImage("HeartDefeat.png", {0.5f, 0.56f});
    popup->addLabel("Next life in " + (clock_ ? clock_->getTimeText() : std::string("30:00")), {0.5f, 0.33f}, 28,
                    PopUp::LabelStyle().font("Lucida Calligraphy.ttf").color({92, 51, 23}));
    popup->addOkCloseButton(PopUp::CloseUp, 0.13f);
    addChild(popup, 20, kTagNoLivesPopUp);
}
