// Pixel probes of headless frames: layers, sprites, blending, clipping, scissor, render
// textures, the grey program, draw nodes and batches.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CCClippingNode.h"
#include "CCDrawNode.h"
#include "CCFileUtils.h"
#include "CCImage.h"
#include "CCLayerColor.h"
#include "CCRenderTexture.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::near;
using bmtest::Pixel;

namespace {

// Expected colours in RGBA byte order. The black one also stands for the background: a probe that
// expects kBlack checks that nothing was drawn there.
const Pixel kRed{255, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kBlack{0, 0, 0, 255};

class DrawTest : public bmtest::RenderTest {};

TEST_F(DrawTest, RedLayerColorFillsTheFrame) {
    drawFrame(CCLayerColor::create(ccc4(255, 0, 0, 255)));
    // Probes three corners and the centre. The far corners are the frame size minus 1 because
    // pixels count from 0, so a layer one pixel short on the right or top fails here.
    for (auto p : {CCPoint(0, 0), CCPoint(bmtest::kFrameW - 1, bmtest::kFrameH - 1),
                   CCPoint(240, 160), CCPoint(0, bmtest::kFrameH - 1)})
        EXPECT_TRUE(near(pixel(p.x, p.y), kRed)) << p.x << "," << p.y;
}

TEST_F(DrawTest, LayerColorHonoursSizePositionAndBlendFunction) {
    CCNode* root = CCNode::create();
    CCLayerColor* base = CCLayerColor::create(ccc4(0, 0, 255, 255));
    root->addChild(base);
    // Covers x 20..120 and y 30..80 once moved. With alpha 128 the blend gives red 255 * 128 / 255
    // = 128 and leaves blue 255 * 127 / 255 = 127. The tolerance of 3 absorbs rounding.
    CCLayerColor* small = CCLayerColor::create(ccc4(255, 0, 0, 128), 100, 50);
    small->setPosition(CCPoint(20, 30));
    root->addChild(small);
    CCLayerColor* additive = CCLayerColor::create(ccc4(0, 255, 0, 255), 40, 40);
    additive->setPosition(CCPoint(300, 200));
    // GL_ONE on both sides sums source and destination: (0, 255, 0) + (0, 0, 255) = (0, 255, 255).
    // The layer is opaque, so ordinary alpha blending would leave plain green and the probe would
    // tell the two apart.
    ccBlendFunc add = {GL_ONE, GL_ONE};
    additive->setBlendFunc(add);
    root->addChild(additive);
    drawFrame(root);
    EXPECT_TRUE(near(pixel(70, 55), Pixel{128, 0, 127, -1}, 3));  // half red over blue
    // These two probes lie just left and right of the small layer, at 10 < 20 and 125 > 120, so
    // they catch a layer that ignores its size or position.
    EXPECT_TRUE(near(pixel(10, 55), kBlue));
    EXPECT_TRUE(near(pixel(125, 55), kBlue));
    EXPECT_TRUE(near(pixel(320, 220), Pixel{0, 255, 255, 255}));  // green added to blue
}

// The box starts at position minus anchor times size. For the centre anchor that is (100 - 0.5 *
// 40, 100 - 0.5 * 20) = (80, 90); for anchor (1, 1) it is (60, 80).
TEST_F(DrawTest, SpriteLandsWhereItsAnchorAndPositionSay) {
    struct Case {
        CCPoint anchor;
        CCPoint position;
        CCRect expected;  // the sprite's 40 x 20 box in world points
    } cases[] = {
        {CCPoint(0.5f, 0.5f), CCPoint(100, 100), CCRectMake(80, 90, 40, 20)},
        {CCPoint(0, 0), CCPoint(100, 100), CCRectMake(100, 100, 40, 20)},
        {CCPoint(1, 1), CCPoint(100, 100), CCRectMake(60, 80, 40, 20)},
    };
    for (const Case& c : cases) {
        CCSprite* s = CCSprite::createWithTexture(solidTexture(40, 20, kGreen));
        ASSERT_NE(s, nullptr);
        s->setAnchorPoint(c.anchor);
        s->setPosition(c.position);
        drawFrame(s);
        const CCRect& r = c.expected;
        // Two probes sit just inside opposite corners and two just outside the left and top edges.
        // For the first case they are (81, 91) and (118, 108) in green, then (78, 95) and (85,
        // 111) in black. A shift of a few pixels in either direction breaks at least one of them.
        EXPECT_TRUE(near(pixel(r.origin.x + 1, r.origin.y + 1), kGreen));
        EXPECT_TRUE(
            near(pixel(r.origin.x + r.size.width - 2, r.origin.y + r.size.height - 2), kGreen));
        EXPECT_TRUE(near(pixel(r.origin.x - 2, r.origin.y + 5), kBlack));
        EXPECT_TRUE(near(pixel(r.origin.x + 5, r.origin.y + r.size.height + 1), kBlack));
    }
}

TEST_F(DrawTest, SpriteRectFlipAndScale) {
    // Left half red, right half blue.
    std::vector<unsigned char> data(20 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            unsigned char* p = &data[(y * 20 + x) * 4];
            // The colour depends on the column only, so these probes show horizontal flips and
            // rectangles but say nothing about which way up the rows go.
            p[0] = x < 10 ? 255 : 0, p[1] = 0, p[2] = x < 10 ? 0 : 255, p[3] = 255;
        }
    CCTexture2D* tex = new CCTexture2D();
    ASSERT_TRUE(tex->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 20, 10,
                                  CCSizeMake(20, 10)));
    tex->autorelease();

    CCNode* root = CCNode::create();
    CCSprite* plain = CCSprite::createWithTexture(tex);
    plain->setAnchorPoint(CCPointZero);
    plain->setPosition(CCPoint(10, 10));
    // Scaling works about the anchor, here the bottom left corner, so the sprite grows up and to
    // the right to cover x 10..50 and y 10..30, with the colour change at x 30.
    plain->setScale(2);
    root->addChild(plain);
    CCSprite* flipped = CCSprite::createWithTexture(tex);
    flipped->setAnchorPoint(CCPointZero);
    flipped->setPosition(CCPoint(100, 10));
    // A flip mirrors the picture inside its box and does not move the box: x 100..110 turns blue
    // and 110..120 red.
    flipped->setFlipX(true);
    root->addChild(flipped);
    // The rectangle picks texels 10..20 across, which are all blue, and also sets the sprite's
    // size to 10 x 10. It therefore ends at x 210, and the probe at 211 finds the background.
    CCSprite* blueOnly = CCSprite::createWithTexture(tex, CCRectMake(10, 0, 10, 10));
    blueOnly->setAnchorPoint(CCPointZero);
    blueOnly->setPosition(CCPoint(200, 10));
    root->addChild(blueOnly);
    drawFrame(root);

    EXPECT_TRUE(near(pixel(12, 12), kRed));
    EXPECT_TRUE(near(pixel(48, 28), kBlue));  // scaled to 40 x 20
    EXPECT_TRUE(near(pixel(102, 12), kBlue));
    EXPECT_TRUE(near(pixel(118, 12), kRed));
    EXPECT_TRUE(near(pixel(202, 12), kBlue));
    EXPECT_TRUE(near(pixel(208, 18), kBlue));
    EXPECT_TRUE(near(pixel(211, 12), kBlack));
}

TEST_F(DrawTest, SpriteOpacityAndColourBlendOverTheBackground) {
    CCNode* root = CCNode::create();
    root->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255)));
    CCSprite* faded = CCSprite::createWithTexture(solidTexture(40, 40, Pixel{255, 255, 255, 255}));
    faded->setPosition(CCPoint(100, 100));
    // White at opacity 128 over red keeps red at 255 and lifts green and blue to 255 * 128 / 255 =
    // 128.
    faded->setOpacity(128);
    root->addChild(faded);
    CCSprite* tinted = CCSprite::createWithTexture(solidTexture(40, 40, Pixel{255, 255, 255, 255}));
    tinted->setPosition(CCPoint(200, 100));
    // The sprite colour multiplies the texture: white times (0, 0, 255) gives pure blue, still
    // opaque, so none of the red layer shows through.
    tinted->setColor(ccc3(0, 0, 255));
    root->addChild(tinted);
    // Here the transparency comes from the texture's own alpha and not from the sprite's opacity.
    // Green at 128 over red gives (127, 128, 0).
    CCSprite* halfAlpha = CCSprite::createWithTexture(solidTexture(40, 40, Pixel{0, 255, 0, 128}));
    halfAlpha->setPosition(CCPoint(300, 100));
    root->addChild(halfAlpha);
    drawFrame(root);
    EXPECT_TRUE(near(pixel(100, 100), Pixel{255, 128, 128, -1}, 3));
    EXPECT_TRUE(near(pixel(200, 100), kBlue));
    EXPECT_TRUE(near(pixel(300, 100), Pixel{127, 128, 0, -1}, 3));
}

