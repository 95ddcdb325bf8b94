/*
 * Maps an item's type number to its name, its picture and the two SaveGame methods that change its
 * count. One constant table holds all of this, and find() searches it. Name and picture lookups
 * fall back to the life entry for an unknown type, while the two count methods refuse it with a
 * log line, so a bad number never changes a count.
 */
#include "game/progress/ItemsManager.h"

#include "game/bridge/CorvelLog.h"
#include "game/progress/SaveGame.h"
#include "game/progress/TypeOfBuy.h"

namespace {

struct Item {
    int type;
    const char* name;
    const char* image;
    // Pointers to SaveGame methods, called on the single instance: add takes a difference, set
    // takes the new count.
    void (SaveGame::*add)(int);
    void (SaveGame::*set)(int);
};

// Life must stay the last entry, because orLife() takes the last one as its fallback.
constexpr Item kItems[] = {
    {ItemMagicBook, "Magic Book", "BoosterMagicBook.png", &SaveGame::setUpMagicBookPack,
     &SaveGame::setValueMagicBookPack},
    {ItemFireCrystalBall, "Magic Fire and Crystal Ball", "BoosterFireAndCrystal.png",
     &SaveGame::setUpFirePlusCrystalPack, &SaveGame::setValueFirePlusCrystalPack},
    {ItemBat, "Bat", "BoosterBat.png", &SaveGame::setUpBatPack, &SaveGame::setValueBatPack},
    {ItemBroom, "Broom", "SellBroom.png", &SaveGame::setUpBroomPack, &SaveGame::setValueBroomPack},
    {ItemFreeMove, "Free Move", "SellFreeMove.png", &SaveGame::setUpFreeMovePack,
     &SaveGame::setValueFreeMovePack},
    {ItemExtraMoves, "Extra Moves", "Sell5Moves.png", &SaveGame::setUpExtraMovesPack,
     &SaveGame::setValueExtraMovesPack},
    {ItemExtraSeconds, "Extra Seconds", "SellHourGlass.png", &SaveGame::setUpExtraSecondsPack,
     &SaveGame::setValueExtraSecondsPack},
    {ItemMagicWand, "Magic Wand", "SellMagicWand.png", &SaveGame::setUpMagicWandPack,
     &SaveGame::setValueMagicWandPack},
    {ItemWizardSpell, "Wizard Spell", "SellWizardSpell.png", &SaveGame::setUpWizardSpellPack,
     &SaveGame::setValueWizardSpellPack},
    {ItemLife, "Life", "Heart.png", &SaveGame::setUpLives, &SaveGame::setValueLives},
};

const Item* find(int type) {
    for (const Item& i : kItems)
        if (i.type == type) return &i;
    return nullptr;
}

const Item& orLife(int type) {
    const Item* i = find(type);
    return i ? *i : kItems[sizeof kItems / sizeof kItems[0] - 1];
}

} // namespace

std::string ItemsManager::getItemName(int type) { return orLife(type).name; }

std::string ItemsManager::getItemImage(int type) { return orLife(type).image; }

void ItemsManager::incrementPlayerBoosters(int type, int amount) {
    const Item* i = find(type);
    // The null test has to come before the call below, which reads the method pointer from the
    // entry. Amount 0 passes and is stored like any other.
    if (!i || amount < 0) {
        CorvelLog::uLog("[ItemsManager] not adding %d of item %d", amount, type);
        return;
    }
    (SaveGame::GetInstance()->*(i->add))(amount);
}

void ItemsManager::setValuePlayerBoosters(int type, int amount) {
    const Item* i = find(type);
    if (!i || amount < 0) {
        CorvelLog::uLog("[ItemsManager] not setting item %d to %d", type, amount);
        return;
    }
    (SaveGame::GetInstance()->*(i->set))(amount);
}
