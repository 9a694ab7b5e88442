// The process-wide cache of textures keyed by the full path of their image file.
// addImage reads files as they are; addEncryptedImage reads them through the resource
// decryptor. Both share one cache: whichever loads a file first decides the cached texture.
#ifndef __CC_TEXTURE_CACHE_H__
#define __CC_TEXTURE_CACHE_H__

#include <map>
#include <string>

#include "CCImage.h"
#include "CCObject.h"
#include "CCTexture2D.h"

NS_CC_BEGIN

class CCTextureCache : public CCObject {
public:
    CCTextureCache();
    virtual ~CCTextureCache();

    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    // The cached texture of the file, loading it first when needed; null when it cannot be read.
    CCTexture2D* addImage(const char* fileimage);
    CCTexture2D* addEncryptedImage(const char* fileimage);
    // Caches a texture made from an image under a key (replacing nothing already there).
    CCTexture2D* addUIImage(CCImage* image, const char* key);

    CCTexture2D* textureForKey(const char* key);
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const char* textureKeyName);
    // Drops the textures nobody but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();

    unsigned int textureCount() const { return (unsigned int)m_textures.size(); }
    void dumpCachedTextureInfo();

private:
    CCTexture2D* addImageWith(const char* fileimage, bool encrypted);

    std::map<std::string, CCTexture2D*> m_textures;
};

NS_CC_END

#endif
