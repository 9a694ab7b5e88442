/*
 * Builds a figure whose walking and standing animations come from sprite sheets named after it.
 * create loads the sheets at once when the archive exists, and otherwise shows a placeholder and
 * asks for a download. An ArchiveWait, shared by the sprites that need the same URL, unpacks the
 * downloaded archive and calls loadSheets on them. That passes each plist to loadSheet, which
 * caches its frames and fills one slot of the base class, and then swaps the placeholder for the
 * standing animation. Frames must be cached before sheetAnimation runs, as it only looks them up.
 */
#include "MonsterSprite.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "CCActionInterval.h"
#include "CCAnimate.h"
#include "CCAnimation.h"
#include "CCDictionary.h"
#include "CCFileUtils.h"
#include "CCGameTools.h"
#include "CCSpriteFrameCache.h"
#include "FileTools.h"
#include "HttpClient.h"
#include "ZipArchive.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace Quill {

const char* const MonsterSprite::kPlaceholderSheet = "local/bz/bz00000_dj.plist";

const char* const MonsterSprite::kSheetSuffixes[20] = {
    "_zl_11.plist",   "_zl_11.pvr.ccz", "_zl_15.plist",   "_zl_15.pvr.ccz", "_zl_16.plist",
    "_zl_16.pvr.ccz", "_zl_17.plist",   "_zl_17.pvr.ccz", "_zl_18.plist",   "_zl_18.pvr.ccz",
    "_yd_01.plist",   "_yd_01.pvr.ccz", "_yd_05.plist",   "_yd_05.pvr.ccz", "_yd_06.plist",
    "_yd_06.pvr.ccz", "_yd_07.plist",   "_yd_07.pvr.ccz", "_yd_08.plist",   "_yd_08.pvr.ccz"};

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One download per archive: the first sprite that misses it starts the request, later ones
// join while it is on the wire (a download appends to its file, so a second transfer of the
// same archive would double it). Each sprite is kept alive until the response arrives.
class ArchiveWait : public CCObject {
public:
    // The wait registers itself at once, so a sprite created right after this one finds it and
    // sends no second request.
    explicit ArchiveWait(const std::string& url, const std::string& archive)
        : m_url(url), m_archive(archive) {
        inFlight()[m_url] = this;
    }
    virtual ~ArchiveWait() {
        // The map does not retain its entries, so a wait must take itself out before it dies or
        // find would return a dangling pointer.
        forget();
        for (MonsterSprite* sprite : m_sprites)
            sprite->release();
    }

    // The wait for a URL still on the wire, or null.
    static ArchiveWait* find(const std::string& url) {
        auto it = inFlight().find(url);
        return it == inFlight().end() ? nullptr : it->second;
    }

    void add(MonsterSprite* sprite) {
        // A sprite is kept once however often it is added, so its one retain matches the one
        // release in the destructor.
        for (MonsterSprite* waiting : m_sprites) {
            if (waiting == sprite)
                return;
        }
        sprite->retain();
        m_sprites.push_back(sprite);
    }

    void onResponse(CCHttpClient*, CCHttpResponse* response) {
        forget();  // a sprite made from here on asks anew
        std::string url =
            response && response->getHttpRequest() ? response->getHttpRequest()->getUrl() : m_url;
        std::string savePath = CCGameTools::getInstance()->getSavePath(url.c_str());
        std::string downloadDir = FileTools::sharedFileTools()->getDownloadDir();
        bool ok = response && response->isSucceed() && response->isDownloadSucceed();
        // Unpacking has to come before the loadSheets calls below, which need the files in place.
        if (ok && endsWith(savePath, ".zip")) {
            std::string dir = savePath.substr(0, savePath.rfind('/'));
            ZipArchive::unpack(savePath, dir, downloadDir, true);
        }
        if (!ok) {
            CCLog("file %s 下载失败, code=%d", url.c_str(),
                  response ? response->getResponseCode() : -1);
            // After a failure the sprites keep their placeholder. Their references are dropped
            // when the wait is destroyed, and a sprite created later sends a new request.
            return;
        }
        for (MonsterSprite* sprite : m_sprites) {
            // Only load a figure somebody still holds; the scripts may have dropped it.
            if (sprite->retainCount() > 1)
                sprite->loadSheets(m_archive);
        }
    }

private:
    static std::map<std::string, ArchiveWait*>& inFlight() {
        static std::map<std::string, ArchiveWait*> waits;
        return waits;
    }
    void forget() {
        auto it = inFlight().find(m_url);
        // The pointer is compared because a newer wait may have registered under the same URL
        // between this one's response and its destruction; that entry must stay.
        if (it != inFlight().end() && it->second == this)
            inFlight().erase(it);
    }

