#include "CCPathGuard.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace cocos2d {

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool hasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

// True when `path` is `dir` or lies below it, comparing whole parts ("/a/bc" is not below "/a/b").
bool isBelowOrSame(const std::string& path, const std::string& dir) {
    if (dir == "/")
        return !path.empty() && path[0] == '/';
    if (path.compare(0, dir.size(), dir) != 0)
        return false;
    return path.size() == dir.size() || path[dir.size()] == '/';
}

std::vector<std::string> parts(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            out.push_back(part);
        start = end + 1;
    }
    return out;
}

std::string lexical(const std::string& path) {
    return withoutTrailingSlashes(fs::path(path).lexically_normal().string());
}

// What the descriptor really is, as the kernel names it; empty when it cannot say.
std::string openedPath(int fd) {
    char link[64];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    char buf[PATH_MAX + 1];
    ssize_t n = readlink(link, buf, PATH_MAX);
    if (n <= 0)
        return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

// Opens `name` (relative to `dirFd`, or a full path with AT_FDCWD) for writing without following
// a link at its last part. The descriptor must be a regular file and, when `root` is given, lie
// below it as the kernel names it; truncation waits until then, so a refused file is never cut.
int openRegularFile(int dirFd, const std::string& name, int flags, mode_t mode,
                    const std::string* root) {
    bool truncate = (flags & O_TRUNC) != 0;
    int fd = openat(dirFd, name.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    int refused = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refused = EISDIR;
    } else if (root) {
        std::string opened = openedPath(fd);
        std::string resolvedRoot = CCPathGuard::resolve(*root);
        if (!opened.empty() && (resolvedRoot.empty() || !isBelowOrSame(opened, resolvedRoot)))
            refused = EXDEV;
    }
    if (!refused && truncate && st.st_size > 0 && ftruncate(fd, 0) != 0)
        refused = errno;
    if (refused) {
        close(fd);
        errno = refused;
        return -1;
    }
    return fd;
}

}  // namespace

