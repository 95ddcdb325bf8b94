#pragma once
// The pictures of one cell. The piece picture stands on the board's piece
// layer, the floor tile (with its ice) and the back web on the back layer,
// the two front webs on the top layer. Overlays that only some kinds need
// (flame, crystal shine, heart and life, hourglass, bomb and countdown)
// are children of the piece picture, made the first time they show.

#include "engine/core/Types.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"

#include <vector>

struct OrbPictures {
    engine::SpritePtr main;
    engine::SpritePtr tile;
    engine::SpritePtr ice;     // "Frozen.png" centred on the tile
    engine::SpritePtr web1;    // front web, its frame follows the state
    engine::SpritePtr web2;    // the second layer: a copy turned by 180 degrees
    engine::SpritePtr webBack; // the cocoon's back

    engine::SpritePtr fire, crystal, crystalStars;
    engine::SpritePtr heart;
    engine::LabelPtr lifeLabel;
    engine::SpritePtr hourglass;
    engine::SpritePtr bomb;
    engine::LabelPtr bombLabel;

    // The frame shown on the piece picture (the game's static names).
    const char* frame = nullptr;
    // The kind whose running effect (flame, shine, idle animation, book or
    // bat loops) the pictures carry now; -1 for none.
    int effectKind = -1;
    int heartKind = -1;    // the enemy kind the heart was placed for
    bool bombWarning = false;
    bool onlyMain = false; // the falling copy of a new piece

    struct Drop {
        int startStep;
        double seconds;
        engine::Vec2 offset;
        bool bounce;
    };
    std::vector<Drop> drops;
};

// Action tags on the pictures.
namespace OrbActionTag {
enum : int {
    Hint = 71,
    Effect = 72, // the kind's endless loops on the piece picture
    CrystalPulse = 73,
    BombPulse = 74,
    Drop = 75,
};
}
