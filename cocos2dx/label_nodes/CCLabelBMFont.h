// A label drawn from a bitmap font (a BMFont ".fnt" file and its page image). Each character
// is a sprite child of the label with the character's index in the string as its tag, so a
// script can move or tint single letters. Text is UTF-8; "\n" starts a new line; with a width
// the lines wrap at spaces (or anywhere, with setLineBreakWithoutSpace(true)); lines are
// aligned left, centred or right within the widest line. Characters the font lacks are left
// out.
#ifndef __CC_LABEL_BMFONT_H__
#define __CC_LABEL_BMFONT_H__

#include <string>
#include <vector>

#include "CCBMFontConfiguration.h"
#include "CCProtocols.h"
#include "CCSpriteBatchNode.h"
#include "ccTypes.h"

NS_CC_BEGIN

enum {
    kCCLabelAutomaticWidth = -1,
};

class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
public:
    CCLabelBMFont();
    virtual ~CCLabelBMFont();

    static CCLabelBMFont* create(const char* str, const char* fntFile, float width,
                                 CCTextAlignment alignment, CCPoint imageOffset);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width,
                                 CCTextAlignment alignment);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width);
    static CCLabelBMFont* create(const char* str, const char* fntFile);
    static CCLabelBMFont* create();
    static void purgeCachedData();

    bool initWithString(const char* str, const char* fntFile, float width = kCCLabelAutomaticWidth,
                        CCTextAlignment alignment = kCCTextAlignmentLeft,
                        CCPoint imageOffset = CCPointZero);

    virtual void setString(const char* newString);
    virtual const char* getString(void);
    virtual void setAlignment(CCTextAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // False (the label unchanged) when the font cannot be used.
    bool setFntFile(const char* fntFile);
    const char* getFntFile();

    virtual void setColor(const ccColor3B& color);
    virtual const ccColor3B& getColor(void);
    virtual const ccColor3B& getDisplayedColor(void);
    virtual GLubyte getOpacity(void);
    virtual GLubyte getDisplayedOpacity(void);
    virtual void setOpacity(GLubyte opacity);
    virtual void setOpacityModifyRGB(bool bValue);
    virtual bool isOpacityModifyRGB(void);
    virtual bool isCascadeColorEnabled(void) { return false; }
    virtual void setCascadeColorEnabled(bool) {}
    virtual bool isCascadeOpacityEnabled(void) { return false; }
    virtual void setCascadeOpacityEnabled(bool) {}
    virtual void updateDisplayedColor(const ccColor3B& color);
    virtual void updateDisplayedOpacity(GLubyte opacity);

protected:
    void createFontChars();
    void applyColor(CCSprite* sprite);

    std::string m_sString;
    std::string m_sFntFile;
    CCBMFontConfiguration* m_pConfiguration;
    float m_fWidth;
    CCTextAlignment m_pAlignment;
    bool m_bLineBreakWithoutSpaces;
    CCPoint m_tImageOffset;
    ccColor3B m_tColor;
    ccColor3B m_tDisplayedColor;
    GLubyte m_cOpacity;
    GLubyte m_cDisplayedOpacity;
    bool m_bIsOpacityModifyRGB;
};

NS_CC_END

#endif
