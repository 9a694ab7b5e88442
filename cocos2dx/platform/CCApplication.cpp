/*
 * Runs the game's main loop and answers questions about the platform and language. run() launches
 * the game, then on each pass calls the frame hook and the director's main loop and sleeps until
 * the next frame is due. It ends through quit(), the hook, the frame limit or directorDidEnd(),
 * which reports through a static flag because it has no object at hand.
 */
#include "CCApplication.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "CCClock.h"
#include "CCDirector.h"

NS_CC_BEGIN

CCApplication* CCApplication::sm_pSharedApplication = nullptr;
bool CCApplication::sm_bDirectorEnded = false;

void CCApplication::directorDidEnd() {
    sm_bDirectorEnded = true;
}

CCApplication::CCApplication()
    : m_dAnimationInterval(1.0 / 60.0), m_bQuit(false), m_bPacing(true), m_uFrameLimit(0) {
    CCAssert(!sm_pSharedApplication, "one application per process");
    sm_pSharedApplication = this;
}

CCApplication::~CCApplication() {
    // Only the registered object clears the pointer, so destroying another one leaves it in place.
    if (sm_pSharedApplication == this)
        sm_pSharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication() {
    CCAssert(sm_pSharedApplication, "no application object");
    return sm_pSharedApplication;
}

int CCApplication::run() {
    if (!applicationDidFinishLaunching())
        return 0;

    // Clears an end left over from an earlier run(). m_bQuit is not reset, so a quit() during the
    // launch stops the loop before its first pass.
    sm_bDirectorEnded = false;
    unsigned int passes = 0;
    int64_t nextFrame = CCClock::nowMicroseconds();
    while (!m_bQuit) {
        if (m_frameHook && !m_frameHook())
            break;
        // The hook itself may have called quit(); the director then gets no further pass.
        if (m_bQuit)
            break;

        CCDirector* director = CCDirector::sharedDirector();
        // The director's interval wins (it drops to 4 frames a second while paused).
        double interval = director->getAnimationInterval();
        director->mainLoop();
        ++passes;
        if (sm_bDirectorEnded)
            break;
        if (m_uFrameLimit && passes >= m_uFrameLimit)
            break;

        // A frozen clock would stand still while nextFrame kept growing, so the sleeps would get
        // longer with each pass.
        if (m_bPacing && !CCClock::isFrozen()) {
            // Counted from the previous deadline and not from now, so a sleep that ran over
            // shortens the next one. An interval of 1/60 adds 16666 microseconds.
            nextFrame += (int64_t)(interval * 1000000.0);
            int64_t now = CCClock::nowMicroseconds();
            // When late by up to 250000 microseconds, about 15 frames at 1/60, passes run without
            // sleep until the deadline is ahead again.
            if (nextFrame > now) {
                std::this_thread::sleep_for(std::chrono::microseconds(nextFrame - now));
            } else if (now - nextFrame > 250000) {
                nextFrame = now;  // far behind: do not try to catch up
            }
        }
    }
    return 0;
}

void CCApplication::setAnimationInterval(double interval) {
    m_dAnimationInterval = interval > 0 ? interval : 1.0 / 60.0;
}

ccLanguageType CCApplication::getCurrentLanguage() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string lang;
    for (const char* n : names) {
        // The first variable that is set and not empty decides, even if its language is unknown:
        // LC_ALL=C with LANG=de_DE gives English.
        const char* v = getenv(n);
        if (v && *v) {
            lang = v;
            break;
        }
    }
    // "pt_BR.UTF-8" becomes "pt".
    std::string code = lang.substr(0, 2);
    static const struct {
        const char* code;
        ccLanguageType type;
    } table[] = {
        {"zh", kLanguageChinese},   {"fr", kLanguageFrench},     {"it", kLanguageItalian},
        {"de", kLanguageGerman},    {"es", kLanguageSpanish},    {"nl", kLanguageDutch},
        {"ru", kLanguageRussian},   {"ko", kLanguageKorean},     {"ja", kLanguageJapanese},
        {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese}, {"ar", kLanguageArabic},
    };
    for (const auto& e : table) {
        if (code == e.code)
            return e.type;
    }
    return kLanguageEnglish;
}

TargetPlatform CCApplication::getTargetPlatform() {
    return kTargetLinux;
}

void CCApplication::setResourceRootPath(const std::string& rootResDir) {
    m_resourceRootPath = rootResDir;
    // An empty path stays empty, as a lone slash would mean the root of the file system.
    if (!m_resourceRootPath.empty() && m_resourceRootPath.back() != '/')
        m_resourceRootPath += '/';
}

const std::string& CCApplication::getResourceRootPath(void) {
    return m_resourceRootPath;
}

NS_CC_END
