#pragma once
// The codes a board cell is made of: piece colours, piece kinds and the
// states of the spider web on the cell's floor. Level records, orders,
// snapshots and the heads-up display use these numbers.

// Colours 1-6 are the six pieces; 7 marks every cell that cannot take part
// in a colour match (holes, cocoons, potions, bats, books, enemies, walls,
// and every cell whose piece has just been destroyed).
namespace OrbColor {
enum : int {
    Moon = 1,
    Apple = 2,
    Mushroom = 3,
    Pumpkim = 4,
    Hat = 5,
    Skull = 6,
    None = 7,
};
}

// Kinds of piece. 5, 6 and 11-13 are not used.
namespace OrbType {
enum : int {
    Hole = 0,
    Normal = 1,
    MagicFire = 2,
    CrystalBall = 3,
    CrystalBallSecond = 4, // exploded once, waits for its second explosion
    MagicBook = 7,
    Potion = 8,
    Bat = 9,
    Blocked = 10, // a frozen piece (keeps its colour) or a cocoon (colour 7)
    Frog = 14,
    Spider = 15,
    Penguin = 16,
    Wall1 = 17,
    Wall2 = 18,
    Wall3 = 19,
    Wall4 = 20,
    Wall5 = 21,
    TimeBomb = 22,
};
// The kinds a cell may hold (everything above except the unused codes).
inline bool isKnown(int type) {
    return (type >= Hole && type <= CrystalBallSecond) || (type >= MagicBook && type <= Blocked) ||
           (type >= Frog && type <= TimeBomb);
}
}

// The web on a cell's floor. 2 and 3 lie under a free piece; 4 wraps the
// whole cell (a cocoon: kind Blocked, colour 7).
namespace WebState {
enum : int {
    NoWeb = 1,
    OneLayer = 2,
    TwoLayers = 3,
    Cocoon = 4,
};
}
