// The process-wide cache of sprite frames by name, filled from property-list sprite sheets
// (formats 0 to 3: frame rectangle, trimmed offset, rotation, untrimmed size, aliases).
#ifndef __CC_SPRITE_FRAME_CACHE_H__
#define __CC_SPRITE_FRAME_CACHE_H__

#include <set>
#include <string>

#include "CCDictionary.h"
#include "CCSpriteFrame.h"

NS_CC_BEGIN

class CCTexture2D;

class CCSpriteFrameCache : public CCObject {
public:
    CCSpriteFrameCache();
    virtual ~CCSpriteFrameCache();

    static CCSpriteFrameCache* sharedSpriteFrameCache(void);
    static void purgeSharedSpriteFrameCache(void);

    // Loads the sheet's frames; the texture is the sheet's "textureFileName" (relative to the
    // sheet), else the sheet's name with ".png". A sheet already loaded is not read again.
    void addSpriteFramesWithFile(const char* pszPlist);
    // Loads the sheet's frames onto the given texture file or texture.
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
    void addSpriteFramesWithFile(const char* pszPlist, CCTexture2D* pobTexture);
    // Stores a frame under a name (replacing a frame of that name).
    void addSpriteFrame(CCSpriteFrame* pobFrame, const char* pszFrameName);

    void removeSpriteFrames(void);
    void removeUnusedSpriteFrames(void);
    void removeSpriteFrameByName(const char* pszName);
    // Removes the frames the sheet names.
    void removeSpriteFramesFromFile(const char* plist);
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

    // The frame of that name (or of an alias of it); null with a log line when unknown.
    CCSpriteFrame* spriteFrameByName(const char* pszName);

private:
    void addSpriteFramesWithDictionary(CCDictionary* pobDictionary, CCTexture2D* pobTexture);
    void removeSpriteFramesFromDictionary(CCDictionary* dictionary);

    CCDictionary* m_pSpriteFrames;
    CCDictionary* m_pSpriteFramesAliases;
    std::set<std::string> m_loadedFileNames;
};

NS_CC_END

#endif
