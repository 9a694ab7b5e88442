/*
 * Creates sprites, masked nodes and animations from names or URLs and downloads what is not on
 * disk yet. A create call asks isExist and getSavePath for a local file; failing that, it returns
 * a placeholder at once and wait files it in m_waiting under its URL, where the first entry starts
 * the request. finishDownload later takes that list out of the map and updates the nodes in it.
 * Separately, addDownloadFile and then beginDownload fetch a batch with one progress and one
 * completion handler, ending in endBatch. The root URL must be set first, as it is part of every
 * address built from a name.
 */
#include "CCGameTools.h"

#include <unistd.h>

#include <cmath>
#include <cstring>

#include "CCActionInterval.h"
#include "CCAnimate.h"
#include "CCClippingNode.h"
#include "CCClock.h"
#include "CCCommon.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLuaEngine.h"
#include "CCPathGuard.h"
#include "CCScheduler.h"
#include "CCSpriteFrameCache.h"
#include "FileTools.h"
#include "GraySprite.h"
#include "MySprite.h"
#include "ZipArchive.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// This is a sprite frame name, not a file: createMaskSprite passes it with isFrame set, so its
// sheet must be in the sprite frame cache for the placeholder to show.
const char* kMaskPlaceholderFrame = "nd400.png";
const float kMaskAlphaThreshold = 0.05f;

bool endsWith(const std::string& s, const char* tail) {
    // The length is tested first, because s.size() - n would wrap round for a string shorter than
    // the tail.
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool isFullUrl(const std::string& s) {
    return s.find("http://") != std::string::npos || s.find("https://") != std::string::npos;
}

// The last path component with its "/" ("/pic.png"), or "/" + the whole name.
std::string lastComponent(const std::string& s) {
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? "/" + s : s.substr(slash);
}

CCLuaStack* scriptStack() {
    // The result is null when no engine is installed or the engine is not the Lua one; callers
    // then skip the script call.
    CCLuaEngine* engine =
        dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    return engine ? engine->getLuaStack() : nullptr;
}

void scaleToSize(CCNode* node, const CCSize& size) {
    const CCSize& content = node->getContentSize();
    // A zero in either dimension of the size means that the natural size is kept, and the test of
    // the content avoids a division by zero. The axes are scaled apart: a 200x100 picture asked
    // for at 50x50 gets 0.25 and 0.5.
    if (size.width != 0 && size.height != 0 && content.width > 0 && content.height > 0) {
        node->setScaleX(size.width / content.width);
        node->setScaleY(size.height / content.height);
    }
}

}  // namespace

CCGameTools::CCGameTools()
    : m_progressHandler(0),
      m_completionHandler(0),
      m_finished(0),
      m_startMs(0),
      m_finishedBytes(0) {}

CCGameTools::~CCGameTools() {
    // Gives back the references still held: the one wait took on each node, and the one each batch
    // request was created with.
    for (auto& entry : m_waiting) {
        for (DownloadNode& node : entry.second)
            node.node->release();
    }
    for (CCHttpRequest* r : m_batchRequests)
        r->release();
}

CCGameTools* CCGameTools::getInstance() {
    static CCGameTools* s_shared = [] {
        CCGameTools* tools = new CCGameTools();
        tools->init();
        return tools;
    }();
    return s_shared;
}

void CCGameTools::installDownloadPaths() {
    // The client gets its target from the same getSavePath that finishDownload and batchCallback
    // use, so a file is looked for where it was saved. The instance is asked at call time, so a
    // root URL set later still counts.
    CCHttpClient::setDownloadPathResolver(
        [](const std::string& url, std::string* root, std::string* path) {
            *root = FileTools::sharedFileTools()->getDownloadDir();
            *path = CCGameTools::getInstance()->getSavePath(url.c_str());
            return true;
        });
}

std::string CCGameTools::downloadDir() const {
    return FileTools::sharedFileTools()->getDownloadDir();
}

void CCGameTools::setRootUrl(const char* url) {
    m_rootUrl = url ? url : "";
    if (!m_rootUrl.empty() && m_rootUrl.back() != '/')
        m_rootUrl += "/";
}

