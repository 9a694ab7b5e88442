// GameUtils: the device and application services of the game. Its shared instance and the
// push-notification registration live here; the scripts' services join it.
#ifndef __GAME_UTILS_H__
#define __GAME_UTILS_H__

#include <string>

#include "BrightmoorConfig.h"

class GameUtils {
public:
    GameUtils();
    virtual ~GameUtils();

    // The shared instance, created on first use and never destroyed.
    static GameUtils* getInstance();

    // Registers the push-notification device token with the game's service: one plain HTTP GET
    // of pushRegistrationUrl(token), no handler, the result ignored. The token is the device
    // token's hexadecimal text; anything else is refused with a log line (it would change the
    // request's path).
    void setDeviceCode(const char* token);

    // setDeviceCode against another base address (tests run their own service).
    static void sendDeviceCode(const std::string& baseUrl, const std::string& token);

    // The push base address of the build settings + "/Push/setDeviceCode/platform/2/device_code/"
    // + token + "/".
    static std::string pushRegistrationUrl(const std::string& token,
                                           const std::string& baseUrl = BM_PUSH_BASE_URL);
};

#endif
