// Shows part of a sprite as progress: a radial timer (a clock hand sweeping clockwise from
// twelve o'clock around the midpoint) or a bar (growing from the midpoint along the axes the
// bar change rate names: (1, 0) horizontally, (0, 1) vertically, (1, 1) both). The percentage
// runs from 0 (nothing shown) to 100 (the whole sprite); values outside are clamped. The timer
// takes the sprite's size, texture, colour and blend function; the sprite itself is not drawn.
#ifndef __CC_PROGRESS_TIMER_H__
#define __CC_PROGRESS_TIMER_H__

#include <vector>

#include "CCNode.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCSprite;

typedef enum {
    kCCProgressTimerTypeRadial,
    kCCProgressTimerTypeBar,
} CCProgressTimerType;

class CCProgressTimer : public CCNodeRGBA {
public:
    CCProgressTimer();
    ~CCProgressTimer();

    // Null for a null sprite.
    static CCProgressTimer* create(CCSprite* sp);
    bool initWithSprite(CCSprite* pSprite);

    inline CCProgressTimerType getType() { return m_eType; }
    void setType(CCProgressTimerType type);
    inline float getPercentage() { return m_fPercentage; }
    void setPercentage(float fPercentage);
    inline CCSprite* getSprite() { return m_pSprite; }
    // A null sprite is refused (the timer keeps its sprite).
    void setSprite(CCSprite* pSprite);

    // Radial: counter-clockwise. Bar: grows from the opposite side of the midpoint.
    void setReverseProgress(bool reverse);
    inline void setReverseDirection(bool value) { setReverseProgress(value); }
    inline bool isReverseDirection() { return m_bReverseDirection; }

    // Where the radial hand turns or the bar starts, in [0, 1] of the sprite (clamped).
    void setMidpoint(const CCPoint& point);
    CCPoint getMidpoint();
    // How much the bar grows along x and y (each clamped to [0, 1]).
    inline void setBarChangeRate(const CCPoint& rate) {
        m_tBarChangeRate = ccp(clamp01(rate.x), clamp01(rate.y));
        m_bDirty = true;
    }
    inline CCPoint getBarChangeRate() const { return m_tBarChangeRate; }

    virtual void draw();
    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual void setColor(const ccColor3B& color);
    virtual const ccColor3B& getColor();
    virtual void setOpacity(GLubyte opacity);
    virtual GLubyte getOpacity();
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);

    // The shown part as points of the unit square of the sprite (x right, y up), in drawing
    // order: a triangle fan for the radial type, a strip of four for the bar. Empty at 0 %.
    const std::vector<CCPoint>& shape();

protected:
    static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
    void updateShape();
    void updateRadial(float alpha);
    void updateBar(float alpha);

    CCProgressTimerType m_eType;
    float m_fPercentage;
    CCSprite* m_pSprite;
    CCPoint m_tMidpoint;
    CCPoint m_tBarChangeRate;
    bool m_bReverseDirection;
    bool m_bDirty;
    std::vector<CCPoint> m_shape;
    std::vector<ccV2F_C4B_T2F> m_vertices;
};

NS_CC_END

#endif
