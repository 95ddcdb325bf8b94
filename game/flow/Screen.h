#pragma once
// The screen facts every screen lays itself out with, chosen once at start
// (GameApp): the visible size in design points, the text and icon scale
// `sizeM`, and the resolution class `device` with its picture folder.

#include <string>

// Visible size in design points (the design width spans the screen, the
// height follows the screen's aspect).
extern int screenW;
extern int screenH;
// Font sizes and pixel offsets are a base value times sizeM.
extern float sizeM;
// Resolution class 1-4 (ResolutionClass::device).
extern int device;

struct ResolutionClass {
    int device;              // 1-4
    const char* folder;      // "ipadhd", "ipad" or "iphone4"
    int designWidth;
    int designHeight;
    float sizeM;
};

// The class of a portrait frame of `frameWidth` x `frameHeight` pixels:
//   width > 768                  -> 4, "ipadhd", 1536 x 2048, 2.4
//   width > 640                  -> 3, "ipad",    768 x 1024, 1.2
//   height > 960                 -> 2, "ipad",    768 x 1024, 1.2
//   otherwise                    -> 1, "iphone4", 640 x  960, 1.0
ResolutionClass chooseResolutionClass(int frameWidth, int frameHeight);

// Sets the globals above from a class and the visible size.
void setScreenGlobals(const ResolutionClass& rc, int visibleWidth, int visibleHeight);
