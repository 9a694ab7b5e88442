/*
 * Finds the visible table cell at a world position; both lookups end in cellAtWorldPoint, and a
 * null touch gives a null cell.
 */
#include "MyTableView.h"

#include "CCTouch.h"

using namespace cocos2d;

MyTableView* MyTableView::create(CCSize size) {
    MyTableView* table = new MyTableView();
    if (!table->initWithViewSize(size, nullptr)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    return table;
}

CCTableViewCell* MyTableView::cellForTouch(float x, float y) {
    return cellAtWorldPoint(ccp(x, y));
}

CCTableViewCell* MyTableView::cellForTouch(CCTouch* touch) {
    return touch ? cellAtWorldPoint(touch->getLocation()) : nullptr;
}
