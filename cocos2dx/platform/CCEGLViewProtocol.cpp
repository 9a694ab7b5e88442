/*
 * Maps a design area onto the frame and turns raw finger events into touch objects in design
 * points. setDesignResolutionSize derives the scales and the viewport, and both the visible-area
 * getters and the touch handlers rely on its results. Touches are kept in file-level tables shared
 * by all views: a finger id leads to a slot, and the slot to a touch object that lives from the
 * begin event to the end or cancel event. Each handler gathers its touches in one set and makes at
 * most one delegate call.
 */
#include "CCEGLViewProtocol.h"
#include "CCCheck.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "CCCommon.h"
#include "CCDirector.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"

NS_CC_BEGIN

namespace {
// Touches in flight: slot i holds the touch of the finger whose id maps to i.
CCTouch* s_pTouches[CC_MAX_TOUCHES] = {nullptr};
// Bit i is set while slot i is taken. It has to change together with s_pTouches and
// s_touchIdToIndex, or slots leak or get handed out twice.
unsigned int s_indexBitsUsed = 0;
std::map<int, int> s_touchIdToIndex;

// Reserves the lowest free slot and returns it, or -1 when all are taken. With bits 0 and 2 set it
// returns 1 and leaves bits 0, 1 and 2 set.
int getUnUsedIndex() {
    for (int i = 0; i < CC_MAX_TOUCHES; i++) {
        if (!(s_indexBitsUsed & (1u << i))) {
            s_indexBitsUsed |= (1u << i);
            return i;
        }
    }
    return -1;
}

void removeUsedIndexBit(int index) {
    if (index < 0 || index >= CC_MAX_TOUCHES)
        return;
    s_indexBitsUsed &= ~(1u << index);
}
}  // namespace

CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_eResolutionPolicy(kResolutionUnKnown) {}

CCEGLViewProtocol::~CCEGLViewProtocol() {}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height,
                                                ResolutionPolicy resolutionPolicy) {
    (void)CCCheckArg(resolutionPolicy != kResolutionUnKnown, "should set resolutionPolicy");
    if (width <= 0.0f || height <= 0.0f || resolutionPolicy == kResolutionUnKnown)
        return;
    if (m_obScreenSize.width <= 0 || m_obScreenSize.height <= 0)
        return;

    m_obDesignResolutionSize.setSize(width, height);
    // Each axis first gets its own scale, which is the exact-fit result; the policies below then
    // adjust it. For a 960 x 640 frame and a 480 x 480 design the scales are 2 and 1.33. No-border
    // takes 2, giving a 960 x 960 viewport at y = -160; show-all takes 1.33, giving 640 x 640 at x
    // = 160.
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

    if (resolutionPolicy == kResolutionNoBorder)
        m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
    if (resolutionPolicy == kResolutionShowAll)
        m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
    // The requested width is replaced here. With a 960 x 640 frame and a design height of 320, the
    // scale is 2 and the width becomes 480. Rounding up to a whole point can make the viewport
    // slightly wider than the frame.
    if (resolutionPolicy == kResolutionFixedHeight) {
        m_fScaleX = m_fScaleY;
        m_obDesignResolutionSize.width = ceilf(m_obScreenSize.width / m_fScaleX);
    }
    if (resolutionPolicy == kResolutionFixedWidth) {
        m_fScaleY = m_fScaleX;
        m_obDesignResolutionSize.height = ceilf(m_obScreenSize.height / m_fScaleY);
    }

    // The viewport is centred in the frame.
    float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    m_obViewPortRect.setRect((m_obScreenSize.width - viewPortW) / 2,
                             (m_obScreenSize.height - viewPortH) / 2, viewPortW, viewPortH);
    m_eResolutionPolicy = resolutionPolicy;

    CCDirector* director = CCDirector::sharedDirector();
    // Reads the stored size, not the arguments, because the fixed policies may have changed one
    // dimension above.
    CCScreenMetrics::setWinSizeInPoints(getDesignResolutionSize());
    director->createStatsLabel();
    director->setGLDefaultValues();
}

const CCSize& CCEGLViewProtocol::getDesignResolutionSize() const {
    return m_obDesignResolutionSize;
}

const CCSize& CCEGLViewProtocol::getFrameSize() const {
    return m_obScreenSize;
}

// The design size falls back to the frame size, but scale, viewport and policy keep their values
// until setDesignResolutionSize runs, so call that afterwards.
void CCEGLViewProtocol::setFrameSize(float width, float height) {
    m_obDesignResolutionSize = m_obScreenSize = CCSizeMake(width, height);
}

