/*
 * Holds one shared table of named values: the GL driver's limits and features, the engine's own
 * entries and what a configuration file adds. The first sharedConfiguration call builds it and
 * queries the driver if a GL context is current; if none is, gatherGPUInfo has to be called once
 * there is one. Driver figures are kept twice, in members with plain getters and as "gl." entries
 * in the dictionary. Until they are gathered the getters return the constructor's defaults, while
 * the entries are absent. The typed readers all go through getObject and return the caller's
 * default when the stored object's class does not suit.
 */
#include "CCConfiguration.h"

#include <cstdlib>
#include <cstring>

#include "CCBool.h"
#include "CCCommon.h"
#include "CCDictionary.h"
#include "CCDouble.h"
#include "CCFileUtils.h"
#include "CCFloat.h"
#include "CCGL.h"
#include "CCInteger.h"
#include "CCString.h"

NS_CC_BEGIN

namespace {

CCConfiguration* s_sharedConfiguration = nullptr;

// The dot is part of the prefix: "gl.vendor" is the engine's, "glow" is not. A key shorter than
// the prefix simply compares unequal.
bool ownedByTheEngine(const std::string& key) {
    return key.compare(0, 3, "gl.") == 0 || key.compare(0, 8, "cocos2d.") == 0;
}

bool hasCurrentContext() {
    // glGetString answers null without a current context.
    return glGetString(GL_VERSION) != nullptr;
}

}  // namespace

// These figures stand until gatherGPUInfo replaces them. The modelview stack depth is never
// replaced, since GLES 2 has no matrix stack to ask about.
CCConfiguration::CCConfiguration()
    : m_nMaxTextureSize(2048),
      m_nMaxModelviewStackDepth(16),
      m_nMaxTextureUnits(8),
      m_bSupportsPVRTC(false),
      m_bSupportsNPOT(true),
      m_bSupportsBGRA8888(false),
      m_bSupportsDiscardFramebuffer(false),
      m_bSupportsShareableVAO(false),
      m_pValueDict(nullptr) {}

CCConfiguration::~CCConfiguration() {
    CC_SAFE_RELEASE(m_pValueDict);
}

bool CCConfiguration::init() {
    m_pValueDict = CCDictionary::create();
    // create returns an autoreleased dictionary; this reference keeps it alive until the
    // destructor releases it.
    m_pValueDict->retain();
    m_pValueDict->setObject(CCString::create("2.2.6"), "cocos2d.x.version");
    m_pValueDict->setObject(CCBool::create(true), "cocos2d.x.compiled_with_gl_state_cache");
    if (hasCurrentContext())
        gatherGPUInfo();
    return true;
}

CCConfiguration* CCConfiguration::sharedConfiguration() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new CCConfiguration();
        // init has to follow the constructor at once, because the readers use the dictionary
        // without testing it for null.
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

// The pointer is nulled as well, so the next sharedConfiguration call builds a fresh object;
// values set by hand or loaded from a file are gone by then.
void CCConfiguration::purgeConfiguration() {
    CC_SAFE_RELEASE_NULL(s_sharedConfiguration);
}

