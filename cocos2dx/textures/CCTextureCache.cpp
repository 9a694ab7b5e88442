/*
 * Loads image files into textures once and hands the same texture to later callers. A request is
 * resolved to a full path and looked up in m_textures; on a miss the file is decoded into a
 * CCImage, uploaded, and stored under that path. The map owns one reference to each texture in it,
 * which the remove methods give back, so callers that keep a texture must retain it themselves.
 */
#include "CCTextureCache.h"

#include "CCCommon.h"
#include "CCFileUtils.h"

NS_CC_BEGIN

namespace {
CCTextureCache* s_sharedTextureCache = nullptr;
}

CCTextureCache::CCTextureCache() {}

CCTextureCache::~CCTextureCache() {
    removeAllTextures();
}

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!s_sharedTextureCache)
        s_sharedTextureCache = new CCTextureCache();
    return s_sharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache() {
    // Textures retained elsewhere outlive the cache. The next sharedTextureCache call starts a
    // new, empty one.
    CC_SAFE_RELEASE_NULL(s_sharedTextureCache);
}

CCTexture2D* CCTextureCache::addImage(const char* path) {
    return addImageWith(path, false);
}

CCTexture2D* CCTextureCache::addEncryptedImage(const char* path) {
    return addImageWith(path, true);
}

CCTexture2D* CCTextureCache::addImageWith(const char* path, bool encrypted) {
    if (!path || !*path)
        return nullptr;
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    if (fullPath.empty())
        return nullptr;
    if (CCTexture2D* cached = textureForKey(fullPath.c_str()))
        return cached;

    // The lower-case copy serves only to pick the format, so "HERO.PNG" counts as a PNG while the
    // cache key keeps its original case.
    std::string lower = fullPath;
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    CCImage::EImageFormat format = CCImage::kFmtUnKnown;
    if (lower.find(".png") != std::string::npos)
        format = CCImage::kFmtPng;
    else if (lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos)
        format = CCImage::kFmtJpg;
    else if (lower.find(".pvr") != std::string::npos)
        format = CCImage::kFmtPvr;

    CCImage* image = new CCImage();
    bool loaded = encrypted ? image->initWithEncryptedImageFile(fullPath.c_str(), format)
                            : image->initWithImageFile(fullPath.c_str(), format);
    CCTexture2D* texture = nullptr;
    if (loaded) {
        texture = new CCTexture2D();
        if (texture->initWithImage(image)) {
            m_textures[fullPath] = texture;  // the cache keeps the reference of new
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    // The image was needed only for the upload, so it is released on success and failure alike.
    image->release();
    if (!texture)
        CCLog("cocos2d: Couldn't create texture for file:%s in CCTextureCache", path);
    return texture;
}

CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key) {
    if (!image)
        return nullptr;
    std::string k;
    if (key) {
        // Keys are resolved the same way as in addImageWith, so an image added here is found by a
        // later addImage of the same name.
        k = CCFileUtils::sharedFileUtils()->fullPathForFilename(key);
        if (CCTexture2D* cached = textureForKey(k.c_str()))
            return cached;
    }
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (key) {
        m_textures[k] = texture;
    } else {
        // Without a key nothing is cached, and the caller must retain the texture to keep it past
        // the autorelease.
        texture->autorelease();
    }
    return texture;
}

CCTexture2D* CCTextureCache::textureForKey(const char* key) {
    if (!key)
        return nullptr;
    // The key is tried as given first, which spares callers that already hold a full path the file
    // lookup.
    auto it = m_textures.find(key);
    if (it == m_textures.end()) {
        it = m_textures.find(CCFileUtils::sharedFileUtils()->fullPathForFilename(key));
        if (it == m_textures.end())
            return nullptr;
    }
    return it->second;
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (!texture)
        return;
    // The whole map is searched, because one texture may be stored under several keys.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CCTextureCache::removeTextureForKey(const char* key) {
    if (!key)
        return;
    // Here the resolved path is tried first and the key as given second, the reverse of
    // textureForKey.
    auto it = m_textures.find(CCFileUtils::sharedFileUtils()->fullPathForFilename(key));
    if (it == m_textures.end())
        it = m_textures.find(key);
    if (it == m_textures.end())
        return;
    it->second->release();
    m_textures.erase(it);
}

void CCTextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the cache's own reference. A texture that a caller has not retained also
        // counts as unused.
        if (it->second->retainCount() == 1) {
            CCLog("cocos2d: CCTextureCache: removing unused texture: %s", it->first.c_str());
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CCTextureCache::removeAllTextures() {
    for (auto& entry : m_textures)
        entry.second->release();
    m_textures.clear();
}

void CCTextureCache::dumpCachedTextureInfo() {
    unsigned long bytes = 0;
    for (auto& entry : m_textures) {
        CCTexture2D* t = entry.second;
        // For example, 1024 x 1024 at 32 bits per pixel is 4194304 bytes, logged as 4096 KB.
        unsigned long b =
            (unsigned long)t->getPixelsWide() * t->getPixelsHigh() * t->bitsPerPixelForFormat() / 8;
        bytes += b;
        CCLog("cocos2d: \"%s\" rc=%u id=%u %u x %u @ %u bpp => %lu KB", entry.first.c_str(),
              t->retainCount(), t->getName(), t->getPixelsWide(), t->getPixelsHigh(),
              t->bitsPerPixelForFormat(), b / 1024);
    }
    CCLog("cocos2d: CCTextureCache dumpDebugInfo: %u textures, for %lu KB (%.2f MB)",
          (unsigned)m_textures.size(), bytes / 1024, bytes / (1024.0f * 1024.0f));
}

NS_CC_END