TEST_F(DrawTest, OpacityCascadesToChildrenOnlyWhenEnabled) {
    CCNode* root = CCNode::create();
    for (int i = 0; i < 2; ++i) {
        CCSprite* parent =
            CCSprite::createWithTexture(solidTexture(20, 20, Pixel{255, 255, 255, 255}));
        parent->setPosition(CCPoint(50, 50 + 100 * i));
        // The first parent, at y 50, cascades its opacity and the second, at y 150, does not. They
        // differ in nothing else but position.
        parent->setCascadeOpacityEnabled(i == 0);
        CCSprite* child =
            CCSprite::createWithTexture(solidTexture(20, 20, Pixel{255, 255, 255, 255}));
        // Child positions count from the bottom left corner of the parent's box. A 20 x 20 parent
        // centred at (50, 50) has that corner at (40, 40), and 40 + 60 = 100, 40 + 10 = 50.
        child->setPosition(CCPoint(60, 10));  // parent space: world (100, 50 + 100 i)
        parent->addChild(child);
        root->addChild(parent);
        // Set after the child is attached, so the cascade has to reach a child that is already
        // there, not just one added later.
        parent->setOpacity(0);
    }
    drawFrame(root);
    EXPECT_TRUE(near(pixel(50, 50), kBlack));
    // With the cascade the child vanishes along with its parent. The white pixel at y 150 shows
    // that without it an invisible parent still draws its children.
    EXPECT_TRUE(near(pixel(100, 50), kBlack));
    EXPECT_TRUE(near(pixel(100, 150), Pixel{255, 255, 255, 255}));
}

TEST_F(DrawTest, GreyProgramTurnsPureRedIntoLuma76WhateverTheSpriteColour) {
    CCSprite* s = CCSprite::createWithTexture(solidTexture(40, 40, kRed));
    s->setPosition(CCPoint(100, 100));
    // The blue tint and the low opacity are there to be ignored. Multiplied in, the tint would
    // turn the red texture black, and opacity 90 would darken the result further.
    s->setColor(ccc3(0, 0, 255));
    s->setOpacity(90);
    CCGLProgram* grey =
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureGray);
    ASSERT_NE(grey, nullptr);
    s->setShaderProgram(grey);
    drawFrame(s);
    // The usual luma weight of red is 0.299, and 0.299 * 255 = 76.2, which rounds to 76 in each
    // channel.
    EXPECT_TRUE(near(pixel(100, 100), Pixel{76, 76, 76, 255}, 1));

    // Back to the default sprite program: red again.
    s = CCSprite::createWithTexture(solidTexture(40, 40, kRed));
    s->setPosition(CCPoint(100, 100));
    // Setting the grey program first makes the next call a real switch back, not just the setting
    // of a program the sprite already had.
    s->setShaderProgram(grey);
    s->setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    drawFrame(s);
    EXPECT_TRUE(near(pixel(100, 100), kRed));
}

