// CCGameTools: sprites, touch sprites, grey, masked and animated sprites whose images need not
// be installed yet. A file that is there locally gives its sprite at once; otherwise a
// placeholder comes back at once, the file is downloaded from the root URL into the download
// cache, and every node waiting for it gets the image when it arrives (one download per URL).
// Also batch downloads with progress and completion handlers, unpacking of downloaded zip
// archives, and where a URL or resource name is stored locally.
#ifndef __CC_GAME_TOOLS_H__
#define __CC_GAME_TOOLS_H__

#include <map>
#include <string>
#include <vector>

#include "CCNode.h"
#include "CCSprite.h"
#include "HttpClient.h"

class MySprite;
class GraySprite;

namespace cocos2d {
class CCAction;
}

// A node waiting for a download. The node is retained while it waits.
struct DownloadNode {
    enum Kind { kSprite, kMasked, kAnimation };
    cocos2d::CCNode* node = nullptr;
    float delay = 0;
    std::string name;  // masked: the mask's frame name; animation: the frame list
    int first = 0;
    int handler = 0;  // animation: the script handler called with the frame list and the sprite
    Kind kind = kSprite;
};

class CCGameTools : public cocos2d::CCNode {
public:
    CCGameTools();
    virtual ~CCGameTools();

    static CCGameTools* getInstance();
    // Gives the HTTP client the save paths of downloads (getSavePath of the shared instance,
    // inside the download directory). The application calls it at launch.
    static void installDownloadPaths();

    // Kept ending in "/" unless empty.
    void setRootUrl(const char* url);
    const std::string& getRootUrl() const { return m_rootUrl; }
    void setTempFile(const char* file) { m_tempFile = file ? file : ""; }
    void setTempPlist(const char* plist) { m_tempPlist = plist ? plist : ""; }

    // The local path of a name or URL (see the rules in CCGameTools.cpp).
    std::string getSavePath(const char* name, const char* directoryHint = "");
    // Whether the name or URL is available locally; cached zip archives are unpacked.
    bool isExist(const char* name);

    cocos2d::CCSprite* createSprite(const char* name);
    cocos2d::CCSprite* createSprite(const char* name, const char* placeholder);
    cocos2d::CCSprite* createSprite(const char* name, const char* placeholder,
                                    const cocos2d::CCSize& size);
    cocos2d::CCSprite* createSpriteWithUrl(const char* url, const char* placeholder);
    cocos2d::CCSprite* createSpriteWithUrl(const char* url, const char* placeholder,
                                           const cocos2d::CCSize& size);
    MySprite* createMySprite(const char* name);
    MySprite* createMySprite(const char* name, const char* placeholder);
    MySprite* createMySprite(const char* name, const char* placeholder,
                             const cocos2d::CCSize& size);
    GraySprite* createGraySprite(const char* name, const char* placeholder,
                                 const cocos2d::CCSize& size);
    // The image clipped to the shape of the mask's sprite frame; while it downloads, the frame
    // "nd400.png" clipped. The node handed out is replaced in its parent when the image comes.
    cocos2d::CCNode* createMaskSprite(const char* name, const char* maskName);

    // A touch sprite running the frame animation of `plist` for ever (default: the temporary
    // plist, a delay of 0.1 s). When `name` is not available it is downloaded (a zip archive
    // is unpacked) and the animation starts then. The handler gets the frame list's path and
    // the sprite.
    MySprite* createAnimationSprite(const char* name);
    MySprite* createAnimationSprite(const char* name, const char* plist);
    MySprite* createAnimationSprite(const char* name, const char* plist, const char* directoryHint);
    MySprite* createAnimationSprite(const char* name, const char* plist, const char* directoryHint,
                                    int handler, float delay = 0.1f);
    // As createAnimationSprite; null for an empty name.
    MySprite* createAllAnimationSprite(const char* name, const char* plist,
                                       const char* directoryHint, int handler, float delay);
    // The animation of a frame list (its frames are added to the frame cache first).
    cocos2d::CCAction* actionWithFile(const char* plist, float delay);

    // Downloads root URL + name unless it is available; a downloaded zip is unpacked. True when
    // a download started.
    bool downloadFile(const char* name);
    void addDownloadFile(const char* name);
    bool isNeedDownload() const { return !m_batch.empty(); }
    void beginDownload(int progressHandler, int completionHandler, bool test = false);

    // Completion of single downloads (the HTTP client's native callbacks).
    void downloadCallback(cocos2d::extension::CCHttpClient* client,
                          cocos2d::extension::CCHttpResponse* response);
    void downloadAniCallback(cocos2d::extension::CCHttpClient* client,
                             cocos2d::extension::CCHttpResponse* response);

    // How many nodes wait for a URL (tests and tools).
    size_t waitingCount(const std::string& url) const;

private:
    template <class T>
    T* spriteFor(const std::string& name, const std::string& url, const char* placeholder,
                 const cocos2d::CCSize& size, bool logUrl);
    template <class T>
    T* placeholderSprite(const char* placeholder, const cocos2d::CCSize& size);
    void wait(const std::string& url, const DownloadNode& entry);
    void startDownload(const std::string& url, bool animation);
    void finishDownload(cocos2d::extension::CCHttpResponse* response, bool animation);
    bool unpackDownloaded(const std::string& savePath);
    cocos2d::CCNode* maskedNode(const std::string& file, const std::string& mask, bool isFrame);
    void batchCallback(cocos2d::extension::CCHttpClient* client,
                       cocos2d::extension::CCHttpResponse* response);
    void batchTick(float dt);
    void endBatch(bool succeeded);
    std::string downloadDir() const;

    std::string m_rootUrl;
    std::map<std::string, std::vector<DownloadNode>> m_waiting;
    std::string m_tempFile;
    std::string m_tempPlist;

    std::vector<std::string> m_batch;
    std::vector<cocos2d::extension::CCHttpRequest*> m_batchRequests;  // retained
    int m_progressHandler;
    int m_completionHandler;
    unsigned int m_finished;
    long long m_startMs;
    double m_finishedBytes;
};

#endif
