// The lines of a text file, preferring the copy an update brought: the update manager's
// storage path + "scripts_release/" + name first, then the name through the search paths.
#ifndef __CC_LOCALIZED_GET_DATA_FROM_FILE_H__
#define __CC_LOCALIZED_GET_DATA_FROM_FILE_H__

namespace cocos2d {
class CCArray;
}

// An autoreleased array of engine strings, one per line split at line feeds (a final line feed
// adds no empty line; carriage returns stay). Empty when neither place can be read.
cocos2d::CCArray* CCLocalizedGetDataFromFile(const char* name);

#endif
