#pragma once
// The pictures of one cell. The piece picture stands on the board's piece
// layer, the floor tile (with its ice) and the back web on the back layer,
// the two front webs on the top layer. Overlays that only some kinds need
// (flame, crystal shine, heart and life, hourglass, bomb and countdown)
// are children of the piece picture, made the first time they show.
// Everything here follows the cell's values (OrbView, BoardView.h).

#include "engine/core/Types.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "game/board/BoardView.h"

#include <vector>

class OrbPictures : public OrbView {
public:
    // The pictures of `orb` (`onlyMain`: the falling copy of a new piece).
    OrbPictures(Orb& orb, bool onlyMain);
    ~OrbPictures() override;
    // The pictures a cell carries (null on a cell without any).
    static OrbPictures* of(const Orb& orb);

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

    // ------------------------------------------------------------ OrbView
    engine::Sprite* sprite() const override;
    void redraw(Orb& orb) override;
    void redrawPiece(Orb& orb) override;
    void redrawFloor(const Orb& orb) override;
    void placePiece(const Orb& orb) override;
    void placeFloor(const Orb& orb) override;
    void setPieceShown(bool shown) override;
    void fadeIn() override;
    void fadeOut() override;
    void hint() override;
    void selected(bool on) override;
    void burst(const Orb& orb, Burst kind, int particles) override;
    void iceShown(bool shown) override;
    void iceGrows() override;
    void webGrows() override;
    void lifeLost(const Orb& orb) override;
    void lifeGained(const Orb& orb) override;
    void bombCountdownChanged(const Orb& orb) override;
    void hourglassShown(bool shown) override;
    void scoreShown(const Orb& orb, int value, int points, bool big) override;
    bool collectFlight(const Orb& orb, int order, bool byColour, std::function<void()> arrived) override;
    void addDrop(engine::Vec2 offset, int startStep, double seconds, bool bounce) override;
    void runDrops() override;
    void clearDrops() override;

private:
    void syncOverlays(const Orb& orb, bool shown);
    void stopEffects();
    void showKindEffect(const Orb& orb);
    void setMainFrame(const char* name);
    void placeHeart(const Orb& orb);
    void refreshLifeLabel(const Orb& orb);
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
