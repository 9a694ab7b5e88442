// XML property lists to and from engine containers (tinyxml2). Values become the engine's
// usual types: dict -> CCDictionary, array -> CCArray, and string, integer, real, true/false,
// date and data -> CCString (true is "1", false is "0"; data stays its Base64 text).
#ifndef __SUPPORT_CC_PLIST_PARSER_H__
#define __SUPPORT_CC_PLIST_PARSER_H__

#include <string>

#include "CCObject.h"

NS_CC_BEGIN

class CCDictionary;
class CCArray;

// Parses a property list held in memory; the root object (retained) or null with a log line
// naming `what` (usually the file name) when the text is not a well-formed property list.
CCObject* ccParsePlist(const char* data, size_t size, const std::string& what);

// The text of an XML property list holding the dictionary (or array).
std::string ccWritePlist(CCObject* root);

NS_CC_END

#endif
