// CCLabelTTF drawn for real: FreeType glyphs in a texture, shown through a headless GL frame.
#include <memory>

#include "CCLabelTTF.h"
#include "CCLayerColor.h"
#include "CCTextMeasurer.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::Pixel;

namespace {

// Renders labels into a headless frame and judges them by reading pixels back, next to checks of
// the sizes the labels report. A test creates a label, hands it to drawFrame(), then passes lit()
// a box in the same coordinates it used to place the label. Boxes that must hold text are paired
// with boxes that must stay dark, which shows where the text landed without comparing exact glyph
// shapes. The shared text measurer is global state: one test replaces it, and TearDown() resets it
// for the next.
class LabelTTFTest : public bmtest::RenderTest {
protected:
    void TearDown() override {
        CCTextMeasurer::setShared(nullptr);
        bmtest::RenderTest::TearDown();
    }
    // Counts the points of a box whose pixel is lit (any channel above 60); `greenOrBlue`
    // gets how many of them show any green or blue.
    int lit(const CCRect& box, int* greenOrBlue = nullptr) {
        // `other` grows only for points that already count as lit: (200, 0, 30) adds to both, (0,
        // 0, 40) to neither. Sampling starts half a point in, so a box from 100 to 110 is read at
        // 100.5 to 109.5, ten points per row. An empty box gives 0.
        int count = 0, other = 0;
        for (float y = box.getMinY() + 0.5f; y < box.getMaxY(); y += 1) {
            for (float x = box.getMinX() + 0.5f; x < box.getMaxX(); x += 1) {
                Pixel p = pixel(x, y);
                if (p[0] > 60 || p[1] > 60 || p[2] > 60) {
                    ++count;
                    other += (p[1] > 20 || p[2] > 20) ? 1 : 0;
                }
            }
        }
        if (greenOrBlue) {
            *greenOrBlue = other;
        }
        return count;
    }
};

}  // namespace

TEST_F(LabelTTFTest, DrawsTheTextInsideItsContentSize) {
    CCLabelTTF* label = CCLabelTTF::create("Hello", "Arial", 32);
    ASSERT_NE(label, nullptr);
    // A separate measurer supplies the expected size. The label must round it up to whole points,
    // so that no fraction of a glyph is cut off.
    CCFreeTypeTextMeasurer real;
    CCSize size = label->getContentSize();
    EXPECT_FLOAT_EQ(size.width, std::ceil(real.measure("Arial", 32, "Hello")));
    EXPECT_FLOAT_EQ(size.height, std::ceil(real.lineHeight("Arial", 32)));
    EXPECT_STREQ(label->getString(), "Hello");
    label->setPosition(ccp(240, 160));
    drawFrame(label);
    CCRect box = label->boundingBox();
    EXPECT_GT(lit(box), 50);
    // Nothing outside the label.
    EXPECT_EQ(lit(CCRectMake(box.getMaxX() + 2, box.getMinY(), 40, box.size.height)), 0);
}

