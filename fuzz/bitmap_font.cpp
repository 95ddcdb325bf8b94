// The bitmap-font reader over any text, and a label laid out with what it
// read: never a crash; the label's size is a real, non-negative size.

#include "FuzzSupport.h"
#include "engine/graphics/Label.h"

#include <cmath>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    fuzz::startHeadless(false);
    // Seeds name the page "f.png": a real generated picture.
    fuzz::providePicture("ipad/NumbersBlack_0.png", "f.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(fuzz::scratch() + "/fuzz.fnt", data, size);
    engine::Label::forgetBitmapFonts();
    for (float width : {0.0f, 120.0f}) {
        auto label = engine::Label::createWithBMFont("fuzz.fnt", "0123456789 +-x/:\n\xE2\x9C\x93 Lv 12", 
                                                     engine::TextHAlign::Center, width);
        FUZZ_CHECK(label != nullptr);
        const engine::Size s = label->getContentSize();
        FUZZ_CHECK(std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0);
        label->setString("99999");
    }
    return 0;
}
