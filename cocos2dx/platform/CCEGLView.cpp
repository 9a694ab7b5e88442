/*
 * Provides the plain view and the single pointer through which the program reaches it. A default
 * view is created on first request; installing another moves the pointer, redirects a director
 * still holding the old view, and only then deletes the old one.
 */
#include "CCEGLView.h"

#include "CCDirector.h"

NS_CC_BEGIN

static CCEGLView* s_pEglView = nullptr;

CCEGLView::CCEGLView() {
    m_szViewName = "Brightmoor";
    setFrameSize(960, 640);
}

CCEGLView::~CCEGLView() {
    // During a swap the pointer has already moved on, so deleting the old view leaves its
    // successor installed.
    if (s_pEglView == this)
        s_pEglView = nullptr;
}

bool CCEGLView::isOpenGLReady() {
    return false;
}

void CCEGLView::end() {}

void CCEGLView::swapBuffers() {}

void CCEGLView::setIMEKeyboardState(bool bOpen) {
    CC_UNUSED_PARAM(bOpen);
}

CCEGLView* CCEGLView::sharedOpenGLView() {
    if (!s_pEglView)
        s_pEglView = new CCEGLView();
    return s_pEglView;
}

void CCEGLView::setSharedOpenGLView(CCEGLView* pView) {
    // Without this return, reinstalling the current view would delete it while the pointer still
    // referred to it.
    if (pView == s_pEglView)
        return;
    CCEGLView* old = s_pEglView;
    s_pEglView = pView;
    // The director must not keep drawing through a deleted view.
    if (old) {
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getOpenGLView() == old)
            director->setOpenGLView(pView);
    }
    delete old;
}

void CCEGLView::purgeSharedOpenGLView() {
    setSharedOpenGLView(nullptr);
}

NS_CC_END
