// The world selection popup: the current world in gold, a closed world
// greyed with "Locked" and its notice, and choosing an open world.

#include "game/ui/WorldMapTest.h"

#include "game/ui/CannotSavePopUp.h"
#include "game/ui/DamagedSavePopUp.h"
#include "game/ui/GameScrollView.h"
#include "game/ui/SelectWorldPopUp.h"
#include "game/ui/Settings.h"
#include "game/ui/WorldMap2.h"

#include <filesystem>
#include <fstream>

namespace {

// Drives the world selection popup and the two messages about the saved game through a running
// map. The selection tests set progress first, open the map, and then tap the worlds' buttons,
// checking tint, current world and running map class. The message tests tap nothing: they put the
// store in a given state, open a map and wait for the popup to come by itself. That a message was
// already told outlasts the map, so these tests call resetShown before and after.
class WorldMapPopUpsTest : public WorldMapWorld {
protected:
    // Goes through the button in the top bar, so the way in is tested too, then gives the popup
    // time to arrive.
    SelectWorldPopUp* openSelection() {
        tap(map()->getTopBar()->getChildByTag(WorldMap::kTagWorldButton));
        runFor(0.7);
        return mapPopUp<SelectWorldPopUp>(WorldMap::kTagSelectWorldPopUp);
    }
    // The banner hangs under the world's button at kTagNameBanner plus the world number. The
    // fallback 1, 2, 3 matches no tint expected here, so a missing node fails the comparison
    // instead of crashing.
    static engine::Color3B nameTint(SelectWorldPopUp* p, int world) {
        engine::Node* b = p->getWorldButton(world);
        engine::Node* name = b ? b->getChildByTag(SelectWorldPopUp::kTagNameBanner + world) : nullptr;
        return name ? name->getColor() : engine::Color3B{1, 2, 3};
    }
};

} // namespace

TEST_F(WorldMapPopUpsTest, BeforeLevelOneHundredSixTheSecondWorldIsLocked) {
    completeLevels(50);
    openMap();
    SelectWorldPopUp* p = openSelection();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getWorldsAdded(), 2);
    // Gold marks the current world and dark grey a locked one; the next test expects white for a
    // world that is open but not current.
    EXPECT_EQ(nameTint(p, 1), (engine::Color3B{255, 210, 20}));
    EXPECT_EQ(nameTint(p, 2), (engine::Color3B{80, 80, 80}));
    engine::Node* content = p->getScrollView()->getContainer();
    // The label is looked up in the scroll view's container, not under the world's button.
    auto* locked = dynamic_cast<engine::Label*>(content->getChildByTag(SelectWorldPopUp::kTagLockedLabel + 2));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->getString(), "Locked");
    tap(p->getWorldButton(2));
    EXPECT_TRUE(p->isLockedWorldPopUpOpen());
    EXPECT_EQ(game()->currentWorld, 1);
    // The current world's banner does nothing.
    p->getChildByTag(SelectWorldPopUp::kTagWorldLocked)->removeFromParent();
    tap(p->getWorldButton(1));
    runFor(1);
    EXPECT_EQ(game()->currentWorld, 1);
    // Still the same popup object after a second, so the tap neither closed nor replaced it.
    EXPECT_EQ(mapPopUp(WorldMap::kTagSelectWorldPopUp), p);
}

TEST_F(WorldMapPopUpsTest, AnOpenWorldIsChosenOnceAndItsMapOpens) {
    // 110 is past the 105 levels that open the second world.
    completeLevels(110);
    openMap();
    SelectWorldPopUp* p = openSelection();
    EXPECT_EQ(nameTint(p, 2), engine::Color3B::white());
    tap(p->getWorldButton(2));
    // No time is run between the two taps, so the second one arrives while the first choice is
    // still being carried out.
    tap(p->getWorldButton(2));
    runFor(1);
    EXPECT_EQ(game()->currentWorld, 2);
    EXPECT_NE(dynamic_cast<WorldMap2*>(map()), nullptr);
    // And back to the first.
    p = openSelection();
    // The earlier popup belonged to the map that was replaced, hence the fresh pointer.
    tap(p->getWorldButton(1));
    runFor(1);
    EXPECT_EQ(game()->currentWorld, 1);
}

