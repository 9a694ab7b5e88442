// Finding and reading files: the search paths (first match wins, each tried with every
// resolution directory), the default entry (the bundle's resource root), whole-file reads,
// zip members, the writable directory, and XML property lists as dictionaries and arrays.
#ifndef __CC_FILEUTILS_H__
#define __CC_FILEUTILS_H__

#include <map>
#include <string>
#include <vector>

#include "CCObject.h"

NS_CC_BEGIN

class CCDictionary;
class CCArray;

class CCFileUtils {
public:
    static CCFileUtils* sharedFileUtils();
    // Puts the shared instance back to its defaults (the bundle root becomes the working
    // directory again, the search paths and resolution directories are the default ones). The
    // instance itself stays, so pointers to it remain valid.
    static void purgeFileUtils();

    virtual ~CCFileUtils();

    // Forgets the resolved-path cache.
    virtual void purgeCachedEntries();

    // Reads a whole file (the name is resolved through the search paths first). Returns a
    // malloc'ed buffer the caller frees, with one NUL byte after the data (not counted), and
    // stores the size; null (and size 0) when the file cannot be read.
    virtual unsigned char* getFileData(const char* pszFileName, const char* pszMode,
                                       unsigned long* pSize);
    // Reads one member of a zip archive; same ownership as getFileData.
    virtual unsigned char* getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                              unsigned long* pSize);

    // Absolute names are returned as they are; a relative name is looked up in every search
    // path (in order) combined with every resolution directory; not found: the name itself.
    virtual std::string fullPathForFilename(const char* pszFileName);
    // The file name placed in the directory of another file.
    virtual const char* fullPathFromRelativeFile(const char* pszFilename,
                                                 const char* pszRelativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const char* order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();

    // Relative entries are taken from the default root; each entry ends in "/". The default
    // root is kept in the list (added at the end when missing).
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual void addSearchPath(const char* path);
    virtual void removeSearchPath(const char* path);
    virtual const std::vector<std::string>& getSearchPaths();

    // The bundle's resource root: the default search entry, and where relative names of
    // isFileExist are looked up. The shell sets it from --bundle.
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return m_strDefaultResRootPath; }
    // A text value of the bundle's Info.plist (at the resource root), such as "CFBundleVersion";
    // empty when the file or the key is missing.
    std::string getBundleInfoValue(const char* key);

    // A directory the game may write to (created when missing), ending in "/":
    // $XDG_CONFIG_HOME/brightmoor/, else ~/.config/brightmoor/.
    virtual std::string getWritablePath();

    // Creates a directory and its missing parents (mode 0700); true when it exists after.
    static bool createDirectories(const std::string& path);

    // A relative path is looked up under the default root, an absolute one as it is.
    virtual bool isFileExist(const std::string& strFilePath);
    virtual bool isAbsolutePath(const std::string& strPath);

    virtual void setPopupNotify(bool bNotify);
    virtual bool isPopupNotify();

    // Property lists. Both return a retained object (the caller releases it) or null with a
    // log line when the file cannot be read or is not a well-formed property list of that kind.
    virtual CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& filename);
    virtual CCArray* createCCArrayWithContentsOfFile(const std::string& filename);
    // Writes the dictionary as an XML property list; false when it cannot be written.
    virtual bool writeToFile(CCDictionary* dict, const std::string& fullPath);

protected:
    CCFileUtils();
    virtual bool init();
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                           const std::string& strFilename);

    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_strDefaultResRootPath;
    std::map<std::string, std::string> m_fullPathCache;
    std::string m_strRelativeResult;
    bool m_bPopupNotify;

    static CCFileUtils* s_sharedFileUtils;
};

NS_CC_END

#endif
