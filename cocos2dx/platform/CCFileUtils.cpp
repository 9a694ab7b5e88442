/*
 * Resolves file names to full paths, reads whole files and zip members into memory, and loads or
 * saves property lists. A relative name is tried against each search path and resolution directory
 * in order, and the first hit is remembered in a cache. Calls that change the search lists or the
 * root therefore empty that cache. Property list loading goes through getFileData, which itself
 * goes through fullPathForFilename, so the same lookup rules apply to both. One shared instance
 * holds the lists, the root and the cache, without any locking.
 */
#include "CCFileUtils.h"

#include <unzip.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CCArray.h"
#include "CCCommon.h"
#include "CCDictionary.h"
#include "CCPlistParser.h"
#include "CCString.h"

NS_CC_BEGIN

// Whole-file reads larger than this are refused (no game file comes close).
static const unsigned long kMaxFileSize = 512ul * 1024 * 1024;

CCFileUtils* CCFileUtils::s_sharedFileUtils = nullptr;

CCFileUtils* CCFileUtils::sharedFileUtils() {
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new CCFileUtils();
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

// The shared instance is reset in place rather than deleted: the scripts can call this, and a
// script variable or a native field still holding the instance would point at freed memory.
void CCFileUtils::purgeFileUtils() {
    CCFileUtils* shared = s_sharedFileUtils;
    if (!shared)
        return;
    // The lists must be emptied before init runs, because init appends the default entries instead
    // of replacing what is there.
    shared->m_searchPathArray.clear();
    shared->m_searchResolutionsOrderArray.clear();
    shared->m_fullPathCache.clear();
    shared->m_strDefaultResRootPath.clear();
    shared->m_strRelativeResult.clear();
    shared->m_bPopupNotify = true;
    shared->init();
}

CCFileUtils::CCFileUtils() : m_bPopupNotify(true) {}

CCFileUtils::~CCFileUtils() {}

// Callers join paths by plain concatenation, so directories need the trailing slash. An empty
// string stays empty: it marks the default resolution directory, and a slash would turn it into
// the filesystem root.
static std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool CCFileUtils::init() {
    // The bundle root defaults to the working directory until the shell sets it.
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)))
        m_strDefaultResRootPath = withSlash(cwd);
    m_searchPathArray.push_back(m_strDefaultResRootPath);
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

void CCFileUtils::purgeCachedEntries() {
    m_fullPathCache.clear();
}

void CCFileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::string root = withSlash(path);
    // Runs before the root member changes, since it finds the default entry by comparing with the
    // old root. The entry keeps its place in the search order; other entries are left as they are,
    // even those once built from the old root.
    for (std::string& entry : m_searchPathArray) {
        if (entry == m_strDefaultResRootPath)
            entry = root;
    }
    m_strDefaultResRootPath = root;
    m_fullPathCache.clear();
}

unsigned char* CCFileUtils::getFileData(const char* pszFileName, const char* pszMode,
                                        unsigned long* pSize) {
    // Cleared first so that every early return below reports size 0.
    if (pSize)
        *pSize = 0;
    if (!pszFileName || !*pszFileName || !pszMode)
        return nullptr;

    std::string fullPath = fullPathForFilename(pszFileName);
    // A relative name that no search path holds comes back as it is; opened as such it would be
    // read from the process's working directory, which is no search path.
    if (!isAbsolutePath(fullPath))
        return nullptr;
    // A missing file is an ordinary answer (the module searcher probes .luac before .lua), so
    // it is not logged; the caller reports what it could not load.
    FILE* fp = fopen(fullPath.c_str(), pszMode);
    if (!fp)
        return nullptr;
    struct stat st;
    // Asking the open descriptor, not the path, ties type and size to the very file being read.
    // Opening a directory for reading can succeed on Linux, so anything but a regular file is
    // turned away here.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(fp);
        return nullptr;
    }
    if ((unsigned long)st.st_size > kMaxFileSize) {
        fclose(fp);
        CCLog("Get data from file(%s) failed: larger than %lu bytes", pszFileName, kMaxFileSize);
        return nullptr;
    }
    unsigned long size = (unsigned long)st.st_size;
    // The extra byte holds the terminating NUL. It also gives an empty file a real one-byte
    // buffer, so callers can tell an empty file (non-null, size 0) from a failure (null).
    unsigned char* buffer = (unsigned char*)malloc(size + 1);
    if (!buffer) {
        fclose(fp);
        return nullptr;
    }
    size_t got = fread(buffer, 1, size, fp);
    fclose(fp);
    // Happens for instance when the file shrinks after fstat; a partly filled buffer is never
    // returned.
    if (got != size) {
        free(buffer);
        CCLog("Get data from file(%s) failed: short read", pszFileName);
        return nullptr;
    }
    buffer[size] = 0;
    if (pSize)
        *pSize = size;
    return buffer;
}

