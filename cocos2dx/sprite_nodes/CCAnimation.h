// A sequence of sprite frames with a delay per unit; each frame lasts a number of units.
#ifndef __CC_ANIMATION_H__
#define __CC_ANIMATION_H__

#include "CCArray.h"
#include "CCDictionary.h"
#include "CCGeometry.h"
#include "CCObject.h"

NS_CC_BEGIN

class CCSpriteFrame;
class CCTexture2D;

// One step of an animation: what to show, for how many units, and an optional dictionary that
// travels with it.
class CCAnimationFrame : public CCObject {
public:
    CCAnimationFrame();
    virtual ~CCAnimationFrame();
    virtual CCObject* copyWithZone(CCZone* pZone);
    bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);

    // The pointer is borrowed; the frame may release it at the next setSpriteFrame.
    CCSpriteFrame* getSpriteFrame() const { return m_pSpriteFrame; }
    void setSpriteFrame(CCSpriteFrame* frame);
    float getDelayUnits() const { return m_fDelayUnits; }
    // An animation that already counted this frame keeps its old total.
    void setDelayUnits(float units) { m_fDelayUnits = units; }
    CCDictionary* getUserInfo() const { return m_pUserInfo; }
    void setUserInfo(CCDictionary* info);

private:
    CCSpriteFrame* m_pSpriteFrame;
    float m_fDelayUnits;
    CCDictionary* m_pUserInfo;
};

// The list of steps with its timing. It holds no playing position, which lives in CCAnimate, so
// several actions can share one animation.
class CCAnimation : public CCObject {
public:
    CCAnimation();
    virtual ~CCAnimation();

    static CCAnimation* create(void);
    // Every frame lasts one unit of delay seconds.
    static CCAnimation* createWithSpriteFrames(CCArray* arrayOfSpriteFrameNames,
                                               float delay = 0.0f);
    // From CCAnimationFrame objects.
    static CCAnimation* create(CCArray* arrayOfAnimationFrameNames, float delayPerUnit,
                               unsigned int loops = 1);

    bool init();
    bool initWithSpriteFrames(CCArray* pFrames, float delay = 0.0f);
    bool initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit,
                                 unsigned int loops);

    void addSpriteFrame(CCSpriteFrame* pFrame);
    void addSpriteFrameWithFileName(const char* pszFileName);
    void addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect);

    virtual CCObject* copyWithZone(CCZone* pZone);

    // Seconds of one loop.
    float getDuration(void);

    // CCAnimate divides by this to find the start of each frame within a loop.
    float getTotalDelayUnits() const { return m_fTotalDelayUnits; }
    float getDelayPerUnit() const { return m_fDelayPerUnit; }
    void setDelayPerUnit(float d) { m_fDelayPerUnit = d; }
    // The live list, not a copy: a caller can put other objects in it, which is why its readers
    // check the type of each entry.
    CCArray* getFrames() const { return m_pFrames; }
    void setFrames(CCArray* frames);
    bool getRestoreOriginalFrame() const { return m_bRestoreOriginalFrame; }
    void setRestoreOriginalFrame(bool r) { m_bRestoreOriginalFrame = r; }
    unsigned int getLoops() const { return m_uLoops; }
    void setLoops(unsigned int loops) { m_uLoops = loops; }

private:
    // Sum of the units of the frames added through the init methods and addSpriteFrame.
    float m_fTotalDelayUnits;
    float m_fDelayPerUnit;
    // Retained; null until one of the init methods has run.
    CCArray* m_pFrames;
    // When true, CCAnimate::stop shows the frame the sprite had before the action started.
    bool m_bRestoreOriginalFrame;
    unsigned int m_uLoops;
};

NS_CC_END

#endif
