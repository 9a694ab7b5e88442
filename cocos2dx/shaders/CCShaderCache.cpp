/*
 * Keeps GL programs by name and builds the standard ones on demand. A look-up returns a stored
 * program, or else matches the key against the standard names, compiles that program, stores it
 * and returns it. Programs under other keys must be added by the caller first. The map holds one
 * reference to each program, and the type numbers tie together the key table, the build switch and
 * the loops.
 */
#include "CCShaderCache.h"

#include <cstring>

#include "CCCommon.h"
#include "ccShaders.h"

NS_CC_BEGIN

namespace {

// A new standard program needs an entry here before kShaderType_MAX, its key at the same position
// in kKeys, and a case in loadDefaultShader.
enum {
    kShaderType_PositionTextureColor,
    kShaderType_PositionTextureColorAlphaTest,
    kShaderType_PositionColor,
    kShaderType_PositionTexture,
    kShaderType_PositionTexture_uColor,
    kShaderType_PositionTextureA8Color,
    kShaderType_Position_uColor,
    kShaderType_PositionLengthTexureColor,
    kShaderType_PositionTextureGray,
    kShaderType_ControlSwitch,
    kShaderType_MAX,
};

const char* const kKeys[kShaderType_MAX] = {
    kCCShader_PositionTextureColor,   kCCShader_PositionTextureColorAlphaTest,
    kCCShader_PositionColor,          kCCShader_PositionTexture,
    kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
    kCCShader_Position_uColor,        kCCShader_PositionLengthTexureColor,
    kCCShader_PositionTextureGray,    kCCShader_ControlSwitch,
};

CCShaderCache* s_sharedShaderCache = nullptr;

}  // namespace

CCShaderCache::CCShaderCache() {}

CCShaderCache::~CCShaderCache() {
    // Gives back the reference addProgram took for each entry; a program retained elsewhere lives
    // on.
    for (auto& entry : m_programs)
        entry.second->release();
}

CCShaderCache* CCShaderCache::sharedShaderCache() {
    if (!s_sharedShaderCache) {
        s_sharedShaderCache = new CCShaderCache();
        s_sharedShaderCache->init();
    }
    return s_sharedShaderCache;
}

// The next sharedShaderCache() call starts again with an empty cache, so programs added by callers
// must be added again.
void CCShaderCache::purgeSharedShaderCache() {
    CC_SAFE_RELEASE_NULL(s_sharedShaderCache);
}

// Nothing is built here: each standard program is compiled when it is first asked for, so a
// launch pays only for the programs its first frames draw with.
bool CCShaderCache::init() {
    return true;
}

// Returns the index of the key in kKeys, or -1 for a name that is not standard. The text is
// compared, not the pointer, so keys built at run time match too.
int CCShaderCache::defaultShaderType(const char* key) {
    for (int type = 0; type < kShaderType_MAX; ++type)
        if (strcmp(key, kKeys[type]) == 0)
            return type;
    return -1;
}

const std::vector<std::string>& CCShaderCache::defaultShaderKeys() {
    static const std::vector<std::string> keys(kKeys, kKeys + kShaderType_MAX);
    return keys;
}

void CCShaderCache::loadDefaultShaders() {
    for (int type = 0; type < kShaderType_MAX; ++type) {
        CCGLProgram* p = new CCGLProgram();
        // Builds every program at once, replacing stored ones with new objects. A new program
        // starts with one reference, addProgram makes it two, and the release below leaves the
        // cache as the owner.
        loadDefaultShader(p, type);
        addProgram(p, kKeys[type]);
        p->release();
    }
}

// Only the programs built so far are rebuilt; the others are still built at their first use.
void CCShaderCache::reloadDefaultShaders() {
    for (int type = 0; type < kShaderType_MAX; ++type) {
        auto it = m_programs.find(kKeys[type]);
        if (it == m_programs.end())
            continue;
        // The program is rebuilt inside the same object, so nodes that hold a pointer to it need
        // no update. Programs under non-standard keys are not touched.
        it->second->reset();
        loadDefaultShader(it->second, type);
    }
}