TEST_F(DrawTest, ClippingNodeCutsChildrenToItsStencil) {
    struct Case {
        // Inverting swaps the two expected colours and nothing else, so both cases share one set
        // of probes.
        bool inverted;
        Pixel inside, outside;
    } cases[] = {{false, kRed, kBlack}, {true, kBlack, kRed}};
    for (const Case& c : cases) {
        CCDrawNode* stencil = CCDrawNode::create();
        CCPoint square[] = {CCPoint(100, 100), CCPoint(200, 100), CCPoint(200, 200),
                            CCPoint(100, 200)};
        // A border width of 0 keeps the stencil shape to exactly the square 100..200 on both axes;
        // a border would widen the clipped area.
        stencil->drawPolygon(square, 4, ccc4f(1, 1, 1, 1), 0, ccc4f(0, 0, 0, 0));
        CCClippingNode* clip = CCClippingNode::create(stencil);
        clip->setInverted(c.inverted);
        // The layer fills the whole frame, so black at a probe can only mean that the clipping cut
        // it away.
        clip->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255)));
        drawFrame(clip);
        EXPECT_TRUE(near(pixel(150, 150), c.inside)) << "inverted " << c.inverted;
        EXPECT_TRUE(near(pixel(50, 150), c.outside)) << "inverted " << c.inverted;
        EXPECT_TRUE(near(pixel(250, 250), c.outside)) << "inverted " << c.inverted;
    }
}

// A stencil that is the clipping node or holds it would draw, enter and leave without end: it
// is refused, and one that comes to hold the node later is skipped where it leads back.
TEST_F(DrawTest, ClippingNodeStencilCannotLeadBackToItself) {
    CCNode* root = CCNode::create();
    CCClippingNode* clip = CCClippingNode::create();
    root->addChild(clip);
    // A node is refused as its own stencil, and root is refused next because it is the parent of
    // clip. The stencil was null before, and a refused call leaves it null.
    clip->setStencil(clip);
    EXPECT_EQ(nullptr, clip->getStencil());
    clip->setStencil(root);
    EXPECT_EQ(nullptr, clip->getStencil());

    CCDrawNode* stencil = CCDrawNode::create();
    CCPoint square[] = {CCPoint(100, 100), CCPoint(200, 100), CCPoint(200, 200), CCPoint(100, 200)};
    stencil->drawPolygon(square, 4, ccc4f(1, 1, 1, 1), 0, ccc4f(0, 0, 0, 0));
    clip->setStencil(stencil);
    ASSERT_EQ(stencil, clip->getStencil());
    clip->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255)));
    // This closes a loop of stencil, root, clip and back to stencil. The check in setStencil
    // cannot catch it, since the stencil was accepted while it was still unrelated to the clipping
    // node.
    stencil->addChild(root);  // the stencil now holds its own clipping node
    ASSERT_EQ(stencil, root->getParent());
    // Drawing starts at the stencil itself: its own white square comes first, then root and clip
    // draw the red layer over it, cut to that same square. Red at the centre shows that clip still
    // used its stencil, and black at x 50 that it still clipped.
    drawFrame(stencil);
    EXPECT_TRUE(near(pixel(150, 150), kRed));
    EXPECT_TRUE(near(pixel(50, 150), kBlack));
    // Leaving and entering the stage also walk from node to node, so each must end when it comes
    // round the loop. Exit comes first because the drawn tree is already running, and enter then
    // puts it back in that state.
    stencil->onExit();
    stencil->onEnter();
    root->removeFromParent();  // takes the loop apart
}

TEST_F(DrawTest, ClippingAlphaThresholdIgnoresTransparentStencilPixels) {
    // Stencil sprite: left half transparent, right half opaque.
    std::vector<unsigned char> data(40 * 40 * 4, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            data[(y * 40 + x) * 4 + 3] = 255, data[(y * 40 + x) * 4] = 255;
    CCTexture2D* tex = new CCTexture2D();
    ASSERT_TRUE(tex->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 40, 40,
                                  CCSizeMake(40, 40)));
    tex->autorelease();

    // At 1 the alpha test is off and the whole quad marks the stencil, transparent pixels
    // included. At 0.5 pixels with alpha 0 are dropped, so only world x 100..120 lets the layer
    // through. That is why the probe at x 90 changes from green to black, while 110 and 60 give
    // the same answer for both thresholds.
    for (float threshold : {1.0f, 0.5f}) {
        CCSprite* stencil = CCSprite::createWithTexture(tex);
        stencil->setPosition(CCPoint(100, 100));  // covers 80..120
        CCClippingNode* clip = CCClippingNode::create(stencil);
        clip->setAlphaThreshold(threshold);
        clip->addChild(CCLayerColor::create(ccc4(0, 255, 0, 255)));
        drawFrame(clip);
        EXPECT_TRUE(near(pixel(110, 100), kGreen)) << threshold;
        EXPECT_TRUE(near(pixel(90, 100), threshold < 1 ? kBlack : kGreen)) << threshold;
        EXPECT_TRUE(near(pixel(60, 100), kBlack)) << threshold;
    }
}

