// GameUtils: the device and application services of the game: links, the bundle's version and
// identifier, the idle timer, the clipboard, the device code, and the push-notification
// registration of the device token.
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

    // Opens the link with the desktop's opener (xdg-open, run directly, never through a shell)
    // when the text is a URL: a scheme, ":", and only characters a URL may hold. False for any
    // other text or when the opener cannot be started.
    bool openURL(const char* text);
    // CFBundleVersion / CFBundleIdentifier of the bundle's Info.plist; empty when absent.
    std::string getBundleVersion();
    std::string getPacketName();
    // True keeps the screen awake until false or the end of the process.
    void setIdleTimerDisabled(bool disabled);
    // The device code of the hardware model (BRIGHTMOOR_DEVICE_MODEL, else the machine name).
    int getDeviceType();
    // Puts the text on the clipboard.
    void copy(const char* text);

    // The code for a model identifier and a screen width in points (the table of device codes).
    static int deviceCodeFor(const std::string& model, float screenWidthPoints);
    // True when the text may be handed to the opener as a URL.
    static bool isOpenableUrl(const std::string& text);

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