TEST_F(WorldMapPopUpsTest, NothingOpensWhileTheMapIsBusy) {
    completeLevels(4);
    // Set before the map opens: with four levels done, level 5 is the one to reveal, and that
    // reveal keeps the map busy.
    game()->unlockAnimationPending = true;
    game()->currentLevel = 5;
    openMap();
    ASSERT_TRUE(map()->isMapLocked());
    // The methods are called directly, so it is their own refusal that is tested and not a blocked
    // touch.
    map()->showSelectWorldPopUp();
    map()->getSettings()->openSettings();
    EXPECT_EQ(mapPopUp(WorldMap::kTagSelectWorldPopUp), nullptr);
    EXPECT_FALSE(map()->getSettings()->isOpen());
    map()->loginButtonPressed();
    EXPECT_TRUE(javaCalls("justLogin").empty());
}

// Progress that cannot be saved is told once, on the map, with the reason;
// a map opened again with the same reason stays quiet.
TEST_F(WorldMapPopUpsTest, ProgressThatCannotBeSavedIsToldOnceOnTheMap) {
    CannotSavePopUp::resetShown();
    openMap();
    runFor(1.5);
    EXPECT_EQ(mapPopUp<CannotSavePopUp>(CannotSavePopUp::kTag), nullptr) << "saving works: nothing to tell";

    const std::string why = "another copy of the game is using this profile";
    // From here the store gives this reason, which must appear word for word in the popup.
    store().refuseSaving(why);
    openMap();
    runFor(1.5);
    auto* popup = mapPopUp<CannotSavePopUp>(CannotSavePopUp::kTag);
    ASSERT_NE(popup, nullptr);
    auto* message = dynamic_cast<engine::Label*>(popup->getChildByTag(CannotSavePopUp::kTagMessage));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), "Your progress cannot be saved:\n" + why);

    openMap();
    runFor(1.5);
    EXPECT_EQ(mapPopUp<CannotSavePopUp>(CannotSavePopUp::kTag), nullptr) << "told once";
    CannotSavePopUp::resetShown();
}

// A saved game that does not parse is moved aside at start and the game
// starts afresh; the map says so once, with where the damaged copy lies.
TEST_F(WorldMapPopUpsTest, ASavedGameThatCouldNotBeReadIsToldOnceOnTheMapWithWhereItsCopyLies) {
    DamagedSavePopUp::resetShown();
    openMap();
    runFor(1.5);
    EXPECT_EQ(mapPopUp<DamagedSavePopUp>(DamagedSavePopUp::kTag), nullptr) << "a good save: nothing to tell";

    const std::string path = store().path();
    // Written out first, so that the file being damaged is the store's finished one.
    ASSERT_TRUE(store().flush());
    // The text breaks off after a key without a value. The unnamed stream closes at the end of the
    // statement, so the damage is on disk before the restart.
    std::ofstream(path, std::ios::trunc) << "{\"Lifes\" : 3, \"upBroomPack\" : ";
    restart();
    ASSERT_EQ(store().loadState(), engine::SettingsStore::LoadState::Recovered);
    const std::string copy = store().movedAsidePath();
    ASSERT_FALSE(copy.empty());
    openMap();
    runFor(1.5);
    auto* popup = mapPopUp<DamagedSavePopUp>(DamagedSavePopUp::kTag);
    ASSERT_NE(popup, nullptr);
    auto* message = dynamic_cast<engine::Label*>(popup->getChildByTag(DamagedSavePopUp::kTagMessage));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), "Your saved progress could not be read, so the game started afresh.\n"
                                    "The damaged copy is kept in:\n" + copy);
    EXPECT_TRUE(std::filesystem::exists(copy));
    // Starting afresh leaves a store that can save, so the other message must not come up as well.
    EXPECT_EQ(mapPopUp<CannotSavePopUp>(CannotSavePopUp::kTag), nullptr) << "saving works again";

    openMap();
    runFor(1.5);
    EXPECT_EQ(mapPopUp<DamagedSavePopUp>(DamagedSavePopUp::kTag), nullptr) << "told once";
    DamagedSavePopUp::resetShown();
}