// Where a name or URL lives locally. D is the download directory, R the root URL.
// 1. An empty name gives D.
// 2. A full URL (http:// or https://) longer than R: below R it keeps its path relative to R
//    (D + "/" + the rest); elsewhere D + its last component ("D/pic.png").
// 3. A name the search paths resolve gives that file.
// 4. With a directory hint that has a folder, that folder + "/" + the name, when the name has
//    no folder of its own.
// 5. Otherwise D + "/" + the name.
std::string CCGameTools::getSavePath(const char* name, const char* directoryHint) {
    std::string d = downloadDir();
    std::string n = name ? name : "";
    std::string hint = directoryHint ? directoryHint : "";
    if (n.empty())
        return d;
    if (isFullUrl(n) && n.size() > m_rootUrl.size()) {
        if (!m_rootUrl.empty() && n.compare(0, m_rootUrl.size(), m_rootUrl) == 0)
            return d + "/" + n.substr(m_rootUrl.size());
        return d + lastComponent(n);
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::string full = files->fullPathForFilename(n.c_str());
    // The file utilities hand back the bare name when the search finds nothing, so only an
    // absolute path to an existing file counts as resolved.
    if (!full.empty() && full[0] == '/' && files->isFileExist(full))
        return full;
    size_t hintSlash = hint.rfind('/');
    // For example, the hint "ui/list.plist" and the name "a.plist" give "ui/a.plist"; the download
    // directory is not put in front.
    if (hintSlash != std::string::npos && n.find('/') == std::string::npos)
        return hint.substr(0, hintSlash) + "/" + n;
    return d + "/" + n;
}

bool CCGameTools::unpackDownloaded(const std::string& savePath) {
    size_t slash = savePath.rfind('/');
    // The archive's own folder is the one passed on: "D/ui/a.zip" is unpacked with "D/ui".
    std::string dir = slash == std::string::npos ? downloadDir() : savePath.substr(0, slash);
    return ZipArchive::unpack(savePath, dir, downloadDir(), true);
}

// This is more than a test: a name with a folder has that folder created in the cache, and a zip
// that is found is unpacked on every call. Calling it therefore touches the disk.
bool CCGameTools::isExist(const char* name) {
    std::string n = name ? name : "";
    // An empty name counts as present, so downloadFile and addDownloadFile request nothing for it.
    if (n.empty())
        return true;
    FileTools* tools = FileTools::sharedFileTools();
    if (n.compare(0, 4, "http") == 0) {
        // Where the download of this URL is saved (below the root URL: its relative path).
        std::string path = getSavePath(n.c_str());
        std::string dir = downloadDir();
        // A URL with ".." in its path could lead out of the download directory; such a path counts
        // as absent even when a file is there.
        return CCPathGuard::isInside(dir, path) && access(path.c_str(), R_OK) == 0;
    }

    size_t slash = n.rfind('/');
    if (slash != std::string::npos) {
        // createDir is relative to the storage directory: the cache's own name goes first.
        std::string storage = tools->getStorageDir();
        // With storage "/s" and the download directory "/s/cache", position 3 leaves "cache", so
        // "ui/a.png" creates "cache/ui". The minimum keeps the position inside the string, since
        // substr throws beyond its end.
        std::string cacheName =
            downloadDir().substr(std::min(storage.size() + 1, downloadDir().size()));
        tools->createDir((cacheName + "/" + n.substr(0, slash)).c_str());
    }
    std::string path = getSavePath(n.c_str());
    bool cached = false;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::string full = files->fullPathForFilename(n.c_str());
    if (!(full.size() > 0 && full[0] == '/' && files->isFileExist(full))) {
        cached = tools->isFileExistInCache(n.c_str());
        if (!cached)
            return false;
    }
    if (!endsWith(n, ".zip"))
        return true;
    // cached is set only when the search paths found nothing, so it tells which of the two places
    // holds the archive.
    std::string archive = cached ? downloadDir() + "/" + n : full;
    size_t archiveSlash = archive.rfind('/');
    // The result of unpacking is the answer, so an archive that cannot be unpacked counts as
    // missing and can be downloaded again.
    return ZipArchive::unpack(archive, archive.substr(0, archiveSlash), downloadDir(), false);
}

template <class T>
T* CCGameTools::placeholderSprite(const char* placeholder, const CCSize& size) {
    std::string p = placeholder ? placeholder : "";
    T* sprite = nullptr;
    // "0" asks for an empty sprite of the given size. That size is not lost: finishDownload reads
    // it back from the sprite and scales the picture to it. Other placeholders keep their own
    // size.
    if (p == "0") {
        sprite = T::create();
        if (sprite)
            sprite->setContentSize(size);
        return sprite;
    }
    const std::string& file = p.empty() ? m_tempFile : p;
    if (!file.empty())
        sprite = T::create(file.c_str());
    if (!sprite) {
        if (!file.empty())
            CCLog("placeholder %s cannot be loaded; an empty sprite waits instead", file.c_str());
        // This sprite has no size, which tells finishDownload to leave the picture at its natural
        // size.
        sprite = T::create();
    }
    return sprite;
}

// Serves the plain, MySprite and GraySprite creators alike: the name is looked for on disk, the
// URL is what gets downloaded and the key to wait under. createSpriteWithUrl passes the same text
// for both.
template <class T>
T* CCGameTools::spriteFor(const std::string& name, const std::string& url, const char* placeholder,
                          const CCSize& size, bool logUrl) {
    std::string p = placeholder ? placeholder : "";
    // The first real placeholder ever passed becomes the default for later calls that name none.
    // It is remembered even if this call finds its file and needs no placeholder.
    if (m_tempFile.empty() && !p.empty() && p != "0")
        m_tempFile = p;
    if (isExist(name.c_str())) {
        if (logUrl)
            CCLog("createSpriteWithUrl!!!");
        T* sprite = T::create(getSavePath(name.c_str()).c_str());
        if (sprite) {
            scaleToSize(sprite, size);
            return sprite;
        }
        // A file that is present but does not load falls through to the download path, which
        // replaces a damaged copy.
        CCLog("%s cannot be loaded; it is downloaded again", name.c_str());
    }
    T* sprite = placeholderSprite<T>(placeholder, size);
    if (!sprite)
        return nullptr;
    DownloadNode entry;
    entry.node = sprite;
    wait(url, entry);
    return sprite;
}

// The node joins the URL's waiting list (once); the first one starts the download.
void CCGameTools::wait(const std::string& url, const DownloadNode& entry) {
    // A URL already in the map has a request under way, so the node only joins the list and no
    // second request is sent.
    auto it = m_waiting.find(url);
    if (it != m_waiting.end()) {
        for (const DownloadNode& waiting : it->second) {
            if (waiting.node == entry.node)
                return;
        }
        entry.node->retain();
        it->second.push_back(entry);
        return;
    }
    // An address equal to the root means that the name was empty. The node is neither retained nor
    // listed, and the placeholder simply stays.
    if (url.empty() || url == m_rootUrl) {
        CCLog("Please set download url");
        return;
    }
    // Nodes from the create functions are autoreleased, so without this reference one that is not
    // yet in the scene would be gone before its file arrives. finishDownload or the destructor
    // gives it back.
    entry.node->retain();
    m_waiting[url].push_back(entry);
    // The entry is listed before the request starts, so the answer finds it. The first entry's
    // kind picks the callback, but that affects only log texts; finishDownload treats each node by
    // its own kind.
    startDownload(url, entry.kind == DownloadNode::kAnimation);
}

void CCGameTools::startDownload(const std::string& url, bool animation) {
    if (url.empty()) {
        CCLog("Please set download url");
        return;
    }
    CCHttpRequest* request = new CCHttpRequest();
    request->setRequestType(CCHttpRequest::kHttpDownload);
    request->setUrl(url.c_str());
    request->setResponseCallback(this, animation
                                           ? httpresponse_selector(CCGameTools::downloadAniCallback)
                                           : httpresponse_selector(CCGameTools::downloadCallback));
    CCHttpClient::getInstance()->send(request);
    // The client holds its own reference while the request is in flight; this drops the one from
    // creation.
    request->release();
}

CCSprite* CCGameTools::createSprite(const char* name) {
    return createSprite(name, "", CCSizeZero);
}

CCSprite* CCGameTools::createSprite(const char* name, const char* placeholder) {
    return createSprite(name, placeholder, CCSizeZero);
}

CCSprite* CCGameTools::createSprite(const char* name, const char* placeholder, const CCSize& size) {
    std::string n = name ? name : "";
    return spriteFor<CCSprite>(n, m_rootUrl + n, placeholder, size, false);
}

CCSprite* CCGameTools::createSpriteWithUrl(const char* url, const char* placeholder) {
    return createSpriteWithUrl(url, placeholder, CCSizeZero);
}

CCSprite* CCGameTools::createSpriteWithUrl(const char* url, const char* placeholder,
                                           const CCSize& size) {
    std::string u = url ? url : "";
    return spriteFor<CCSprite>(u, u, placeholder, size, true);
}

MySprite* CCGameTools::createMySprite(const char* name) {
    return createMySprite(name, "", CCSizeZero);
}

MySprite* CCGameTools::createMySprite(const char* name, const char* placeholder) {
    return createMySprite(name, placeholder, CCSizeZero);
}

MySprite* CCGameTools::createMySprite(const char* name, const char* placeholder,
                                      const CCSize& size) {
    std::string n = name ? name : "";
    return spriteFor<MySprite>(n, m_rootUrl + n, placeholder, size, false);
}

GraySprite* CCGameTools::createGraySprite(const char* name, const char* placeholder,
                                          const CCSize& size) {
    std::string n = name ? name : "";
    return spriteFor<GraySprite>(n, m_rootUrl + n, placeholder, size, false);
}

// A clipping node (alpha threshold 0.05) whose stencil is the mask's sprite frame and whose one
// child is the content: the file, or (isFrame) a sprite frame of that name.
CCNode* CCGameTools::maskedNode(const std::string& content, const std::string& mask, bool isFrame) {
    // A missing frame or file is replaced by an empty sprite, for the stencil here and the content
    // below, so the clipping node still gets both parts.
    CCSprite* stencil = CCSprite::createWithSpriteFrameName(mask.c_str());
    if (!stencil) {
        CCLog("mask %s is not in the sprite frame cache", mask.c_str());
        stencil = CCSprite::create();
    }
    CCClippingNode* clip = CCClippingNode::create(stencil);
    if (!clip)
        return nullptr;
    clip->setAlphaThreshold(kMaskAlphaThreshold);
    CCSprite* sprite = isFrame ? CCSprite::createWithSpriteFrameName(content.c_str())
                               : CCSprite::create(content.c_str());
    if (!sprite)
        sprite = CCSprite::create();
    clip->addChild(sprite);
    return clip;
}

CCNode* CCGameTools::createMaskSprite(const char* name, const char* maskName) {
    std::string n = name ? name : "";
    std::string mask = maskName ? maskName : "";
    if (n.empty())
        return CCSprite::create();
    if (isExist(n.c_str()))
        return maskedNode(getSavePath(n.c_str()), mask, false);
    // This node is provisional: after the download finishDownload puts a new clipping node in its
    // parent and removes this one. A caller must not count on the returned pointer after that, and
    // must add the node to a parent for the exchange to take place.
    CCNode* node = maskedNode(kMaskPlaceholderFrame, mask, true);
    if (!node)
        return nullptr;
    DownloadNode entry;
    entry.node = node;
    // The mask's name travels with the entry, because the replacement is built from it later.
    entry.name = mask;
    entry.kind = DownloadNode::kMasked;
    wait(m_rootUrl + n, entry);
    return node;
}

CCAction* CCGameTools::actionWithFile(const char* plist, float delay) {
    std::string p = plist ? plist : "";
    if (p.empty())
        return nullptr;
    // The frames must be in the cache before the animation is built from the same list.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(p.c_str());
    return CCAnimate::createWithPlistFileName(p.c_str(), delay);
}

MySprite* CCGameTools::createAnimationSprite(const char* name) {
    return createAnimationSprite(name, "", "", 0, 0.1f);
}

MySprite* CCGameTools::createAnimationSprite(const char* name, const char* plist) {
    return createAnimationSprite(name, plist, "", 0, 0.1f);
}

MySprite* CCGameTools::createAnimationSprite(const char* name, const char* plist,
                                             const char* directoryHint) {
    return createAnimationSprite(name, plist, directoryHint, 0, 0.1f);
}

MySprite* CCGameTools::createAnimationSprite(const char* name, const char* plist,
                                             const char* directoryHint, int handler, float delay) {
    std::string n = name ? name : "";
    std::string list = plist ? plist : "";
    if (n.empty())
        return MySprite::create();
    // As with the placeholder file, the first frame list ever passed becomes the default for later
    // calls without one.
    if (m_tempPlist.empty() && !list.empty())
        m_tempPlist = list;
    if (list.empty())
        list = m_tempPlist;
    MySprite* sprite = MySprite::create();
    if (!sprite)
        return nullptr;
    if (isExist(n.c_str())) {
        std::string path = getSavePath(list.c_str(), directoryHint);
        if (CCAction* animate = actionWithFile(path.c_str(), delay))
            sprite->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(animate)));
        // With the file at hand the handler runs before this method returns, so the script sees
        // the sprite there first. After a download it runs from finishDownload instead, with the
        // same two arguments: the list's path and the sprite.
        if (handler > 0) {
            if (CCLuaStack* stack = scriptStack()) {
                stack->clean();
                stack->pushString(path.c_str());
                stack->pushCCObject(sprite, "CCSprite");
                stack->executeFunctionByHandler(handler, 2);
                stack->clean();
            }
        }
        return sprite;
    }
    // Meanwhile the temporary frame list plays, when there is one.
    if (!m_tempPlist.empty() &&
        CCFileUtils::sharedFileUtils()->isFileExist(
            CCFileUtils::sharedFileUtils()->fullPathForFilename(m_tempPlist.c_str()))) {
        if (CCAction* animate = actionWithFile(m_tempPlist.c_str(), delay))
            sprite->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(animate)));
    }
    // The directory hint is not stored in the entry: it counts only when the file is local, and
    // after a download the list is expected beside the downloaded file.
    DownloadNode entry;
    entry.node = sprite;
    entry.delay = delay;
    entry.name = list;
    entry.handler = handler;
    entry.kind = DownloadNode::kAnimation;
    wait(m_rootUrl + n, entry);
    return sprite;
}