unsigned char* CCFileUtils::getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                               unsigned long* pSize) {
    if (pSize)
        *pSize = 0;
    if (!pszZipFilePath || !pszFileName)
        return nullptr;
    unsigned char* buffer = nullptr;
    unzFile pFile = unzOpen(pszZipFilePath);
    if (!pFile)
        return nullptr;
    // The loop body runs once; break serves as the jump to the shared unzClose, which every path
    // after a successful open must reach.
    do {
        // The last argument asks for a case-sensitive match of the member name.
        if (unzLocateFile(pFile, pszFileName, 1) != UNZ_OK)
            break;
        char szFilePathA[260];
        unz_file_info FileInfo;
        if (unzGetCurrentFileInfo(pFile, &FileInfo, szFilePathA, sizeof(szFilePathA), nullptr, 0,
                                  nullptr, 0) != UNZ_OK)
            break;
        // Besides limiting memory, the 512 MiB bound keeps the size within the range of the int
        // that unzReadCurrentFile returns.
        if (FileInfo.uncompressed_size > kMaxFileSize)
            break;
        if (unzOpenCurrentFile(pFile) != UNZ_OK)
            break;
        unsigned long size = FileInfo.uncompressed_size;
        buffer = (unsigned char*)malloc(size + 1);
        // A failed allocation is treated as a read error, so the member is closed and the cleanup
        // below covers both cases.
        int read = buffer ? unzReadCurrentFile(pFile, buffer, (unsigned)size) : -1;
        unzCloseCurrentFile(pFile);
        if (read < 0 || (unsigned long)read != size) {
            CC_SAFE_FREE(buffer);
            break;
        }
        buffer[size] = 0;
        if (pSize)
            *pSize = size;
    } while (0);
    unzClose(pFile);
    return buffer;
}

// An empty result means not found. The directory has to end in a slash already, as none is
// inserted.
std::string CCFileUtils::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                            const std::string& strFilename) {
    std::string ret = strDirectory + strFilename;
    if (!isFileExist(ret))
        ret = "";
    return ret;
}

// The resolution directory goes between the name's own directory and the file. Name "ui/a.png",
// resolution "hd/" and search path "/game/" give "/game/ui/hd/a.png".
std::string CCFileUtils::getPathForFilename(const std::string& filename,
                                            const std::string& resolutionDirectory,
                                            const std::string& searchPath) {
    std::string file = filename;
    std::string file_path = "";
    size_t pos = filename.find_last_of("/");
    if (pos != std::string::npos) {
        file_path = filename.substr(0, pos + 1);
        file = filename.substr(pos + 1);
    }
    std::string path = searchPath + file_path + resolutionDirectory;
    return getFullPathForDirectoryAndFilename(path, file);
}

std::string CCFileUtils::fullPathForFilename(const char* pszFileName) {
    if (!pszFileName)
        return "";
    std::string strFileName = pszFileName;
    if (strFileName.empty() || isAbsolutePath(strFileName))
        return strFileName;

    // Only hits are stored, under the name as it was passed in. A miss is searched again each
    // time, so a file created later is found without clearing the cache.
    auto cacheIter = m_fullPathCache.find(strFileName);
    if (cacheIter != m_fullPathCache.end())
        return cacheIter->second;

    // The search path is the outer loop, so an earlier path wins whatever the resolution. Paths A/
    // and B/ with resolutions "hd/" and "" are tried as A/hd/, A/, B/hd/, B/.
    for (const std::string& searchPath : m_searchPathArray) {
        for (const std::string& resolution : m_searchResolutionsOrderArray) {
            std::string fullpath = getPathForFilename(strFileName, resolution, searchPath);
            if (!fullpath.empty()) {
                m_fullPathCache.emplace(strFileName, fullpath);
                return fullpath;
            }
        }
    }
    // Not found: the name itself (a later open fails with a clear message).
    return strFileName;
}