void CCConfiguration::gatherGPUInfo() {
    if (!hasCurrentContext()) {
        CCLog("CCConfiguration: no GL context, the driver's figures keep their defaults");
        return;
    }
    const char* text[] = {(const char*)glGetString(GL_VENDOR),
                          (const char*)glGetString(GL_RENDERER),
                          (const char*)glGetString(GL_VERSION)};
    const char* names[] = {"gl.vendor", "gl.renderer", "gl.version"};
    // A string the driver does not give is stored as empty text, so the three keys exist after any
    // successful gathering.
    for (int i = 0; i < 3; ++i)
        m_pValueDict->setObject(CCString::create(text[i] ? text[i] : ""), names[i]);
    // The extension list must be stored before the support flags are worked out, since
    // checkForGLExtension searches this copy and not the driver.
    const char* ext = (const char*)glGetString(GL_EXTENSIONS);
    m_sGlExtensions = ext ? ext : "";

    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    if (value > 0)
        m_nMaxTextureSize = value;
    // Reset before the second query: if that one failed, value would still hold the texture size
    // and be taken for the unit count.
    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    if (value > 0)
        m_nMaxTextureUnits = value;
    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    // GLES 2 has non-power-of-two textures (with clamped edges) in its core.
    m_bSupportsNPOT = true;
    // The format is known under two extension names, and either is enough.
    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888") ||
                          checkForGLExtension("GL_EXT_texture_format_BGRA8888");
    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    m_bSupportsShareableVAO = checkForGLExtension("GL_OES_vertex_array_object");

    // The entries are written from the members after all queries, so both agree, and a repeated
    // call replaces them under the same keys.
    m_pValueDict->setObject(CCInteger::create(m_nMaxTextureSize), "gl.max_texture_size");
    m_pValueDict->setObject(CCInteger::create(m_nMaxTextureUnits), "gl.max_texture_units");
    m_pValueDict->setObject(CCBool::create(m_bSupportsPVRTC), "gl.supports_PVRTC");
    m_pValueDict->setObject(CCBool::create(m_bSupportsNPOT), "gl.supports_NPOT");
    m_pValueDict->setObject(CCBool::create(m_bSupportsBGRA8888), "gl.supports_BGRA8888");
    m_pValueDict->setObject(CCBool::create(m_bSupportsDiscardFramebuffer),
                            "gl.supports_discard_framebuffer");
    m_pValueDict->setObject(CCBool::create(m_bSupportsShareableVAO),
                            "gl.supports_vertex_array_object");
}

int CCConfiguration::getMaxTextureSize() const {
    return m_nMaxTextureSize;
}

int CCConfiguration::getMaxModelviewStackDepth() const {
    return m_nMaxModelviewStackDepth;
}

int CCConfiguration::getMaxTextureUnits() const {
    return m_nMaxTextureUnits;
}

bool CCConfiguration::supportsNPOT() const {
    return m_bSupportsNPOT;
}

bool CCConfiguration::supportsPVRTC() const {
    return m_bSupportsPVRTC;
}

bool CCConfiguration::supportsBGRA8888() const {
    return m_bSupportsBGRA8888;
}

bool CCConfiguration::supportsDiscardFramebuffer() const {
    return m_bSupportsDiscardFramebuffer;
}

bool CCConfiguration::supportsShareableVAO() const {
    return m_bSupportsShareableVAO;
}

// Matches whole names only, as one extension's name can begin another's. Looking for "GL_EXT_foo"
// in "GL_EXT_foo_bar GL_EXT_foo", the hit at 0 ends before '_' and is passed over; the search goes
// on from 10 and finds the one at 15, which follows a space and ends the list.
bool CCConfiguration::checkForGLExtension(const std::string& searchName) const {
    if (searchName.empty())
        return false;
    size_t at = 0;
    while ((at = m_sGlExtensions.find(searchName, at)) != std::string::npos) {
        size_t end = at + searchName.size();
        bool startsWord = at == 0 || m_sGlExtensions[at - 1] == ' ';
        bool endsWord = end == m_sGlExtensions.size() || m_sGlExtensions[end] == ' ';
        if (startsWord && endsWord)
            return true;
        at = end;
    }
    return false;
}

CCObject* CCConfiguration::getObject(const char* key) const {
    return key ? m_pValueDict->objectForKey(std::string(key)) : nullptr;
}

// A null value removes the entry, and a null or empty key is ignored.
void CCConfiguration::setObject(const char* key, CCObject* value) {
    if (!key || !*key)
        return;
    if (value)
        m_pValueDict->setObject(value, key);
    else
        m_pValueDict->removeObjectForKey(key);
}

const char* CCConfiguration::getCString(const char* key, const char* default_value) const {
    // dynamic_cast of null gives null, so a missing key and a value of another class both lead to
    // the default. The returned text belongs to the stored CCString and is only good while that
    // object lives.
    if (CCString* s = dynamic_cast<CCString*>(getObject(key)))
        return s->getCString();
    return default_value;
}