MySprite* CCGameTools::createAllAnimationSprite(const char* name, const char* plist,
                                                const char* directoryHint, int handler,
                                                float delay) {
    // An empty name gives null here, where createAnimationSprite would return a bare sprite.
    if (!name || !*name)
        return nullptr;
    return createAnimationSprite(name, plist, directoryHint, handler, delay);
}

// True means that a request was started. False covers both a file that is already there and a root
// URL that is not set.
bool CCGameTools::downloadFile(const char* name) {
    std::string n = name ? name : "";
    if (isExist(n.c_str()))
        return false;
    if (m_rootUrl.empty()) {
        CCLog("Please set download url");
        return false;
    }
    startDownload(m_rootUrl + n, false);
    return true;
}

void CCGameTools::downloadCallback(CCHttpClient*, CCHttpResponse* response) {
    finishDownload(response, false);
}

void CCGameTools::downloadAniCallback(CCHttpClient*, CCHttpResponse* response) {
    finishDownload(response, true);
}

size_t CCGameTools::waitingCount(const std::string& url) const {
    // Looking up with find matters: operator[] would leave an empty list behind, and wait would
    // take that for a running request.
    auto it = m_waiting.find(url);
    return it == m_waiting.end() ? 0 : it->second.size();
}

// Hands the downloaded file to every node waiting for its URL, or lets them go on failure.
void CCGameTools::finishDownload(CCHttpResponse* response, bool animation) {
    if (!response || !response->getHttpRequest()) {
        CCLog("download failed3");
        return;
    }
    std::string url = response->getHttpRequest()->getUrl();
    std::vector<DownloadNode> waiting;
    auto it = m_waiting.find(url);
    if (it != m_waiting.end()) {
        // The list is taken out before anything is done with it. Script handlers called below may
        // create sprites for the same URL and change m_waiting, and after a failure the next
        // request for the URL can start afresh.
        waiting.swap(it->second);
        m_waiting.erase(it);
    }
    bool masked = !waiting.empty() && waiting.front().kind == DownloadNode::kMasked;
    std::string path = getSavePath(url.c_str());

    if (response->getResponseCode() != 200) {
        if (animation)
            CCLog("download failed");
        else if (masked)
            CCLog("download failed1");
        else
            CCLog("download failed1 %s", url.c_str());
    } else if (!response->isDownloadSucceed()) {
        CCLog(animation ? "download failed" : "download failed2");
    } else {
        // The archive is unpacked before the nodes are served, because an animation's frame list
        // may come out of it.
        if (endsWith(path, ".zip"))
            unpackDownloaded(path);
        CCSprite* loaded = nullptr;
        for (DownloadNode& entry : waiting) {
            if (entry.kind == DownloadNode::kSprite) {
                // One sprite is loaded for the whole list, and the waiting sprites share its
                // texture. If it cannot be loaded, they keep their placeholders.
                if (!loaded)
                    loaded = CCSprite::create(path.c_str());
                CCSprite* sprite = dynamic_cast<CCSprite*>(entry.node);
                if (!loaded || !sprite)
                    continue;
                // The sprite keeps the size its placeholder had: an empty one of 100x50 that
                // receives a 200x200 picture gets the scales 0.5 and 0.25. A scale the caller has
                // already set is left alone, and a width of 0 means the natural size.
                CCSize before = sprite->getContentSize();
                bool unscaled = sprite->getScaleX() == 1 && sprite->getScaleY() == 1;
                sprite->setTexture(loaded->getTexture());
                sprite->setTextureRect(loaded->getTextureRect());
                CCSize now = sprite->getContentSize();
                if (before.width != 0 && unscaled && now.width > 0 && now.height > 0) {
                    sprite->setScaleX(before.width / now.width);
                    sprite->setScaleY(before.height / now.height);
                }
            } else if (entry.kind == DownloadNode::kMasked) {
                CCNode* old = entry.node;
                CCNode* parent = old->getParent();
                // Without a parent there is no place to put the replacement, so the placeholder
                // stays as it is.
                if (!parent)
                    continue;
                CCNode* replacement = maskedNode(path, entry.name, false);
                if (!replacement)
                    continue;
                // Only scale, position, order and tag move to the new node; other children or
                // running actions of the old one are not carried over. The old node outlives its
                // removal through the list's reference.
                replacement->setScaleX(old->getScaleX());
                replacement->setScaleY(old->getScaleY());
                replacement->setPosition(old->getPosition());
                parent->addChild(replacement, old->getZOrder(), old->getTag());
                old->removeFromParentAndCleanup(true);
            } else {
                size_t slash = path.rfind('/');
                // The list is taken from the folder of the download: "D/ui/hero.zip" with
                // "hero.plist" gives "D/ui/hero.plist".
                std::string list = path.substr(0, slash + 1) + entry.name;
                // Ends the temporary animation, and with it any other action the caller has
                // started on the sprite.
                entry.node->stopAllActions();
                if (CCAction* animate = actionWithFile(list.c_str(), entry.delay))
                    entry.node->runAction(
                        CCRepeatForever::create(static_cast<CCActionInterval*>(animate)));
                if (entry.handler > 0) {
                    if (CCLuaStack* stack = scriptStack()) {
                        stack->clean();
                        stack->pushString(list.c_str());
                        stack->pushCCObject(entry.node, "CCSprite");
                        stack->executeFunctionByHandler(entry.handler, 2);
                        stack->clean();
                    }
                }
            }
        }
    }
    // Success and failure both end here, which balances the retain in wait.
    for (DownloadNode& entry : waiting)
        entry.node->release();
}