const char* CCFileUtils::fullPathFromRelativeFile(const char* pszFilename,
                                                  const char* pszRelativeFile) {
    std::string relativeFile = pszRelativeFile ? pszRelativeFile : "";
    // "a.png" relative to "ui/menu.plist" gives "ui/a.png". Without a slash, rfind returns npos
    // and adding 1 wraps it to 0, so the prefix is empty. The result lives in a member, so the
    // returned pointer lasts only until the next call or a purge.
    m_strRelativeResult =
        relativeFile.substr(0, relativeFile.rfind('/') + 1) + (pszFilename ? pszFilename : "");
    return m_strRelativeResult.c_str();
}

void CCFileUtils::setSearchResolutionsOrder(
    const std::vector<std::string>& searchResolutionsOrder) {
    bool bExistDefault = false;
    m_fullPathCache.clear();
    m_searchResolutionsOrderArray.clear();
    for (std::string resolutionDirectory : searchResolutionsOrder) {
        if (!bExistDefault && resolutionDirectory == "")
            bExistDefault = true;
        m_searchResolutionsOrderArray.push_back(withSlash(resolutionDirectory));
    }
    // The empty entry must be present somewhere, otherwise files lying outside any resolution
    // directory could not be found.
    if (!bExistDefault)
        m_searchResolutionsOrderArray.push_back("");
}

void CCFileUtils::addSearchResolutionsOrder(const char* order) {
    if (!order)
        return;
    // Needed because the new directory may now win over a path that was resolved earlier.
    m_fullPathCache.clear();
    std::string resOrder = withSlash(order);
    // Before the default "" entry, so the resolution directory is tried first.
    auto it = m_searchResolutionsOrderArray.end();
    if (!m_searchResolutionsOrderArray.empty() && m_searchResolutionsOrderArray.back().empty())
        --it;
    // Adding "sd" to {"hd/", ""} gives {"hd/", "sd/", ""}. If the empty entry is not last, the new
    // one simply goes at the end.
    m_searchResolutionsOrderArray.insert(it, resOrder);
}

const std::vector<std::string>& CCFileUtils::getSearchResolutionsOrder() {
    return m_searchResolutionsOrderArray;
}

const std::vector<std::string>& CCFileUtils::getSearchPaths() {
    return m_searchPathArray;
}

void CCFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    bool bExistDefaultRootPath = false;
    m_fullPathCache.clear();
    m_searchPathArray.clear();
    for (const std::string& entry : searchPaths) {
        // An empty entry becomes the default root itself, and so counts as the default in the
        // check below.
        std::string path = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
        path = withSlash(path);
        if (!bExistDefaultRootPath && path == m_strDefaultResRootPath)
            bExistDefaultRootPath = true;
        m_searchPathArray.push_back(path);
    }
    if (!bExistDefaultRootPath)
        m_searchPathArray.push_back(m_strDefaultResRootPath);
}

void CCFileUtils::addSearchPath(const char* path_) {
    if (!path_)
        return;
    std::string entry = path_;
    std::string path = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
    // Goes to the very end, behind the default root if that is last, so files in earlier paths
    // take precedence.
    m_searchPathArray.push_back(withSlash(path));
    // A cached name may resolve differently only if it was not found before; cheap to redo.
    m_fullPathCache.clear();
}

void CCFileUtils::removeSearchPath(const char* path_) {
    if (!path_)
        return;
    std::string entry = path_;
    // Built the same way as when the path was added, so "res" and "res/" both match the stored
    // entry.
    std::string path = withSlash(isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry);
    for (auto it = m_searchPathArray.begin(); it != m_searchPathArray.end(); ++it) {
        if (*it == path) {
            m_searchPathArray.erase(it);
            // Leaving at once is required, since erase invalidates the iterator. If the path was
            // added twice, one copy remains.
            break;
        }
    }
    m_fullPathCache.clear();
}

