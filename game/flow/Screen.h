#pragma once
// The screen facts every screen lays itself out with, chosen once at start
// (GameApp): the visible size in design points, the text and icon scale
// `sizeM`, and the resolution class `device` with its picture folder.

#include <string>

// Visible size in design points (the design width spans the screen, the
// height follows the screen's aspect; a window wider than the design shows
// the design size between bars).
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

// The class of any window: a frame wider than the 3:4 design shows the game
// in a portrait area of its full height between bars, so the class is that
// area's; a portrait frame is chosen for as it is.
ResolutionClass chooseResolutionClassForWindow(int frameWidth, int frameHeight);

// A window resized to a new visible size: the screens laid out from now on
// (the next scene built) use it. Pending until applyPendingVisibleSize().
void requestVisibleSize(int visibleWidth, int visibleHeight);
// Puts a requested visible size into screenW / screenH; false when none waits.
bool applyPendingVisibleSize();

// Sets the globals above from a class and the visible size.
void setScreenGlobals(const ResolutionClass& rc, int visibleWidth, int visibleHeight);
