// One frame in an SDL2 window with a GLES2 context (run under xvfb-run by ctest): a red layer
// must be read back from the window's last frame. Exit 0 on success, 1 on failure, 77 when
// no window can be opened at all.
#include <cstdio>

#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCGLFrameRenderer.h"
#include "CCLayerColor.h"
#include "CCScene.h"

using namespace cocos2d;

int main() {
    CCEGLViewGL* view = CCEGLViewGL::createWindow(320, 240, "render test");
    if (!view) {
        fprintf(stderr, "no window could be opened: skipped\n");
        return 77;
    }
    CCEGLView::setSharedOpenGLView(view);
    CCGLFrameRenderer renderer(view);
    CCDirector* director = CCDirector::sharedDirector();
    director->setFrameRenderer(&renderer);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(160, 120, kResolutionShowAll);
    director->setProjection(kCCDirectorProjection2D);
    view->setKeepLastFrame(true);

    CCScene* scene = CCScene::create();
    CCLayerColor* layer = CCLayerColor::create(ccc4(255, 0, 0, 255), 80, 60);
    scene->addChild(layer);
    director->runWithScene(scene);
    view->pollEvents(nullptr);
    director->drawScene();

    unsigned char inside[4] = {0}, outside[4] = {0};
    bool ok = view->pixelAtPoint(40, 30, inside) && view->pixelAtPoint(120, 90, outside);
    ok = ok && inside[0] > 240 && inside[1] < 10 && outside[0] < 10;
    printf("window frame: inside (%d,%d,%d) outside (%d,%d,%d): %s\n", inside[0], inside[1],
           inside[2], outside[0], outside[1], outside[2], ok ? "ok" : "FAIL");
    director->setFrameRenderer(nullptr);
    CCEGLView::purgeSharedOpenGLView();
    return ok ? 0 : 1;
}
