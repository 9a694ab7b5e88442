// Pixel probes of the gradient layer, progress timers, character-map labels and
// bitmap font labels.
#include <vector>

#include "CCLayerColor.h"
#include "CCActionManager.h"
#include "CCActionProgressTimer.h"
#include "CCDirector.h"
#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCLayerGradient.h"
#include "CCProgressTimer.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::near;
using bmtest::Pixel;

namespace {

// Sets up nodes, draws them with drawFrame and compares chosen screen pixels, read with pixel(),
// to colours worked out by hand. Screen coordinates start at the bottom left, and the gradient
// probes span a screen of 480 x 320. A node that is drawn again is first retained and taken from
// its parent. The progress action test draws nothing: it steps the director's action manager
// itself and reads the percentage.
class EngineNodesTest : public bmtest::RenderTest {};

TEST_F(EngineNodesTest, GradientRunsFromStartToEndAlongItsVector) {
    const ccColor4B red = ccc4(255, 0, 0, 255), blue = ccc4(0, 0, 255, 255);
    struct Probe {
        CCPoint at;
        Pixel expected;
    };
    struct Case {
        const char* name;
        // Points from the start colour to the end colour, so (0, -1) has red at y = 319. The
        // length does not count: (2, 2) still puts the full colours in the corners.
        CCPoint vector;
        // True fits the whole run of colours between the layer's edges. False makes the run the
        // square root of 2 times as long as the side, so an axis gradient shows its middle 0.707.
        // Each edge is then 0.146 into the run, and 0.146 * 255 = 37.
        bool compressed;
        GLubyte startOpacity;
        std::vector<Probe> probes;
    } cases[] = {
        {"down",
         ccp(0, -1),
         true,
         255,
         {{ccp(240, 319), {255, 0, 0, -1}},
          {ccp(240, 0), {0, 0, 255, -1}},
          {ccp(10, 160), {128, 0, 127, -1}}}},
        {"right",
         ccp(1, 0),
         true,
         255,
         {{ccp(0, 10), {255, 0, 0, -1}},
          {ccp(479, 300), {0, 0, 255, -1}},
          {ccp(240, 100), {127, 0, 128, -1}}}},
        // Towards the top right: the corners hold the full colours, the other two corners
        // the middle.
        {"diagonal",
         ccp(2, 2),
         true,
         255,
         {{ccp(0, 0), {255, 0, 0, -1}},
          {ccp(479, 319), {0, 0, 255, -1}},
          {ccp(479, 0), {128, 0, 127, -1}}}},
        // Not compressed: an axis gradient has the diagonal's length.
        {"down, uncompressed",
         ccp(0, -10),
         false,
         255,
         {{ccp(240, 319), {218, 0, 37, -1}}, {ccp(240, 0), {37, 0, 218, -1}}}},
        // A transparent start shows the black background above; colour and opacity blend
        // separately, so the middle is half of the half-way colour.
        {"fading in",
         ccp(0, -1),
         true,
         0,
         {{ccp(240, 319), {0, 0, 0, -1}},
          {ccp(240, 0), {0, 0, 255, -1}},
          {ccp(240, 160), {64, 0, 63, -1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCLayerGradient* g = CCLayerGradient::create(red, blue, c.vector);
        ASSERT_NE(nullptr, g);
        g->setCompressedInterpolation(c.compressed);
        g->setStartOpacity(c.startOpacity);
        drawFrame(g);
        // An edge probe reads the centre of a pixel, half a pixel inside the layer, so it is not
        // quite an end colour; the tolerance of 3 covers this and the rounding.
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(pixel(p.at.x, p.at.y), p.expected, 3)) << p.at.x << "," << p.at.y;
    }
}

TEST_F(EngineNodesTest, GradientFollowsColourOpacityAndSizeChanges) {
    CCLayerGradient* g = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255));
    g->setStartColor(ccc3(0, 255, 0));
    // With both ends green the layer is one flat colour, so the probes test its size: (50, 50) is
    // inside the 100 x 100 square, (150, 50) outside.
    g->setEndColor(ccc3(0, 255, 0));
    g->changeWidthAndHeight(100, 100);
    g->setVector(CCPointZero);  // ignored: the direction stays
    EXPECT_TRUE(g->getVector().equals(ccp(0, -1)));
    drawFrame(g);
    EXPECT_TRUE(near(pixel(50, 50), {0, 255, 0, -1}));
    EXPECT_TRUE(near(pixel(150, 50), {0, 0, 0, -1}));

    // The layer's own opacity scales both ends (a fade action uses it).
    g->retain();
    // Leaving the parent drops the parent's reference; the retain before it keeps the layer alive
    // until it is drawn again.
    g->removeFromParent();
    g->setOpacity(128);
    drawFrame(g);
    // The drawn scene holds the layer by now, so g can still be read after this reference is given
    // up.
    g->release();
    EXPECT_TRUE(near(pixel(50, 95), {0, 128, 0, -1}, 3));
    EXPECT_TRUE(near(pixel(50, 5), {0, 128, 0, -1}, 3));
    EXPECT_EQ(255, g->getStartOpacity());
}

TEST_F(EngineNodesTest, ProgressTimerShowsTheShareOfItsSprite) {
    // A 100 x 100 green sprite centred on (240, 160): quadrants around the centre are probed
    // 25 points out.
    struct Case {
        const char* name;
        CCProgressTimerType type;
        float percentage;
        bool reverse;
        // The fixed point, as a fraction of the sprite: a bar at (0, 0) grows from the left or
        // bottom edge, one at (0.5, 0.5) to both sides.
        CCPoint midpoint;
        // How far each axis of a bar follows the percentage. With (1, 0) a 50 % bar is 50 wide and
        // keeps its height of 100; with (1, 1) a 20 % bar is 20 x 20.
        CCPoint rate;
        // At 60 % a clockwise sweep from the top has turned 216 degrees. The bottom left probe
        // lies on the diagonal, at 225 degrees, so it is still dark.
        bool shown[4];  // top right, bottom right, bottom left, top left
    } cases[] = {
        {"radial 0",
         kCCProgressTimerTypeRadial,
         0,
         false,
         ccp(0.5f, 0.5f),
         ccp(1, 1),
         {0, 0, 0, 0}},
        {"radial 25",
         kCCProgressTimerTypeRadial,
         25,
         false,
         ccp(0.5f, 0.5f),
         ccp(1, 1),
         {1, 0, 0, 0}},
        {"radial 60",
         kCCProgressTimerTypeRadial,
         60,
         false,
         ccp(0.5f, 0.5f),
         ccp(1, 1),
         {1, 1, 0, 0}},
        {"radial 100",
         kCCProgressTimerTypeRadial,
         100,
         false,
         ccp(0.5f, 0.5f),
         ccp(1, 1),
         {1, 1, 1, 1}},
        {"radial 25 reversed",
         kCCProgressTimerTypeRadial,
         25,
         true,
         ccp(0.5f, 0.5f),
         ccp(1, 1),
         {0, 0, 0, 1}},
        {"radial 250 clamps",
         kCCProgressTimerTypeRadial,
         250,
         false,
         ccp(0.5f, 0.5f),
         ccp(1, 1),
         {1, 1, 1, 1}},
        {"bar from the left",
         kCCProgressTimerTypeBar,
         50,
         false,
         ccp(0, 0),
         ccp(1, 0),
         {0, 0, 1, 1}},
        {"bar from the left reversed",
         kCCProgressTimerTypeBar,
         50,
         true,
         ccp(0, 0),
         ccp(1, 0),
         {1, 1, 0, 0}},
        {"bar upwards", kCCProgressTimerTypeBar, 50, false, ccp(0, 0), ccp(0, 1), {0, 1, 1, 0}},
        {"bar from the middle",
         kCCProgressTimerTypeBar,
         20,
         false,
         ccp(0.5f, 0.5f),
         ccp(1, 1),
         {0, 0, 0, 0}},
    };
    // In the order of Case::shown, which is indexed with the same i.
    const CCPoint probes[4] = {ccp(265, 185), ccp(265, 135), ccp(215, 135), ccp(215, 185)};
    const Pixel kGreen{0, 255, 0, -1}, kBlack{0, 0, 0, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCProgressTimer* timer = CCProgressTimer::create(
            CCSprite::createWithTexture(solidTexture(100, 100, {0, 255, 0, 255})));
        ASSERT_NE(nullptr, timer);
        timer->setType(c.type);
        timer->setPercentage(c.percentage);
        timer->setReverseProgress(c.reverse);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPosition(ccp(240, 160));
        drawFrame(timer);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near(pixel(probes[i].x, probes[i].y), c.shown[i] ? kGreen : kBlack))
                << "quadrant " << i;
        EXPECT_TRUE(near(pixel(100, 160), kBlack));  // nothing outside the sprite
    }
    // The bar from the middle at 20 % covers the centre only.
    CCProgressTimer* bar = CCProgressTimer::create(
        CCSprite::createWithTexture(solidTexture(100, 100, {0, 255, 0, 255})));
    // Midpoint and change rate keep their defaults here. The square reaches from 150 to 170 in y,
    // so the probe at 175 is just above it.
    bar->setType(kCCProgressTimerTypeBar);
    bar->setPercentage(20);
    bar->setPosition(ccp(240, 160));
    drawFrame(bar);
    EXPECT_TRUE(near(pixel(240, 160), kGreen));
    EXPECT_TRUE(near(pixel(240, 175), kBlack));
    EXPECT_EQ(nullptr, CCProgressTimer::create(nullptr));
}

TEST_F(EngineNodesTest, ProgressActionsDriveThePercentage) {
    CCProgressTimer* timer = CCProgressTimer::create(
        CCSprite::createWithTexture(solidTexture(10, 10, {0, 255, 0, 255})));
    timer->retain();
    // Actions of a node that is not running are added paused. The timer has no scene, so onEnter
    // is called by hand, and the retain stands in for a parent's reference.
    timer->onEnter();
    CCActionManager* manager = CCDirector::sharedDirector()->getActionManager();
    auto run = [&](CCAction* a, int frames) {
        timer->runAction(a);
        // The first update of an action only starts its clock, so 31 updates advance it by 30 / 60
        // = 0.5 s. Half of the 1 s run from 10 to 90 gives 50, and 16 updates are half of a 0.5 s
        // run.
        for (int i = 0; i < frames; ++i)
            manager->update(1 / 60.0f);
    };
    run(CCProgressFromTo::create(1, 10, 90), 31);
    EXPECT_NEAR(50, timer->getPercentage(), 0.01f);
    // The 1 s action is only half done; left in place, it would go on writing the percentage
    // alongside the next one.
    manager->removeAllActionsFromTarget(timer);
    run(CCProgressTo::create(0.5f, 100), 31);
    EXPECT_FLOAT_EQ(100, timer->getPercentage());
    // From a full timer, a progress to 100 sweeps again from 0.
    run(CCProgressTo::create(0.5f, 100), 16);
    EXPECT_NEAR(50, timer->getPercentage(), 0.01f);
    manager->removeAllActionsFromTarget(timer);
    run(CCProgressFromTo::create(0.5f, 20, 80)->reverse(), 31);
    EXPECT_FLOAT_EQ(20, timer->getPercentage());
    timer->onExit();
    timer->release();
}

TEST_F(EngineNodesTest, LabelAtlasDrawsEachCharacterFromItsCell) {
    // A map of two 10 x 10 cells: "0" red, "1" green.
    std::vector<unsigned char> data(20 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            unsigned char* p = &data[(y * 20 + x) * 4];
            p[0] = x < 10 ? 255 : 0;
            p[1] = x < 10 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    CCTexture2D* map = new CCTexture2D();
    map->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 20, 10, CCSizeMake(20, 10));
    map->autorelease();
    // The cell is the character minus '0', the map's first character: '1' takes cell 1, green,
    // while '2' would need a third cell. It gets no quad but keeps its 10 points of width, so the
    // label is 40 wide and the last '0' starts at x = 130.
    CCLabelAtlas* label = CCLabelAtlas::createWithTexture("1020", map, 10, 10, '0');
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("1020", label->getString());
    EXPECT_EQ(40, label->getContentSize().width);
    EXPECT_EQ(3u, label->getQuadsToDraw());  // "2" is beyond the map
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(100, 50));
    drawFrame(label);
    const Pixel kRed{255, 0, 0, -1}, kGreen{0, 255, 0, -1}, kBlack{0, 0, 0, -1};
    EXPECT_TRUE(near(pixel(105, 55), kGreen));
    EXPECT_TRUE(near(pixel(115, 55), kRed));
    EXPECT_TRUE(near(pixel(125, 55), kBlack));
    EXPECT_TRUE(near(pixel(135, 55), kRed));
    EXPECT_TRUE(near(pixel(145, 55), kBlack));  // past the end

