// Labels: wrapping inside a box, the shadow's place, alignment, sizes that
// are the same headless and drawn, the cached picture, bitmap fonts, and
// missing fonts.

#include "GraphicsSupport.h"

#include "engine/graphics/Label.h"

#include <climits>
#include <vector>

using namespace engine;
using namespace gfxtest;

namespace {

// Bounding box (pixels, y down) of the pixels close to `c`.
struct Box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool empty() const { return x0 > x1; }
};
Box boxOf(const Image& img, Color4B c, int tolerance = 60) {
    Box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (diff(img.at(x, y), c) < tolerance) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

class LabelTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        font = systemFont();
        if (font.empty()) GTEST_SKIP() << "no system font";
    }
    std::string font;
};

TEST_F(LabelTest, WrapsInsideItsBox) {
    useSdl();
    auto l = Label::createWithTTF("one two three four five six seven", font, 16, {90, 0}, TextHAlign::Left);
    l->setPosition(100, 100);
    scene()->addChild(l);
    EXPECT_GT(l->getLineCount(), 2);
    EXPECT_EQ(l->getContentSize().width, 90);
    Image img = frame();
    Box text = boxOf(img, {255, 255, 255});
    ASSERT_FALSE(text.empty());
    // The box spans x 55..145 (anchor in the middle).
    EXPECT_GE(text.x0, 55);
    EXPECT_LE(text.x1, 145);
    EXPECT_GT(text.y1 - text.y0, 2 * 16); // several lines high
    // Height follows the lines: the text stays inside the content rectangle.
    const float h = l->getContentSize().height;
    EXPECT_GE(text.y0, kH - static_cast<int>(100 + h / 2) - 1);
    EXPECT_LE(text.y1, kH - static_cast<int>(100 - h / 2) + 1);
}

TEST_F(LabelTest, LongWordIsCutAndLinesBreakAtNewlines) {
    auto l = Label::createWithTTF("Abracadabracadabra", font, 20, {60, 0});
    EXPECT_GE(l->getLineCount(), 2);
    auto two = Label::createWithTTF("Score\nMoves", font, 20);
    EXPECT_EQ(two->getLines(), (std::vector<std::string>{"Score", "Moves"}));
    auto blank = Label::createWithTTF("", font, 20);
    EXPECT_EQ(blank->getContentSize(), Size());
    EXPECT_EQ(blank->getLineCount(), 0);
}

TEST_F(LabelTest, ShadowSitsBelowRightOfTheText) {
    useSdl();
    auto l = Label::createWithTTF("Moon", font, 40);
    l->setTextColor({255, 255, 255, 255});
    l->enableShadow({255, 0, 0, 255}, {4, -4});
    l->setPosition(100, 100);
    scene()->addChild(l);
    const Size before = l->getContentSize();
    Image img = frame();
    Box text = boxOf(img, {255, 255, 255});
    Box shadow = boxOf(img, {255, 0, 0});
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(shadow.empty());
    EXPECT_NEAR(shadow.x1 - text.x1, 4, 1); // right
    EXPECT_NEAR(shadow.y1 - text.y1, 4, 1); // and down (pixel rows grow downwards)
    // The shadow does not change the size used for layout.
    l->disableShadow();
    EXPECT_EQ(l->getContentSize(), before);
}

TEST_F(LabelTest, AlignsLinesInsideTheBox) {
    useSdl();
    struct Case {
        TextHAlign align;
        int minX, maxX; // where the text's middle may be, pixels
    };
    for (const Case& c : {Case{TextHAlign::Left, 0, 40}, Case{TextHAlign::Center, 80, 120}, Case{TextHAlign::Right, 160, 200}}) {
        scene()->removeAllChildren();
        auto l = Label::createWithTTF("ab", font, 20, {200, 50}, c.align, TextVAlign::Center);
        l->setAnchorPoint({0, 0});
        l->setPosition(0, 75);
        scene()->addChild(l);
        Box text = boxOf(frame(), {255, 255, 255});
        ASSERT_FALSE(text.empty());
        const int mid = (text.x0 + text.x1) / 2;
        EXPECT_GE(mid, c.minX) << static_cast<int>(c.align);
        EXPECT_LE(mid, c.maxX) << static_cast<int>(c.align);
        const int midY = (text.y0 + text.y1) / 2; // centred in 75..125
        EXPECT_NEAR(midY, 100, 6);
    }
}