TEST_F(DrawTest, ScissorBoxIsPointsTimesViewScalePlusViewportOrigin) {
    // 200 x 160 design points shown in 480 x 320 pixels: scale 2 and a 40-pixel border left
    // and right (viewport 400 x 320 at (40, 0)).
    design(200, 160);
    // The scale is the smaller of 480 / 200 = 2.4 and 320 / 160 = 2, so the whole design stays
    // visible. The width left over is 480 - 200 * 2 = 80 pixels, half on each side.
    ASSERT_FLOAT_EQ(s_view->getScaleX(), 2.0f);
    ASSERT_FLOAT_EQ(s_view->getViewPortRect().origin.x, 40.0f);
    CCLayerColor* layer = CCLayerColor::create(ccc4(255, 0, 0, 255));
    drawFrame(layer);
    EXPECT_TRUE(near(pixel(100, 80), kRed));

    // Draw again with a scissor of (10, 10, 30, 20) points.
    CCDirector* director = CCDirector::sharedDirector();
    // This frame is driven by hand so that the scissor can be set around the visit. The test is
    // enabled after beginFrame because GL clears obey the scissor too, and red from the frame
    // before could otherwise survive outside the box.
    s_renderer->beginFrame();
    glEnable(GL_SCISSOR_TEST);
    s_view->setScissorInPoints(10, 10, 30, 20);
    EXPECT_TRUE(s_view->isScissorEnabled());
    // The getter turns pixels back into points, so it must return the numbers passed in and not 60
    // or 40.
    CCRect r = s_view->getScissorRect();
    EXPECT_FLOAT_EQ(r.origin.x, 10);
    EXPECT_FLOAT_EQ(r.size.height, 20);
    director->getRunningScene()->visit();
    // Scissor state belongs to the GL context and not to the frame. Left on, it would go on
    // clipping whatever is drawn or cleared next.
    glDisable(GL_SCISSOR_TEST);
    s_renderer->endFrame();

    std::vector<unsigned char> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(s_view->readLastFrame(frame, w, h));
    // The rows are stored top first, hence h - 1 - py. The cast to size_t makes the offset be
    // computed in the wider type. Red is judged loosely, above 200 with green below 50.
    auto red = [&](int px, int py) {  // frame pixels, origin bottom left
        const unsigned char* p = &frame[((size_t)(h - 1 - py) * w + px) * 4];
        return p[0] > 200 && p[1] < 50;
    };
    // Box in frame pixels: x 40 + 20 .. 40 + 80, y 20 .. 60.
    EXPECT_TRUE(red(61, 21));
    EXPECT_TRUE(red(118, 58));
    EXPECT_FALSE(red(58, 21));
    EXPECT_FALSE(red(121, 21));
    EXPECT_FALSE(red(61, 18));
    EXPECT_FALSE(red(61, 61));
}

TEST_F(DrawTest, RenderTextureHoldsWhatWasVisitedIntoIt) {
    CCRenderTexture* rt = CCRenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    CCLayerColor* quarter = CCLayerColor::create(ccc4(0, 255, 0, 255), 32, 32);
    rt->beginWithClear(0, 0, 1, 1);
    // The layer belongs to no scene, so it is visited by hand. Between beginWithClear and end
    // drawing goes to the texture; outside that pair it would land in the frame.
    quarter->visit();
    rt->end();

    // The caller owns the image it gets here and has to release it. Its rows run from the top, so
    // row 60 of 64 lies near the bottom, inside the green quarter that spans the lowest 32 rows.
    CCImage* image = rt->newCCImage(true);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), 64);
    auto at = [&](int x, int yFromTop) {
        const unsigned char* p = image->getData() + (yFromTop * 64 + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(at(5, 60), kGreen));  // bottom left quarter
    EXPECT_TRUE(near(at(40, 60), kBlue));
    EXPECT_TRUE(near(at(5, 10), kBlue));
    image->release();

    // Its sprite shows the texture the right way up.
    rt->setPosition(CCPoint(100, 100));  // centre: covers 68..132
    drawFrame(rt);
    // The green quarter covers x and y 68..100 in the frame. If the sprite showed the texture
    // upside down, this probe would read blue and the green would sit at the top left.
    EXPECT_TRUE(near(pixel(75, 75), kGreen));
    EXPECT_TRUE(near(pixel(125, 125), kBlue));
    EXPECT_TRUE(near(pixel(60, 75), kBlack));
}

TEST_F(DrawTest, RenderTextureInRGBA4444KeepsFourBitsPerChannel) {
    CCRenderTexture* rt = CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_RGBA4444);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getSprite()->getTexture()->getPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    rt->beginWithClear(1, 0.5f, 0, 1);
    rt->end();
    rt->setPosition(CCPoint(50, 50));
    drawFrame(rt);
    Pixel p = pixel(50, 50);
    // Full and zero survive four bits exactly, since 15 * 17 = 255, so red and blue are compared
    // without tolerance.
    EXPECT_EQ(p[0], 255);
    // The two possible steps widen to 7 * 17 = 119 and 8 * 17 = 136, both within 10 of 128, so
    // either rounding passes.
    EXPECT_NEAR(p[1], 128, 10);  // 0.5 in 4 bits is 7/15 or 8/15
    EXPECT_EQ(p[2], 0);
}

