// The engine's user defaults: typed values by key, kept in an XML file
// ($XDG_CONFIG_HOME/brightmoor/UserDefault.xml, else ~/.config/brightmoor/UserDefault.xml).
// flush() writes the file atomically (temporary file, fsync, rename), so a crash leaves either
// the old or the new file. A file that does not parse is moved aside
// ("UserDefault.xml.corrupt-<time>") and the values start empty.
#ifndef __CC_USER_DEFAULT_H__
#define __CC_USER_DEFAULT_H__

#include <map>
#include <string>
#include <vector>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCUserDefault {
public:
    ~CCUserDefault();

    bool getBoolForKey(const char* pKey);
    bool getBoolForKey(const char* pKey, bool defaultValue);
    int getIntegerForKey(const char* pKey);
    int getIntegerForKey(const char* pKey, int defaultValue);
    float getFloatForKey(const char* pKey);
    float getFloatForKey(const char* pKey, float defaultValue);
    double getDoubleForKey(const char* pKey);
    double getDoubleForKey(const char* pKey, double defaultValue);
    std::string getStringForKey(const char* pKey);
    std::string getStringForKey(const char* pKey, const std::string& defaultValue);

    void setBoolForKey(const char* pKey, bool value);
    void setIntegerForKey(const char* pKey, int value);
    void setFloatForKey(const char* pKey, float value);
    void setDoubleForKey(const char* pKey, double value);
    void setStringForKey(const char* pKey, const std::string& value);

    // Whether a value is stored under the key, and removing it (written at the next flush).
    bool hasValueForKey(const char* pKey);
    void deleteValueForKey(const char* pKey);

    // Writes the values to the file; false (and a log line) when it cannot be written.
    bool flush();

    static CCUserDefault* sharedUserDefault();
    // Writes pending values and empties the shared instance (which stays valid); its next use
    // reads the file again, from the path in force then.
    static void purgeSharedUserDefault();
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();

    // Keeps the file in this directory instead (tests); an empty text restores the default.
    // Takes effect for the next shared instance.
    static void setPathForTesting(const std::string& directory);

private:
    CCUserDefault();
    static void initXMLFilePath();
    void load();
    void ensureLoaded();
    bool hasKey(const char* pKey) const;
    void setValue(const char* pKey, const std::string& value);

    // Insertion order kept so the file reads in the order values were first set.
    std::vector<std::string> m_order;
    std::map<std::string, std::string> m_values;
    bool m_bDirty;
    bool m_bLoaded;
    // The file did not parse and could not be set aside: flush must not replace it.
    bool m_bKeepDamagedFile;

    static CCUserDefault* m_spUserDefault;
    static std::string m_sFilePath;
    static std::string m_sTestDirectory;
};

NS_CC_END

#endif
