/*
 * Brings downloaded resources up to date. checkUpdate fetches a JSON version file on the calling
 * thread and queues the entries that apply; update starts a thread that takes them front to back,
 * downloads each zip, resuming a partial file, and unpacks it into the storage path. That thread
 * does not call the delegate or the scripts itself: it posts messages to a locked queue, which a
 * scheduled helper drains, and handle then stores the version and calls them. An entry leaves the
 * pending list only once it is unpacked, so a failed update can be repeated.
 */
#include "AssetsManager.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CCArray.h"
#include "CCCommon.h"
#include "CCDictionary.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCPathGuard.h"
#include "CCScheduler.h"
#include "CCScriptSupport.h"
#include "CCString.h"
#include "CCUserDefault.h"
#include "rapidjson/document.h"

namespace cocos2d {
namespace extension {

namespace {

const char* const kVersionKey = "current-version-code";
// Downloaded bytes are gathered up to this size before they go to the archive file.
const size_t kWriteBufferSize = 1024 * 1024;
const size_t kUnzipPiece = 8192;
// Unpacked bytes gathered before a write: most resource files go out in one.
const size_t kUnpackWriteBuffer = 256 * 1024;
const size_t kMaxEntryName = 512;
// A version file is a few entries; anything larger is no version file.
const size_t kMaxVersionFile = 1024 * 1024;

AssetsManager* s_shared = nullptr;
// Atomic because transfers run on the update thread as well as on the caller of checkUpdate.
std::atomic<bool> s_offline{false};
std::atomic<int> s_refused{0};
AssetsManager::VersionFetcher s_versionFetcher;

// The version file, the length request and the archive download all go through here, so offline
// mode stops each of them. The refusal looks like a failed connection, which sends callers down
// their usual network error path.
CURLcode performTransfer(CURL* curl) {
    if (!s_offline)
        return curl_easy_perform(curl);
    ++s_refused;
    return CURLE_COULDNT_CONNECT;
}

// "1.2.10" gives "1", "2", "10". An empty text gives one empty part, which compareVersion reads as
// 0.
std::vector<std::string> splitParts(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

// Returning fewer bytes than were offered makes curl abort the transfer with a write error. The
// size is checked before appending, so the body never grows past the limit.
size_t collectBody(char* data, size_t size, size_t count, void* out) {
    std::string* body = static_cast<std::string*>(out);
    if (body->size() + size * count > kMaxVersionFile)
        return 0;
    body->append(data, size * count);
    return size * count;
}

}  // namespace

void AssetsManager::Helper::update(float) {
    owner->pumpMessages();
}

AssetsManager::AssetsManager()
    : resumeBase(0),
      writeFill(0),
      archiveFile(nullptr),
      writeFailed(false),
      transfer(nullptr),
      helper(nullptr),
      running(false),
      stopping(false),
      connectionTimeout(0),
      versionFetchLimit(20),
      delegate(nullptr),
      applicationVersion(CCFileUtils::sharedFileUtils()->getBundleInfoValue("CFBundleVersion")),
      speed(0),
      percent(0) {
    helper = new Helper(this);
    // Interval 0 runs the helper every frame, so messages wait one frame at most while the
    // scheduler runs.
    CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(AssetsManager::Helper::update), helper, 0, false);
}

// A manager deleted during an update (a script's collector, say) stops its transfer at the next
// progress call, waits for the thread, and takes the helper off the scheduler before it goes.
AssetsManager::~AssetsManager() {
    stopping = true;
    if (worker.joinable())
        worker.join();
    CCDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(helper);
    helper->release();
    // Managers can also be made directly, so only the shared one clears the pointer. The next
    // sharedAssetsManager call then makes a new one.
    if (s_shared == this)
        s_shared = nullptr;
}

AssetsManager* AssetsManager::sharedAssetsManager() {
    if (!s_shared)
        s_shared = new AssetsManager();
    return s_shared;
}

// The closing slash is needed because run puts the archive's name straight after this path:
// "/data/res" is kept as "/data/res/". Null and empty both leave the path empty.
void AssetsManager::setStoragePath(const char* path) {
    storagePath = path ? path : "";
    if (!storagePath.empty() && storagePath.back() != '/')
        storagePath += '/';
}

unsigned int AssetsManager::getDownloadSpeed() {
    return static_cast<unsigned int>(speed.load());
}

int AssetsManager::getDownPercent() {
    return percent.load();
}

std::string AssetsManager::getBundleVersion() {
    return applicationVersion;
}

// Empty means that no update has been installed yet; checkUpdate relies on that.
std::string AssetsManager::getResourceVersion() {
    return CCUserDefault::sharedUserDefault()->getStringForKey(kVersionKey);
}

void AssetsManager::registerScriptHandler(int handler, int event) {
    scriptHandlers[event] = handler;
}

void AssetsManager::unregisterScriptHandler(int event) {
    scriptHandlers.erase(event);
}

// 0 stands for no handler, and handle skips the script call on it.
int AssetsManager::getScriptHandler(int event) {
    auto found = scriptHandlers.find(event);
    return found == scriptHandlers.end() ? 0 : found->second;
}

// Counts the entry being installed too, since run removes it only after unpacking.
int AssetsManager::getUpdateNums() {
    std::lock_guard<std::mutex> hold(pendingLock);
    return static_cast<int>(pending.size());
}

// Parts are compared as numbers, not as text: "1.10" against "1.9" gives 1 because 10 > 9. Parts
// that b lacks count as 0, so "1.2.1" against "1.2" also gives 1.
int AssetsManager::compareVersion(const std::string& a, const std::string& b) {
    std::vector<std::string> left = splitParts(a), right = splitParts(b);
    for (size_t i = 0; i < left.size(); ++i) {
        int l = atoi(left[i].c_str());
        int r = i < right.size() ? atoi(right[i].c_str()) : 0;
        if (l != r)
            return l > r ? 1 : -1;
    }
    return 0;
}

// False means the file as a whole is unusable: no JSON object, a "code" other than the integer 0,
// or no "data" array. A single incomplete entry is only skipped, so true may come with nothing
// added.
bool AssetsManager::parseVersionFile(const std::string& body, std::vector<UpdateEntry>* entries) {
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject())
        return false;
    auto code = doc.FindMember("code");
    if (code == doc.MemberEnd() || !code->value.IsInt() || code->value.GetInt() != 0)
        return false;
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsArray())
        return false;
    // The order matters: the texts are handed to UpdateEntry by position.
    static const char* const keys[] = {"bundleVersion", "bundleFileUrl", "resourceVersion",
                                       "resourceFileUrl"};
    for (const auto& item : data->value.GetArray()) {
        std::string fields[4];
        bool complete = item.IsObject();
        for (int k = 0; complete && k < 4; ++k) {
            auto field = item.FindMember(keys[k]);
            complete = field != item.MemberEnd() && field->value.IsString();
            if (complete)
                fields[k].assign(field->value.GetString(), field->value.GetStringLength());
        }
        if (!complete) {
            CCLog("AssetsManager: a version file entry lacks one of its four texts, skipped");
            continue;
        }
        entries->push_back(UpdateEntry{fields[0], fields[1], fields[2], fields[3]});
    }
    return true;
}

