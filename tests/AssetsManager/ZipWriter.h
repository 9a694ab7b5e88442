// Real zip archives for the update tests and benchmarks, written with minizip: entries are
// (name, contents) in order; a name ending in "/" is a directory entry; `link` marks an entry
// as a symbolic link (Unix mode in the external attributes).
#ifndef TESTS_ASSETS_MANAGER_ZIP_WRITER_H
#define TESTS_ASSETS_MANAGER_ZIP_WRITER_H

#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    std::string contents;
    bool link = false;
};

inline bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries, int level = 6) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        unsigned long mode = e.link ? (S_IFLNK | 0777)
                                    : (e.name.back() == '/' ? (S_IFDIR | 0755) : (S_IFREG | 0644));
        info.external_fa = mode << 16;
        ok = ok && zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                         nullptr, Z_DEFLATED, level, 0) == ZIP_OK;
        ok = ok && (e.contents.empty() ||
                    zipWriteInFileInZip(zip, e.contents.data(),
                                        static_cast<unsigned>(e.contents.size())) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

#endif