// White text over blue keeps full blue wherever it is drawn: any less means the glyph edges
// were darkened by transparent texels mixed in off the pixel grid.
TEST_F(LabelTTFTest, EdgesOffThePixelGridAreNotDarkened) {
    struct Case {
        const char* name;
        CCPoint position;
        float scale;
    } cases[] = {
        {"half-pixel position", ccp(240.5f, 160.5f), 1.0f},
        {"press zoom", ccp(240, 160), 1.2f},
    };
    for (const Case& c : cases) {
        CCNode* root = CCNode::create();
        // The opaque blue layer has no red, so below red marks the text and any loss of blue marks
        // a darkened edge.
        root->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255)));
        CCLabelTTF* label = CCLabelTTF::create("Hello", "Arial", 32);
        ASSERT_NE(label, nullptr);
        label->setPosition(c.position);
        label->setScale(c.scale);
        root->addChild(label);
        drawFrame(root);
        CCRect box = label->boundingBox();
        int litPoints = 0, darkened = 0;
        // Starts as the plain background, so the first darkened pixel replaces it and the failure
        // message ends up with the darkest one.
        Pixel worst{0, 0, 255, 255};
        for (float y = box.getMinY() + 0.5f; y < box.getMaxY(); y += 1)
            for (float x = box.getMinX() + 0.5f; x < box.getMaxX(); x += 1) {
                Pixel p = pixel(x, y);
                litPoints += p[0] > 60 ? 1 : 0;
                // White over blue gives 255 blue at any coverage: a * 255 + (1 - a) * 255. Were a
                // texel mixed with transparent black, a half-covered edge could carry 128 and
                // blend to about 0.5 * 128 + 0.5 * 255 = 191. The limit of 250 leaves a little
                // room for rounding.
                if (p[2] < 250) {
                    ++darkened;
                    if (p[2] < worst[2])
                        worst = p;
                }
            }
        // Without this check a label that drew nothing would pass, since the untouched background
        // has no darkened pixels.
        EXPECT_GT(litPoints, 50) << c.name;
        EXPECT_EQ(darkened, 0) << c.name << ": darkest (" << worst[0] << "," << worst[1] << ","
                               << worst[2] << ")";
    }
}

TEST_F(LabelTTFTest, FillColourAndCjkFallback) {
    CCLabelTTF* label = CCLabelTTF::create("\xE4\xBD\xA0\xE5\xA5\xBD", "Arial", 40);
    ASSERT_NE(label, nullptr);
    label->setFontFillColor(ccc3(255, 0, 0));
    label->setPosition(ccp(240, 160));
    drawFrame(label);
    // Starts at -1, which a count can't be, so the check for 0 passes only if lit() really filled
    // it in.
    int notRed = -1;
    EXPECT_GT(lit(label->boundingBox(), &notRed), 50);  // the ideographs came from the CJK font
    EXPECT_EQ(notRed, 0);
}

TEST_F(LabelTTFTest, DimensionsWrapAndAlignWithTheFixedMeasurer) {
    // Must be installed before the label is created, because the label is laid out from these
    // widths straight away.
    CCTextMeasurer::setShared(new CCFixedTextMeasurer());  // size 20: 10 per letter, 20 per line
    CCLabelTTF* label =
        CCLabelTTF::create("aa bb cc", "Arial", 20, CCSizeMake(50, 0), kCCTextAlignmentLeft);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 50);
    // "aa bb" is 5 * 10 = 50 wide and just fits; " cc" would make it 80, so it wraps. A height of
    // 0 lets the box grow to its two lines, 2 * 20 = 40.
    EXPECT_FLOAT_EQ(label->getContentSize().height, 40);  // "aa bb" / "cc"
    label->setDimensions(CCSizeMake(200, 100));
    EXPECT_FLOAT_EQ(label->getContentSize().width, 200);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 100);
    label->setString("one\ntwo\nthree");
    label->setDimensions(CCSizeZero);
    // Zero dimensions mean the natural size again: "three" is the longest line at 5 * 10 = 50, and
    // three lines make 3 * 20 = 60. Font size 40 then doubles the height to 120.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 50);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 60);
    label->setFontSize(40);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 120);

    // Right alignment in a wide box leaves its left part empty.
    label->setFontSize(20);
    label->setString("ab");
    label->setDimensions(CCSizeMake(200, 40));
    label->setHorizontalAlignment(kCCTextAlignmentRight);
    // With the anchor at the lower left corner the box covers x 100 to 300. "ab" measures 20 and
    // should start near 280, so 100 to 250 stays dark and 270 to 300 is lit.
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(100, 100));
    drawFrame(label);
    EXPECT_EQ(lit(CCRectMake(100, 100, 150, 40)), 0);
    EXPECT_GT(lit(CCRectMake(270, 100, 30, 40)), 10);
}