TEST_F(LabelTest, SizesAreTheSameHeadlessAndDrawn) {
    writePicture(path("Digits_0.png"), 64, 16, [](int, int) { return Color4B(255, 255, 255); });
    writeText(path("Digits.fnt"),
              "info face=\"Digits\" size=16\ncommon lineHeight=18 base=14 scaleW=64 scaleH=16 pages=1\n"
              "page id=0 file=\"Digits_0.png\"\nchars count=2\n"
              "char id=49 x=0 y=0 width=8 height=14 xoffset=1 yoffset=2 xadvance=10 page=0\n"
              "char id=50 x=8 y=0 width=9 height=14 xoffset=0 yoffset=2 xadvance=11 page=0\n"
              "kerning first=49 second=50 amount=-2\n");
    auto make = [&] {
        std::vector<LabelPtr> v;
        v.push_back(Label::createWithTTF("Level 12", font, 24));
        v.push_back(Label::createWithTTF("a wrapped line of text here", font, 18, {80, 0}));
        v.push_back(Label::createWithTTF("Boxed", font, 18, {120, 60}));
        auto outlined = Label::createWithTTF("Outline", font, 30);
        outlined->enableOutline({0, 0, 0, 255}, 2);
        v.push_back(outlined);
        v.push_back(Label::createWithBMFont("Digits.fnt", "1212\n21"));
        return v;
    };
    for (float scale : {1.0f, 2.0f}) {
        Director::getInstance().setContentScaleFactor(scale);
        useHeadless();
        auto headless = make();
        useSdl();
        auto drawn = make();
        for (size_t i = 0; i < headless.size(); ++i) {
            EXPECT_EQ(headless[i]->getContentSize(), drawn[i]->getContentSize()) << i << " at scale " << scale;
            EXPECT_GT(drawn[i]->getContentSize().width, 0) << i;
        }
    }
    // "1212" is 10 + (11 - 2) + 10 + (11 - 2) = 38 pixels, two lines of 18.
    Director::getInstance().setContentScaleFactor(1);
    auto bm = Label::createWithBMFont("Digits.fnt", "1212\n21");
    EXPECT_EQ(bm->getContentSize(), Size(38, 36));
}

TEST_F(LabelTest, PictureIsRenderedOnlyWhenSomethingChanges) {
    useSdl();
    auto l = Label::createWithTTF("Score: 10", font, 20);
    scene()->addChild(l);
    EXPECT_EQ(l->renderCount(), 0); // nothing until it is drawn
    frame();
    frame();
    EXPECT_EQ(l->renderCount(), 1);
    l->setString("Score: 10"); // same text
    frame();
    EXPECT_EQ(l->renderCount(), 1);
    l->setString("Score: 20");
    l->setTextColor({255, 0, 0, 255});
    frame();
    EXPECT_EQ(l->renderCount(), 2);
    l->setPosition(50, 50); // moving needs no new picture
    frame();
    EXPECT_EQ(l->renderCount(), 2);
}

// A change of text is laid out when the size is next needed: every way of
// reading the size sees the last text, and a size set by hand after the
// change is the one kept.
TEST_F(LabelTest, SizeFollowsTheLastTextAndASizeSetByHandStays) {
    auto l = Label::createWithTTF("1", font, 20);
    const Size one = l->getContentSize();
    const Size seven = Label::createWithTTF("1234567", font, 20)->getContentSize();
    ASSERT_GT(seven.width, one.width);
    for (const char* text : {"12", "123", "1234567"}) l->setString(text);
    EXPECT_EQ(l->getBoundingBox().size.width, seven.width);
    EXPECT_EQ(l->getContentSize(), seven);
    l->setString("1");
    EXPECT_EQ(l->getLineCount(), 1);
    EXPECT_EQ(l->getContentSize(), one);
    l->setString("12");
    l->setContentSize({300, 40});
    EXPECT_EQ(l->getContentSize(), Size(300, 40));
    EXPECT_EQ(l->getLines(), std::vector<std::string>{"12"});
    EXPECT_EQ(l->getContentSize(), Size(300, 40));
}

TEST_F(LabelTest, MissingFontsFallBackOrGiveEmptyLabels) {
    auto ttf = Label::createWithTTF("Hello", "No Such Font.ttf", 20);
    EXPECT_TRUE(ttf->hasFont()); // a system face stands in
    EXPECT_GT(ttf->getContentSize().width, 0);
    auto bm = Label::createWithBMFont("Nothing.fnt", "123");
    EXPECT_FALSE(bm->hasFont());
    EXPECT_EQ(bm->getContentSize(), Size());
    writeText(path("Broken.fnt"), "this is not a font\nchar id=oops\n");
    auto broken = Label::createWithBMFont("Broken.fnt", "123");
    EXPECT_FALSE(broken->hasFont());
    useSdl();
    scene()->addChild(bm);
    scene()->addChild(broken);
    frame(); // nothing to draw, nothing breaks
}

} // namespace
