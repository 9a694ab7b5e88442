/*
 * Stores an animation as a list of frames plus a running total of their delay units; one loop
 * lasts that total times the delay per unit. The init methods build a fresh list and count the
 * total while filling it, and addSpriteFrame extends both together. Objects of the wrong type are
 * dropped on the way in and add no units. Setters retain what they store, the create methods
 * return autoreleased objects, and copyWithZone returns one the caller must release.
 */
#include "CCAnimation.h"

#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"

NS_CC_BEGIN

CCAnimationFrame::CCAnimationFrame()
    : m_pSpriteFrame(nullptr), m_fDelayUnits(0.0f), m_pUserInfo(nullptr) {}

CCAnimationFrame::~CCAnimationFrame() {
    CC_SAFE_RELEASE(m_pSpriteFrame);
    CC_SAFE_RELEASE(m_pUserInfo);
}

// Goes through the setters, so a second call releases what the first one stored.
bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits,
                                           CCDictionary* userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

// Retaining before releasing keeps the frame alive when it is set to the one already held.
void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* frame) {
    CC_SAFE_RETAIN(frame);
    CC_SAFE_RELEASE(m_pSpriteFrame);
    m_pSpriteFrame = frame;
}

void CCAnimationFrame::setUserInfo(CCDictionary* info) {
    CC_SAFE_RETAIN(info);
    CC_SAFE_RELEASE(m_pUserInfo);
    m_pUserInfo = info;
}

// A deep copy: the sprite frame and the user info are copied too. The local references are
// released after initWithSpriteFrame has taken its own.
CCObject* CCAnimationFrame::copyWithZone(CCZone*) {
    CCAnimationFrame* copy = new CCAnimationFrame();
    CCSpriteFrame* frame =
        m_pSpriteFrame ? static_cast<CCSpriteFrame*>(m_pSpriteFrame->copy()) : nullptr;
    CCDictionary* info = m_pUserInfo ? static_cast<CCDictionary*>(m_pUserInfo->copy()) : nullptr;
    copy->initWithSpriteFrame(frame, m_fDelayUnits, info);
    CC_SAFE_RELEASE(frame);
    CC_SAFE_RELEASE(info);
    return copy;
}

CCAnimation::CCAnimation()
    : m_fTotalDelayUnits(0.0f),
      m_fDelayPerUnit(0.0f),
      m_pFrames(nullptr),
      m_bRestoreOriginalFrame(false),
      m_uLoops(0) {}

CCAnimation::~CCAnimation() {
    CC_SAFE_RELEASE(m_pFrames);
}

// Starts with no frames, one loop and a delay per unit of 0, so the duration stays 0 until
// setDelayPerUnit is called, however many frames are added.
CCAnimation* CCAnimation::create(void) {
    CCAnimation* a = new CCAnimation();
    a->init();
    a->autorelease();
    return a;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* frames, float delay) {
    CCAnimation* a = new CCAnimation();
    a->initWithSpriteFrames(frames, delay);
    a->autorelease();
    return a;
}

CCAnimation* CCAnimation::create(CCArray* arrayOfAnimationFrames, float delayPerUnit,
                                 unsigned int loops) {
    CCAnimation* a = new CCAnimation();
    a->initWithAnimationFrames(arrayOfAnimationFrames, delayPerUnit, loops);
    a->autorelease();
    return a;
}

bool CCAnimation::init() {
    return initWithSpriteFrames(nullptr, 0.0f);
}

// Wraps each sprite frame in an animation frame of one unit: 5 frames with a delay of 0.1 make 5
// units and 0.5 s.
bool CCAnimation::initWithSpriteFrames(CCArray* pFrames, float delay) {
    m_uLoops = 1;
    m_fDelayPerUnit = delay;
    m_fTotalDelayUnits = 0;
    // A list of its own, so later additions do not reach the caller's array.
    CCArray* tmp = CCArray::create();
    setFrames(tmp);
    if (pFrames) {
        for (unsigned int i = 0; i < pFrames->count(); ++i) {
            CCSpriteFrame* frame = dynamic_cast<CCSpriteFrame*>(pFrames->objectAtIndex(i));
            if (!frame)
                continue;
            CCAnimationFrame* af = new CCAnimationFrame();
            af->initWithSpriteFrame(frame, 1, nullptr);
            m_pFrames->addObject(af);
            af->release();
            m_fTotalDelayUnits++;
        }
    }
    return true;
}

// The frame objects are shared with the caller's array, not copied. Units of 1, 2 and 1.5 at 0.2 s
// each add up to 4.5 units, or 0.9 s.
bool CCAnimation::initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit,
                                          unsigned int loops) {
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;
    m_fTotalDelayUnits = 0;
    setFrames(CCArray::create());
    if (arrayOfAnimationFrames) {
        for (unsigned int i = 0; i < arrayOfAnimationFrames->count(); ++i) {
            CCAnimationFrame* af =
                dynamic_cast<CCAnimationFrame*>(arrayOfAnimationFrames->objectAtIndex(i));
            if (!af)
                continue;
            m_pFrames->addObject(af);
            m_fTotalDelayUnits += af->getDelayUnits();
        }
    }
    return true;
}

// Leaves m_fTotalDelayUnits alone; the init methods reset and recount it around this call.
void CCAnimation::setFrames(CCArray* frames) {
    CC_SAFE_RETAIN(frames);
    CC_SAFE_RELEASE(m_pFrames);
    m_pFrames = frames;
}

// Needs an earlier init, which creates the list. The frame counts as one unit whatever the others
// last.
void CCAnimation::addSpriteFrame(CCSpriteFrame* pFrame) {
    if (!pFrame)
        return;
    CCAnimationFrame* af = new CCAnimationFrame();
    af->initWithSpriteFrame(pFrame, 1.0f, nullptr);
    m_pFrames->addObject(af);
    af->release();
    m_fTotalDelayUnits++;
}

void CCAnimation::addSpriteFrameWithFileName(const char* pszFileName) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pszFileName);
    if (!texture)
        return;
    // The frame covers the whole texture; an image that cannot be loaded adds nothing.
    CCRect rect = CCRectZero;
    rect.size = texture->getContentSize();
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, rect));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect) {
    if (!pobTexture)
        return;
    addSpriteFrame(CCSpriteFrame::createWithTexture(pobTexture, rect));
}

// Loops are not included here; CCAnimate multiplies by them.
float CCAnimation::getDuration(void) {
    return m_fTotalDelayUnits * m_fDelayPerUnit;
}

CCObject* CCAnimation::copyWithZone(CCZone*) {
    CCAnimation* copy = new CCAnimation();
    CCArray* frames = CCArray::create();
    if (m_pFrames) {
        for (unsigned int i = 0; i < m_pFrames->count(); ++i) {
            CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(m_pFrames->objectAtIndex(i));
            if (!frame)
                continue;  // a script put something else in the list
            CCObject* f = frame->copy();
            frames->addObject(f);
            f->release();
        }
    }
    // The total is counted anew from the copied frames. The restore flag is no argument of this
    // call and is set separately.
    copy->initWithAnimationFrames(frames, m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

NS_CC_END