CCSize CCEGLViewProtocol::getVisibleSize() const {
    // Only no-border hides part of the design area. A 960 x 640 frame at scale 2 shows 480 x 320
    // points of a 480 x 480 design, and getVisibleOrigin then gives (0, 80).
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return CCSizeMake(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

CCPoint CCEGLViewProtocol::getVisibleOrigin() const {
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return CCPointMake(
            (m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2,
            (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2);
    }
    return CCPointZero;
}

void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* pDelegate) {
    m_pDelegate = pDelegate;
}

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    CC_UNUSED_PARAM(x);
    CC_UNUSED_PARAM(y);
    CC_UNUSED_PARAM(w);
    CC_UNUSED_PARAM(h);
}

void CCEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    CC_UNUSED_PARAM(x);
    CC_UNUSED_PARAM(y);
    CC_UNUSED_PARAM(w);
    CC_UNUSED_PARAM(h);
}

bool CCEGLViewProtocol::isScissorEnabled() {
    return false;
}

CCRect CCEGLViewProtocol::getScissorRect() {
    return CCRectZero;
}

void CCEGLViewProtocol::setViewName(const char* pszViewName) {
    m_szViewName = pszViewName ? pszViewName : "";
}

const char* CCEGLViewProtocol::getViewName() {
    // The pointer refers to the member string, so it is good only until the name changes or the
    // view is destroyed.
    return m_szViewName.c_str();
}

void CCEGLViewProtocol::handleTouchesBegin(int num, int ids[], float xs[], float ys[]) {
    CCSet set;
    for (int i = 0; i < num; ++i) {
        int id = ids[i];
        float x = xs[i];
        float y = ys[i];
        if (s_touchIdToIndex.count(id))
            continue;  // a second "began" of a finger already down
        int nUnusedIndex = getUnUsedIndex();
        if (nUnusedIndex == -1) {
            CCLog("The touches is more than MAX_TOUCHES, nUnusedIndex = %d", nUnusedIndex);
            // The id stays unmapped, so later moves and the end of this finger are ignored too,
            // while the remaining fingers of the batch are still handled.
            continue;
        }
        // The slot owns the reference created by new; getSetOfTouchesEndOrCancel gives it up.
        CCTouch* pTouch = s_pTouches[nUnusedIndex] = new CCTouch();
        // Removes the viewport offset, then the scale. With a viewport at y = -160 and scale 2, a
        // touch at frame y = 0 lands at (0 + 160) / 2 = 80, the visible origin.
        pTouch->setTouchInfo(nUnusedIndex, (x - m_obViewPortRect.origin.x) / m_fScaleX,
                             (y - m_obViewPortRect.origin.y) / m_fScaleY);
        s_touchIdToIndex[id] = nUnusedIndex;
        set.addObject(pTouch);
    }
    if (set.count() == 0)
        return;
    if (m_pDelegate)
        m_pDelegate->touchesBegan(&set, nullptr);
}

void CCEGLViewProtocol::handleTouchesMove(int num, int ids[], float xs[], float ys[]) {
    CCSet set;
    for (int i = 0; i < num; ++i) {
        auto it = s_touchIdToIndex.find(ids[i]);
        if (it == s_touchIdToIndex.end())
            continue;
        CCTouch* pTouch = s_pTouches[it->second];
        if (!pTouch)
            continue;
        pTouch->setTouchInfo(it->second, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                             (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        set.addObject(pTouch);
    }
    if (set.count() == 0)
        return;
    if (m_pDelegate)
        m_pDelegate->touchesMoved(&set, nullptr);
}

// Updates each known finger to its last position, moves its touch into the set and frees its slot.
// Unknown ids are skipped, so an end without a begin has no effect.
void CCEGLViewProtocol::getSetOfTouchesEndOrCancel(CCSet& set, int num, int ids[], float xs[],
                                                   float ys[]) {
    for (int i = 0; i < num; ++i) {
        auto it = s_touchIdToIndex.find(ids[i]);
        if (it == s_touchIdToIndex.end())
            continue;
        int index = it->second;
        CCTouch* pTouch = s_pTouches[index];
        if (!pTouch)
            continue;
        pTouch->setTouchInfo(index, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                             (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        set.addObject(pTouch);
        // The set keeps the touch alive through delivery.
        pTouch->release();
        s_pTouches[index] = nullptr;
        removeUsedIndexBit(index);
        s_touchIdToIndex.erase(it);
    }
}

void CCEGLViewProtocol::handleTouchesEnd(int num, int ids[], float xs[], float ys[]) {
    CCSet set;
    // The slots are already free when the delegate is called, so a finger that begins during the
    // callback can take one of them.
    getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
    if (set.count() == 0)
        return;
    if (m_pDelegate)
        m_pDelegate->touchesEnded(&set, nullptr);
}

void CCEGLViewProtocol::handleTouchesCancel(int num, int ids[], float xs[], float ys[]) {
    CCSet set;
    getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
    if (set.count() == 0)
        return;
    if (m_pDelegate)
        m_pDelegate->touchesCancelled(&set, nullptr);
}

const CCRect& CCEGLViewProtocol::getViewPortRect() const {
    return m_obViewPortRect;
}

float CCEGLViewProtocol::getScaleX() const {
    return m_fScaleX;
}

float CCEGLViewProtocol::getScaleY() const {
    return m_fScaleY;
}

NS_CC_END