void AssetsManager::setOffline(bool offline) {
    s_offline = offline;
}

int AssetsManager::refusedTransfers() {
    return s_refused;
}

// A fetcher set here replaces fetchVersionFile in checkUpdate; an empty one brings the built-in
// fetch back.
void AssetsManager::setVersionFetcher(VersionFetcher fetcher) {
    s_versionFetcher = std::move(fetcher);
}

bool AssetsManager::fetchVersionFile(const std::string& url, long limitSeconds, std::string* body,
                                     std::string* error) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        *error = "curl_easy_init failed";
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Makes an HTTP status of 400 or more a failure, so a server's error page is not parsed as a
    // version file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    // The main thread waits for this transfer: a server that accepts and never answers must
    // not hold the game for ever.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limitSeconds);
    CURLcode result = performTransfer(curl);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        *error = curl_easy_strerror(result);
        return false;
    }
    return true;
}

// Blocks until the version file is there or the time limit passes. True means at least one entry
// was queued, and the caller then starts update. A failed fetch also posts a network error, which
// is delivered later by the helper; an invalid file is only logged.
bool AssetsManager::checkUpdate() {
    if (running) {
        CCLog("AssetsManager: checkUpdate refused while an update runs");
        return false;
    }
    if (versionFileUrl.empty())
        return false;
    std::string body, error;
    bool fetched = s_versionFetcher
                       ? s_versionFetcher(versionFileUrl, versionFetchLimit, &body, &error)
                       : fetchVersionFile(versionFileUrl, versionFetchLimit, &body, &error);
    if (!fetched) {
        CCLog("AssetsManager: the version file could not be fetched: %s", error.c_str());
        post(Message::kError, kNetwork);
        return false;
    }
    std::vector<UpdateEntry> offered;
    if (!parseVersionFile(body, &offered)) {
        CCLog("AssetsManager: the version file is no valid version file");
        return false;
    }
    std::string installed = getResourceVersion();
    int added = 0;
    std::lock_guard<std::mutex> hold(pendingLock);
    for (const UpdateEntry& entry : offered) {
        // With application 1.0 and installed resources 1.2, an entry for bundle 1.0 with resources
        // 1.3 is queued and one with 1.2 is not. An entry for bundle 2.0 is queued whatever its
        // resources, so that run can report that a newer bundle is required. With nothing
        // installed every entry is queued.
        if (compareVersion(entry.bundleVersion, applicationVersion) >= 1 ||
            (!installed.empty() && compareVersion(entry.resourceVersion, installed) > 0) ||
            installed.empty()) {
            pending.push_back(entry);
            ++added;
        }
    }
    return added > 0;
}