void CCGameTools::addDownloadFile(const char* name) {
    std::string n = name ? name : "";
    // Files already present are left out, so the progress counts only what has to be fetched.
    if (n.empty() || isExist(n.c_str()))
        return;
    m_batch.push_back(n);
}

void CCGameTools::beginDownload(int progressHandler, int completionHandler, bool test) {
    m_progressHandler = progressHandler;
    m_completionHandler = completionHandler;
    m_finished = 0;
    m_finishedBytes = 0;
    m_startMs = static_cast<long long>(CCClock::nowMilliseconds());
    if (m_batch.empty()) {
        // With nothing to fetch, the completion handler is called with true before this method
        // returns.
        if (m_completionHandler)
            endBatch(true);
        m_progressHandler = m_completionHandler = 0;
        return;
    }
    // Asked of the scheduler each time, not remembered: whoever clears everything scheduled
    // takes the tick with it, and the next batch must bring it back.
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    if (!scheduler->isScheduledForTarget(schedule_selector(CCGameTools::batchTick), this))
        scheduler->scheduleSelector(schedule_selector(CCGameTools::batchTick), this, 0, false);
    // endBatch does not touch the requests, so those of the previous batch are still held and are
    // given back here.
    for (CCHttpRequest* r : m_batchRequests)
        r->release();
    m_batchRequests.clear();
    for (const std::string& name : m_batch) {
        CCHttpRequest* request = new CCHttpRequest();
        request->setRequestType(CCHttpRequest::kHttpDownload);
        request->setUrl((m_rootUrl + name).c_str());
        request->setTag("1");
        request->setResponseCallback(this, httpresponse_selector(CCGameTools::batchCallback));
        m_batchRequests.push_back(request);
    }
    // In a test the requests are built and the tick is scheduled, but nothing is sent.
    if (test)
        return;
    for (CCHttpRequest* request : m_batchRequests)
        CCHttpClient::getInstance()->send(request);
}

