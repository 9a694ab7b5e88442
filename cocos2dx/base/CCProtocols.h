// Interfaces nodes implement: colour/opacity, blending, textures, labels.
#ifndef __CC_PROTOCOLS_H__
#define __CC_PROTOCOLS_H__

#include "ccTypes.h"

NS_CC_BEGIN

class CCTexture2D;

// Separates the colour and opacity set on a node from the displayed ones, which may also be scaled
// by its parent. CCNodeRGBA implements the split: getOpacity returns the set value,
// getDisplayedOpacity the combined one.
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() {}
    virtual void setColor(const ccColor3B& color) = 0;
    // Returned by reference, so an implementation must hand out a colour that outlives the call,
    // such as a member.
    virtual const ccColor3B& getColor(void) = 0;
    virtual const ccColor3B& getDisplayedColor(void) = 0;
    virtual GLubyte getDisplayedOpacity(void) = 0;
    virtual GLubyte getOpacity(void) = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    virtual void setOpacityModifyRGB(bool bValue) = 0;
    virtual bool isOpacityModifyRGB(void) = 0;
    virtual bool isCascadeColorEnabled(void) = 0;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) = 0;
    // The argument is the parent's displayed colour, not the new colour of this object; CCNodeRGBA
    // multiplies its own colour by it and passes the result down when cascading is on.
    virtual void updateDisplayedColor(const ccColor3B& color) = 0;
    virtual bool isCascadeOpacityEnabled(void) = 0;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) = 0;
    virtual void updateDisplayedOpacity(GLubyte opacity) = 0;
};

class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() {}
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc(void) = 0;
};

// Whatever implements this must also supply the blend function, since the protocol inherits both
// blend methods.
class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual ~CCTextureProtocol() {}
    virtual CCTexture2D* getTexture(void) = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};

class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() {}
    virtual void setString(const char* label) = 0;
    virtual const char* getString(void) = 0;
};

class CCDirectorDelegate {
public:
    virtual ~CCDirectorDelegate() {}
    virtual void updateProjection(void) = 0;
};

NS_CC_END

#endif