void AssetsManager::update() {
    if (running)
        return;
    // The previous thread has finished its work but is still joinable, and assigning over a
    // joinable std::thread would end the program.
    if (worker.joinable())
        worker.join();
    // Set before the thread starts, so that a second update or checkUpdate is refused from this
    // moment.
    running = true;
    worker = std::thread(&AssetsManager::run, this, storagePath);
}

// Called from both threads; messages keep the order in which they were posted.
void AssetsManager::post(Message::Kind kind, int value, const std::string& text) {
    std::lock_guard<std::mutex> hold(queueLock);
    queue.push_back(Message{kind, value, text});
}

// The update procedure, on the update thread. The storage path is the one update was called
// with, whatever the scripts set meanwhile.
void AssetsManager::run(std::string storage) {
    for (;;) {
        UpdateEntry entry;
        {
            // The entry is copied and the lock dropped at once, so that getUpdateNums does not
            // wait for a whole download.
            std::lock_guard<std::mutex> hold(pendingLock);
            if (pending.empty())
                break;
            entry = pending.front();
        }
        // The entry stays at the front of the list, so a repeated update stops here again until
        // the application itself is newer.
        if (compareVersion(entry.bundleVersion, applicationVersion) >= 1) {
            post(Message::kError, kNewerBundleRequired);
            running = false;
            return;
        }
        // download has already posted the reason, and the entry stays pending for the next update.
        if (!download(storage, entry)) {
            running = false;
            return;
        }
        std::string archive = storage + entry.resourceVersion + ".zip";
        bool damaged = false;
        if (!unpackArchive(storage, archive, &stopping, &damaged)) {
            // A complete archive that cannot be read would be found complete again by every
            // later update and fail the same way: it goes, and the next update fetches it anew.
            // One that failed for want of room or rights stays for the next attempt.
            if (damaged) {
                CCLog("AssetsManager: %s is damaged and removed", archive.c_str());
                remove(archive.c_str());
            }
            post(Message::kError, kUncompress);
            running = false;
            return;
        }
        // Posted only after the whole archive is unpacked. If unpacking stops halfway, the stored
        // version stays the old one and checkUpdate offers the entry again.
        post(Message::kVersion, 0, entry.resourceVersion);
        remove(archive.c_str());
        std::lock_guard<std::mutex> hold(pendingLock);
        if (!pending.empty())
            pending.erase(pending.begin());
    }
    // Also reached when nothing was pending at the start. The storage path travels with the
    // message so that handle can put it among the search paths.
    post(Message::kSuccess, 0, storage);
    running = false;
}

