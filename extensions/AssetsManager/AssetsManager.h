// AssetsManager: keeps the game's scripts and resources up to date without a new release.
//
// checkUpdate fetches a JSON version file ({"code": 0, "data": [{bundleVersion, bundleFileUrl,
// resourceVersion, resourceFileUrl}, ...]}) and appends the entries newer than the installed
// resources ("current-version-code" in user defaults) to the pending list. update runs a thread
// that downloads each pending archive into the storage path (resuming a leftover with a byte
// range), unpacks it there and records its version; on success the storage path goes first in
// the search paths, so updated files shadow the shipped ones. Progress, errors and success
// reach the delegate and the script handlers on the main thread, through the helper that the
// scheduler runs every frame.
#ifndef __ASSETS_MANAGER_H__
#define __ASSETS_MANAGER_H__

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CCObject.h"

namespace cocos2d {
namespace extension {

class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() {}
    virtual void onError(int errorCode) = 0;
    virtual void onProgress(int percent) = 0;
    virtual void onSuccess() = 0;
};

class AssetsManager {
public:
    enum ErrorCode { kCreateFile = 0, kNetwork = 1, kNoNewVersion = 2, kUncompress = 3 };
    // Reported when an update needs a newer application than the running one.
    static const int kNewerBundleRequired = 4;
    enum ScriptEvent { onError = 0, onProgress = 1, onSuccess = 2 };

    struct UpdateEntry {
        std::string bundleVersion;
        std::string bundleFileUrl;
        std::string resourceVersion;
        std::string resourceFileUrl;
    };

    // The main-thread message pump: scheduled every frame, it hands the update thread's
    // messages to the delegate and the script handlers, in order, outside its lock.
    class Helper : public CCObject {
    public:
        explicit Helper(AssetsManager* owner) : owner(owner) {}
        void update(float dt);

    private:
        AssetsManager* owner;
    };

    AssetsManager();
    virtual ~AssetsManager();

    static AssetsManager* sharedAssetsManager();

    unsigned int getDownloadSpeed();
    int getDownPercent();
    std::string getBundleVersion();
    std::string getResourceVersion();

    bool checkUpdate();
    virtual void update();

    const char* getVersionFileUrl() const { return versionFileUrl.c_str(); }
    void setVersionFileUrl(const char* url) { versionFileUrl = url ? url : ""; }
    const char* getStoragePath() const { return storagePath.c_str(); }
    void setStoragePath(const char* path);
    void setDelegate(AssetsManagerDelegateProtocol* delegate) { this->delegate = delegate; }
    // Kept for the scripts; no transfer applies it (the version fetch has its own bound).
    void setConnectionTimeout(unsigned int seconds) { connectionTimeout = seconds; }
    unsigned int getConnectionTimeout() const { return connectionTimeout; }

    void registerScriptHandler(int handler, int event);
    void unregisterScriptHandler(int event);
    int getScriptHandler(int event);
    int getUpdateNums();

    // While set, no transfer reaches the network: each fails as with no server (a replay of a
    // recorded session sets it). refusedTransfers counts the transfers refused so, from any
    // thread.
    static void setOffline(bool offline);
    static int refusedTransfers();

    // The fetch of the version file (main thread, inside checkUpdate): the body, or false with
    // curl's error text. A developer tool may stand in for it (the shell's session recorder
    // writes each fetch down, its replayer answers from the recording); nullptr restores it.
    typedef std::function<bool(const std::string& url, long limitSeconds, std::string* body,
                               std::string* error)>
        VersionFetcher;
    static void setVersionFetcher(VersionFetcher fetcher);
    static bool fetchVersionFile(const std::string& url, long limitSeconds, std::string* body,
                                 std::string* error);

    // How long checkUpdate waits for the version file at most, in seconds (default 20).
    void setVersionFetchLimit(long seconds) { versionFetchLimit = seconds; }
    // True while the update thread runs.
    bool isUpdating() const { return running.load(); }
    // Handles the queued messages now (what the helper does every frame).
    void pumpMessages();

    // The version order: parts split at ".", compared as atoi numbers; 1, 0 or -1. Parts of b
    // beyond a's are ignored, parts b lacks count as 0.
    static int compareVersion(const std::string& a, const std::string& b);
    // Reads a version file; false for one that is no valid file ("code" not the integer 0,
    // "data" no array). Entries lacking one of the four strings are skipped.
    static bool parseVersionFile(const std::string& body, std::vector<UpdateEntry>* entries);

    // Unpacks `archive` into `storage` (ending in "/") by the rules in the README; false on any
    // refused or unreadable entry. `stop`, when given, ends the unpacking early (as a failure).
    // `damaged`, when given, tells whether a failure lies in the archive itself (no zip, an
    // unreadable or refused entry, a wrong checksum) rather than in writing the files.
    static bool unpackArchive(const std::string& storage, const std::string& archive,
                              const std::atomic<bool>* stop = nullptr, bool* damaged = nullptr);

    // One entry's archive fetched into `storage` (ending in "/") on the calling thread, resuming
    // a leftover: the update thread's download step, open so that the transfer can be timed by
    // itself. Its errors and progress are queued as during an update.
    bool download(const std::string& storage, const UpdateEntry& entry);

private:
    struct Message {
        enum Kind { kError, kProgress, kVersion, kSuccess } kind;
        int value;
        std::string text;
    };

    void post(Message::Kind kind, int value, const std::string& text = std::string());
    void run(std::string storage);
    void handle(const Message& message);

    static size_t writeChunk(char* data, size_t size, size_t count, void* manager);
    static int transferProgress(void* manager, long long total, long long now, long long,
                                long long);

    std::vector<UpdateEntry> pending;
    std::mutex pendingLock;
    long long resumeBase;
    std::vector<char> writeBuffer;
    size_t writeFill;
    FILE* archiveFile;
    bool writeFailed;
    void* transfer;
    std::string storagePath;
    std::string versionFileUrl;
    Helper* helper;
    std::thread worker;
    std::atomic<bool> running;
    std::atomic<bool> stopping;
    unsigned int connectionTimeout;
    long versionFetchLimit;
    AssetsManagerDelegateProtocol* delegate;
    std::string applicationVersion;
    std::map<int, int> scriptHandlers;

    std::mutex queueLock;
    std::vector<Message> queue;
    std::atomic<double> speed;
    std::atomic<int> percent;
};

}  // namespace extension
}  // namespace cocos2d

#endif
