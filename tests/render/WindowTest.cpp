// One frame in an SDL2 window with a GLES2 context (run under xvfb-run by ctest): a red layer
// must be read back from the window's last frame. Exit 0 on success, 1 on failure, 77 when
// no window can be opened at all. Also checks the event pump: mouse fingers, the Ctrl pinch,
// focus and minimise events.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCGLFrameRenderer.h"
#include "CCLayerColor.h"
#include "CCScene.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"

using namespace cocos2d;

namespace {

// Records what the view hands to the touch dispatcher: phase letter and points in view space.
struct Recorder : EGLTouchDelegate {
    std::vector<std::string> events;
    void record(char phase, CCSet* touches) {
        std::string e(1, phase);
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            CCPoint p = static_cast<CCTouch*>(*it)->getLocationInView();
            char buf[48];
            snprintf(buf, sizeof buf, " %.0f,%.0f", p.x, p.y);
            e += buf;
        }
        events.push_back(e);
    }
    void touchesBegan(CCSet* t, CCEvent*) override { record('b', t); }
    void touchesMoved(CCSet* t, CCEvent*) override { record('m', t); }
    void touchesEnded(CCSet* t, CCEvent*) override { record('e', t); }
    void touchesCancelled(CCSet* t, CCEvent*) override { record('c', t); }
};

struct Lifecycle : CCGLViewLifecycle {
    std::string calls;
    void resignActive() override { calls += "R"; }
    void becomeActive() override { calls += "A"; }
    void enterBackground() override { calls += "B"; }
    void enterForeground() override { calls += "F"; }
};

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void pushWindow(Uint8 event) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

bool expect(bool ok, const char* what) {
    if (!ok)
        fprintf(stderr, "FAIL: %s\n", what);
    return ok;
}

}  // namespace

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

    // Mouse input: one finger, then (Ctrl held) a pinch with a mirrored second finger. The
    // frame is 320 x 240 pixels for 160 x 120 points: view points are pixels / 2.
    Recorder recorder;
    view->setTouchDelegate(&recorder);
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    pushMouse(SDL_MOUSEMOTION, 120, 60);
    pushMouse(SDL_MOUSEBUTTONUP, 120, 60);
    view->pollEvents(nullptr);
    SDL_SetModState(KMOD_LCTRL);
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    pushMouse(SDL_MOUSEBUTTONUP, 100, 60);
    view->pollEvents(nullptr);
    SDL_SetModState(KMOD_NONE);
    std::vector<std::string> expected = {"b 50,30", "m 60,30", "e 60,30"};
    ok = expect(recorder.events.size() == 5, "five touch events") && ok;
    if (recorder.events.size() == 5) {
        for (int i = 0; i < 3; ++i)
            ok = expect(recorder.events[i] == expected[i], expected[i].c_str()) && ok;
        // The pinch's second finger sits at (320 - 100, 240 - 60) pixels.
        const std::string& pinch = recorder.events[3];
        ok = expect(pinch.find("50,30") != std::string::npos &&
                        pinch.find("110,90") != std::string::npos,
                    "two mirrored fingers") &&
             ok;
    }
    for (const std::string& e : recorder.events)
        printf("touch: %s\n", e.c_str());

    // Focus and minimise become lifecycle calls; a restore only follows a minimise.
    Lifecycle lifecycle;
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    view->pollEvents(&lifecycle);
    ok = expect(lifecycle.calls == "RBFA", "lifecycle calls RBFA") && ok;
    printf("lifecycle: %s\n", lifecycle.calls.c_str());
    view->setTouchDelegate(director->getTouchDispatcher());

    director->setFrameRenderer(nullptr);
    CCEGLView::purgeSharedOpenGLView();
    return ok ? 0 : 1;
}
