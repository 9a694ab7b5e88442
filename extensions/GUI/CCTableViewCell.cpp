/*
 * Builds an autoreleased table cell, or returns null when its init fails.
 */
#include "CCTableViewCell.h"

NS_CC_BEGIN

CCTableViewCell* CCTableViewCell::create() {
    CCTableViewCell* cell = new CCTableViewCell();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

NS_CC_END