    label->retain();
    // Detached but retained, the label keeps its position, so the same probes still fall in its
    // first two characters.
    label->removeFromParent();
    label->setString("11");
    label->setColor(ccc3(255, 0, 255));  // tints the cells
    drawFrame(label);
    EXPECT_EQ(20, label->getContentSize().width);
    EXPECT_TRUE(near(pixel(115, 55), kBlack));
    EXPECT_TRUE(near(pixel(105, 55), kBlack));  // green times magenta
    // Back to white before the fade; the magenta tint would keep the green cell black whatever the
    // opacity.
    label->setColor(ccc3(255, 255, 255));
    label->setOpacity(128);
    label->removeFromParent();
    drawFrame(label);
    EXPECT_TRUE(near(pixel(105, 55), Pixel{0, 128, 0, -1}, 3));
    label->release();

    EXPECT_EQ(nullptr, CCLabelAtlas::createWithTexture("1", map, 0, 10, '0'));
    EXPECT_EQ(nullptr, CCLabelAtlas::create("1", "no-such-map.png", 10, 10, '0'));
}

// The pixel font of tools/art/make_bitmap_font.py: every glyph a 6 x 10 cell drawn 1 point
// right of and 1 point below its pen position, 8 points of advance, lines 12 high; "#" is a
// full block and "#" "#" is kerned by -2.
std::string pixelFont() {
    return std::string(BM_TEST_DATA_DIR) + "/pixel_font.fnt";
}