    std::string m_url;
    std::string m_archive;
    std::vector<MonsterSprite*> m_sprites;  // retained
};

// The slot of a sheet ("ms1001_yd_01.plist" → "yd_01") and the delay of its frames.
struct Slot {
    const char* key;
    void (MovingSprite::*set)(CCAction*);
    float delay;
};
// Five walking and five standing sheets are enough for eight directions each, because the
// right-hand ones are the left-hand ones mirrored. Standing frames are shown twice as long as
// walking frames.
const Slot kSlots[] = {
    {"yd_01", &MovingSprite::setWalkUpAction, 0.1f},
    {"yd_05", &MovingSprite::setWalkDownAction, 0.1f},
    {"yd_07", &MovingSprite::setWalkLeftAction, 0.1f},
    {"yd_08", &MovingSprite::setWalkUpAndLeftAction, 0.1f},
    {"yd_06", &MovingSprite::setWalkDownAndLeftAction, 0.1f},
    {"zl_11", &MovingSprite::setStandUpAction, 0.2f},
    {"zl_15", &MovingSprite::setStandDownAction, 0.2f},
    {"zl_17", &MovingSprite::setStandLeftAction, 0.2f},
    {"zl_18", &MovingSprite::setStandUpAndLeftAction, 0.2f},
    {"zl_16", &MovingSprite::setStandDownAndLeftAction, 0.2f},
};

// The frame names of a sheet, cut at their first ".", sorted.
std::vector<std::string> sheetFrameNames(const std::string& plist) {
    std::vector<std::string> names;
    std::string full = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist.c_str());
    CCDictionary* dict = CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(full);
    if (!dict)
        return names;
    CCDictionary* frames = dynamic_cast<CCDictionary*>(dict->objectForKey("frames"));
    CCArray* keys = frames ? frames->allKeys() : nullptr;
    for (unsigned int i = 0; keys && i < keys->count(); ++i) {
        CCString* key = dynamic_cast<CCString*>(keys->objectAtIndex(i));
        if (!key)
            continue;
        std::string name = key->getCString();
        // Only the part before the first "." is kept, so "a_01.png" gives "a_01", and
        // sheetAnimation adds ".png" again for the lookup.
        names.push_back(name.substr(0, name.find('.')));
    }
    // The create call hands over ownership, so the dictionary is released here, once its keys have
    // been copied into strings.
    dict->release();
    // Dictionary keys come in no useful order, and the sorted names set the playing order. The
    // comparison is by character, so numbers need leading zeros: "a_10" sorts before "a_2".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace

MonsterSprite::MonsterSprite() : m_placeholderAction(nullptr) {}

MonsterSprite::~MonsterSprite() {
    setPlaceholderAction(nullptr);
}

std::string MonsterSprite::kindFolder(const std::string& name) {
    if (name.size() < 2)
        return "";
    std::string prefix;
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // the bytes of non-ASCII names can be.
    for (int i = 0; i < 2; ++i)
        prefix += (char)tolower((unsigned char)name[i]);
    if (prefix == "bz")
        return "bz/";
    if (prefix == "ms")
        return "ms/";
    if (prefix == "mj")
        return "tx/";
    if (prefix == "wz")
        return "wz/";
    return "";
}

// The sprite is returned in either case and may still be showing the placeholder. The name
// "ms1001" gives the archive path "ms/ms1001.zip", used both for the local check and, after the
// root URL, for the download.
MonsterSprite* MonsterSprite::create(const char* name, int facing) {
    MonsterSprite* sprite = new MonsterSprite();
    if (!sprite->initMonster(facing)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    std::string figure = name ? name : "";
    std::string archive = kindFolder(figure) + figure + ".zip";
    if (!figure.empty() && CCGameTools::getInstance()->isExist(archive.c_str())) {
        sprite->loadSheets(archive);
    } else {
        sprite->showPlaceholder();
        sprite->requestArchive(archive);
    }
    return sprite;
}

bool MonsterSprite::initMonster(int facing) {
    if (!initMovingSprite())
        return false;
    // The figure starts out standing. The facing is only stored here; loadSheets shows it once the
    // standing slots are filled.
    m_actionState = 0;
    m_stopState = facing;
    return true;
}

CCAction* MonsterSprite::sheetAnimation(const std::string& plist, float delay) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCArray* frames = CCArray::create();
    for (const std::string& name : sheetFrameNames(plist)) {
        CCSpriteFrame* frame = cache->spriteFrameByName((name + ".png").c_str());
        // A frame missing from the cache is skipped, which shortens the animation instead of
        // failing it.
        if (frame)
            frames->addObject(frame);
    }
    if (frames->count() == 0)
        return nullptr;
    CCAnimation* animation = CCAnimation::createWithSpriteFrames(frames, delay);
    CCAnimate* animate = CCAnimate::create(animation);
    return animate ? CCRepeatForever::create(animate) : nullptr;
}

