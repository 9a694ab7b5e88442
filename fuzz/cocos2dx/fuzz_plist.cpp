// Property lists come from the bundle and from downloads (sprite sheets): any bytes must give
// a container or null, never a crash. The geometry strings inside them are fed too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2d.h"

USING_NS_CC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCObject* root = ccParsePlist(reinterpret_cast<const char*>(data), size, "fuzz");
    if (root) {
        std::string text = ccWritePlist(root);
        CCObject* again = ccParsePlist(text.data(), text.size(), "fuzz-again");
        CC_SAFE_RELEASE(again);
        root->release();
    }
    std::string s(reinterpret_cast<const char*>(data), size);
    CCRectFromString(s.c_str());
    CCPointFromString(s.c_str());
    CCSizeFromString(s.c_str());
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
