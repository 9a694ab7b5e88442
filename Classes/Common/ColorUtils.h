// Greys any node out (and back) by switching its program to the cached grey program, which
// all greyed nodes share.
#ifndef __COLOR_UTILS_H__
#define __COLOR_UTILS_H__

namespace cocos2d {
class CCNode;
}

class ColorUtils {
public:
    ColorUtils() {}
    static ColorUtils* sharedColorUtils();

    // The node draws with "ShaderPositionTextureGray".
    void AddColorGray(cocos2d::CCNode* node);
    // The node draws with the default sprite program "ShaderPositionTextureColor".
    void RemoveColorGray(cocos2d::CCNode* node);
};

#endif
