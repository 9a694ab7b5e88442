// Zip archives of the download cache: the names they hold, and unpacking them in place. Used by
// the remote sprite loader (CCGameTools) and the figure archives of the actors.
#ifndef __ZIP_ARCHIVE_H__
#define __ZIP_ARCHIVE_H__

#include <string>
#include <vector>

class ZipArchive {
public:
    // The names of every entry (files and folders, as stored) in archive order. False when the
    // file is missing or is no readable zip archive.
    static bool listEntries(const std::string& zipPath, std::vector<std::string>* names);

    // Writes every file entry of the archive into `dir` ("wb", in 8,192-byte pieces). `dir` and
    // every target must stay inside `root` (the download directory): an entry with a ".." part,
    // an absolute name or a symbolic-link type is refused with a log line, and so is a target
    // that resolves outside. Folder entries are skipped and no folders are made; without
    // `overwrite` an entry whose target exists and is readable is skipped. Any error stops the
    // unpacking with false.
    static bool unpack(const std::string& zipPath, const std::string& dir, const std::string& root,
                       bool overwrite);

    // Unpacked bytes allowed per archive; an archive that unpacks to more stops with false.
    static const unsigned long long kMaxUnpackedBytes = 1ull << 30;
};

#endif