bool CCFileUtils::createDirectories(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i < path.size(); ++i) {
        partial += path[i];
        // Acts at each slash and at the end, so "/a/b" makes "/a/" and then "/a/b". The lone "/"
        // is skipped, and an existing entry is no error. On failure, parents made so far stay.
        if (path[i] == '/' || i + 1 == path.size()) {
            if (partial == "/")
                continue;
            if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

std::string CCFileUtils::getWritablePath() {
    std::string dir;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    // A relative value is ignored and the home directory is used. An unset or empty HOME leads to
    // "/tmp/.config/brightmoor/".
    if (xdg && *xdg == '/') {
        dir = withSlash(xdg) + "brightmoor/";
    } else {
        const char* home = getenv("HOME");
        dir = withSlash(home && *home ? home : "/tmp") + ".config/brightmoor/";
    }
    // The path is returned even after a failure, so callers learn of the problem only when they
    // try to write.
    if (!createDirectories(dir))
        CCLog("cannot create the writable directory %s", dir.c_str());
    return dir;
}

bool CCFileUtils::isFileExist(const std::string& strFilePath) {
    if (strFilePath.empty())
        return false;
    std::string strPath = strFilePath;
    if (!isAbsolutePath(strPath))
        strPath.insert(0, m_strDefaultResRootPath);
    struct stat sts;
    // True for directories as well as files, since only the success of stat counts.
    return stat(strPath.c_str(), &sts) == 0;
}

bool CCFileUtils::isAbsolutePath(const std::string& strPath) {
    return !strPath.empty() && strPath[0] == '/';
}

void CCFileUtils::setPopupNotify(bool bNotify) {
    m_bPopupNotify = bNotify;
}

bool CCFileUtils::isPopupNotify() {
    return m_bPopupNotify;
}

// Reads a property list whose root must be of type T; null (and a log line when the root is of
// another type) otherwise.
template <typename T>
static T* plistRootOfType(CCFileUtils* files, const std::string& filename, const char* what) {
    unsigned long size = 0;
    unsigned char* data = files->getFileData(filename.c_str(), "rb", &size);
    if (!data)
        return nullptr;
    CCObject* root = ccParsePlist((const char*)data, size, filename);
    free(data);
    // Casting a null root gives null, so a failed parse needs no separate check. On a type
    // mismatch the root is released below because nobody else receives it; otherwise the caller
    // takes over the reference.
    T* typed = dynamic_cast<T*>(root);
    if (root && !typed) {
        CCLog("property list %s holds no %s", filename.c_str(), what);
        root->release();
    }
    return typed;
}

CCDictionary* CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string& filename) {
    return plistRootOfType<CCDictionary>(this, filename, "dictionary");
}

CCArray* CCFileUtils::createCCArrayWithContentsOfFile(const std::string& filename) {
    return plistRootOfType<CCArray>(this, filename, "array");
}

bool CCFileUtils::writeToFile(CCDictionary* dict, const std::string& fullPath) {
    if (!dict || fullPath.empty())
        return false;
    std::string text = ccWritePlist(dict);
    FILE* fp = fopen(fullPath.c_str(), "wb");
    if (!fp) {
        CCLog("cannot write %s", fullPath.c_str());
        return false;
    }
    bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
    // Buffered data may reach the disk only at fclose, so its result counts as well. It stands
    // first in the expression so that the file is closed even after a failed write.
    ok = (fclose(fp) == 0) && ok;
    return ok;
}

std::string CCFileUtils::getBundleInfoValue(const char* key) {
    std::string root = getDefaultResourceRootPath();
    if (!root.empty() && root.back() != '/')
        root += '/';
    CCDictionary* info = createCCDictionaryWithContentsOfFile(root + "Info.plist");
    if (!info)
        return std::string();
    const CCString* value = dynamic_cast<const CCString*>(info->objectForKey(key ? key : ""));
    // Copied into a string before the release below, because the value belongs to the dictionary.
    std::string text = value ? value->getCString() : "";
    info->release();
    return text;
}

NS_CC_END
