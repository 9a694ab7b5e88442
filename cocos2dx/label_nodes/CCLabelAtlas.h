// A label drawn from a character map: an image of equal cells (itemWidth x itemHeight pixels,
// left to right, then top to bottom) holding consecutive characters from startCharMap on.
// Characters outside the map are left blank (their cell stays empty). Typical use: score
// digits. The label's size is the string's length times the cell size.
#ifndef __CC_LABEL_ATLAS_H__
#define __CC_LABEL_ATLAS_H__

#include <string>
#include <vector>

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCTexture2D;

class CCLabelAtlas : public CCNodeRGBA, public CCLabelProtocol, public CCBlendProtocol {
public:
    CCLabelAtlas();
    virtual ~CCLabelAtlas();

    // Null when the image cannot be loaded or a cell size is not positive.
    static CCLabelAtlas* create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    static CCLabelAtlas* createWithTexture(const char* string, CCTexture2D* texture,
                                           unsigned int itemWidth, unsigned int itemHeight,
                                           unsigned int startCharMap);
    bool initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);

    virtual void setString(const char* label);
    virtual const char* getString(void);
    virtual void draw();

    virtual void setBlendFunc(ccBlendFunc blendFunc) { m_tBlendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc(void) { return m_tBlendFunc; }
    CCTexture2D* getTexture() { return m_pTexture; }

    // Characters drawn (those inside the map).
    unsigned int getQuadsToDraw() const { return (unsigned int)(m_vertices.size() / 6); }

protected:
    void updateAtlasValues();

    std::string m_sString;
    CCTexture2D* m_pTexture;
    unsigned int m_uItemWidth;
    unsigned int m_uItemHeight;
    unsigned int m_uMapStartChar;
    ccBlendFunc m_tBlendFunc;
    std::vector<ccV2F_C4B_T2F> m_vertices;
};

NS_CC_END

#endif
