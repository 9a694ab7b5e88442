/*
 * Locates the download cache below the user's caches directory and appends blocks of bytes to
 * files in it. The storage path is fixed when a FileTools is built, while the directory name can
 * change later through setDirName; lookups and writes join the two afresh at each call, so they
 * follow the latest accepted name. A name from a caller is tested both as text and as a resolved
 * path before the file system is touched. The bundle path is separate, process-wide state behind
 * its own mutex.
 */
#include "FileTools.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "BrightmoorConfig.h"
#include "CCCommon.h"
#include "CCPathGuard.h"

namespace fs = std::filesystem;
using cocos2d::CCLog;
using cocos2d::CCPathGuard;

namespace {

// Guards g_bundlePath: readers get a copy made under the lock, so a later setBundlePath cannot
// change a string already handed out.
std::mutex g_bundleMutex;
std::string g_bundlePath = BM_DEFAULT_BUNDLE;

std::string withoutTrailingSlashes(std::string path) {
    // The size test keeps the root directory intact: "/data//" becomes "/data", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// HOME counts only when absolute; otherwise the password database is asked, and /tmp is the last
// resort.
std::string homeDirectory() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // A result of 0 with a null `found` means the user has no entry, so both are tested. pw_dir
    // points into `buf`, and returning a std::string copies it before the buffer goes.
    if (getpwuid_r(getuid(), &pw, buf, sizeof(buf), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "/tmp";
}

}  // namespace

FileTools::FileTools() {
    projectName = "";
    m_storageDir = getStorageDir();
    m_dirName = "";
    std::error_code ec;
    // The error_code overloads do not throw for file system errors, so a directory that cannot be
    // made is only logged and the object is still built.
    if (!fs::exists(m_storageDir, ec)) {
        fs::create_directories(m_storageDir, ec);
        if (ec)
            CCLog("FileTools: cannot create %s: %s", m_storageDir.c_str(), ec.message().c_str());
    }
}

FileTools::~FileTools() {}

FileTools* FileTools::sharedFileTools() {
    static FileTools* s_shared = new FileTools();
    return s_shared;
}

std::string FileTools::getStorageDir() {
    const char* xdg = getenv("XDG_CACHE_HOME");
    // Relative values are ignored, as the XDG base-directory rules say.
    if (xdg && xdg[0] == '/')
        return withoutTrailingSlashes(xdg);
    return withoutTrailingSlashes(homeDirectory()) + "/.cache";
}

std::string FileTools::getDownloadDir() {
    // "%s/%s": no trailing "/" unless the directory name is empty.
    return m_storageDir + "/" + m_dirName;
}

bool FileTools::createDir(const char* relativePath) {
    std::string rel = relativePath ? relativePath : "";
    std::string path = m_storageDir + "/" + rel + "/";
    if (CCPathGuard::hasParentReference(rel) || !CCPathGuard::isInside(m_storageDir, path)) {
        CCLog("FileTools: refused directory %s: it leads outside %s", rel.c_str(),
              m_storageDir.c_str());
        return false;
    }
    std::error_code ec;
    // False also covers a path that is already there, so a caller that needs the directory must
    // test for it itself, as setDirName does.
    if (fs::exists(fs::symlink_status(path, ec)) || fs::exists(path, ec))
        return false;
    fs::create_directories(path, ec);
    if (ec) {
        CCLog("FileTools: cannot create %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

void FileTools::setDirName(const char* name) {
    std::string n = name ? name : "";
    std::string dir = m_storageDir + "/" + n;
    if (CCPathGuard::hasParentReference(n) || !CCPathGuard::isInside(m_storageDir, dir)) {
        CCLog("FileTools: refused directory name %s: it leads outside %s", n.c_str(),
              m_storageDir.c_str());
        return;
    }
    // The result is ignored because false may just mean the directory existed; the is_directory
    // test below decides.
    createDir(n.c_str());
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        CCLog(
            "FileTools: cannot use directory name %s: the directory cannot be made; the "
            "download cache stays %s",
            n.c_str(), getDownloadDir().c_str());
        return;
    }
    // Assigned last, so each refusal above leaves the old cache in use. With storage
    // "/home/u/.cache", the name "game" makes the cache "/home/u/.cache/game".
    m_dirName = n;
}

bool FileTools::isFileExistInCache(const char* name) {
    std::string n = name ? name : "";
    // An empty name would test the download directory itself and could report it as a cached file.
    if (n.empty())
        return false;
    std::string downloadDir = getDownloadDir();
    std::string path = downloadDir + "/" + n;
    if (CCPathGuard::hasParentReference(n) || !CCPathGuard::isInside(downloadDir, path)) {
        CCLog("FileTools: refused file name %s: it leads outside %s", n.c_str(),
              downloadDir.c_str());
        return false;
    }
    return access(path.c_str(), R_OK) == 0;
}

std::string FileTools::getBuddle() {
    std::lock_guard<std::mutex> lock(g_bundleMutex);
    return g_bundlePath;
}

void FileTools::setBundlePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_bundleMutex);
    g_bundlePath = withoutTrailingSlashes(path);
}

// ---------------------------------------------------------------------------------------------

CCResourceFileData::CCResourceFileData(const char* name, const char* data, unsigned int length)
    : m_name(name ? name : ""), m_data(nullptr), m_length(0) {
    // For null data or zero length m_data stays null and m_length 0, which writeFile reports as
    // having no bytes.
    if (data && length > 0) {
        m_data = new char[length];
        memcpy(m_data, data, length);
        m_length = length;
    }
}

// Clamps `length` to the bytes really present: dataLength 10 with length 64 copies 10. The cast
// loses nothing, since it is made only when dataLength is below an unsigned int.
CCResourceFileData::CCResourceFileData(const char* name, const char* data, size_t dataLength,
                                       unsigned int length)
    : CCResourceFileData(
          name, data,
          data && length > dataLength ? static_cast<unsigned int>(dataLength) : length) {}

CCResourceFileData::~CCResourceFileData() {
    delete[] m_data;
}

bool CCResourceFileData::writeFile() {
    if (!m_data || m_length == 0) {
        CCLog("file %s has none buffer", m_name.c_str());
        return false;
    }
    std::string downloadDir = FileTools::sharedFileTools()->getDownloadDir();
    std::string target = downloadDir + m_name;
    // The name is appended as it stands, so it must begin with "/" to land inside the folder.
    size_t first = m_name.find_first_not_of('/');
    // The leading slashes come off only for the name check: "/maps/1.bin" is tested as
    // "maps/1.bin", and "/" alone as an empty name. The target keeps the name as given.
    std::string relative = first == std::string::npos ? std::string() : m_name.substr(first);
    if (m_name.empty() || m_name[0] != '/' || !CCPathGuard::isPlainRelativeName(relative) ||
        !CCPathGuard::isInside(downloadDir, target)) {
        CCLog("file %s refused: it leads outside %s", m_name.c_str(), downloadDir.c_str());
        return false;
    }
    // Append mode puts each block after what the file already holds, so a file sent in pieces must
    // be written in order, and writing the same block twice stores it twice.
    FILE* fp = CCPathGuard::fopenForWrite(downloadDir, target, "ab+");
    if (!fp) {
        // errno is read straight after the failed open, before another call can change it; these
        // two values are logged as a refused path, others as a plain write failure.
        if (errno == EXDEV || errno == ELOOP)
            CCLog("file %s refused: it leads outside %s", m_name.c_str(), downloadDir.c_str());
        else
            CCLog("Write file %s failed", target.c_str());
        return false;
    }
    size_t written = fwrite(m_data, 1, m_length, fp);
    // Buffered bytes may reach the disk only at fclose, so its result counts as much as fwrite's.
    // It runs before the check so that the stream is closed on failure too.
    bool closed = fclose(fp) == 0;
    if (written != m_length || !closed) {
        CCLog("Write file %s failed", target.c_str());
        return false;
    }
    return true;
}
