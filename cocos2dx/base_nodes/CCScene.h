// The root of a displayed tree: a node of the window's size with its anchor in the middle.
#ifndef __CC_SCENE_H__
#define __CC_SCENE_H__

#include "CCNode.h"

NS_CC_BEGIN

class CCScene : public CCNode {
public:
    CCScene();
    virtual ~CCScene();
    bool init();
    static CCScene* create(void);

    // True for transition scenes: the director then leaves the enter/exit calls of the scenes
    // it switches between to the transition.
    virtual bool isTransitionScene() const { return false; }
};

NS_CC_END

#endif