// Flags, texts and integers can be read as a bool, an integer being true unless it is 0.
// Floating-point values are not converted and give the default.
bool CCConfiguration::getBool(const char* key, bool default_value) const {
    CCObject* o = getObject(key);
    if (CCBool* b = dynamic_cast<CCBool*>(o))
        return b->getValue();
    if (CCString* s = dynamic_cast<CCString*>(o))
        return s->boolValue();
    if (CCInteger* i = dynamic_cast<CCInteger*>(o))
        return i->getValue() != 0;
    return default_value;
}

double CCConfiguration::getNumber(const char* key, double default_value) const {
    CCObject* o = getObject(key);
    if (CCDouble* d = dynamic_cast<CCDouble*>(o))
        return d->getValue();
    if (CCFloat* f = dynamic_cast<CCFloat*>(o))
        return f->getValue();
    if (CCInteger* i = dynamic_cast<CCInteger*>(o))
        return i->getValue();
    if (CCString* s = dynamic_cast<CCString*>(o)) {
        char* end = nullptr;
        double v = strtod(s->getCString(), &end);
        // The text must be a number to its very end: "12.5" gives 12.5, while "12px" stops at 'p'
        // and empty text consumes nothing, so both give the default.
        if (end && end != s->getCString() && *end == '\0')
            return v;
    }
    return default_value;
}

void CCConfiguration::dumpInfo() const {
    CCArray* keys = m_pValueDict->allKeys();
    if (!keys)
        return;
    CCObject* k = nullptr;
    CCARRAY_FOREACH(keys, k) {
        const std::string& name = static_cast<CCString*>(k)->m_sString;
        CCObject* v = m_pValueDict->objectForKey(name);
        // Doubles and floats have no branch of their own; they reach the last one, where getNumber
        // reads either.
        if (CCString* s = dynamic_cast<CCString*>(v))
            CCLog("%s: %s", name.c_str(), s->getCString());
        else if (CCBool* b = dynamic_cast<CCBool*>(v))
            CCLog("%s: %s", name.c_str(), b->getValue() ? "true" : "false");
        else if (CCInteger* i = dynamic_cast<CCInteger*>(v))
            CCLog("%s: %d", name.c_str(), i->getValue());
        else
            CCLog("%s: %g", name.c_str(), getNumber(name.c_str()));
    }
}

// Expects a dictionary with two parts: "metadata", whose "format" must be 1, and "data", whose
// entries are merged into the table. All checks come before the first write, so a rejected file
// changes nothing.
bool CCConfiguration::loadConfigFile(const char* filename) {
    if (!filename || !*filename)
        return false;
    CCDictionary* dict = CCDictionary::createWithContentsOfFile(filename);
    if (!dict) {
        CCLog("CCConfiguration: cannot read the configuration file %s", filename);
        return false;
    }
    CCDictionary* metadata =
        dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("metadata")));
    const CCString* format = metadata ? metadata->valueForKey(std::string("format")) : nullptr;
    if (!format || format->intValue() != 1) {
        CCLog("CCConfiguration: %s is not a configuration file of format 1", filename);
        return false;
    }
    CCDictionary* data = dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("data")));
    if (!data) {
        CCLog("CCConfiguration: %s has no data", filename);
        return false;
    }
    CCArray* keys = data->allKeys();
    CCObject* k = nullptr;
    CCARRAY_FOREACH(keys, k) {
        const std::string& name = static_cast<CCString*>(k)->m_sString;
        // An engine key is logged and skipped without failing the load; the file's other entries
        // are still taken and the result is true.
        if (ownedByTheEngine(name)) {
            CCLog("CCConfiguration: %s in %s is the engine's own value, left as it is",
                  name.c_str(), filename);
            continue;
        }
        // An entry already present under this name is replaced, so the file loaded last wins. The
        // dictionary retains the value, which therefore outlives the autoreleased one read from
        // the file.
        m_pValueDict->setObject(data->objectForKey(name), name);
    }
    return true;
}

NS_CC_END
