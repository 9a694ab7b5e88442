// A headless GL view shared by the render tests: a frame of kFrameW x kFrameH pixels showing a
// design area of the same size (one point = one pixel) unless a test changes it.
#ifndef BM_TESTS_RENDER_FIXTURE_H
#define BM_TESTS_RENDER_FIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCGLFrameRenderer.h"
#include "CCScene.h"
#include "CCTexture2D.h"

namespace bmtest {

const int kFrameW = 480;
const int kFrameH = 320;

using Pixel = std::array<int, 4>;

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Shows node in a fresh scene and draws one frame.
    void drawFrame(cocos2d::CCNode* node);
    // r, g, b, a of the last frame at a world point.
    Pixel pixel(float x, float y);
    // Sets the design area (shown with kResolutionShowAll) and a 2D projection.
    void design(float w, float h);

    // A texture of w x h pixels, all of one RGBA colour (straight alpha).
    static cocos2d::CCTexture2D* solidTexture(int w, int h, Pixel rgba);
    // A fresh directory for files of this test.
    std::string tempDir();

    static cocos2d::CCEGLViewGL* s_view;
    static cocos2d::CCGLFrameRenderer* s_renderer;
    std::string m_tempDir;
};

// Channels within tol of each other; an expected channel below 0 is not compared (the frame's
// alpha after blending, for one).
::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tol = 2);

}  // namespace bmtest

#endif
