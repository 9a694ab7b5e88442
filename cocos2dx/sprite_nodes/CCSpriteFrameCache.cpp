/*
 * Reads sprite sheets into two dictionaries, one from frame name to frame and one from alias to
 * frame name, and answers lookups by either. The file loaders obtain a texture and a parsed
 * dictionary and hand both to addSpriteFramesWithDictionary(), which turns the entries into
 * frames. The loader that takes only a sheet name also records that name, to skip sheets already
 * read; several removal methods clear these records so that the frames can be loaded again. The
 * shared object is created on first request, and a request after a purge starts with an empty one.
 */
#include "CCSpriteFrameCache.h"

#include <cmath>

#include "CCArray.h"
#include "CCCommon.h"
#include "CCFileUtils.h"
#include "CCNS.h"
#include "CCString.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"

NS_CC_BEGIN

namespace {

CCSpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// An absent key gives null, so the helpers below can tell it from a stored value and fall back to
// 0, false or an empty text.
const CCString* stringOf(CCDictionary* dict, const char* key) {
    CCObject* o = dict->objectForKey(std::string(key));
    return o ? dict->valueForKey(std::string(key)) : nullptr;
}

float floatOf(CCDictionary* dict, const char* key) {
    const CCString* s = stringOf(dict, key);
    return s ? s->floatValue() : 0.0f;
}

bool boolOf(CCDictionary* dict, const char* key) {
    const CCString* s = stringOf(dict, key);
    return s && s->boolValue();
}

const char* textOf(CCDictionary* dict, const char* key) {
    const CCString* s = stringOf(dict, key);
    return s ? s->getCString() : "";
}

}  // namespace

CCSpriteFrameCache::CCSpriteFrameCache() {
    m_pSpriteFrames = new CCDictionary();
    m_pSpriteFramesAliases = new CCDictionary();
}

CCSpriteFrameCache::~CCSpriteFrameCache() {
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
}

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache(void) {
    if (!s_sharedSpriteFrameCache)
        s_sharedSpriteFrameCache = new CCSpriteFrameCache();
    return s_sharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache(void) {
    CC_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache);
}

void CCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary* dictionary,
                                                       CCTexture2D* texture) {
    CCDictionary* metadata =
        dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string("metadata")));
    CCDictionary* frames =
        dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string("frames")));
    if (!frames) {
        CCLog("cocos2d: CCSpriteFrameCache: the sheet has no frames");
        return;
    }
    // The format is a small whole number; a sheet from outside may say anything (a number
    // too large for an int, infinity, NaN), which is refused before it becomes an int.
    float formatValue = metadata ? floatOf(metadata, "format") : 0.0f;
    // Fractions are cut off: 2.7 gives 2 and 3.9 gives 3, while 4 and -0.5 give -1. NaN fails the
    // comparison and gives -1 too. A sheet without metadata counts as format 0.
    int format = formatValue >= 0 && formatValue < 4 ? static_cast<int>(formatValue) : -1;
    if (format < 0 || format > 3) {
        CCLog(
            "cocos2d: WARNING: format is not supported for CCSpriteFrameCache "
            "addSpriteFramesWithDictionary:textureFilename:");
        return;
    }

    CCDictElement* element = nullptr;
    CCDICT_FOREACH(frames, element) {
        CCDictionary* frameDict = dynamic_cast<CCDictionary*>(element->getObject());
        if (!frameDict)
            continue;
        std::string name = element->getStrKey();
        // A name already cached keeps its frame, and the new entry's aliases are passed over with
        // it. This lets a sheet be read again to restore only the frames that were removed.
        if (m_pSpriteFrames->objectForKey(name))
            continue;

        CCSpriteFrame* frame = new CCSpriteFrame();
        if (format == 0) {
            float x = floatOf(frameDict, "x"), y = floatOf(frameDict, "y");
            float w = floatOf(frameDict, "width"), h = floatOf(frameDict, "height");
            float ox = floatOf(frameDict, "offsetX"), oy = floatOf(frameDict, "offsetY");
            // The absolute value drops a minus sign from the original size. If either side is 0 or
            // absent, the frame is still added after the warning.
            float ow = std::fabs(floatOf(frameDict, "originalWidth"));
            float oh = std::fabs(floatOf(frameDict, "originalHeight"));
            if (ow == 0 || oh == 0)
                CCLog(
                    "cocos2d: WARNING: originalWidth/Height not found on the CCSpriteFrame. "
                    "AnchorPoint won't work as expected. Regenrate the .plist");
            frame->initWithTexture(texture, CCRectMake(x, y, w, h), false, CCPoint(ox, oy),
                                   CCSizeMake(ow, oh));
        } else if (format == 1 || format == 2) {
            CCRect rect = CCRectFromString(textOf(frameDict, "frame"));
            // The rotated flag is read only for format 2, so in format 1 it is ignored even when
            // present.
            bool rotated = format == 2 && boolOf(frameDict, "rotated");
            CCPoint offset = CCPointFromString(textOf(frameDict, "offset"));
            CCSize sourceSize = CCSizeFromString(textOf(frameDict, "sourceSize"));
            frame->initWithTexture(texture, rect, rotated, offset, sourceSize);
        } else {
            CCSize spriteSize = CCSizeFromString(textOf(frameDict, "spriteSize"));
            CCPoint spriteOffset = CCPointFromString(textOf(frameDict, "spriteOffset"));
            CCSize spriteSourceSize = CCSizeFromString(textOf(frameDict, "spriteSourceSize"));
            CCRect textureRect = CCRectFromString(textOf(frameDict, "textureRect"));
            bool textureRotated = boolOf(frameDict, "textureRotated");
            CCArray* aliases =
                dynamic_cast<CCArray*>(frameDict->objectForKey(std::string("aliases")));
            if (aliases) {
                for (unsigned int i = 0; i < aliases->count(); ++i) {
                    CCString* alias = dynamic_cast<CCString*>(aliases->objectAtIndex(i));
                    if (!alias)
                        continue;
                    if (m_pSpriteFramesAliases->objectForKey(std::string(alias->getCString())))
                        CCLog("cocos2d: WARNING: an alias with name %s already exists",
                              alias->getCString());
                    // The alias maps to the frame's name, not to the frame, so a lookup takes a
                    // second step through m_pSpriteFrames. When the alias exists already, the
                    // newer target replaces the older one after the warning.
                    m_pSpriteFramesAliases->setObject(CCString::create(name),
                                                      std::string(alias->getCString()));
                }
            }
            // The corner comes from textureRect but the size from spriteSize: textureRect
            // {{10,20},{50,30}} with spriteSize {30,50} gives the rectangle (10, 20, 30, 50).
            frame->initWithTexture(texture,
                                   CCRectMake(textureRect.origin.x, textureRect.origin.y,
                                              spriteSize.width, spriteSize.height),
                                   textureRotated, spriteOffset, spriteSourceSize);
        }
        m_pSpriteFrames->setObject(frame, name);
        // The dictionary retains the frame, so dropping the reference from new leaves it as the
        // sole owner; removeUnusedSpriteFrames() relies on that count of 1.
        frame->release();
    }
}

// Does not consult or update m_loadedFileNames: each call parses the sheet again, although names
// already cached stay as they are.
void CCSpriteFrameCache::addSpriteFramesWithFile(const char* pszPlist, CCTexture2D* pobTexture) {
    if (!pszPlist || !pobTexture)
        return;
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(pszPlist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (!dict) {
        CCLog("cocos2d: CCSpriteFrameCache: cannot read %s", pszPlist);
        return;
    }
    addSpriteFramesWithDictionary(dict, pobTexture);
    dict->release();  // the thread-safe reader hands over its reference
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName) {
    if (!plist || !textureFileName)
        return;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName);
    if (texture)
        addSpriteFramesWithFile(plist, texture);
    else
        CCLog("cocos2d: CCSpriteFrameCache: couldn't load texture file. File not found %s",
              textureFileName);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* pszPlist) {
    if (!pszPlist)
        return;
    // The check compares the name as passed in, not the full path, so the same file under two
    // spellings is read twice.
    if (m_loadedFileNames.count(pszPlist))
        return;
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(pszPlist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (!dict) {
        CCLog("cocos2d: CCSpriteFrameCache: cannot read %s", pszPlist);
        return;
    }
    std::string texturePath;
    CCDictionary* metadata =
        dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("metadata")));
    if (metadata)
        texturePath = textOf(metadata, "textureFileName");
    if (!texturePath.empty()) {
        texturePath =
            CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(texturePath.c_str(), pszPlist);
    } else {
        texturePath = pszPlist;
        size_t dot = texturePath.find_last_of('.');
        size_t slash = texturePath.find_last_of('/');
        // Only a dot after the last slash starts an extension: "ui.v2/hero.plist" becomes
        // "ui.v2/hero.png", and "ui.v2/hero" loses nothing and becomes "ui.v2/hero.png" as well.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            texturePath.erase(dot);
        texturePath += ".png";
        CCLog("cocos2d: CCSpriteFrameCache: Trying to use file %s as texture", texturePath.c_str());
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    if (texture) {
        addSpriteFramesWithDictionary(dict, texture);
        // Recorded only after the texture was found, so a failed load can be tried again later.
        m_loadedFileNames.insert(pszPlist);
    } else {
        CCLog("cocos2d: CCSpriteFrameCache: Couldn't load texture");
    }
    dict->release();
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* pobFrame, const char* pszFrameName) {
    if (!pobFrame || !pszFrameName)
        return;
    m_pSpriteFrames->setObject(pobFrame, std::string(pszFrameName));
}

