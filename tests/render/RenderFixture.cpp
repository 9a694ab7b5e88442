/*
 * Gives the render tests one headless GL view and one frame renderer per suite, and puts the
 * shared director back to known settings before each test. SetUpTestSuite hands both objects to
 * the director, SetUp resets the design size and time step, and TearDown undoes GL state and
 * temporary files. In between, a test calls drawFrame and then pixel, which reads the frame drawn
 * last.
 */
#include "RenderFixture.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "CCAutoreleasePool.h"
#include "CCEGLView.h"
#include "CCFileUtils.h"
#include "CCShaderCache.h"
#include "CCTextureCache.h"

using namespace cocos2d;

namespace bmtest {

CCEGLViewGL* RenderTest::s_view = nullptr;
CCGLFrameRenderer* RenderTest::s_renderer = nullptr;

void RenderTest::SetUpTestSuite() {
    s_view = CCEGLViewGL::createHeadless(kFrameW, kFrameH);
    ASSERT_NE(s_view, nullptr) << "no headless EGL context";
    CCEGLView::setSharedOpenGLView(s_view);
    s_renderer = new CCGLFrameRenderer(s_view);
    CCDirector* director = CCDirector::sharedDirector();
    director->setFrameRenderer(s_renderer);
    director->setOpenGLView(s_view);
}

void RenderTest::TearDownTestSuite() {
    CCDirector* director = CCDirector::sharedDirector();
    // The director drops its pointer before the renderer is deleted, and the textures are purged
    // while the GL view they belong to is still set.
    director->setFrameRenderer(nullptr);
    CCTextureCache::purgeSharedTextureCache();
    CCEGLView::purgeSharedOpenGLView();
    delete s_renderer;
    s_renderer = nullptr;
    s_view = nullptr;
}

void RenderTest::SetUp() {
    ASSERT_NE(s_view, nullptr);
    design(kFrameW, kFrameH);
    CCDirector::sharedDirector()->setFixedDeltaTime(1 / 60.0f);
}

void RenderTest::TearDown() {
    // The GL context is shared by the suite, so a scissor left on would clip the next test's
    // drawing.
    glDisable(GL_SCISSOR_TEST);
    CCPoolManager::sharedPoolManager()->pop();
    if (!m_tempDir.empty()) {
        std::string cmd = "rm -rf '" + m_tempDir + "'";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << m_tempDir;
    }
}

void RenderTest::design(float w, float h) {
    s_view->setDesignResolutionSize(w, h, kResolutionShowAll);
    CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
}

void RenderTest::drawFrame(CCNode* node) {
    CCScene* scene = CCScene::create();
    if (node)
        scene->addChild(node);
    CCDirector* director = CCDirector::sharedDirector();
    // runWithScene is only for the first scene; the running scene outlives a test, so later calls
    // replace it. The switch takes effect inside drawScene.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->drawScene();
}

Pixel RenderTest::pixel(float x, float y) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    EXPECT_TRUE(s_view->pixelAtPoint(x, y, rgba)) << "no pixel at " << x << "," << y;
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

CCTexture2D* RenderTest::solidTexture(int w, int h, Pixel c) {
    std::vector<unsigned char> data((size_t)w * h * 4);
    for (size_t i = 0; i < data.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            data[i + k] = (unsigned char)c[k];
    CCTexture2D* t = new CCTexture2D();
    t->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, w, h, CCSizeMake(w, h));
    t->autorelease();
    return t;
}

std::string RenderTest::tempDir() {
    // Made on first use and then reused, so repeated calls in one test give the same directory.
    if (m_tempDir.empty()) {
        char tmpl[] = "/tmp/bm_render_XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (d)
            m_tempDir = d;
    }
    return m_tempDir;
}

::testing::AssertionResult near(const Pixel& a, const Pixel& e, int tol) {
    for (int i = 0; i < 4; ++i) {
        // With tol 2 and an expected 255, 253 passes and 252 fails.
        if (e[i] >= 0 && std::abs(a[i] - e[i]) > tol)
            return ::testing::AssertionFailure()
                   << "pixel (" << a[0] << "," << a[1] << "," << a[2] << "," << a[3] << ") is not ("
                   << e[0] << "," << e[1] << "," << e[2] << "," << e[3] << ") within " << tol;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace bmtest
