// Pixel probes of the gradient layer.
#include <vector>

#include "CCLayerColor.h"
#include "CCLayerGradient.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::near;
using bmtest::Pixel;

namespace {

class EngineNodesTest : public bmtest::RenderTest {};

TEST_F(EngineNodesTest, GradientRunsFromStartToEndAlongItsVector) {
    const ccColor4B red = ccc4(255, 0, 0, 255), blue = ccc4(0, 0, 255, 255);
    struct Probe {
        CCPoint at;
        Pixel expected;
    };
    struct Case {
        const char* name;
        CCPoint vector;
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
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(pixel(p.at.x, p.at.y), p.expected, 3)) << p.at.x << "," << p.at.y;
    }
}

TEST_F(EngineNodesTest, GradientFollowsColourOpacityAndSizeChanges) {
    CCLayerGradient* g = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255));
    g->setStartColor(ccc3(0, 255, 0));
    g->setEndColor(ccc3(0, 255, 0));
    g->changeWidthAndHeight(100, 100);
    g->setVector(CCPointZero);  // ignored: the direction stays
    EXPECT_TRUE(g->getVector().equals(ccp(0, -1)));
    drawFrame(g);
    EXPECT_TRUE(near(pixel(50, 50), {0, 255, 0, -1}));
    EXPECT_TRUE(near(pixel(150, 50), {0, 0, 0, -1}));

    // The layer's own opacity scales both ends (a fade action uses it).
    g->retain();
    g->removeFromParent();
    g->setOpacity(128);
    drawFrame(g);
    g->release();
    EXPECT_TRUE(near(pixel(50, 95), {0, 128, 0, -1}, 3));
    EXPECT_TRUE(near(pixel(50, 5), {0, 128, 0, -1}, 3));
    EXPECT_EQ(255, g->getStartOpacity());
}

}  // namespace
