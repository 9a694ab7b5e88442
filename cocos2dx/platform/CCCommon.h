// The engine log and message box.
#ifndef __CC_COMMON_H__
#define __CC_COMMON_H__

#include <functional>
#include <string>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

// Longest text of one log line, in bytes; longer texts are cut.
static const int kMaxLogLen = 16 * 1024 - 1;

// Writes "Cocos2d: " + the formatted text + a line feed to standard output.
void CCLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// Every log line also goes to the installed sink (the test kit captures them). The sink gets
// the text without the prefix and the line feed. Pass an empty function to remove it.
void CCLogSetSink(std::function<void(const std::string&)> sink);

// Silences the log: while quiet, CCLog formats nothing and writes nowhere (neither standard
// output nor the sink). Fuzz targets run quiet; everything else leaves it off.
void CCLogSetQuiet(bool quiet);

void CCMessageBox(const char* pszMsg, const char* pszTitle);

NS_CC_END

#endif