// Curl calls this on the update thread, from inside performTransfer. Returning anything but the
// number of bytes offered aborts the transfer.
size_t AssetsManager::writeChunk(char* data, size_t size, size_t count, void* self) {
    AssetsManager* m = static_cast<AssetsManager*>(self);
    size_t bytes = size * count;
    // A server that ignores the range sends the whole archive again: start the file over
    // rather than append a second copy.
    if (m->resumeBase > 0 && m->writeFill == 0) {
        long code = 0;
        curl_easy_getinfo(static_cast<CURL*>(m->transfer), CURLINFO_RESPONSE_CODE, &code);
        // Status 206 carries only the requested rest and is appended; 200 carries the whole file.
        // After a resume at byte 500, a 200 empties the file, and since it is open for appending,
        // the next write lands at byte 0. Clearing resumeBase keeps later chunks from emptying it
        // again and corrects the progress figures.
        if (code == 200) {
            if (fflush(m->archiveFile) != 0 || ftruncate(fileno(m->archiveFile), 0) != 0)
                m->writeFailed = true;
            m->resumeBase = 0;
        }
    }
    if (m->writeFill + bytes > m->writeBuffer.size()) {
        if (m->writeFill &&
            fwrite(m->writeBuffer.data(), 1, m->writeFill, m->archiveFile) != m->writeFill)
            m->writeFailed = true;
        m->writeFill = 0;
    }
    if (m->writeFailed)
        return 0;
    // A chunk larger than the whole buffer goes straight to the file. The block above has just
    // emptied the buffer, so the bytes stay in order.
    if (bytes > m->writeBuffer.size()) {
        if (fwrite(data, 1, bytes, m->archiveFile) != bytes) {
            m->writeFailed = true;
            return 0;
        }
        return bytes;
    }
    memcpy(m->writeBuffer.data() + m->writeFill, data, bytes);
    m->writeFill += bytes;
    return bytes;
}

// Curl's counts cover this transfer only, not the part already on disk. With 300 bytes on disk and
// 200 of the remaining 700 received, the posted progress is 500 of 1000, or 50, while percent is
// 200 of 700, or 28. A non-zero return aborts the transfer, which is how the destructor stops a
// download.
int AssetsManager::transferProgress(void* self, long long total, long long now, long long,
                                    long long) {
    AssetsManager* m = static_cast<AssetsManager*>(self);
    if (m->stopping)
        return 1;
    // The total is 0 until the server has announced a length; this also avoids dividing by zero.
    if (total <= 0)
        return 0;
    double whole = static_cast<double>(m->resumeBase + total);
    m->post(Message::kProgress, static_cast<int>((m->resumeBase + now) / whole * 100));
    m->percent = static_cast<int>(static_cast<double>(now) / static_cast<double>(total) * 100);
    curl_off_t bytesPerSecond = 0;
    curl_easy_getinfo(static_cast<CURL*>(m->transfer), CURLINFO_SPEED_DOWNLOAD_T, &bytesPerSecond);
    m->speed = static_cast<double>(bytesPerSecond);
    return 0;
}

