// CCPathGuard: the one place that decides whether a path built from outside input (a script's
// file name, a URL's path, an archive entry, server data) stays inside the directory it was
// meant for. Every writer of such paths goes through it.
//
// Inside means: no ".." part after the directory, and once the symbolic links of the part that
// exists are resolved, the path still lies below the directory (resolved the same way). A
// dangling link is refused, because opening it for writing would create its target wherever it
// points. Checking and opening are two steps a hostile process could race; `openForWrite`
// therefore opens without following a link at the last part and checks what it opened.
#ifndef __CC_PATH_GUARD_H__
#define __CC_PATH_GUARD_H__

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <unordered_map>

namespace cocos2d {

class CCPathGuard {
public:
    // True when one of the "/"-separated parts of `name` is "..".
    static bool hasParentReference(const std::string& name);

    // True when `name` may be joined to a directory: not empty, not absolute, no ".." part, no
    // NUL byte. Says nothing about links; use join or isInside for that.
    static bool isPlainRelativeName(const std::string& name);

    // True when `path` is `root` itself or lies below it, following the rules above. `path` is a
    // full path (usually `root` + "/" + something from outside); neither needs to exist.
    static bool isInside(const std::string& root, const std::string& path);

    // Joins a relative name from outside to `root` ("root/name") and checks the result with
    // isInside. Returns false (and leaves `out` alone) for an absolute name, a ".." part, a NUL
    // byte, an empty name or a path that resolves outside.
    static bool join(const std::string& root, const std::string& name, std::string* out);

    // Opens `path` for writing when isInside(root, path) holds. `flags` are open(2) flags
    // (O_WRONLY or O_RDWR, with O_CREAT, O_APPEND or O_TRUNC as wanted); a symbolic link at the
    // last part is never followed, and after opening the descriptor must be a regular file that
    // lies inside `root`. Returns the descriptor, or -1 with errno set: EXDEV when the path leads
    // outside, ELOOP when the last part is a link, EISDIR when it is no regular file, else what
    // open(2) said.
    static int openForWrite(const std::string& root, const std::string& path, int flags,
                            mode_t mode = 0644);

    // openForWrite wrapped in a stdio stream: `mode` is "wb" (create or truncate), "ab" or
    // "ab+" (create or append). Returns null when refused or failed.
    static FILE* fopenForWrite(const std::string& root, const std::string& path, const char* mode);

    // The path with the symbolic links of its existing part resolved and the rest appended as it
    // stands, without a trailing "/". Empty when the existing part cannot be resolved (a dangling
    // link or a loop) or the path holds a NUL byte.
    static std::string resolve(const std::string& path);

    // A directory held open while many files are written below it (an archive being unpacked).
    // Every name is checked as join checks it; then each of its folders is opened part by part,
    // relative to the folder above and never through a link, and kept open for the names that
    // follow, so a folder is looked up once however many files it receives. A link anywhere
    // below the root is refused, whether it leads outside or not (the root itself may be one).
    // A folder once opened is held by its descriptor: another process that moves it meanwhile
    // moves the writes with it, as it could with any open directory of ours.
    // Failures return -1 or false with errno set: EXDEV for a name that is no plain relative
    // name, ELOOP or ENOTDIR for a link or a file in the way, EISDIR when the last part is no
    // regular file, else what the system said.
    class Directory {
    public:
        explicit Directory(const std::string& root);
        ~Directory();
        Directory(const Directory&) = delete;
        Directory& operator=(const Directory&) = delete;

        // False when the root could not be opened as a directory.
        bool isOpen() const { return m_root >= 0; }
        // Creates the folder `name` ("a/b" or "a/b/") with exactly `mode`, whatever the
        // process's file-creation mask; its parent must exist. An existing folder ("./", the
        // root, included) is accepted as it is.
        bool makeDirectory(const std::string& name, mode_t mode);
        // Opens the file `name` for writing; `flags` as for openForWrite above. The file is
        // created with `mode` (less the file-creation mask) when missing.
        int openForWrite(const std::string& name, int flags, mode_t mode = 0644);

    private:
        int folder(const std::string& path);
        bool split(const std::string& name, std::string* parent, std::string* leaf);

        int m_root;
        std::unordered_map<std::string, int> m_folders;
    };
};

}  // namespace cocos2d

#endif