// Progress: the finished share plus the share of the file on the wire; speed in bytes per
// millisecond since the start, truncated to one decimal and passed as an unsigned integer.
void CCGameTools::batchTick(float) {
    if (!m_progressHandler || m_batch.empty())
        return;
    double total = static_cast<double>(m_batch.size());
    double current = 0, received = 0, expected = 0;
    for (CCHttpRequest* request : m_batchRequests) {
        // Only the first request that reports a transfer is counted. When the expected size is 0
        // its share is 0, though its bytes still enter the speed.
        if (CCHttpClient::getInstance()->getTransferProgress(request, &received, &expected)) {
            current = expected > 0 ? received / expected : 0;
            break;
        }
    }
    // With four files, one finished and the next half received, this is (1 + 0.5) / 4 = 0.375. The
    // cap holds should a finished file still be reported as on the wire.
    double fraction = (m_finished + current) / total;
    if (fraction > 1)
        fraction = 1;
    long long elapsed = static_cast<long long>(CCClock::nowMilliseconds()) - m_startMs;
    double speed = elapsed > 0 ? (m_finishedBytes + received) / static_cast<double>(elapsed) : 0;
    // For example, 5000 bytes in 1350 ms are about 3.70, cut to 3.7, and the script receives 3.
    unsigned int shown = static_cast<unsigned int>(std::floor(speed * 10) / 10);
    if (CCLuaStack* stack = scriptStack()) {
        stack->clean();
        stack->pushFloat(static_cast<float>(fraction));
        stack->pushInt(static_cast<int>(shown));
        stack->executeFunctionByHandler(m_progressHandler, 2);
        stack->clean();
    }
}

