#pragma once
// The item numbering shared by the inventory, the prizes, the daily gift
// and friends' gifts. 10 and 12 name no item.

enum TypeOfBuy : int {
    ItemMagicBook = 1,
    ItemFireCrystalBall = 2,
    ItemBat = 3,
    ItemBroom = 4,
    ItemFreeMove = 5,
    ItemExtraMoves = 6,
    ItemExtraSeconds = 7,
    ItemMagicWand = 8,
    ItemWizardSpell = 9,
    ItemLife = 11,
};
