// What the GL driver offers (maximum texture size, extensions, the formats the engine can use)
// and the engine's settings as named values. The driver's figures are read when a GL context
// is current at the first call of sharedConfiguration() or gatherGPUInfo(), else they keep
// safe defaults until gatherGPUInfo() runs with a context. loadConfigFile() adds values from a
// property list ({"metadata": {"format": 1}, "data": {...}}); names the engine owns
// ("gl.*", "cocos2d.*") are not overwritten by a file.
#ifndef __CC_CONFIGURATION_H__
#define __CC_CONFIGURATION_H__

#include <string>

#include "CCObject.h"

NS_CC_BEGIN

class CCDictionary;

class CCConfiguration : public CCObject {
public:
    static CCConfiguration* sharedConfiguration();
    static void purgeConfiguration();

    int getMaxTextureSize() const;
    int getMaxModelviewStackDepth() const;
    int getMaxTextureUnits() const;
    bool supportsNPOT() const;
    bool supportsPVRTC() const;
    bool supportsBGRA8888() const;
    bool supportsDiscardFramebuffer() const;
    bool supportsShareableVAO() const;
    // Whether the driver lists the extension (a whole name, not a part of one).
    bool checkForGLExtension(const std::string& searchName) const;

    // Values by name, with a default for a missing one.
    const char* getCString(const char* key, const char* default_value = nullptr) const;
    bool getBool(const char* key, bool default_value = false) const;
    double getNumber(const char* key, double default_value = 0.0) const;
    CCObject* getObject(const char* key) const;
    void setObject(const char* key, CCObject* value);

    // The values, one "name: value" line each, to the log.
    void dumpInfo() const;
    // Reads the driver's figures (needs a current GL context).
    void gatherGPUInfo();
    // False (nothing changed) for a missing or malformed file.
    bool loadConfigFile(const char* filename);

    virtual ~CCConfiguration();

private:
    CCConfiguration();
    bool init();

    int m_nMaxTextureSize;
    int m_nMaxModelviewStackDepth;
    int m_nMaxTextureUnits;
    bool m_bSupportsPVRTC;
    bool m_bSupportsNPOT;
    bool m_bSupportsBGRA8888;
    bool m_bSupportsDiscardFramebuffer;
    bool m_bSupportsShareableVAO;
    std::string m_sGlExtensions;
    CCDictionary* m_pValueDict;
};

NS_CC_END

#endif
