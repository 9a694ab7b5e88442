// The engine table view with a lookup of the visible cell under a point or a touch.
#ifndef __MY_TABLE_VIEW_H__
#define __MY_TABLE_VIEW_H__

#include "CCTableView.h"

class MyTableView : public cocos2d::CCTableView {
public:
    static MyTableView* create(cocos2d::CCSize size);
    // The visible cell under the world point, or null.
    cocos2d::CCTableViewCell* cellForTouch(float x, float y);
    cocos2d::CCTableViewCell* cellForTouch(cocos2d::CCTouch* touch);
};

#endif
