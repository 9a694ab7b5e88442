/*
 * Walks zip archives with minizip, either to collect entry names or to write the file entries to
 * disk. Both walks hold the archive in a smart pointer, so each early return closes it. Unpacking
 * checks an entry's type and target path before opening the output, and stops at the first error;
 * files written before that stay on disk.
 */
#include "ZipArchive.h"

#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <memory>

#include "CCCommon.h"
#include "CCPathGuard.h"

using cocos2d::CCLog;
using cocos2d::CCPathGuard;

namespace {

const size_t kPiece = 8192;

struct UnzipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using Archive = std::unique_ptr<void, UnzipCloser>;

// The entry's name as stored, or false when the archive cannot say.
bool currentEntry(unzFile zip, std::string* name, unz_file_info* info) {
    char buf[4096];
    if (unzGetCurrentFileInfo(zip, info, buf, sizeof buf, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    *name = buf;
    return true;
}

// Unix-made archives keep the file type in the high half of the external attributes.
bool isLinkEntry(const unz_file_info& info) {
    // The high byte of the version field names the system that made the archive, 3 being Unix.
    // Attributes of 0xA1FF0000 shift to 0xA1FF, whose type bits 0xA000 mark a symbolic link.
    unsigned long madeBy = info.version >> 8;
    return madeBy == 3 && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

bool ZipArchive::listEntries(const std::string& zipPath, std::vector<std::string>* names) {
    names->clear();
    Archive zip(unzOpen(zipPath.c_str()));
    if (!zip)
        return false;
    int rc = unzGoToFirstFile(zip.get());
    while (rc == UNZ_OK) {
        std::string name;
        unz_file_info info;
        if (!currentEntry(zip.get(), &name, &info))
            return false;
        names->push_back(name);
        rc = unzGoToNextFile(zip.get());
    }
    // The loop also ends on a read error, so only the end-of-list code means success; on false,
    // `names` may hold the entries read so far.
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipArchive::unpack(const std::string& zipPath, const std::string& dir, const std::string& root,
                        bool overwrite) {
    if (!CCPathGuard::isInside(root, dir)) {
        CCLog("unzip %s refused: %s is not inside %s", zipPath.c_str(), dir.c_str(), root.c_str());
        return false;
    }
    Archive zip(unzOpen(zipPath.c_str()));
    if (!zip) {
        CCLog("unzip %s failed: not a zip archive", zipPath.c_str());
        return false;
    }
    // Counts across all entries, so the limit applies to the archive as a whole; skipped entries
    // add nothing.
    unsigned long long total = 0;
    std::unique_ptr<char[]> piece(new char[kPiece]);
    for (int rc = unzGoToFirstFile(zip.get()); rc != UNZ_END_OF_LIST_OF_FILE;
         rc = unzGoToNextFile(zip.get())) {
        std::string name;
        unz_file_info info;
        // The loop condition stops only at the end of the list, so a failed step to the next entry
        // is caught here.
        if (rc != UNZ_OK || !currentEntry(zip.get(), &name, &info)) {
            CCLog("unzip %s failed: damaged archive", zipPath.c_str());
            return false;
        }
        if (!name.empty() && name.back() == '/')
            continue;  // a folder entry
        std::string target;
        // The order matters: join fills `target`, which isInside then tests.
        if (isLinkEntry(info) || !CCPathGuard::join(dir, name, &target) ||
            !CCPathGuard::isInside(root, target)) {
            CCLog("unzip %s: entry %s refused: it leads outside %s", zipPath.c_str(), name.c_str(),
                  root.c_str());
            return false;
        }
        if (!overwrite && access(target.c_str(), R_OK) == 0)
            continue;
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            CCLog("unzip %s failed: cannot read %s", zipPath.c_str(), name.c_str());
            return false;
        }
        // An entry such as "img/a.png" needs its folder to exist already. "wb" empties an existing
        // file first.
        FILE* out = CCPathGuard::fopenForWrite(root, target, "wb");
        if (!out) {
            CCLog("unzip %s failed: cannot write %s", zipPath.c_str(), target.c_str());
            unzCloseCurrentFile(zip.get());
            return false;
        }
        bool ok = true;
        int n;
        while (ok && (n = unzReadCurrentFile(zip.get(), piece.get(), kPiece)) > 0) {
            total += static_cast<unsigned long long>(n);
            // The limit is tested before the write, so the piece that crosses it is never written.
            ok = total <= kMaxUnpackedBytes && fwrite(piece.get(), 1, n, out) == (size_t)n;
        }
        ok = ok && n == 0;
        // The close calls stand left of && so that they run even when `ok` is already false.
        ok = fclose(out) == 0 && ok;
        ok = unzCloseCurrentFile(zip.get()) == UNZ_OK && ok;  // also checks the CRC
        if (!ok) {
            CCLog("unzip %s failed at %s", zipPath.c_str(), name.c_str());
            return false;
        }
    }
    return true;
}