TEST_F(DrawTest, DrawNodeFillsPolygonsWithBordersDotsAndSegments) {
    CCDrawNode* d = CCDrawNode::create();
    CCPoint square[] = {CCPoint(50, 50), CCPoint(150, 50), CCPoint(150, 150), CCPoint(50, 150)};
    // The fill and the border have different colours so that the probes can tell them apart: y 51
    // is just inside the edge at 50, y 47 just outside it, and y 40 is beyond the border.
    d->drawPolygon(square, 4, ccc4f(1, 0, 0, 1), 5, ccc4f(0, 0, 1, 1));
    d->drawDot(CCPoint(300, 100), 20, ccc4f(0, 1, 0, 1));
    d->drawSegment(CCPoint(200, 250), CCPoint(400, 250), 6, ccc4f(1, 1, 0, 1));
    drawFrame(d);
    EXPECT_TRUE(near(pixel(100, 100), kRed));
    EXPECT_TRUE(near(pixel(100, 51), kBlue));  // border straddles the edge
    EXPECT_TRUE(near(pixel(100, 47), kBlue));
    EXPECT_TRUE(near(pixel(100, 40), kBlack));
    EXPECT_TRUE(near(pixel(300, 100), kGreen));
    // The offset from the centre is 18 on each axis, about 25.5 away and so beyond the radius of
    // 20. A dot drawn as a plain square would be green here.
    EXPECT_TRUE(near(pixel(318, 82), kBlack));  // outside the disc, inside its square
    EXPECT_TRUE(near(pixel(300, 250), Pixel{255, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(300, 260), kBlack));
    // The segment ends at x 400, and this point is 3 further on, within the radius of 6 of the
    // cap. The probe at y 260 is 10 away from the line and stays black.
    EXPECT_TRUE(near(pixel(403, 250), Pixel{255, 255, 0, 255}));  // round end

    // Clearing empties the vertex list at once; no further frame is needed for the count to reach
    // 0.
    d->clear();
    EXPECT_EQ(d->getVertexCount(), 0u);
}

TEST_F(DrawTest, BatchNodeDrawsAllItsSpritesInOneCall) {
    // Four 16 x 16 quadrants: red, green, blue, white.
    std::vector<unsigned char> data(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char* p = &data[(y * 32 + x) * 4];
            // Numbers the quadrants row by row from the first row of data: x 20, y 5 gives 1,
            // green, and x 5, y 20 gives 2, blue.
            int q = (y < 16 ? 0 : 2) + (x < 16 ? 0 : 1);
            const unsigned char colours[4][4] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
            for (int k = 0; k < 4; ++k)
                p[k] = colours[q][k];
        }
    CCTexture2D* sheet = new CCTexture2D();
    ASSERT_TRUE(sheet->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32,
                                    CCSizeMake(32, 32)));
    sheet->autorelease();

    // Room for 2 quads is less than the 4 this test adds, so the atlas has to grow while sprites
    // are being added. The capacity check further down confirms it.
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet, 2);
    const CCRect rects[] = {CCRectMake(0, 0, 16, 16), CCRectMake(16, 0, 16, 16),
                            CCRectMake(0, 16, 16, 16)};
    // Plain pointers that own nothing: the batch keeps the sprites alive. After sprites[2] is
    // removed below, the test does not touch it again.
    std::vector<CCSprite*> sprites;
    for (int i = 0; i < 3; ++i) {
        CCSprite* s = CCSprite::createWithTexture(sheet, rects[i]);
        s->setPosition(CCPoint(50 + 40 * i, 50));
        batch->addChild(s);
        sprites.push_back(s);
    }
    // A child of a batched sprite is batched too, drawn above it.
    CCSprite* child = CCSprite::createWithTexture(sheet, CCRectMake(16, 16, 16, 16));
    // The parent is 16 x 16 and centred at (50, 50), so its corner is at (42, 42) and the child
    // lands at (50, 82), clear of the parent.
    child->setPosition(CCPoint(8, 40));
    sprites[0]->addChild(child);
    drawFrame(batch);
    EXPECT_EQ(s_renderer->lastFrameDraws(), 1u);
    EXPECT_TRUE(near(pixel(50, 50), kRed));
    EXPECT_TRUE(near(pixel(90, 50), kGreen));
    EXPECT_TRUE(near(pixel(130, 50), kBlue));
    EXPECT_TRUE(near(pixel(50, 82), Pixel{255, 255, 255, 255}));
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 4u);

    // Moving a sprite rewrites its quad; removing one frees its place.
    sprites[1]->setPosition(CCPoint(90, 150));
    batch->removeChild(sprites[2], true);
    CCDirector::sharedDirector()->drawScene();
    EXPECT_TRUE(near(pixel(90, 50), kBlack));
    EXPECT_TRUE(near(pixel(90, 150), kGreen));
    EXPECT_TRUE(near(pixel(130, 50), kBlack));
    // Four quads less the removed blue sprite leave red, green and the white child. The child
    // counts because it has a quad of its own.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3u);

    // Sprites of another texture are refused.
    CCSprite* stranger = CCSprite::createWithTexture(solidTexture(4, 4, kRed));
    // One draw call can bind only one sheet, so a batch cannot take a sprite with another texture.
    // The refusal leaves the sprite without a parent and does not stop the program.
    batch->addChild(stranger);
    EXPECT_EQ(stranger->getParent(), nullptr);
}

// A sprite that already has a parent stays in its own batch: a second batch (or a batched
// sprite of it) that refuses the sprite must not claim it, nor may a batch that does not hold
// it take it out. The claiming batch was left behind in the sprite once freed.
TEST_F(DrawTest, BatchNodesOnlyClaimAndReleaseTheirOwnSprites) {
    CCTexture2D* sheet = solidTexture(8, 8, kRed);
    CCSpriteBatchNode* home = CCSpriteBatchNode::createWithTexture(sheet, 2);
    CCSprite* s = CCSprite::createWithTexture(sheet);
    s->setPosition(CCPoint(50, 50));
    home->addChild(s);

    CCSpriteBatchNode* other = CCSpriteBatchNode::createWithTexture(sheet, 2);
    // The extra reference keeps this batch alive until the matching release below, whatever
    // happens to the reference that its create call left to the autorelease pool.
    other->retain();
    CCSprite* batched = CCSprite::createWithTexture(sheet);
    other->addChild(batched);
    // The sprite already has home as its parent, so the add is refused. Both the parent and the
    // batch pointer have to stay as they were; changing just one would leave the sprite split
    // between two batches.
    other->addChild(s);
    EXPECT_EQ(s->getParent(), home);
    EXPECT_EQ(s->getBatchNode(), home);
    // The same refusal by another route: a child of a batched sprite would join that sprite's
    // batch, so here too the batch must not be set before the add is known to succeed.
    batched->addChild(s);
    EXPECT_EQ(s->getBatchNode(), home);
    other->removeChild(s, true);
    EXPECT_EQ(s->getBatchNode(), home);
    other->release();

    // Moving the sprite and drawing it use its batch pointer, so this would go wrong if the sprite
    // still pointed at the other batch. The 8 x 8 sprite now covers 56..64, clear of its old place
    // at 46..54.
    s->setPosition(CCPoint(60, 60));
    // The batch meets a child that is not a sprite and must pass over it. The count of 1
    // afterwards shows that it was given no quad.
    home->getChildren()->addObject(CCNode::create());  // a script's way round addChild
    drawFrame(home);
    EXPECT_EQ(home->getTextureAtlas()->getTotalQuads(), 1u);
    EXPECT_TRUE(near(pixel(60, 60), kRed));
}