TEST_F(EngineNodesTest, BitmapFontLabelLaysOutLinesAlignmentAndWrapping) {
    const Pixel kWhite{255, 255, 255, -1}, kBlack{0, 0, 0, -1};
    struct Case {
        const char* name;
        const char* text;
        // -1 means no wrapping. With 20, "## ##" would need 14 + 8 + 14 = 36 points and breaks at
        // the space; the label then reports 20 as its width although its lines are 14 wide.
        float width;
        CCTextAlignment alignment;
        // Widths add up the pen advances: "##" is 8 - 2 + 8 = 14, and "#x #" is 8 + 0 + 8 + 8 =
        // 24, as a glyph the font lacks takes no room.
        CCSize size;
        // An unshifted block on a single line covers x 1 to 7 and y 1 to 11. The second one of a
        // kerned pair covers x 7 to 13, so 12.5 is lit and 13.5 dark. Right alignment moves a lone
        // "#" above "##" by 14 - 8 = 6.
        std::vector<CCPoint> lit, dark;  // label points (its origin at the bottom left)
    } cases[] = {
        // Kerned: the second block starts 6 points after the first.
        {"kerned pair",
         "##",
         -1,
         kCCTextAlignmentLeft,
         CCSizeMake(14, 12),
         {ccp(1.5f, 6), ccp(12.5f, 6), ccp(7, 1.5f), ccp(7, 10.5f)},
         {ccp(0.5f, 6), ccp(13.5f, 6), ccp(7, 0.5f), ccp(7, 11.5f)}},
        {"space and a glyph the font lacks",
         "#x #",
         -1,
         kCCTextAlignmentLeft,
         CCSizeMake(24, 12),
         {ccp(4, 6), ccp(20, 6)},
         {ccp(12, 6)}},
        // Two lines, centred: the first line (8 wide) sits 3 points in.
        {"centred lines",
         "#\n##",
         -1,
         kCCTextAlignmentCenter,
         CCSizeMake(14, 24),
         {ccp(4.5f, 18), ccp(2, 6), ccp(12, 6)},
         {ccp(2, 18), ccp(11.5f, 18)}},
        {"right-aligned lines",
         "#\n##",
         -1,
         kCCTextAlignmentRight,
         CCSizeMake(14, 24),
         {ccp(8, 18), ccp(12.5f, 18)},
         {ccp(4, 18)}},
        // Wrapped at the space: "##" then "##".
        {"wrapped",
         "## ##",
         20,
         kCCTextAlignmentLeft,
         CCSizeMake(20, 24),
         {ccp(4, 18), ccp(4, 6), ccp(12, 6)},
         {ccp(18, 18), ccp(18, 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCLabelBMFont* label =
            CCLabelBMFont::create(c.text, pixelFont().c_str(), c.width, c.alignment);
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(c.size.width, label->getContentSize().width);
        EXPECT_EQ(c.size.height, label->getContentSize().height);
        label->setAnchorPoint(ccp(0, 0));
        label->setPosition(ccp(100, 100));
        drawFrame(label);
        for (const CCPoint& p : c.lit)
            EXPECT_TRUE(near(pixel(100 + p.x, 100 + p.y), kWhite)) << p.x << "," << p.y;
        for (const CCPoint& p : c.dark)
            EXPECT_TRUE(near(pixel(100 + p.x, 100 + p.y), kBlack)) << p.x << "," << p.y;
    }
}

TEST_F(EngineNodesTest, BitmapFontLettersAreTaggedSpritesAndTakeTheLabelsColour) {
    CCLabelBMFont* label = CCLabelBMFont::create("1-2", pixelFont().c_str());
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("1-2", label->getString());
    EXPECT_EQ(3u, label->getChildrenCount());
    // A letter's tag is its index in the string, so tag 1 is the "-".
    CCSprite* dash = dynamic_cast<CCSprite*>(label->getChildByTag(1));
    ASSERT_NE(nullptr, dash);
    label->setColor(ccc3(255, 0, 0));
    EXPECT_EQ(0, dash->getColor().g);
    label->setString("#");
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(50, 50));
    drawFrame(label);
    EXPECT_TRUE(near(pixel(54, 56), Pixel{255, 0, 0, -1}));  // new letters take the colour
    label->retain();
    label->removeFromParent();
    label->setOpacity(128);
    drawFrame(label);
    EXPECT_TRUE(near(pixel(54, 56), Pixel{128, 0, 0, -1}, 3));
    label->release();
}

TEST_F(EngineNodesTest, BitmapFontFilesThatCannotBeUsedGiveNoLabel) {
    std::string dir = tempDir();
    struct Case {
        const char* name;
        // Contents of the .fnt file. Where a glyph is given, its id is 65, the "A" the label asks
        // for; in one case it spans x 10 to 18 on a page 16 wide.
        const char* text;
    } cases[] = {
        {"page outside the folder",
         "common lineHeight=12 base=10 scaleW=128 scaleH=32 pages=1\n"
         "page id=0 file=\"../pixel_font.png\"\n"},
        {"absolute page",
         "common lineHeight=12 base=10 scaleW=128 scaleH=32 pages=1\n"
         "page id=0 file=\"/etc/passwd\"\n"},
        {"char outside its page",
         "common lineHeight=12 base=10 scaleW=16 scaleH=16 pages=1\npage id=0 file=\"p.png\"\n"
         "char id=65 x=10 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n"},
        {"negative width",
         "common lineHeight=12 base=10 scaleW=16 scaleH=16 pages=1\npage id=0 file=\"p.png\"\n"
         "char id=65 x=0 y=0 width=-8 height=8 xoffset=0 yoffset=0 xadvance=8\n"},
        {"two pages", "common lineHeight=12 base=10 scaleW=16 scaleH=16 pages=2\n"},
        {"no common line", "page id=0 file=\"p.png\"\n"},
        {"not a number", "common lineHeight=twelve base=10 scaleW=16 scaleH=16 pages=1\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file name for each case, bad0.fnt, bad1.fnt and so on, so that nothing remembered
        // under a path can answer for another case.
        std::string path = dir + "/bad" + std::to_string(n++) + ".fnt";
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        fputs(c.text, f);
        fclose(f);
        EXPECT_EQ(nullptr, CCLabelBMFont::create("A", path.c_str()));
    }
    EXPECT_EQ(nullptr, CCLabelBMFont::create("A", (dir + "/missing.fnt").c_str()));
    CCLabelBMFont* label = CCLabelBMFont::create("0", pixelFont().c_str());
    ASSERT_NE(nullptr, label);
    // A failed change of font is reported and leaves the label with the file it had.
    EXPECT_FALSE(label->setFntFile((dir + "/missing.fnt").c_str()));
    EXPECT_STREQ(pixelFont().c_str(), label->getFntFile());
}

}  // namespace