void CCShaderCache::loadDefaultShader(CCGLProgram* p, int type) {
    const GLchar* vert = nullptr;
    const GLchar* frag = nullptr;
    // These flags choose which attributes get a fixed slot. Position is used by all types; the
    // _uColor types leave color off, as they bind no per-vertex color.
    bool position = true, color = false, texCoords = false;
    switch (type) {
        case kShaderType_PositionTextureColor:
            vert = ccPositionTextureColor_vert, frag = ccPositionTextureColor_frag;
            color = texCoords = true;
            break;
        case kShaderType_PositionTextureColorAlphaTest:
            vert = ccPositionTextureColor_vert, frag = ccPositionTextureColorAlphaTest_frag;
            color = texCoords = true;
            break;
        case kShaderType_PositionColor:
            vert = ccPositionColor_vert, frag = ccPositionColor_frag;
            color = true;
            break;
        case kShaderType_PositionTexture:
            vert = ccPositionTexture_vert, frag = ccPositionTexture_frag;
            texCoords = true;
            break;
        case kShaderType_PositionTexture_uColor:
            vert = ccPositionTexture_uColor_vert, frag = ccPositionTexture_uColor_frag;
            texCoords = true;
            break;
        case kShaderType_PositionTextureA8Color:
            vert = ccPositionTextureA8Color_vert, frag = ccPositionTextureA8Color_frag;
            color = texCoords = true;
            break;
        case kShaderType_Position_uColor:
            vert = ccPosition_uColor_vert, frag = ccPosition_uColor_frag;
            break;
        case kShaderType_PositionLengthTexureColor:
            vert = ccPositionColorLengthTexture_vert, frag = ccPositionColorLengthTexture_frag;
            color = texCoords = true;
            break;
        case kShaderType_PositionTextureGray:
            vert = ccPositionTextureColor_vert, frag = ccPositionTextureGray_frag;
            color = texCoords = true;
            break;
        case kShaderType_ControlSwitch:
            vert = ccPositionTextureColor_vert, frag = ccExSwitchMask_frag;
            color = texCoords = true;
            break;
        default:
            return;
    }
    // A failure is logged but not returned. The callers keep the object in the map either way, so
    // later look-ups return it without another build.
    if (!p->initWithVertexShaderByteArray(vert, frag)) {
        CCLog("cocos2d: cannot build the shader program %s", kKeys[type]);
        return;
    }
    // The slots must be bound before link() to count, and they match the kCCVertexAttrib numbers
    // used for vertex data.
    if (position)
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    if (color)
        p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    if (texCoords)
        p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    // Uniform locations exist only in a linked program, so the look-up waits for success.
    if (p->link())
        p->updateUniforms();
}

// The returned pointer is borrowed from the cache: a caller that keeps it must retain it. Null
// means a null key, or one that is neither stored nor standard.
CCGLProgram* CCShaderCache::programForKey(const char* key) {
    if (!key)
        return nullptr;
    auto it = m_programs.find(key);
    if (it != m_programs.end())
        return it->second;
    int type = defaultShaderType(key);
    if (type < 0)
        return nullptr;
    CCGLProgram* p = new CCGLProgram();
    loadDefaultShader(p, type);
    addProgram(p, key);
    // Drops the creation reference; p remains valid for the return because addProgram has retained
    // it.
    p->release();
    return p;
}

void CCShaderCache::addProgram(CCGLProgram* program, const char* key) {
    if (!program || !key)
        return;
    // Retaining before the old entry is released matters when the same program is added again
    // under its key: its count goes from 1 to 2 and back to 1, where the reverse order would
    // destroy it.
    program->retain();
    auto it = m_programs.find(key);
    if (it != m_programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        m_programs[key] = program;
    }
}

NS_CC_END
