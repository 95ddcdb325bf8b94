#pragma once
// Names, pictures and counts of the player's items by their TypeOfBuy
// number. Counts go through the saved game; nothing here flushes.

#include <string>

class ItemsManager {
public:
    // Display name and picture; any number without an item reads as a life.
    static std::string getItemName(int type);
    static std::string getItemImage(int type);
    // Adds `amount` to the count of items 1-9 and 11. A negative amount or
    // another type changes nothing.
    static void incrementPlayerBoosters(int type, int amount);
    // Sets the count of items 1-9 and 11. A negative amount or another type
    // changes nothing.
    static void setValuePlayerBoosters(int type, int amount);
};