TEST_F(DrawTest, EmptySpriteDrawsNothingAndHiddenSpritesAreSkipped) {
    CCNode* root = CCNode::create();
    // Creating a sprite without a texture succeeds, and such a sprite can sit in the tree and be
    // visited like any other.
    CCSprite* empty = CCSprite::create();
    ASSERT_NE(empty, nullptr);
    empty->setPosition(CCPoint(100, 100));
    root->addChild(empty);
    CCSprite* hidden = CCSprite::createWithTexture(solidTexture(20, 20, kRed));
    hidden->setPosition(CCPoint(200, 100));
    // This sprite has a real red texture, so black at its place can only come from the visibility
    // flag.
    hidden->setVisible(false);
    root->addChild(hidden);
    drawFrame(root);
    EXPECT_TRUE(near(pixel(100, 100), kBlack));
    EXPECT_TRUE(near(pixel(200, 100), kBlack));
}

TEST_F(DrawTest, ScreenshotWritesTheLastFrameAsPng) {
    drawFrame(CCLayerColor::create(ccc4(0, 0, 255, 255)));
    std::string path = tempDir() + "/shot.png";
    ASSERT_TRUE(s_view->saveScreenshot(path.c_str()));
    CCImage* image = new CCImage();
    // Reading the file back checks that it is a valid picture and not merely that something was
    // written. The frame is one flat colour, so the first pixel speaks for all of them, whichever
    // way up the rows are.
    ASSERT_TRUE(image->initWithImageFileThreadSafe(path.c_str()));
    EXPECT_EQ(image->getWidth(), bmtest::kFrameW);
    EXPECT_EQ(image->getHeight(), bmtest::kFrameH);
    const unsigned char* p = image->getData();
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
    image->release();
    // A folder that does not exist makes the save report failure by its return value.
    EXPECT_FALSE(s_view->saveScreenshot("/nonexistent-dir/x.png"));
}

}  // namespace

namespace {

TEST_F(DrawTest, ShaderCacheHoldsEveryStandardProgramInLoadOrder) {
    const std::vector<std::string>& keys = CCShaderCache::defaultShaderKeys();
    const std::vector<std::string> expected = {
        "ShaderPositionTextureColor",   "ShaderPositionTextureColorAlphaTest",
        "ShaderPositionColor",          "ShaderPositionTexture",
        "ShaderPositionTexture_uColor", "ShaderPositionTextureA8Color",
        "ShaderPosition_uColor",        "ShaderPositionLengthTextureColor",
        "ShaderPositionTextureGray",    "Shader_ControlSwitch"};
    // Comparing whole vectors checks order and count as well as names, so adding a program or
    // moving one means changing this list too.
    EXPECT_EQ(keys, expected);
    for (const std::string& key : keys) {
        CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(key.c_str());
        ASSERT_NE(p, nullptr) << key;
        // GL never gives 0 as the name of a real program, so 0 means that none was created.
        EXPECT_NE(p->getProgram(), 0u) << key << " did not link";
    }
    // An unknown key gives null and creates no entry on demand, so callers have to check the
    // result.
    EXPECT_EQ(CCShaderCache::sharedShaderCache()->programForKey("NoSuchProgram"), nullptr);
    // A reload keeps the same program objects, rebuilt.
    CCGLProgram* before =
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureGray);
    // Sprites hold pointers to these objects, so a reload must rebuild each program in place. New
    // objects would leave those sprites with the old ones.
    CCShaderCache::sharedShaderCache()->reloadDefaultShaders();
    EXPECT_EQ(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureGray),
              before);
    EXPECT_NE(before->getProgram(), 0u);
    // A program that does not compile is refused.
    CCGLProgram broken;
    // The vertex shader uses a name that is not declared, so it cannot compile. The fragment
    // shader is valid, which leaves the vertex stage as the one cause of the refusal.
    EXPECT_FALSE(broken.initWithVertexShaderByteArray("void main() { gl_Position = nothing; }",
                                                      "void main() {}"));
}

TEST_F(DrawTest, TextureDrawsAtAPointAndInARect) {
    CCTexture2D* tex = solidTexture(10, 10, kBlue);
    // The texture is drawn with no node or scene around it, so the test opens and closes the frame
    // itself.
    s_renderer->beginFrame();
    tex->drawAtPoint(CCPoint(20, 20));
    // The 10 x 10 texture is stretched to x 100..150 and y 100..130. The probe at (145, 125) would
    // be black if it kept its own size, as drawAtPoint does.
    tex->drawInRect(CCRectMake(100, 100, 50, 30));
    s_renderer->endFrame();
    EXPECT_TRUE(near(pixel(25, 25), kBlue));
    EXPECT_TRUE(near(pixel(31, 25), kBlack));
    EXPECT_TRUE(near(pixel(145, 125), kBlue));
    EXPECT_TRUE(near(pixel(151, 125), kBlack));
}

}  // namespace

