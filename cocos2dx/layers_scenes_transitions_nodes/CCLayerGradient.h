// A layer filled with a linear gradient: the start colour and opacity at one side, the end
// colour and opacity at the other, along a direction vector (default (0, -1): start at the top,
// end at the bottom). With compressed interpolation (the default) the full start and end colours
// are reached at the layer's edges in every direction; without it the colours are those a
// gradient as long as the layer's diagonal has at the corners, so a gradient along an axis never
// shows the full start or end colour.
#ifndef __CC_LAYER_GRADIENT_H__
#define __CC_LAYER_GRADIENT_H__

#include "CCLayerColor.h"

NS_CC_BEGIN

class CCLayerGradient : public CCLayerColor {
public:
    CCLayerGradient();

    static CCLayerGradient* create();
    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end);
    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);

    using CCLayerColor::initWithColor;
    virtual bool init();
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end);
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);

    // The start colour is the layer's own colour (setColor and the tints change it).
    void setStartColor(const ccColor3B& color);
    ccColor3B getStartColor();
    void setEndColor(const ccColor3B& color);
    ccColor3B getEndColor();
    void setStartOpacity(GLubyte opacity);
    GLubyte getStartOpacity();
    void setEndOpacity(GLubyte opacity);
    GLubyte getEndOpacity();
    // A zero vector keeps the previous direction.
    void setVector(const CCPoint& v);
    CCPoint getVector();
    void setCompressedInterpolation(bool compress);
    bool isCompressedInterpolation();

protected:
    virtual void updateColor();

    ccColor3B m_endColor;
    GLubyte m_cStartOpacity;
    GLubyte m_cEndOpacity;
    CCPoint m_AlongVector;
    bool m_bCompressedInterpolation;
};

NS_CC_END

#endif