void MonsterSprite::showPlaceholder() {
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kPlaceholderSheet);
    CCAction* placeholder = sheetAnimation(kPlaceholderSheet, 0.2f);
    std::vector<std::string> names = sheetFrameNames(kPlaceholderSheet);
    if (placeholder) {
        // runAction returns the action it was given, so the member refers to the running
        // placeholder and loadSheets can stop exactly that one.
        placeholder->setTag(kMovingSpriteActionTag);
        setPlaceholderAction(runAction(placeholder));
    }
    if (!names.empty()) {
        CCSprite* first = CCSprite::createWithSpriteFrameName((names.front() + ".png").c_str());
        // The sprite was initialised without a picture and has no size of its own yet, so it takes
        // the size of the placeholder's first frame.
        if (first)
            setContentSize(first->getContentSize());
    }
}

void MonsterSprite::requestArchive(const std::string& archivePath) {
    std::string url = CCGameTools::getInstance()->getRootUrl() + archivePath;
    // A request for this URL is already running, so the sprite only joins its waiting list.
    if (ArchiveWait* waiting = ArchiveWait::find(url)) {
        waiting->add(this);
        return;
    }
    ArchiveWait* wait = new ArchiveWait(url, archivePath);
    wait->add(this);
    CCHttpRequest* request = new CCHttpRequest();
    request->setRequestType(CCHttpRequest::kHttpDownload);
    request->setUrl(url.c_str());
    request->setUserData(this);
    request->setResponseCallback(wait, httpresponse_selector(ArchiveWait::onResponse));
    wait->release();  // the request holds it until its response has been handed out
    CCHttpClient::getInstance()->send(request);
    // The client holds its own reference to a request it has been sent, so the local one can go.
    request->release();
}

void MonsterSprite::loadSheet(const std::string& plist) {
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.c_str());
    m_loadedSheets.push_back(plist);
    // The slot key is what lies between the first "_" of the bare file name and the next ".". The
    // placeholder's "bz00000_dj.plist" gives "dj", which matches no slot, so such a sheet is
    // cached and recorded but fills nothing.
    std::string file =
        plist.substr(plist.rfind('/') == std::string::npos ? 0 : plist.rfind('/') + 1);
    size_t underscore = file.find('_');
    std::string key = underscore == std::string::npos ? "" : file.substr(underscore + 1);
    key = key.substr(0, key.find('.'));
    for (const Slot& slot : kSlots) {
        if (key == slot.key) {
            CCAction* animation = sheetAnimation(plist, slot.delay);
            // A sheet without usable frames leaves the slot as it was.
            if (animation)
                (this->*slot.set)(animation);
            return;
        }
    }
}

void MonsterSprite::loadSheets(const std::string& archivePath) {
    size_t slash = archivePath.rfind('/');
    std::string archive = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
    // For "ms/ms1001.zip" the archive is "ms1001.zip" and the base "ms1001".
    std::string base = archive.substr(0, archive.rfind('.'));
    std::string dir = FileTools::sharedFileTools()->getDownloadDir();
    if (!dir.empty() && dir.back() != '/')
        dir += "/";
    std::vector<std::string> entries;
    ZipArchive::listEntries(dir + archive, &entries);
    // Sorting makes the loading order independent of the order inside the archive. If two sheets
    // have the same slot key, the later name wins.
    std::sort(entries.begin(), entries.end());
    bool listed = false;
    for (const std::string& entry : entries) {
        listed = true;
        if (endsWith(entry, ".plist"))
            loadSheet(entry);
    }
    // When the archive lists no entries, the sheet names are built from the figure's name, such as
    // "ms/ms1001_zl_11.plist". Any listed entry, even one that is not a plist, rules this out.
    if (!listed) {
        for (const char* suffix : kSheetSuffixes) {
            std::string name = kindFolder(base) + base + suffix;
            // The texture names in the table are passed over; only sheets go to loadSheet.
            if (endsWith(name, "plist"))
                loadSheet(name);
        }
    }
    if (m_placeholderAction) {
        // The placeholder has to stop before the standing animation starts, since setStopAction
        // does not stop other actions and both would keep setting the sprite's frame.
        stopAction(m_placeholderAction);
        setPlaceholderAction(nullptr);
    }
    setStopAction(m_stopState);
}

}  // namespace Quill
