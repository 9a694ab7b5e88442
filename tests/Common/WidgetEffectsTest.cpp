// Grey programs, shared and per sprite, and the image alignment codes of the label effects.
#include <gtest/gtest.h>

#include "CCImage.h"
#include "CCLabelTTFShader.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "ColorUtils.h"
#include "GraySprite.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::RenderTest;

namespace {
// Checks how sprites turn grey and how label settings become engine values. The two sprite tests
// build on RenderTest for textures and drawing: one switches sprites to the cached grey program
// and back through ColorUtils, the other draws a GraySprite and reads back a pixel. The alignment
// and font tests only compare a returned value with its input, so they run without the fixture.
class WidgetEffectsTest : public RenderTest {};
}  // namespace

TEST_F(WidgetEffectsTest, ColorUtilsSharesTheCachedGreyProgramAndRestoresTheDefault) {
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    CCSprite* first = CCSprite::createWithTexture(solidTexture(4, 4, {255, 0, 0, 255}));
    CCSprite* second = CCSprite::createWithTexture(solidTexture(4, 4, {0, 255, 0, 255}));
    // Taken before greying, so the later check shows that removal brings back this very program.
    CCGLProgram* original = first->getShaderProgram();
    ColorUtils::sharedColorUtils()->AddColorGray(first);
    ColorUtils::sharedColorUtils()->AddColorGray(second);
    EXPECT_EQ(first->getShaderProgram(), cache->programForKey(kCCShader_PositionTextureGray));
    EXPECT_EQ(first->getShaderProgram(), second->getShaderProgram());
    ColorUtils::sharedColorUtils()->RemoveColorGray(first);
    EXPECT_EQ(first->getShaderProgram(), original);
    EXPECT_EQ(first->getShaderProgram(), cache->programForKey(kCCShader_PositionTextureColor));
    ColorUtils::sharedColorUtils()->AddColorGray(nullptr);  // logged, nothing to change
}

TEST_F(WidgetEffectsTest, EveryGreySpriteLinksAProgramOfItsOwn) {
    CCTexture2D* red = solidTexture(8, 8, {255, 0, 0, 255});
    GraySprite* a = GraySprite::create();
    GraySprite* b = GraySprite::create();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->initWithTexture(red, CCRectMake(0, 0, 8, 8), false));
    CCGLProgram* shared =
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureGray);
    EXPECT_NE(a->getShaderProgram(), b->getShaderProgram());
    EXPECT_NE(a->getShaderProgram(), shared);
    EXPECT_EQ(a->getShaderProgram()->retainCount(), 1u) << "the sprite keeps the only reference";
    a->setPosition(ccp(100, 100));
    a->setColor(ccc3(0, 0, 255));
    drawFrame(a);
    // Red at the usual luma weight gives 255 * 0.299 = 76 in each channel. Multiplying by the blue
    // tint first would leave black, so the grey must come from the texture alone.
    EXPECT_TRUE(bmtest::near(pixel(100, 100), {76, 76, 76, -1}));
}

TEST(WidgetAlignmentCodes, MatchTheEngineImageAlignments) {
    struct Case {
        int h, v, code;
    } cases[] = {
        {0, 0, CCImage::kAlignTopLeft},
        {1, 0, CCImage::kAlignTop},
        {2, 0, CCImage::kAlignTopRight},
        {0, 1, CCImage::kAlignLeft},
        {1, 1, CCImage::kAlignCenter},
        {2, 1, CCImage::kAlignRight},
        {0, 2, CCImage::kAlignBottomLeft},
        {1, 2, CCImage::kAlignBottom},
        {2, 2, CCImage::kAlignBottomRight},
        {0, 3, 0},
        {3, 0, 0},
        {-1, 1, 0},
        {1, -2147483647 - 1, 0},
    };
    // Codes 0 to 2 run left, centre, right for h and top, centre, bottom for v. One code outside
    // that range gives 0 even when the other is valid, down to the smallest int.
    for (const Case& c : cases) {
        EXPECT_EQ(imageAlignmentCode(c.h, c.v), c.code) << c.h << "/" << c.v;
    }
}

TEST(WidgetFontDefinition, TakenOverByTheEngineDefinitionWithBadAlignmentsAsLeftTop) {
    FontDefinition d;
    d.m_fontName = "Serif";
    d.m_fontSize = 21;
    d.m_alignment = 2;
    // Outside 0 to 2, so it must fall back to top, while the valid 2 above still becomes right.
    d.m_vertAlignment = 7;
    d.m_shadow.m_shadowEnabled = true;
    d.m_shadow.m_shadowOffset = CCSizeMake(3, -4);
    d.m_stroke.m_strokeSize = 1.5f;
    ccFontDefinition e = toEngineDefinition(d);
    EXPECT_EQ(e.m_fontName, "Serif");
    EXPECT_EQ(e.m_fontSize, 21);
    EXPECT_EQ(e.m_alignment, kCCTextAlignmentRight);
    EXPECT_EQ(e.m_vertAlignment, kCCVerticalTextAlignmentTop);
    EXPECT_TRUE(e.m_shadow.m_shadowEnabled);
    EXPECT_EQ(e.m_shadow.m_shadowOffset.height, -4);
    EXPECT_EQ(e.m_stroke.m_strokeSize, 1.5f);
    // The fill colour is never set on d, so 255 has to come from a default.
    EXPECT_EQ(e.m_fontFillColor.r, 255);
}
