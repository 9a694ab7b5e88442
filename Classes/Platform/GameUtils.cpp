#include "GameUtils.h"

#include <cctype>

#include "BrightmoorConfig.h"
#include "CCCommon.h"
#include "HttpClient.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

const size_t kMaxTokenLength = 512;

bool isHexToken(const std::string& token) {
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