bool CCPathGuard::hasParentReference(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool CCPathGuard::isPlainRelativeName(const std::string& name) {
    return !name.empty() && name[0] != '/' && !hasNul(name) && !hasParentReference(name);
}

std::string CCPathGuard::resolve(const std::string& path) {
    if (path.empty() || hasNul(path))
        return std::string();
    std::error_code ec;
    std::string absolute = path[0] == '/' ? path : fs::absolute(fs::path(path), ec).string();
    if (ec)
        return std::string();

    // The longest leading part that exists as a directory entry (a link counts, dangling or not).
    std::vector<std::string> all = parts(absolute);
    std::string existing = "/";
    size_t used = 0;
    for (; used < all.size(); ++used) {
        std::string next = (existing == "/" ? "/" : existing + "/") + all[used];
        struct stat st;
        if (lstat(next.c_str(), &st) != 0)
            break;
        existing = next;
    }

    char* real = realpath(existing.c_str(), nullptr);
    if (!real)
        return std::string();  // a dangling link, a loop, or a part that vanished meanwhile
    std::string out = real;
    free(real);
    for (size_t i = used; i < all.size(); ++i)
        out += (out == "/" ? "" : "/") + all[i];
    return lexical(out);
}

bool CCPathGuard::isInside(const std::string& root, const std::string& path) {
    if (root.empty() || path.empty() || hasNul(root) || hasNul(path))
        return false;
    std::string dir = withoutTrailingSlashes(root);

    // No ".." after the directory: through a link, "link/.." is the link target's parent.
    std::string rest = isBelowOrSame(path, dir) ? path.substr(dir.size()) : path;
    if (hasParentReference(rest))
        return false;
    if (!isBelowOrSame(lexical(path), lexical(dir)))
        return false;

    std::string resolvedDir = resolve(dir);
    std::string resolvedPath = resolve(path);
    if (resolvedDir.empty() || resolvedPath.empty())
        return false;
    return isBelowOrSame(resolvedPath, resolvedDir);
}

bool CCPathGuard::join(const std::string& root, const std::string& name, std::string* out) {
    if (!isPlainRelativeName(name))
        return false;
    std::string joined = withoutTrailingSlashes(root) + "/" + name;
    if (!isInside(root, joined))
        return false;
    if (out)
        *out = joined;
    return true;
}

int CCPathGuard::openForWrite(const std::string& root, const std::string& path, int flags,
                              mode_t mode) {
    if (!isInside(root, path)) {
        errno = EXDEV;
        return -1;
    }
    return openRegularFile(AT_FDCWD, path, flags, mode, &root);
}

FILE* CCPathGuard::fopenForWrite(const std::string& root, const std::string& path,
                                 const char* mode) {
    std::string m = mode ? mode : "";
    m.erase(std::remove(m.begin(), m.end(), 'b'), m.end());
    int flags;
    if (m == "w")
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (m == "w+")
        flags = O_RDWR | O_CREAT | O_TRUNC;
    else if (m == "a")
        flags = O_WRONLY | O_CREAT | O_APPEND;
    else if (m == "a+")
        flags = O_RDWR | O_CREAT | O_APPEND;
    else {
        errno = EINVAL;
        return nullptr;
    }
    int fd = openForWrite(root, path, flags);
    if (fd < 0)
        return nullptr;
    FILE* fp = fdopen(fd, mode);
    if (!fp) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return fp;
}

namespace {

// Folders kept open by one Directory; past this many they are all closed and opened again as
// needed, so an archive of many folders cannot run the process out of descriptors.
const size_t kOpenFolders = 64;

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

CCPathGuard::Directory::Directory(const std::string& root)
    : m_root(root.empty() || hasNul(root) ? -1 : open(root.c_str(), kFolderFlags & ~O_NOFOLLOW)) {}

CCPathGuard::Directory::~Directory() {
    for (const auto& open : m_folders)
        close(open.second);
    if (m_root >= 0)
        close(m_root);
}

bool CCPathGuard::Directory::split(const std::string& name, std::string* parent,
                                   std::string* leaf) {
    std::vector<std::string> all =
        isPlainRelativeName(name) ? parts(name) : std::vector<std::string>();
    if (all.empty()) {
        errno = EXDEV;
        return false;
    }
    *leaf = all.back();
    parent->clear();
    for (size_t i = 0; i + 1 < all.size(); ++i)
        *parent += (i ? "/" : "") + all[i];
    return true;
}

// The descriptor of the folder `path` ("" for the root, else parts joined by "/"), opened from
// the deepest folder already open, one part at a time without following a link.
int CCPathGuard::Directory::folder(const std::string& path) {
    if (m_root < 0) {
        errno = EBADF;
        return -1;
    }
    if (path.empty())
        return m_root;
    auto known = m_folders.find(path);
    if (known != m_folders.end())
        return known->second;
    if (m_folders.size() >= kOpenFolders) {
        for (const auto& open : m_folders)
            close(open.second);
        m_folders.clear();
    }
    int fd = m_root;
    size_t done = 0;  // where the first part still to open starts
    for (size_t cut = path.rfind('/'); cut != std::string::npos && cut > 0;
         cut = path.rfind('/', cut - 1)) {
        auto above = m_folders.find(path.substr(0, cut));
        if (above != m_folders.end()) {
            fd = above->second;
            done = cut + 1;
            break;
        }
    }
    while (done < path.size()) {
        size_t end = path.find('/', done);
        if (end == std::string::npos)
            end = path.size();
        int next = openat(fd, path.substr(done, end - done).c_str(), kFolderFlags);
        if (next < 0)
            return -1;
        fd = next;
        m_folders[path.substr(0, end)] = fd;
        done = end + 1;
    }
    return fd;
}

bool CCPathGuard::Directory::makeDirectory(const std::string& name, mode_t mode) {
    // "./" names the root, which exists (an archive may list it).
    if (isPlainRelativeName(name) && parts(name).empty())
        return folder("") >= 0;
    std::string parent, leaf;
    if (!split(name, &parent, &leaf))
        return false;
    int above = folder(parent);
    if (above < 0)
        return false;
    bool made = mkdirat(above, leaf.c_str(), mode) == 0;
    if (!made && errno != EEXIST)
        return false;
    // Opened without following a link: what exists under that name must be a real folder, and
    // the mode is set on the folder just made, not on whatever a link would reach.
    int fd = openat(above, leaf.c_str(), kFolderFlags);
    if (fd < 0)
        return false;
    if (made && fchmod(fd, mode) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return false;
    }
    std::string path = parent.empty() ? leaf : parent + "/" + leaf;
    auto known = m_folders.find(path);
    if (known != m_folders.end())
        close(known->second);
    if (m_folders.size() < kOpenFolders || known != m_folders.end())
        m_folders[path] = fd;
    else
        close(fd);
    return true;
}

int CCPathGuard::Directory::openForWrite(const std::string& name, int flags, mode_t mode) {
    if (!name.empty() && name.back() == '/') {
        errno = EISDIR;
        return -1;
    }
    std::string parent, leaf;
    if (!split(name, &parent, &leaf))
        return -1;
    int above = folder(parent);
    if (above < 0)
        return -1;
    // O_NONBLOCK keeps a FIFO in the way from stalling the caller until it is refused (regular
    // files ignore it).
    return openRegularFile(above, leaf, flags | O_NONBLOCK, mode, nullptr);
}

}  // namespace cocos2d