namespace {

TEST_F(DrawTest, NestedClippingNodesDrawOnlyInTheIntersection) {
    auto square = [](float x0, float y0, float x1, float y1) {
        CCDrawNode* d = CCDrawNode::create();
        CCPoint v[] = {CCPoint(x0, y0), CCPoint(x1, y0), CCPoint(x1, y1), CCPoint(x0, y1)};
        d->drawPolygon(v, 4, ccc4f(1, 1, 1, 1), 0, ccc4f(0, 0, 0, 0));
        return d;
    };
    CCClippingNode* outer = CCClippingNode::create(square(100, 100, 200, 200));
    // The squares overlap in x 150..200 and y 100..150 only. The first three probes fall in the
    // overlap, in the outer square alone and in the inner square alone.
    CCClippingNode* inner = CCClippingNode::create(square(150, 50, 250, 150));
    inner->addChild(CCLayerColor::create(ccc4(0, 255, 0, 255)));
    outer->addChild(inner);
    // Drawn after the inner node: clipped by the outer stencil only.
    CCLayerColor* red = CCLayerColor::create(ccc4(255, 0, 0, 255), 40, 300);
    red->setPosition(CCPoint(0, 0));
    // Order 1 places both red layers after the inner node, so they also test that the inner node
    // restores the outer stencil state when it is done. This one covers x 0..40, wholly outside
    // the outer square, and must not show at all.
    outer->addChild(red, 1);
    // Covers x 100..130 and y 0..300, so the outer square keeps only y 100..200 of it: red at y
    // 150 and black at y 50.
    CCLayerColor* red2 = CCLayerColor::create(ccc4(255, 0, 0, 255), 30, 300);
    red2->setPosition(CCPoint(100, 0));
    outer->addChild(red2, 1);
    drawFrame(outer);
    EXPECT_TRUE(near(pixel(175, 125), kGreen));  // in both squares
    EXPECT_TRUE(near(pixel(175, 175), kBlack));  // outer only
    EXPECT_TRUE(near(pixel(225, 125), kBlack));  // inner only
    EXPECT_TRUE(near(pixel(115, 150), kRed));    // outer's own child
    EXPECT_TRUE(near(pixel(115, 50), kBlack));
    EXPECT_TRUE(near(pixel(20, 150), kBlack));
}

TEST_F(DrawTest, BatchedSpritesFollowZOrderChanges) {
    std::vector<unsigned char> data(16 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &data[(y * 16 + x) * 4];
            p[0] = x < 8 ? 255 : 0, p[1] = 0, p[2] = x < 8 ? 0 : 255, p[3] = 255;
        }
    CCTexture2D* sheet = new CCTexture2D();
    ASSERT_TRUE(sheet->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 8,
                                    CCSizeMake(16, 8)));
    sheet->autorelease();
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    CCSprite* red = CCSprite::createWithTexture(sheet, CCRectMake(0, 0, 8, 8));
    CCSprite* blue = CCSprite::createWithTexture(sheet, CCRectMake(8, 0, 8, 8));
    red->setPosition(CCPoint(100, 100));
    blue->setPosition(CCPoint(102, 100));
    // At scale 4 the sprites are 32 pixels wide and cover x 84..116 and 86..118. The probe at x
    // 101 lies in both, so its colour tells which one was drawn last.
    red->setScale(4);
    blue->setScale(4);
    // Red is added first but has the higher order. By order of adding alone blue would be on top,
    // so a red probe proves that the z order decides.
    batch->addChild(red, 1);
    batch->addChild(blue, 0);
    drawFrame(batch);
    EXPECT_TRUE(near(pixel(101, 100), kRed));
    batch->reorderChild(blue, 2);
    CCDirector::sharedDirector()->drawScene();
    EXPECT_TRUE(near(pixel(101, 100), kBlue));
    // The order is changed through the sprite this time and not through the batch. Both ways must
    // make the batch sort its quads again before the next draw.
    red->setZOrder(3);
    CCDirector::sharedDirector()->drawScene();
    EXPECT_TRUE(near(pixel(101, 100), kRed));
}

}  // namespace

namespace {

// The same sprite tree drawn batched and unbatched must give the same picture.
TEST_F(DrawTest, BatchedAndUnbatchedTreesDrawAlike) {
    std::vector<unsigned char> data(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char* p = &data[(y * 32 + x) * 4];
            // Each texel has its own red and green, at most 31 * 8 = 248, so a wrong rectangle,
            // flip or angle shows up as a colour difference. The constant blue marks covered
            // pixels against the black background.
            p[0] = (unsigned char)(x * 8), p[1] = (unsigned char)(y * 8), p[2] = 128, p[3] = 255;
        }
    CCTexture2D* sheet = new CCTexture2D();
    ASSERT_TRUE(sheet->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32,
                                    CCSizeMake(32, 32)));
    sheet->autorelease();

