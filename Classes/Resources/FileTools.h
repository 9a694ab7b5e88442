// FileTools: where downloaded files live (the download cache under the user's caches directory),
// and CCResourceFileData, a block of bytes appended to a file of that cache.
//
// Every name handed in from outside (scripts, server data) is relative to a cache directory and
// must stay inside it (cocos2d::CCPathGuard decides): a name with a ".." part, or one that
// resolves through a symbolic link to somewhere else or through a dangling link, is refused with
// a log line and a false result.
#ifndef __FILE_TOOLS_H__
#define __FILE_TOOLS_H__

#include <string>

class ProtocolPacket;

class FileTools {
public:
    FileTools();
    virtual ~FileTools();

    // The shared instance, created on first use and never destroyed.
    static FileTools* sharedFileTools();

    // The caches directory: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
    // Looked up again at every call; no trailing "/".
    std::string getStorageDir();
    // The storage directory (as it was at construction), "/" and the directory name.
    std::string getDownloadDir();
    // Makes sure "<storage>/<relativePath>/" exists; true if it was created now, false if it
    // was already there, could not be made, or the path leads outside the storage directory.
    bool createDir(const char* relativePath);
    // Names the download cache and creates it under the storage directory. A name that leads
    // outside, or whose directory cannot be made, is refused with a log line and the download
    // cache stays where it was.
    void setDirName(const char* name);
    // Whether "<download dir>/<name>" exists and is readable.
    bool isFileExistInCache(const char* name);
    // The application bundle's path (the shell's --bundle folder), no trailing "/".
    std::string getBuddle();
    // Loads "Terrain/<mapName>.bin" whole into a packet (defined in InstanceConfig.cpp).
    ProtocolPacket* getInstanceConfig(const char* mapName);

    // The shell names the bundle once at start; until then it is the source tree's game/.
    static void setBundlePath(const std::string& path);

    // Readable and writable by the scripts; nothing else uses it.
    std::string projectName;

private:
    std::string m_storageDir;
    std::string m_dirName;
};

// A block of bytes to append to a file of the download cache. The name is the file's path
// relative to the download directory and begins with "/" (it is appended to it as it is).
class CCResourceFileData {
public:
    // Copies the first `length` bytes of `data` (none when data is null or length is 0).
    CCResourceFileData(const char* name, const char* data, unsigned int length);
    // The scripts' constructor (new, new_local and the call form): `data` holds `dataLength`
    // bytes, and no more than those are copied, whatever `length` says.
    CCResourceFileData(const char* name, const char* data, size_t dataLength, unsigned int length);
    virtual ~CCResourceFileData();

    // Appends the bytes to "<download dir><name>", creating the file when needed. False when
    // there are no bytes, when the name leads outside the download directory (a symbolic link
    // at the last part is never followed), or when the file cannot be written.
    bool writeFile();

    const std::string& getName() const { return m_name; }
    unsigned int getLength() const { return m_length; }

private:
    CCResourceFileData(const CCResourceFileData&) = delete;
    CCResourceFileData& operator=(const CCResourceFileData&) = delete;

    std::string m_name;
    char* m_data;
    unsigned int m_length;
};

#endif
