/*
 * Swaps a node's shader program for one looked up by key in the shared cache, and changes nothing
 * when the node or the program is missing.
 */
#include "ColorUtils.h"

#include "CCNode.h"
#include "CCShaderCache.h"

using namespace cocos2d;

namespace {
void useCachedProgram(CCNode* node, const char* key) {
    if (!node) {
        CCLog("ColorUtils: no node to change the program of");
        return;
    }
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(key);
    if (!program) {
        CCLog("ColorUtils: no cached program '%s'", key);
        return;
    }
    node->setShaderProgram(program);
}
}  // namespace

ColorUtils* ColorUtils::sharedColorUtils() {
    static ColorUtils instance;
    return &instance;
}

void ColorUtils::AddColorGray(CCNode* node) {
    useCachedProgram(node, kCCShader_PositionTextureGray);
}

// Sets the default program, not the one the node had before it was greyed.
void ColorUtils::RemoveColorGray(CCNode* node) {
    useCachedProgram(node, kCCShader_PositionTextureColor);
}