TEST_F(LabelTTFTest, StrokeShadowEmptyTextAndFontDefinition) {
    CCLabelTTF* label = CCLabelTTF::create("Ok", "Arial", 24);
    ASSERT_NE(label, nullptr);
    CCSize plain = label->getContentSize();
    label->enableStroke(ccc3(0, 0, 255), 1.5f);
    // A stroke of 1.5 adds 4, as does the stroke of 2 further down, which fits a margin rounded up
    // to whole points on both sides: 2 * 2.
    EXPECT_FLOAT_EQ(label->getContentSize().width, plain.width + 4);
    label->disableStroke();
    label->enableShadow(CCSizeMake(3, -3), 1.0f, 0);
    // The shadow offset of -3 adds 6, twice its size whatever its sign.
    EXPECT_FLOAT_EQ(label->getContentSize().height, plain.height + 6);
    label->disableShadow();
    // Back to the plain width, so the margins of stroke and shadow are not left behind when
    // switched off.
    EXPECT_FLOAT_EQ(label->getContentSize().width, plain.width);

    label->setString("");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 0);
    drawFrame(label);  // an empty label draws nothing and does not fail

    ccFontDefinition def;
    def.m_fontName = "Arial";
    def.m_fontSize = 24;
    def.m_alignment = kCCTextAlignmentCenter;
    def.m_fontFillColor = ccc3(0, 255, 0);
    def.m_stroke.m_strokeEnabled = true;
    def.m_stroke.m_strokeSize = 2;
    CCLabelTTF* styled = CCLabelTTF::createWithFontDefinition("Ok", def);
    ASSERT_NE(styled, nullptr);
    // The definition sets no dimensions, so its text takes its natural size and can be compared
    // with `plain`.
    EXPECT_FLOAT_EQ(styled->getContentSize().width, plain.width + 4);
    ccFontDefinition* back = styled->getTextDefinition();
    EXPECT_EQ(back->m_fontName, "Arial");
    EXPECT_TRUE(back->m_stroke.m_strokeEnabled);
    EXPECT_EQ(back->m_fontFillColor.g, 255);
}

TEST_F(LabelTTFTest, VerticalAlignmentPlacesTheTextBlockInATallBox) {
    CCLabelTTF* label = CCLabelTTF::create("Hg", "Arial", 24, CCSizeMake(100, 120),
                                           kCCTextAlignmentLeft, kCCVerticalTextAlignmentBottom);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(50, 50));
    drawFrame(label);
    // The box covers y 50 to 170 with y pointing up, so its middle is at 110 and the
    // bottom-aligned line must stay below that.
    EXPECT_EQ(lit(CCRectMake(50, 110, 100, 60)), 0);  // upper half empty
    EXPECT_GT(lit(CCRectMake(50, 50, 100, 40)), 10);
    // Keeps the label alive while it has no parent: removeFromParent() drops the old scene's
    // reference, which could be the last one.
    label->retain();
    label->removeFromParent();  // each frame shows the label in a fresh scene
    label->setVerticalAlignment(kCCVerticalTextAlignmentTop);
    drawFrame(label);
    EXPECT_EQ(lit(CCRectMake(50, 50, 100, 60)), 0);  // lower half empty
    EXPECT_GT(lit(CCRectMake(50, 130, 100, 40)), 10);
    label->removeFromParent();
    label->setVerticalAlignment(kCCVerticalTextAlignmentCenter);
    drawFrame(label);
    // Can be given up here, as the last frame is drawn and the checks below read pixels, not the
    // label.
    label->release();
    // The two dark strips end at 80 and begin at 140, leaving a block of up to 60 points around
    // the middle at 110.
    EXPECT_EQ(lit(CCRectMake(50, 50, 100, 30)), 0);
    EXPECT_EQ(lit(CCRectMake(50, 140, 100, 30)), 0);
    EXPECT_GT(lit(CCRectMake(50, 90, 100, 40)), 10);
}