// Leaves the complete archive in the storage path, or posts an error and returns false. A file
// already there is taken as the start of the archive: its size is compared with the length the
// server reports to choose between finishing, resuming and failing.
bool AssetsManager::download(const std::string& storage, const UpdateEntry& entry) {
    // The archive's name comes from the version file: it must stay inside the storage path.
    std::string path;
    if (!CCPathGuard::join(storage, entry.resourceVersion + ".zip", &path)) {
        CCLog("AssetsManager: resource version '%s' names no file inside the storage path",
              entry.resourceVersion.c_str());
        post(Message::kError, kCreateFile);
        return false;
    }
    resumeBase = 0;
    struct stat info;
    const char* mode = "wb";
    if (stat(path.c_str(), &info) == 0) {
        long long have = static_cast<long long>(info.st_size);
        resumeBase = have;
        curl_off_t length = 0;
        CURL* head = curl_easy_init();
        curl_easy_setopt(head, CURLOPT_URL, entry.resourceFileUrl.c_str());
        // Asks for the headers only; the length is all that is needed here.
        curl_easy_setopt(head, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(head, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(head, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(head, CURLOPT_TIMEOUT, versionFetchLimit);
        if (performTransfer(head) == CURLE_OK)
            curl_easy_getinfo(head, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        else
            post(Message::kError, kNetwork);
        curl_easy_cleanup(head);
        // With 500 bytes on disk, a length of 800 resumes at byte 500 and 500 means the archive is
        // complete. An unknown length or one of 400 fails, as the file cannot be the start of such
        // an archive.
        if (length <= 0 || length < have) {
            post(Message::kError, kCreateFile);
            return false;
        }
        // Happens when an earlier update fetched the archive but could not unpack it, for want of
        // room for instance.
        if (length == have) {
            resumeBase = 0;
            return true;
        }
        mode = "ab";
    }
    archiveFile = CCPathGuard::fopenForWrite(storage, path, mode);
    if (!archiveFile) {
        post(Message::kError, kCreateFile);
        return false;
    }
    writeBuffer.assign(kWriteBufferSize, 0);
    writeFill = 0;
    writeFailed = false;
    CURL* curl = curl_easy_init();
    // Both callbacks query this handle, so it must be set before the transfer starts.
    transfer = curl;
    char range[32];
    // Offsets count from 0, so the size on disk is the first byte still missing: 500 bytes give
    // "500-", from there to the end.
    snprintf(range, sizeof range, "%lld-", resumeBase);
    curl_easy_setopt(curl, CURLOPT_URL, entry.resourceFileUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    if (resumeBase > 0)
        curl_easy_setopt(curl, CURLOPT_RANGE, range);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AssetsManager::writeChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Curl does not call the progress function unless this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AssetsManager::transferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    CURLcode result = performTransfer(curl);
    // Whatever is still in the buffer is written even when the transfer failed, so the next update
    // can resume after it. fclose is checked too, because it may be the call that finds the disk
    // full.
    if (writeFill && fwrite(writeBuffer.data(), 1, writeFill, archiveFile) != writeFill)
        writeFailed = true;
    if (fclose(archiveFile) != 0)
        writeFailed = true;
    archiveFile = nullptr;
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<char>().swap(writeBuffer);
    writeFill = 0;
    transfer = nullptr;
    curl_easy_cleanup(curl);
    percent = 0;
    speed = 0;
    // Checked before the curl result, because a failed write also makes curl report an error, and
    // that would be announced as a network problem.
    if (writeFailed) {
        CCLog("AssetsManager: %s could not be written: %s", path.c_str(), strerror(errno));
        post(Message::kError, kCreateFile);
        return false;
    }
    if (result != CURLE_OK) {
        CCLog("AssetsManager: %s could not be downloaded: %s", entry.resourceFileUrl.c_str(),
              curl_easy_strerror(result));
        post(Message::kError, kNetwork);
        return false;
    }
    resumeBase = 0;
    return true;
}

namespace {

// Writes all of `size` bytes, across short writes and interrupted calls.
bool writeAllTo(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure; trying again could loop for ever.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Keeps the archive's failures apart from the disk's: only kUnreadable makes unpackArchive report
// the archive as damaged.
enum class Copy { kDone, kUnreadable, kUnwritable };

// Whether a failure to make a folder or a file is the machine's (no room, no rights, no more
// files) rather than the archive's: a file in a folder the archive does not list, a file where
// it lists a folder, a name the guard refuses. The machine's failures keep the archive for the
// next attempt; the archive's would fail that attempt the same way.
bool machineFailure(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO:
        case EROFS:
        case EACCES:
        case EPERM:
        case EMFILE:
        case ENFILE:
        case ENOMEM:
            return true;
        default:
            return false;
    }
}

// Copies the open entry of `zip` into `fd`: 8,192-byte reads from the archive gathered into
// `out`, written whenever it cannot take another read (small files take one write).
Copy copyEntry(unzFile zip, int fd, std::vector<char>* out) {
    size_t fill = 0;
    for (;;) {
        // The buffer holds 32 full reads, 32 * 8,192 = 262,144 bytes. A 300,000-byte file is thus
        // written as 262,144 bytes here and the last 37,856 at the end of the entry.
        if (out->size() - fill < kUnzipPiece) {
            if (!writeAllTo(fd, out->data(), fill))
                return Copy::kUnwritable;
            fill = 0;
        }
        int got = unzReadCurrentFile(zip, out->data() + fill, kUnzipPiece);
        if (got < 0)
            return Copy::kUnreadable;
        if (got == 0)
            return writeAllTo(fd, out->data(), fill) ? Copy::kDone : Copy::kUnwritable;
        fill += static_cast<size_t>(got);
    }
}

}  // namespace

// Unpacks every entry into the storage path. An entry whose name is too long, leads outside
// the storage path or is a link fails the whole archive; directories are made only as the
// archive lists them. The storage path is held open for the whole archive (CCPathGuard's
// Directory), so each folder is checked once rather than once per file.
bool AssetsManager::unpackArchive(const std::string& storage, const std::string& archive,
                                  const std::atomic<bool>* stop, bool* damaged) {
    // Stands in when the caller passes no `damaged`, so the code below can set it without a test.
    // It starts false and is set only for failures that are the archive's own.
    bool unreadable = false;
    if (!damaged)
        damaged = &unreadable;
    *damaged = false;
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) {
        CCLog("AssetsManager: %s is no zip archive", archive.c_str());
        *damaged = true;
        return false;
    }
    CCPathGuard::Directory into(storage);
    if (!into.isOpen()) {
        CCLog("AssetsManager: %s cannot be opened: %s", storage.c_str(), strerror(errno));
        unzClose(zip);
        return false;
    }
    unz_global_info64 global;
    bool ok = unzGetGlobalInfo64(zip, &global) == UNZ_OK;
    *damaged = !ok;
    std::vector<char> out(kUnpackWriteBuffer);
    // Opening the archive already selects the first entry, so only later rounds move on. A stop
    // request is noticed between entries, not within one.
    for (ZPOS64_T i = 0; ok && i < global.number_entry && !(stop && *stop); ++i) {
        if (i > 0 && unzGoToNextFile(zip) != UNZ_OK) {
            *damaged = true;
            ok = false;
            break;
        }
        char name[kMaxEntryName + 1];
        unz_file_info64 entry;
        // The name is cut to the buffer, but size_filename holds its full length, so comparing
        // that length catches a cut name.
        if (unzGetCurrentFileInfo64(zip, &entry, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            entry.size_filename > kMaxEntryName) {
            CCLog("AssetsManager: an entry of %s has an unreadable or too long name",
                  archive.c_str());
            *damaged = true;
            ok = false;
            break;
        }
        std::string entryName(name, entry.size_filename);
        // The upper 16 bits hold the Unix mode when the archive was made with one: 0xA1FF0000
        // gives 0xA1FF, octal 120777, a link. An archive without modes gives 0, which is no link.
        unsigned int unixMode = static_cast<unsigned int>(entry.external_fa >> 16);
        if (S_ISLNK(unixMode) || !CCPathGuard::isPlainRelativeName(entryName)) {
            CCLog("AssetsManager: entry '%s' of %s would land outside the storage path",
                  entryName.c_str(), archive.c_str());
            *damaged = true;
            ok = false;
            break;
        }
        if (entryName.back() == '/') {
            if (!into.makeDirectory(entryName, 0777)) {
                // Kept before logging, since the calls that follow may change errno.
                int error = errno;
                CCLog("AssetsManager: %s%s cannot be made: %s", storage.c_str(), entryName.c_str(),
                      strerror(error));
                *damaged = !machineFailure(error);
                ok = false;
                break;
            }
            continue;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            *damaged = true;
            ok = false;
            break;
        }
        // A file left by an earlier version or a broken attempt is emptied and written anew.
        int fd = into.openForWrite(entryName, O_WRONLY | O_CREAT | O_TRUNC);
        if (fd < 0) {
            int error = errno;
            CCLog("AssetsManager: %s%s cannot be created: %s", storage.c_str(), entryName.c_str(),
                  strerror(error));
            *damaged = !machineFailure(error);
            unzCloseCurrentFile(zip);
            ok = false;
            break;
        }
        Copy copied = copyEntry(zip, fd, &out);
        // No break here: the file and the entry must still be closed below, and the loop then ends
        // because ok is false.
        if (copied != Copy::kDone)
            ok = false;
        // Closing can report a write that failed late. That is the disk's failure, so the archive
        // is not marked as damaged by it.
        if (close(fd) != 0)
            ok = false;
        // Closing the entry checks its CRC.
        if (unzCloseCurrentFile(zip) != UNZ_OK || copied == Copy::kUnreadable) {
            CCLog("AssetsManager: entry '%s' of %s cannot be read", entryName.c_str(),
                  archive.c_str());
            *damaged = true;
            ok = false;
        }
    }
    unzClose(zip);
    // A stop gives false without marking the archive as damaged, so run keeps it and a later
    // update can unpack it without a new download.
    return ok && !(stop && *stop);
}

// The queue is swapped out under the lock and handled after it is released. A callback may call
// checkUpdate, which can post, and posting under the held lock would deadlock. Messages posted
// meanwhile wait for the next frame.
void AssetsManager::pumpMessages() {
    std::vector<Message> taken;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        taken.swap(queue);
    }
    for (const Message& message : taken)
        handle(message);
}

// For each event the delegate is told first, then the script handler, if an engine and a handler
// exist.
void AssetsManager::handle(const Message& message) {
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    switch (message.kind) {
        case Message::kError:
            if (delegate)
                delegate->onError(message.value);
            if (engine && getScriptHandler(onError))
                engine->executeIntegerHandler(getScriptHandler(onError), 1, message.value);
            break;
        case Message::kProgress:
            if (delegate)
                delegate->onProgress(message.value);
            if (engine && getScriptHandler(onProgress))
                engine->executeIntegerHandler(getScriptHandler(onProgress), 1, message.value);
            break;
        case Message::kVersion:
            CCUserDefault::sharedUserDefault()->setStringForKey(kVersionKey, message.text);
            // Written out at once, so that a later crash does not lose the record of an archive
            // that is already unpacked.
            CCUserDefault::sharedUserDefault()->flush();
            break;
        case Message::kSuccess: {
            if (!message.text.empty()) {
                CCFileUtils* files = CCFileUtils::sharedFileUtils();
                std::vector<std::string> paths = files->getSearchPaths();
                // Moves the storage path to the front without doubling it: with storage S, the
                // paths a, S, b become S, a, b. Downloaded files are then found before others of
                // the same name. It is done before the success callbacks, so they can already load
                // the new files.
                paths.erase(std::remove(paths.begin(), paths.end(), message.text), paths.end());
                paths.insert(paths.begin(), message.text);
                files->setSearchPaths(paths);
            }
            if (delegate)
                delegate->onSuccess();
            if (engine && getScriptHandler(onSuccess))
                engine->executeIntegerHandler(getScriptHandler(onSuccess), 0, 0);
            break;
        }
    }
}

}  // namespace extension
}  // namespace cocos2d