    // Builds the same tree under whichever root it is given. Rotation, uneven scale, skew and
    // flips are mixed on purpose: a batch works out its vertices from the whole chain of parents,
    // while unbatched sprites go through the matrix stack, and the two must agree.
    auto build = [&](CCNode* root) {
        CCSprite* parent = CCSprite::createWithTexture(sheet, CCRectMake(0, 0, 32, 16));
        parent->setPosition(CCPoint(200, 150));
        parent->setRotation(30);
        parent->setScaleX(3);
        parent->setScaleY(2);
        parent->setFlipX(true);
        CCSprite* child = CCSprite::createWithTexture(sheet, CCRectMake(8, 16, 16, 16));
        child->setAnchorPoint(CCPoint(0, 1));
        child->setPosition(CCPoint(30, 10));
        child->setRotation(-45);
        child->setSkewX(10);
        parent->addChild(child);
        CCSprite* grandChild = CCSprite::createWithTexture(sheet, CCRectMake(0, 0, 8, 8));
        grandChild->setPosition(CCPoint(4, 4));
        grandChild->setFlipY(true);
        // Order -1 puts the grandchild behind its own parent, so the batch has to place its quad
        // before the child's and not simply after it.
        child->addChild(grandChild, -1);
        root->addChild(parent);
    };
    auto frame = [&](CCNode* root) {
        drawFrame(root);
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // lambda that returns the pixels.
        EXPECT_TRUE(s_view->readLastFrame(rgba, w, h));
        return rgba;
    };
    CCNode* plain = CCNode::create();
    build(plain);
    std::vector<unsigned char> a = frame(plain);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    build(batch);
    std::vector<unsigned char> b = frame(batch);
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i + 2] > 0)
            ++lit;
        // A difference of up to 8 is accepted as rounding. The loop stops at the first channel
        // over that, so a pixel counts once however many channels differ; alpha is not compared.
        for (int k = 0; k < 3; ++k)
            if (std::abs(a[i + k] - b[i + k]) > 8) {
                ++differing;
                break;
            }
    }
    // Guards against a comparison of nearly empty frames. The parent alone measures 32 * 3 by 16 *
    // 2, which is 3072 pixels.
    EXPECT_GT(lit, 3000u);  // the tree covers a fair part of the frame
    // Edge pixels may fall differently in the two ways of drawing, so just under one percent may
    // differ: with 4000 lit pixels, at most 39.
    EXPECT_LT(differing, lit / 100) << differing << " of " << lit << " pixels differ";
}

// Names given to saveToFile are files inside the writable path; a name that leads anywhere
// else is refused and nothing is written there.
TEST_F(DrawTest, RenderTextureSavesOnlyInsideTheWritablePath) {
    const char* before = getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text behind the pointer. After this, before
    // is only tested for null, to tell an unset variable from an empty one.
    std::string saved = before ? before : "";
    std::string root = tempDir();
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    // Asked for after the variable is changed, so that the path lies under the temporary folder.
    // The folder has to exist by the time the links are made in it.
    std::string writable = CCFileUtils::sharedFileUtils()->getWritablePath();
    ASSERT_EQ(writable, root + "/config/brightmoor/");
    std::string outside = root + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    // Two traps inside the writable path: a link to a folder outside it, and a link to a file that
    // does not exist yet. A plain open for writing would follow the second one and create its
    // target.
    ASSERT_EQ(symlink(outside.c_str(), (writable + "link").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/made.png").c_str(), (writable + "dangling.png").c_str()), 0);

    CCRenderTexture* rt = CCRenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    // The second name needs folders that are not there yet, so saving has to create them. It also
    // leaves shots in place for the refused names below.
    for (const char* name : {"shot.png", "shots/day1/b.jpg"}) {
        EXPECT_TRUE(rt->saveToFile(name)) << name;
        CCImage image;
        ASSERT_TRUE(image.initWithImageFileThreadSafe((writable + name).c_str())) << name;
        EXPECT_EQ(image.getWidth(), 8) << name;
    }
    EXPECT_TRUE(rt->saveToFile("c.png", kCCImageFormatPNG));
    EXPECT_EQ(access((writable + "c.png").c_str(), F_OK), 0);

    // Kept in a named string because the list below stores only its character pointer, which must
    // stay valid throughout the loop.
    std::string absolute = outside + "/abs.png";
    for (const char* name : {absolute.c_str(), "../escape.png", "shots/../../escape.png",
                             "link/inside_a_link.png", "dangling.png", ""}) {
        // Both forms of saveToFile get each bad name, since a check in only one of them would
        // leave the other open. Both names with dots would end up as config/escape.png, one level
        // above the writable path, and the loop reaches it once directly and once by way of a real
        // folder.
        EXPECT_FALSE(rt->saveToFile(name)) << name;
        EXPECT_FALSE(rt->saveToFile(name, kCCImageFormatJPEG)) << name;
    }
    DIR* d = opendir(outside.c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    // Counts the names that do not start with a dot, which leaves out the "." and ".." entries
    // that a folder lists for itself.
    while (dirent* e = readdir(d))
        entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 0) << "a refused name wrote into " << outside;
    // The outside folder cannot show a file written by the names with dots, so their target is
    // checked separately.
    EXPECT_NE(access((root + "/config/escape.png").c_str(), F_OK), 0);
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// A render texture whose picture cannot be read back leaves a file of that name as it was.
TEST_F(DrawTest, RenderTextureThatCannotBeReadKeepsTheOldFile) {
    const char* before = getenv("XDG_CONFIG_HOME");
    std::string saved = before ? before : "";
    std::string root = tempDir();
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    std::string file = CCFileUtils::sharedFileUtils()->getWritablePath() + "keep.png";
    // Puts known text where the picture would go. It need not be a valid image, because the test
    // only asks whether the bytes survive.
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("old picture", f);
    fclose(f);

    CCRenderTexture* bare = new CCRenderTexture();  // never initialised: no texture to read
    // Both forms must fail before they open the file for writing, since opening it that way would
    // already empty it.
    EXPECT_FALSE(bare->saveToFile("keep.png"));
    EXPECT_FALSE(bare->saveToFile("keep.png", kCCImageFormatPNG));
    bare->release();
    char text[32] = {0};
    f = fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A file cut to nothing would make fgets return null here, so this catches truncation, and the
    // comparison below catches changed text.
    EXPECT_NE(fgets(text, sizeof(text), f), nullptr);
    fclose(f);
    EXPECT_STREQ(text, "old picture");
    // The environment is shared by the whole process, so the old value is put back, or the
    // variable removed if it was not set, before other tests run.
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
