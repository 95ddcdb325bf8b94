/*
 * Keeps the layout globals and picks the resolution class. A resize only waits here until
 * GameManager::runSceneWithID applies it before building the next scene, so the running scene
 * keeps its size.
 */
#include "game/flow/Screen.h"

// Until start-up chooses, the middle class on the engine's default frame.
int screenW = 768;
int screenH = 1024;
float sizeM = 1.2f;
int device = 3;

ResolutionClass chooseResolutionClass(int frameWidth, int frameHeight) {
    if (frameWidth > 768) return {4, "ipadhd", 1536, 2048, 2.4f};
    if (frameWidth > 640) return {3, "ipad", 768, 1024, 1.2f};
    if (frameHeight > 960) return {2, "ipad", 768, 1024, 1.2f};
    return {1, "iphone4", 640, 960, 1.0f};
}

ResolutionClass chooseResolutionClassForWindow(int frameWidth, int frameHeight) {
    // Width / height > 3/4 written without division. For 1920 x 1080, 7680 > 3240, so the class is
    // chosen for an area 810 wide, which is class 4.
    if (frameWidth * 4 > frameHeight * 3) return chooseResolutionClass(frameHeight * 3 / 4, frameHeight);
    return chooseResolutionClass(frameWidth, frameHeight);
}

namespace {
bool pending = false;
int pendingW = 0, pendingH = 0;
} // namespace

void requestVisibleSize(int visibleWidth, int visibleHeight) {
    if (visibleWidth <= 0 || visibleHeight <= 0) return;
    pending = true;
    // A later request overwrites one still waiting.
    pendingW = visibleWidth;
    pendingH = visibleHeight;
}

bool applyPendingVisibleSize() {
    if (!pending) return false;
    pending = false;
    screenW = pendingW;
    screenH = pendingH;
    return true;
}

void setScreenGlobals(const ResolutionClass& rc, int visibleWidth, int visibleHeight) {
    pending = false; // a size set outright replaces one that waited
    device = rc.device;
    sizeM = rc.sizeM;
    screenW = visibleWidth;
    screenH = visibleHeight;
}
