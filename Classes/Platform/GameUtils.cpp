/*
 * Connects the game to the machine it runs on: it registers a push token over HTTP, opens links in
 * an external program and maps a hardware model to a numeric code. Text handed in by callers is
 * checked before it is used: isHexToken guards the request path, and isOpenableUrl guards the
 * argument given to the opener. The address builder, the URL test and the code table are static
 * and work from their parameters alone, while getDeviceType collects the environment, the machine
 * name and the view's width for them. The remaining methods pass straight through to the engine.
 */
#include "GameUtils.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "BrightmoorConfig.h"
#include "CCCommon.h"
#include "CCDevice.h"
#include "CCEGLView.h"
#include "CCFileUtils.h"
#include "HttpClient.h"

using namespace cocos2d;
using namespace cocos2d::extension;

extern char** environ;

namespace {

const size_t kMaxTokenLength = 512;

bool isHexToken(const std::string& token) {
    // The empty token needs its own test, because the loop below would accept it without looking
    // at a single character.
    if (token.empty() || token.size() > kMaxTokenLength)
        return false;
    for (char c : token) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

}  // namespace

GameUtils::GameUtils() {}

GameUtils::~GameUtils() {}

GameUtils* GameUtils::getInstance() {
    static GameUtils* s_shared = new GameUtils();
    return s_shared;
}

std::string GameUtils::pushRegistrationUrl(const std::string& token, const std::string& baseUrl) {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/Push/setDeviceCode/platform/2/device_code/" + token + "/";
}

void GameUtils::setDeviceCode(const char* token) {
    sendDeviceCode(BM_PUSH_BASE_URL, token ? token : "");
}

void GameUtils::sendDeviceCode(const std::string& baseUrl, const std::string& t) {
    if (!isHexToken(t)) {
        CCLog("push registration refused: the device token is not hexadecimal");
        return;
    }
    CCHttpRequest* request = new CCHttpRequest();
    request->setRequestType(CCHttpRequest::kHttpGet);
    request->setUrl(pushRegistrationUrl(t, baseUrl).c_str());
    CCHttpClient::getInstance()->send(request);
    request->release();
}

namespace {

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, strlen(prefix), prefix) == 0;
}

}  // namespace

bool GameUtils::isOpenableUrl(const std::string& text) {
    // The text must begin with a letter, so something like "--help" cannot reach the opener as an
    // option.
    if (text.empty() || text.size() > 8192 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    // Something must follow the colon, so "mailto:" alone is refused.
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    // Unreserved, reserved and percent signs: nothing else may stand in a URL.
    static const char* const allowed = "-._~:/?#[]@!$&'()*+,;=%";
    for (size_t i = colon + 1; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && !strchr(allowed, c))
            return false;
    }
    return true;
}

bool GameUtils::openURL(const char* text) {
    std::string url = text ? text : "";
    if (!isOpenableUrl(url)) {
        CCLog("openURL: not a URL, nothing opened");
        return false;
    }
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        CCLog("openURL: xdg-open cannot be started");
        return false;
    }
    // The opener may run for a while (it can wait for the browser): reap it off the main thread.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::string GameUtils::getBundleVersion() {
    return CCFileUtils::sharedFileUtils()->getBundleInfoValue("CFBundleVersion");
}

std::string GameUtils::getPacketName() {
    return CCFileUtils::sharedFileUtils()->getBundleInfoValue("CFBundleIdentifier");
}

void GameUtils::setIdleTimerDisabled(bool disabled) {
    CCDevice::setKeepScreenOn(disabled);
}

void GameUtils::copy(const char* text) {
    CCDevice::setClipboardText(text ? text : "");
}

int GameUtils::deviceCodeFor(const std::string& model, float screenWidthPoints) {
    struct Row {
        const char* text;
        bool whole;
        int code;
    };
    // The first matching row wins, so the broad prefixes stand last: "iPhone3,1" stops at
    // "iPhone3" with 103, while "iPhone6,1" passes every numbered row and ends at "iPhone" with
    // 500. A new specific row must go above them.
    static const Row rows[] = {
        {"iFPGA", true, 600},    {"iPhone1,1", true, 100}, {"iPhone1,2", true, 101},
        {"iPhone2", false, 102}, {"iPhone3", false, 103},  {"iPhone4", false, 104},
        {"iPhone5", false, 105}, {"iPod1", false, 200},    {"iPod2", false, 201},
        {"iPod3", false, 202},   {"iPod4", false, 203},    {"iPad1", false, 300},
        {"iPad2", false, 301},   {"iPad3", false, 302},    {"AppleTV2", false, 400},
        {"iPhone", false, 500},  {"iPod", false, 501},     {"iPad", false, 502},
    };
    for (const Row& row : rows) {
        if (row.whole ? model == row.text : startsWith(model, row.text))
            return row.code;
    }
    // Besides "x86_64", a model ending in "86" such as "i386" or "i686" counts. With a width of
    // 640 it gives 2, with 1024 it gives 3.
    bool simulator =
        model == "x86_64" || (model.size() >= 2 && model.compare(model.size() - 2, 2, "86") == 0);
    if (simulator)
        return screenWidthPoints < 768 ? 2 : 3;
    return 0;
}

int GameUtils::getDeviceType() {
    std::string model;
    // A variable that is set but empty still overrides the machine name. An empty model, also the
    // result when uname fails, matches no row and gives 0.
    if (const char* forced = getenv("BRIGHTMOOR_DEVICE_MODEL")) {
        model = forced;
    } else {
        struct utsname name;
        if (uname(&name) == 0)
            model = name.machine;
    }
    // Without a view the width stays 0, which puts a simulator model in the narrow class, code 2.
    float width = 0;
    if (CCEGLView* view = CCEGLView::sharedOpenGLView())
        width = view->getFrameSize().width;
    return deviceCodeFor(model, width);
}