void CCGameTools::batchCallback(CCHttpClient*, CCHttpResponse* response) {
    if (!response || !response->getHttpRequest())
        return;
    std::string url = response->getHttpRequest()->getUrl();
    if (!response->isDownloadSucceed()) {
        CCLog("download failed2222--%s", url.c_str());
        // One failed file ends the whole batch. endBatch empties m_batch, so a file that arrives
        // afterwards matches no name and is ignored.
        endBatch(false);
        return;
    }
    std::string component = lastComponent(url);
    bool belongs = false;
    for (const std::string& name : m_batch) {
        if (lastComponent(name) == component)
            belongs = true;
    }
    if (!belongs)
        return;
    ++m_finished;
    m_finishedBytes += static_cast<double>(response->getResponseData()->size());
    std::string path = getSavePath(url.c_str());
    if (endsWith(path, ".zip"))
        unpackDownloaded(path);
    // m_batch keeps its full length until endBatch, so its size is still the total here.
    if (m_finished >= m_batch.size())
        endBatch(true);
}

void CCGameTools::endBatch(bool succeeded) {
    // The handler is copied and the batch state cleared before the script runs, since the script
    // may add files and begin the next batch from inside the handler. Clearing afterwards would
    // wipe that new batch.
    int completion = m_completionHandler;
    m_batch.clear();
    m_progressHandler = 0;
    m_completionHandler = 0;
    CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        schedule_selector(CCGameTools::batchTick), this);
    if (completion) {
        if (CCLuaStack* stack = scriptStack()) {
            stack->clean();
            stack->pushBoolean(succeeded);
            stack->executeFunctionByHandler(completion, 1);
            stack->clean();
        }
    }
}