void CCSpriteFrameCache::removeSpriteFrames(void) {
    m_pSpriteFrames->removeAllObjects();
    m_pSpriteFramesAliases->removeAllObjects();
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames(void) {
    bool removed = false;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pSpriteFrames, element) {
        // A count of 1 means that only this dictionary still holds the frame.
        if (element->getObject()->retainCount() == 1) {
            CCLog("cocos2d: CCSpriteFrameCache: removing unused frame: %s", element->getStrKey());
            m_pSpriteFrames->removeObjectForElememt(element);
            removed = true;
        }
    }
    // Frames do not remember their sheet, so all records go. Sheets loaded again then add just the
    // names that are missing.
    if (removed)
        m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const char* pszName) {
    if (!pszName)
        return;
    const CCString* key =
        dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(std::string(pszName)));
    // For an alias, both the frame it stands for and the alias entry are removed; an ordinary name
    // removes just the frame.
    if (key) {
        std::string target = key->getCString();
        m_pSpriteFrames->removeObjectForKey(target);
        m_pSpriteFramesAliases->removeObjectForKey(std::string(pszName));
    } else {
        m_pSpriteFrames->removeObjectForKey(std::string(pszName));
    }
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist) {
    if (!plist)
        return;
    // The sheet is parsed again just to learn its frame names, so the file must still be readable;
    // otherwise nothing is removed and its record stays.
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (!dict) {
        CCLog("cocos2d: CCSpriteFrameCache:removeSpriteFramesFromFile: create dict by %s fail.",
              plist);
        return;
    }
    removeSpriteFramesFromDictionary(dict);
    dict->release();
    // Erases by the name as passed, so it must be spelled as it was when loading.
    m_loadedFileNames.erase(plist);
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(CCDictionary* dictionary) {
    CCDictionary* frames =
        dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string("frames")));
    if (!frames)
        return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(frames, element) {
        // Goes by name alone: a frame of the same name that came from elsewhere is removed too.
        // Aliases are left in place.
        m_pSpriteFrames->removeObjectForKey(std::string(element->getStrKey()));
    }
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
    if (!texture)
        return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pSpriteFrames, element) {
        CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(element->getObject());
        // For a frame made from a file name, getTexture() goes through the texture cache, so this
        // comparison may load an image.
        if (frame && frame->getTexture() == texture)
            m_pSpriteFrames->removeObjectForElememt(element);
    }
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* pszName) {
    if (!pszName)
        return nullptr;
    // Frame names take precedence over aliases. The frame is returned without an added reference,
    // so a caller that keeps it must retain it, or a later removal may free it.
    CCSpriteFrame* frame =
        static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(std::string(pszName)));
    if (!frame) {
        CCString* key =
            dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(std::string(pszName)));
        if (key)
            frame = static_cast<CCSpriteFrame*>(
                m_pSpriteFrames->objectForKey(std::string(key->getCString())));
        if (!frame)
            CCLog("cocos2d: CCSpriteFrameCache: Frame '%s' not found", pszName);
    }
    return frame;
}

NS_CC_END
