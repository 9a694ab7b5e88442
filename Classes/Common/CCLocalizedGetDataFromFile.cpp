/*
 * Reads a whole text file into memory, trying the update storage before the plain name, and then
 * cuts it into engine strings at line feeds.
 */
#include "CCLocalizedGetDataFromFile.h"

#include <cstdlib>
#include <string>

#include "AssetsManager/AssetsManager.h"
#include "CCArray.h"
#include "CCFileUtils.h"
#include "CCString.h"

using namespace cocos2d;

namespace {

// On failure out keeps its old content, so the caller can try another path with the same string.
bool readFile(const std::string& path, std::string* out) {
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    if (!data)
        return false;
    out->assign(reinterpret_cast<char*>(data), size);
    free(data);
    return true;
}

}  // namespace

CCArray* CCLocalizedGetDataFromFile(const char* name) {
    CCArray* lines = CCArray::create();
    std::string file = name ? name : "";
    std::string storage = extension::AssetsManager::sharedAssetsManager()->getStoragePath();
    std::string contents;
    // The tests short-circuit in order: an empty name reads nothing, and an empty storage path
    // skips straight to the plain name.
    if (file.empty() ||
        ((storage.empty() || !readFile(storage + "scripts_release/" + file, &contents)) &&
         !readFile(file, &contents)))
        return lines;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        lines->addObject(CCString::create(contents.substr(start, end - start)));
        // Steps over the line feed: "a\n\nb" yields "a", an empty string and "b".
        start = end + 1;
    }
    return lines;
}
