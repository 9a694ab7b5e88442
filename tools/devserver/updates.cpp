/*
 * Builds the download folder of the update service. buildUpdates sorts the version subfolders with
 * versionBefore, has zipFolder pack each into its own archive, and gathers one JSON object per
 * version on the way. version.json is written last, once every archive has been made; a failed
 * archive stops the run and leaves those already built in place.
 */
#include "updates.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace devserver {

namespace {

// Numeric parts first: 1.10 comes after 1.9.
bool versionBefore(const std::string& a, const std::string& b) {
    // strtol stops at the dot, and a version that has run out of parts counts as 0 there. For 1.10
    // and 1.9 the first parts tie, then 10 against 9 decides.
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = std::strtol(a.c_str() + i, nullptr, 10),
             y = std::strtol(b.c_str() + j, nullptr, 10);
        if (x != y)
            return x < y;
        i = a.find('.', i);
        j = b.find('.', j);
        i = i == std::string::npos ? a.size() : i + 1;
        j = j == std::string::npos ? b.size() : j + 1;
    }
    // Numerically equal names such as 1.0 and 1.0.0 fall back to text order, so two different
    // names never compare as equal.
    return a < b;
}

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

bool zipFolder(const fs::path& folder, const std::string& archive, std::string* error) {
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec) {
        *error = folder.string() + ": " + ec.message();
        return false;
    }
    // Sorted by name, a directory ("a") comes before everything in it ("a/b").
    std::sort(entries.begin(), entries.end());
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        *error = archive + ": cannot be created";
        return false;
    }
    bool ok = true;
    for (const fs::path& path : entries) {
        bool dir = fs::is_directory(path);
        // Names are relative to the version folder: img/a.png, and img/ for its directory, the
        // trailing slash being how zip marks one.
        std::string name = fs::relative(path, folder).generic_string() + (dir ? "/" : "");
        zip_fileinfo info{};
        // The upper 16 bits hold the Unix mode: rwxr-xr-x for a directory, rw-r--r-- for a regular
        // file.
        info.external_fa = static_cast<unsigned long>(dir ? 040755 : 0100644) << 16;
        ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        if (ok && !dir) {
            std::ifstream in(path, std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            ok = data.empty() || zipWriteInFileInZip(zip, data.data(),
                                                     static_cast<unsigned>(data.size())) == ZIP_OK;
        }
        // The close call stands before `&& ok` so that it still runs after a failed write.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
        if (!ok) {
            *error = archive + ": " + name + " cannot be written";
            break;
        }
    }
    // zipClose likewise has to run after a failed entry, as it releases the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace

bool buildUpdates(const UpdateBuild& build, std::string* error) {
    std::error_code ec;
    std::vector<std::string> versions;
    for (const fs::directory_entry& e : fs::directory_iterator(build.source, ec))
        if (e.is_directory())
            versions.push_back(e.path().filename().string());
    if (ec) {
        *error = build.source + ": " + ec.message();
        return false;
    }
    std::sort(versions.begin(), versions.end(), versionBefore);
    fs::create_directories(build.output, ec);
    std::string base = build.baseUrl;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    std::string data;
    for (const std::string& version : versions) {
        std::string archive = (fs::path(build.output) / (version + ".zip")).string();
        fs::remove(archive, ec);
        if (!zipFolder(fs::path(build.source) / version, archive, error))
            return false;
        // Only the first object finds `data` empty, so commas fall between objects; with no
        // versions the list stays empty.
        data += std::string(data.empty() ? "" : ",\n  ") +
                "{\"bundleVersion\": " + jsonText(build.bundleVersion) +
                ", \"bundleFileUrl\": \"\", \"resourceVersion\": " + jsonText(version) +
                ", \"resourceFileUrl\": " + jsonText(base + "/" + version + ".zip") + "}";
    }
    std::ofstream out(fs::path(build.output) / "version.json", std::ios::trunc);
    out << "{\"code\": 0, \"data\": [\n  " << data << "\n]}\n";
    // Flushing brings out a failed open as well as a failed write before success is reported.
    if (!out.flush()) {
        *error = build.output + "/version.json: cannot be written";
        return false;
    }
    return true;
}

}  // namespace devserver
