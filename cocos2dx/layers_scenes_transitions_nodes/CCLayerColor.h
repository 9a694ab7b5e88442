// A layer filled with one colour and opacity, blended with its blend function.
#ifndef __CC_LAYER_COLOR_H__
#define __CC_LAYER_COLOR_H__

#include "CCLayer.h"
#include "CCProtocols.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCLayerColor : public CCLayerRGBA, public CCBlendProtocol {
public:
    CCLayerColor();
    virtual ~CCLayerColor();

    // A transparent black layer of the window size.
    static CCLayerColor* create();
    static CCLayerColor* create(const ccColor4B& color, GLfloat width, GLfloat height);
    // A layer of the window size.
    static CCLayerColor* create(const ccColor4B& color);

    virtual bool init();
    virtual bool initWithColor(const ccColor4B& color, GLfloat width, GLfloat height);
    virtual bool initWithColor(const ccColor4B& color);

    virtual void draw();
    virtual void setContentSize(const CCSize& var);

    void changeWidthAndHeight(GLfloat w, GLfloat h);
    void changeWidth(GLfloat w);
    void changeHeight(GLfloat h);

    // Takes effect at the next draw, which reads it; initWithColor puts the default blending back.
    virtual void setBlendFunc(ccBlendFunc blendFunc) { m_tBlendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc(void) { return m_tBlendFunc; }

    virtual void setColor(const ccColor3B& color);
    virtual void setOpacity(GLubyte opacity);
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);
    virtual void setOpacityModifyRGB(bool bValue) { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB(void) { return false; }

protected:
    // Must leave all four corner colours filled from the shown colour and opacity. It runs from
    // initWithColor, so an override's own fields have to be set before that.
    virtual void updateColor();

    ccBlendFunc m_tBlendFunc;
    // Bottom left, bottom right, top left, top right, in the layer's own coordinates; draw reads
    // them as a triangle strip, so the order matters.
    ccVertex2F m_pSquareVertices[4];
    // One colour for each vertex, at the same index.
    ccColor4F m_pSquareColors[4];
};

NS_CC_END

#endif
