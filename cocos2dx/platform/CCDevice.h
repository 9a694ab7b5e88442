// Device services the game asks of the system: the clipboard and keeping the screen awake. In a
// window they go to SDL (the system clipboard, the screensaver); in headless runs, where no
// window was opened, the clipboard is this process's own and the flag is only kept.
#ifndef __CC_DEVICE_H__
#define __CC_DEVICE_H__

#include <string>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCDevice {
public:
    static void setClipboardText(const std::string& text);
    // What the clipboard holds: the system's in a window, else the last text set here.
    static std::string clipboardText();

    // True keeps the screen from dimming and locking until it is set false again.
    static void setKeepScreenOn(bool on);
    static bool isKeepScreenOn();
};

NS_CC_END

#endif
