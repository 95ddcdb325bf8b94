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

void setScreenGlobals(const ResolutionClass& rc, int visibleWidth, int visibleHeight) {
    device = rc.device;
    sizeM = rc.sizeM;
    screenW = visibleWidth;
    screenH = visibleHeight;
}
